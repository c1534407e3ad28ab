/*
 * Posts the rows of the standing-order list to the journal and checks what is left behind in the
 * journal, the account totals and the due entries. The tests first run selektieren to fill the
 * table, then pass row numbers to DauerbuchungenBuchen, which works from the table's cells and
 * marks the entries it has booked. Some tests change a cell or an entry between the two steps to
 * stand for a refused row, an error or a booking made elsewhere. The result object carries the
 * counts that the closing message is made from.
 */
#include "Dauerbuchungsumgebung.h"
#include "core/Einstellungen.h"
#include "platform/vb/Format.h"
#include "lists/Dauerbuchungenbuchen.h"
#include "posting/Belegnummernkreise.h"

namespace {

// Two templates and three due entries: template 1 on 15 January and 15 March, template 2 on 10
// February. By date this gives rows 1 to 3 as 1, 2, 1.
class DauerbuchenTest : public DauerbuchungsUmgebung<> {
protected:
    void SetUp() override {
        DauerbuchungsUmgebung::SetUp();
        vorlage(1, true, "119", "1200", "6300");
        // Template 2 pays where template 1 receives, and with "N" its journal row shows 100 in the
        // currency amount instead of 119.
        vorlage(2, true, "119", "1000", "4400", true, "Zahlung", "N");
        faellig(1, 1, 15);
        faellig(2, 2, 10);
        faellig(1, 3, 15);
        oeffnen(802);
        fenster.von = datum(1, 1);
        fenster.bis = datum(12, 31);
    }

    // Table rows count from 1, as the posting expects them.
    std::vector<long> alle() {
        std::vector<long> z;
        for (long r = 1; r <= zeilen(); ++r) z.push_back(r);
        return z;
    }
    Dauerbuchungsergebnis buchen(const std::vector<long>& z) { return DauerbuchungenBuchen(tabelle(), z, fenster.startbeleg); }
    // Counts the entries still due; a booked one has Status -1.
    int offen() {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM Dauerbuchungen WHERE Status = 0");
        a.Schritt();
        return static_cast<int>(vb::CLng(a.Spalte(0)));
    }
    // Journal rows as "LfdNr|Datum|Beleg|Ausgang|Gegen|Brutto|Netto|EA|Währungsbetrag|Art|Kst|Währung".
    std::vector<QString> journalText() {
        std::vector<QString> r;
        dao::Recordset rs = db().OpenRecordset(
            "SELECT * FROM Journal ORDER BY LfdNr", dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            // Null is written as "-", so a booking without a voucher number can be told from one
            // with an empty text.
            auto t = [&](const char* f) { return vb::alsText(rs.Wert(U(f))).value_or(QStringLiteral("-")); };
            r.push_back(QStringList{t("LfdNr"), vb::Format(rs.Wert("Belegdatum"), QStringLiteral("dd.mm.")), t("Belegnummer"),
                                    t("Ausgangskonto"), t("Gegenkonto"), betrag(rs.Wert("Brutto")),
                                    betrag(rs.Wert("Netto")), t("EA"), betrag(rs.Wert(U("Währungsbetrag"))),
                                    t("Buchungsart"), t("Kostenstelle"), t("Währung")}
                            .join(u'|'));
        }
        return r;
    }
};

}  // namespace

TEST_F(DauerbuchenTest, ZeilenWerdenBuchungenMitIhrerBuchung) {
    struct Fall {
        const char* start;
        std::vector<const char*> journal;
        const char* hoechste;
    };
    const Fall faelle[] = {
        {"",
         {"1|15.01.|-|1200|6300|119|100|Falsch|119|DA|7|EUR", "2|10.02.|-|1000|4400|119|100|Wahr|100|DA|7|EUR",
          "3|15.03.|-|1200|6300|119|100|Falsch|119|DA|7|EUR"},
         ""},
        // "99" to "101": the highest compares as a number
        {"99",
         {"1|15.01.|99|1200|6300|119|100|Falsch|119|DA|7|EUR", "2|10.02.|100|1000|4400|119|100|Wahr|100|DA|7|EUR",
          "3|15.03.|101|1200|6300|119|100|Falsch|119|DA|7|EUR"},
         "101"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.start);
        // The cases share one database. Without emptying the journal and the totals and setting
        // the entries due again, the second case would find nothing to list.
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        db().SqliteAusfuehren("UPDATE Dauerbuchungen SET Status = 0");
        fenster.startbeleg = U(f.start);
        selektieren();
        ASSERT_EQ(zeilen(), 3);
        const Dauerbuchungsergebnis e = buchen(alle());
        ASSERT_FALSE(e.abgebrochen) << e.fehler.Description.toStdString();
        EXPECT_EQ(e.erzeugt, 3);
        EXPECT_EQ(e.fehlerhaft + e.gesperrt + e.bereitsGebucht, 0);
        // Compared as text, "99" would rank above "101"; with no start number the result is empty.
        EXPECT_EQ(e.hoechsteNummer, U(f.hoechste));
        std::vector<QString> soll;
        for (const char* z : f.journal) soll.push_back(U(z));
        EXPECT_EQ(journalText(), soll);
        EXPECT_EQ(offen(), 0);
        // posted as the booking mask posts: receipts debit the Ausgangskonto, the payment credits it
        EXPECT_EQ(vb::CCur(*wert(U("1200"), 2024, SollSpalte(1))), C("119"));
        EXPECT_EQ(vb::CCur(*wert(U("1200"), 2024, SollSpalte(3))), C("119"));
        // 119 gross splits into 100 net and 19 tax. The tax on 1576 stands on the same side as the
        // net amount, opposite the gross amount.
        EXPECT_EQ(vb::CCur(*wert(U("6300"), 2024, HabenSpalte(1))), C("100"));
        EXPECT_EQ(vb::CCur(*wert(U("1000"), 2024, HabenSpalte(2))), C("119"));
        EXPECT_EQ(vb::CCur(*wert(U("4400"), 2024, SollSpalte(2))), C("100"));
        EXPECT_EQ(vb::CCur(*wert(U("1576"), 2024, HabenSpalte(1))), C("19"));
        EXPECT_EQ(vb::CCur(*wert(U("1576"), 2024, SollSpalte(2))), C("19"));
        // booked entries are no longer due
        selektieren();
        EXPECT_EQ(zeilen(), 0);
    }
}

TEST_F(DauerbuchenTest, GesperrterMonatUndAbgelehnteBuchungBleibenFaellig) {
    // The twelve flags stand for the months, and the second one locks February, which holds row 2.
    ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;1;0;0;0;0;0;0;0;0;0;0;")));
    selektieren();
    ASSERT_EQ(zeilen(), 3);
    // a row without a voucher date is refused by the posting
    tabelle().SetValue(3, 0, vb::Variant());
    const Dauerbuchungsergebnis e = buchen(alle());
    ASSERT_FALSE(e.abgebrochen) << e.fehler.Description.toStdString();
    EXPECT_EQ(e.erzeugt, 1);
    // Row 2 counts as locked and row 3 as faulty. Neither stops the run: row 1 is posted and stays
    // posted.
    EXPECT_EQ(e.gesperrt + e.fehlerhaft, 2);
    EXPECT_EQ(e.fehlerhaft, 1);
    EXPECT_FALSE(e.buchungsfehler.isEmpty());
    EXPECT_EQ(journalZeilen(), 1);
    // Both rows that were not posted remain due, so they appear again in the next selection.
    EXPECT_EQ(offen(), 2);
    const QString meldung = DauerbuchungsMeldung(U("Dauerbuchungen 2024"), e);
    EXPECT_TRUE(meldung.startsWith(U("Automatische Buchungen: Dauerbuchungen 2024\r\rErzeugte Buchungen: 1\r"
                                     "Fehlerhafte Buchungen: 1\rNicht gebucht wegen aktiviertem Monatsabschluss: ")));
}

// Unlike a refused row, a database error ends the whole run: row 1 had no fault of its own, yet
// its journal row, totals and mark are taken back together.
TEST_F(DauerbuchenTest, FehlerMittendrinNimmtAllesZurueck) {
    fenster.startbeleg = U("100");
    selektieren();
    // The totals are recorded before posting so that the rollback can be checked against them.
    const Summen vorher = kontenwerte();
    // row 2's text does not fit the journal's field
    tabelle().SetValue(2, 2, vb::Variant(QString(300, u'x')));
    const Dauerbuchungsergebnis e = buchen(alle());
    EXPECT_TRUE(e.abgebrochen);
    EXPECT_NE(e.fehler.Number, 0);
    EXPECT_EQ(e.erzeugt, 0);
    // With nothing posted, the highest number is the start number again, not 101 or 102.
    EXPECT_EQ(e.hoechsteNummer, U("100"));
    EXPECT_EQ(journalZeilen(), 0);
    EXPECT_EQ(kontenwerte(), vorher);
    EXPECT_EQ(offen(), 3);
}

TEST_F(DauerbuchenTest, InzwischenGebuchtWirdNichtDoppeltGebucht) {
    selektieren();
    ASSERT_EQ(zeilen(), 3);
    // another window or station booked the first entry after this list was made
    db().SqliteAusfuehren("UPDATE Dauerbuchungen SET Status = -1 WHERE VorlagenNr = 1 AND Monat = 1");
    const Dauerbuchungsergebnis e = buchen(alle());
    ASSERT_FALSE(e.abgebrochen);
    EXPECT_EQ(e.erzeugt, 2);
    EXPECT_EQ(e.bereitsGebucht, 1);
    EXPECT_EQ(journalZeilen(), 2);
    EXPECT_TRUE(DauerbuchungsMeldung(U("x"), e).contains(U("inzwischen anderweitig gebucht: 1")));
    // the same rows once more: nothing is booked twice
    const Dauerbuchungsergebnis zweites = buchen(alle());
    EXPECT_EQ(zweites.erzeugt, 0);
    // The table is unchanged and still holds all three rows; two were booked by the first call and
    // one before it.
    EXPECT_EQ(zweites.bereitsGebucht, 3);
    EXPECT_EQ(journalZeilen(), 2);
}

// April has 30 days, so the entries for the 30th and the 31st both show 30 April. The date cannot
// tell them apart, so the mark has to be set by the entry's own month and day.
TEST_F(DauerbuchenTest, EinunddreissigsterAprilTrifftGenauSeinenEintrag) {
    db().SqliteAusfuehren("DELETE FROM Dauerbuchungen");
    faellig(1, 4, 31);
    faellig(1, 4, 30);
    faellig(1, 5, 1);
    fenster.von = datum(4, 30);
    fenster.bis = datum(4, 30);
    selektieren();
    ASSERT_EQ(zeilen(), 2);  // both dated on the 30th
    const Dauerbuchungsergebnis e = buchen({1});
    EXPECT_EQ(e.erzeugt, 1);
    // The order of two rows with equal dates is left open, so the test reads from row 1 which
    // entry it posted.
    const int monat = vb::CInt(zelle(1, 16)), tag = vb::CInt(zelle(1, 17));
    dao::Recordset rs = db().OpenRecordset("SELECT Monat, Tag, Status FROM Dauerbuchungen ORDER BY Monat, Tag",
                                           dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const bool gebucht = vb::CBool(rs.Wert("Status"));
        // Checks both directions: the posted entry is marked, and the other April entry and 1 May
        // are not.
        EXPECT_EQ(gebucht, vb::CInt(rs.Wert("Monat")) == monat && vb::CInt(rs.Wert("Tag")) == tag)
            << vb::CInt(rs.Wert("Monat")) << "/" << vb::CInt(rs.Wert("Tag"));
    }
}

TEST_F(DauerbuchenTest, DoppelteBelegnummernUndZuruecksetzen) {
    selektieren();
    tabelle().SetValue(1, 1, vb::Variant(U("0010")));
    tabelle().SetValue(2, 1, vb::Variant(U("10")));
    // Numbers are compared by value, so "0010" and "10" collide, and the later one is reported.
    EXPECT_EQ(DoppelteBelegnummer(tabelle(), alle()), U("10"));
    // Row 3 has no number, since no start number was set, and an empty cell is no duplicate.
    EXPECT_TRUE(DoppelteBelegnummer(tabelle(), {1, 3}).isEmpty());
    ASSERT_EQ(buchen({1, 3}).erzeugt, 2);
    EXPECT_EQ(offen(), 1);
    vb::ErrObjekt f;
    // Resetting makes booked entries due again: two were booked and one was open, so all three are
    // open afterwards.
    EXPECT_TRUE(DauerbuchungenZuruecksetzen(f));
    EXPECT_EQ(offen(), 3);
}
