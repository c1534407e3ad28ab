#pragma once

// The dialog "Texte für Symbolleiste ändern": renames the tools of one
// toolbar band (shown text and tool tip) while the user types.

#include <QMdiSubWindow>
#include <QString>
#include <array>

#include "platform/ui/Fenster.h"

class QLineEdit;
class QListWidget;
class QPushButton;
namespace ui {
class Band;
}

class TexteSymbolleiste : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit TexteSymbolleiste(QWidget* parent = nullptr);
    ~TexteSymbolleiste() override;

    // The band to edit; it must outlive the dialog.
    void Datenband(ui::Band* band);

    QListWidget* List1 = nullptr;
    std::array<QLineEdit*, 2> MskInp{};  // 0 text, 1 tool tip
    QPushButton* Command1 = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void toolGewaehlt();
    void geaendert(int Index);

    ui::Band* m_band = nullptr;
    bool m_bereit = false;
};
