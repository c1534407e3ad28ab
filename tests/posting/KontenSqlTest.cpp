/*
 * Checks the builders for account lists, totals and selections, first as exact text and then by
 * running them. The text tests need no database. The fixture for the others adds accounts and
 * writes Kontenwerte rows directly, so the amounts do not depend on any booking. Tests of the
 * lists and balances append their own year condition to the generated SELECT and read single cells
 * through spalte, which turns Null and missing columns into comparable words.
 */
#include "PostingUmgebung.h"
#include "posting/Abfrage.h"

namespace {

TEST(KontenSql, SpaltenNamenUndBedingungen) {
    EXPECT_EQ(SollSpalte(3), "Monat03Soll");
    EXPECT_EQ(HabenSpalteSql(12), "(IIF(ISNULL(Monat12Haben), 0, Monat12Haben))");

    QString t;
    BedingungAnfuegen(t, "A = 1");
    EXPECT_EQ(t, "(A = 1)");
    BedingungAnfuegen(t, "B = 2");
    EXPECT_EQ(t, "(A = 1) AND (B = 2)");
    // An empty condition must leave the text alone, or an empty pair of brackets would break the
    // query.
    BedingungAnfuegen(t, "");
    EXPECT_EQ(t, "(A = 1) AND (B = 2)");

    // The column name is matched with its case: soll gives nothing, Soll gives the sum. For a
    // single month the sum is just that month's expression.
    EXPECT_EQ(KontenlisteSummenSql(1, 12, 0, "soll"), "");
    EXPECT_EQ(KontenlisteSummenSql(3, 3, 0, "Soll"), SollSpalteSql(3));
    EXPECT_EQ(SqlText("O'Brien"), "'O''Brien'");
}

TEST(KontenSql, KontenAuswahl) {
    const QString basis = "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS "
                          "KontoNrBezeichnung FROM Konten ";
    EXPECT_EQ(KontenAuswahlSql(2, "KontoNr", "ASC", false, false),
              basis + "WHERE Kontoart IN('V', 'M') ORDER BY KontoNr ASC");
    // With both flags true there is neither a filter nor the joined column; the two blanks before
    // ORDER BY are part of the compared text.
    EXPECT_EQ(KontenAuswahlSql(0, "Bezeichnung", "DESC", true, true), "SELECT * FROM Konten  ORDER BY Bezeichnung DESC");
    EXPECT_EQ(KontenAuswahlSql(3, "KontoNr", "ASC", false, false), "");
    EXPECT_EQ(KontenAuswahlSql(-1, "KontoNr", "ASC", false, false), "");
    // A sort order from a layout file that is more than a sort falls back.
    EXPECT_EQ(KontenAuswahlSql(1, "KontoNr; DELETE FROM Konten", "ASC", true, true),
              "SELECT * FROM Konten  ORDER BY KontoNr ASC");
    EXPECT_EQ(KontenAuswahlSql(1, "Konten.Bezeichnung", "ASC", true, true),
              "SELECT * FROM Konten  ORDER BY Konten.Bezeichnung ASC");
}

class KontenSqlAbfrage : public PostingTest {
protected:
    // The accounts cover different cases: 1576 has a row without amounts, 8400 has one for 2023
    // alone, and 9000 has none.
    void SetUp() override {
        PostingTest::SetUp();
        konto("1000", "B", "Kasse");
        konto("4930", "A", "Bürobedarf");
        konto("1576", "V", "Vorsteuer");
        konto("8400", "E", "Erlöse");
        konto("9000", "", "Ohne Werte");
        // 1000: opening 500 debit, Jan 100 / 30, Feb 50 / -, Mar - / 20, Dec 1 / -.
        zeile("1000", 2024, {{"ABSoll", "500"}, {"Monat01Soll", "100"}, {"Monat01Haben", "30"}, {"Monat02Soll", "50"},
                             {"Monat03Haben", "20"}, {"Monat12Soll", "1"}, {"Budget", "900"}, {"BudgetMonat01", "10"},
                             {"BudgetMonat03", "30"}});
        zeile("4930", 2024, {{"ABHaben", "5"}, {"Monat02Soll", "7"}});
        zeile("1576", 2024, {});
        zeile("8400", 2023, {{"Monat01Haben", "99"}});
    }

    void zeile(const char* konto, int jahr, std::vector<std::pair<const char*, const char*>> werte) {
        dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("KontoNr", K(konto));
        rs.SetzeWert("Buchungsjahr", vb::Variant(static_cast<int16_t>(jahr)));
        for (const auto& [feld, betrag] : werte) rs.SetzeWert(U(feld), V(betrag));
        rs.Update();
    }

    // Gives fehlt both when no row has the account and when the result has no such column, for
    // which Wert throws. The account column is a parameter because the balance query names it
    // Konten.KontoNr.
    QString spalte(const QString& sql, const char* konto, const char* name, const char* kontoSpalte = "Konto-Nr") {
        Abfrage a(db(), sql);
        while (a.Naechste()) {
            if (vb::CStr(a.Wert(U(kontoSpalte))) != U(konto)) continue;
            try {
                const vb::Variant v = a.Wert(U(name));
                return v.istNull() ? QString("Null") : vb::CStr(v);
            } catch (const vb::Fehler&) {
                return "fehlt";
            }
        }
        return "fehlt";
    }
};

struct Listenfall {
    const char* name;
    int16_t von, bis;
    bool vortrag;
    int16_t listenart;
    const char* konto;
    std::vector<std::pair<const char*, const char*>> spalten;  // column -> value as CStr, "Null", "fehlt"
};

class Kontenliste : public KontenSqlAbfrage, public ::testing::WithParamInterface<Listenfall> {};

TEST_P(Kontenliste, RechnetDieSpalten) {
    const Listenfall& f = GetParam();
    QString sql = KontenlisteSql(f.von, f.bis, f.vortrag, f.listenart);
    // The Null branch keeps accounts with no Kontenwerte row at all, such as 9000; 8400 with its
    // 2023 row drops out.
    sql += " WHERE Kontenwerte.Buchungsjahr = 2024 OR Kontenwerte.Buchungsjahr IS NULL";
    for (const auto& [name, wert] : f.spalten) EXPECT_EQ(spalte(sql, f.konto, name), U(wert)) << name;
}

// For 1000 from March the carried balance is 500 + 100 - 30 + 50 = 620, and with 1 debit and 20
// credit it ends at 601. List kind 706 calls that Endsaldo, 700 calls it Saldo. The budget sum 10
// + 30 = 40 counts the empty February as 0, while an unset yearly Budget stays Null.
INSTANTIATE_TEST_SUITE_P(
    Bereich, Kontenliste,
    ::testing::Values(
        Listenfall{"Jahresanfang", 1, 3, true, 700, "1000", {{"Vorsaldo", "500"}, {"Soll", "150"}, {"Haben", "50"}, {"Saldo", "600"}}},
        Listenfall{"VortragDerVormonate", 3, 12, true, 706, "1000",
                   {{"Vorsaldo", "620"}, {"Soll", "1"}, {"Haben", "20"}, {"Endsaldo", "601"}, {"Saldo", "fehlt"}}},
        Listenfall{"EinMonat", 2, 2, false, 700, "4930", {{"Soll", "7"}, {"Haben", "0"}, {"Vorsaldo", "fehlt"}}},
        Listenfall{"KontoOhneZeile", 1, 12, true, 700, "9000", {{"Soll", "0"}, {"Haben", "0"}, {"Saldo", "0"}}},
        Listenfall{"BudgetMitLeeremMonat", 1, 3, false, 709, "1000", {{"BudgetSumme", "40"}, {"Budget", "900"}}},
        Listenfall{"BudgetOhneWerte", 1, 12, false, 709, "4930", {{"BudgetSumme", "0"}, {"Budget", "Null"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KontenSqlAbfrage, SummenAusdruckTaugtFuerBedingungen) {
    // The sums are repeated as expressions in the condition. For 1000 they are 150 > 100 and 620 >
    // 600; the other rows of 2024 fail the first test.
    const QString sql = KontenlisteSql(1, 3, true, 700) + " WHERE Kontenwerte.Buchungsjahr = 2024 AND " +
                        KontenlisteSummenSql(1, 3, 0, "Soll") + " > 100 AND " + KontenlisteSummenSql(3, 3, 0, "Vorsaldo") +
                        " > 600";
    Abfrage a(db(), sql);
    ASSERT_TRUE(a.Naechste());
    EXPECT_EQ(vb::CStr(a.Wert("Konto-Nr")), "1000");
    EXPECT_FALSE(a.Naechste());
}

TEST_F(KontenSqlAbfrage, KontensaldenUeberDasGanzeJahr) {
    const QString sql = KontensaldenSql(false) + " WHERE Buchungsjahr = 2024";
    // 500 + 100 - 30 + 50 - 20 + 1 = 601; for 4930 the opening credit of 5 counts against the
    // debit of 7.
    EXPECT_EQ(spalte(sql, "1000", "Saldo", "Konten.KontoNr"), "601");
    EXPECT_EQ(spalte(sql, "1000", "ABSaldo", "Konten.KontoNr"), "500");
    EXPECT_EQ(spalte(sql, "1000", "KontoartText", "Konten.KontoNr"), "Bestand");
    EXPECT_EQ(spalte(sql, "4930", "Saldo", "Konten.KontoNr"), "2");
    EXPECT_EQ(spalte(sql, "4930", "KontoartText", "Konten.KontoNr"), "Aufwand");
    EXPECT_EQ(spalte(sql, "1576", "KontoartText", "Konten.KontoNr"), "Vorsteuer");
    EXPECT_EQ(spalte(sql, "9000", "Saldo", "Konten.KontoNr"), "fehlt");  // no row: not in the view
    EXPECT_EQ(spalte(KontensaldenSql(true) + " WHERE Buchungsjahr = 2023", "8400", "Monat01Haben", "Konten.KontoNr"), "99");
}

TEST_F(KontenSqlAbfrage, KontenAuswahlLaeuft) {
    Abfrage a(db(), KontenAuswahlSql(2, "KontoNr", "ASC", false, false));
    ASSERT_TRUE(a.Naechste());
    EXPECT_EQ(vb::CStr(a.Wert("KontoNrBezeichnung")), "1576 Vorsteuer");
    EXPECT_FALSE(a.Naechste());
    Abfrage b(db(), KontenAuswahlSql(1, "Bezeichnung", "DESC", false, true));
    QStringList konten;
    while (b.Naechste()) konten << vb::CStr(b.Wert("KontoNr"));
    // Sorted by name downwards: Kasse, Erlöse, Bürobedarf. 1576 of kind V and 9000 without a kind
    // are not in this selection.
    EXPECT_EQ(konten, QStringList({"1000", "8400", "4930"}));
}

}  // namespace
