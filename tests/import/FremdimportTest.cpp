// The import run on a client: conversions, the journal's defaults and
// numbers, the rows it refuses, the runs it rolls back whole.

#include <QFile>
#include <gtest/gtest.h>

#include "FremdUmgebung.h"
#include "common/Kindprozess.h"
#include "common/Zweitstation.h"
#include "core/Einstellungen.h"
#include "platform/dao/fremd/Dbase.h"

using namespace fremdtest;
using vb::Variant;

namespace {

// Each test writes a small source file or opens a database source, ties target fields to source
// fields in an import order, and runs ImportDurchführen against the client database. The checks
// then take two sides: the returned result with its counts, message and commit flag, and the rows
// that the tables hold afterwards. Runs that end early are compared with the state before them,
// since an import either commits as a whole or leaves nothing. Hooks for reading and progress, and
// a second process, bring about failures at a chosen row. An assignment reads target = source, so
// the left names belong to Journal and the right ones to the header line.
const QStringList journalZuweisungen = {
    "Belegdatum = Datum", "Belegnummer = Beleg", "Ausgangskonto = Konto", "Gegenkonto = Gegen",
    "Brutto = Brutto",    "Netto = Netto",       "Rechenart = Art",       "Buchungstext = Text"};
// The order of these names fixes the field numbers quoted in messages: Brutto is field 5 and Text
// is field 8. Moving a name breaks the expected texts in KurzeZeilenUndUnlesbareDateien as well as
// the data rows.
const QString journalKopf = QStringLiteral("Datum;Beleg;Konto;Gegen;Brutto;Netto;Art;Text");

}  // namespace

// The same order runs twice against one database. A duplicate key is no failure of the run: the
// second pass still commits, with two rows processed and none imported.
TEST_F(FremdimportTest, KontenZweimalImportiert) {
    const QString pfad = datei("konten.txt", zeilen({"KontoNr;Bezeichnung", "8400;Erlöse 19 %", "8300;Erlöse 7 %"}));
    const Fremdimportauftrag a = textAuftrag(pfad, "Konten", {"KontoNr = KontoNr", "Bezeichnung = Bezeichnung"});
    Fremdimportergebnis e = ImportDurchführen(a);
    EXPECT_TRUE(e.festgeschrieben);
    // The parts of the message are separated by a bare carriage return, not by a line feed.
    EXPECT_EQ(e.meldung, QStringLiteral("Bearbeitete Datensätze: 2\rImportierte Datensätze: 2"));
    EXPECT_EQ(text(wert("SELECT Bezeichnung FROM Konten WHERE KontoNr = '8400'")), QStringLiteral("Erlöse 19 %"));
    // The accounts exist now: read, refused, counted.
    e = ImportDurchführen(a);
    EXPECT_TRUE(e.festgeschrieben);
    EXPECT_EQ(e.meldung, QStringLiteral("Bearbeitete Datensätze: 2\rImportierte Datensätze: 0"));
    EXPECT_FALSE(e.reorganisiert);
}

// Each value converted by its target field's type, German style.
TEST_F(FremdimportTest, UmwandlungNachFeldtyp) {
    // The two rows differ on purpose: the first has surrounding blanks, a time of day and an empty
    // price, the second a short date, a price and a negative stock.
    const QString pfad = datei("artikel.txt", zeilen({"Nr;Name;USt;Datum;Preis;Bestand;Text",
                                                      "1;  Kasse und Bank;2,5;15.03.2024 10:30;;1,5;  lang  ",
                                                      "2;Zwei;3,5;1.2.2024;12,34;-2;x"}));
    Fremdimportauftrag a = textAuftrag(pfad, "Artikel",
                                       {"Nr = Nr", "Suchname = Name", "UStKuerzel = USt", "LetztesUmsatzDatum = Datum",
                                        "Brutto = Preis", "Bestand = Bestand", "Text = Text"});
    ASSERT_TRUE(ImportDurchführen(a).festgeschrieben);
    // Sorting by Nr makes the first record the file's first data row, so the checks before and
    // after MoveNext can rely on it.
    dao::Recordset rs = db().OpenRecordset("SELECT * FROM Artikel ORDER BY Nr", dao::dbOpenSnapshot);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(text(rs.Wert("Suchname")), QStringLiteral("Kasse und Bank"));
    // The target is a 16-bit integer and halves go to the even neighbour: 2,5 becomes 2 here, and
    // 3,5 becomes 4 in the second row. Rounding halves up would give 3 and 4, so both values are
    // needed to tell the rules apart.
    EXPECT_TRUE(rs.Wert("UStKuerzel").identisch(Variant(int16_t(2))));
    // The source says 15.03.2024 10:30, but the stored value equals the bare day, so the time of
    // day is dropped.
    EXPECT_DOUBLE_EQ(rs.Wert("LetztesUmsatzDatum").doubleWert(), vb::DateSerial(2024, 3, 15));
    // An empty source field is stored as Null, not as an amount of zero.
    EXPECT_TRUE(rs.Wert("Brutto").istNull());
    EXPECT_FLOAT_EQ(vb::CSng(rs.Wert("Bestand")), 1.5f);
    EXPECT_EQ(text(rs.Wert("Text")), QStringLiteral("lang"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Wert("UStKuerzel").identisch(Variant(int16_t(4))));
    // The raw value of a Currency counts ten-thousandths, so 12,34 is 123400. Comparing with
    // identisch checks the type along with the amount.
    EXPECT_TRUE(rs.Wert("Brutto").identisch(Variant(vb::Currency::ausRoh(123400))));

    // A Text field of size 10 takes ten characters, then loses its blanks.
    const QString konten = datei("k.txt", zeilen({"KontoNr;Auto", "9000;  Kasse und Bank"}));
    ASSERT_TRUE(ImportDurchführen(textAuftrag(konten, "Konten", {"KontoNr = KontoNr", "AutomatikUST = Auto"})).festgeschrieben);
    // The two leading blanks count towards the ten characters: blank, blank and "Kasse un" fill
    // the field, and only then are the blanks removed. Trimming first would leave "Kasse und"
    // instead.
    EXPECT_EQ(text(wert("SELECT AutomatikUST FROM Konten WHERE KontoNr = '9000'")), QStringLiteral("Kasse un"));

    // Truth values: numbers and the words the platform knows.
    const QString kunden = datei("kd.txt", zeilen({"Nr;Pflicht", "1;Wahr", "2;0", "3;-1", "4;"}));
    ASSERT_TRUE(ImportDurchführen(textAuftrag(kunden, "Kunden", {"Nr = Nr", "UStPflichtig = Pflicht"})).festgeschrieben);
    EXPECT_TRUE(wert("SELECT UStPflichtig FROM Kunden WHERE Nr = 1").identisch(Variant(true)));
    EXPECT_TRUE(wert("SELECT UStPflichtig FROM Kunden WHERE Nr = 2").identisch(Variant(false)));
    // A number other than zero counts as true, so -1 gives the same result as the word Wahr.
    EXPECT_TRUE(wert("SELECT UStPflichtig FROM Kunden WHERE Nr = 3").identisch(Variant(true)));
}

// Covers what the import fills in by itself when no assignment supplies it: the running number,
// the currency with its rate and unit, the currency amount and the history mark.
TEST_F(FremdimportTest, JournalVorgabenNummernUndWaehrungsbetrag) {
    // Gross and net differ by VAT: the counter accounts carry a VAT key.
    sql("UPDATE Konten SET AutomatikUST = '1776' WHERE KontoNr = '4400'");
    sql("UPDATE Konten SET AutomatikUST = '1576' WHERE KontoNr = '4900'");
    // The highest number in use is 41.
    sql("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, Brutto, Netto, EA) "
        "VALUES (41, #01-10-2024#, '1000', '4400', 100, 100, False)");
    // The main currency is trimmed because it is compared below with the text stored in the
    // journal rows.
    const QString hw = AktiverMandant().Hauptwährung.trimmed();
    // The second row has no usable date and is refused. It takes no running number either: the
    // five good rows get 42 to 46 without a gap.
    const QString pfad = datei("journal.txt", zeilen({journalKopf,
                                                      "05.01.2024;1;1000;4400;119;100;B;Brutto B",
                                                      "kein Datum;2;1000;4400;1;1;B;ohne Datum",
                                                      "06.01.2024;3;1000;4400;119;100;U;Umsatz U",
                                                      "07.01.2024;4;1200;4900;50;42;N;Netto N",
                                                      "08.01.2024;5;1200;4900;60;50;S;Netto S",
                                                      "09.01.2024;6;1200;4900;70;70;;leer"}));
    Fremdimportergebnis e = ImportDurchführen(textAuftrag(pfad, "Journal", journalZuweisungen));
    ASSERT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
    EXPECT_EQ(e.bearbeitet, 6);
    EXPECT_EQ(e.importiert, 5);
    EXPECT_TRUE(e.reorganisiert);
    // Amounts are in ten-thousandths. Art B and U take the gross amount, 119 as 1190000; N and S
    // take the net amount, 42 as 420000 and 50 as 500000. The row with an empty Art has 70 for
    // both, so it shows that an amount is set, but not which of the two was used.
    struct Fall {
        int lfd;
        const char* text;
        int64_t betrag;
    } faelle[] = {{42, "Brutto B", 1190000}, {43, "Umsatz U", 1190000}, {44, "Netto N", 420000},
                  {45, "Netto S", 500000},   {46, "leer", 700000}};
    for (const Fall& f : faelle) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = %1").arg(f.lfd),
                                               dao::dbOpenSnapshot);
        // Stops at the first missing number, because reading fields from an empty recordset would
        // tell nothing about the case.
        ASSERT_FALSE(rs.Eof()) << f.lfd;
        EXPECT_EQ(text(rs.Wert("Buchungstext")), QString::fromUtf8(f.text));
        EXPECT_TRUE(rs.Wert("Währungsbetrag").identisch(Variant(vb::Currency::ausRoh(f.betrag)))) << f.text;
        EXPECT_EQ(text(rs.Wert("Währung")), hw);
        EXPECT_DOUBLE_EQ(vb::CDbl(rs.Wert("Währungkurs")), 1.0);
        EXPECT_DOUBLE_EQ(vb::CDbl(rs.Wert("Währungseinheit")), 1.0);
        EXPECT_TRUE(rs.Wert("HistorieVorhanden").identisch(Variant(false)));
    }
    // The row inserted beforehand plus the five imported ones.
    EXPECT_EQ(anzahl("Journal"), 6);
    summenStimmen();
}

TEST_F(FremdimportTest, JournalAndereWaehrungUndGesperrterMonat) {
    // The setting holds one entry per month, each ended by a semicolon. The 1 in third place locks
    // March and leaves February and April open.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;1;0;0;0;0;0;0;0;0;0;"));
    // One row for each matter: a currency of its own in February, a date in the locked month, and
    // a Neubuchung mark set to true in April.
    const QString pfad =
        datei("journal.txt", zeilen({"Datum;Konto;Gegen;Brutto;Netto;Waehrung;Neu",
                                     "10.02.2024;1000;4400;10;10;USD;",
                                     "10.03.2024;1000;4400;20;20;;",  // March is locked
                                     "10.04.2024;1000;4400;30;30;;Wahr"}));
    Fremdimportergebnis e = ImportDurchführen(
        textAuftrag(pfad, "Journal",
                    {"Belegdatum = Datum", "Ausgangskonto = Konto", "Gegenkonto = Gegen", "Brutto = Brutto",
                     "Netto = Netto", "Währung = Waehrung", "Neubuchung = Neu"}));
    ASSERT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
    EXPECT_EQ(e.bearbeitet, 3);
    // Only the March row is missing from the count; a locked month refuses the row and does not
    // abort the run.
    EXPECT_EQ(e.importiert, 2);
    // Date literals in SQL put the month first, so #03-10-2024# is 10 March and not 3 October.
    EXPECT_EQ(anzahl("Journal", "Belegdatum = #03-10-2024#"), 0);
    // The currency amount is filled in only for the main currency. A row that names USD keeps Null
    // there, as the file gives no amount in that currency.
    EXPECT_TRUE(wert("SELECT Währungsbetrag FROM Journal WHERE Währung = 'USD'").istNull());
    // The assigned placeholder mark is cleared, so the reposting keeps the row.
    EXPECT_EQ(anzahl("Journal", "Belegdatum = #04-10-2024#"), 1);
    EXPECT_TRUE(wert("SELECT Neubuchung FROM Journal WHERE Belegdatum = #04-10-2024#").identisch(Variant(false)));
    summenStimmen();
}

// Rows passed over for a date that is none or a locked month are counted
// and the first of each named, so that the user finds them in the file.
TEST_F(FremdimportTest, UebergangeneZeilenWerdenGenannt) {
    // March is locked again, so that one file can hold both kinds of refusal.
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;0;1;0;0;0;0;0;0;0;0;0;"));
    const QString pfad = datei("journal.txt", zeilen({journalKopf, "05.01.2024;1;1000;4400;10;10;B;gut",
                                                      "31.02.2024;2;1000;4400;10;10;B;kein Tag",
                                                      "10.03.2024;3;1000;4400;10;10;B;gesperrt",
                                                      "30.02.2024;4;1000;4400;10;10;B;auch keiner",
                                                      ";5;1000;4400;10;10;B;ohne Datum",
                                                      "06.01.2024;6;1000;4400;10;10;B;gut"}));
    const Fremdimportergebnis e = ImportDurchführen(textAuftrag(pfad, "Journal", journalZuweisungen));
    ASSERT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
    EXPECT_EQ(e.meldung, QStringLiteral("Bearbeitete Datensätze: 6\rImportierte Datensätze: 2\r\r"
                                        "Ohne gültiges Belegdatum nicht übernommen: 2, zuerst Zeile 3 (\"31.02.2024\")\r"
                                        "Im gesperrten Monat nicht übernommen: 1, zuerst Zeile 4"));
    EXPECT_EQ(anzahl("Journal"), 2);
    EXPECT_EQ(anzahl("Journal", "Buchungstext = 'gut'"), 2);
    summenStimmen();
}

// Runs that end before their end change nothing at all.
TEST_F(FremdimportTest, AbgebrocheneLaeufeAendernNichts) {
    sql("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, Brutto, Netto, EA) "
        "VALUES (1, #01-10-2024#, '1000', '4400', 100, 100, False)");
    // One good import comes first, so the snapshot below shows the accounts as a finished run
    // leaves them. Any later difference then stems from an aborted run.
    ASSERT_TRUE(ImportDurchführen(textAuftrag(datei("eins.txt", zeilen({journalKopf, "02.01.2024;1;1000;4400;5;5;B;x"})),
                                              "Journal", journalZuweisungen))
                    .festgeschrieben);
    // Must be taken after the good import and before the first failing one; the cases below
    // compare with these two values.
    const Summen vorher = kontenwerte();
    const long zeilenVorher = anzahl("Journal");

    QStringList viele = {journalKopf};
    for (int i = 1; i <= 20; ++i)
        viele << QStringLiteral("03.01.2024;%1;1000;4400;%2;10;B;Zeile").arg(i).arg(i == 16 ? QStringLiteral("12,3,4")
                                                                                         : QStringLiteral("10"));
    const QString betrag = datei("betrag.txt", zeilen(viele));
    const QString offen = datei("offen.txt", QByteArray("Datum;Beleg;Konto;Gegen;Brutto;Netto;Art;Text\r\n"
                                                       "04.01.2024;1;1000;4400;1;1;B;gut\r\n"
                                                       "04.01.2024;2;1000;4400;1;1;B;\"offen bis zum Ende\r\n"));
    struct Fall {
        const char* was;
        QString pfad;
        bool anfuehrung;
        QString grund;
    } faelle[] = {
        {"Betrag 12,3,4", betrag, false,
         QStringLiteral("Zeile 17, Feld Brutto: Der Wert \"12,3,4\" lässt sich nicht in den Feldtyp umwandeln.")},
        {"Ende im Anführungszeichen", offen, true,
         QStringLiteral("Fehler beim Lesen der Textdatei: Die Datei endet in einem Feld in Anführungszeichen, das in "
                        "Zeile 3 beginnt")},
    };
    for (const Fall& f : faelle) {
        Fremdimportauftrag a = textAuftrag(f.pfad, "Journal", journalZuweisungen);
        // Quoting is set per case, since an open quote ends the run only while quoting is on; with
        // it off the character is plain text.
        a.text.anfuehrung = f.anfuehrung;
        const Fremdimportergebnis e = ImportDurchführen(a);
        EXPECT_FALSE(e.festgeschrieben) << f.was;
        EXPECT_EQ(e.meldung, QStringLiteral("Der Import wurde abgebrochen, es wurden keine Daten importiert.\r\r") + f.grund)
            << f.was;
        EXPECT_EQ(anzahl("Journal"), zeilenVorher) << f.was;
        // The account values are checked besides the row count, because a run could remove its
        // journal rows and still leave changed totals behind.
        EXPECT_EQ(kontenwerte(), vorher) << f.was;
    }

    // A sparse file of 200 MB is refused before it is read.
    const QString gross = quellen.filePath("gross.txt");
    {
        // The inner block closes the file before the import opens it, so that the header and the
        // new size are in place by then.
        QFile g(gross);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(zeilen({journalKopf}));
        // Resizing extends the file without writing its content. The message shows this size as
        // 200,0 MB, so a megabyte is 1024 * 1024 bytes there.
        ASSERT_TRUE(g.resize(200LL * 1024 * 1024));
    }
    // The order is built from the small file and only its path is exchanged, which leaves the size
    // as the reason for the refusal.
    Fremdimportauftrag a = textAuftrag(betrag, "Journal", journalZuweisungen);
    a.pfad = gross;
    const Fremdimportergebnis e = ImportDurchführen(a);
    EXPECT_FALSE(e.festgeschrieben);
    EXPECT_TRUE(e.meldung.contains(QStringLiteral("200,0 MB"))) << e.meldung.toStdString();
    // The message gives the limit next to the actual size, with a decimal comma.
    EXPECT_TRUE(e.meldung.contains(QStringLiteral("100,0 MB")));
    EXPECT_EQ(anzahl("Journal"), zeilenVorher);
    summenStimmen();
}

// A read error in the middle of a long file: nothing of its first half stays.
TEST_F(FremdimportTest, LesefehlerInDerMitte) {
    QByteArray b = "Nr;Name\r\n";
    for (int i = 1; i <= 100000; ++i) b += QByteArray::number(i) + ";Kunde " + QByteArray::number(i) + "\r\n";
    const QString pfad = datei("kunden.txt", b);
    // The hook is asked with the line number, and returning false makes the reading of that line
    // fail. It belongs to the class Textquelle and not to the order.
    Textquelle::Lesehaken = [](long zeile) { return zeile != 50002; };  // data line 50,001
    const Fremdimportergebnis e = ImportDurchführen(textAuftrag(pfad, "Kunden", {"Nr = Nr", "Suchname = Name"}));
    EXPECT_FALSE(e.festgeschrieben);
    EXPECT_EQ(e.bearbeitet, 50000);
    EXPECT_TRUE(e.meldung.endsWith(QStringLiteral("Fehler beim Lesen der Textdatei: Lesefehler in Zeile 50002")))
        << e.meldung.toStdString();
    // The table was empty before, so a single remaining row would show that the first 50000 were
    // not rolled back.
    EXPECT_EQ(anzahl("Kunden"), 0);
}

// A second real process changes the file while the run is at its middle row.
TEST_F(FremdimportTest, DateiWaehrendDesLaufsGeaendert) {
    QStringList l = {journalKopf};
    for (int i = 1; i <= 10; ++i) l << QStringLiteral("05.01.2024;%1;1000;4400;10;10;B;x").arg(i);
    const QString pfad = datei("journal.txt", zeilen(l));
    // The child waits for a word from the parent, appends one valid row and closes the file before
    // it reports. When the parent hears the answer, the change is already written.
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        k.warten();
        QFile f(pfad);
        if (f.open(QIODevice::Append)) f.write("06.01.2024;99;1000;4400;1;1;B;neu\r\n");
        f.close();
        k.melden("geaendert");
    });
    Fremdimportauftrag a = textAuftrag(pfad, "Journal", journalZuweisungen);
    // The callback runs inside the import and blocks it at row 5 until the child has answered. The
    // change therefore falls between the fifth row and the end of the run without any waiting by
    // time.
    a.fortschritt = [&](long bearbeitet, int) {
        if (bearbeitet != 5) return;
        kind.sagen("los");
        EXPECT_EQ(kind.hoeren(), "geaendert");
    };
    const Fremdimportergebnis e = ImportDurchführen(a);
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_FALSE(e.festgeschrieben);
    // The ten original rows are all valid, so the changed file is the only ground for the abort.
    EXPECT_TRUE(e.meldung.endsWith(QStringLiteral("Die Importdatei wurde während des Imports geändert.")));
    EXPECT_EQ(anzahl("Journal"), 0);
    summenStimmen();
}

// The reposting of a journal import needs the client alone; other imports do not.
TEST_F(FremdimportTest, ZweiteStationHaeltDenMandanten) {
    Kindprozess station = ZweiteStation(db().Name(), true);
    // Waiting for this word makes sure that the station has the database open before the import
    // tries to get it alone.
    ASSERT_EQ(station.hoeren(), "offen");
    const QString journal = datei("j.txt", zeilen({journalKopf, "05.01.2024;1;1000;4400;10;10;B;x"}));
    Fremdimportergebnis e = ImportDurchführen(textAuftrag(journal, "Journal", journalZuweisungen));
    EXPECT_FALSE(e.festgeschrieben);
    // This reason is looked for among the messages shown on the screen, not in the result's own
    // message.
    EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Die Buchungs-Reorganisation kann nur durchgeführt werden")));
    EXPECT_EQ(anzahl("Journal"), 0);
    const QString konten = datei("k.txt", zeilen({"KontoNr;Bezeichnung", "7000;Neu"}));
    // The station still holds the client here; it is told to end only after this import.
    e = ImportDurchführen(textAuftrag(konten, "Konten", {"KontoNr = KontoNr", "Bezeichnung = Bezeichnung"}));
    EXPECT_TRUE(e.festgeschrieben);
    EXPECT_EQ(e.importiert, 1);
    station.sagen("ende");
    EXPECT_EQ(station.hoeren(), "zu");
}

// Unknown target or source fields are listed before anything runs.
TEST_F(FremdimportTest, UnbekannteFelderVerhindernDenLauf) {
    const QString pfad = datei("k.txt", zeilen({"KontoNr;Bezeichnung", "7000;Neu"}));
    // The first assignment is valid, the second names an unknown target field and the third an
    // unknown source field.
    const Fremdimportergebnis e = ImportDurchführen(
        textAuftrag(pfad, "Konten", {"KontoNr = KontoNr", "Gibtsnicht = Bezeichnung", "Bezeichnung = Fehlt"}));
    EXPECT_FALSE(e.festgeschrieben);
    // The blank line before and after the list shows that exactly the two faulty assignments are
    // named and the valid one is not.
    EXPECT_TRUE(e.meldung.contains(QStringLiteral("\r\rGibtsnicht = Bezeichnung\rBezeichnung = Fehlt\r\r")))
        << e.meldung.toStdString();
    EXPECT_EQ(anzahl("Konten", "KontoNr = '7000'"), 0);
}

// A database source of four records reports 25, 50, 75 and 100; an empty
// table reads nothing.
TEST_F(FremdimportTest, DatenbankquelleProzenteUndLeereTabelle) {
    // A field is given by name, type, length and, for PREIS, two decimals. The third record has an
    // empty price.
    DbaseAufbau a;
    a.felder = {{"NR", 'N', 5}, {"NAME", 'C', 20}, {"PREIS", 'N', 10, 2}};
    a.saetze = {{"1", "Eins", "1.50"}, {"2", "Zwei", "2"}, {"3", "Drei", ""}, {"4", "Vier", "4.25"}};
    datei("ARTIKEL.DBF", DbaseBauen(a));
    // Clearing the records but keeping the fields gives a second table of the same structure with
    // nothing in it.
    a.saetze.clear();
    datei("LEER.DBF", DbaseBauen(a));
    // For dBase the folder is the database and each DBF file in it a table. It is opened shared
    // and read-only.
    dao::Database quelle = dao::DBEngine::OpenDatabase(quellen.path(), false, true, QStringLiteral("DBase III;"));
    Fremdimportauftrag auftrag;
    auftrag.art = Quellart::Dbase;
    // The table is asked for in lower case although the file is named ARTIKEL.DBF, so the lookup
    // must not depend on case.
    auftrag.quelldaten = quelle.OpenRecordset(QStringLiteral("artikel.dbf"), dao::dbOpenDynaset, dao::dbReadOnly);
    auftrag.zieltabelle = QStringLiteral("Artikel");
    auftrag.zuweisungen = {"Nr = NR", "Suchname = NAME", "Brutto = PREIS"};
    std::vector<int> prozente;
    // Collects the percentage, the callback's second value. With four records each one adds a
    // quarter.
    auftrag.fortschritt = [&](long, int p) { prozente.push_back(p); };
    Fremdimportergebnis e = ImportDurchführen(auftrag);
    EXPECT_TRUE(e.festgeschrieben);
    EXPECT_EQ(prozente, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(e.importiert, 4);
    // The dBase number is written with a decimal point: 4.25 becomes 42500 ten-thousandths, with
    // no German comma involved.
    EXPECT_TRUE(wert("SELECT Brutto FROM Artikel WHERE Nr = 4").identisch(Variant(vb::Currency::ausRoh(42500))));

    // The order is reused and only its records are exchanged. With none to read there is no total
    // to take a percentage of, and the run still commits to a normal message with two zeros.
    auftrag.quelldaten = quelle.OpenRecordset(QStringLiteral("LEER.DBF"), dao::dbOpenDynaset, dao::dbReadOnly);
    e = ImportDurchführen(auftrag);
    EXPECT_EQ(e.meldung, QStringLiteral("Bearbeitete Datensätze: 0\rImportierte Datensätze: 0"));
    quelle.Close();
}

// Access sources: the user tables of a Jet file; a client file of our own.
TEST_F(FremdimportTest, AccessQuellen) {
    dao::Database nwind =
        dao::DBEngine::OpenDatabase(QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/nwind.mdb"), false, true);
    // Opens a table whose name contains an umlaut; this part checks only that its fields can be
    // read and imports nothing.
    dao::Recordset umsaetze = nwind.OpenRecordset(QStringLiteral("Umsätze"), dao::dbOpenDynaset, dao::dbReadOnly);
    EXPECT_GT(umsaetze.Fields().Count(), 3);
    nwind.Close();

    dao::Database datum =
        dao::DBEngine::OpenDatabase(QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/DateTestDatabase.mdb"), false, true);
    Fremdimportauftrag a;
    a.art = Quellart::Access;
    a.quelldaten = datum.OpenRecordset(QStringLiteral("DateTest"), dao::dbOpenDynaset, dao::dbReadOnly);
    a.zieltabelle = QStringLiteral("Artikel");
    a.zuweisungen = {"Nr = IDCol", "LetztesUmsatzDatum = DateTimeCol"};
    const Fremdimportergebnis e = ImportDurchführen(a);
    ASSERT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
    EXPECT_GT(e.importiert, 0);
    // Rows with Null are left out, because the check below needs a number for each date.
    dao::Recordset rs = db().OpenRecordset("SELECT LetztesUmsatzDatum FROM Artikel WHERE LetztesUmsatzDatum IS NOT NULL",
                                           dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const double d = rs.Wert(0).doubleWert();
        // The whole part of a date value is the day and the fraction the time, so a value equal to
        // its floor has no time of day.
        EXPECT_EQ(d, std::floor(d));
    }
    datum.Close();
}

// Without an assignment to Belegdatum no journal row is valid: read, not
// stored, no reposting.
TEST_F(FremdimportTest, JournalOhneBelegdatum) {
    const QString pfad = datei("j.txt", zeilen({journalKopf, "05.01.2024;1;1000;4400;10;10;B;x"}));
    // The file does hold a valid date, but no assignment leads it to Belegdatum. What counts is
    // the assignment, not the column.
    const Fremdimportergebnis e =
        ImportDurchführen(textAuftrag(pfad, "Journal", {"Ausgangskonto = Konto", "Brutto = Brutto"}));
    EXPECT_TRUE(e.festgeschrieben);
    // The message ends after the two counts; no list of rows without a valid date follows, unlike
    // in UebergangeneZeilenWerdenGenannt.
    EXPECT_EQ(e.meldung, QStringLiteral("Bearbeitete Datensätze: 1\rImportierte Datensätze: 0"));
    EXPECT_FALSE(e.reorganisiert);
    EXPECT_EQ(anzahl("Journal"), 0);
}

// A line cut short (a truncated file, a lost separator) and a file that is
// no text stop the run before anything is stored; a longer line is fine.
TEST_F(FremdimportTest, KurzeZeilenUndUnlesbareDateien) {
    const QByteArray kopf = journalKopf.toUtf8() + "\r\n";
    const QByteArray gut = "05.01.2024;1;1000;4400;10;10;B;gut\r\n";
    // The byte order mark for little-endian UTF-16; the loop below accordingly writes the low byte
    // of each character first.
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : journalKopf + QStringLiteral("\r\n05.01.2024;1;1000;4400;10;10;B;x\r\n"))
        utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
    // A short line is measured against the first assigned field it lacks. Four fields end before
    // Brutto, which is field 5; where "B x" has lost its separator there are seven, and Text is
    // field 8. In both cases a valid row precedes the short one and must not stay.
    struct Fall {
        const char* was;
        QByteArray inhalt;
        QString grund;  // empty: imported
    } faelle[] = {
        {"abgeschnittenes Ende", kopf + gut + "05.01.2024;2;1000;44",
         QStringLiteral("Zeile 3: Die Zeile hat nur 4 Felder, das Quellfeld \"Brutto\" für Brutto ist Feld 5. Die Datei ist "
                        "unvollständig oder ein Trennzeichen fehlt.")},
        {"Trennzeichen fehlt", kopf + gut + "05.01.2024;2;1000;4400;10;10;B x\r\n" + gut,
         QStringLiteral("Zeile 3: Die Zeile hat nur 7 Felder, das Quellfeld \"Text\" für Buchungstext ist Feld 8. Die Datei "
                        "ist unvollständig oder ein Trennzeichen fehlt.")},
        // UTF-16 reads (see Fremdbuchungen.TabulatorUndUtf16); cut in the middle of a character it is no text.
        {"UTF-16 abgeschnitten", utf16.chopped(1),
         QStringLiteral("Fehler beim Lesen der Textdatei: Die Datei ist keine Textdatei")},
        // Last: it is the one that stores.
        {"Felder über den Kopf hinaus", kopf + gut + "05.01.2024;2;1000;4400;10;10;B;y;mehr;\r\n", {}},
    };
    // Gives each case a file of its own.
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const QString pfad = datei(QStringLiteral("kurz%1.txt").arg(n++), f.inhalt);
        Fremdimportauftrag a = textAuftrag(pfad, "Journal", journalZuweisungen);
        // The fields as the window read them from a good file of the same kind.
        a.quellfelder = journalKopf.split(u';');
        const Fremdimportergebnis e = ImportDurchführen(a);
        if (f.grund.isEmpty()) {
            EXPECT_TRUE(e.festgeschrieben) << e.meldung.toStdString();
            // Surplus fields beyond the header are ignored, so both rows are stored.
            EXPECT_EQ(anzahl("Journal"), 2);
            continue;
        }
        EXPECT_FALSE(e.festgeschrieben);
        EXPECT_EQ(e.meldung, QStringLiteral("Der Import wurde abgebrochen, es wurden keine Daten importiert.\r\r") + f.grund);
        // Holds only while the failing cases come before the one that stores; a new failing case
        // belongs above it.
        EXPECT_EQ(anzahl("Journal"), 0);
    }
    summenStimmen();
}
