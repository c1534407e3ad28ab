/*
 * Stores VAT code rows with SQL, loads them into the client's list and compares the whole list as
 * short strings. The list has ten places addressed by LfdNr, and a place without a row must stay
 * distinct from a code whose number is 0. Changes in the table show up only after
 * `UStKuerzelLaden` runs again, so each test loads after writing.
 */
#include "Verknuepfung.h"
#include "posting/UStKuerzel.h"

namespace {

using vb::Variant;

class UStKuerzel : public PostingTest {
protected:
    void zeile(dao::Database& d, int16_t lfdNr, const Variant& nr, const Variant& konto, const Variant& prozent) {
        d.SqliteAusfuehren("INSERT INTO \"" + d.schemaName().toUtf8() +
                               "\".UStKuerzel(LfdNr, Nr, UStKonto, UStProzent) VALUES(?1, ?2, ?3, ?4)",
                           {Variant(lfdNr), nr, konto, prozent});
    }
    // "Nr/Konto/Prozent" per entry, "-" for no number.
    std::vector<std::string> liste() {
        std::vector<std::string> l;
        for (size_t i = 0; i < m.UStKuerzelListe.size(); ++i) {
            const UStKuerzelEintrag& e = m.UStKuerzelListe[i];
            // Checks the position as well, because the string built below does not contain LfdNr.
            EXPECT_EQ(e.LfdNr, static_cast<int16_t>(i));
            l.push_back((e.Nr ? std::to_string(*e.Nr) : std::string("-")) + "/" + e.UStKonto.toStdString() + "/" +
                        vb::CStr(Variant(e.UStProzent)).toStdString());
        }
        return l;
    }
};

// An unused place: no number, an empty account and 0 percent.
const std::string leer = "-//0";

TEST_F(UStKuerzel, ZehnEintraegeNachLaufenderNummer) {
    UStKuerzelLaden();
    EXPECT_EQ(liste(), std::vector<std::string>(10, leer));

    zeile(db(), 0, Variant(int16_t(1)), Variant("1776"), Variant(C("19")));
    zeile(db(), 1, Variant(int16_t(2)), Variant("1771"), Variant(C("7")));
    // A Null account loads as empty text, and 5.5 is printed with a decimal comma, hence 9//5,5
    // below.
    zeile(db(), 5, Variant(int16_t(9)), Variant::Null(), Variant(C("5.5")));
    // LfdNr 10 lies past the last place, 9, so this row must not appear in the list.
    zeile(db(), 10, Variant(int16_t(4)), Variant("1775"), Variant(C("16")));
    UStKuerzelLaden();
    std::vector<std::string> erwartet(10, leer);
    erwartet[0] = "1/1776/19";
    erwartet[1] = "2/1771/7";
    erwartet[5] = "9//5,5";
    EXPECT_EQ(liste(), erwartet);

    db().SqliteAusfuehren("DELETE FROM UStKuerzel WHERE LfdNr = 1");
    // The second load must reset place 1, not keep the values from the first.
    UStKuerzelLaden();
    erwartet[1] = leer;
    EXPECT_EQ(liste(), erwartet);
}

TEST_F(UStKuerzel, FreieEintraegeSindKeinKuerzelNull) {
    // a missing slot before a code 0 stored later, and a row whose number is Null
    zeile(db(), 0, Variant(int16_t(1)), Variant("1776"), Variant(C("19")));
    // Only the number is missing here; account and percentage must still be loaded.
    zeile(db(), 3, Variant::Null(), Variant("1775"), Variant(C("16")));
    zeile(db(), 4, Variant(int16_t(0)), Variant("1000"), Variant(C("0")));
    UStKuerzelLaden();
    EXPECT_EQ(liste()[1], leer);
    EXPECT_EQ(liste()[3], "-/1775/16");
    // Places 1 to 3 have no number and come before the real code 0 in place 4. A search that took
    // a missing number for 0 would stop at place 1.
    const UStKuerzelEintrag* null = UStKuerzelSuchen(0);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->LfdNr, 4);
    EXPECT_EQ(null->UStKonto, "1000");
    ASSERT_NE(UStKuerzelSuchen(1), nullptr);
    EXPECT_EQ(UStKuerzelSuchen(1)->UStKonto, "1776");
    EXPECT_EQ(UStKuerzelSuchen(2), nullptr);

    db().SqliteAusfuehren("DELETE FROM UStKuerzel WHERE LfdNr = 4");
    UStKuerzelLaden();
    EXPECT_EQ(UStKuerzelSuchen(0), nullptr);
}

TEST_F(UStKuerzel, AuchBeiDirektverbindungAusDerMandantendatenbank) {
    ASSERT_TRUE(DirektverbindungEinrichten(daten));
    zeile(db(), 2, Variant(int16_t(3)), Variant("1576"), Variant(C("19")));
    // A decoy in the same place of the linked database: 8/9999/1 in the result would mean the
    // wrong database was read.
    zeile(m.DirektDatenbank, 2, Variant(int16_t(8)), Variant("9999"), Variant(C("1")));
    UStKuerzelLaden();
    EXPECT_EQ(liste()[2], "3/1576/19");
}

}  // namespace
