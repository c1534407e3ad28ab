#pragma once

// The account sheet and the cash book: the accounts above, the bookings of
// the chosen account in one period below, with opening balance, balance
// before the period, movement and closing balance, and in cash-book mode
// the running balance per row (in booking order, whatever the display
// order). Opened by the main window's commands (one window per mode) and
// as a single-account sheet for one account and year.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

#include "framework/MenuBar.h"
#include "framework/Suche.h"
#include "framework/clsGrid.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Currency.h"
#include "reports/KontoblattDaten.h"

class Journalbeobachter;
class QComboBox;
class QTimer;

namespace ui {
class Befehlsleiste;
class Band;
class Datensteuerung;
class Datumsfeld;
class ElastischesFeld;
class Kontrollkaestchen;
class Navigator;
class TDBGrid;
class Tool;
}  // namespace ui

class Kontoblatt : public ui::Arbeitsfenster {
    Q_OBJECT
public:
    explicit Kontoblatt(QWidget* parent = nullptr);
    ~Kontoblatt() override;

    // --- public members, before the window is shown
    void KassenBuchAusgabe(bool Kassenbuch) { KassenbuchModus = Kassenbuch; }
    void SuchAngaben(const QString& KontoNr, int16_t Jahr);

    // --- controls
    QMainWindow* Leistenhalter = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::ElastischesFeld* C1Elastic1 = nullptr;
    ui::ElastischesFeld* SortErweiterung = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::TDBGrid* TDBGrid2 = nullptr;
    ui::TDBGrid* TDBGrid3 = nullptr;
    ui::TDBGrid* TDBGrid4 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    ui::Datensteuerung* Data2 = nullptr;
    std::array<ui::Navigator*, 2> SSDBData1{};
    QComboBox* Zeitraum = nullptr;
    std::array<ui::Datumsfeld*, 2> VonBisDatum{};
    ui::Kontrollkaestchen* Monatsgruppierung = nullptr;
    ui::Kontrollkaestchen* AktiveKonten = nullptr;
    ui::Kontrollkaestchen* Endlosdruck = nullptr;
    ui::Band* Werkzeugband = nullptr;
    std::unique_ptr<clsMenuBar> Menuleiste;
    std::unique_ptr<clsGrid> Grid1NeuSortSelekt;
    std::unique_ptr<clsGrid> Grid2NeuSortSelekt;

    // --- state
    bool KassenbuchModus = false;
    QString AktuellesKonto;
    int16_t Kontoblattjahr = 0;
    bool Eingerichtet = false;
    bool GruppierungGewechselt = false;
    bool SortierungGeaendert = false;
    bool MonatssummenAnzeige = false;
    QString ErweiterteSortierungText;
    bool ErweiterteSortierungAktiv = false;
    QString StandardSortierung;
    QString Layoutname;
    QString JournalSelect;
    QString KontoBedingung;
    QString BuchungenBedingung;
    QString BuchungenFilter;
    QString BuchungenSortFeld;
    QString BuchungenSortRichtung = QStringLiteral("ASC");
    Suchkriterien Suche;
    QString BuchungenSql;
    vb::Currency ABSoll, ABHaben, JVZAltSoll, JVZAltHaben, JVZNeuSoll, JVZNeuHaben;
    Buchungssalden Salden;
    long SaldoIndex = -1;
    dao::Recordset BuchungenKopie;
    ui::TabellenArray SaldenTabelle;
    ui::TabellenArray Endlostabelle;
    QString KontenSelect = QStringLiteral("SELECT * FROM Konten ");
    QString KontenSortFeld = QStringLiteral("KontoNr");
    QString KontenSortRichtung = QStringLiteral("ASC");
    QString KontenFilter;
    QString KontenBedingung;
    QString KontenSql;
    bool KontenBereichKlein = false;
    int16_t AnzeigeZeitraum = 0;
    int16_t GemerkterZeitraum = -1;
    int Buchungsladevorgaenge = 0;  // loads of the bookings so far (tests)
    // The journal's changes since the bookings were loaded (a booking changed
    // through the Buchung command, another station's save).
    std::shared_ptr<Journalbeobachter> Journalaenderungen;

    static QString Menudefinition(bool kassenbuch);
    QString Menudatei() const;

    // --- procedures
    void BuchungenLaden();
    void SaldenBerechnen();
    void DatumsFilterErmitteln();
    void KontoblattZeitraumSetzen(int16_t Zeitraumcode);
    void KontenLaden();
    void KontenBereichAnpassen();
    void SymbolleisteAktualisieren(bool AlleWerkzeuge);
    void KontextmenueZeigen();
    QStringList Kontextmenueeintraege() const;
    void KontextmenueAusfuehren(int position);
    // The running balance of a row of the bookings, nullopt when none is shown.
    std::optional<vb::Currency> SaldoVon(const dao::Lesezeichen& zeile);
    // Runs a tool by name, under the same guard as a click.
    void Werkzeug(const QString& name);

    // --- event handlers
    void ActiveBar21_ToolClick(ui::Tool& Tool);
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Data1_Reposition();
    void Zeitraum_ItemChange();
    void VonBisDatum_GotFocus(int Index);
    void VonBisDatum_LostFocus(int Index);
    void Monatsgruppierung_Click();
    void AktiveKonten_Click();
    void SortErweiterung_MouseUp(int Button);
    void TDBGrid2_UnboundColumnFetch(const QByteArray& Bookmark, int Col, vb::Variant& Value);
    void TDBGrid2_DblClick();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    bool kontenlisteTaste(QObject* o) const;
    void saldenSpaltenEinrichten();
    void spaltenausdrueckeSetzen();
    void sortierungAnzeigen();
    void summenBerechnen();
    QString whereTeil() const;
    bool buchungenHabenZeilen() const;
    bool kontenHabenZeilen() const;
    Buchungsschluessel schluesselVon(const dao::Recordset& rs) const;
    bool aufBuchungStellen(const Buchungsschluessel& k);
    dao::Database& datenbank();
    // The commands of the toolbar.
    void Drucken();
    void Suchen();
    void Exportieren();
    void Pruefen();
    void Belegdrucken();
    void Belegtausch(bool naechste);
    void Minuspruefung();
    void BuchungAnzeigen();

    QString m_gemerkterText[2];
    QTimer* m_kontowechsel = nullptr;
    bool m_tasteWiederholt = false;
    bool m_abfrageOffen = false;
    int m_saldoSpalte = -1;
    // The columns' shares of their grid's width, kept when the grid resizes.
    std::vector<float> m_anteile2, m_anteile3;
    bool m_bezeichnungVerbreitern = false;
    void kontenbezeichnungVerbreitern();
};
