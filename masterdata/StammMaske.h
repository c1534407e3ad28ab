#pragma once

#include <QFont>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "masterdata/StammMaskeZustand.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"
#include "reports/ReportEinstellungen.h"

class QLabel;
class QMainWindow;
class QSplitter;
class QXXPButton;
class clsGrid;
class clsMenuBar;
class clsTDBCombo;
class Infofeld;

namespace ui {
class Befehlsleiste;
class Band;
class Datensteuerung;
class ElastischesFeld;
class Kontrollkaestchen;
class Navigator;
class Optionsgruppe;
class Register;
class TDBCombo;
class TDBGrid;
class Textfeld;
class Tool;
class Zahlenfeld;
}  // namespace ui

// The master-data window: accounts, booking templates, cost centres, VAT
// codes, the client's own record, customers or articles, one kind per
// window. It lists the records of its kind beside one record in fields on
// tab pages; the record is browsed freely and changed only in edit mode.
class StammMaske : public ui::Arbeitsfenster, public StammMaskeZustand {
    Q_OBJECT
public:
    explicit StammMaske(QWidget* parent = nullptr);
    ~StammMaske() override;

    // The kind, before the window is shown; a code that is no kind leaves
    // the kind's names empty.
    void Daten(int16_t art);
    // Shows the customer; refused while a record is being edited.
    void KundenNr(int32_t nr);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    void Form_QueryUnload();

    void StammdatenAbfragen();
    void DatensatzNeuAnzeigen();
    void Data1_Reposition();
    void GridNeuSort_GridNeuSortieren();

    void BearbeitungsmodusSetzen(bool Gesperrt, bool Neueingabe);
    void DatensatzSchalterSetzen(bool Erzwingen);
    void SuchlisteAnordnen();
    void KontextmenueZeigen();
    // The context menu's entries as the pop-up gets them, and the action of
    // the chosen position (1-based, 0 none).
    QStringList KontextmenueEintraege() const;
    void KontextmenueAusfuehren(int wahl);
    // The command handler of the toolbar; the context menu and the keys
    // hand it the tool of the same name.
    void ActiveBar21_ToolClick(ui::Tool& tool);
    // The validation of the data control: checks, then the record and its
    // follow-ups in one transaction.
    void Data1_Validate(int& aktion, int& speichern);
    // The template amounts by the mode; -1 none in particular, 0 gross,
    // 1 VAT, 2 net.
    void VorlagenBetraegeBerechnen(int geaendert);
    void Form_KeyDown(int& KeyCode, int Shift) override;
    // The F5 search list on the window's query.
    void SuchlisteZeigen();
    void TDBNumber1_Change(int index);
    void UStProzentAnzeigen();
    void ArtikelPreiseBerechnen(int index);
    void Umsatzinfo_DblClick(int index);
    void KontoGegen_ItemChange();
    // The cost-centre field of a template opens the cost-centre search
    // list in place of its calculator.
    void TDBNumber1_DropOpen(int index, bool& abbrechen);
    void KostenstelleSuchen(ui::Zahlenfeld* feld);
    void KontoUSt_ItemChange();
    void KontoUSt_KeyUp(int KeyCode);
    void KontoUSt_NotInList();
    // The template's amount fields open to input by the mode.
    void BetragsfelderFreigeben();
    // The outgoing and counter account lists: all accounts for a free
    // booking, else the allowed groups.
    void FreieBuchungUmschalten();
    void C1Elastic1_ResizeChildren();
    void C1Elastic1_ResizeGridCol(int listenbreite);
    void ElasticOne1_ResizeChildren(int index);
    void ElasticOne1_RealignFrame(int index);
    // The bookmark the last search list handed back; empty for none.
    dao::Lesezeichen SuchPosition;
    // The database of the window's records: the linked one under the
    // direct link for the kinds that live there.
    dao::Database Fensterdatenbank() const;
    // A field of the account with this number, Null when there is none.
    vb::Variant Kontofeld(QString nr, const QString& feld) const;
    // Set while a recalculation writes fields.
    bool BetragBerechnung = false;
    // The cancel of an edit (the tool "Schließen" in edit mode).
    void Abbrechen();
    // The key field of the kind and its value.
    QWidget* Schluesselsteuerelement() const;
    vb::Variant Schluesselwert() const;
    // The first line and the second line of the duplicate-key message.
    QString DoppelterSchluesselText(bool schliessend) const;
    // Bookmark of the list row current when a new record began.
    dao::Lesezeichen VorherigeZeile;
    bool VorherigeZeileNull = true;
    // Recalculates the prices of the articles of the query (kind 2002).
    void AllePreiseNeuBerechnen();
    // The year values of the shown account (kind 1): loads the row of the
    // display year into the fields and the month table, or with
    // NurNeuberechnen rebuilds the table from the fields as they stand.
    void JahreswerteAnzeigen(bool NurNeuberechnen);
    // One Kontenwerte row into KontoJahreswerte; false when there is none.
    bool KontenwerteLesen(const QString& KontoNr, int16_t Jahr, bool& Manuell);
    // Writes the changed year values of the display year; throws vb::Fehler
    // when the write fails (the save transaction rolls back).
    void KontenwerteSpeichern();
    bool KontenwerteGeaendert() const;
    // The buttons of the year page (0..4), the schedule (5) and the
    // customer's e-mail (6).
    void Command1_Click(int index);
    // The month table (0) and the schedule (1).
    void TDBGrid2_AfterUpdate(int index);
    void TDBGrid2_BeforeColUpdate(int index, int col, vb::Variant& alt, int& cancel);
    void TDBGrid2_BeforeUpdate(int index, int& cancel);
    void TDBGrid2_Error(int index, int fehler, int& antwort);
    void TDBGrid2_KeyDown(int index, int& KeyCode, int Shift);
    void TDBGrid2_Statustext(int index);
    // The schedule of the template in edit mode, held by the window until
    // the save writes it under the template's final number.
    ui::TabellenArray Zeitplan;
    bool ZeitplanGehalten = false;
    // Takes a pending schedule row; false when it was refused.
    bool ZeitplanUebernehmen();
    // Set when the month table was edited since the year values were loaded.
    bool MonatsbudgetsGeaendert = false;
    // The print commands "Drucken" (card) and "Listen".
    void Drucken(bool Karte);
    // "Löschen" with the rules of each kind.
    void Loeschen();
    // The uses that forbid deleting the current record, as the text of the
    // refusal; empty when there are none. Throws vb::Fehler when a check
    // cannot run.
    QString LoeschVerwendung();

    // True when the query has at least one record.
    bool HatDaten() const;
    ui::Band* mitb() const;
    ui::Tool* Werkzeug(const QString& name) const;
    // The label shown for a field (the tag without its placement code).
    QString Beschriftung(const QWidget* feld) const;
    // The hint text attached to each titled hint, and its control.
    std::array<QString, 6> Hinweistexte;
    std::array<QPointer<QWidget>, 6> Hinweissteuerelemente;

    // --- controls
    QMainWindow* Leistenfenster = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    ui::ElastischesFeld* C1Elastic1 = nullptr;
    QSplitter* Teiler = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    std::array<ui::ElastischesFeld*, 19> ElasticOne1{};
    ui::Register* TabOne1 = nullptr;
    std::array<ui::Textfeld*, 31> TDBText1{};
    std::array<ui::Zahlenfeld*, 20> TDBNumber1{};
    std::array<ui::Kontrollkaestchen*, 5> Mh3dCheck1{};
    std::array<ui::Optionsgruppe*, 3> SSDBOptSet1{};
    std::array<Infofeld*, 6> Umsatzinfo{};
    ui::TDBCombo* KontoAusgang = nullptr;
    ui::TDBCombo* KontoGegen = nullptr;
    ui::TDBCombo* KontoUSt = nullptr;
    ui::Zahlenfeld* UStProzentsatz = nullptr;
    std::array<ui::Zahlenfeld*, 2> ABWert{};
    ui::Zahlenfeld* Budget = nullptr;
    QLabel* Anzeigejahr = nullptr;
    std::array<QXXPButton*, 7> Command1{};
    std::array<ui::TDBGrid*, 2> TDBGrid2{};
    ui::Navigator* SSDBData1 = nullptr;
    ui::Datensteuerung* Data1 = nullptr;
    std::array<ui::Datensteuerung*, 3> Data2{};
    ui::Datensteuerung* Data3 = nullptr;

    std::unique_ptr<clsGrid> GridNeuSort;
    std::unique_ptr<clsMenuBar> MenuBar;
    std::array<std::unique_ptr<clsTDBCombo>, 3> KontenAuswahllisten;
    ui::TabellenArray KontoTabelle;
    // Pages of the tab control in their design order, with their marks.
    struct Seite {
        int panel = 0;
        QString caption;
        QString bild;
        QString tooltip;
        QString marke;
    };
    std::array<Seite, 10> Seiten;

private:
    bool Pruefen(bool schliessend);
    bool SatzSchreiben(bool folge);
    void eingabeFehler(const QString& text, QWidget* feld, bool ersteSeite);
    void ZeitplanSpeichern();
    void ZeitplanHalten(bool halten);
    void jahrWechseln(int schritt);
    void budgetAufteilen();
    void jahresgrafik();
    void zwoelfMonate();
    // Reads the list anew and shows the record with this key (Null: the first).
    void aufSchluessel(const vb::Variant& schluessel);
    bool m_jahreswerteLaden = false;
    void werkzeugAusloesen(const char* name);
    // Enter or a double click on the record list: the Ändern tool, where it may.
    void listeBearbeiten();
    double m_listeKlickY = -1;
    void feldereignisseVerbinden();
    void artEreignisseVerbinden();
    void neu(ui::Tool& tool);
    void speichern(ui::Tool& tool);
    void aendern();
    void suchen();
    void historie();
    void abschluss(ui::Tool& tool);
    void eingabefokus();
    void steuerelementeAnlegen();
    void seitenAnlegen();
    void artEinrichten();
    void andereArtenLoesen();
    void feldBinden();
    void kontenEinrichten();
    void kontoJahreswerteEinrichten();
    void vorlagenEinrichten();
    void kostenstellenEinrichten();
    void ustKuerzelEinrichten();
    void mandantEinrichten();
    void kundenEinrichten();
    void artikelEinrichten();
    void hinweisSetzen(int index, QWidget* steuerelement, const QStringList& zeilen);
    void knopfEinrichten(int index, const QString& bild);
    void kostenstelleEinrichten(ui::Zahlenfeld* feld);
    void prozentfeldEinrichten(ui::Zahlenfeld* feld, bool pfeile);
    void seitenBeschneiden();
    void kontenAuswahllistenAnlegen();
    // The controls of the kind that follow the edit state.
    void artSteuerelementeSetzen(bool Gesperrt, bool Neueingabe);
    void listeOeffnen(const QString& sql);
    QWidget* beschriften(QWidget* feld, const QString& tag);

    std::map<const QWidget*, QString> m_beschriftungen;
    std::map<const QWidget*, QLabel*> m_labels;
};

// The windows the master-data window leads to, set by the program; a tool
// whose window is not there stays disabled.
extern std::function<void(int32_t KundenNr)> RechnungFuerKundeZeigen;
extern std::function<void(const vb::Variant& RgNr)> RechnungSuchNrZeigen;
extern std::function<void(StammMaske& fenster, const QString& adresse)> EmailAnKundeZeigen;
// The value chart of an account's year: the table (row 0 the series names,
// column 0 the month names), the title, the chart kind, the series and the
// account's text. Set by the chart window when it is there.
using Grafiktabelle = std::vector<std::vector<vb::Variant>>;
extern std::function<void(const Grafiktabelle& tabelle, const QString& titel, int16_t art, const QString& reihen,
                          const QString& text)>
    JahresgrafikZeigen;
// The report chooser for a category; sets abbruch when the user cancels.
// Set by the report chooser when it is there; the print tools stay disabled
// while it is not.
extern std::function<void(const QString& kategorie, bool& abbruch, const QFont& schrift)> StammReportAuswahl;
// The report output the print commands call: ReportAusgeben.
extern std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                          ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
    StammReportAusgeben;

// The toolbar definition of a kind, and the name of its layout file.
QString StammSymbolleistendefinition(int16_t art);
QString StammSymbolleistendatei(int16_t art, const QString& titel);
// The label shown for a tag: without a leading placement code ("\5", "\8").
QString Beschriftungstext(const QString& tag);
