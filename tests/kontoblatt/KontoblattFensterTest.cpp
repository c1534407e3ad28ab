// The window on a fixture journal: totals and summary against the posting
// routine and a plain sum, the running balance in booking order whatever
// the display order, the negative check, toolbar, period and date fields,
// the single-account sheet and what closing stores.

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyle>

#include "KontoblattUmgebung.h"
#include "app/Einrichtung.h"
#include "app/Programmteile.h"
#include "framework/Fensterhilfen.h"
#include "core/Hilfsfunktionen.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Masse.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "reports/KontoblattDaten.h"

namespace {

// The balances after each booking of the account in booking order, from
// the start, over the rows that keep passes.
struct Referenz {
    // Keyed by booking number, so a balance is found whatever order the grid shows its rows in.
    std::map<int32_t, vb::Currency> nachLfdNr;
    // First in booking order, not the lowest balance; empty when the balance stays at zero or
    // above.
    std::optional<int32_t> ersteNegative;
};

}  // namespace

// Compares the window's running balance with one worked out here by a separate query on the
// journal. journalAnlegen builds the six bookings, referenz computes the expected balances,
// saldenPruefen holds the rows shown against them.
class KontoblattFensterTest : public KontoblattTest {
protected:
    // Both EA, the cash account in two roles once, a VAT booking.
    void journalAnlegen() {
        // With the opening 100 the balance of account 1000 runs 350, -50, -85, -85, 34, 14. It
        // falls below zero first at booking 2 and is positive again from booking 5.
        ab(QStringLiteral("1000"), "100");
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "250", D(2024, 1, 3))));                       // 1: +250
        ASSERT_TRUE(neu(buchung("1000", "4900", true, "400", D(2024, 1, 9))));                        // 2: -400
        ASSERT_TRUE(neu(buchung("4400", "1000", false, "35", D(2024, 2, 12))));                       // 3: -35
        ASSERT_TRUE(neu(buchung("1000", "1000", false, "60", D(2024, 2, 14))));                       // 4: +60 -60
        ASSERT_TRUE(neu(buchung("1000", "4400", false, "119", D(2024, 3, 1), "100", "19", "1776")));  // 5: +119
        ASSERT_TRUE(neu(buchung("1000", "4900", true, "20", D(2024, 3, 1))));                         // 6: -20
        // The numbers 101 to 106 rise with LfdNr. Bookings 5 and 6 share a date, so the number
        // decides that 5 comes first.
        for (int32_t i = 1; i < naechste; ++i) belegnummer(i, QString::number(100 + i));
    }
    // Starts at the opening balance and adds debit minus credit row by row. A booking that laesst
    // turns down neither moves the balance nor gets an entry, which is how a filter in the window
    // is reproduced.
    Referenz referenz(const QString& konto, vb::Currency start, const std::function<bool(int32_t)>& laesst) {
        Referenz r;
        vb::Currency s = start;
        // The order is fixed here and knows nothing of the window's sorting; LfdNr decides between
        // rows of the same date and document number.
        Abfrage a(db(), JournalSql(3, konto) + QStringLiteral(" WHERE ") + KontoBedingung(konto) +
                            QStringLiteral(" ORDER BY Belegdatum, Belegnummer, LfdNr"));
        while (a.Naechste()) {
            const int32_t nr = vb::CLng(a.Wert(QStringLiteral("LfdNr")));
            if (!laesst(nr)) continue;
            // An empty debit or credit counts as zero.
            const auto b = [](const vb::Variant& v) { return v.istNull() ? vb::Currency() : vb::CCur(v); };
            s += b(a.Wert(QStringLiteral("Sollbetrag"))) - b(a.Wert(QStringLiteral("Habenbetrag")));
            r.nachLfdNr[nr] = s;
            // Strictly below zero: a balance of exactly 0 is not a negative one. Once set, later
            // negatives leave it alone.
            if (!r.ersteNegative && s < vb::Currency()) r.ersteNegative = nr;
        }
        return r;
    }
    // Each shown row's balance against the reference.
    void saldenPruefen(const Referenz& r) {
        // Walking a clone leaves the window's current row where it is. A clone shares its
        // bookmarks with the original, so SaldoVon can look the row up by them.
        dao::Recordset k = fenster->Data2->Recordset().Clone();
        int n = 0;
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) {
            const int32_t nr = vb::CLng(k.Wert(QStringLiteral("LfdNr")));
            SCOPED_TRACE(nr);
            // Fatal, because at() would throw for a booking that the reference does not hold.
            ASSERT_TRUE(r.nachLfdNr.count(nr));
            EXPECT_EQ(fenster->SaldoVon(k.Bookmark()), r.nachLfdNr.at(nr));
            ++n;
        }
        // The loop only proves that rows shown are expected ones; the count also catches expected
        // rows that the grid leaves out.
        EXPECT_EQ(size_t(n), r.nachLfdNr.size());
    }
};

// The six totals are checked twice, against KontoSaldoErmitteln with the same period and filter
// and against amounts added up by hand, so an error common to window and routine would still show.
TEST_F(KontoblattFensterTest, SummenUndSaldenzeileGegenPostingUndEinfacheSumme) {
    journalAnlegen();
    oeffnen(false, 0);
    kontoWaehlen(QStringLiteral("1000"));
    // The period from the first day of the year: nothing before it.
    EXPECT_EQ(fenster->JVZAltSoll, vb::Currency());
    EXPECT_EQ(fenster->JVZAltHaben, vb::Currency());
    // February with a filter: the movement covers the rows shown only.
    fenster->Zeitraum->setCurrentIndex(2);
    fenster->Zeitraum_ItemChange();
    // The filter is assigned directly, so the bookings have to be loaded again before the totals
    // can reflect it.
    fenster->BuchungenFilter = QStringLiteral("Brutto > 40");
    fenster->BuchungenLaden();
    vb::Currency s[6];
    // The last argument spells out what the window has to combine by itself: period and filter.
    // The dates stand month first, and February 2024 ends on the 29th.
    KontoSaldoErmitteln(QStringLiteral("1000"), D(2024, 2, 1), D(2024, 2, 29), s[0], s[1], s[2], s[3], s[4], s[5], false,
                        KontoBedingung(QStringLiteral("1000")), QStringLiteral("Belegdatum BETWEEN #02-01-2024# AND #02-29-2024# AND Brutto > 40"));
    // Same order as the results in s: opening, before the period, within the period, each as debit
    // and credit. The comparison goes by index, so both must keep it.
    const vb::Currency fenstersummen[] = {fenster->ABSoll,     fenster->ABHaben,    fenster->JVZAltSoll,
                                          fenster->JVZAltHaben, fenster->JVZNeuSoll, fenster->JVZNeuHaben};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fenstersummen[i], s[i]) << i;
    // A plain sum: January +250 -400, February booking 4 in both roles +60 -60.
    EXPECT_EQ(fenster->ABSoll, C("100"));
    EXPECT_EQ(fenster->JVZAltSoll, C("250"));
    EXPECT_EQ(fenster->JVZAltHaben, C("400"));
    // Booking 3 with 35 lies in February too but fails "Brutto > 40"; without the filter the
    // credit would be 95, not 60.
    EXPECT_EQ(fenster->JVZNeuSoll, C("60"));
    EXPECT_EQ(fenster->JVZNeuHaben, C("60"));
    // A reference, not a copy: after the load without an account further down, the same t shows
    // the new values.
    const ui::TabellenArray& t = fenster->SaldenTabelle;
    // Opening 100, then 100 + 250 - 400 = -50 at the start of February, a movement of 60 - 60 = 0,
    // and so -50 at its end.
    EXPECT_EQ(vb::CCur(t.Value(1, 0)), C("100"));
    EXPECT_EQ(vb::CCur(t.Value(1, 1)), C("-50"));
    EXPECT_EQ(vb::CCur(t.Value(1, 2)), C("0"));
    EXPECT_EQ(vb::CCur(t.Value(1, 3)), C("-50"));
    // No account: nothing shown, the summary all 0.
    konto(QStringLiteral("9999"), "S", "Leer");
    fenster->AktuellesKonto.clear();
    fenster->BuchungenLaden();
    // The statement stays valid but matches no row, so the recordset can still be opened and
    // counted.
    EXPECT_TRUE(fenster->BuchungenSql.contains(QStringLiteral(" WHERE (FALSE)")));
    EXPECT_EQ(fenster->Data2->Recordset().RecordCount(), 0);
    for (int c = 0; c <= 3; ++c) EXPECT_EQ(vb::CCur(t.Value(1, c)), vb::Currency()) << c;
}

TEST_F(KontoblattFensterTest, LaufenderSaldoInBuchungsfolgeAuchNachBetragSortiert) {
    journalAnlegen();
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1000"));
    ASSERT_GE(fenster->SaldoIndex, 0);
    const auto alle = [](int32_t) { return true; };
    saldenPruefen(referenz(QStringLiteral("1000"), C("100"), alle));
    // Sorted by amount: the rows move, each keeps its balance.
    fenster->ErweiterteSortierungAktiv = true;
    // By amount the rows come as 400, 250, 119, 60, 35, 20, so booking 2 has to be the first one
    // shown.
    fenster->ErweiterteSortierungText = QStringLiteral("Brutto DESC");
    fenster->BuchungenLaden();
    {
        dao::Recordset k = fenster->Data2->Recordset().Clone();
        k.MoveFirst();
        EXPECT_EQ(vb::CLng(k.Wert(QStringLiteral("LfdNr"))), 2);
    }
    const Referenz r = referenz(QStringLiteral("1000"), C("100"), alle);
    saldenPruefen(r);
    // The first negative of booking order (booking 2), not of the display.
    ASSERT_TRUE(r.ersteNegative);
    // Earlier messages are dropped, so the text looked for can only come from the check started
    // next.
    anzeige.meldungen.clear();
    fenster->Werkzeug(QStringLiteral("Minusprüfung"));
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Die 1.Buchung mit einem Minus-Bestand wurde aktiviert!")));
    // The check also moves the window's current row to the booking it reports.
    EXPECT_EQ(vb::CLng(fenster->Data2->Recordset().Wert(QStringLiteral("LfdNr"))), *r.ersteNegative);
    // With a filter the balance runs over the rows shown only.
    fenster->BuchungenFilter = QStringLiteral("Brutto <> 400");
    fenster->BuchungenLaden();
    // Without booking 2 the balance runs 350, 315, 315, 434, 414 and never drops below zero, hence
    // the other message below.
    const Referenz gefiltert = referenz(QStringLiteral("1000"), C("100"), [](int32_t nr) { return nr != 2; });
    saldenPruefen(gefiltert);
    anzeige.meldungen.clear();
    fenster->Werkzeug(QStringLiteral("Minusprüfung"));
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Es wurden keine Minus-Bestände festgestellt!")));
}

// The field handlers are called directly, in the order a user causes them: focus in, new value,
// focus out. The load counter tells whether the bookings were fetched again.
TEST_F(KontoblattFensterTest, ZeitraumDatumsfelderUndSchliessen) {
    journalAnlegen();
    oeffnen(false, 3);
    // The count after opening is the baseline; comparisons with it show exactly how many loads a
    // step caused.
    const int vorher = fenster->Buchungsladevorgaenge;
    // Period 17 waits for the dates.
    fenster->Zeitraum->setCurrentIndex(17);
    fenster->Zeitraum_ItemChange();
    EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher);
    // An emptied date field is refused and gets its date back.
    ui::Datumsfeld* von = fenster->VonBisDatum[0];
    fenster->VonBisDatum_GotFocus(0);
    // Noted before the field is emptied, to compare with the date that comes back.
    const double alt = vb::CDate(von->Value());
    von->setValue(vb::Variant());
    fenster->VonBisDatum_LostFocus(0);
    EXPECT_TRUE(anzeige.gemeldet(QStringLiteral("Eine Leereingabe ist nicht zulässig!")));
    ASSERT_TRUE(vb::IsDate(von->Value()));
    EXPECT_EQ(vb::CDate(von->Value()), alt);
    EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher);
    // A changed date reloads.
    fenster->VonBisDatum_GotFocus(0);
    von->setValue(vb::Variant::Datum(D(2024, 1, 5)));
    fenster->VonBisDatum_LostFocus(0);
    // Exactly one more: the refused empty entry before it must not have loaded anything.
    EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher + 1);
    EXPECT_TRUE(fenster->BuchungenSql.contains(QStringLiteral("(Belegdatum >= #01-05-2024#)")));

    // Values that differ from what the second window would show by chance: they are set here,
    // stored on closing and read back by a new window at the end of the test.
    fenster->AktiveKonten->setValue(1);
    fenster->KontenBereichKlein = true;
    fenster->TDBGrid2->setColumnFooters(false);
    schliessen();
    EXPECT_EQ(m.AktuellerZeitraum, 17);
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("Kontoblatt"), QStringLiteral("AktiveKonten"), QString()), QStringLiteral("1"));
    // This yes is stored as -1, while the value of AktiveKonten above is stored as 1; code that
    // reads the entries has to accept the form of its own key.
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("Kontoblatt"), QStringLiteral("KontenBereichVerkleinern"), QString()),
              QStringLiteral("-1"));
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("Kontoblatt"), QStringLiteral("SummenZeileBuchungen"), QString()),
              QStringLiteral("0"));
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("Kontoblatt"), QStringLiteral("EndlosdruckKontoblatt"), QString()),
              QStringLiteral("0"));
    // Read back at the next load.
    oeffnen(false, 0);
    EXPECT_EQ(fenster->AktiveKonten->Value(), 1);
    EXPECT_TRUE(fenster->KontenBereichKlein);
    EXPECT_FALSE(fenster->TDBGrid2->ColumnFooters());
}

// The window is opened for one account while period 5 is the current one. It starts on period 0,
// may be switched freely, and closing must leave 5 in place, unlike the ordinary window, which
// stores its last period.
TEST_F(KontoblattFensterTest, EinzelkontoblattGibtDenZeitraumZurueck) {
    journalAnlegen();
    oeffnen(false, 5, QStringLiteral("4400"), 2024);
    EXPECT_EQ(fenster->Caption(), QStringLiteral("Einzel-Kontoblatt"));
    EXPECT_EQ(fenster->AktuellesKonto, QStringLiteral("4400"));
    EXPECT_EQ(fenster->AnzeigeZeitraum, 0);
    // Account 4400 takes part in bookings 1, 3 and 5, once as the first account and twice as the
    // second.
    EXPECT_EQ(fenster->Data2->Recordset().RecordCount(), 3);
    fenster->Zeitraum->setCurrentIndex(2);
    fenster->Zeitraum_ItemChange();
    schliessen();
    EXPECT_EQ(m.AktuellerZeitraum, 5);
}

TEST_F(KontoblattFensterTest, SymbolleisteNachModusUndHaken) {
    journalAnlegen();
    // One expectation: whether the tool is enabled in this mode, with or without the hooks. For a
    // tool expected to be off, being absent from the toolbar counts as well.
    struct Fall {
        bool kassenbuch;
        bool mitHaken;
        const char* werkzeug;
        bool an;
    };
    // Drucken, Export and Belegdruck appear with and without hooks, because the hook alone decides
    // about them. Prüfen belongs to the account sheet, so in the cash book it is off.
    const Fall faelle[] = {
        {false, false, "Drucken", false},     {false, true, "Drucken", true},      {false, false, "Prüfen", true},
        {false, false, "Export", false},      {false, true, "Export", true},       {false, false, "Belegdruck", false},
        {false, true, "Belegdruck", true},    {false, true, "Buchung", true},      {true, false, "Minusprüfung", true},
        {true, false, "Beleg+1", true},       {true, false, "Beleg-1", true},      {true, false, "Prüfen", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.werkzeug) + (f.kassenbuch ? " Kassenbuch" : " Kontoblatt") + (f.mitHaken ? " mit" : " ohne"));
        KontoblattDienste& d = KontoblattDiensteAktuell();
        // Start from empty services, or hooks of the case before would carry over. This has to
        // happen before the window opens and sets up its toolbar.
        d = KontoblattDienste{};
        if (f.mitHaken) {
            // The hooks do no work, for only their presence matters here; the chooser reports a
            // cancel in case it is called.
            d.ReportAuswahl = [](const QString&, bool& abbruch, const QFont&) { abbruch = true; };
            d.DateiExport = [](const QString&, bool, dao::Recordset, QWidget*) {};
            d.Belegdruck = [](dao::Recordset&, QWidget*, const QFont&) {};
            d.BuchungZeigen = [](int32_t) {};
        }
        oeffnen(f.kassenbuch, 0);
        ASSERT_NE(fenster->Werkzeugband, nullptr);
        ui::Tool* t = fenster->Werkzeugband->ToolNamens(U(f.werkzeug));
        // An absent tool ends this case as passed. The window is closed first, since the next
        // round opens its own.
        if (!f.an && !t) {
            schliessen();
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Enabled(), f.an);
        schliessen();
    }
    // Month sums: no voucher print, no booking mask.
    KontoblattDiensteAktuell().Belegdruck = [](dao::Recordset&, QWidget*, const QFont&) {};
    oeffnen(false, 0);
    fenster->Monatsgruppierung->setValue(1);
    fenster->Monatsgruppierung_Click();
    // Checked at the end of the statement: the grouping and the month order must close it, with no
    // sorting of single bookings after them.
    EXPECT_TRUE(fenster->BuchungenSql.endsWith(
        QStringLiteral(" GROUP BY Month(Belegdatum), Year(Belegdatum) ORDER BY Year(Belegdatum) ASC, Month(Belegdatum) ASC")));
    // The hook is set above, so it is the month sums that switch the tool off and not a missing
    // hook.
    EXPECT_FALSE(fenster->Werkzeugband->ToolNamens(QStringLiteral("Belegdruck"))->Enabled());
}

TEST_F(KontoblattFensterTest, KontextmenueHakenUndGespeicherteSortierung) {
    journalAnlegen();
    // A broken stored sort: the standard one instead, and the window still loads.
    EinstellungSchreiben(QStringLiteral("ErweiterteSortierungKassenbuchBuchungen"), QStringLiteral("1Belegdatum; DROP TABLE Journal"),
                         true);
    oeffnen(true, 0);
    kontoWaehlen(QStringLiteral("1000"));
    // The stored text is a sort order that goes into a statement. This one holds a second command,
    // so the standard order replaces it.
    EXPECT_EQ(fenster->ErweiterteSortierungText, KontoblattStandardSortierung(false));
    EXPECT_GT(fenster->Data2->Recordset().RecordCount(), 0);
    // A good one is stored per layout name and read back.
    fenster->ErweiterteSortierungText = QStringLiteral("Belegnummer DESC");
    // The flag has to be set before the load, because it is the load that stores the order: the
    // setting is read below while the window is still open.
    fenster->SortierungGeaendert = true;
    fenster->BuchungenLaden();
    // A leading 1 comes before the sort text itself, so "Belegnummer DESC" is stored as
    // "1Belegnummer DESC".
    EXPECT_EQ(EinstellungLesen(QStringLiteral("ErweiterteSortierungKassenbuchBuchungen"), QString(), true),
              QStringLiteral("1Belegnummer DESC"));
    // The account sheet has its own key, so the cash book's order must not show up there.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("ErweiterteSortierungKontoblattBuchungen"), QString(), true), QString());
    schliessen();
    oeffnen(true, 0);
    EXPECT_EQ(fenster->ErweiterteSortierungText, QStringLiteral("Belegnummer DESC"));

    QStringList e = fenster->Kontextmenueeintraege();
    ASSERT_EQ(e.size(), 11);
    EXPECT_TRUE(e[5].endsWith(QStringLiteral(";;;0")));
    // The command numbers start at 1, the list at 0: command 6 ticks e[5] and command 9 ticks
    // e[8]. The last field of an entry is its tick, and the neighbour e[6] must stay at 0.
    fenster->KontextmenueAusfuehren(6);
    fenster->KontextmenueAusfuehren(9);
    e = fenster->Kontextmenueeintraege();
    EXPECT_TRUE(e[5].endsWith(QStringLiteral(";;;1")));
    EXPECT_TRUE(e[8].endsWith(QStringLiteral(";;;1")));
    EXPECT_TRUE(e[6].endsWith(QStringLiteral(";;;0")));
}

// Holding the key must not load the bookings for each account passed on the way. The first press
// loads at once, the repeats only move the row, and the release loads the account reached.
TEST_F(KontoblattFensterTest, PfeiltasteGehaltenLaedtErstBeimLoslassen) {
    journalAnlegen();
    oeffnen(false, 0);
    ASSERT_EQ(fenster->AktuellesKonto, QStringLiteral("1000"));
    QList<QAbstractItemView*> ansichten = fenster->TDBGrid1->findChildren<QAbstractItemView*>();
    ASSERT_FALSE(ansichten.isEmpty());
    QWidget* ansicht = ansichten.first();
    ansicht->setFocus();
    const int vorher = fenster->Buchungsladevorgaenge;
    // Builds the events by hand, because the repeat flag is the point: a held key may arrive as
    // pairs of release and press marked as repeats, and only an unmarked release means that the
    // key was let go.
    auto taste = [&](QEvent::Type art, bool wiederholt) {
        QKeyEvent e(art, Qt::Key_Down, Qt::NoModifier, QString(), wiederholt);
        QApplication::sendEvent(ansicht, &e);
    };
    taste(QEvent::KeyPress, false);
    EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher + 1);
    for (int i = 0; i < 3; ++i) {
        taste(QEvent::KeyRelease, true);
        taste(QEvent::KeyPress, true);
    }
    // Three repeated pairs, and still only the load of the first press.
    EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher + 1);
    taste(QEvent::KeyRelease, false);
    EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher + 2);
    EXPECT_EQ(fenster->AktuellesKonto, QStringLiteral("4900"));
    // Account 4900 occurs in bookings 2 and 6, so the bookings shown belong to the account reached
    // last.
    EXPECT_EQ(fenster->Data2->Recordset().RecordCount(), 2);
}

// The registry is emptied first, so what is found afterwards was registered by
// ProgrammteileEinrichten.
TEST_F(KontoblattFensterTest, DasProgrammOeffnetBeideModiUndDasEinzelkontoblatt) {
    ProgrammteileLeeren();
    ProgrammteileEinrichten();
    ASSERT_TRUE(ProgrammteilVorhanden(QStringLiteral("Kontoblatt")));
    for (int16_t art : {int16_t(0), int16_t(1)}) {
        // The window is built through the registered factory and belongs to the unique_ptr, so it
        // is gone before the next mode is tried. Kind 0 gives the account sheet, 1 the cash book.
        std::unique_ptr<ui::Arbeitsfenster> f(FensterfabrikVon(QStringLiteral("Kontoblatt"))(art));
        auto* k = dynamic_cast<Kontoblatt*>(f.get());
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->KassenbuchModus, art == 1);
    }
    EXPECT_TRUE(bool(KontoblattZeigen));
    EXPECT_TRUE(bool(KontoblattDiensteAktuell().BuchungZeigen));
    // Registry and KontoblattZeigen are global, so they are emptied again for the tests that run
    // later.
    ProgrammteileLeeren();
    KontoblattZeigen = nullptr;
}

namespace {

// Without a saved layout the account list shows the account names in full
// ("Bank Gir..." in a column of 1200 twips before).
TEST_F(KontoblattFensterTest, KontenlisteZeigtDieBezeichnungGanz) {
    // dbFailOnError turns a failed insert into an error here, instead of a missing row that would
    // make the width check pointless.
    db().Execute(U("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1210', 'Bank Girokonto Sparkasse', 'B')"),
                 dao::dbFailOnError);
    for (bool kassenbuch : {false, true}) {
        SCOPED_TRACE(kassenbuch);
        Kontoblatt* f = oeffnen(kassenbuch);
        ui::TDBGrid* g = f->TDBGrid1;
        ui::Column* c = g->Columns().Item(U("Bezeichnung"));
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->Visible());
        // The column width is kept in twips and the text is measured in pixels, so the width is
        // converted first. The name must fit with 6 pixels to spare in the grid's own font.
        EXPECT_GE(ui::TwipsZuPixelX(c->Width()), g->fontMetrics().horizontalAdvance(U("Bank Girokonto Sparkasse")) + 6);
        schliessen();
    }
}

// Opened on one account, as the trial balance's "Kontoblatt" opens it: the
// list marks that account, the navigator names it and the figures are its
// own; a click on another row moves all three together.
TEST_F(KontoblattFensterTest, EinzelkontoblattZeigtUeberallDasselbeKonto) {
    konto(QStringLiteral("0200"), "S", "Technische Anlagen");
    konto(QStringLiteral("0400"), "S", "Fuhrpark");
    // The year was checked in SetUp: checked anew for the two accounts.
    m.KontenwerteGeprueftVon = m.KontenwerteGeprueftBis = -1;
    KontenwerteErgaenzen(2024);
    journalAnlegen();
    // The opening balances 100, 50 and 7 all differ, so the figure alone tells which account the
    // window has summed up.
    ab(QStringLiteral("0400"), "50");
    ab(QStringLiteral("0200"), "7");
    Kontoblatt* f = oeffnen(false, 0, QStringLiteral("1000"), 2024);
    ui::TDBGrid* g = f->TDBGrid1;
    ui::Column* nr = g->Columns().Item(QStringLiteral("KontoNr"));
    ASSERT_TRUE(nr);
    // Reads the account from four places: the current row of the list, the navigator's caption,
    // the window's own field and the opening debit. Compared as one list, a place that lags behind
    // shows up.
    const auto stand = [&] {
        return QStringList{g->Zelltext(g->AktuelleZeile(), nr->ColIndex()).trimmed(), f->SSDBData1[0]->angezeigteBeschriftung(),
                           f->AktuellesKonto, vb::CStr(vb::Variant(f->ABSoll))};
    };
    EXPECT_EQ(stand(), (QStringList{"1000", "Kasse", "1000", "100"}));
    // Ends on the account it started from, so going back is covered as well.
    for (auto [ziel, name, soll] : {std::tuple{"0400", "Fuhrpark", "50"}, std::tuple{"0200", "Technische Anlagen", "7"},
                                    std::tuple{"1000", "Kasse", "100"}}) {
        SCOPED_TRACE(ziel);
        // The row is looked up by account number, so the test does not depend on how the list is
        // sorted; -1 means not found and stops before the click.
        long zeile = -1;
        for (long z = 0; z < g->Zeilenzahl(); ++z)
            if (g->Zelltext(z, nr->ColIndex()).trimmed() == QString::fromUtf8(ziel)) zeile = z;
        ASSERT_GE(zeile, 0);
        ui::GridAnsicht* a = g->ansicht();
        // A real click into the middle of the cell takes the same path as the user's. It goes to
        // the viewport, since visualRect counts from there.
        QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, a->visualRect(a->model()->index(int(zeile), nr->ColIndex())).center());
        QApplication::processEvents();
        EXPECT_EQ(stand(), (QStringList{U(ziel), U(name), U(ziel), U(soll)}));
    }
}

}  // namespace

// A from-date typed into the cash book selects as the user leaves the field,
// by Enter or Tab, from the year's choice as from "<Von/Bis-Datum>": the
// period turns to the own range and the list follows the dates.
TEST_F(KontoblattFensterTest, GetipptesVonDatumWaehltAus) {
    journalAnlegen();
    // Both starting periods with both keys: 0 has to turn to the own range, 17 is there already,
    // and the outcome must be the same.
    const struct {
        int16_t zeitraum;
        Qt::Key taste;
    } faelle[] = {{0, Qt::Key_Return}, {0, Qt::Key_Tab}, {17, Qt::Key_Return}, {17, Qt::Key_Tab}};
    for (const auto& c : faelle) {
        SCOPED_TRACE(std::to_string(c.zeitraum) + (c.taste == Qt::Key_Tab ? " Tab" : " Enter"));
        oeffnen(true, c.zeitraum);
        // The typed keys go to whichever widget has the focus, so the window is activated before
        // the click.
        fenster->activateWindow();
        QApplication::processEvents();
        const int vorher = fenster->Buchungsladevorgaenge;
        QWidget* editor = fenster->VonBisDatum[0]->editor();
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, editor->rect().center());
        QApplication::processEvents();
        ASSERT_TRUE(fenster->VonBisDatum[0]->hatFokus());
        // Home, then Shift+End marks the whole text, so the typed date replaces the old one
        // instead of being inserted into it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11.01.2024"));
        EXPECT_EQ(fenster->VonBisDatum[0]->Text(), QStringLiteral("11.01.2024"));
        QTest::keyClick(QApplication::focusWidget(), c.taste);
        QApplication::processEvents();
        EXPECT_FALSE(fenster->VonBisDatum[0]->hatFokus());
        EXPECT_EQ(vb::CDate(fenster->VonBisDatum[0]->Value()), D(2024, 1, 11));
        EXPECT_EQ(fenster->Zeitraum->currentIndex(), 17);
        // Exactly one load, though leaving the field changes both the date and, from period 0, the
        // choice in the list.
        EXPECT_EQ(fenster->Buchungsladevorgaenge, vorher + 1);
        EXPECT_TRUE(fenster->BuchungenSql.contains(QStringLiteral("(Belegdatum >= #01-11-2024#)"))) << fenster->BuchungenSql.toStdString();
        schliessen();
    }
}

// The period list names its periods without the codes behind them, and
// opens as a list below the box with every period in sight.
TEST_F(KontoblattFensterTest, ZeitraumlisteOhneNummern) {
    oeffnen(false, 2);
    QComboBox* z = fenster->Zeitraum;
    // The position in the list is the period number used throughout these tests: 1 to 12 are the
    // months, 13 the first quarter, 17 the own range. A new entry in between would shift them.
    ASSERT_EQ(z->count(), 18);
    EXPECT_EQ(z->itemText(1), QStringLiteral("Januar"));
    EXPECT_EQ(z->itemText(12), QStringLiteral("Dezember"));
    EXPECT_EQ(z->itemText(13), QStringLiteral("1. Quartal"));
    EXPECT_EQ(z->itemText(17), QStringLiteral("<Von/Bis-Datum>"));
    EXPECT_EQ(z->currentIndex(), 2);
    EXPECT_GE(z->maxVisibleItems(), z->count());
    // With this hint set, the style lays the list over the box like a menu; without it the list
    // drops down below.
    EXPECT_FALSE(z->style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, z));
    schliessen();
}

// The cash book opens on the first account bookings go out from, not on a
// balance account that heads the list without any; without bookings on the
// first balance account.
TEST_F(KontoblattFensterTest, KassenbuchBeginntAufDemErstenKassenkonto) {
    // 0200 sorts before 1000 and never gets a booking. It is therefore the right start only while
    // the journal is empty.
    konto(QStringLiteral("0200"), "B", "Technische Anlagen");
    oeffnen(true);
    EXPECT_EQ(fenster->AktuellesKonto, QStringLiteral("0200"));
    schliessen();
    journalAnlegen();
    oeffnen(true);
    // Bookings now exist for 1000, so the new window passes over 0200 although it still heads the
    // list.
    EXPECT_EQ(fenster->AktuellesKonto, QStringLiteral("1000"));
    EXPECT_TRUE(fenster->BuchungenSql.contains(QStringLiteral("1000"))) << fenster->BuchungenSql.toStdString();
    schliessen();
}
