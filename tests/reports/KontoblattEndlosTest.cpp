/*
 * Checks KontoblattEndlosAufbereiten, which turns accounts and their bookings into one continuous
 * table behind a grid. The fixture stores three accounts and three bookings and sets the period in
 * the global ReportEinstellung; aufbereiten() runs the preparation, and zeilen() reads the table
 * back as joined text. Columns are looked up by name in the grid and read by the same index in the
 * table, so both must have the same order. Tests that need another period or query change
 * ReportEinstellung before calling aufbereiten().
 */
#include "Reportmandant.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Druckhilfen.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "reports/KontoblattEndlos.h"
#include "reports/ReportEinstellungen.h"

using druckhilfen::U;

namespace {

class KontoblattEndlos : public Reportmandant {
protected:
    // Serial days 45323, 45352 and 45353 are 1 February, 1 March and 2 March 2024. Amounts are
    // stored in ten-thousandths: 1000000 is read back as 100, and the opening value 70000 as 7.
    void SetUp() override {
        Reportmandant::SetUp();
        gridHalter = std::make_unique<ui::TDBGrid>();
        // 1000 before 1200 (no bookings) before 4400; the bookings in February and March.
        db().SqliteAusfuehren(
            "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B'), ('1200', 'Bank', 'B'), "
            "('4400', 'Erlöse', 'E')");
        db().SqliteAusfuehren("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, ABHaben) VALUES ('1200', 2024, 70000, 0)");
        db().SqliteAusfuehren(
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
            "VALUES (1, 45323, 'B1', 'Feb', '1000', '4400', 0, 1000000, 1000000), "
            "(2, 45352, 'B2', 'Mrz', '1000', '4400', 0, 2000000, 2000000), "
            "(3, 45353, 'B3', 'Mrz2', '1000', '4400', 0, 500000, 500000)");
        ReportEinstellungen& re = ReportEinstellung;
        // The condition picks the bookings to list, while KontoblattVon separates earlier figures
        // from those of the period. Both have to name the same first day, or a booking would be
        // counted on the wrong side.
        re.KontoblattBedingung = U("Belegdatum BETWEEN #03-01-2024# AND #12-31-2024#");
        re.KontoblattSortierung = U("Belegdatum, Journal.LfdNr");
        re.KontoblattVon = vb::Variant::Datum(45352);  // 1 March: February counts before the period
        re.KontoblattBis = vb::Variant::Datum(45657);
        anzeige.hilfetexte.clear();
    }
    void TearDown() override {
        // The grid refers to tabelle, and as the later member tabelle is destroyed first.
        // Releasing the grid here keeps it from outliving its table.
        gridHalter.reset();
        Reportmandant::TearDown();
    }
    dao::Recordset konten(const QString& bedingung = U("True")) {
        // The order by account number decides the order of the rows the tests expect.
        return db().OpenRecordset(U("SELECT * FROM Konten WHERE ") + bedingung + U(" ORDER BY Konten.KontoNr"), dao::dbOpenDynaset);
    }
    bool aufbereiten(dao::Recordset rs, bool nurBebuchte, bool monatlich, std::vector<dao::Lesezeichen> lz = {}) {
        // A non-empty bookmark list also switches the selection on; with an empty one the whole
        // recordset is prepared.
        return KontoblattEndlosAufbereiten(rs, grid(), tabelle, !lz.empty(), lz, nurBebuchte, monatlich);
    }
    long spalte(const QString& name) {
        for (int i = 0; i < grid().Columns().Count(); ++i)
            if (grid().Columns(i).DataField() == name) return i;
        // An unknown name is recorded as a failure here, because the -1 alone would only show up
        // as a wrong cell.
        ADD_FAILURE() << "keine Spalte " << name.toStdString();
        return -1;
    }
    QString zelle(long zeile, const char* name) { return vb::CStr(tabelle.Value(zeile, spalte(U(name)))); }
    // One line per row: the named cells joined by "|".
    QStringList zeilen(std::initializer_list<const char*> namen) {
        QStringList r;
        // Dimension 1 counts the rows, dimension 2 the columns.
        for (long z = tabelle.LowerBound(1); z <= tabelle.UpperBound(1); ++z) {
            QStringList t;
            for (const char* n : namen) t << zelle(z, n);
            r << t.join(u'|');
        }
        return r;
    }
    std::unique_ptr<ui::TDBGrid> gridHalter;
    ui::TDBGrid& grid() { return *gridHalter; }
    ui::TabellenArray tabelle;
};

// For account 1000 the February booking gives 100 before the period, and 200 + 50 give 250 within
// it. These sums repeat in each row of the account. 4400 has the same amounts on the other side.
// 1200 has no bookings, so it gets one row with empty booking cells, its opening 7 and Leerzeile
// set.
TEST_F(KontoblattEndlos, SpaltenUndZeilen) {
    ASSERT_TRUE(aufbereiten(konten(), false, false));
    EXPECT_EQ(grid().Array(), &tabelle);
    // Account columns, the seven figures, then the bookings' columns.
    EXPECT_EQ(grid().Columns(0).DataField(), U("Konten.KontoNr"));
    struct Typ {
        const char* spalte;
        int typ;
    };
    for (const Typ& t : {Typ{"Konten.KontoNr", endlosspalte::Text}, Typ{"Kontoblatt.ABSoll", endlosspalte::Betrag},
                         Typ{"Kontoblatt.JVZNeuHaben", endlosspalte::Betrag}, Typ{"Kontoblatt.Leerzeile", endlosspalte::Wahrheit},
                         Typ{"Journal.Sollbetrag", endlosspalte::Betrag}, Typ{"Journal.BuchungText", endlosspalte::Text},
                         Typ{"Journal.Gegenkonten", endlosspalte::Text}, Typ{"Journal.LfdNr", endlosspalte::Zahl},
                         Typ{"Journal.Belegdatum", endlosspalte::Datum}, Typ{"Journal.EA", endlosspalte::Wahrheit}}) {
        SCOPED_TRACE(t.spalte);
        EXPECT_EQ(tabelle.DefaultColumnType(spalte(U(t.spalte))), t.typ);
    }
    const long leer = spalte(U("Kontoblatt.Leerzeile"));
    // Six places apart means seven adjacent figure columns, with Leerzeile as the last.
    EXPECT_EQ(spalte(U("Kontoblatt.ABSoll")), leer - 6);
    EXPECT_EQ(grid().Columns(int(leer) + 1).DataField(), U("Journal.Sollbetrag"));
    // The period holds two bookings of 1000 and 4400; February counts before it.
    EXPECT_EQ(zeilen({"Konten.KontoNr", "Journal.LfdNr", "Journal.Sollbetrag", "Journal.Habenbetrag", "Kontoblatt.ABSoll",
                      "Kontoblatt.JVZAltSoll", "Kontoblatt.JVZAltHaben", "Kontoblatt.JVZNeuSoll", "Kontoblatt.Leerzeile"}),
              (QStringList{U("1000|2|200|0|0|100|0|250|Falsch"), U("1000|3|50|0|0|100|0|250|Falsch"),
                           U("1200||||7|0|0|0|Wahr"), U("4400|2|0|200|0|0|100|0|Falsch"),
                           U("4400|3|0|50|0|0|100|0|Falsch")}));
    // The status text is shown during the work and cleared at the end.
    EXPECT_EQ(anzeige.hilfetexte, (std::vector<QString>{U("Endlosdruck wird aufbereitet..."), QString()}));

    // Restricted to accounts with bookings, 1200 disappears although it has an opening value.
    ASSERT_TRUE(aufbereiten(konten(), true, false));
    EXPECT_EQ(zeilen({"Konten.KontoNr", "Journal.LfdNr"}), (QStringList{U("1000|2"), U("1000|3"), U("4400|2"), U("4400|3")}));
}

// The first account without bookings: the booking columns are there all the same.
TEST_F(KontoblattEndlos, ErstesKontoOhneBuchungenUndAuswahl) {
    ASSERT_TRUE(aufbereiten(konten(U("KontoNr <> '1000'")), false, false));
    EXPECT_EQ(zeilen({"Konten.KontoNr", "Journal.LfdNr", "Journal.Buchungstext", "Kontoblatt.Leerzeile"}),
              (QStringList{U("1200|||Wahr"), U("4400|2|Mrz|Falsch"), U("4400|3|Mrz2|Falsch")}));

    dao::Recordset rs = konten();
    // The bookmark belongs to the current record, so 4400 has to be found first.
    rs.FindFirst(U("KontoNr = '4400'"));
    // The list starts with an empty bookmark, which must not add an account: only 4400 appears.
    ASSERT_TRUE(aufbereiten(rs, false, false, {dao::Lesezeichen(), rs.Bookmark()}));
    EXPECT_EQ(zeilen({"Konten.KontoNr", "Journal.LfdNr"}), (QStringList{U("4400|2"), U("4400|3")}));

    // Nothing to prepare: the columns without rows.
    ASSERT_TRUE(aufbereiten(konten(U("False")), false, false));
    EXPECT_EQ(tabelle.Count(1), 0);
    EXPECT_GT(tabelle.Count(2), 8);
}

TEST_F(KontoblattEndlos, NachMonatenGruppiert) {
    // The period now covers the whole year, so February appears as a row of its own.
    ReportEinstellung.KontoblattBedingung = U("Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#");
    ReportEinstellung.KontoblattSortierung = U("Year(Belegdatum), Month(Belegdatum)");
    ASSERT_TRUE(aufbereiten(konten(U("KontoNr = '1000'")), false, true));
    QStringList buchungsspalten;
    for (int i = spalte(U("Kontoblatt.Leerzeile")) + 1; i < grid().Columns().Count(); ++i)
        buchungsspalten << grid().Columns(i).DataField();
    // Grouping replaces the single bookings' columns: number, date and text are gone, and month
    // and year come first.
    EXPECT_EQ(buchungsspalten, (QStringList{U("Journal.Monat"), U("Journal.Jahr"), U("Journal.Sollbetrag"), U("Journal.Habenbetrag")}));
    // March is the sum of two bookings, 200 + 50. The month has two digits.
    EXPECT_EQ(zeilen({"Journal.Monat", "Journal.Jahr", "Journal.Sollbetrag"}), (QStringList{U("02|2024|100"), U("03|2024|250")}));
}

TEST_F(KontoblattEndlos, FehlendeAbfrageBeendetMitMeldung) {
    // The unknown column makes the booking query fail. The preparation stops at the first account,
    // so there is one message, not one per account.
    ReportEinstellung.KontoblattBedingung = U("Unbekannt = 1");
    EXPECT_FALSE(aufbereiten(konten(), false, false));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Die Buchungen des Kontos 1000 konnten nicht gelesen werden")));
    // After the failure the columns are in place, but no row is left.
    EXPECT_EQ(tabelle.Count(1), 0);
    EXPECT_GT(tabelle.Count(2), 8);
}

}  // namespace
