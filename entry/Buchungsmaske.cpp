// The booking mask: controls, loading, activation, closing and the period journal.

#include "entry/Buchungsmaske.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Zeitraum.h"
#include "entry/MaskenJournal.h"
#include "entry/MaskenSalden.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Titelhinweis.h"
#include "framework/clsGrid.h"
#include "posting/Belegnummernkreise.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "core/Waehrung.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Tastencode.h"

namespace {

// The default window. The QPointer turns null by itself when the window is destroyed, so a stale
// address is not handed out by Standard.
QPointer<Buchungsmaske>& standard() {
    static QPointer<Buchungsmaske> fenster;
    return fenster;
}

// Entries are separated by | and their fields by semicolons. Code finds a tool by the first field,
// not by its caption: the entry captioned "&Löschen" is the tool "Korrektur" that Form_Load looks
// up.
const QString Menudefinition = QStringLiteral(
    "Neu;Neu<F9>;Neu;Neuen Datensatz eingeben;F9|Ändern;Änd&ern;Ändern;Aktuelle Buchung ändern;Alt+E|Korrektur;&Löschen;"
    "Löschen;Aktuelle Buchung löschen;Alt+L|Historie;&Historie;Historie;Für die aktuelle Buchung die Historie anzeigen;"
    "Alt+H||Suchen;Suche<F3>;Suchen;Datensuche aufrufen;F3|Optionen;&Optionen;Optionen;Buchungsoptionen einstellen;Alt+O|"
    "Belegdruck;&Belegdruck;Drucken;Den aktuellen Beleg als Einzel-Belegdruck ausgeben;Alt+B,F8||"
    "Schließen;Schließen;Schließen;Arbeitsfenster schließen;");

// Chosen anew at each call, so the result follows the active client and its kind of connection. It
// is a reference into the client's state and must not be kept across a change of client.
dao::Database& datenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

// A table with its current index; not open when that fails.
dao::Recordset tabelleOeffnen(dao::Database& db, const QString& tabelle, const QString& index, long optionen = 0) {
    try {
        // In DAO only a table-type recordset has a current index, hence dbOpenTable. If setting
        // the index fails, the opened table is given up too, so callers need to test only
        // istOffen.
        dao::Recordset rs = db.OpenRecordset(tabelle, dao::dbOpenTable, optionen);
        rs.Index(index);
        return rs;
    } catch (const vb::Fehler&) {
        return {};
    }
}

}  // namespace

// One list for all windows of the class. As a static inside the function it exists from the first
// call on, so other modules can register commands even during their own static initialisation.
QHash<QString, Buchungsmaske::Befehlsroutine>& Buchungsmaske::befehlsliste() {
    static QHash<QString, Buchungsmaske::Befehlsroutine> b;
    return b;
}

Buchungsmaske* Buchungsmaske::Standard() {
    // A new window is made on the first call and again after the default one was unloaded or
    // destroyed.
    if (!standard()) standard() = new Buchungsmaske();
    return standard();
}

Buchungsmaske::Buchungsmaske(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("Buchungsmaske"), parent) {
    // Qt deletes the object once it has closed, so code that holds a window beyond that needs a
    // guarded pointer such as the one in standard().
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContextID = 110;
    KeyPreview = true;
    steuerelementeAnlegen();
}

Buchungsmaske::~Buchungsmaske() {
    // Other windows may be open besides the default one; their end must leave the default pointer
    // alone.
    if (standard() == this) standard() = nullptr;
}

// --- loading ---------------------------------------------------------------------

void Buchungsmaske::Form_Load() {
    // Without the right nothing of the client is opened; the window closes
    // again at its activation.
    RechtErteilt = BenutzerrechtPruefen(0);
    // Form_Activate and Form_Unload test the same flag, because after this return the recordsets,
    // the lists and the menu have not been set up.
    if (!RechtErteilt) return;
    MandantZustand& m = AktiverMandant();
    ProgrammOptionen& o = Optionen();
    Sanduhr(true);
    BuchungswerteLeeren(BuchungswerteMaske);
    // Font scaling stays off while font, layout and list are set up; the option decides about it
    // again further down.
    ElasticOne1->setSchriftSkalieren(false);
    {
        QFont f = ElasticOne1->font();
        f.setFamily(o.ProgrammSchrift.family());
        ElasticOne1->setFont(f);
    }
    const QIcon symbol = ui::BildLaden(GridGrafikverzeichnis() + QStringLiteral("BuchenMaske32.ico"));
    if (!symbol.isNull()) setWindowIcon(symbol);
    const QString jahr = QString::number(m.AktuellesBuchungsjahr);
    setCaption(QStringLiteral("Buchungen bearbeiten ") + jahr);
    MonatssperrenLaden();
    // Sets MaskenZeitraum, which JournalLaden needs for its period condition, so it has to come
    // first.
    zeitraumFuellen();
    ElasticOne2[0]->setCaption(QStringLiteral("Zeitraum ") + jahr);
    FreieBuchungHinweis = Titelhinweistext(
        {QStringLiteral("Einstellung, ob die Buchung als 'Freie Buchung' aufgefasst"), QStringLiteral("werden soll."),
         QStringLiteral("Bei einer freien Buchung können die Konten völlig frei"),
         QStringLiteral("ausgewählt und zugewiesen werden. Dies betrifft die"),
         QStringLiteral("Kontensuchlisten für das Ausgangs- und Gegenkonto."),
         QStringLiteral("Falls die Option ausgeschaltet ist, werden als Ausgangs-"),
         QStringLiteral("konto nur Bestands(Finanz)-Konten und als Gegenkonto nur"),
         QStringLiteral("Aufwands-, Erlös- und Bestands(Finanz)-Konten zugelassen.")});
    TitelhinweisSetzen(FreieBuchung, FreieBuchungHinweis.split(QChar(13)));
    // The form held since start; a user mask that cannot be read turns into 0.
    Maskenform = o.Maskenform;
    // Form_Unload compares Maskenform with the option and stores it when they differ, so a form
    // that fell back to 0 here is also written at closing.
    MaskenlayoutVorgeben(Maskenform);
    MaskenlayoutAnwenden(true, false);
    EABeschriftungSetzen(false);
    Sortierfeld = QStringLiteral("LfdNr");
    Sortierrichtung = QStringLiteral("ASC");
    // The layout file may name any sort order; JournalLaden checks it.
    const bool layoutNeu = TabellenLayoutLaden(*TDBGrid1, QStringLiteral("Buchungsliste"), Sortierfeld, Sortierrichtung);
    // The layout's setting for moving columns is remembered and switched off during loading; the
    // first Form_Activate puts it back.
    GridOptionGemerkt = TDBGrid1->AllowColMove();
    TDBGrid1->setAllowColMove(false);
    TDBGrid1->setDataSource(Data1);
    // EreignisseAktiv is still false and BuchungsGrid not yet created at this first load, so
    // JournalLaden neither restores a row nor refreshes the display nor informs the wrapper. The
    // theGrid call below passes the recordset instead.
    JournalLaden();
    SSDBData1->setDatensteuerung(Data1);
    SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    // The recordset can be closed here, because JournalLaden ends with an unopened one when even
    // its last query fails.
    if (layoutNeu && Data1->Recordset().istOffen()) {
        ListenSpaltenziel ziel(*TDBGrid1, true);
        GridSpaltenEinrichten(2, Data1->Recordset(), ziel, Sortierfeld, Sortierrichtung, false, false);
    }
    TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    // The list counts its rows itself; the journal is not read to its end here.
    try {
        NegativWerteRot(*TDBGrid1, Data1->Recordset());
    } catch (const vb::Fehler&) {
    }
    // The window is the wrapper's parent and deletes it. Together with the unique connection the
    // test keeps a repeated load from creating a second wrapper or sorting twice.
    if (!BuchungsGrid) BuchungsGrid = new clsGrid(this);
    BuchungsGrid->theGrid(TDBGrid1, Data1->Recordset(), Sortierfeld, Sortierrichtung, QStringLiteral("Buchungsliste"), QString(), false);
    connect(BuchungsGrid, &clsGrid::GridNeuSortieren, this, &Buchungsmaske::GridNeuSort_GridNeuSortieren, Qt::UniqueConnection);
    listenEinrichten();
    tkontoEinrichten();
    for (ui::Zahlenfeld* z : TDBNumber1) ZahlenfeldEinrichten(z, 5, true);
    DatumsfeldEinrichten(TDBDate1, true, true);
    try {
        FeldlaengeSetzen(Data1->Recordset(), TDBText1);
    } catch (const vb::Fehler&) {
    }
    Speicherfeld = IniLesen({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Speicherfeld"), QString());
    JournalTabelle = tabelleOeffnen(datenbank(), QStringLiteral("Journal"), QStringLiteral("Belegdatum"));
    // Without a direct connection SplittTabelle stays closed; users of it must test istOffen, as
    // Form_Unload does.
    if (m.Direktverbindung) SplittTabelle = tabelleOeffnen(m.DirektDatenbank, QStringLiteral("Splittbuchungen"), QStringLiteral("Buchen"));
    // Clears just the two state bits and keeps the others, so the window opens in normal size
    // unless the option keeps the child windows' state.
    if (!o.KindfensterZustand) setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    ElasticOne1->setSchriftSkalieren(o.VariableFontGröße);
    for (ui::ElastischesFeld* p : ElasticOne2) p->setSchriftSkalieren(o.VariableFontGröße);
    if (!o.VariableFontGröße) SchriftAnpassen(this);
    Menudatei = QStringLiteral("MenuBuchungsmaskeV13.cb2");
    MenuLeiste.theBar(ActiveBar21, Menudatei, Menudefinition);
    WerkzeugBand = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    // BandNamens may give no band "mitb"; the tool and its shortcuts are then skipped. With the
    // deletion lock on, the tool is hidden.
    if (WerkzeugBand)
        if (ui::Tool* t = WerkzeugBand->ToolNamens(QStringLiteral("Korrektur"))) t->setVisible(!o.LöschsperreStammdaten);
    MenuLeiste.setKorrekturSperre(!o.LöschsperreStammdaten);
    // The toolbar's keys win over the captions' access keys.
    if (WerkzeugBand) {
        QList<QKeySequence> tasten;
        for (int i = 0; i < WerkzeugBand->ToolAnzahl(); ++i)
            for (const QString& k : WerkzeugBand->ToolAt(i)->Shortcuts()) tasten << ui::TastenkuerzelLesen(k);
        ElasticOne1->setBelegteTasten(tasten);
    }
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
    // The mask starts in browsing mode: the fields are locked until an entry or a change begins.
    DatenfelderSperren(this, true);
    FreieBuchung->setEnabled(false);
    ereignisseVerbinden();
    Sanduhr(false);
}

void Buchungsmaske::listenEinrichten() {
    MandantZustand& m = AktiverMandant();
    const bool zebra = !Optionen().TabellenOhneZebramuster;
    // Comes before Belegkreislaeufe is read, here as in belegkreislaeufeZeigen.
    BelegkreislaufVerwalten(false);
    // Row 0 means "off" with code -1, and cycle k stands in row k + 1 with code k. Cycle 3 is
    // therefore row 4 with code 3; each place that writes or selects a row has to add this offset.
    BelegkreislaufListe.ReDim(0, 10, 0, 2);
    BelegkreislaufListe.SetValue(0, 0, vb::Variant(QStringLiteral("ausgeschaltet")));
    BelegkreislaufListe.SetValue(0, 1, vb::Variant(QString()));
    BelegkreislaufListe.SetValue(0, 2, vb::Variant(int32_t(-1)));
    for (int k = 0; k <= 9; ++k) {
        BelegkreislaufListe.SetValue(k + 1, 0, vb::Variant(QStringLiteral("aus Kreislauf ") + QString::number(k)));
        BelegkreislaufListe.SetValue(k + 1, 1, vb::Variant(Belegkreislaeufe[static_cast<size_t>(k)]));
        BelegkreislaufListe.SetValue(k + 1, 2, vb::Variant(int32_t(k)));
    }
    Beleghoch->setArray(&BelegkreislaufListe);
    const char* koepfe[] = {"Einstellung", "Aktueller Wert", "Wert"};
    // Column 2 is hidden but still needed: it holds the code and is the bound column.
    for (int c = 0; c < Beleghoch->Columns().Count() && c < 3; ++c) {
        Beleghoch->Columns(c).setCaption(QString::fromUtf8(koepfe[c]));
        if (c == 2) Beleghoch->Columns(c).setVisible(false);
    }
    Beleghoch->setListField(QStringLiteral("0"));
    Beleghoch->setBoundColumn(QStringLiteral("2"));
    Beleghoch->Refresh();
    // With counting on and cycle 3 active this selects row 4, with counting off row 0.
    Beleghoch->setBookmark(ui::ArrayLesezeichen(m.Beleghoch ? m.AktuellerBelegkreislauf + 1 : 0));
    // Here cycle k is row k, without an "off" row. Only the cycle codes are filled in now; the
    // numbers in column 0 follow from belegkreislaeufeZeigen when entry starts.
    BelegnummernListe.ReDim(0, 9, 0, 1);
    for (int k = 0; k <= 9; ++k) BelegnummernListe.SetValue(k, 1, vb::Variant(int32_t(k)));
    BelegNummer->setAlternatingRowStyle(zebra);
    BelegNummer->setArray(&BelegnummernListe);
    BelegNummer->setListField(QStringLiteral("0"));
    BelegNummer->setBoundColumn(QStringLiteral("0"));
    // Currencies of the main currency, and the cost centres.
    try {
        WechselkursVorgabe();
        dao::Recordset w = m.MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT DISTINCT * FROM Wechselkurse WHERE Hauptwährung = ") + SqlText(m.Hauptwährung) +
                QStringLiteral(" ORDER BY Währung"),
            dao::dbOpenDynaset, dao::dbReadOnly);
        // A DAO dynaset counts only the rows visited so far, so the rows are loaded completely
        // before RecordCount sizes the drop-down list.
        RecordsetVollLaden(w);
        Data2[6]->setRecordset(w);
        const long n = w.RecordCount();
        // Four currencies give a list of four lines, 25 give ten. The first activation replaces
        // the limit of ten by the one from the options.
        Währung->setMaxDropDownItems(static_cast<int>(std::min<long>(10, n)));
        Währung->setAlternatingRowStyle(zebra);
        Währung->setListField(QStringLiteral("Währung"));
        Währung->setBoundColumn(QStringLiteral("Währung"));
        for (int c = 0; c < Währung->Columns().Count(); ++c) {
            const QString f = Währung->Columns(c).DataField();
            for (const char* aus : {"Von", "Bis", "LfdNr", "Nachkommastellen"})
                if (f.compare(QString::fromUtf8(aus), Qt::CaseInsensitive) == 0) Währung->Columns(c).setVisible(false);
        }
    } catch (const vb::Fehler&) {
    }
    dao::Recordset k = tabelleOeffnen(m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank,
                                      QStringLiteral("Kostenstellen"), QStringLiteral("PrimaryKey"), dao::dbReadOnly);
    if (k.istOffen()) {
        try {
            Data2[5]->setRecordset(k);
            // This is a table-type recordset, whose RecordCount is right without moving to the
            // end.
            Kosten->setMaxDropDownItems(static_cast<int>(std::min<long>(10, k.RecordCount())));
            Kosten->setAlternatingRowStyle(zebra);
            Kosten->setListField(QStringLiteral("Kostenstelle"));
            Kosten->setBoundColumn(QStringLiteral("Kostenstelle"));
            for (int c = 0; c < Kosten->Columns().Count(); ++c)
                if (Kosten->Columns(c).DataField().compare(QStringLiteral("Saldovortrag"), Qt::CaseInsensitive) == 0)
                    Kosten->Columns(c).setVisible(false);
        } catch (const vb::Fehler&) {
        }
    }
    // A recordset separate from the one behind the Kosten list, so a search in it does not move
    // the list. It comes from the client database even with a direct connection.
    KostenstellenTabelle = tabelleOeffnen(m.MandantDatenbank, QStringLiteral("Kostenstellen"), QStringLiteral("PrimaryKey"), dao::dbReadOnly);
}

// Serves two lists from the same cycles: for entry the next number of each cycle in BelegNummer,
// otherwise the current values in Beleghoch.
void Buchungsmaske::belegkreislaeufeZeigen(bool Eingabe) {
    BelegkreislaufVerwalten(false);
    if (Eingabe) {
        for (int k = 0; k <= 9; ++k) {
            // A next number that no longer fits the field is not offered.
            vb::Variant v(Belegkreislaeufe[static_cast<size_t>(k)]);
            bool ueberlauf = false;
            // Counts up the copy v; the stored value of the cycle stays as it is, so showing the
            // proposals uses up no number.
            WertHochzaehlen(v, BelegNummer->MaxLength(), &ueberlauf);
            BelegnummernListe.SetValue(k, 0, ueberlauf ? vb::Variant(QString()) : v);
        }
        BelegNummer->Refresh();
    } else {
        // Row 0, the "off" entry, is left untouched, hence k + 1.
        for (int k = 0; k <= 9; ++k) BelegkreislaufListe.SetValue(k + 1, 1, vb::Variant(Belegkreislaeufe[static_cast<size_t>(k)]));
        Beleghoch->Refresh();
    }
}

void Buchungsmaske::BefehlEintragen(const QString& werkzeug, Befehlsroutine routine) {
    // A std::function without a target tests false and so removes the entry. The list is shared,
    // so the change also reaches windows that are already open.
    if (routine) {
        befehlsliste().insert(werkzeug, std::move(routine));
    } else {
        befehlsliste().remove(werkzeug);
    }
}

bool Buchungsmaske::BefehlVorhanden(const QString& werkzeug) { return befehlsliste().contains(werkzeug); }

// The wrapper only reports a new sort order or filter. Its values are copied into the mask's state
// and the journal is queried again; JournalLaden then passes the new recordset back to the
// wrapper.
void Buchungsmaske::GridNeuSort_GridNeuSortieren() {
    Filterbedingung = BuchungsGrid->FilterSuchText();
    Sortierfeld = BuchungsGrid->GridSortFeld();
    Sortierrichtung = BuchungsGrid->GridSortRichtung();
    JournalLaden();
}

void Buchungsmaske::zeitraumFuellen() {
    int16_t code = 0;
    const QStringList eintraege = ZeitraumListe(false, false, 0, code);
    // Upper bounds are inclusive: 13 entries take rows 0 to 12.
    m_zeitraumliste.ReDim(0, eintraege.size() - 1, 0, 0);
    for (int i = 0; i < eintraege.size(); ++i) m_zeitraumliste.SetValue(i, 0, vb::Variant(eintraege[i]));
    Zeitraum->setArray(&m_zeitraumliste);
    Zeitraum->setListField(QStringLiteral("0"));
    Zeitraum->setBoundColumn(QStringLiteral("0"));
    // A stored free range counts as the whole year here, a negative value as today's month.
    MaskenZeitraum = code >= 0 && code < eintraege.size() ? code : 0;
    // The row number is the period code itself, without the offset used for Beleghoch;
    // Zeitraum_ItemChange relies on this when it reads the row back.
    Zeitraum->setBookmark(ui::ArrayLesezeichen(MaskenZeitraum));
}

bool Buchungsmaske::journalOeffnen(const QString& sql) {
    // If opening throws, Data1 and JournalSqlText keep their former contents. Failure is reported
    // by the exception alone; the return value is true whenever the function returns.
    dao::Recordset rs = datenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges, AktiverMandant().Satzsperre);
    Data1->setRecordset(rs);
    JournalSqlText = sql;
    return true;
}

void Buchungsmaske::JournalLaden() {
    MandantZustand& m = AktiverMandant();
    JournalBasisSql = QStringLiteral("SELECT * FROM Journal");
    // The period bounds belong to the client and are shared by all booking windows, so they are
    // set from this window's period before they are read below.
    ZeitraumSetzen(MaskenZeitraum);
    MaskenJournalTeile t;
    t.beginn = m.ZeitraumBeginn;
    t.ende = m.ZeitraumEnde;
    t.direktverbindung = m.Direktverbindung;
    t.suchbedingung = Suchbedingung;
    t.filterbedingung = Filterbedingung;
    t.sortierfeld = Sortierfeld;
    t.sortierrichtung = Sortierrichtung;
    // Kept apart from JournalBedingung because the first fallback query uses the period without
    // search and filter.
    Zeitraumbedingung = MaskenZeitraumbedingung(t.beginn, t.ende, t.direktverbindung);
    JournalBedingung = MaskenJournalBedingung(t);
    QStringList felder, ausdruecke;
    try {
        const std::vector<dao::FeldInfo> info =
            FeldlisteVon(datenbank().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE 1 = 0"), dao::dbOpenSnapshot));
        for (const dao::FeldInfo& f : info) felder << f.name;
        // Computed columns sort by the expression the program registered for them.
        for (int i = 0; i < TDBGrid1->Columns().Count(); ++i) {
            const QString a = Spaltenausdruck(*TDBGrid1, TDBGrid1->Columns(i), &info);
            if (!a.isEmpty()) ausdruecke << a;
        }
    } catch (const vb::Fehler&) {
    }
    // After the first activation the list keeps its columns and its row.
    const long zeile = EreignisseAktiv ? TDBGrid1->Row() : -1;
    // Must come before the recordset is replaced, or the grid would build its columns anew from
    // the fields.
    if (EreignisseAktiv) TDBGrid1->HoldFields();
    // Each step asks for less: the full query, then the period alone in LfdNr order, then a query
    // without rows, and at last no recordset at all. A faulty filter, search or sort order thus
    // costs only itself, and the period's bookings stay visible.
    try {
        journalOeffnen(JournalBasisSql + JournalBedingung + MaskenSortierung(Sortierfeld, Sortierrichtung, felder, ausdruecke));
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler bei der Datenermittlung!\r\rFehler: ") + QString::number(e.Nummer()) +
                QStringLiteral("\rBeschreibung: ") + e.Beschreibung());
        // Never the whole journal: other years' rows would become editable.
        try {
            journalOeffnen(JournalBasisSql + QStringLiteral(" WHERE ") + Zeitraumbedingung + QStringLiteral(" ORDER BY LfdNr ASC"));
        } catch (const vb::Fehler&) {
            try {
                // In SQL a comparison with NULL is never true, so this gives an empty result that
                // still has the journal's fields.
                journalOeffnen(JournalBasisSql + QStringLiteral(" WHERE LfdNr = NULL"));
            } catch (const vb::Fehler&) {
                Data1->setRecordset(dao::Recordset());
            }
        }
    }
    if (EreignisseAktiv) {
        // The row is restored by its position in the grid, not by its booking; after a new sort
        // order or filter another booking may stand there.
        if (zeile >= 0) TDBGrid1->setRow(zeile);
        AnzeigeAktualisieren(false);
    }
    TDBGrid1->setAppearance(Optionen().Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
    // The list's wrapper sorts, filters and searches the new rows.
    if (BuchungsGrid) BuchungsGrid->theGridRs(Data1->Recordset(), QStringLiteral("Buchungsliste"));
    try {
        // In DAO this releases read locks that are no longer needed. It is only housekeeping, so
        // an error does not disturb the loaded list.
        dao::DBEngine::Idle(dao::dbFreeLocks);
    } catch (const vb::Fehler&) {
    }
}

void Buchungsmaske::Zeitraum_ItemChange() {
    if (!EreignisseAktiv) return;
    long zeile = -1;
    // Choosing the current period again does not reload. A bookmark that yields no row is ignored
    // as well, so MaskenZeitraum stays a valid row of the list.
    if (!ui::ArrayZeile(Zeitraum->Bookmark(), zeile) || zeile < 0 || zeile == MaskenZeitraum) return;
    MaskenZeitraum = static_cast<int16_t>(zeile);
    AktiverMandant().AktuellerZeitraum = MaskenZeitraum;
    JournalLaden();
}

// --- activation, closing ----------------------------------------------------------

void Buchungsmaske::Form_Activate() {
    if (!RechtErteilt) {
        // The refused window closes here rather than in Form_Load. Form_Unload sees the same flag
        // and saves nothing.
        Entladen();
        return;
    }
    // Activation recurs whenever the user returns to the window. The rest runs once only, so the
    // selected booking is kept.
    if (EreignisseAktiv) return;
    const long waehrungen = Data2[6]->Recordset().istOffen() ? Data2[6]->Recordset().RecordCount() : 0;
    Währung->setMaxDropDownItems(static_cast<int>(std::min<long>(Optionen().MaximalZeilenSuchlisten, waehrungen)));
    // From here on Zeitraum_ItemChange reacts and JournalLaden keeps columns and row and refreshes
    // the display.
    EreignisseAktiv = true;
    BetragsanzeigeSetzen();
    SaldenAnzeige = Optionen().KontenSaldoAnzeige;
    try {
        dao::Recordset rs = Data1->Recordset();
        // Bof and Eof together mean an empty recordset, on which MoveFirst would fail.
        if (rs.istOffen() && !(rs.Bof() && rs.Eof())) {
            Data1->MoveFirst();
            if (StartLfdNr > 0) {
                // A booking not in the period (or deleted meanwhile): the first one stays.
                dao::Recordset suche = rs.Clone();
                // The search runs in a clone, so Data1 stays on the first booking when nothing is
                // found. DAO bookmarks are valid between a recordset and its clone, which lets
                // Data1 jump to the match.
                suche.FindFirst(QStringLiteral("LfdNr = ") + QString::number(StartLfdNr));
                if (!suche.NoMatch()) Data1->BookmarkSetzen(suche.Bookmark());
            }
        }
    } catch (const vb::Fehler&) {
    }
    AnzeigeAktualisieren(false);
    TDBGrid1->setFocus();
    TDBGrid1->setAllowColMove(GridOptionGemerkt);
}

void Buchungsmaske::Form_Unload(bool& cancel) {
    (void)cancel;
    if (!RechtErteilt) return;
    AnzeigeAktualisieren(true);
    ProgrammOptionen& o = Optionen();
    try {
        // Writes the form only when this window changed it, and updates the option too, so the
        // next window starts with it.
        if (o.Maskenform != Maskenform) {
            IniSchreiben({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), vb::Variant(int32_t(Maskenform)));
            o.Maskenform = Maskenform;
        }
        IniSchreiben({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Speicherfeld"), vb::Variant(Speicherfeld));
    } catch (const vb::Fehler&) {
    }
    if (Gestaltungsmodus) MaskenlayoutSpeichern(false);
    for (dao::Recordset* r : {&JournalTabelle, &SplittTabelle, &KostenstellenTabelle}) {
        // Each recordset has its own try block, so one that fails to close does not keep the
        // others open. Assigning an empty one afterwards drops the handle in either case.
        try {
            if (r->istOffen()) r->Close();
        } catch (const vb::Fehler&) {
        }
        *r = dao::Recordset();
    }
    // A pending entry is dropped as by the cancel: no placeholder stays behind.
    if (Bearbeitung || NeueBuchung) {
        int aktion = ui::vbDataActionUnload, speichern = 0;
        // Both arguments are passed by reference, but the answers are not used: the window closes
        // whatever the validation returns.
        Data1_Validate(aktion, speichern);
    }
    if (!o.IconFensterFixierenAktuell) ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei);
    Hilfetext(QString());
    // Cleared already at unloading, since the object may be deleted later; a call of Standard in
    // between then creates a new window.
    if (standard() == this) standard() = nullptr;
}
