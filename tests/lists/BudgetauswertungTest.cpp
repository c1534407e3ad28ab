/*
 * Checks the figures of the budget list: budget for the chosen months, balance, remainder and the
 * remainder's share. The table of single accounts goes through one open list, with the account
 * tables emptied before each case. The other tests build several accounts to check the footer,
 * which is computed from the column sums, and the comparison of two years. Month numbers select
 * the part of the yearly budget that counts, and the kind of account decides which side of the
 * booking is positive.
 */
#include "ListenUmgebung.h"

namespace {

using Monate = std::map<int, std::pair<const char*, const char*>>;

// One account of the budget list; nullptr as expected value: the cell is empty.
struct Budgetfall {
    const char* name;
    const char* art;
    const char* budget;
    // Budgets by month. A month outside von to bis is ignored, and over twelve months the yearly
    // budget is used instead.
    std::map<int, const char*> monatsbudgets;
    // Figures by month as debit and credit; nullptr leaves that side unset.
    Monate monate;
    // The order does not matter: 11 to 2 covers the same ten months as 2 to 11.
    int16_t von, bis;
    // Leaves out accounts whose balance is zero, even if they have a budget.
    bool ohneNull;
    bool gelistet;
    // The share is rest divided by the size of the budget without its sign: -500 against -650
    // leaves 150, and 150 / 500 = 0.3. With a budget of 0 it is 1 or -1 by the sign of the rest,
    // and empty if the rest is 0 too.
    const char *bereichsbudget, *saldo, *rest, *anteil;
};

// Without month budgets the yearly one is spread evenly: 1000 / 12 * 3 = 250, less 100 leaves 150,
// and 150 / 250 = 0.6. With them, 100 + 50 + 30 = 180 counts and April's 999 does not. From 11 to
// 2 it is 1200 / 12 * 10 = 1000 against 100 + 50, without December's 70. Budgets round to four
// decimals: 0.0001 / 12 becomes 0, and 0.0006 / 12 = 0.00005 goes to the even neighbour, again 0.
const Budgetfall budgetfaelle[] = {
    {"Quartal ohne Monatsbudgets", "A", "1000", {}, {{2, {"100", nullptr}}}, 1, 3, false, true, "250", "100", "150", "0.6"},
    {"Quartal mit Monatsbudgets", "A", "1000", {{1, "100"}, {2, "50"}, {3, "30"}, {4, "999"}}, {}, 1, 3, false, true, "180", "0", "180", "1"},
    {"zwölf Monate nehmen das Jahresbudget", "A", "1000", {{1, "100"}}, {{1, {"40", "10"}}}, 1, 12, false, true, "1000", "30", "970", "0.97"},
    {"rückwärts wie vorwärts", "A", "1200", {}, {{2, {"100", nullptr}}, {11, {"50", nullptr}}, {12, {"70", nullptr}}}, 11, 2, false, true, "1000", "150", "850", "0.85"},
    {"Erlös im Haben positiv", "E", "500", {}, {{1, {nullptr, "650"}}}, 1, 12, false, true, "500", "650", "-150", "-0.3"},
    {"Umsatzsteuer im Haben positiv", "M", "500", {}, {{1, {"50", "700"}}}, 1, 12, false, true, "500", "650", "-150", "-0.3"},
    {"Vorsteuer im Soll positiv", "V", "500", {}, {{1, {"650", nullptr}}}, 1, 12, false, true, "500", "650", "-150", "-0.3"},
    {"negatives Budget", "A", "-500", {}, {{1, {nullptr, "650"}}}, 1, 12, false, true, "-500", "-650", "150", "0.3"},
    {"Budget 0 mit Saldo", "A", "0.0001", {}, {{1, {"80", nullptr}}}, 1, 1, false, true, "0", "80", "-80", "-1"},
    {"Budget 0 mit negativem Saldo", "A", "0.0001", {}, {{1, {nullptr, "80"}}}, 1, 1, false, true, "0", "-80", "80", "1"},
    {"Budget 0 ohne Saldo", "A", "0.0001", {}, {}, 1, 1, false, true, "0", "0", "0", nullptr},
    {"nur Monatsbudgets", "A", nullptr, {{1, "100"}}, {{1, {"80", nullptr}}}, 1, 12, false, false, nullptr, nullptr, nullptr, nullptr},
    {"Budget ohne Buchungen", "A", "1200", {}, {}, 1, 12, false, true, "1200", "0", "1200", "1"},
    {"Budget ohne Buchungen, ohne Nullkonten", "A", "1200", {}, {}, 1, 12, true, false, nullptr, nullptr, nullptr, nullptr},
    {"halber Cent rundet gerade", "A", "0.0006", {}, {}, 1, 1, false, true, "0", "0", "0", nullptr},
    {"ein Drittel", "A", "100", {}, {}, 1, 4, false, true, "33.3333", "0", "33.3333", "1"},
};

}  // namespace

TEST_F(ListenTest, BudgetJeKonto) {
    oeffnen(709);
    for (const Budgetfall& f : budgetfaelle) {
        SCOPED_TRACE(f.name);
        // The list stays open over all cases, so old accounts must go or the expected count of one
        // row or none would not hold.
        db().SqliteAusfuehren("DELETE FROM Konten");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        konto("4711", f.art, "Testkonto");
        werte("4711", 2024, f.monate, f.budget, f.monatsbudgets);
        fenster.ohneNull = f.ohneNull;
        selektieren(f.von, f.bis);
        ASSERT_EQ(zeilen(), f.gelistet ? 1 : 0);
        if (!f.gelistet) continue;
        EXPECT_EQ(text(1, 0), U(f.art));
        EXPECT_EQ(text(1, 2), QStringLiteral("Testkonto"));
        EXPECT_EQ(betragIn(1, 3), betrag(f.bereichsbudget));
        EXPECT_EQ(betragIn(1, 4), betrag(f.saldo));
        EXPECT_EQ(betragIn(1, 5), betrag(f.rest));
        if (f.anteil) {
            EXPECT_NEAR(vb::CDbl(zelle(1, 6)), C(f.anteil).toDouble(), 1e-12);
        } else {
            // An undefined share is an empty cell, not a zero.
            EXPECT_TRUE(zelle(1, 6).istEmpty());
        }
    }
}

// The share comes from the sums, not from the rows: budgets 500 + 1000 = 1500, balances 650 + 200
// = 850, rest 650, and 650 / 1500 = 43.33 %. Averaging the row shares of -30 % and 80 % would give
// 25 %.
TEST_F(ListenTest, BudgetFussAusDenSummen) {
    struct Fall {
        const char* name;
        std::vector<std::pair<const char*, const char*>> kontenBudgetSoll;
        const char *budget, *rest, *anteil;
        bool gruen;
    };
    const Fall faelle[] = {
        {"Anteil der Summen", {{"6000", "650"}, {"12000", "200"}}, "1.500,00", "650,00", "+43,33%", true},
        {"überzogen", {{"6000", "650"}, {"1200", "0"}}, "600,00", "-50,00", "-8,33%", false},
        {"ohne Budget mit Saldo", {{"0.0001", "80"}}, "", "-80,00", "-100,00%", false},
        {"Budget und Rest 0", {{"0.0001", "0"}, {"1200", "100"}, {"-1200", "-100"}}, "", "", "", true},
        {"keine Konten", {}, "", "", "", true},
    };
    oeffnen(709);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        db().SqliteAusfuehren("DELETE FROM Konten");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        int nr = 6000;
        for (const auto& [budget, soll] : f.kontenBudgetSoll) {
            // The byte array lives to the end of the loop body, so the pointer taken from it stays
            // valid for both calls.
            const QByteArray k = QByteArray::number(++nr);
            konto(k.constData(), "A");
            werte(k.constData(), 2024, {{1, {soll, nullptr}}}, budget);
        }
        // With January alone, a twelfth of each yearly budget counts, so 6000 stands for 500 and
        // 1200 for 100.
        selektieren(1, 1);
        EXPECT_EQ(fuss(3), U(f.budget));
        EXPECT_EQ(fuss(5), U(f.rest));
        EXPECT_EQ(fuss(6), U(f.anteil));
        const ui::Style stil = TDBGrid2->Styles().Wirksam(TDBGrid2->Columns(6).FooterStyle());
        // Green covers a rest of zero and an empty list as well; red needs a negative rest.
        EXPECT_EQ(stil.BackColor, f.gruen ? QColor(0, 255, 0) : QColor(255, 0, 0));
    }
}

TEST_F(ListenTest, BudgetZweiJahresvergleich) {
    konto("6300", "A", "Miete");
    konto("6310", "A", "Nur Vorjahr");
    konto("4400", "E", "Erlöse");
    werte("6300", 2024, {{1, {"100", nullptr}}}, "1200", {{1, "90"}});
    werte("6300", 2023, {{1, {"80", nullptr}}, {2, {"20", nullptr}}}, "600");
    werte("6310", 2023, {{1, {"30", nullptr}}}, "360");
    werte("4400", 2024, {{1, {nullptr, "500"}}}, "400");
    oeffnen(709);
    fenster.zweiJahre = true;
    selektieren(1, 1);
    EXPECT_EQ(liste.Druckname, QStringLiteral("2JahresBudget"));
    EXPECT_EQ(TDBGrid2->HeadLines(), 2);
    const char* titel[][2] = {{"Budget\r\n2024", "Budget_Jahr"}, {"Saldo\r\n2024", "Saldo_Jahr"},
                              {"Budget\r\n2023", "Budget_Vorjahr"}, {"Saldo\r\n2023", "Saldo_Vorjahr"}};
    // The comparison starts at grid column 3, hence the offset into the titles. The print name
    // differs from the caption, which holds a line break.
    for (int c = 3; c <= 6; ++c) {
        EXPECT_EQ(TDBGrid2->Columns(c).Caption(), U(titel[c - 3][0]));
        EXPECT_EQ(Druckfeldname(TDBGrid2->Columns(c)), U(titel[c - 3][1]));
        EXPECT_EQ(TDBGrid2->Columns(c).NumberFormat(), m.Zahlenformate[2]);
    }
    ASSERT_EQ(zeilen(), 3);
    const long miete = zeileVon("6300"), vorjahr = zeileVon("6310"), erloese = zeileVon("4400");
    // January has its own budget of 90, which replaces the twelfth of 1200, that is 100.
    EXPECT_EQ(betragIn(miete, 3), betrag("90"));
    EXPECT_EQ(betragIn(miete, 4), betrag("100"));
    // 2023 has no month budgets, so 600 / 12 = 50 counts; the balance beside it is 80 because
    // February's 20 lies outside the range.
    EXPECT_EQ(betragIn(miete, 5), betrag("50"));
    EXPECT_EQ(betragIn(miete, 6), betrag("80"));
    // An account with figures only in the year before stays in the comparison.
    ASSERT_GT(vorjahr, 0);
    EXPECT_EQ(betragIn(vorjahr, 3), betrag("0"));
    EXPECT_EQ(betragIn(vorjahr, 5), betrag("30"));
    EXPECT_EQ(betragIn(vorjahr, 6), betrag("30"));
    EXPECT_EQ(betragIn(erloese, 4), betrag("500"));
    EXPECT_EQ(betragIn(erloese, 5), betrag("0"));
    // 100 + 0 + 500 for this year, with the credit on 4400 counted as positive; below it 80 + 30 =
    // 110 for the year before.
    EXPECT_EQ(fuss(4), QStringLiteral("600,00"));
    EXPECT_EQ(fuss(6), QStringLiteral("110,00"));
    // The comparison has no share to colour, so the last footer carries the plain style.
    EXPECT_EQ(TDBGrid2->Columns(6).FooterStyle(), QStringLiteral("Footing"));

    // Back to one year without rebuilding the columns.
    fenster.zweiJahre = false;
    selektieren(1, 1);
    EXPECT_EQ(liste.Druckname, QStringLiteral("Budget"));
    // Titles, formats and header height have to be set on a run that keeps its columns too, or the
    // two-year look would stay.
    EXPECT_EQ(TDBGrid2->HeadLines(), 1);
    EXPECT_EQ(TDBGrid2->Columns(6).Caption(), QStringLiteral("Rest-Prozent"));
    EXPECT_EQ(Druckfeldname(TDBGrid2->Columns(6)), QStringLiteral("Rest-Prozent"));
    EXPECT_EQ(TDBGrid2->Columns(6).NumberFormat(), m.Zahlenformate[3]);
    EXPECT_EQ(zeilen(), 2);  // no row of year Y: no budget in the one-year evaluation
}
