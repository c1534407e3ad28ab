/*
 * Checks loading one account's yearly figures into the table Monatswerte, summing ranges of it,
 * looking up accounts and adding missing rows to Kontenwerte. The loader fills shared state that
 * the sum functions read afterwards, so each sum test calls it first and depends on what it left
 * there. The tests for adding rows also follow the span KontenwerteGeprueftVon to
 * KontenwerteGeprueftBis in the client state, which decides whether a year is looked at again.
 */
#include "PostingUmgebung.h"
#include "posting/Kontenwerte.h"

namespace {

// Stores a single row for account 1000 and 2024. Columns not set here, such as Monat02Soll, stay
// Null, which the tests need to show that Null loads as 0.
class Monatswerte_ : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("KontoNr", K("1000"));
        rs.SetzeWert("Buchungsjahr", vb::Variant(int16_t(2024)));
        rs.SetzeWert("ABSoll", V("500"));
        rs.SetzeWert("ABHaben", V("120"));
        rs.SetzeWert("Budget", V("1200"));
        rs.SetzeWert("Monat01Soll", V("10"));
        rs.SetzeWert("Monat01Haben", V("3"));
        rs.SetzeWert("Monat02Haben", V("4.5"));
        rs.SetzeWert("Monat12Soll", V("7"));
        rs.SetzeWert("BudgetMonat01", V("100"));
        rs.SetzeWert("BudgetMonat12", V("50"));
        rs.Update();
    }
};

// Row 0 holds the opening balances and the yearly budget, rows 1 to 12 the months, each as Soll,
// Haben, Budget. Row 13 must come out as zero.
TEST_F(Monatswerte_, LadenFuelltTabelleNullAlsNull) {
    ASSERT_TRUE(KontoMonatswerteLaden("1000", 2024, true));
    EXPECT_EQ(Monatswerte[0][0], C("500"));
    EXPECT_EQ(Monatswerte[0][1], C("120"));
    EXPECT_EQ(Monatswerte[0][2], C("1200"));
    EXPECT_EQ(Monatswerte[1][0], C("10"));
    EXPECT_EQ(Monatswerte[2][0], C("0"));  // Null
    EXPECT_EQ(Monatswerte[2][1], C("4.5"));
    EXPECT_EQ(Monatswerte[12][2], C("50"));
    EXPECT_EQ(Monatswerte[13], (std::array<vb::Currency, 3>{}));
}

struct Summenfall {
    const char* name;
    bool mitBudget;
    int16_t von, bis;
    const char* sollMinusHaben;
    const char* habenMinusSoll;
    const char* budget;
};

class Monatssummen : public Monatswerte_, public ::testing::WithParamInterface<Summenfall> {};

TEST_P(Monatssummen, AddiertDieZeilen) {
    const Summenfall& f = GetParam();
    ASSERT_TRUE(KontoMonatswerteLaden("1000", 2024, f.mitBudget));
    EXPECT_EQ(MonatswerteSaldo(f.von, f.bis, true), C(f.sollMinusHaben));
    EXPECT_EQ(MonatswerteSaldo(f.von, f.bis, false), C(f.habenMinusSoll));
    EXPECT_EQ(BudgetSumme(f.von, f.bis), C(f.budget));
}

// Soll minus Haben is 500 - 120 = 380 for row 0, 7 for January, -4.5 for February and 7 for
// December. Rows 0 to 2 thus give 382.5, rows 1 to 12 give 9.5. Without the budget flag the
// monthly budgets stay 0 but the yearly 1200 is still loaded. A start after the end sums nothing,
// and limits outside the table are cut to it: -5 to 40 gives 389.5 and 1350.
INSTANTIATE_TEST_SUITE_P(
    Bereich, Monatssummen,
    ::testing::Values(Summenfall{"Eroeffnung", true, 0, 0, "380", "-380", "1200"},
                      Summenfall{"EroeffnungBisFebruar", true, 0, 2, "382.5", "-382.5", "1300"},
                      Summenfall{"Jahr", true, 1, 12, "9.5", "-9.5", "150"},
                      Summenfall{"OhneBudgetNurJahresbudget", false, 0, 12, "389.5", "-389.5", "1200"},
                      Summenfall{"OhneBudgetMonate", false, 1, 12, "9.5", "-9.5", "0"},
                      Summenfall{"VonNachBis", true, 4, 3, "0", "0", "0"},
                      Summenfall{"AusserhalbDerZeilen", true, -5, 40, "389.5", "-389.5", "1350"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first load succeeds on purpose: only then do the zero sums show that a failed load clears
// the old figures.
TEST_F(Monatswerte_, OhneZeileFalschUndAllesNull) {
    ASSERT_TRUE(KontoMonatswerteLaden("1000", 2024, true));
    EXPECT_FALSE(KontoMonatswerteLaden("1000", 2023, true));
    EXPECT_EQ(MonatswerteSaldo(0, 12, true), vb::Currency());
    EXPECT_EQ(BudgetSumme(0, 13), vb::Currency());
    EXPECT_FALSE(KontoMonatswerteLaden("", 2024, true));
}

// Case is ignored, for umlauts too. Null, Empty and an empty text count as no account.
TEST_F(PostingTest, KontoVorhanden) {
    konto("1000");
    konto(U("Müller"));
    EXPECT_TRUE(KontoVorhanden(K("1000")));
    EXPECT_TRUE(KontoVorhanden(K("müller")));
    EXPECT_FALSE(KontoVorhanden(K("1001")));
    EXPECT_FALSE(KontoVorhanden(vb::Variant::Null()));
    EXPECT_FALSE(KontoVorhanden(vb::Variant()));
    EXPECT_FALSE(KontoVorhanden(K("")));
}

class Ergaenzen : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        konto("1000");
        konto("O'Brien");
        konto(U("Ärger"));
    }

    int zeilen(int jahr) {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM Kontenwerte WHERE Buchungsjahr = " + QByteArray::number(jahr));
        a.Schritt();
        return static_cast<int>(vb::CLng(a.Spalte(0)));
    }

    void zeilenLoeschen() { db().SqliteAusfuehren("DELETE FROM Kontenwerte"); }
};

TEST_F(Ergaenzen, LegtFehlendeZeilenEinmalJeJahrAn) {
    BuchungsWerteFeld w;
    // Posting creates the 2024 row of account 1000 only, so the call below has two rows to add and
    // must leave the posted 5 alone.
    w[2] = slot({1, false, V("5"), V(nullptr), V(nullptr), K("1000"), K(nullptr), K(nullptr), D(2024, 1, 5)});
    ASSERT_TRUE(BuchungswerteVerbuchen(w, false));

    KontenwerteErgaenzen(2024);
    EXPECT_EQ(zeilen(2024), 3);
    EXPECT_EQ(m.KontenwerteGeprueftVon, 2024);
    EXPECT_EQ(m.KontenwerteGeprueftBis, 2024);
    EXPECT_EQ(wert("1000", 2024, "Monat01Soll")->currencyWert(), C("5"));
    EXPECT_TRUE(wert(U("ärger"), 2024, "Monat01Soll")->istNull());

    KontenwerteErgaenzen(2026);
    EXPECT_EQ(zeilen(2026), 3);
    EXPECT_EQ(m.KontenwerteGeprueftBis, 2026);

    // A year between two checked ones has not been checked itself.
    KontenwerteErgaenzen(2025);
    EXPECT_EQ(zeilen(2025), 3);

    // Checked years are not checked again until the client resets the span.
    zeilenLoeschen();
    anzeige.hilfetexte.clear();
    for (int16_t j : {2024, 2025, 2026}) KontenwerteErgaenzen(j);
    EXPECT_EQ(zeilen(2024), 0);
    EXPECT_TRUE(anzeige.hilfetexte.empty());
    // -1 at both ends means no year is checked; the span then starts afresh at the next year asked
    // for, here 2025 to 2025.
    m.KontenwerteGeprueftVon = m.KontenwerteGeprueftBis = -1;
    KontenwerteErgaenzen(2025);
    EXPECT_EQ(zeilen(2025), 3);
    EXPECT_EQ(m.KontenwerteGeprueftVon, 2025);
    EXPECT_EQ(m.KontenwerteGeprueftBis, 2025);
    ASSERT_FALSE(anzeige.hilfetexte.empty());
    EXPECT_EQ(anzeige.hilfetexte.front(), U("Bitte warten! Kontenwerte werden überprüft..."));
}

TEST_F(Ergaenzen, AbfragefehlerWirdGemeldetUndSpaeterWiederholt) {
    // Without the table Konten the query fails. The span must stay at -1 then, or the later call
    // would skip the year instead of adding its three rows.
    db().SqliteAusfuehren("ALTER TABLE Konten RENAME TO KontenWeg");
    KontenwerteErgaenzen(2024);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Fehler beim Kontenabgleich der Kontenwerte!\r\rNr: ")));
    EXPECT_EQ(zeilen(2024), 0);
    EXPECT_EQ(m.KontenwerteGeprueftVon, -1);

    db().SqliteAusfuehren("ALTER TABLE KontenWeg RENAME TO Konten");
    KontenwerteErgaenzen(2024);
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(zeilen(2024), 3);
    EXPECT_EQ(m.KontenwerteGeprueftVon, 2024);
}

}  // namespace
