/*
 * Checks the figures of the forecast, kind 912, against values worked out by hand. Each test fills
 * Konten and Kontenwerte through konto and werte, sets the inputs on the window double and runs
 * the evaluation again through selektieren. It then reads cells, footers and headers back from the
 * grid. The first test runs one account through a table of cases, the second several accounts
 * together, for the selection, the order of rows and the totals. Changed inputs or rows show only
 * after the next run.
 */
#include "ListenUmgebung.h"

namespace {

using Monate = std::map<int, std::pair<const char*, const char*>>;

// One account of the forecast: its values per year, the inputs, the four value columns.
struct Prognosefall {
    const char* name;
    const char* art;
    // A year named with an empty map differs from a year left out: it is passed to werte without
    // any month. Each month holds debit first and credit second, with nullptr for no amount.
    std::map<int, Monate> jahre;  // year -> months; a year not named has no Kontenwerte row
    // First and last month, both included. The order does not matter: 11 and 2 mean February to
    // November, ten months, and not a span over the turn of the year.
    int16_t von, bis;
    vb::Variant anzJahre;
    // Expected texts of the grid columns 3 to 6, in this order.
    const char *prognose, *rate, *hochrechnung, *aktuell;
};

vb::Variant n(int16_t jahre) { return vb::Variant(jahre); }

// The first case in numbers: 6000 in six months extrapolate to 6000 / 6 * 12 = 12000. Growth is
// 12000 / 10000 - 1 = 0.2 and 10000 / 8000 - 1 = 0.25, on average 0.225, and 12000 * 1.225 gives
// 14700. Earlier years count in full, so the 8000 booked in month 7 is included although the
// period ends in month 6.
const Prognosefall prognosefaelle[] = {
    {"Beispiel", "A", {{2024, {{1, {"6000", nullptr}}}}, {2023, {{5, {"10000", nullptr}}}}, {2022, {{7, {"8000", nullptr}}}}},
     1, 6, n(2), "14700", "0.225", "12000", "6000"},
    {"ohne Vergleichsjahre", "A", {{2024, {{1, {"6000", nullptr}}}}, {2023, {{5, {"10000", nullptr}}}}}, 1, 6, n(0), "12000", "0", "12000", "6000"},
    {"negative Vergleichsjahre", "A", {{2024, {{1, {"6000", nullptr}}}}, {2023, {{5, {"10000", nullptr}}}}}, 1, 6, n(-3), "12000", "0", "12000", "6000"},
    {"leeres Feld", "A", {{2024, {{1, {"6000", nullptr}}}}, {2023, {{5, {"10000", nullptr}}}}}, 1, 6, vb::Variant(), "12000", "0", "12000", "6000"},
    {"keine früheren Jahre", "A", {{2024, {{1, {"6000", nullptr}}}}}, 1, 6, n(2), "12000", "0", "12000", "6000"},
    {"ein Jahr ohne Werte dazwischen", "A", {{2024, {{1, {"1100", nullptr}}}}, {2023, {}}, {2022, {{1, {"1000", nullptr}}}}},
     1, 12, n(2), "0", "-1", "1100", "1100"},
    {"Jahr ohne Werte nach einem mit Werten", "A", {{2023, {{1, {"1000", nullptr}}}}}, 1, 12, n(1), "0", "-1", "0", "0"},
    {"negativer Divisor", "A", {{2024, {{1, {"1200", nullptr}}}}, {2023, {{1, {nullptr, "1000"}}}}}, 1, 12, n(1), "-1440", "-2.2", "1200", "1200"},
    {"zwölf Monate", "A", {{2024, {{1, {"500", nullptr}}, {12, {"700", "200"}}}}}, 1, 12, n(0), "1000", "0", "1000", "1000"},
    {"ein Monat", "A", {{2024, {{3, {"100", nullptr}}, {4, {"999", nullptr}}}}}, 3, 3, n(0), "1200", "0", "1200", "100"},
    {"rückwärts wie vorwärts", "A", {{2024, {{2, {"100", nullptr}}, {11, {"400", nullptr}}, {12, {"999", nullptr}}}}}, 11, 2, n(0), "600", "0", "600", "500"},
    {"Erlös im Haben positiv", "E", {{2024, {{1, {"100", "600"}}}}, {2023, {{1, {nullptr, "400"}}}}}, 1, 12, n(1), "625", "0.25", "500", "500"},
    {"Hochrechnung rundet gerade", "A", {{2024, {{1, {"0.0007", nullptr}}}}}, 1, 7, n(0), "0.0012", "0", "0.0012", "0.0007"},
};

}  // namespace

TEST_F(ListenTest, PrognoseJeKonto) {
    oeffnen(912);
    for (const Prognosefall& f : prognosefaelle) {
        SCOPED_TRACE(f.name);
        // The window stays open over all cases, so the rows of the previous case have to go before
        // the next selection.
        db().SqliteAusfuehren("DELETE FROM Konten");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        konto("4711", f.art, "Testkonto");
        for (const auto& [jahr, monate] : f.jahre) werte("4711", jahr, monate);
        fenster.anzJahre = f.anzJahre;
        selektieren(f.von, f.bis);
        ASSERT_EQ(zeilen(), 1);
        EXPECT_EQ(text(1, 0), U(f.art));
        EXPECT_EQ(text(1, 1), QStringLiteral("4711"));
        EXPECT_EQ(betragIn(1, 3), betrag(f.prognose));
        // A step whose earlier year is 0 is left out of the average. With 1100, 0 and 1000 only 0
        // / 1000 - 1 = -1 counts, and the rate is -1, not -0.5. A negative earlier year still
        // divides: 1200 / -1000 - 1 = -2.2.
        EXPECT_EQ(betragIn(1, 4), betrag(f.rate));
        EXPECT_EQ(betragIn(1, 5), betrag(f.hochrechnung));
        // Revenue counts credit minus debit, so 600 against 100 shows as 500; expense counts the
        // other way round.
        EXPECT_EQ(betragIn(1, 6), betrag(f.aktuell));
    }
}

TEST_F(ListenTest, PrognoseAuswahlKoepfeUndFuss) {
    konto("4400", "E", "Erlöse");
    konto("6300", "A", "Miete");
    konto("6310", "A", "Nur Vorjahr");
    konto("1000", "B", "Kasse");
    werte("4400", 2024, {{1, {nullptr, "600"}}});
    werte("4400", 2023, {{1, {nullptr, "400"}}});
    werte("6300", 2024, {{1, {"1000", nullptr}}});
    werte("6300", 2023, {{1, {"1000", nullptr}}});
    werte("6310", 2023, {{1, {"300", nullptr}}});
    werte("1000", 2024, {{1, {"5000", nullptr}}});
    oeffnen(912);
    fenster.anzJahre = n(1);
    selektieren();
    // Expense before revenue, no financial account.
    ASSERT_EQ(zeilen(), 3);
    EXPECT_EQ(text(1, 1), QStringLiteral("6300"));
    EXPECT_EQ(text(2, 1), QStringLiteral("6310"));
    EXPECT_EQ(text(3, 1), QStringLiteral("4400"));
    EXPECT_EQ(betragIn(2, 4), betrag("-1"));
    // Footers: the sums, and in column 4 the growth of the totals (1900 against 1600).
    EXPECT_EQ(fuss(3), QStringLiteral("1.900,00"));
    // 4400 grows from 400 to 600 and is forecast at 900, 6300 stays at 1000, and 6310 falls to 0.
    // That makes 1900, and 1900 / 1600 - 1 is 0.1875. The footer is worked out from the totals,
    // not as a sum or an average of the rates above it.
    EXPECT_EQ(fuss(4), QStringLiteral("+18,75%"));
    EXPECT_EQ(fuss(5), QStringLiteral("1.600,00"));
    EXPECT_EQ(fuss(6), QStringLiteral("1.600,00"));
    EXPECT_EQ(TDBGrid2->Caption(), QStringLiteral("Prognose Jahr 2024"));
    EXPECT_EQ(TDBGrid2->HeadLines(), 2);

    // "Ohne Nullkonten" hides an account without values in the year, whatever earlier years hold.
    fenster.ohneNull = true;
    selektieren();
    EXPECT_EQ(zeilen(), 2);
    // Row 0 means the account is not listed.
    EXPECT_EQ(zeileVon("6310"), 0);

    // "nur Erlös"
    fenster.ohneNull = false;
    fenster.kontenart = 1;
    selektieren();
    ASSERT_EQ(zeilen(), 1);
    EXPECT_EQ(betragIn(1, 6), betrag("600"));

    // "Jahr - 1": headers and caption of 2023; an extrapolation total of 0 leaves the growth footer blank.
    fenster.kontenart = 2;
    liste.Listenjahr = 2023;
    auswertung->AuswertungErmitteln();
    const char* koepfe[][2] = {{"Prognose\r\n2024", "Prognose_Wert"}, {"Prognose\r\nin %", "Prognose__"},
                               {"Hochrechnung\r\n2023", "Hochrechnung"}, {"Aktuelles Jahr\r\n2023", "Aktuelles_Jahr"}};
    for (int c = 3; c <= 6; ++c) {
        EXPECT_EQ(TDBGrid2->Columns(c).Caption(), U(koepfe[c - 3][0]));
        EXPECT_EQ(Druckfeldname(TDBGrid2->Columns(c)), U(koepfe[c - 3][1]));
        // Column 4 is a rate and takes format 3; the three amounts take format 2.
        EXPECT_EQ(TDBGrid2->Columns(c).NumberFormat(), m.Zahlenformate[c == 4 ? 3 : 2]);
    }
    EXPECT_EQ(TDBGrid2->Caption(), QStringLiteral("Prognose Jahr 2023"));
    EXPECT_EQ(fenster.titel, QStringLiteral("Prognose Jahr 2023"));
    ASSERT_EQ(zeilen(), 2);
    // Kind 2 leaves the expense accounts, so the total is 1000 and 300 from 2023.
    EXPECT_EQ(fuss(5), QStringLiteral("1.300,00"));
    db().SqliteAusfuehren("DELETE FROM Kontenwerte WHERE Buchungsjahr = 2023");
    auswertung->AuswertungErmitteln();
    // The accounts still exist, but all their amounts are 0 now, and a growth against 0 has no
    // value to show.
    EXPECT_TRUE(fuss(4).isEmpty());
    EXPECT_TRUE(fuss(5).isEmpty());
}
