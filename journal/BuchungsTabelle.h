#pragma once

#include <QFont>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "framework/MenuBar.h"
#include "journal/Abfragespeicher.h"
#include "journal/BuchungsTabelleZustand.h"
#include "posting/Reorganisation.h"
#include "posting/Tagessummen.h"
#include "platform/ui/Fenster.h"

class QKeyEvent;
class QLabel;
class QMainWindow;

namespace ui {
class Befehlsleiste;
class Tool;
class Band;
class Datensteuerung;
class Datumsfeld;
class ElastischesFeld;
class Kontrollkaestchen;
class Navigator;
class TDBCombo;
class TDBDropDown;
class TDBGrid;
class Zahlenfeld;
}  // namespace ui

// The journal window: the bookings of one financial account in one period
// of the booking year as a table, with the account's balance at the
// period's start ("Vorbestand") and the running balance after every row.
// One instance at a time (Instanz). The controls keep the names of the
// window's design; the handlers keep their event names.
struct Monatsbuchungsort;

class BuchungsTabelle : public ui::Arbeitsfenster, protected BuchungsTabellenZustand {
    Q_OBJECT
public:
    explicit BuchungsTabelle(QWidget* parent = nullptr);
    ~BuchungsTabelle() override;

    // The window's one instance, made when there is none.
    static BuchungsTabelle* Instanz();
    static BuchungsTabelle* offeneInstanz();

    // --- controls
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    std::array<ui::Datensteuerung*, 5> Data2{};
    ui::TDBCombo* Finanzkonto = nullptr;
    ui::TDBCombo* Zeitraum = nullptr;
    ui::TDBCombo* Beleghoch = nullptr;
    std::array<ui::TDBDropDown*, 3> Konto{};   // elements 1 and 2
    std::array<ui::TDBDropDown*, 2> Vorlage{};
    ui::TDBGrid* TKonto = nullptr;
    QLabel* Info = nullptr;
    QLabel* InfoBuchung = nullptr;
    ui::Datumsfeld* TDBDate1 = nullptr;
    std::array<ui::Zahlenfeld*, 2> TDBNumber1{};
    ui::Zahlenfeld* Vorbestand = nullptr;
    ui::Navigator* SSDBData1 = nullptr;
    ui::Kontrollkaestchen* TabellenFormAnzeige = nullptr;
    ui::Kontrollkaestchen* VorlagenAnzeige = nullptr;
    std::array<ui::ElastischesFeld*, 4> ElasticOne1{};
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    // The builder of the toolbar's band "mitb".
    clsMenuBar Symbolleiste;

    // The state, for the parts that follow and for tests.
    const BuchungsTabellenZustand& Zustand() const { return *this; }
    BuchungsTabellenZustand& Zustand() { return *this; }
    // How many running numbers the last Neu tried: more than one when
    // another station took the number meanwhile.
    int NeuVersuche = 0;
    // How often the journal was read (JournalLaden) since the window loaded.
    int Ladevorgaenge() const { return m_ladevorgaenge; }
    // The totals of the journal read so far, and those of them read beside
    // the count's pass (for tests and the bench).
    long Summenlesungen() const { return m_summenspeicher.gelesen(); }
    long SummenlesungenNebenbei() const { return m_summenspeicher.nebenbeiGelesen(); }
    // Queries the T-account panel ran for the days of a month (for tests and the bench).
    long Tagesabfragen() const { return m_tagessummen.gelesen(); }
    // The free from/to range of period 17.
    void FreienBereichSetzen(double von, double bis);

    // --- procedures of the window
    void JournalLaden();
    void BestaendeBerechnen();
    void TabellenaufbauEinrichten();
    void ZusatzspaltenAktualisieren();
    // Tools by whether the journal has rows and an account is chosen; with
    // alle every tool shown and enabled.
    void WerkzeugeFreigeben(bool alle);
    // Browse (ansicht) or entry mode; neuanlage: the entry is a new booking.
    void ModusSetzen(bool Ansicht, bool Neuanlage);
    // The T-account panel and the booking information line of the current row.
    void TKontoAktualisieren();
    void BuchungsinfoAnzeigen();
    void SaldenErmitteln(int Zeile);
    vb::Currency MonatsbuchungenSummieren(int Kontoindex);
    // Gross, net, VAT and currency amount of the row being entered.
    void ZeilenbetraegeBerechnen();
    // How often the four entry lists were read (for tests and the bench).
    int Listenladevorgaenge() const { return m_listenladevorgaenge; }
    // The balance after the row at a query position (the grid's fetch).
    std::optional<vb::Currency> BestandAn(long position);
    const QString& JournalBedingungText() const { return JournalBedingung; }
    // The bound value of Finanzkonto: the account shown.
    QString Finanzkontonummer() const;

    // The context menu of the window (made known by the commands part).
    std::function<void()> KontextmenueAnzeigen;

    // --- event handlers
    void ElasticOne1_ResizeChildren(int Index);
    void ElasticOne1_MouseUp(int Index, int Button, int Shift, double X, double Y);
    void SSDBData1_MouseMove(int Button, int Shift, double X, double Y);
    void TDBGrid1_UnboundColumnFetch(const QByteArray& Bookmark, int Col, vb::Variant& Value);
    void TDBGrid1_FetchScrollTips(int SplitIndex, int ColIndex, const QByteArray& Bookmark, int ScrollBar,
                                  QString& ScrollTip);
    void TabellenFormAnzeige_Click();
    void TabellenFormAnzeige_GotFocus();
    void VorlagenAnzeige_Click();
    void VorlagenAnzeige_GotFocus();
    void Finanzkonto_GotFocus();
    void Finanzkonto_ItemChange();
    void Finanzkonto_NotInList();
    void Finanzkonto_KeyDown(int& KeyCode, int Shift);
    void Finanzkonto_HeadClick(int ColIndex);
    void Finanzkonto_ColResize(int ColIndex, int& Cancel);
    void Finanzkonto_MouseDown(int Button, int Shift, double X, double Y);
    void Zeitraum_GotFocus();
    void Zeitraum_ItemChange();
    void Zeitraum_KeyDown(int& KeyCode, int Shift);
    void Beleghoch_GotFocus();
    void Beleghoch_ItemChange();
    void Beleghoch_DblClick();
    void Beleghoch_KeyDown(int& KeyCode, int Shift);
    void Konto_DropDownOpen(int Index);
    void Konto_RowChange(int Index);
    void Konto_HeadClick(int Index, int ColIndex);
    void Konto_ColResize(int Index, int ColIndex, int& Cancel);
    void Konto_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void Vorlage_DropDownOpen(int Index);
    void Vorlage_RowChange(int Index);
    void Vorlage_HeadClick(int Index, int ColIndex);
    void Vorlage_ColResize(int Index, int ColIndex, int& Cancel);
    void Vorlage_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void ActiveBar21_ToolClick(ui::Tool& tool);
    void TDBGrid1_BeforeColUpdate(int ColIndex, vb::Variant& OldValue, int& Cancel);
    void TDBGrid1_AfterColUpdate(int ColIndex);
    void TDBGrid1_RowColChange();
    void TDBGrid1_Error(int DataError, int& Response);

    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift);
    void TDBGrid1_KeyDown(int& KeyCode, int Shift);
    void TDBGrid1_KeyPress(int& KeyAscii);
    void TDBGrid1_KeyUp(int& KeyCode, int Shift);
    void TDBGrid1_DblClick();
    void TDBGrid1_Click();
    void TDBGrid1_GotFocus();
    void TDBGrid1_ButtonClick(int ColIndex);
    void TDBGrid1_SelChange();
    void TDBGrid1_PostEvent(int MsgId);
    void TDBDate1_KeyDown(int& KeyCode, int Shift);
    void TDBNumber1_KeyPress(int Index, int& KeyAscii);
    // Ctrl+R: the journal read again, on the same booking.
    void JournalAktualisieren();

    // --- row validation and the commands
    void TDBGrid1_BeforeUpdate(int& Cancel);
    void TDBGrid1_AfterUpdate();
    void Data1_Reposition();
    void Data1_Validate(int& Action, int& Save);
    void Data1_Error(int DataErr, int& Response);
    void Abbruch(ui::Tool* tool);
    void Neu(ui::Tool* tool, bool mitRecht);
    void Speichern(ui::Tool* tool);
    void Aendern();
    void Korrektur();
    void Buchungsoptionen();
    void Suchen();
    void Belegdruck();
    void Historie();
    // After the current handler: the journal read again and the booking
    // lfdNr (0: the one then current) made current.
    void JournalNeuLadenNachher(int32_t lfdNr = 0);
    bool BuchungFinden(int32_t lfdNr);
    // The commands of the cash book, the voucher swap and the negative
    // balance check (made known by their parts; empty: nothing happens).
    std::function<void()> Kassenbuch;
    std::function<void(bool vorwaerts)> BelegTauschen;
    std::function<void()> Minuspruefung;
    void KassenbuchDrucken();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void ereignisseVerbinden();
    // The grid on the row of rs's current record; while browsing the
    // T-account panel and the booking line follow it.
    void aufZeileZeigen(const dao::Recordset& rs);
    void werkzeugeEinrichten();
    void belegTauschen(bool vorwaerts);
    // After a swap: the rows of the day under the two numbers put in their
    // new order in place; false when that cannot be told (then read again).
    bool nachTauschUmordnen(long position, long ziel, int32_t lfdNr, double datum, const vb::Variant& nummerA,
                            const vb::Variant& nummerB);
    void minuspruefen();
    void kontextmenue();
    void werkzeugKlicken(const char* name);
    // Whether the window's own key table acts on the key in this state.
    bool fenstertaste(int KeyCode, int Shift);
    void journalsuche();
    // The list of the current cell while entering (its button shows only then).
    ui::TDBDropDown* listenspalte();
    bool listensuche(ui::TDBDropDown* liste, bool mitGetipptem);
    void vonObenKopieren();
    // "+" or "-" as the direction seen from the financial account.
    void vorzeichenSetzen(bool minus);
    // The next entry column (what a Tab does in the grid).
    void spalteWeiter();
    // F3 and F6 while entering belong to the grid, not to the toolbar's shortcuts.
    bool rasterVorKuerzel(const QKeyEvent& e);
    void Form_QueryUnload();
    void zeitraumFuellen();
    void belegkreislaeufeFuellen();
    void finanzkontoEinrichten();
    void tkontoEinrichten();
    bool journalOeffnen(const QString& bedingung);
    void bestandsquelleSetzen();
    void zeilenzahlBekannt();
    dao::Database& datenbank();
    // Sorting and remembering of the account and template lists.
    void listeSortieren(ui::TDBGrid& liste, ui::Datensteuerung& daten, QString& sortFeld, QString& sortRichtung,
                        int ColIndex, const std::function<QString()>& abfrage, const std::function<void()>& wiederfinden,
                        const QString& layoutName);
    void listenbreiteNeu(ui::TDBDropDown& liste);
    void tabellenDesigner(ui::TDBGrid* grid, ui::TDBCombo* combo, ui::TDBDropDown* dd, const QString& name);

    void auswahllistenLaden();
    // The values of the current row: the query's record while browsing,
    // the grid's row with what was typed while entering.
    struct Zeilenwerte {
        vb::Variant Belegdatum, Belegnummer, LfdNr, Ausgangskonto, Gegenkonto, UStKonto, Brutto, Netto, UStBetrag, EA,
            Waehrung, Buchungsart;
    };
    Zeilenwerte aktuelleZeile();
    bool journalHatZeilen();
    // Cells of the grid's current row by field or caption.
    vb::Variant zelle(const QString& name);
    // Positions the list on its first row whose feld is wert and runs the
    // after-update handling of the grid column titled spalte.
    void auswahlUebernehmen(ui::TDBDropDown* liste, const QString& feld, const vb::Variant& wert, const QString& spalte);
    void zelleSetzen(const QString& name, const vb::Variant& wert);
    ui::TDBDropDown* aktiveAuswahlliste();
    vb::Variant listenwert(ui::TDBDropDown* liste, const QString& feld);
    bool listeHaelt(ui::TDBDropDown* liste, const vb::Variant& wert);
    void vorlageEinsetzen(ui::TDBDropDown* liste);
    // The VAT percent of an account from KontenRecordset; nullopt when
    // the account is not there.
    std::optional<vb::Variant> kontoUStProzent(const QString& konto);
    // A field of the account in KontenRecordset; nullopt when it is not there.
    std::optional<vb::Variant> kontofeld(const QString& konto, const QString& feld);

    void journalquelleVerbinden();
    std::optional<QString> kontoart(const QString& konto);
    void spalteWaehlen(const QString& name);
    // The grid's row write: row, posting, history copy and voucher circuit
    // in one transaction; false with the number and message when refused.
    bool zeileSchreiben(const QByteArray& lz, const std::vector<std::pair<int, vb::Variant>>& werte, long& nummer,
                        QString& meldung);
    void belegkreislaeufeZeigen();
    QFont fensterschrift() const;
    bool nurLesenAbgelehnt();
    bool buchungLoeschen();

    QMetaObject::Connection m_fokusVerbindung;
    bool m_folgt = false;            // grid and data control are following each other
    bool m_meldungGezeigt = false;   // the refused write has shown its message already
    QString m_schreibfehler;         // the message of the last refused write
    int32_t m_platzhalterLfdNr = 0;  // the placeholder of the new booking being entered
    int32_t m_lfdNrVorNeuanlage = 0;
    int32_t m_zusatzLfdNr = 0;        // a row the journal query shows beyond its condition
    int32_t m_geschriebeneLfdNr = 0;  // the booking the last row write saved
    vb::Currency m_geschriebenerBetrag;  // ... and what it adds to the account shown

    QMainWindow* m_leistenhost = nullptr;
    int m_listenladevorgaenge = 0;
    // While a row is entered: the month's earlier postings by query, so
    // that typing a cell that leaves the row's place reads nothing again.
    std::map<QString, vb::Currency> m_monatssummen;
    // The journal's total, read once while the data stay unchanged.
    Abfragespeicher m_summenspeicher;
    // What the months' rows post on an account, day by day.
    Tagessummen m_tagessummen;
    bool m_zellereignis = false;  // a handler of a cell event runs: its own writes raise none
    // A carried value taken as if picked from its list (Neu): the column's
    // after-update handling fills what the pick fills.
    bool m_auswahlUebernehmen = false;
    ui::TabellenArray m_zeitraumliste;
    dao::Recordset m_betragsKlon;                 // reads the amounts for the balances
    std::array<dao::Field, 5> m_betragsfelder;    // EA, Brutto, Netto, Ausgangskonto, Gegenkonto
    bool m_zeilenBekannt = false;
    ui::Band* Symbolleistenband = nullptr;
    int m_ladevorgaenge = 0;
    long m_zuletztGeholt = -1;  // the position of the row whose amounts the fetch read last
};
