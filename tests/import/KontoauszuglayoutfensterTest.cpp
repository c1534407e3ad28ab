// A delimited statement through the import window: the format chosen in
// the list, the statement columns as the grid shows them, the reading
// report under the table, and the posting of what was read or its refusal.

#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "ImportUmgebung.h"
#include "import/KontoauszugBuchen.h"
#include "import/Kontoauszugleser.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Dateilisten.h"
#include "platform/vb/Format.h"

namespace {

// Opens the window on a file written by the test, with format, account and word list stored as
// settings beforehand.
class LayoutfensterTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        KontoauszugleserEinrichten();
        // Written before lesen() opens the window, so format 0 is already the stored choice when
        // the file is read.
        EinstellungSchreiben("KontoauszugImportformat", "0");
        EinstellungSchreiben("KontoauszugImportKonto0", "1200");
        // Entries are separated by CR, each with account, search word and booking text. "Miete" in
        // the purpose gives account 4400 and the text "Mieteinnahme". The entry for "Strom" has an
        // empty third part, so account 4900 is set and the row keeps the text from the statement.
        EinstellungSchreiben("KontoauszugWortliste", "4400=Miete=Mieteinnahme\r4900=Strom=\r", true);
    }
    // Writes the statement and reads it through the window. An already open window is used again,
    // so a test may call this more than once.
    Importfenster& lesen(const QByteArray& inhalt) {
        {
            // The block closes the file before the window reads it; without it the content could
            // still sit in the buffer. The check below is an EXPECT because a fatal assertion is
            // not possible in a function that returns a value.
            QFile f(daten->pfad("auszug.csv"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        Importfenster& f = fenster ? *fenster : oeffnen();
        // A window that was already open may have listed the folder before the file existed, so
        // the list is refreshed before the name is selected.
        f.File1->Refresh();
        f.File1->setFileName("auszug.csv");
        f.KontoauszugEinlesen();
        return f;
    }
    // Counts in the database itself, independently of what the posting reports about its own work.
    long anzahl() {
        dao::Recordset rs = db().OpenRecordset("SELECT COUNT(*) AS n FROM Journal", dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert("n"));
    }
    // Here the account comes first, so "Betrag" is the ninth of eleven fields, and format 0 still
    // has to accept the header.
    static QByteArray kopf() {
        return "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
               "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer\";\"BLZ\";\"Betrag\";\"Waehrung\";\"Info\"\r\n";
    }
};

}  // namespace

TEST_F(LayoutfensterTest, SparkassenDateiLesenUndBuchen) {
    Importfenster& f = lesen(kopf() +
                             "\"DE1\";\"05.03\";\"05.03.24\";\"GUTSCHRIFT\";\"Miete März\";\"Anna Müller\";\"DE2\";\"BIC\";"
                             "\"850,00\";\"EUR\";\"\"\r\n"
                             "\"DE1\";\"06.03\";\"06.03.24\";\"LASTSCHRIFT\";\"Strom; Abschlag\";\"Stadtwerke\";\"DE3\";\"BIC\";"
                             "\"-119,00\";\"EUR\";\"\"\r\n");
    KontoauszugZustand& z = f.Zustand;
    // Ends the test before cells of rows that do not exist are looked at.
    ASSERT_EQ(z.Zeilenanzahl, 2);
    EXPECT_EQ(f.Lesebericht->text(), "2 Zeilen gelesen");
    // The header's fields are the statement columns; "Betrag" is an amount.
    ui::Column& betrag = f.TDBGrid1->Columns(ErsteAuszugsspalte + 8);
    EXPECT_EQ(betrag.Caption(), "Betrag");
    EXPECT_EQ(betrag.Alignment(), ui::dbgRight);
    EXPECT_EQ(f.TDBGrid1->Columns(ErsteAuszugsspalte + 5).Caption(), "Beguenstigter/Zahlungspflichtiger");
    EXPECT_EQ(zelle(z.Importtabelle, 1, SpalteGegKto), "4400");
    EXPECT_EQ(zelle(z.Importtabelle, 1, SpalteText), "Mieteinnahme");
    EXPECT_EQ(zelle(z.Importtabelle, 2, SpalteGegKto), "4900");
    // Name and purpose are joined with a space, and the semicolon inside the quotes has not split
    // the purpose.
    EXPECT_EQ(zelle(z.Importtabelle, 2, SpalteText), "Stadtwerke Strom; Abschlag");
    Kontoauszugbuchung e;
    ASSERT_TRUE(KontoauszugBuchen(f, &e));
    EXPECT_EQ(e.erzeugt, 2);
    EXPECT_EQ(anzahl(), 2);
}

TEST_F(LayoutfensterTest, UnerkannteKopfzeileWirdNichtGebucht) {
    // Another bank's file: the amount's field is named otherwise.
    Importfenster& f = lesen("\"Buchungstag\";\"Valuta\";\"Text\";\"Zweck\";\"Name\";\"Konto\";\"BLZ\";\"Saldo\";\"Betrag\"\r\n"
                             "\"05.03.2024\";\"05.03.24\";\"GUTSCHRIFT\";\"Miete\";\"Anna\";\"1\";\"2\";\"5.000,00\";\"850,00\"\r\n");
    ASSERT_EQ(f.Zustand.Zeilenanzahl, 1);
    // The row is still read and shown. The eighth field is the balance of 5.000,00 here and the
    // amount of 850,00 is the ninth, which is why the report names the field.
    EXPECT_EQ(f.Lesebericht->text(),
              "1 Zeilen gelesen; Kopfzeile nicht erkannt (Feld 8 der Zeile 1 ist nicht \"Betrag\")");
    // Drops messages from opening and reading, so the single one expected below comes from the
    // posting.
    schirm->meldungen.clear();
    Kontoauszugbuchung e;
    EXPECT_FALSE(KontoauszugBuchen(f, &e));
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.contains("Kopfzeile nicht erkannt")) << schirm->meldungen[0].text.toStdString();
    // The refusal has to come before anything is written: not even the readable row may reach the
    // journal.
    EXPECT_EQ(anzahl(), 0);
}
