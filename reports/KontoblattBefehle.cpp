// The account sheet's commands: toolbar, pop-up menu, keys, the print loop,
// search, export, checks and the voucher swap.

#include <QApplication>
#include <QComboBox>

#include "core/Benutzerrechte.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Zeitraum.h"
#include "core/Fensterhilfen.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Sortierung.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/report/Wert.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/KontenSql.h"
#include "posting/KontenwertePruefung.h"
#include "reports/Kontoblatt.h"
#include "reports/KontoblattDienste.h"
#include "reports/ReportVariablen.h"

// The service table is a function static: it is built at the first call and handed out by
// reference, so an entry filled in later is seen by the next command that asks. An entry may be
// empty; the toolbar then greys its tool, and the commands test the entry again before calling it.
KontoblattDienste& KontoblattDiensteAktuell() {
    static KontoblattDienste d;
    return d;
}

namespace {

// An amount as plain text: the locale's decimal comma, no grouping.
QString betragText(const vb::Currency& c) { return vb::CStr(vb::Variant(c)); }

}  // namespace

// --- toolbar ------------------------------------------------------------------------

void Kontoblatt::SymbolleisteAktualisieren(bool AlleWerkzeuge) {
    if (!Werkzeugband) return;
    const KontoblattDienste& d = KontoblattDiensteAktuell();
    const bool konten = kontenHabenZeilen();
    // The bookings also count as present while m_abfrageOffen is false. With no rows the booking
    // tools thus stay enabled as long as the flag is false and go grey once it is true.
    const bool buchungen = buchungenHabenZeilen() || !m_abfrageOffen || AlleWerkzeuge;
    const bool link = AktiverMandant().Direktverbindung;
    for (int i = 0; i < Werkzeugband->ToolAnzahl(); ++i) {
        ui::Tool& t = *Werkzeugband->ToolAt(i);
        const QString& n = t.Name();
        // The empty branch leaves these tools in the state they have; only the AlleWerkzeuge block
        // at the end of the loop touches them. It has to come first, or the final else would tie
        // them to the bookings.
        if (n == QLatin1String("Suchen") || n == QStringLiteral("Schließen") || n.isEmpty()) {
        } else if (n == QLatin1String("Drucken")) {
            t.setEnabled((AlleWerkzeuge || konten) && (AlleWerkzeuge || bool(d.ReportAuswahl)));
        } else if (n == QStringLiteral("Prüfen")) {
            t.setEnabled(AlleWerkzeuge || konten);
        } else if (n == QStringLiteral("Minusprüfung")) {
            t.setEnabled(AlleWerkzeuge || konten);
        } else if (n == QLatin1String("Beleg+1") || n == QLatin1String("Beleg-1")) {
            // The two swap tools need an account and are off under the direct link. Belegtausch
            // reads the booking's key by the plain field name LfdNr, whereas under the link it is
            // read as Journal.LfdNr.
            t.setEnabled(AlleWerkzeuge || (konten && !link));
        } else if (n == QLatin1String("Export")) {
            t.setEnabled(AlleWerkzeuge || (buchungen && bool(d.DateiExport)));
        } else if (n == QLatin1String("Belegdruck")) {
            t.setEnabled(AlleWerkzeuge || (buchungen && bool(d.Belegdruck)));
        } else if (n == QLatin1String("Buchung")) {
            t.setEnabled(AlleWerkzeuge || (buchungen && bool(d.BuchungZeigen)));
        } else {
            t.setEnabled(buchungen);
        }
        // This runs after the branches and overrides them, and it is the only place that makes
        // tools visible again. Tools whose service is empty are enabled here too, which is why
        // each such command checks its service itself.
        if (AlleWerkzeuge) {
            t.setEnabled(true);
            t.setVisible(true);
        }
    }
}

// Keys, pop-up menu and double click come through here. Without the toolbar, or with a name it
// doesn't hold, the call does nothing.
void Kontoblatt::Werkzeug(const QString& name) {
    if (!Werkzeugband) return;
    if (ui::Tool* t = Werkzeugband->ToolNamens(name)) ActiveBar21_ToolClick(*t);
}

void Kontoblatt::ActiveBar21_ToolClick(ui::Tool& Tool) {
    // Werkzeug calls this handler without a real click, so the tool's state has to be tested here.
    // A command that is greyed in the toolbar thereby stays out of reach of its key and menu entry
    // as well.
    if (!Tool.Enabled() || !Tool.Visible()) return;
    const QString& n = Tool.Name();
    // Closing stands in the same else-if chain as the rest, so neither the tool nor its name is
    // read again after the window has been unloaded.
    if (n == QStringLiteral("Schließen")) Entladen();
    else if (n == QLatin1String("Suchen")) Suchen();
    else if (n == QLatin1String("Export")) Exportieren();
    else if (n == QStringLiteral("Prüfen")) Pruefen();
    else if (n == QLatin1String("Belegdruck")) Belegdrucken();
    else if (n == QLatin1String("Beleg+1")) Belegtausch(true);
    else if (n == QLatin1String("Beleg-1")) Belegtausch(false);
    else if (n == QStringLiteral("Minusprüfung")) Minuspruefung();
    else if (n == QLatin1String("Buchung")) BuchungAnzeigen();
    else if (n == QLatin1String("Drucken")) Drucken();
}

void Kontoblatt::TDBGrid2_DblClick() { Werkzeug(QStringLiteral("Buchung")); }

// --- pop-up menu ------------------------------------------------------------------------

QStringList Kontoblatt::Kontextmenueeintraege() const {
    // The mark is 1 while the part is hidden, because the entries are worded as hiding it. That is
    // why the visible states are negated below, while KontenBereichKlein is passed as it is.
    const auto marke = [](bool an) { return an ? QStringLiteral("1") : QStringLiteral("0"); };
    const bool bandVersteckt = Werkzeugband && !Werkzeugband->Visible();
    // The place in this list, counted from 1 and including the empty separators, is the number
    // KontextmenueAusfuehren switches on: the toolbar is 4, the first separator 5, the account
    // list's search row 6. Inserting or moving an entry means renumbering the cases there.
    return {QStringLiteral("Drucken;Drucken"),
            QStringLiteral("Suchmenü aufrufen;Suchen"),
            QStringLiteral("Suche ausschalten"),
            QStringLiteral("Symbolleiste ausblenden;;;") + marke(bandVersteckt),
            QString(),
            QStringLiteral("Suchzeile Kontenliste ausblenden;;;") + marke(!TDBGrid1->FilterBar()),
            QStringLiteral("Suchzeile Buchungen ausblenden;;;") + marke(!TDBGrid2->FilterBar()),
            QStringLiteral("Summenzeile Buchungen ausblenden;;;") + marke(!TDBGrid2->ColumnFooters()),
            QStringLiteral("Kontenlisten-Bereich verkleinern;;;") + marke(KontenBereichKlein),
            QString(),
            QStringLiteral("Abbruch;Ende")};
}

void Kontoblatt::KontextmenueZeigen() {
    // The menu display is a replaceable function. Without it the command ends before the entries
    // are built.
    if (!PopupAuswahlZeigen) return;
    const int16_t wahl = PopupAuswahlZeigen(Kontextmenueeintraege(), true, this, QString(), 0, 0);
    KontextmenueAusfuehren(wahl);
}

// The positions 5 and 10 (separators) and 11 (cancel) have no case and fall through to default, as
// does a number outside the list.
void Kontoblatt::KontextmenueAusfuehren(int position) {
    switch (position) {
    case 1: Werkzeug(QStringLiteral("Drucken")); break;
    case 2: Werkzeug(QStringLiteral("Suchen")); break;
    case 3:
        // The criteria are cleared before the reload, since BuchungenLaden is what brings the
        // bookings back without them.
        SuchkriterienLoeschen(Suche);
        BuchungenLaden();
        break;
    case 4:
        if (Werkzeugband) {
            Werkzeugband->setVisible(!Werkzeugband->Visible());
            // Showing or hiding the band changes the room it takes, so the bar has to lay itself
            // out again.
            ActiveBar21->RecalcLayout();
        }
        break;
    case 6: TDBGrid1->setFilterBar(!TDBGrid1->FilterBar()); break;
    case 7: TDBGrid2->setFilterBar(!TDBGrid2->FilterBar()); break;
    case 8:
        TDBGrid2->setColumnFooters(!TDBGrid2->ColumnFooters());
        // The totals are worked out only when the footer comes back. An error while adding up is
        // passed over, so the footer stays switched on even then.
        if (TDBGrid2->ColumnFooters()) vb::SchrittUebergehen([&] { SpaltenSummenAnzeigen(Data2->Recordset(), *TDBGrid2); });
        break;
    case 9:
        KontenBereichKlein = !KontenBereichKlein;
        KontenBereichAnpassen();
        break;
    default: break;
    }
}

// --- keys ----------------------------------------------------------------------------------

void Kontoblatt::Form_KeyDown(int& KeyCode, int Shift) {
    // Setting KeyCode to 0 marks a key as used up. A branch that does nothing leaves the code as
    // it was, so the key can still take effect elsewhere.
    const bool strg = Shift & ui::vbCtrlMask, umsch = Shift & ui::vbShiftMask;
    switch (KeyCode) {
    case ui::vbKeyF1: ui::Arbeitsfenster::Form_KeyDown(KeyCode, Shift); return;
    case ui::vbKeyEscape:
        KeyCode = 0;
        Werkzeug(QStringLiteral("Schließen"));
        return;
    case ui::vbKeyF2:
        KeyCode = 0;
        if (RechnerAufrufen) RechnerAufrufen(false);
        ui::DoEvents();
        return;
    case ui::vbKeyF5:
        KeyCode = 0;
        // The search list works on the account list's own recordset, so the bookmark it returns
        // can be set on Data1 directly. An empty bookmark means no choice, and the current account
        // stays. Old row marks are cleared before the move so that they don't remain beside the
        // new row.
        if (kontenHabenZeilen()) {
            SuchlisteF5Angaben a;
            a.RecSet = Data1->Recordset();
            a.StammArt = 1;
            a.SQLText = QStringLiteral("SELECT * FROM Konten ");
            a.SuchFeld = QStringLiteral("KontoNr");
            a.AufrufSuchVorgabe = KontenBedingung;
            a.VorgabeSuchRec = vb::Variant(AktuellesKonto);
            a.ft = C1Elastic1->font();
            const dao::Lesezeichen lz = SuchlisteF5Aufrufen(a);
            if (!lz.isEmpty()) {
                TDBGrid1->SelBookmarks().Clear();
                Data1->BookmarkSetzen(lz);
            }
        }
        // The focus goes to the account list in each case, also when there are no accounts or
        // nothing was chosen.
        TDBGrid1->setFocus();
        return;
    // The key codes run on without gaps, so F1 + 6 is F7. It prints the voucher only when there
    // are booking rows and the month totals are not shown, as a totals row stands for no single
    // booking.
    case ui::vbKeyF1 + 6:
        if (buchungenHabenZeilen() && !MonatssummenAnzeige) {
            KeyCode = 0;
            Werkzeug(QStringLiteral("Belegdruck"));
        }
        return;
    case ui::vbKeyF11:
        KeyCode = 0;
        NaechstesFensterAktivieren(this);
        return;
    // A + 10 is the letter K: Ctrl+Shift+K opens the pop-up menu from the keyboard.
    case ui::vbKeyA + 10:
        if (strg && umsch) {
            KeyCode = 0;
            KontextmenueZeigen();
        }
        return;
    // A + 17 is the letter R: Ctrl+R without Shift loads the bookings again.
    case ui::vbKeyA + 17:
        if (strg && !umsch) {
            KeyCode = 0;
            BuchungenLaden();
        }
        return;
    default: break;
    }
}

// --- extended sort ---------------------------------------------------------------------------

void Kontoblatt::SortErweiterung_MouseUp(int Button) {
    // The right button opens the dialog; the left one does so only while no sort text exists, as
    // there is nothing to switch yet. With a text, the left button merely turns the extended sort
    // on or off and keeps the text for the next time.
    if (Button == 2 || (Button == 1 && ErweiterteSortierungText.isEmpty())) {
        // The dialog offers the fields of the loaded recordset, so it stays closed while that
        // holds month totals instead of bookings.
        if (MonatssummenAnzeige) return;
        Sortierung dialog(this);
        dialog.Einstellung(Data2->Recordset(), C1Elastic1->font(), ErweiterteSortierungText);
        dialog.ZeigenModal();
        ErweiterteSortierungText = dialog.ErweiterteSortierung();
        if (!dialog.SortAbbruch()) {
            ErweiterteSortierungAktiv = true;
            // The flag is set before the reload so that BuchungenLaden can already see that the
            // order has changed.
            SortierungGeaendert = true;
            BuchungenLaden();
        }
    } else if (Button == 1) {
        ErweiterteSortierungAktiv = !ErweiterteSortierungAktiv;
        SortierungGeaendert = true;
        BuchungenLaden();
    }
}

// --- commands ----------------------------------------------------------------------------------

void Kontoblatt::Suchen() {
    // The search condition before the dialog is kept to tell whether anything changed. If the text
    // is the same afterwards, the bookings are not loaded again and the current row stays.
    const QString vorher = Suche.suchsql;
    dao::Recordset rs = Data2->Recordset();
    vb::SchrittUebergehen([&] { DatensatzSuchen(Suche, rs, C1Elastic1->font(), AktiverMandant().Direktverbindung, Caption()); });
    if (Suche.suchsql != vorher) {
        Hilfetext(QStringLiteral("Es wird gesucht..."));
        // Pending events are handled here so that the status text is painted before the load
        // blocks the window.
        ui::DoEvents();
        BuchungenLaden();
        Hilfetext(QString());
    }
    TDBGrid2->setFocus();
}

void Kontoblatt::Exportieren() {
    const KontoblattDienste& d = KontoblattDiensteAktuell();
    if (!d.DateiExport) return;
    dao::Recordset klon;
    // A clone has its own current row, so the export can run through the bookings without moving
    // the grid. If cloning fails, the service is still called, with the SQL text and an unopened
    // recordset.
    vb::SchrittUebergehen([&] { klon = Data2->Recordset().Clone(); });
    d.DateiExport(BuchungenSql, AktiverMandant().Direktverbindung, klon, this);
    ui::DoEvents();
    TDBGrid2->setFocus();
}

void Kontoblatt::Pruefen() {
    const vb::Variant von = VonBisDatum[0]->Value();
    // The year follows the start of the period shown, by way of the business year, which need not
    // be the calendar year. Without a valid start date the current booking year is taken.
    const int16_t jahr = vb::IsDate(von) ? GeschaeftsjahrErmitteln(vb::CDate(von)) : AktiverMandant().AktuellesBuchungsjahr;
    QString text;
    KontenwertePruefen(AktuellesKonto, jahr, true, text);
}

void Kontoblatt::Belegdrucken() {
    const KontoblattDienste& d = KontoblattDiensteAktuell();
    if (!d.Belegdruck) return;
    // The service gets the bookings' recordset itself, not a clone as in Exportieren.
    dao::Recordset rs = Data2->Recordset();
    d.Belegdruck(rs, this, C1Elastic1->font());
    TDBGrid2->setFocus();
}

void Kontoblatt::BuchungAnzeigen() {
    const KontoblattDienste& d = KontoblattDiensteAktuell();
    if (!d.BuchungZeigen) return;
    dao::Recordset rs = Data2->Recordset();
    vb::Variant datum, nummer;
    try {
        // At Bof or Eof there is no current row to read, and the command ends without a message.
        // An error while reading the two fields ends it in the same way.
        if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
        datum = rs.Wert(QStringLiteral("Belegdatum"));
        // Under the direct link the field carries its table name, because the standard order there
        // names both Journal and Splittbuchungen.
        nummer = rs.Wert(AktiverMandant().Direktverbindung ? QStringLiteral("Journal.LfdNr") : QStringLiteral("LfdNr"));
    } catch (const vb::Fehler&) {
        return;
    }
    const int16_t jahr = AktiverMandant().AktuellesBuchungsjahr;
    // The date is tested first because CDate needs a valid one. The comparison uses the business
    // year of the voucher date, so a booking of another year shown in the sheet gets the message
    // instead of being opened.
    if (!vb::IsDate(datum) || GeschaeftsjahrErmitteln(vb::CDate(datum)) != jahr) {
        Meldung(QStringLiteral("Die direkte Buchungsanzeige kann nur für das eingestellte Buchungsjahr ") +
                    QString::number(jahr) + QStringLiteral(" erfolgen!"),
                knopf::vbOKOnly);
        return;
    }
    ui::MousePointerSetzen(ui::vbHourglass);
    Hilfetext(QStringLiteral("Buchung wird in der Buchungsmaske geladen..."));
    d.BuchungZeigen(vb::CLng(nummer));
    Hilfetext(QString());
    ui::MousePointerSetzen(ui::vbDefault);
}

void Kontoblatt::Minuspruefung() {
    // The search runs in booking order, not in the grid's order. With balances of 100, -50 and -20
    // it yields the booking at -50, even if the grid shows the newest booking first.
    const auto erste = SaldoIndex >= 0 ? Salden.ErsteNegative() : std::nullopt;
    if (erste && aufBuchungStellen(*erste)) {
        Meldung(QStringLiteral("Die 1.Buchung mit einem Minus-Bestand wurde aktiviert!"), knopf::vbOKOnly);
        return;
    }
    Meldung(QStringLiteral("Es wurden keine Minus-Bestände festgestellt!"), knopf::vbOKOnly);
}

void Kontoblatt::Belegtausch(bool naechste) {
    if (!BenutzerrechtPruefen(69)) return;
    // Without a running balance in the sheet there is no swap.
    if (SaldoIndex < 0) return;
    dao::Recordset rs = Data2->Recordset();
    int32_t lfdNr = 0;
    vb::Variant datum;
    try {
        if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
        lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
        datum = rs.Wert(QStringLiteral("Belegdatum"));
    } catch (const vb::Fehler&) {
        return;
    }
    std::optional<Nachbarbuchung> nachbar;
    // The neighbour is looked for among the account's bookings in the period shown. Search
    // criteria and filters are not added, so the neighbour may be a booking the grid doesn't show
    // at the moment.
    QString bedingung = KontoBedingung;
    BedingungAnfuegen(bedingung, KontoblattDatumsBedingung(VonBisDatum[0]->Value(), VonBisDatum[1]->Value()));
    // The last argument asks for the preceding booking, hence the negation: Beleg+1 comes in as
    // true, passes false and gets the following one. An error leaves nachbar empty, and the
    // command ends in the next line.
    vb::SchrittUebergehen([&] { nachbar = NachbarbuchungSuchen(datenbank(), bedingung, lfdNr, !naechste); });
    if (!nachbar) return;
    // The whole part of a date value is the day and the fraction the time, so 45000.25 and
    // 45000.75 count as the same day. A swap across days would not exchange the places, since the
    // booking order sorts by date before number.
    if (!vb::IsDate(nachbar->belegdatum) || std::floor(vb::CDate(nachbar->belegdatum)) != std::floor(vb::CDate(datum))) {
        Meldung(QStringLiteral("Ein Belegtausch ist nur innerhalb des gleichen Belegdatums möglich!"), knopf::vbOKOnly);
        return;
    }
    if (!BelegnummernTauschen(lfdNr, nachbar->lfdNr)) return;
    // The rows change places in booking order: show them again, on the same booking.
    BuchungenLaden();
    // The second part of the key is the split line, which is 0 for bookings read without the
    // direct link.
    aufBuchungStellen({lfdNr, 0});
}

// --- print -----------------------------------------------------------------------------------------

void Kontoblatt::Drucken() {
    // Each pass of the loop is one complete output: choose the report, fill the variables,
    // determine the accounts, print. A break at a cancel or an error skips the loop condition too
    // and goes straight to the clean-up at the end.
    KontoblattDienste& d = KontoblattDiensteAktuell();
    if (!d.ReportAuswahl) return;
    ReportEinstellungen& re = ReportEinstellung;
    // If the service that builds the continuous table is empty, the ticked box has no effect and
    // the ordinary sheet is printed.
    const bool endlos = Endlosdruck->Value() == 1 && bool(d.EndlosAufbereiten);
    const bool monatlich = !KassenbuchModus && Monatsgruppierung->Value() == 1;
    const QString kategorie = KontoblattKategorie(endlos, monatlich, KassenbuchModus);
    do {
        re.KontoblattrundeVorbereiten(AktuellesKonto, monatlich);
        bool abbruch = false;
        d.ReportAuswahl(kategorie, abbruch, C1Elastic1->font());
        if (abbruch) break;
        re.KontoblattBedingung = BuchungenBedingung;
        // The extended sort counts only when it has a text and is switched on. Otherwise the
        // grid's column and direction are joined, for example to "Belegdatum ASC".
        re.KontoblattSortierung = (!ErweiterteSortierungText.isEmpty() && ErweiterteSortierungAktiv)
                                      ? ErweiterteSortierungText
                                      : BuchungenSortFeld + u' ' + BuchungenSortRichtung;
        re.KontoblattVon = VonBisDatum[0]->Value();
        re.KontoblattBis = VonBisDatum[1]->Value();

        ReportVariablen v;
        // The order of these names must match the array werte further down, which fills the same
        // entries by position.
        const char* summen[] = {"ABSoll", "ABHaben", "JVZAltSoll", "JVZAltHaben", "JVZNeuSoll", "JVZNeuHaben"};
        for (const char* s : summen)
            VariableAnhaengen(v, QStringLiteral("Kontoblatt.") + QString::fromLatin1(s), vb::Variant(QStringLiteral("0")),
                              int32_t(report::TypZahl));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.AusgabeBeginn"), vb::Variant(QStringLiteral("T")), int32_t(report::TypBoolesch));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.AusgabeEnde"), vb::Variant(QStringLiteral("F")), int32_t(report::TypBoolesch));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.Seite"), vb::Variant(QStringLiteral("1")), int32_t(report::TypZahl));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.Buchungssaldo"), vb::Variant(QStringLiteral("0")), int32_t(report::TypZahl));
        DatumsbereichVariablenSetzen(v, VonBisDatum[0]->Value(), VonBisDatum[1]->Value(), AnzeigeZeitraum, Zeitraum->currentText());
        MandantVariablenSetzen(v);

        dao::Recordset konten;
        bool nurAuswahl = false;
        std::vector<dao::Lesezeichen> lesezeichen;
        try {
            // For the chosen account alone the whole list is cloned, and the bookmark limits the
            // output to one row. The empty bookmark in front fills position 0.
            if (re.Kontenbereich == AktuellesKonto) {
                konten = Data1->Recordset().Clone();
                nurAuswahl = true;
                // The output and the continuous table count bookmarks from 1.
                lesezeichen = {dao::Lesezeichen(), Data1->Recordset().Bookmark()};
                if (!re.Wiederholen) {
                    const vb::Currency werte[] = {ABSoll, ABHaben, JVZAltSoll, JVZAltHaben, JVZNeuSoll, JVZNeuHaben};
                    // The six totals stand at positions 1 to 6, so ABSoll with i = 0 goes to v[1]
                    // and JVZNeuHaben with i = 5 to v[6]. Another variable appended before them
                    // would shift the amounts. When the output repeats, they stay at the 0 set
                    // above.
                    for (size_t i = 0; i < 6; ++i) v[i + 1].Wert = vb::Variant(betragText(werte[i]));
                }
            } else if (re.Kontenbereich.trimmed().isEmpty()) {
                konten = Data1->Recordset().Clone();
            } else {
                QString sql;
                try {
                    // The variable sql receives the statement twice, as the result and through the
                    // pointer. If the call throws, the pointer has already delivered the statement
                    // being run, and the message below can show it.
                    sql = KontenbereichSql(datenbank(), re.Kontenbereich, KassenbuchModus, &sql);
                    konten = datenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
                } catch (const vb::Fehler& e) {
                    Meldung(QStringLiteral("Fehler beim Ermitteln der Ausgabekonten!\r\rNr: ") + QString::number(e.Nummer()) +
                                QStringLiteral("\rBeschreibung: ") + e.Beschreibung() + u'\r' + sql,
                            knopf::vbOKOnly);
                    break;
                }
            }
        } catch (const vb::Fehler&) {
            break;
        }
        QString leer;
        // An output function in the service table replaces ReportAusgeben and receives the same
        // arguments.
        auto ausgeben = d.Ausgeben ? d.Ausgeben : [](dao::Recordset& a, int32_t& b, bool& c, std::vector<dao::Lesezeichen>& e,
                                                     bool& f, QString& g, int32_t& h, ReportVariablen& i, int16_t& j,
                                                     QWidget* k, ui::TDBGrid* l, QString& n) {
            ReportAusgeben(a, b, c, e, f, g, h, i, j, k, l, n);
        };
        if (endlos) {
            re.KontoblattModus = false;
            // The restriction to the chosen account is applied here, while the table is built. The
            // output that follows prints the finished grid and therefore gets no selection and no
            // bookmarks.
            d.EndlosAufbereiten(konten, *TDBGrid4, Endlostabelle, nurAuswahl, lesezeichen, re.NurBebuchteKonten, monatlich);
            bool nein = false;
            std::vector<dao::Lesezeichen> keine;
            ausgeben(konten, re.ProjektTyp, nein, keine, re.Wiederholen, re.Reportdatei, re.Ausgabeziel, v, re.Kopien, this,
                     TDBGrid4, leer);
            Endlostabelle.Clear();
            // The emptied table is set on the grid again, so that the grid doesn't keep the rows
            // of the last output.
            vb::SchrittUebergehen([&] { TDBGrid4->setArray(&Endlostabelle); });
        } else {
            ausgeben(konten, re.ProjektTyp, nurAuswahl, lesezeichen, re.Wiederholen, re.Reportdatei, re.Ausgabeziel, v,
                     re.Kopien, this, nullptr, leer);
        }
        vb::SchrittUebergehen([&] {
            if (konten.istOffen()) konten.Close();
        });
    } while (re.Wiederholen);
    // These settings are shared beyond this window. They are reset on every way out of the loop,
    // so that the next report doesn't inherit this sheet's condition and sort.
    re.KontoblattBedingung.clear();
    re.KontoblattSortierung.clear();
    re.Monatsgruppierung = false;
    re.KontoblattModus = false;
    Hilfetext(QString());
}
