#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "framework/MenuBar.h"
#include "framework/Suche.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "reports/ReportEinstellungen.h"

class QLabel;
class QMainWindow;
class QXXPButton;
class clsTDBCombo;
class clsTDBDropDown;

namespace ui {
class Band;
class Befehlsleiste;
class Datensteuerung;
class Datumsfeld;
class ElastischesFeld;
class Kontrollkaestchen;
class Navigator;
class Optionsgruppe;
class TDBCombo;
class TDBDropDown;
class TDBGrid;
class Textfeld;
class Tool;
class Zahlenfeld;
}  // namespace ui

// The invoice window: one invoice header of table Vorgang at a time with
// its lines from Vorgangszeilen in the grid below and the totals at the
// bottom. Browsed freely; entered or changed only in edit mode. One
// instance at a time (Instanz). Controls and handlers keep the names of the
// window's design.
class Rechnung : public ui::Arbeitsfenster {
    Q_OBJECT
public:
    explicit Rechnung(QWidget* parent = nullptr);
    ~Rechnung() override;

    static Rechnung* Instanz();
    static Rechnung* offeneInstanz();

    // --- public entry points of other windows
    // A new invoice for the customer (through the command "Neu").
    void KundenNr(int32_t nr);
    // Shows the invoice; an unknown number keeps the one shown.
    void SuchNr(int32_t nr);

    // --- controls
    QMainWindow* Leistenfenster = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::ElastischesFeld* ElasticOne1 = nullptr;
    std::array<ui::Textfeld*, 4> TDBText1{};
    std::array<ui::Datumsfeld*, 2> TDBDate1{};
    ui::Zahlenfeld* RgNr = nullptr;
    ui::Textfeld* KdSuchname = nullptr;
    ui::TDBCombo* Kunde = nullptr;
    std::array<ui::TDBCombo*, 2> Konto{};
    ui::TDBCombo* Währung = nullptr;
    std::array<ui::Optionsgruppe*, 2> SSDBOptSet1{};
    std::array<ui::Kontrollkaestchen*, 4> Mh3dCheck1{};
    std::array<ui::Zahlenfeld*, 5> TDBNumber1{};
    ui::TDBGrid* TDBGrid1 = nullptr;
    std::array<ui::TDBDropDown*, 2> TDBDropDown1{};
    std::array<ui::Zahlenfeld*, 5> TDBGridNumber1{};
    std::array<QXXPButton*, 2> Command1{};
    ui::Navigator* SSDBData1 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    ui::Datensteuerung* Data2 = nullptr;
    std::array<ui::Datensteuerung*, 3> Data3{};
    ui::Datensteuerung* Data4 = nullptr;
    ui::Datensteuerung* Data5 = nullptr;
    ui::Datensteuerung* Data7 = nullptr;
    dao::Recordset KundenTabelle, ArtikelTabelle;

    // --- window state
    bool EreignisseAktiv = false;
    bool Eingabemodus = false;
    bool Neuanlage = false;
    bool PositionenGeaendert = false;
    // A booked invoice is being changed: only its payment amount can be
    // typed and saved, the rest must keep matching its bookings.
    bool NurZahlung = false;
    // The lines and the header's other fields take input.
    bool PositionenOffen() const { return Eingabemodus && !NurZahlung; }
    double Kurs = 1, Einheit = 1;
    bool KundeUStPflichtig = false;
    // The value a look-up combo held when it got the focus or its choice changed.
    QString AuswahlWert;
    QString RechnungenSql;
    dao::Lesezeichen SuchLesezeichen;
    std::array<QString, 5> RgKonten;
    int16_t VorgabeUStKürzel = -1;
    QString KundeSortfeld, KundeSortrichtung;
    std::array<QString, 2> KontoSortfeld, KontoSortrichtung;
    QString ArtikelSortfeld, ArtikelSortrichtung;
    QString MenuDatei;
    QString Speicherfeld;
    clsMenuBar Symbolleiste;
    ui::Band* Werkzeugband = nullptr;
    std::vector<float> Spaltenbreiten;
    // Per command id, the edit-mode flag remembered when edit mode began
    // (-1 on, 0 off); empty until the first edit.
    std::vector<int> WerkzeugFreigaben;
    Suchkriterien Suche;
    std::unique_ptr<clsTDBCombo> KundeListe;
    std::array<std::unique_ptr<clsTDBCombo>, 2> KontoListe;
    std::unique_ptr<clsTDBDropDown> ArtikelListe;

    // --- procedures
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    void Form_QueryUnload();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift);
    void Form_KeyPress(int& KeyAscii);
    // Whether the window's key table acts on the key in this state.
    bool Fenstertaste(int KeyCode, int Shift) const;
    void ElasticOne1_ResizeChildren();
    void ElasticOne1_MouseDown(int Button);

    void PositionenEinrichten();
    void PositionenLaden();
    void PositionBerechnen();
    // Whether the current line, with neu in its cell feld, can be priced
    // and summed without overflowing the currency.
    bool PositionRechenbar(const QString& feld, const vb::Variant& neu);
    void RechnungSummieren(const vb::Variant& Zeile, bool Nummerieren);
    // Inserts an empty line Zeile; false (reported) when it failed.
    bool ZeileEinfügen(int16_t Zeile);
    // Moves the current line one place down (0) or up (1).
    void Command1_Click(int Index);
    // Deletes the lines and numbers the rest 1..n, in one transaction;
    // false (reported, nothing changed) when it failed.
    bool ZeilenLoeschen(const std::vector<dao::Lesezeichen>& zeilen);
    void WechselkursPrüfen();
    // An article chosen in a line: text, unit, both unit prices converted
    // from its main-currency prices, VAT code; then the line priced.
    void ArtikelÜbernehmen(const vb::Variant& nr);
    // A main-currency price in the invoice currency, rounded to nachkomma.
    vb::Currency InRechnungswährung(vb::Currency haupt, int nachkomma) const;
    // After a currency change: every line priced anew in the new currency
    // from its main-currency unit price, in one transaction; false
    // (reported, the currency put back) when it failed.
    bool PositionenUmrechnen(double altKurs, double altEinheit);

    void EingabemodusSetzen(bool Sperren, bool Neuanlage);
    void SymbolleisteFreigeben(bool Alle);
    void RechnungKontextmenü();
    QStringList KontextmenüEinträge() const;
    void KontextmenüAusführen(int wahl);
    void Data1_Validate(int& Action, int& Save);
    void Data1_Reposition();
    void ActiveBar21_ToolClick(ui::Tool& tool);
    // --- the commands
    void Neu(bool mitRecht);
    // Saves the invoice: number, header, booking and mark in one
    // transaction; false (reported) when nothing was saved.
    bool Speichern();
    void Aendern();
    void Abbrechen();
    void Loeschen();
    void Suchen();
    void RechnungDrucken(bool automatisch);
    void KundeZeigen();
    void OptionenZeigen();
    void EMailZeigen();
    // The booking's checks and groups (RechnungVerbuchen runs inside the
    // save's transaction and throws on failure).
    bool VerbuchungPruefen(bool meldung);
    void RechnungVerbuchen();
    // The shown number when it is the proposal of Neu.
    QString RgNrVorschlag;
    QString BelegnrVorschlag;
    vb::Variant LesezeichenVorNeu;
    dao::Lesezeichen VorNeu;
    std::vector<std::pair<QString, vb::Variant>> KopfVorNeu;
    bool GesicherteZeilenDa = false;
    std::vector<std::vector<std::pair<QString, vb::Variant>>> GesicherteZeilen;
    void WerkzeugAusführen(const QString& name);
    ui::Tool* Werkzeug(const QString& name) const;
    // Whether a command can be used: both its flags set.
    bool WerkzeugFrei(const QString& name) const;
    bool HatRechnungen() const;
    QWidget* AktivesSteuerelement() const;

    // --- control handlers
    void SSDBOptSet1_Click(int Index);
    void Kunde_ItemChange();
    void TDBNumber1_Change(int Index);
    void TDBGrid1_BeforeColUpdate(int ColIndex, vb::Variant& OldValue, int& Cancel);
    void TDBGrid1_AfterColUpdate(int ColIndex);
    void TDBGrid1_BeforeUpdate(int& Cancel);
    void TDBGrid1_AfterDelete();
    void TDBGrid1_Error(int DataError, int& Response);
    void TDBGrid1_KeyDown(int& KeyCode, int Shift);
    void Währung_ItemChange();
    void TDBDate1_KeyDown(int Index, int& KeyCode);
    // The customer's search name and payment term; true when liable to VAT.
    bool KundeLesen(const QString& nr, QString& suchname, vb::Variant& zahlungsziel);
    // The customer's payment term into the empty payment-term field, under the payment type "Ziel" only.
    void ZahlungszielÜbernehmen(const vb::Variant& ziel);

    // The client database (lines, invoices, customers, articles) and the
    // account database (accounts; the linked one under the direct link).
    static dao::Database Mandantdatenbank();
    static dao::Database Kontendatenbank();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void steuerelementeAnlegen();
    void ereignisseVerbinden();
    void kopfEreignisseVerbinden();
    void listenEinrichten();
    void währungEinrichten();
    void rechnungenÖffnen();
    // The data flag of each command (set by SymbolleisteFreigeben), by name.
    bool datenFlag(const QString& name) const;
    void flagsAnwenden();
    void bearbeitungOeffnen();
    // Refuses an entry point during an edit, else shows the window.
    bool einstiegFrei();
    // A step of the lines in one transaction; false (reported) on failure,
    // the lines then as before.
    bool zeilenTransaktion(const std::function<void(dao::Recordset&)>& schritt);
    void zeilenFehler(const vb::Fehler& e);
    bool m_berechnung = false;
    // Per line number, the main-currency price of the line's entered unit
    // price (or total) and the invoice-currency value shown for it, for
    // this edit; a shown value changed since counts as typed.
    struct Hauptpreis {
        vb::Currency haupt, gezeigt;
    };
    std::map<std::pair<int16_t, bool>, Hauptpreis> m_hauptpreise;  // by line and gross
    // The prices of an article taken over into the current line, kept for
    // the line once it is stored.
    struct Übernahme {
        std::array<Hauptpreis, 2> preise;  // net, gross
        std::array<bool, 2> da;
    };
    std::optional<Übernahme> m_übernahme;
    void übernahmeVermerken(int16_t zeile);
    QString m_währung;  // the currency the lines are priced in
    bool m_ausführung = false;
    std::vector<std::pair<QString, bool>> m_datenFlags;
    std::vector<std::pair<QString, bool>> m_modusFlags;
};

// Stands in for the k-th row write of a lines step (tests): throwing there
// makes the step fail. Empty in the program.
extern std::function<void(int schreibvorgang)> RechnungZeilenSchreibprobe;

// The layout rules' arithmetic: a pixel size rounded half to even into 16
// bits (throws on overflow); a drop-down's width (its visible columns plus
// 350 twips, at most the grid's) and its height in rows.
int16_t RechnungPixelRunden(double wert);
double DropDownBreite(ui::TDBGrid& liste, double gridbreite);
double DropDownHoehe(long datensaetze, int hoechstens);

// The windows the invoice window leads to, set by the program; a tool whose
// window is not there stays disabled.
extern std::function<void(int32_t KdNr)> RechnungKundeZeigen;
extern std::function<void(Rechnung& fenster)> RechnungOptionenZeigen;
// The report choice and output the print goes through (tests stand in).
extern std::function<void(const QString& kategorie, bool& abbruch, const QFont& schrift)> RechnungReportAuswahl;
extern std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                          ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
    RechnungReportAusgeben;
// The number text of a new invoice: counted up from the last one, passing
// over texts already stored (other than of the invoice rgNr); false when the
// count no longer fits 10 characters.
bool RechnungsnummerZaehlen(const QString& letzte, int32_t rgNr, QString& nummer);
// True when another invoice than rgNr has the number text.
bool RechnungsnummerVergeben(const QString& nummer, int32_t rgNr);
// Numbers the lines of the recordset 1..n in their order.
void ZeilenNummerieren(dao::Recordset& zeilen);
