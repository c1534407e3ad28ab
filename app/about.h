#pragma once

#include <QString>
#include <array>

#include <QMdiSubWindow>

#include "platform/ui/Fenster.h"

class QLabel;
class QFrame;
class QXXPButton;

// The about window: program name, version and release, the maker, its own
// report module and the libraries it contains, with a link to their licences. Shown without modality as the start screen (no button)
// and modally by "Info über..." after Command1(0) was made visible. Each use
// is a new object, so that it starts from its design.
class about : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit about(QWidget* parent = nullptr);

    QLabel* Picture2;
    QLabel* Label1;
    QLabel* Label2 = nullptr;  // the link to the licences
    std::array<QXXPButton*, 1> Command1{};
    QFrame* VSElastic1;

    // The text of Label1, lines joined by carriage returns.
    static QString Versionstext(const QString& produkt, int hauptversion, int revision);

    // As start screen: loaded and shown without modality.
    void AlsStartbildZeigen();

    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;

private:
    void Command1_Click(int Index);
    bool m_geladen = false;
};
