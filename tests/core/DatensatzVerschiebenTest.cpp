/*
 * Checks DatensatzVerschieben, which moves a record up or down by swapping contents with its
 * neighbour in index order while the two running numbers stay where they are. Each test gets a
 * fresh client 1 from the fixture, fills the tables by direct SQL, hands over a table recordset
 * with the bookmark of the row to move, and compares the whole table, read back as one string by a
 * separate query. The cases of a loop share one database, so a case starts from what the case
 * before it left.
 */
#include <gtest/gtest.h>

#include "core/DatensatzVerschieben.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Variant;

class Verschieben : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so db is let go before the data folder that holds
    // its file.
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    dao::Database db;

    // A failed ASSERT here keeps gtest from running the test body, so no test works on a client
    // that did not open.
    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        db = AktiverMandant().MandantDatenbank;
    }
    void vorlage(int nr, const char* text) {
        // The account is derived from the number the template starts with (3 gives K3), so it
        // shows afterwards whether the whole record moved or just its text.
        db.SqliteAusfuehren("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto) VALUES (?, ?, ?)",
                            {Variant(int16_t(nr)), Variant(text), Variant(QString("K%1").arg(nr))});
    }
    void dauerbuchung(int monat, int vorlage) {
        db.SqliteAusfuehren("INSERT INTO Dauerbuchungen (Monat, Tag, VorlagenNr) VALUES (?, 1, ?)",
                            {Variant(int16_t(monat)), Variant(int16_t(vorlage))});
    }
    // "Nr:Text" of every template in number order.
    std::string vorlagen() {
        // Every entry ends with a blank, the last one too, and the expected strings must carry it.
        std::string s;
        dao::Anweisung a(db, "SELECT Nr, Buchungstext, Ausgangskonto FROM Buchungsvorlagen ORDER BY Nr");
        while (a.Schritt())
            s += std::to_string(a.Spalte(0).ganzWert()) + ":" + a.Spalte(1).textWert().toStdString() + "/" +
                 a.Spalte(2).textWert().toStdString() + " ";
        return s;
    }
    // "Monat>Vorlage" of every standing booking.
    std::string dauerbuchungen() {
        std::string s;
        dao::Anweisung a(db, "SELECT Monat, VorlagenNr FROM Dauerbuchungen ORDER BY Monat");
        while (a.Schritt()) s += std::to_string(a.Spalte(0).ganzWert()) + ">" + std::to_string(a.Spalte(1).ganzWert()) + " ";
        return s;
    }
    dao::Recordset vorlagenListe() {
        dao::Recordset rs = db.OpenRecordset("Buchungsvorlagen", dao::dbOpenTable);
        // The index puts the records in number order, and that order decides which neighbour a
        // move swaps with.
        rs.Index("VorlagenNr");
        return rs;
    }
    dao::Lesezeichen zeileMit(dao::Recordset& rs, const char* feld, const Variant& wert) {
        // Moves the recordset's own position: to the match, or to the end when there is none.
        // Without a match the bookmark is empty, just like the one NichtsZuTun passes for the
        // new-record line, so a wrong number in a test looks like a move with nothing to do.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (vb::VergleichWert(rs.Wert(feld), wert) == 0) return rs.Bookmark();
        return {};
    }
};

TEST_F(Verschieben, Vorlagen) {
    const char* texte[] = {"Miete", "Strom", "Porto", "Telefon"};
    for (int nr = 1; nr <= 4; ++nr) vorlage(nr, texte[nr - 1]);
    // Template 3 is used in two months and 4 in one, so the renumbering must be a true exchange.
    // Changing all 3 to 4 and then all 4 to 3 would end in 1>3 2>3 3>3 instead of 1>4 2>3 3>4.
    for (auto [monat, v] : {std::pair{1, 3}, {2, 4}, {3, 3}, {4, 1}}) dauerbuchung(monat, v);
    const std::string anfang = vorlagen();

    struct Fall { int nr; bool hoch; bool getauscht; std::string danach; std::string dauer; };
    // The order matters: the second row undoes the first, the next two change nothing, and the
    // last one starts from the initial state again.
    const Fall faelle[] = {
        {3, false, true, "1:Miete/K1 2:Strom/K2 3:Telefon/K4 4:Porto/K3 ", "1>4 2>3 3>4 4>1 "},
        {4, true, true, anfang, "1>3 2>4 3>3 4>1 "},      // and back
        {1, true, false, anfang, "1>3 2>4 3>3 4>1 "},     // the first one up: nothing
        {4, false, false, anfang, "1>3 2>4 3>3 4>1 "},    // the last one down: nothing
        {2, true, true, "1:Strom/K2 2:Miete/K1 3:Porto/K3 4:Telefon/K4 ", "1>3 2>4 3>3 4>2 "},
    };
    for (const Fall& f : faelle) {
        dao::Recordset rs = vorlagenListe();
        const dao::Lesezeichen zeile = zeileMit(rs, "Nr", Variant(int16_t(f.nr)));
        // zeileMit has left the recordset on the row to move. Going to the second record makes the
        // position differ from it, at least for rows 1, 3 and 4, so the check below can tell a
        // restored position from a leftover one.
        rs.MoveFirst();
        rs.MoveNext();  // the caller's own position
        const dao::Lesezeichen vorher = rs.Bookmark();
        // The field name is given as "nr" although the column is Nr: its case must not matter.
        EXPECT_EQ(DatensatzVerschieben(rs, zeile, f.hoch, "nr", true, false), f.getauscht) << f.nr << f.hoch;
        EXPECT_EQ(rs.Bookmark(), vorher);
        rs.Close();
        EXPECT_EQ(vorlagen(), f.danach) << f.nr << f.hoch;
        EXPECT_EQ(dauerbuchungen(), f.dauer) << f.nr << f.hoch;
    }
    // Moves past either end are refused by the return value alone, without a message to the user.
    EXPECT_TRUE(oberflaeche.meldungen.empty());
}

TEST_F(Verschieben, NichtsZuTun) {
    vorlage(1, "Miete");
    dao::Recordset rs = vorlagenListe();
    dao::Lesezeichen eins = zeileMit(rs, "Nr", Variant(int16_t(1)));
    EXPECT_FALSE(DatensatzVerschieben(rs, eins, false, "Nr", true, false));  // a single record
    rs.Close();
    vorlage(2, "Strom");
    rs = vorlagenListe();
    // There are two records now, so it is the empty bookmark that prevents the move, not a missing
    // neighbour.
    EXPECT_FALSE(DatensatzVerschieben(rs, dao::Lesezeichen(), false, "Nr", true, false));  // the new-record line
    rs.Close();
    EXPECT_EQ(vorlagen(), "1:Miete/K1 2:Strom/K2 ");
}

// Account sheet: two bookings of one date swap everything but their running
// and voucher numbers; without that rule the voucher numbers move as well.
TEST_F(Verschieben, Belegtausch) {
    const double tag = vb::DateSerial(2024, 5, 2);
    const auto buchung = [&](int lfd, const char* beleg, const char* text, const char* brutto) {
        vb::Currency c;
        vb::Currency::ausText(brutto, c);
        db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Brutto, Gegenkonto) "
                            "VALUES (?, ?, ?, ?, ?, ?)",
                            {Variant(int32_t(lfd)), Variant::Datum(tag), Variant(beleg), Variant(text), Variant(c),
                             Variant(QString("G%1").arg(lfd))});
    };
    buchung(7, "A1", "Papier", "12.5");
    buchung(8, "A2", "Toner", "80");
    const auto journal = [&] {
        std::string s;
        dao::Anweisung a(db, "SELECT LfdNr, Belegnummer, Buchungstext, Brutto, Gegenkonto FROM Journal ORDER BY LfdNr");
        while (a.Schritt())
            s += std::to_string(a.Spalte(0).ganzWert()) + "|" + a.Spalte(1).textWert().toStdString() + "|" +
                 a.Spalte(2).textWert().toStdString() + "|" +
                 a.Spalte(3, dao::dbCurrency).currencyWert().toInvariantString().toStdString() + "|" +
                 a.Spalte(4).textWert().toStdString() + " ";
        return s;
    };
    struct Fall { bool belegnummer; std::string danach; };
    // The second case starts from the result of the first: 7 holds A1 with Toner, 8 holds A2 with
    // Papier. Swapping the voucher numbers too gives 7 A2 Papier and 8 A1 Toner.
    const Fall faelle[] = {
        {true, "7|A1|Toner|80|G8 8|A2|Papier|12.5|G7 "},
        {false, "7|A2|Papier|12.5|G7 8|A1|Toner|80|G8 "},  // the voucher numbers go along
    };
    for (const Fall& f : faelle) {
        dao::Recordset rs = db.OpenRecordset("Journal", dao::dbOpenTable);
        rs.Index("PrimaryKey");
        const dao::Lesezeichen zeile = zeileMit(rs, "LfdNr", Variant(int32_t(7)));
        EXPECT_TRUE(DatensatzVerschieben(rs, zeile, false, "LFDNR", false, f.belegnummer));
        rs.Close();
        EXPECT_EQ(journal(), f.danach);
    }
}

// A failure while writing the second record or renumbering leaves both
// records and the standing bookings as they were.
TEST_F(Verschieben, GanzOderGarNicht) {
    for (int nr = 1; nr <= 3; ++nr) vorlage(nr, nr == 1 ? "Miete" : nr == 2 ? "Strom" : "Porto");
    dauerbuchung(1, 2);
    dauerbuchung(2, 3);
    const std::string vorher = vorlagen();
    struct Fall { const char* stoerung; };
    // Template 2 moves down and swaps with 3. The first trigger aborts the write to the row that
    // keeps number 2; the second aborts when the standing booking of month 2 is to change from
    // template 3 to 2.
    const Fall faelle[] = {
        {"CREATE TRIGGER stoerung BEFORE UPDATE ON Buchungsvorlagen WHEN new.Nr = 2 "
         "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"},
        {"CREATE TRIGGER stoerung BEFORE UPDATE ON Dauerbuchungen WHEN new.VorlagenNr = 2 "
         "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"},
    };
    for (const Fall& f : faelle) {
        db.SqliteAusfuehren(f.stoerung);
        dao::Recordset rs = vorlagenListe();
        const dao::Lesezeichen zeile = zeileMit(rs, "Nr", Variant(int16_t(2)));
        EXPECT_FALSE(DatensatzVerschieben(rs, zeile, false, "Nr", true, false)) << f.stoerung;
        // The failed move must not leave the caller's recordset in the middle of an edit.
        EXPECT_EQ(rs.EditMode(), dao::dbEditNone);
        rs.Close();
        // Both cases create a trigger of the same name, so it has to go before the next round.
        db.SqliteAusfuehren("DROP TRIGGER stoerung");
        EXPECT_EQ(vorlagen(), vorher) << f.stoerung;
        EXPECT_EQ(dauerbuchungen(), "1>2 2>3 ") << f.stoerung;
        // A transaction left open would show here as a depth above 0, even if the data looked
        // right.
        EXPECT_EQ(AktiverMandant().Arbeitsbereich.Transaktionstiefe(), 0);
    }
}

}  // namespace
