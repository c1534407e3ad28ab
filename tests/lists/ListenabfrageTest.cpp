/*
 * Checks the SQL that the list windows build from their kind, their input fields and their
 * grouping. A test gets a fresh state from zustand, may regroup it with GruppierungNeuAufbauen,
 * puts the user's input into an Auswahlstand and calls bilden. That call writes the condition and
 * the complete query into the state and returns success and message. Most tests compare the text
 * and then also run the query through zeilenVon, so both wording and effect are covered. The
 * expected counts depend on the rows stored in SetUp.
 */
#include <QDate>

#include "ListenUmgebung.h"
#include "lists/Listenabfrage.h"
#include "platform/dao/jetsql/JetSql.h"

namespace {

using Felder = std::vector<std::pair<const char*, vb::Variant>>;

// Six journal rows, three accounts, two cost centres and three customers carry the expected counts
// of the tests below. Adding or changing a row here shifts many of them at once.
class Listenabfrage : public ListenTest {
protected:
    void SetUp() override {
        ListenTest::SetUp();
        konto(U("1000"), "B", "Kasse");
        konto(U("4400"), "E", "Erlöse");
        konto(U("6000"), "A", "Miete");
        werte("1000", 2024, {{1, {"100", nullptr}}});
        werte("4400", 2024, {{1, {nullptr, "100"}}});
        // Account 6000 gets a row without any amounts, so it is the one that the trial balance
        // drops when zero accounts are hidden.
        werte("6000", 2024, {});
        struct J { int nr; const char* beleg; int kst; const char* gegen; bool ea; const char* netto; double datum; };
        // Cost centre 10 has rows 1, 2 and 6, cost centre 20 has rows 3 and 5, and row 4 has none.
        // Document numbers are text, and "O'Ne" brings a quote that must be doubled in SQL.
        const J js[] = {{1, "1000", 10, "4400", false, "100", D(2024, 1, 5)},
                        {2, "100", 10, "4400", false, "50", D(2024, 1, 20)},
                        {3, "150", 20, "6000", true, "30", D(2024, 2, 3)},
                        {4, "200", 0, "6000", true, "20", D(2024, 3, 1)},
                        {5, "250", 20, "4400", false, "10", D(2024, 3, 2)},
                        {6, "O'Ne", 10, "6000", true, "5", D(2024, 4, 1)}};
        for (const J& j : js)
            zeile("Journal", {{"LfdNr", vb::Variant(int32_t(j.nr))}, {"Belegnummer", vb::Variant(U(j.beleg))},
                              {"Belegdatum", vb::Variant::Datum(j.datum)}, {"Ausgangskonto", vb::Variant(U("1000"))},
                              {"Gegenkonto", vb::Variant(U(j.gegen))}, {"EA", vb::Variant(j.ea)},
                              {"Kostenstelle", vb::Variant(int32_t(j.kst))}, {"Netto", V(j.netto)}, {"Brutto", V(j.netto)},
                              {"Buchungstext", vb::Variant(U("Text"))}});
        zeile("Kostenstellen", {{"Kostenstelle", vb::Variant(int32_t(10))}, {"Text", vb::Variant(U("Laden"))}});
        zeile("Kostenstellen", {{"Kostenstelle", vb::Variant(int32_t(20))}, {"Text", vb::Variant(U("Lager"))}});
        // Customers 3 and 7 have turnover 10 and customer 5 has 0. The comparison nr == 7 counts
        // as 1, so customer 7 last bought in the previous year and the others in the current one.
        // The dates follow the clock because the year conditions are tested against today's year.
        for (int nr : {3, 5, 7})
            zeile("Kunden", {{"Nr", vb::Variant(int32_t(nr))}, {"Suchname", vb::Variant(QStringLiteral("K%1").arg(nr))},
                             {"Umsatz", V(nr == 5 ? "0" : "10")}, {"LetztesUmsatzDatum", vb::Variant::Datum(D(QDate::currentDate().year() - (nr == 7), 2, 1))}});
    }

    void zeile(const char* tabelle, const Felder& felder) {
        dao::Recordset rs = db().OpenRecordset(U(tabelle), dao::dbOpenTable);
        rs.AddNew();
        for (const auto& [n, w] : felder) rs.SetzeWert(U(n), w);
        rs.Update();
    }

    // A window state of the kind as the set-up leaves it before the first refresh.
    Listenzustand zustand(int16_t art) {
        Listenzustand z;
        z.Daten(art);
        AuswahlfelderSetzen(z);
        return z;
    }
    Abfrageergebnis bilden(Listenzustand& z, const Auswahlstand& p) {
        // The fields are worked out anew from the state at each call, so a grouping applied since
        // the last call is taken into account.
        return ListenabfrageBilden(z, p, Abfragefelder(z, db(), false));
    }
    long zeilenVon(const QString& sql) {
        dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
        long n = 0;
        // Counts by stepping through, since a dynaset's RecordCount only covers the records
        // visited so far.
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        return n;
    }
};

// One input to the number range field. When gut is false the input must be refused, and zeilen is
// not used.
struct Bereichsfall {
    int16_t art;
    const char* eingabe;
    bool gut;
    const char* bedingung;  // the WHERE part it gives
    long zeilen;
};

// Kind 404 compares document numbers as quoted text, kind 3100 compares customer numbers as bare
// numbers. As text, "1000" sorts between "100" and "150", so "100 - 200" finds 1000, 100, 150 and
// 200, four rows. For customers, "5-" finds 5 and 7. A lone dash sets no bound and lists
// everything.
TEST_F(Listenabfrage, NumberRangeByKeyKind) {
    const Bereichsfall faelle[] = {
        {404, "1000", true, "(Belegnummer = '1000')", 1},
        {404, "100-", true, "(Belegnummer >= '100')", 6},
        {404, "-200", true, "(Belegnummer <= '200')", 4},
        {404, "100 - 200", true, "(Belegnummer BETWEEN '100' AND '200')", 4},
        {404, "-", true, "", 6},
        {404, "O'Ne", true, "(Belegnummer = 'O''Ne')", 1},
        {404, "' OR ''='", true, "(Belegnummer = ''' OR ''''=''')", 0},
        {3100, "5-", true, "(Nr >= 5)", 2},
        {3100, "3 - 5", true, "(Nr BETWEEN 3 AND 5)", 2},
        {3100, "5 OR 1=1", false, "", 0},
        {3100, "-5;DELETE", false, "", 0},
    };
    for (const Bereichsfall& f : faelle) {
        SCOPED_TRACE(f.eingabe);
        Listenzustand z = zustand(f.art);
        Auswahlstand p;
        p.nrVonBis = U(f.eingabe);
        // Without dates the condition consists of the number range alone and can be compared as a
        // whole.
        p.vonDatum = p.bisDatum = vb::Variant::Null();
        const Abfrageergebnis e = bilden(z, p);
        EXPECT_EQ(e.ok, f.gut);
        EXPECT_EQ(z.Auswahlbedingung, U(f.bedingung));
        if (!f.gut) {
            EXPECT_TRUE(e.meldung.contains(QStringLiteral("Bitte korrigieren Sie die Eingabe!")));
            // After a refusal the window still needs a query it can open; LeereAbfrage must run
            // and give no rows.
            EXPECT_EQ(zeilenVon(LeereAbfrage(z)), 0);
            continue;
        }
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), f.zeilen) << z.Gesamtabfrage.toStdString();
    }
}

// Date literals are written month first, so 1 February 2024 becomes #02-01-2024#. From that day on
// there are rows 3 to 6, four in all.
TEST_F(Listenabfrage, DatesOfTheJournal) {
    Listenzustand z = zustand(404);
    Auswahlstand p;
    p.vonDatum = vb::Variant::Datum(D(2024, 2, 1));
    bilden(z, p);
    EXPECT_EQ(z.Auswahlbedingung, QStringLiteral("(Belegdatum >= #02-01-2024#)"));
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 4);
    p.bisDatum = vb::Variant::Datum(D(2024, 3, 1));
    bilden(z, p);
    // Rows 3 and 4 remain. Row 4 is dated 1 March itself, so the end date is included.
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 2);
    // the journal sorts by its own order until a heading sets a field
    EXPECT_TRUE(z.Gesamtabfrage.endsWith(QStringLiteral(" ORDER BY Belegdatum ASC, Belegnummer ASC, LfdNr ASC")));
}

// One choice in one of the two combos. In bedingung, %Y stands for the current year and is
// replaced before the comparison.
struct Combofall {
    int16_t art;
    int combo, index;
    const char* bedingung;
    long zeilen;  // -1: only that it runs
};

// Checks each choice three ways on the same state: selected, set back to index 0, and selected but
// hidden. An expected count of 0 still proves that the query runs.
TEST_F(Listenabfrage, EveryComboCondition) {
    const int y = QDate::currentDate().year();
    const Combofall faelle[] = {
        {401, 0, 1, "Konten.KontoArt = 'B'", 1}, {401, 0, 2, "Konten.KontoArt = 'A'", 1},
        {401, 0, 3, "Konten.KontoArt = 'E'", 1}, {401, 0, 4, "Konten.KontoArt = 'V'", 0},
        {401, 0, 5, "Konten.KontoArt = 'M'", 0}, {401, 0, 6, "Konten.KontoArt = 'S'", 0},
        {402, 0, 1, "EA = False", 0}, {402, 0, 2, "EA = True", 0}, {402, 0, 3, "Dauerbuchung = True", 0},
        {402, 1, 1, "(Brutto > 0)", 0}, {402, 1, 2, "Trim('' + UStKonto) <> ''", 0},
        {402, 1, 3, "Trim('' + UStKonto) = '' Or Isnull(UStKonto)", 0},
        {3100, 0, 1, "Umsatz > 0", 2}, {3100, 0, 2, "(Umsatz = 0 OR ISNULL(Umsatz))", 1},
        {3100, 0, 3, "(YEAR(LetztesUmsatzDatum) = %Y)", 2}, {3100, 0, 4, "(YEAR(LetztesUmsatzDatum) < %Y)", 1},
        {3200, 0, 1, "Bestand > 0", 0}, {3200, 0, 2, "Bestand < 0", 0}, {3200, 0, 3, "Umsatz > 0", 0},
        {3200, 0, 4, "(Umsatz = 0 OR ISNULL(Umsatz))", 0}, {3200, 0, 5, "(YEAR(LetztesUmsatzDatum) = %Y)", 0},
        {3200, 0, 6, "(YEAR(LetztesUmsatzDatum) < %Y)", 0},
    };
    for (const Combofall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.art) + "/" + std::to_string(f.combo) + "/" + std::to_string(f.index));
        Listenzustand z = zustand(f.art);
        Auswahlstand p;
        (f.combo == 0 ? p.combo0 : p.combo1) = f.index;
        // The year is passed in with the input, so the built condition and the expected text use
        // the same value.
        p.heuteJahr = y;
        ASSERT_TRUE(bilden(z, p).ok);
        QString erwartet = U(f.bedingung);
        erwartet.replace(QStringLiteral("%Y"), QString::number(y));
        // Some kinds have a fixed condition of their own, which must come first and be joined by
        // AND.
        const QString grund = z.Grundbedingung.isEmpty() ? QString() : z.Grundbedingung + QStringLiteral(" AND ");
        // The outer brackets matter for choices with an Or inside, such as index 3 of the second
        // combo of kind 402; without them the Or would break up the AND with the fixed condition.
        EXPECT_EQ(z.Auswahlbedingung, grund + u'(' + erwartet + u')');
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), f.zeilen);
        // "Alle" and a hidden combo of a ready window add nothing
        (f.combo == 0 ? p.combo0 : p.combo1) = 0;
        // The state still holds the condition from the previous call, so this also shows that each
        // call starts again from the fixed condition.
        bilden(z, p);
        EXPECT_EQ(z.Auswahlbedingung, z.Grundbedingung);
        (f.combo == 0 ? p.combo0 : p.combo1) = f.index;
        (f.combo == 0 ? p.combo0Sichtbar : p.combo1Sichtbar) = false;
        // The index is set again above, so only the hidden combo of a ready window can explain why
        // the condition is gone.
        z.FensterBereit = true;
        bilden(z, p);
        EXPECT_EQ(z.Auswahlbedingung, z.Grundbedingung);
    }
}

TEST_F(Listenabfrage, TrialBalanceWithoutZeroAccounts) {
    Listenzustand z = zustand(706);
    Auswahlstand p;
    // The combos count months from 0: index 1 gives VonMonat 2 further down, so 0 and 11 cover the
    // whole year.
    p.combo0 = 0;
    p.combo1 = 11;
    bilden(z, p);
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 3);
    p.ohneNullkonten = true;
    bilden(z, p);
    // Account 6000 without amounts drops out; 1000 and 4400 keep their 100 from January.
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 2);
    // the months after January hold nothing: only an opening balance would list an account
    p.combo0 = 1;
    bilden(z, p);
    EXPECT_EQ(z.VonMonat, 2);
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 2) << "Vorsaldo carries January";
}

TEST_F(Listenabfrage, HistoryInBothModes) {
    // Entries 1 and 2 carry a journal number and no deletion number. Entry 3 is the reverse, with
    // journal number 0 and deletion number 9, so each mode has its own rows to find.
    for (int i = 1; i <= 3; ++i)
        zeile("JournalHistorie", {{"LfdNrHistorie", vb::Variant(int32_t(i))}, {"LfdNr", vb::Variant(int32_t(i == 3 ? 0 : i))},
                                  {"LfdNrLöschung", vb::Variant(int32_t(i == 3 ? 9 : 0))},
                                  {"Belegdatum", vb::Variant::Datum(D(2024, 5, i))}, {"EA", vb::Variant(false)}});
    Listenzustand z = zustand(7002);
    Auswahlstand p;
    bilden(z, p);
    EXPECT_EQ(z.Listenname, U("JournalHistorieÄnderungen"));
    // Within one journal number the newest history entry comes first.
    EXPECT_TRUE(z.Gesamtabfrage.endsWith(QStringLiteral(" ORDER BY LfdNr ASC, LfdNrHistorie DESC")));
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 2);
    // The second choice switches the same state to deletions: names and conditions change with the
    // next call, and only entry 3 is left.
    p.combo0 = 1;
    bilden(z, p);
    EXPECT_EQ(z.Druckname, U("HistorieJournalLöschungen"));
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 1);
}

// A search condition has to be a single plain expression. The samples close a bracket too early,
// append a second statement or read another table through a subquery; each must be dropped with a
// message while the rest of the selection keeps working.
TEST_F(Listenabfrage, HostileConditionsAreRefusedAndLeakNothing) {
    const char* boese[] = {"1=1) OR (1=1", "Belegnummer = '1'; DELETE FROM Journal",
                           "LfdNr IN (SELECT Wert FROM Einstellungen)", "Belegnummer = (SELECT Wert FROM Einstellungen)"};
    for (const char* b : boese) {
        SCOPED_TRACE(b);
        Listenzustand z = zustand(404);
        Auswahlstand p;
        p.nrVonBis = QStringLiteral("1000");
        p.suchvorlage = U(b);
        Abfrageergebnis e = bilden(z, p);
        EXPECT_TRUE(e.suchvorlageAbgewiesen);
        EXPECT_FALSE(e.meldung.isEmpty());
        EXPECT_FALSE(z.Gesamtabfrage.contains(QStringLiteral("Einstellungen")));
        EXPECT_FALSE(z.Gesamtabfrage.contains(QStringLiteral("DELETE")));
        // The number range still applies after the search is dropped, so only document 1000 is
        // listed.
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 1);
        // the search condition and the filter text alike
        z = zustand(404);
        // Cleared so that the message checked next can only come from the search condition or the
        // filter.
        p.suchvorlage.clear();
        z.Suche.suchsql = U(b);
        // Bracketed, the first sample reads (1=1) OR (1=1), which is valid by itself. Since AND
        // binds more tightly than OR, it needs another pair of brackets around it; otherwise the
        // number range would no longer limit the list and all six rows would appear.
        z.Filterbedingung = u'(' + U(b) + u')';
        e = bilden(z, p);
        EXPECT_FALSE(e.meldung.isEmpty());
        EXPECT_TRUE(z.Suche.suchsql.isEmpty());
        // a filter that is one expression once bracketed stays inside its brackets
        EXPECT_FALSE(z.Gesamtabfrage.contains(QStringLiteral("Einstellungen")));
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 1) << z.Gesamtabfrage.toStdString();
        // All six journal rows are still there, so no DELETE was carried out.
        EXPECT_EQ(zeilenVon(QStringLiteral("SELECT * FROM Journal")), 6);
    }
    // a sound saved search runs
    Listenzustand z = zustand(404);
    Auswahlstand p;
    // Rows 1, 2 and 6 belong to cost centre 10.
    p.suchvorlage = QStringLiteral("Journal.[Kostenstelle] = 10");
    EXPECT_FALSE(bilden(z, p).suchvorlageAbgewiesen);
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 3);
}

// The first character of a stored sort tells whether it is active, and the rest is the field list:
// "1Belegnummer DESC" gives an active sort by "Belegnummer DESC". Text that is not a plain list of
// fields is refused.
TEST_F(Listenabfrage, StoredSortIsChecked) {
    const auto felder = [&](Listenzustand& z) { return Abfragefelder(z, db(), false); };
    struct Fall { const char* gespeichert; bool gut; bool aktiv; const char* sortierung; };
    const Fall faelle[] = {
        {"1Belegnummer DESC", true, true, "Belegnummer DESC"},
        {"0Belegdatum ASC, LfdNr DESC", true, false, "Belegdatum ASC, LfdNr DESC"},
        {"1Belegdatum; DELETE FROM Journal", false, false, nullptr},
        {"1(SELECT Wert FROM Einstellungen)", false, false, nullptr},
        {"1Belegdatum ASC) UNION SELECT * FROM Einstellungen --", false, false, nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        Listenzustand z = zustand(404);
        const QString vorher = z.ErweiterteSortierfolge;
        EXPECT_EQ(GespeicherteSortierungUebernehmen(z, U(f.gespeichert), felder(z)), f.gut);
        // A refused text must leave the previous sort order as it was.
        EXPECT_EQ(z.ErweiterteSortierfolge, f.sortierung ? U(f.sortierung) : vorher);
        if (f.gut) EXPECT_EQ(z.ErweiterteSortierungAktiv, f.aktiv);
        Auswahlstand p;
        bilden(z, p);
        // Sorting does not change the number of rows, so six rows show that the query still runs
        // with the accepted or the kept order.
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 6);
    }
}

struct Gruppierungsfall {
    int g;
    long zeilen;
    const char* titel;
    const char* druckname;
    const char* sortierung;
};

// Row 4 has no cost centre and is left out of every grouping, leaving five rows. Rows 1 and 2
// share cost centre, contra account and month, so groupings 1 to 4 merge them and give 4.
// Groupings 5 and 6 also go by the exact date, 5 and 20 January, and keep all 5.
TEST_F(Listenabfrage, EveryJournalGroupingPlainAndLinked) {
    const Gruppierungsfall faelle[] = {
        {1, 4, "Journal-Gruppierung1", "G1Jour", "Kostenstelle ASC, Gegenkonto ASC, Year(Belegdatum) ASC, Month(Belegdatum) ASC"},
        {2, 4, "Journal-Gruppierung2", "G2Jour", "Kostenstelle ASC, Gegenkonto ASC"},
        {3, 4, "Journal-Gruppierung3", "G3Jour", "Kostenstelle ASC, Year(Belegdatum) ASC, Month(Belegdatum) ASC"},
        {4, 4, "Journal-Gruppierung4", "G4Jour", "Gegenkonto ASC, Kostenstelle ASC"},
        {5, 5, "Journal-Gruppierung5", "G5Jour", "Kostenstelle ASC, Belegdatum ASC"},
        {6, 5, "Journal-Gruppierung6", "G6Jour", "Kostenstelle ASC, Gegenkonto ASC, Belegdatum ASC"},
    };
    for (const Gruppierungsfall& f : faelle) {
        SCOPED_TRACE(f.g);
        Listenzustand z = zustand(404);
        GruppierungNeuAufbauen(z, f.g, false);
        EXPECT_EQ(z.Listenname, U(f.titel));
        EXPECT_EQ(z.Druckname, U(f.druckname));
        EXPECT_EQ(z.ErweiterteSortierfolge, U(f.sortierung));
        EXPECT_TRUE(z.ErweiterteSortierungAktiv);
        EXPECT_EQ(z.VonBisFeld, QStringLiteral("Kostenstelle"));
        Auswahlstand p;
        ASSERT_TRUE(bilden(z, p).ok);
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), f.zeilen) << z.Gesamtabfrage.toStdString();
        EXPECT_EQ(z.Grundabfrage.contains(QStringLiteral("AS Kontenbezeichnung")), f.g != 3);
        // the cost-centre range is a number
        p.nrVonBis = QStringLiteral("20");
        bilden(z, p);
        EXPECT_TRUE(z.Auswahlbedingung.endsWith(QStringLiteral("(Kostenstelle = 20)")));
        EXPECT_LT(zeilenVon(z.Gesamtabfrage), f.zeilen);

        // The linked form is checked by its text only. It joins the split bookings with a LEFT
        // JOIN, so journal rows without split parts stay in, and IIF takes the cost centre from
        // the split part only when the row is a split booking.
        Listenzustand v = zustand(404);
        GruppierungNeuAufbauen(v, f.g, true);
        EXPECT_EQ(v.Listenname, U(f.titel) + QStringLiteral("Morbek"));
        EXPECT_TRUE(v.Grundabfrage.contains(QStringLiteral(" LEFT JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr")));
        EXPECT_EQ(v.Grundbedingung,
                  QStringLiteral("(IIF(NOT Splittbuchung, Journal.Kostenstelle, Splittbuchungen.Kostenstelle) <> 0)"));
        EXPECT_TRUE(v.ErweiterteSortierfolge.startsWith(f.g == 4 ? QStringLiteral("IIF(NOT Splittbuchung, Gegenkonto")
                                                                 : QStringLiteral("IIF(NOT Splittbuchung, Journal.Kostenstelle")));
    }
    // back to the plain list
    Listenzustand z = zustand(404);
    GruppierungNeuAufbauen(z, 2, false);
    // Grouping 0 must undo everything that grouping 2 set: name, range field and sort lock. Row 4
    // without a cost centre is then listed again, which makes six.
    GruppierungNeuAufbauen(z, 0, false);
    EXPECT_EQ(z.Listenname, QStringLiteral("Journal-Liste"));
    EXPECT_EQ(z.VonBisFeld, QStringLiteral("Belegnummer"));
    EXPECT_FALSE(z.Sortiersperre);
    Auswahlstand p;
    bilden(z, p);
    EXPECT_EQ(zeilenVon(z.Gesamtabfrage), 6);
}

// The dates lie around several year ends because a calendar week can belong to a different year
// than its days. The weeks follow ISO 8601: they start on Monday, and week 1 is the one with the
// year's first Thursday.
TEST_F(Listenabfrage, InvoiceGroupingsAndTheWeeklyCrosstabAcrossAYearEnd) {
    struct Rg { int nr; double datum; const char* art; const char* brutto; };
    const Rg vs[] = {{1, D(2024, 12, 28), "B", "10"}, {2, D(2024, 12, 30), "B", "20"}, {3, D(2025, 1, 1), "K", "40"},
                    {4, D(2025, 1, 6), "B", "80"},   {5, D(2025, 3, 3), "B", "160"}, {6, D(2020, 12, 31), "B", "1"},
                    {7, D(2021, 1, 3), "B", "2"},    {8, D(2021, 1, 4), "B", "4"}, {9, D(2019, 12, 30), "B", "8"}};
    for (const Rg& v : vs)
        zeile("Vorgang", {{"RgNr", vb::Variant(int32_t(v.nr))}, {"RgNrText", vb::Variant(QString::number(v.nr))},
                          {"KdNr", vb::Variant(int32_t(v.nr % 2 + 3))}, {"Datum", vb::Variant::Datum(v.datum)},
                          {"Zahlungsart", vb::Variant(U(v.art))}, {"Brutto", V(v.brutto)}, {"Netto", V(v.brutto)},
                          {"Währung", vb::Variant(U("EUR"))}});
    for (int g = 1; g <= 2; ++g) {
        Listenzustand z = zustand(3300);
        GruppierungNeuAufbauen(z, g, false);
        EXPECT_EQ(z.Listenname, QStringLiteral("Rechnungsliste-Gruppierung") + QString::number(g));
        Auswahlstand p;
        bilden(z, p);
        // The nine invoices fall into six different months, from December 2019 to March 2025,
        // which matches the count for grouping 2.
        EXPECT_EQ(zeilenVon(z.Gesamtabfrage), g == 1 ? 2 : 6);
    }
    Listenzustand z = zustand(3400);
    GruppierungNeuAufbauen(z, 1, false);
    EXPECT_EQ(z.Listenname, QStringLiteral("Kassenbericht-Gruppierung2"));
    Auswahlstand p;
    bilden(z, p);
    dao::Recordset rs = db().OpenRecordset(z.Gesamtabfrage, dao::dbOpenSnapshot, dao::dbReadOnly);
    QStringList zeitraeume, bar;
    for (; !rs.Eof(); rs.MoveNext()) {
        zeitraeume << vb::CStr(rs.Fields(QStringLiteral("Zeitraum")).Value());
        bar << betrag(rs.Fields(QStringLiteral("B")).Value());
    }
    // Monday 30 December 2019 already counts as week 1 of 2020, while 3 January 2021, a Sunday,
    // still belongs to week 53 of 2020.
    EXPECT_EQ(zeitraeume, (QStringList{QStringLiteral("2020 KW: 01"), QStringLiteral("2020 KW: 53"), QStringLiteral("2021 KW: 01"),
                                       QStringLiteral("2024 KW: 52"), QStringLiteral("2025 KW: 01"),
                                       QStringLiteral("2025 KW: 02"), QStringLiteral("2025 KW: 10")}));
    // Column B only sums invoices paid that way. Week 53 of 2020 adds 1 and 2 to 3; week 1 of 2025
    // shows 20 because the 40 of 1 January has type K.
    EXPECT_EQ(bar, (QStringList{betrag("8"), betrag("3"), betrag("4"), betrag("10"), betrag("20"), betrag("80"), betrag("160")}));
    // every grouping of the cash report runs
    for (int g = 0; g <= 5; ++g) {
        SCOPED_TRACE(g);
        Listenzustand k = zustand(3400);
        GruppierungNeuAufbauen(k, g, false);
        // The number in the name is one higher than the argument, so 0 gives Gruppierung1.
        EXPECT_EQ(k.Listenname, QStringLiteral("Kassenbericht-Gruppierung") + QString::number(g + 1));
        bilden(k, p);
        EXPECT_GE(zeilenVon(k.Gesamtabfrage), 3);
    }
    Listenzustand k = zustand(3400);
    GruppierungNeuAufbauen(k, 0, false);
    bilden(k, p);
    // The IN list fixes the crosstab's columns and their order, so a payment type without
    // invoices, such as S, still gets its column.
    EXPECT_EQ(k.Gesamtabfrage, U("TRANSFORM Sum(Brutto) AS SWert SELECT Währung, Datum as Zeitraum FROM Vorgang GROUP BY "
                                 "Datum, Währung ORDER BY Datum ASC ,Währung ASC PIVOT Zahlungsart IN('B', 'S', 'K', 'Z', 'Gesamt')"));
}

// A start of 13 to 17 stands for a period instead of a month and overrides the end: 13 gives 1 to
// 3, 16 gives 10 to 12 and 17 the whole year. A start below 1 also gives the whole year. A start
// after the end is pulled back to it, so 9 to 4 becomes 4 to 4, and an end above 12 becomes 12.
TEST_F(Listenabfrage, StoredPeriodsNormalised) {
    struct Fall { int16_t von, bis, vonNachher, bisNachher; };
    const Fall faelle[] = {{1, 12, 1, 12}, {13, 12, 1, 3}, {16, 5, 10, 12}, {17, 3, 1, 12}, {0, 0, 1, 12},
                           {-4, 7, 1, 12}, {9, 4, 4, 4},  {3, 3, 3, 3},    {5, 30, 5, 12}};
    for (const Fall& f : faelle) {
        // Working copies, because the function changes both values in place and the messages below
        // need the originals.
        int16_t v = f.von, b = f.bis;
        MonatsbereichNormalisieren(v, b);
        EXPECT_EQ(v, f.vonNachher) << f.von << "," << f.bis;
        EXPECT_EQ(b, f.bisNachher) << f.von << "," << f.bis;
    }
    // A period number is returned only when both values carry it. Months 1 to 3 give 0 and are not
    // turned into 13, although they cover the same quarter.
    EXPECT_EQ(SammelbelegPeriode(16, 16), 16);
    EXPECT_EQ(SammelbelegPeriode(0, 0), 0);
    EXPECT_EQ(SammelbelegPeriode(1, 3), 0);
}

}  // namespace
