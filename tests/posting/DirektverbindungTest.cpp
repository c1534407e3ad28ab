// The journal views and the value check while the client works on a linked
// Morbek database: its journal and split lines count, the client's own
// journal does not.

#include "PostingUmgebung.h"
#include "Verknuepfung.h"
#include "core/Einstellungen.h"
#include "core/Schema.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "posting/KontenwertePruefung.h"

namespace {

// Fixture with a client linked to a second database. The linked journal holds one posted booking
// and one split booking whose lines are left unposted, so the value check has a known difference
// to find.
class Direktverbindung : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        const QString pfad = daten.pfad("MORBEK.MDB");
        MorbekDatenbankAnlegen(pfad);
        ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", pfad));
        // The path has to be in the settings before the client is opened, because opening is what
        // sets up the link that the next line checks.
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ASSERT_TRUE(m.Direktverbindung);
        anzeige.meldungen.clear();

        // In the client's own journal: a booking the views must not see.
        db().SqliteAusfuehren("INSERT INTO " + db().schemaName().toUtf8() + ".Journal(LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto) "
                              "VALUES(9, ?, -1, 990000, 990000, '1000', '4930')",
                              {vb::Variant::Datum(D(2024, 3, 3))});

        dao::Database& mb = m.DirektDatenbank;
        const QByteArray j = mb.schemaName().toUtf8() + ".";
        // A plain booking, posted: 4930 debit 100 in March.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Netto, UStBetrag, Ausgangskonto, "
                            "Gegenkonto, UStKonto, Splittbuchung) VALUES(1, ?, -1, 1190000, 1000000, 190000, '1000', "
                            "'4930', '1576', 0)",
                            {vb::Variant::Datum(D(2024, 3, 15))});
        // Slot 2 carries the new state of a booking and slot 1 stays unused, as there is no
        // earlier state. The amounts repeat the row above: 1190000 is 119, made up of 100 net and
        // 19 tax.
        BuchungsWerteFeld w;
        w[2] = slot({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)});
        ASSERT_TRUE(BuchungswerteVerbuchen(w, true));
        // A split booking: 30 of it on 4930 in April, 20 on 6000.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Ausgangskonto, Splittbuchung) "
                            "VALUES(2, ?, -1, 500000, '1000', -1)",
                            {vb::Variant::Datum(D(2024, 4, 2))});
        mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben, Buchungstext) "
                            "VALUES(2, '4930', 300000, 0, 'Teil A')");
        mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben, Buchungstext) "
                            "VALUES(2, '6000', 200000, 0, 'Teil B')");
    }

    // Needs an existing 4930 row for 2024, which the posting in SetUp provides. A failed assertion
    // leaves this helper but not the test that called it.
    void kontenwert(const char* spalte, const char* betrag) {
        dao::Recordset& rs = m.KontenwerteRecordset;
        rs.Seek("=", K("4930"), vb::Variant(int16_t(2024)));
        ASSERT_FALSE(rs.NoMatch());
        rs.Edit();
        rs.SetzeWert(U(spalte), V(betrag));
        rs.Update();
    }
};

TEST_F(Direktverbindung, PruefungZaehltSplittzeilenDerVerknuepftenDatenbank) {
    QString fehler;
    // April has 30 in the linked split line and 0 in the totals, so that month is reported. March
    // agrees at 100; counting the client's own booking of 99 would add a second error.
    KontenwertePruefen("4930", 2024, false, fehler);
    EXPECT_EQ(fehler, U("Fehler beim Sollwert im 4.Geschäftsmonat!   Kontowert:0,00  Journalwert: 30,00\r"));
    kontenwert("Monat04Soll", "30");
    KontenwertePruefen("4930", 2024, false, fehler);
    EXPECT_EQ(fehler, "");
}

TEST_F(Direktverbindung, JournalSichtenLesenDieVerknuepfteDatenbank) {
    // The split booking yields one row for each of its lines, so two bookings give three rows.
    // Booking 9 from the client's own journal must not appear.
    Abfrage zeilen(BuchungsDatenbank(), JournalSql(2) + " ORDER BY Journal.LfdNr, Splittbuchungen.KontoNr");
    const auto text = [](const vb::Variant& v) { return v.istNull() ? QString() : vb::CStr(v); };
    QStringList soll;
    while (zeilen.Naechste())
        soll << text(zeilen.Wert("SollKto")) + "=" + text(zeilen.Wert("Sollbetrag")) + " " + text(zeilen.Wert("BuchungText"));
    EXPECT_EQ(soll, QStringList({"4930=100 ", "4930=30 Teil A", "6000=20 Teil B"}));

    // Plain bookings are picked by their accounts and split bookings by the account of the line.
    // That gives 100 + 30 = 130 for 4930, and the 20 on 6000 stays out.
    Abfrage summe(BuchungsDatenbank(), JournalSql(4, "4930") + " WHERE (NOT Splittbuchung AND (" + KontoBedingung("4930") +
                                           ")) OR Splittbuchungen.KontoNr = '4930'");
    ASSERT_TRUE(summe.Naechste());
    EXPECT_EQ(vb::CCur(summe.Wert("Sollbetrag")), C("130"));
    EXPECT_EQ(vb::CCur(summe.Wert("Habenbetrag")), C("0"));
}

}  // namespace
