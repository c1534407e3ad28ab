/*
 * Runs the statements built by JournalSql and the balances of KontoSaldoErmitteln over four fixed
 * bookings and compares them with amounts worked out by hand. The first argument picks the kind:
 * whole rows, debit and credit per booking, one account's view, or its sum, with 7001 reading the
 * history. The fixture posts the bookings through neu, and the expected tables below rest on their
 * amounts, so changing a booking means working those tables out again.
 */
#include "PostingUmgebung.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"

#include "core/Hilfsfunktionen.h"

namespace {

TEST(JournalSqlText, ArtenOhneKonto) {
    EXPECT_EQ(JournalSql(0), "SELECT * FROM Journal");
    EXPECT_EQ(JournalSql(1), "SELECT * FROM Journal");
    // 7001 is a valid kind, so its neighbours are tried; an unknown kind gives an empty text even
    // when an account is passed.
    for (int16_t art : {-1, 5, 6, 7000, 7002}) EXPECT_EQ(JournalSql(art, "1000"), "") << art;
}

// With EA true the first account is credited with the gross amount, and the counter and VAT
// accounts are debited; with EA false the first account is debited and the counter account
// credited.
class JournalSqlTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        // EA True: 1000 credit 119, 4930 debit 100, 1576 debit 19.
        ASSERT_TRUE(neu({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)}));
        // EA False with a blank VAT account: 1000 debit 50, 8400 credit 50.
        ASSERT_TRUE(neu({2, false, V("50"), V("50"), V("0"), K("1000"), K("8400"), K(" "), D(2024, 3, 20)}));
        // 1576 as counter and VAT account: debit 100 + 19.
        ASSERT_TRUE(neu({3, true, V("119"), V("100"), V("19"), K("1200"), K("1576"), K("1576"), D(2024, 4, 1)}));
        // An account with a quote, and a Null net amount.
        ASSERT_TRUE(neu({4, false, V("8"), V(nullptr), V(nullptr), K("O'Brien"), K("8400"), K(nullptr), D(2024, 12, 31)}));
    }

    struct Zeile {
        QString soll, haben, gegenkonten;
    };

    // Keeps Null and 0 apart: Null says the account has no part in the booking, 0 that this side
    // is empty.
    static QString text(const vb::Variant& v) { return v.istNull() ? QString("Null") : vb::CStr(v); }

    std::map<int, Zeile> art3(const QString& konto) {
        std::map<int, Zeile> r;
        // No WHERE, so bookings that do not touch the account come back too, with Null amounts.
        Abfrage a(db(), JournalSql(3, konto) + " ORDER BY LfdNr");
        while (a.Naechste())
            r[vb::CLng(a.Wert("LfdNr"))] = {text(a.Wert("Sollbetrag")), text(a.Wert("Habenbetrag")),
                                             text(a.Wert("Gegenkonten"))};
        return r;
    }
};

struct Sicht {
    int lfdNr;
    const char* soll;
    const char* haben;
    const char* gegenkonten;
};

struct Kontofall {
    const char* name;
    const char* konto;
    std::vector<Sicht> zeilen;
};

class JournalSichtEinesKontos : public JournalSqlTest, public ::testing::WithParamInterface<Kontofall> {};

TEST_P(JournalSichtEinesKontos, SollHabenUndGegenkonten) {
    const auto zeilen = art3(U(GetParam().konto));
    ASSERT_EQ(zeilen.size(), 4u);
    for (const Sicht& s : GetParam().zeilen) {
        SCOPED_TRACE(s.lfdNr);
        const Zeile& z = zeilen.at(s.lfdNr);
        EXPECT_EQ(z.soll, U(s.soll));
        EXPECT_EQ(z.haben, U(s.haben));
        EXPECT_EQ(z.gegenkonten, U(s.gegenkonten));
    }
}

// Booking 3 has 1576 as counter and VAT account, so its line shows 100 + 19 = 119 and 1576 among
// its own counter accounts. Booking 4 has a Null net amount, which gives 8400 a 0 and not a Null,
// since the account does take part. The blank VAT account of booking 2 leaves no trailing comma
// after 8400.
INSTANTIATE_TEST_SUITE_P(
    Konto, JournalSichtEinesKontos,
    ::testing::Values(
        Kontofall{"Ausgangskonto", "1000",
                  {{1, "0", "119", "4930,1576"}, {2, "50", "0", "8400"}, {3, "Null", "Null", ""}, {4, "Null", "Null", ""}}},
        Kontofall{"Gegenkonto", "4930", {{1, "100", "0", "1000,1576"}, {2, "Null", "Null", ""}}},
        Kontofall{"Steuerkonto", "1576", {{1, "19", "0", "1000,4930"}, {2, "Null", "Null", ""}}},
        Kontofall{"ZweiRollen", "1576", {{3, "119", "0", "1200,1576"}}},
        Kontofall{"NullBetragZaehltNull", "8400", {{2, "0", "50", "1000"}, {4, "0", "0", "O'Brien"}}},
        Kontofall{"Hochkomma", "O'Brien", {{4, "8", "0", "8400"}, {1, "Null", "Null", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JournalSqlTest, MonatssummenUndKontosumme) {
    // With true the query also yields Monat and Jahr. March holds 19 from booking 1, April 100 +
    // 19 from booking 3.
    Abfrage a(db(), JournalSql(3, "1576", true) + " WHERE " + KontoBedingung("1576") +
                        " GROUP BY Month(Belegdatum), Year(Belegdatum)");
    std::map<QString, std::pair<vb::Currency, vb::Currency>> monate;
    while (a.Naechste()) {
        EXPECT_EQ(vb::CInt(a.Wert("Jahr")), 2024);
        monate[vb::CStr(a.Wert("Monat"))] = {vb::CCur(a.Wert("Sollbetrag")), vb::CCur(a.Wert("Habenbetrag"))};
    }
    EXPECT_EQ(monate, (std::map<QString, std::pair<vb::Currency, vb::Currency>>{{"03", {C("19"), C("0")}},
                                                                               {"04", {C("119"), C("0")}}}));

    // No condition is needed: kind 4 counts just what falls on 1000. Debit 50 is booking 2, credit
    // 119 is booking 1.
    Abfrage b(db(), JournalSql(4, "1000"));
    ASSERT_TRUE(b.Naechste());
    EXPECT_EQ(vb::CCur(b.Wert("Sollbetrag")), C("50"));
    EXPECT_EQ(vb::CCur(b.Wert("Habenbetrag")), C("119"));
}

TEST_F(JournalSqlTest, BuchungszeilenUndHistorie) {
    Abfrage a(db(), JournalSql(2) + " WHERE LfdNr = 1");
    ASSERT_TRUE(a.Naechste());
    EXPECT_EQ(vb::CCur(a.Wert("Sollbetrag")), C("100"));
    EXPECT_EQ(vb::CCur(a.Wert("Habenbetrag")), C("119"));
    EXPECT_EQ(vb::CStr(a.Wert("SollKto")), "4930");
    EXPECT_EQ(vb::CStr(a.Wert("HabenKto")), "1000");
    EXPECT_EQ(vb::CStr(a.Wert("UmsatzsteuerKto")), "1576");
    EXPECT_EQ(vb::CCur(a.Wert("UmsatzsteuerBetrag")), C("19"));
    EXPECT_EQ(vb::CDate(a.Wert("Belegdatum")), D(2024, 3, 15));

    Abfrage b(db(), JournalSql(2) + " WHERE LfdNr = 4");
    ASSERT_TRUE(b.Naechste());
    EXPECT_EQ(vb::CStr(b.Wert("SollKto")), "O'Brien");
    EXPECT_EQ(vb::CCur(b.Wert("UmsatzsteuerBetrag")), C("0"));

    // Raw SQL needs the stored form: amounts are whole ten-thousandths, so 1190000 is 119, and -1
    // is a true EA.
    db().SqliteAusfuehren("INSERT INTO JournalHistorie(LfdNrHistorie, LfdNr, EA, Brutto, Netto, Ausgangskonto, "
                          "Gegenkonto) VALUES(1, 1, -1, 1190000, 1000000, '1000', '4930')");
    Abfrage h(db(), JournalSql(7001));
    ASSERT_TRUE(h.Naechste());
    EXPECT_EQ(vb::CCur(h.Wert("Habenbetrag")), C("119"));
    EXPECT_EQ(vb::CStr(h.Wert("HabenKto")), "1000");
    EXPECT_EQ(vb::CLng(h.Wert("LfdNrHistorie")), 1);
}

struct Saldofall {
    const char* name;
    const char* konto;
    double von, bis;
    bool ohnePeriode;
    const char* erwartet[6];  // opening debit, credit, before debit, credit, period debit, credit
};

class KontoSaldo : public JournalSqlTest, public ::testing::WithParamInterface<Saldofall> {};

TEST_P(KontoSaldo, EroeffnungVorherUndImZeitraum) {
    const Saldofall& f = GetParam();
    // Opening balance of 1000 in 2024.
    dao::Recordset& rs = m.KontenwerteRecordset;
    rs.Seek("=", vb::Variant("1000"), vb::Variant(int16_t(2024)));
    ASSERT_FALSE(rs.NoMatch());
    rs.Edit();
    rs.SetzeWert("ABSoll", V("1000"));
    rs.SetzeWert("ABHaben", V("1"));
    rs.Update();

    std::array<vb::Currency, 6> r;
    // A value none of the cases expects, so an amount the function fails to set shows up, even
    // where 0 is due.
    for (auto& c : r) c = C("12345");
    const QString periode = "Belegdatum BETWEEN " + SqlDatum(vb::Variant::Datum(f.von)) + " AND " +
                            SqlDatum(vb::Variant::Datum(f.bis));
    KontoSaldoErmitteln(U(f.konto), f.von, f.bis, r[0], r[1], r[2], r[3], r[4], r[5], f.ohnePeriode,
                        "(" + KontoBedingung(U(f.konto)) + ")", periode);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r[static_cast<size_t>(i)], C(f.erwartet[i])) << i;
}

// For 1576 before May, booking 1 gives 19 and booking 3 gives 119, together 138. With ohnePeriode
// the part before the start is still summed, here 119 from 15 March, but the period stays at 0
// although booking 2 falls on its first day. The first and last day count, as the single-day case
// shows. In 2025 the opening balance is 0, and the bookings of 2024 do not count as earlier ones.
INSTANTIATE_TEST_SUITE_P(
    Zeitraum, KontoSaldo,
    ::testing::Values(
        Saldofall{"Maerz", "1000", D(2024, 3, 1), D(2024, 3, 31), false, {"1000", "1", "0", "0", "50", "119"}},
        Saldofall{"AbApril", "1000", D(2024, 4, 1), D(2024, 12, 31), false, {"1000", "1", "50", "119", "0", "0"}},
        Saldofall{"ZweiRollenVorher", "1576", D(2024, 5, 1), D(2024, 5, 31), false, {"0", "0", "138", "0", "0", "0"}},
        Saldofall{"OhnePeriode", "1000", D(2024, 3, 20), D(2024, 3, 31), true, {"1000", "1", "0", "119", "0", "0"}},
        Saldofall{"Hochkomma", "O'Brien", D(2024, 12, 31), D(2024, 12, 31), false, {"0", "0", "0", "0", "8", "0"}},
        Saldofall{"OhneKontenwerteZeile", "1000", D(2025, 1, 1), D(2025, 1, 31), false, {"0", "0", "0", "0", "0", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file from before the wider account indexes gets them, and its balances
// stay what they were.
TEST_F(JournalSqlTest, AeltereKontenindizesWerdenErsetzt) {
    dao::TableDef td = db().TableDefs("Journal");
    if (td.Indexes().Enthaelt("Ausgangskonto")) td.Indexes().Delete("Ausgangskonto");
    // Rebuilds the narrow index under the same name, so JournalIndizesAnlegen has to look at the
    // fields and not just at the name.
    dao::Index alt = td.CreateIndex("Ausgangskonto");
    alt.SetFields("+Ausgangskonto;+Belegdatum");
    td.Indexes().Append(alt);

    JournalIndizesAnlegen(db());
    dao::TableDef neu = db().TableDefs("Journal");
    EXPECT_EQ(neu.Indexes()("Ausgangskonto").FeldText(), "+Ausgangskonto;+Belegdatum;+EA;+Brutto;+Gegenkonto;+UStKonto");
    EXPECT_EQ(neu.Indexes()("UStKonto").FeldText(), "+UStKonto;+Belegdatum;+EA;+UStBetrag;+Ausgangskonto;+Gegenkonto");

    std::array<vb::Currency, 6> r;
    // The period starts on 16 March, so booking 1 of the 15th falls before it and booking 2 of the
    // 20th inside.
    KontoSaldoErmitteln("1000", D(2024, 3, 16), D(2024, 3, 31), r[0], r[1], r[2], r[3], r[4], r[5], false,
                        "(" + KontoBedingung("1000") + ")", "Belegdatum BETWEEN #03/16/2024# AND #03/31/2024#");
    EXPECT_EQ(r[3], C("119"));
    EXPECT_EQ(r[4], C("50"));
}

// The balance query sums by roles; it must give what kind 4 gives for the
// same rows, also for a side flag that is Null or not the usual -1.
TEST_F(JournalSqlTest, SaldoWieDieKontosumme) {
    for (const char* ea : {"NULL", "1", "-1", "0"}) {
        db().Execute(QString("UPDATE Journal SET EA = %1 WHERE LfdNr = 1").arg(ea), dao::dbFailOnError);
        for (const char* konto : {"1000", "4930", "1576", "8400"}) {
            SCOPED_TRACE(std::string(ea) + " " + konto);
            const QString periode = "Belegdatum BETWEEN #01/01/2024# AND #12/31/2024#";
            const QString bedingung = "(" + KontoBedingung(konto) + ")";
            Abfrage a(db(), JournalSql(4, konto) + " WHERE " + bedingung + " AND (" + periode + ")");
            ASSERT_TRUE(a.Naechste());
            // A sum can be Null, while the balance comes back as Currency and so as 0; both have
            // to count as equal.
            const auto betrag = [](const vb::Variant& v) { return v.istNull() ? vb::Currency() : vb::CCur(v); };
            std::array<vb::Currency, 6> r;
            KontoSaldoErmitteln(konto, D(2024, 1, 1), D(2024, 12, 31), r[0], r[1], r[2], r[3], r[4], r[5], false,
                                bedingung, periode);
            // The period covers the whole year, so the amounts to compare lie in the last two
            // results and nothing comes before.
            EXPECT_EQ(r[4], betrag(a.Wert("Sollbetrag")));
            EXPECT_EQ(r[5], betrag(a.Wert("Habenbetrag")));
        }
    }
}

}  // namespace
