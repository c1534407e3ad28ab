#pragma once

// The list window: one of the fourteen lists and evaluations of the active
// client in a grid, with the selection panel above it and the command band
// of the list. The main window makes a new one for every list command and
// hands it the list kind through Daten before showing it.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "button/QXXPButton.h"
#include "framework/MenuBar.h"
#include "framework/clsGrid.h"
#include "lists/Arrayauswertung.h"
#include "lists/Listenabfrage.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "reports/ReportEinstellungen.h"

class QComboBox;
class QGridLayout;
class QLabel;

// The report chooser and output the print goes through; tests record them.
extern std::function<void(const QString&, bool&, const QFont&)> ListenReportAuswahl;
extern std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                          ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
    ListenReportAusgeben;

class Sammelbelegdaten;

class StammTabellen : public ui::Arbeitsfenster {
    Q_OBJECT
public:
    explicit StammTabellen(QWidget* parent = nullptr);
    ~StammTabellen() override;

    // The list kind (Listenart) of this window, before it loads.
    void Daten(const int16_t& Nummer);

    // --- state (the list description, the selection and the array evaluation)
    Listenzustand liste;
    bool GridAnzeigeAus = false;
    std::vector<float> Spaltenanteile;
    vb::Variant SuchBookmark;
    vb::Variant AlterWert;
    QString VorherigesSortfeld;
    long Abfragen = 0;  // refreshes run so far

    // --- controls
    QMainWindow* C1Elastic1 = nullptr;  // client area of the toolbar
    ui::ElastischesFeld* C1Elastic2 = nullptr;  // the selection panel
    ui::ElastischesFeld* VSElastic1 = nullptr;  // the grids
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::TDBGrid* TDBGrid2 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    ui::Datensteuerung* Data2 = nullptr;
    ui::Navigator* SSDBData1 = nullptr;
    ui::TDBCombo* NrSuchvorlage = nullptr;
    std::array<QComboBox*, 2> Combo1{};
    ui::Textfeld* NrVonBis = nullptr;
    std::array<ui::Datumsfeld*, 2> VonBisDatum{};
    ui::Textfeld* StartbelegNr = nullptr;
    ui::Zahlenfeld* AnzJahre = nullptr;
    std::array<ui::Optionsgruppe*, 2> SSDBOptSet1{};
    std::vector<ui::Kontrollkaestchen*> Mh3dCheck1;  // element 1 made at run time
    ui::Kontrollkaestchen* SelektivDruck = nullptr;
    ui::Kontrollkaestchen* SerienEmail = nullptr;
    ui::ElastischesFeld* SortErweiterung = nullptr;
    QXXPButton* Command1 = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::Band* Werkzeugband = nullptr;
    std::unique_ptr<clsMenuBar> Menuleiste;
    std::unique_ptr<clsGrid> GridNeuSortSelekt;
    std::unique_ptr<Arrayauswertung> Auswertung;

    // --- routines of the window
    void DatenSelektieren();
    void WerkzeugeSchalten(bool Alle);
    void SuchvorlagenLaden();
    void KontextmenueAnzeigen();
    void ActiveBar21_ToolClick(ui::Tool& Tool);
    void ZeitraumDatenSetzen(int Periode);
    void PeriodeLaden();
    void PeriodeMonate(vb::Variant& VonDatum, vb::Variant& BisDatum);

    // --- selection panel (StammTabellenPanel.cpp)
    void Combo1_Click(int Index);
    void Combo1_GotFocus(int Index);
    void NrVonBis_GotFocus();
    void NrVonBis_LostFocus();
    void VonBisDatum_GotFocus(int Index);
    void VonBisDatum_LostFocus(int Index);
    void NrSuchvorlage_GotFocus();
    void NrSuchvorlage_ItemChange();
    void NrSuchvorlage_Close();
    void NrSuchvorlage_KeyDown(int& KeyCode, int Shift);
    void SSDBOptSet1_Click(int Index);
    void SSDBOptSet1_GotFocus(int Index);
    void SSDBOptSet1_KeyUp(int Index, int& KeyCode, int Shift);
    void SSDBOptSet1_LostFocus(int Index);
    void OptionswechselPruefen(int Index);
    void Mh3dCheck1_Click(int Index);
    void Mh3dCheck1_GotFocus(int Index);
    void Selektivdruck_Click();
    void Selektivdruck_GotFocus();
    void SerienEmail_Click();
    void SerienEmail_GotFocus();
    void SortErweiterung_MouseUp(int Button, int Shift, double X, double Y);
    void StartbelegNr_GotFocus();
    void StartbelegNr_LostFocus();
    void AnzJahre_Change();
    void Command1_GotFocus();
    void Command1_Click();
    void SSDBData1_MouseMove(int Button, int Shift, double X, double Y);
    // Enter in a panel control: on to the next one (KeyAscii becomes 0).
    void PanelEnter(int& KeyAscii);
    // Mouse over NrVonBis or a date field.
    void Hervorheben(QWidget* Feld, bool an);

    // --- grid events (StammTabellenGrid.cpp)
    void GridNeuSortSelekt_GridNeuSelektieren();
    void GridNeuSortSelekt_GridNeuSortieren();
    void TDBGrid1_DblClick();
    void TDBGrid2_DblClick();
    void TDBGrid1_FormatText(int ColIndex, vb::Variant& Value, const ui::GridLesezeichen& Bookmark);
    void TDBGrid1_Error(int DataError, int& Response);
    void TDBGrid1_GotFocus();
    void TDBGrid2_GotFocus();
    void TDBGrid2_Click();
    void TDBGrid1_KeyPress(int& KeyAscii);
    void TDBGrid2_KeyPress(int& KeyAscii);
    void TDBGrid1_KeyUp(int& KeyCode, int Shift);
    void TDBGrid2_KeyUp(int& KeyCode, int Shift);
    void C1Elastic_MouseUp(int Button, int Shift, double X, double Y);
    void C1Elastic1_ResizeChildren();
    void C1Elastic2_ResizeChildren();
    void VSElastic1_ResizeChildren(int Index);

    // A command of the toolbar is running; clicks, keys and menu choices
    // of the window wait for nothing and are dropped meanwhile.
    bool BefehlLaeuft() const { return m_befehl; }
    // The tool is offered: its window or routine is there.
    static bool WerkzeugVerfuegbar(const QString& name);

    // The key the window took on its way down; its release in a grid is
    // not handled a second time.
    int VorschauTaste = 0;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii);
    void Form_KeyUp(int& KeyCode, int Shift);
    void Form_Activate() override;
    void Form_Deactivate();

    // The caption a panel control shows (its Tag without "\2").
    static QString Beschriftung(const QString& tag);
    QLabel* BeschriftungVon(QWidget* steuerelement) const;
    // The list is empty because the last statement was refused or failed.
    bool LeeresErgebnis() const { return m_leer; }
    // The toolbar definition of the kind.
    QString Menudefinition() const;

    // --- report print (StammTabellenDrucken.cpp)
    // "Allgemeines.SelektionSpeziell": the second list, the number range and
    // the dates as the panel shows them.
    QString Selektionstext() const;
    // "Allgemeines.SortierungReihenfolge" before a selective print.
    QString Sortiertext() const;
    // The invoice form print's statement, the marked invoices when given.
    QString Rechnungsabfrage(const QString& rechnungsnummern) const;
    // The cash report's rows behind TDBGrid2 for its print.
    ui::TabellenArray* Kassendaten() const { return m_kassendaten.get(); }

    // --- chart (StammTabellenGrafik.cpp)
    // The value table of 709, 912 and 3400 with the series choice and the
    // chart window's caption; none for another kind.
    std::unique_ptr<ui::TabellenArray> Grafikwerte(QString& reihenliste, bool& reihenauswahl, QString& fenstertitel);

    // What the array evaluations read of the controls.
    Auswertungsfenster& Anbindung() { return *m_anbindung; }
    void FenstertitelSetzen(const QString& titel);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool event(QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void panelEreignisseVerbinden();
    void panelNachEinrichtung();
    void gridEreignisseVerbinden();
    bool eventFilter(QObject* o, QEvent* e) override;
    void fokusGewechselt(QWidget* alt, QWidget* neu);
    QWidget* panelSteuerelement(QWidget* w) const;
    ui::TDBGrid* sichtbaresGrid() const;
    void fokusZurueck();
    void werkzeug(const char* name);
    // the commands of the toolbar (StammTabellenBefehle.cpp, StammTabellenAusgabe.cpp)
    void markieren(bool ein);
    void hochzaehlen();
    void dauerbuchungenBuchen();
    void rechnungenLoeschen();
    void suchen();
    void exportieren();
    void belegdruck();
    void tabelleDrucken();
    void kontoblatt();
    void email();
    void drucken();
    void grafik();
    void kassendatenFuellen();
    std::unique_ptr<ui::TabellenArray> m_kassendaten;
    std::unique_ptr<Sammelbelegdaten> m_sammelbeleg;  // 911: this window's result
    std::vector<dao::Lesezeichen> Lesezeichen;
    void panelEinrichten();  // the set-up per kind
    void periodenliste();
    void auswertungszeitraum();
    void datumsfelder();
    void hochzaehlfelder();
    void arraygrid();
    ui::Kontrollkaestchen* kontrollkaestchenAnlegen(const QString& text);
    void beschriftungenZeigen();
    Auswahlstand auswahlstand() const;
    void datenSelektierenEinmal();
    bool oeffnen(const QString& sql, QString& fehler);
    void gridBinden(bool neu, bool layoutFehlt);
    void nachOeffnen();
    void sortiermarken();
    void spaltenausdrueckeEintragen();
    void gruppierungsfelder(int g);
    dao::Database datenbank() const;

    QGridLayout* m_panel = nullptr;
    std::map<QWidget*, QLabel*> m_beschriftungen;
    bool m_laeuft = false;
    bool m_nochmal = false;
    bool m_leer = false;
    bool m_gespeicherteSortierungGelesen = false;
    bool m_aktiv = false;
    bool m_befehl = false;
    QPointer<QWidget> m_panelFokus;
    QPointer<QWidget> m_fokus;
    std::unique_ptr<Auswertungsfenster> m_anbindung;
};
