#pragma once

// The window "Planzahlen bearbeiten": the plan values of every expense and
// revenue account against the actual values of the start year and earlier
// comparison years, typed per year into the grid or per month through
// Budgetwerte, changed all at once, and printed as a table.

#include <QFont>
#include <QMdiSubWindow>
#include <array>
#include <cstdint>

#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"

class QLabel;
class QXXPButton;
namespace ui {
class Kontrollkaestchen;
class Optionsgruppe;
class TDBGrid;
class Zahlenfeld;
}  // namespace ui

class Planzahlen : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Planzahlen(QWidget* parent = nullptr);
    ~Planzahlen() override;

    // The font of every control and the booking year; the window opens on
    // the year after it.
    void Daten(const QFont& schrift, int16_t jahr);

    ui::Zahlenfeld* TDBNumber1 = nullptr;  // comparison years
    ui::Zahlenfeld* TDBNumber2 = nullptr;  // start year
    ui::TDBGrid* TDBGrid1 = nullptr;
    QLabel* SSDBOptSet1Beschriftung = nullptr;
    ui::Optionsgruppe* SSDBOptSet1 = nullptr;
    std::array<ui::Zahlenfeld*, 2> TDBNumber3{};  // 0 percentage, 1 fixed amount
    ui::Kontrollkaestchen* VorhandeneWerte = nullptr;
    std::array<QXXPButton*, 3> Command1{};  // Schließen, Drucken, Globales Ändern

    // The program's product name, the title of the confirmation.
    QString Produkttitel;

    ui::TabellenArray PlanTabelle;
    int16_t Startjahr = 0;

    void TabelleAufbauen();
    // The monthly plan values of the current cell through Budgetwerte.
    void BudgetwerteBearbeiten();
    void GlobalesAendern();

    // The year a column's heading ends with; 0 for a column without one.
    int16_t SpaltenJahr(int col) const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void zelleGeaendert(int col);
    void betragsfeldGeaendert(int index);
    void knopfGeklickt(int index);
    void gridTaste(int& KeyCode, int Shift);

    QFont m_schrift;
    bool m_aktiviert = false;
    bool m_betragWaechter = false;
};
