#pragma once

// The window "Erfassungsdatum wiederherstellen": the rule by which missing
// entry dates are filled from the voucher dates, and the run.

#include <QMdiSubWindow>
#include <array>

#include "maintenance/Erfassungsdatum.h"
#include "platform/ui/Fenster.h"

class QLabel;
class QRadioButton;
class QXXPButton;
namespace ui {
class Zahlenfeld;
}

class ErfassungsdatumKorrektur : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit ErfassungsdatumKorrektur(QWidget* parent = nullptr);
    ~ErfassungsdatumKorrektur() override;

    QLabel* Mh3dLabel1 = nullptr;
    std::array<QRadioButton*, 3> Option1{};    // 0 "Plus", 1 "Im Bereich", 2 "Letzter Tag des Monats"
    std::array<ui::Zahlenfeld*, 4> PlusTage{};  // 0 days; 1 "vom:", 2 "bis zum:", 3 "des:"
    std::array<QXXPButton*, 2> Command1{};      // "Abbruch", "OK"

    void Laden();
    void Form_Activate();
    void Option1_Click();
    void Command1_Click(int Index);
    // The rule and its fields as they stand.
    Erfassungsangaben Angaben() const;

protected:
    void Form_Load() override { Laden(); }
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;

private:
    void okFreigeben();
    bool m_geladen = false;
};
