// Balances and amounts per side of the booking mask against the posting's own figures.

#include <QLabel>

#include "MaskenUmgebung.h"
#include "entry/MaskenSalden.h"
#include "posting/JournalSql.h"
#include "platform/ui/Grid.h"

namespace {

// The balance through the end of the day, as the account sheets count it.
vb::Currency bisTagesende(const QString& konto, double tag) {
    // Both date limits are tag + 1, so the bookings of the day itself already count as carried
    // forward. The result is opening balance plus carried Soll minus Haben; the period sums sP and
    // hP are not used.
    vb::Currency abS, abH, sV, hV, sP, hP;
    KontoSaldoErmitteln(konto, tag + 1, tag + 1, abS, abH, sV, hV, sP, hP, true, KontoBedingung(konto), QString());
    return abS - abH + sV - hV;
}

}  // namespace

// Account 1000 starts 2024 with 500 and then runs through 600, 560, 563, 570 and 581 in the order
// of date and voucher. The tests take their expected figures from this chain.
class MaskenSaldenTest : public MaskenTest {
protected:
    void SetUp() override {
        MaskenTest::SetUp();
        // An UPDATE needs an existing row: without values for 1000 in 2024 it would change nothing
        // and the balances would lack the 500.
        db().SqliteAusfuehren("UPDATE Kontenwerte SET ABSoll = ?, ABHaben = 0 WHERE KontoNr = '1000' AND Buchungsjahr = 2024",
                              {vb::Variant(C("500"))});
        ASSERT_TRUE(buchen("1000", "4400", false, "100", D(2024, 1, 10)));   // 1 receipt
        ASSERT_TRUE(buchen("1000", "4900", true, "40", D(2024, 1, 20)));     // 2 payment
        ASSERT_TRUE(buchen("1000", "4400", false, "7", D(2024, 3, 3)));      // 3, voucher B
        ASSERT_TRUE(buchen("1000", "4400", false, "3", D(2024, 3, 3)));      // 4, voucher A
        ASSERT_TRUE(buchen("4400", "1000", true, "11", D(2024, 5, 2)));      // 5 contra, payment: 1000 +11
        ASSERT_TRUE(buchen("1000", "1000", false, "5", D(2024, 5, 9)));      // 6 source and contra
        // The vouchers run against the running numbers: booking 4 gets A and booking 3 gets B on
        // the same day, so sorting by running number alone would give wrong balances.
        db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = 'B' WHERE LfdNr = 3", {});
        db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = 'A' WHERE LfdNr = 4", {});
    }
    // Builds the sort key of date, voucher and running number and passes the booking's own amount
    // already signed by position and direction, as Soll minus Haben.
    Saldenwerte saldo(int32_t lfdNr, double datum, const char* beleg, int position, bool ea, const char* betrag,
                      const QString& konto = QStringLiteral("1000")) {
        return SaldoVorUndNach(konto, {datum, QString::fromLatin1(beleg), lfdNr}, 2024, lfdNr,
                               Positionsbetrag(position, ea, V(betrag)));
    }
};

TEST_F(MaskenSaldenTest, VorsaldoUndNeusaldoJeBuchung) {
    struct Fall {
        int32_t lfdNr;
        double datum;
        const char* beleg;
        int position;
        bool ea;
        const char *betrag, *vor, *nach;
    };
    // A row's balance after is its balance before plus the signed amount, and the next row starts
    // there. The last row is a payment with 1000 as contra account, so its 11 is added: 570 + 11 =
    // 581.
    const Fall faelle[] = {
        {1, D(2024, 1, 10), "", 0, false, "100", "500", "600"},   // January: opening balance only
        {2, D(2024, 1, 20), "", 0, true, "40", "600", "560"},
        {4, D(2024, 3, 3), "A", 0, false, "3", "560", "563"},     // A sorts before B on the same day
        {3, D(2024, 3, 3), "B", 0, false, "7", "563", "570"},
        {5, D(2024, 5, 2), "", 1, true, "11", "570", "581"},      // as contra account
    };
    for (const Fall& f : faelle) {
        const Saldenwerte w = saldo(f.lfdNr, f.datum, f.beleg, f.position, f.ea, f.betrag);
        EXPECT_TRUE(w.vorhanden);
        EXPECT_EQ(w.vorsaldo, C(f.vor)) << f.lfdNr;
        EXPECT_EQ(w.neusaldo, C(f.nach)) << f.lfdNr;
    }
    // The last booking of a day ends where the posting's figures stand.
    EXPECT_EQ(saldo(3, D(2024, 3, 3), "B", 0, false, "7").neusaldo, bisTagesende(QStringLiteral("1000"), D(2024, 3, 3)));
    // Booking 2 is the last one of 20 January, so its new balance of 560 must match the end of
    // that day.
    EXPECT_EQ(saldo(2, D(2024, 1, 20), "", 0, true, "40").neusaldo, bisTagesende(QStringLiteral("1000"), D(2024, 1, 20)));
}

TEST_F(MaskenSaldenTest, KontoInZweiRollenZaehltJedeRolle) {
    // Booking 6 books 1000 in Soll and in Haben: nothing changes, as posting has it.
    ASSERT_TRUE(buchen("4400", "4900", false, "1", D(2024, 5, 20)));   // 7, later the same month
    // 570 after March, plus 11 from booking 5, plus 5 and minus 5 from booking 6, gives 581.
    const vb::Currency nachSechs = bisTagesende(QStringLiteral("1000"), D(2024, 5, 9));
    EXPECT_EQ(nachSechs, C("581"));
    // The share of May before booking 7 is 11 from booking 5 and 5 - 5 = 0 from booking 6.
    // Counting one role alone would give 16 or 6.
    EXPECT_EQ(MonatsanteilErmitteln(QStringLiteral("1000"), {D(2024, 5, 20), QString(), 7}, 2024, 7), C("11"));
}

TEST_F(MaskenSaldenTest, VerschobeneBuchungZaehltAmNeuenTag) {
    // The days are kept between calls: a booking moved to another day or
    // month counts where it now stands.
    const auto anteil = [](double tag) { return MonatsanteilErmitteln(QStringLiteral("1000"), {tag, QString(), 99}, 2024, 0); };
    // Bookings 3 and 4 are both on 3 March, 7 + 3 = 10. The running number 99 belongs to none of
    // the bookings set up here.
    EXPECT_EQ(anteil(D(2024, 3, 5)), C("10"));
    EXPECT_EQ(anteil(D(2024, 3, 20)), C("10"));
    // With booking 3 on 10 March, the 5th sees just the 3 of booking 4, while the 20th still sees
    // 10. A kept value for the old day would give 10 twice.
    db().SqliteAusfuehren("UPDATE Journal SET Belegdatum = ? WHERE LfdNr = 3", {vb::Variant::Datum(D(2024, 3, 10))});
    EXPECT_EQ(anteil(D(2024, 3, 5)), C("3"));
    EXPECT_EQ(anteil(D(2024, 3, 20)), C("10"));
    // Moved into April, its 7 has to leave March altogether.
    db().SqliteAusfuehren("UPDATE Journal SET Belegdatum = ? WHERE LfdNr = 3", {vb::Variant::Datum(D(2024, 4, 1))});
    EXPECT_EQ(anteil(D(2024, 3, 20)), C("3"));
}

TEST_F(MaskenSaldenTest, OhneKontenwerteNull) {
    // Without yearly values for the account, the result is marked as not vorhanden and stays zero:
    // the 100 passed in is not added. An empty account number is treated the same way.
    konto(QStringLiteral("1300"), "B", "Neu");
    const Saldenwerte w = saldo(1, D(2024, 1, 10), "", 0, false, "100", QStringLiteral("1300"));
    EXPECT_FALSE(w.vorhanden);
    EXPECT_EQ(w.neusaldo, vb::Currency());
    EXPECT_FALSE(saldo(1, D(2024, 1, 10), "", 0, false, "100", QString()).vorhanden);
}

// Slots 0 to 2 are the Soll side of source, contra and VAT account, slots 3 to 5 their Haben side.
// A receipt puts 119 in Soll against 100 + 19 in Haben; a payment mirrors this.
TEST(MaskenBetraege, SeitenJeRichtung) {
    const vb::Variant b(C("119")), u(C("19")), n(C("100"));
    const auto e = KontenbetraegeVerteilen(true, b, u, n);
    const auto a = KontenbetraegeVerteilen(false, b, u, n);
    const vb::Variant x;
    const std::array<vb::Variant, 6> einnahme{b, x, x, x, n, u};
    const std::array<vb::Variant, 6> ausgabe{x, n, u, b, x, x};
    for (size_t i = 0; i < 6; ++i) {
        // Unused slots must be empty and not zero, so emptiness is compared first and amounts are
        // read from filled slots.
        EXPECT_EQ(e[i].istEmpty(), einnahme[i].istEmpty()) << i;
        EXPECT_EQ(a[i].istEmpty(), ausgabe[i].istEmpty()) << i;
        if (!einnahme[i].istEmpty()) EXPECT_EQ(vb::CCur(e[i]), vb::CCur(einnahme[i])) << i;
        if (!ausgabe[i].istEmpty()) EXPECT_EQ(vb::CCur(a[i]), vb::CCur(ausgabe[i])) << i;
    }
    // Soll minus Haben per position and direction.
    EXPECT_EQ(Positionsbetrag(0, false, b), C("119"));
    EXPECT_EQ(Positionsbetrag(0, true, b), C("-119"));
    // Contra and VAT account stand on the side opposite to the source account, so their sign flips
    // for the same direction.
    EXPECT_EQ(Positionsbetrag(1, false, n), C("-100"));
    EXPECT_EQ(Positionsbetrag(1, true, n), C("100"));
    EXPECT_EQ(Positionsbetrag(2, false, u), C("-19"));
    EXPECT_EQ(Positionsbetrag(2, true, u), C("19"));
    EXPECT_EQ(Positionsbetrag(0, false, vb::Variant::Null()), vb::Currency());
}

TEST_F(MaskenSaldenTest, FensterZeigtSaldenUndTKonten) {
    Optionen().KontenSaldoAnzeige = true;
    m.Zahlenformate[1] = QStringLiteral("0.00");
    m.Zahlenformate[2] = QStringLiteral("0.00");
    // The second argument opens the mask on booking 3, the later of the two on 3 March.
    ASSERT_TRUE(oeffnen(0, 3));
    EXPECT_EQ(aktuelleLfdNr(), 3);
    EXPECT_EQ(fenster->Saldo[0]->text(), QStringLiteral("570,00"));
    // 4400: receipts 100, 3 and this 7 in Haben.
    EXPECT_EQ(fenster->Saldo[1]->text(), QStringLiteral("-110,00"));
    // In the T account table, row 0 is the balance before, row 1 this booking and row 2 the
    // balance after; column 1 is Soll and column 2 Haben. A balance fills one side, so the Soll
    // cell of 4400 stays empty.
    EXPECT_EQ(vb::CCur(fenster->TKontoTabellen[1].Value(2, 2)), C("110"));
    EXPECT_EQ(vb::CStr(fenster->TKontoTabellen[1].Value(2, 1)), QString());
    const ui::TabellenArray& t = fenster->TKontoTabellen[0];
    EXPECT_EQ(vb::CCur(t.Value(0, 1)), C("563"));
    EXPECT_EQ(vb::CCur(t.Value(1, 1)), C("7"));
    EXPECT_EQ(vb::CCur(t.Value(2, 1)), C("570"));
    EXPECT_EQ(fenster->TKonto[0]->Caption(), QStringLiteral("Ausgangs-Kto: 1000"));
    EXPECT_EQ(fenster->TKonto[1]->Caption(), QStringLiteral("Gegen-Kto: 4400"));
}

TEST_F(MaskenSaldenTest, BlaetternRechnetNeu) {
    Optionen().KontenSaldoAnzeige = true;
    m.Zahlenformate[1] = QStringLiteral("0.00");
    ASSERT_TRUE(oeffnen(0));
    EXPECT_EQ(fenster->Saldo[0]->text(), QStringLiteral("600,00"));
    // Moving the record must be enough to renew the balance: booking 1 shows 600, and the payment
    // of 40 in booking 2 brings it to 560.
    ASSERT_TRUE(fenster->Data1->MoveNext());
    QApplication::processEvents();
    EXPECT_EQ(aktuelleLfdNr(), 2);
    EXPECT_EQ(fenster->Saldo[0]->text(), QStringLiteral("560,00"));
}
