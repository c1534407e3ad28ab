// The collective voucher: per pair of financial and counter or VAT account
// the net debit or credit of the period, in a scratch table of each window.
#include <QComboBox>

#include "ListenfensterUmgebung.h"
#include "lists/Sammelbeleg.h"

namespace {

class SammelbelegTest : public ListenfensterTest {
protected:
    int32_t lfd = 0;
    void buchung(const char* ausgang, const char* gegen, const char* ust, bool ea, const char* netto, const char* steuer,
                 double datum) {
        Buchung b{++lfd, ea, V("1"), V(netto), V(steuer), K(ausgang), K(gegen), K(ust), datum};
        dao::Recordset rs = journal();
        rs.AddNew();
        setzen(rs, b);
        rs.Update();
    }
    // Rows as "Ausgang|Gegen|Bezeichnung|Soll|Haben".
    std::vector<QString> reihen(const Sammelbelegdaten& s) {
        std::vector<QString> r;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM ") + s.Quelle() + QStringLiteral(" ORDER BY Ausgangskonto, Gegenkonto"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            auto t = [&](const char* f) { return vb::alsText(rs.Wert(U(f))).value_or(QString()); };
            r.push_back(QStringList{t("Ausgangskonto"), t("Gegenkonto"), t("Bezeichnung"), betrag(rs.Wert("Soll")),
                                    betrag(rs.Wert("Haben"))}
                            .join(u'|'));
        }
        return r;
    }
};

}  // namespace

TEST_F(SammelbelegTest, PaareDesZeitraums) {
    konto(U("4930"), "A", "Bürobedarf");
    konto(U("1576"), "S", "Vorsteuer");
    buchung("1000", "4930", "1576", true, "100", "19", D(2024, 3, 5));   // payment with VAT
    buchung("1000", "4400", nullptr, false, "200", nullptr, D(2024, 3, 31)); // receipt, last day of March
    buchung("1000", "6000", nullptr, true, "50", nullptr, D(2024, 3, 6));  // cancels out
    buchung("1000", "6000", nullptr, false, "50", nullptr, D(2024, 3, 7));
    buchung("1200", "9999", nullptr, true, "300", nullptr, D(2024, 3, 8)); // not in the chart
    buchung("1200", "9999", nullptr, false, "100", nullptr, D(2024, 3, 8));
    buchung("1200", nullptr, "1576", true, "10", "2", D(2024, 3, 9));     // only the VAT
    buchung(nullptr, "4930", nullptr, true, "7", nullptr, D(2024, 3, 9));  // nothing
    buchung("1000", "4400", nullptr, false, "1", nullptr, D(2024, 4, 1));  // outside
    // pairs compare as the key does: "a1" and "A1" are one pair
    buchung("1300", "a1", nullptr, true, "5", nullptr, D(2024, 3, 10));
    buchung("1300", "A1", nullptr, true, "6", nullptr, D(2024, 3, 10));
    Sammelbelegdaten s;
    vb::ErrObjekt f;
    ASSERT_TRUE(s.Ermitteln(D(2024, 3, 1), D(2024, 3, 31), f)) << f.Description.toStdString();
    EXPECT_EQ(reihen(s), (std::vector<QString>{U("1000|1576|Vorsteuer|19|Null"), U("1000|4400|Erlöse|Null|200"),
                                               U("1000|4930|Bürobedarf|100|Null"), U("1200|1576|Vorsteuer|2|Null"),
                                               U("1200|9999||200|Null"), U("1300|a1||11|Null")}));
    // a period without bookings: empty, also after a run with rows
    ASSERT_TRUE(s.Ermitteln(D(2024, 7, 1), D(2024, 9, 30), f));
    EXPECT_TRUE(reihen(s).empty());
}

TEST_F(SammelbelegTest, JedesFensterBehaeltSeinErgebnis) {
    buchung("1000", "4400", nullptr, false, "200", nullptr, D(2024, 1, 5));
    buchung("1000", "4400", nullptr, false, "70", nullptr, D(2024, 2, 5));
    StammTabellen* a = oeffnen(911);
    StammTabellen* b = oeffnen(911);
    a->Combo1[0]->setCurrentIndex(1);  // January
    b->Combo1[0]->setCurrentIndex(2);  // February
    a->DatenSelektieren();
    b->DatenSelektieren();
    a->Data1->Recordset().Requery();
    ASSERT_EQ(zeilen(a), 1);
    ASSERT_EQ(zeilen(b), 1);
    dao::Recordset ra = a->Data1->Recordset().Clone();
    ra.MoveFirst();
    EXPECT_EQ(betrag(ra.Wert("Haben")), betrag("200"));
    dao::Recordset rb = b->Data1->Recordset().Clone();
    rb.MoveFirst();
    EXPECT_EQ(betrag(rb.Wert("Haben")), betrag("70"));
    EXPECT_TRUE(a->liste.Gesamtabfrage.contains(U(" IN '")));
    EXPECT_NE(a->liste.Gesamtabfrage, b->liste.Gesamtabfrage);
}
