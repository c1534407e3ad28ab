#pragma once

// The window "Buchungsjahr einstellen / Monatsabschluss": the booking year
// of the active client with its month locks, the finalising of a month, and
// the raise and lower of the year (see Jahreswechsel.h for the unit of work
// behind them).

#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/ui/Fenster.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QXXPButton;
namespace ui {
class Datensteuerung;
}

class BuchungsjahrWechsel : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit BuchungsjahrWechsel(QWidget* parent = nullptr);
    ~BuchungsjahrWechsel() override;

    int16_t Jahr = 0;
    int16_t Monat = 0;
    bool FensterBereit = false;
    QString OffeneBedingung;

    QGroupBox* C1Elastic1[2] = {};
    std::array<QCheckBox*, 4> Mh3dCheck1{};
    QGroupBox* C1Elastic3 = nullptr;
    QLabel* C1Elastic3Text = nullptr;  // the close request inside the button bar
    std::array<QXXPButton*, 5> commask{};
    std::array<QLabel*, 6> Mh3dLabel1{};
    QGroupBox* ElasticOne2 = nullptr;
    std::array<QCheckBox*, 12> monat{};
    std::array<QRadioButton*, 2> Option1{};
    QComboBox* Combo1 = nullptr;
    std::array<QLabel*, 4> AnzBuchungen{};  // 1..3
    ui::Datensteuerung* Data1 = nullptr;

    void BuchungenZaehlen();
    void JahresanzeigeAktualisieren();
    void MonatssperrenSpeichern();
    void commask_Click(int Index);
    void Combo1_Click();
    // Loaded windows of the program besides the main window and this one.
    int AndereFenster() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void Form_Activate();
    void erhoehen();
    void festschreiben();
    void alleFensterSchliessen();
    void jahrWechseln(bool erhoeht);
    int16_t erstesBuchungsjahr() const;
    void zeileNeuLesen();
    QString monatssperrenText() const;
    void aktivieren();
    bool m_geladen = false;
    bool m_aktiv = false;
};

// The command: the window, modal, over the main window.
void BuchungsjahrWechselZeigen(QWidget* parent = nullptr);
