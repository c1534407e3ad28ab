#pragma once

// What the program contains besides its own code, with the licences, as the
// about window shows them.

#include <QMdiSubWindow>
#include <QString>

#include "platform/ui/Fenster.h"

class QLabel;
class QPlainTextEdit;

// One line per component: name, what it does here, licence.
QString Lizenztext();

// The link "Lizenzen der enthaltenen Bibliotheken..." that opens the
// licence window; its parent owns it.
QLabel* LizenzverweisAnlegen(QWidget* parent);

class Lizenzfenster : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Lizenzfenster(QWidget* parent = nullptr);
    QPlainTextEdit* Text1 = nullptr;
};
