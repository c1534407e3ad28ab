#pragma once

#include <QString>
#include <array>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QRadioButton;
class QTabWidget;
class QXXPButton;

namespace ui {
class Kontrollkaestchen;
class Textfeld;
class Zahlenfeld;
}  // namespace ui

// The invoicing options "Rodezuz-Optionen": numbering, calculation, entry
// and print texts of invoices. OK stores the client row's print texts and
// decimals, the last invoice number and the turnover basis of the settings
// table, and the INI defaults of the invoice window, and puts them into the
// program-wide state at once; Abbruch and the close box store nothing.
class OptionenRodezuz : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit OptionenRodezuz(QWidget* parent = nullptr);
    ~OptionenRodezuz() override;

    QTabWidget* VideoSoftIndexTab1 = nullptr;
    ui::Textfeld* LtzRgNr = nullptr;
    std::array<ui::Zahlenfeld*, 2> NK{};
    std::array<QRadioButton*, 2> Rechenart{};
    std::array<QRadioButton*, 2> Umsatz{};
    std::array<ui::Kontrollkaestchen*, 6> Kopierfeld{};
    ui::Kontrollkaestchen* Zahlbetrag = nullptr;
    ui::Kontrollkaestchen* Neueingabe = nullptr;
    ui::Zahlenfeld* TDBNumber1 = nullptr;
    QComboBox* Combo3 = nullptr;
    std::array<ui::Textfeld*, 11> Text1{};
    std::array<QXXPButton*, 2> MButton1{};

    void MButton1_Click(int Index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    dao::Recordset m_mandant;
    bool m_gesperrt = false;  // the client row is held in editing
    QString m_letzteGezeigt;
};

// The print-text fields of the client row, in the order of Text1.
extern const std::array<const char*, 11> RechnungstextFelder;
