/*
 * Runs the export window over a small client table and compares the files it leaves with the
 * expected content, byte by byte for text and through Python for spreadsheet and HTML. The fixture
 * creates the table Ausfuhr for each test; fenster_ opens the window on a query, the test sets the
 * controls as a user would, and Exportieren tells whether a file was written. Questions and
 * messages go through anzeige: an answer has to be lined up before the call that asks, and
 * meldungen collects what was shown. One test bypasses the window and calls the exporter with a
 * row source that fails.
 */
#include "Reportmandant.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "core/Mandant.h"
#include "core/Waehrung.h"
#include "platform/report/Tabellenexport.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "reports/DateiExport.h"

using druckhilfen::U;

namespace {

// A file that cannot be opened gives "<fehlt>", which keeps it apart from an empty one. The query
// test uses the same word as its expected result for an export that must not write anything.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Replaces a file that exists. The fatal check needs a function returning void, and it leaves only
// this helper, not the test that called it.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// The script goes in by -c, so the first argument is sys.argv[1]. Error output is appended to the
// result: a traceback then appears in the failed comparison instead of getting lost.
QString python(const QString& skript, const QStringList& argumente) {
    QProcess p;
    p.start(U("/usr/bin/python3"), QStringList{U("-c"), skript} + argumente);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// A table of every kind of field, its last an OLE object: a Null, a memo
// with line breaks, the separator, both quotes, umlauts, "€" and a character
// code page 1252 does not have.
class DateiExportTest : public Reportmandant {
protected:
    void SetUp() override {
        Reportmandant::SetUp();
        dao::Database& d = db();
        dao::TableDef td = d.CreateTableDef(U("Ausfuhr"));
        const std::pair<const char*, int> felder[] = {{"Nr", dao::dbLong},     {"Name", dao::dbText},    {"Notiz", dao::dbMemo},
                                                      {"Betrag", dao::dbCurrency}, {"Datum", dao::dbDate}, {"Aktiv", dao::dbBoolean},
                                                      {"Bild", dao::dbLongBinary}};
        // Only the text field gets a length; the other types are passed 0. The fields have to be
        // complete before the definition is appended to the database.
        for (const auto& [name, typ] : felder) td.Fields().Append(td.CreateField(U(name), typ, typ == dao::dbText ? 50 : 0));
        d.TableDefs().Append(td);
        dao::Recordset rs = d.OpenRecordset(U("Ausfuhr"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(U("Nr"), vb::Variant(int32_t(1)));
        rs.SetzeWert(U("Name"), vb::Variant(U("Müller; \"Chef\" 's")));
        rs.SetzeWert(U("Notiz"), vb::Variant(U("Zeile1\r\nZeile2\nZeile3")));
        rs.SetzeWert(U("Betrag"), vb::Variant(vb::Currency::ausDouble(12.5)));
        // Day number 45292 is 01.01.2024, the date the expected files show.
        rs.SetzeWert(U("Datum"), vb::Variant::Datum(45292));
        rs.SetzeWert(U("Aktiv"), vb::Variant(true));
        rs.Update();
        // The second record leaves Name, Betrag and Datum unset, which makes them Null. Its "Ω" is
        // the character that code page 1252 lacks, while "€" has a place there.
        rs.AddNew();
        rs.SetzeWert(U("Nr"), vb::Variant(int32_t(2)));
        rs.SetzeWert(U("Notiz"), vb::Variant(U("€ und Ω")));
        rs.SetzeWert(U("Aktiv"), vb::Variant(false));
        rs.Update();
        rs.Close();
        // Tests count messages from zero, so what the setup itself may have shown is dropped.
        anzeige.meldungen.clear();
    }
    // The window over the table's query, as the list window hands it over.
    std::unique_ptr<DateiExport> fenster_(const QString& sql = U("SELECT * FROM Ausfuhr ORDER BY Nr")) {
        // The window gets the query both as SQL and as an open snapshot, because its pages differ
        // in which of the two they use.
        auto d = std::make_unique<DateiExport>();
        d->RsDaten(sql, false, db().OpenRecordset(sql, dao::dbOpenSnapshot));
        return d;
    }
    // What the lines of Python print about the sheet of EXPORT.XLSX, read by openpyxl as ws.
    QString blattLesen(const char* zeilen) {
        // The lines passed in run after ws is set and need their own line ends. The file name is
        // fixed, so a test has to export to EXPORT.XLSX in dir first.
        return python(U("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n") + U(zeilen),
                      {dir.filePath(U("EXPORT.XLSX"))});
    }
};

TEST_F(DateiExportTest, TextBytegenau) {
    struct Fall {
        bool kopf, anfuehrung;
        const char* trenner;
        QByteArray soll;
    };
    // The first case quotes only where it must: the name holds the separator and quotes, so it is
    // enclosed and its quotes are doubled. The second quotes each value, a Null as "". In both, a
    // line break becomes one blank, CR LF together counting as one, and the OLE field is left out.
    // When adding text, mind that a hex escape swallows hex digits that follow it: "\xFC" before
    // an "e" needs a split literal.
    const std::vector<Fall> faelle = {
        {true, false, ";",
         "Nr;Name;Notiz;Betrag;Datum;Aktiv\r\n"
         "1;\"M\xFCller; \"\"Chef\"\" 's\";Zeile1 Zeile2 Zeile3;12,5;01.01.2024;Wahr\r\n"
         "2;;\x80 und ?;;;Falsch\r\n"},
        {false, true, "|",
         "\"1\"|\"M\xFCller; \"\"Chef\"\" 's\"|\"Zeile1 Zeile2 Zeile3\"|\"12,5\"|\"01.01.2024\"|\"Wahr\"\r\n"
         "\"2\"|\"\"|\"\x80 und ?\"|\"\"|\"\"|\"Falsch\"\r\n"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.trenner);
        anzeige.meldungen.clear();
        auto d = fenster_();
        d->Check1[0]->setChecked(f.kopf);
        d->Check1[1]->setChecked(f.anfuehrung);
        d->Combo1->setCurrentText(U(f.trenner));
        // The flag makes two names, aus1.txt and aus0.txt. With one name the second case would
        // meet an existing file and the overwrite question would upset the message count.
        const QString pfad = dir.filePath(QStringLiteral("aus%1.txt").arg(f.kopf));
        d->Text1->setText(pfad);
        ASSERT_TRUE(d->Exportieren());
        EXPECT_EQ(lesen(pfad), f.soll);
        // One character was not in the code page: the export says so.
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_TRUE(anzeige.meldungen[0].text.contains(U("1 Zeichen"))) << anzeige.meldungen[0].text.toStdString();
    }
}

TEST_F(DateiExportTest, JetFormateTextXlsxHtml) {
    // Another program's section in the folder's Schema.ini stays.
    schreiben(dir.filePath(U("Schema.ini")), "[ANDERE.TXT]\r\nFormat=TabDelimited\r\n\r\n[EXPORT.TXT]\r\nalt=1\r\n");
    auto d = fenster_();
    d->SSTab1->setCurrentIndex(1);
    d->Option1[0]->click();
    // Choosing a format puts its bare default name into the field, which is why the full path is
    // set after the click and not before.
    EXPECT_EQ(d->Text1->text(), U("EXPORT.TXT"));
    d->Text1->setText(dir.filePath(U("EXPORT.TXT")));
    ASSERT_TRUE(d->Exportieren());
    // This format separates by comma, so the amount 12,5 with its decimal comma has to be quoted.
    EXPECT_EQ(lesen(dir.filePath(U("EXPORT.TXT"))),
              QByteArray("Nr,Name,Notiz,Betrag,Datum,Aktiv\r\n1,\"M\xFCller; \"\"Chef\"\" 's\",Zeile1 Zeile2 Zeile3,\"12,5\","
                         "01.01.2024,Wahr\r\n2,,\x80 und ?,,,Falsch\r\n"));
    const QByteArray schema = lesen(dir.filePath(U("Schema.ini")));
    EXPECT_TRUE(schema.startsWith("[ANDERE.TXT]\r\nFormat=TabDelimited\r\n")) << schema.toStdString();
    // The old section of the exported file is replaced as a whole, while the foreign one above
    // stays.
    EXPECT_FALSE(schema.contains("alt=1"));
    EXPECT_TRUE(schema.contains("[EXPORT.TXT]\r\nColNameHeader=True")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("Col4=\"Betrag\" Currency")) << schema.toStdString();

    d->Option1[1]->click();
    EXPECT_EQ(d->Text1->text(), U("EXPORT.XLSX"));
    d->Text1->setText(dir.filePath(U("EXPORT.XLSX")));
    ASSERT_TRUE(d->Exportieren());
    const QString xlsx = blattLesen("for r in ws.iter_rows(values_only=True): print(repr(r))\n");
    // repr shows types as well as values: the amount is a number, the date a datetime, the flag a
    // boolean and a Null an empty cell. Unlike the text formats, the memo keeps its line breaks
    // here.
    EXPECT_EQ(xlsx.toStdString(), std::string("('Nr', 'Name', 'Notiz', 'Betrag', 'Datum', 'Aktiv')\n"
                      "(1, 'Müller; \"Chef\" \\'s', 'Zeile1\\nZeile2\\nZeile3', 12.5, datetime.datetime(2024, 1, 1, 0, 0), True)\n"
                      "(2, None, '€ und Ω', None, None, False)\n"));
    // The amount is a number cell in the client's format (2015,80 shows as
    // such), the date in the German one.
    AktiverMandant().HauptwährungNachkomma = 2;
    // The database stores currency as an integer of ten-thousandths, so 20158000 is 2015.80 and
    // the 125000 further down restores 12.50 for the HTML part.
    db().SqliteAusfuehren("UPDATE Ausfuhr SET Betrag = 20158000 WHERE Nr = 1");
    // The file exists from the export before, so the window will ask whether to overwrite it.
    anzeige.antworte(knopf::vbYes);
    ASSERT_TRUE(d->Exportieren());
    const QString formate = blattLesen("c, t = ws['D2'], ws['E2']\n"
                                       "print(type(c.value).__name__, c.value, c.number_format, t.number_format)\n");
    EXPECT_EQ(formate.toStdString(), "float 2015.8 #,##0.00 dd.mm.yyyy\n");
    AktiverMandant().HauptwährungNachkomma = 3;
    anzeige.antworte(knopf::vbYes);
    ASSERT_TRUE(d->Exportieren());
    // The cell format follows the client's decimals at the time of the export: three places now,
    // in the same window.
    EXPECT_TRUE(blattLesen("print(ws['D2'].number_format)\n").startsWith(U("#,##0.000")));
    db().SqliteAusfuehren("UPDATE Ausfuhr SET Betrag = 125000 WHERE Nr = 1");

    d->Option1[2]->click();
    d->Text1->setText(dir.filePath(U("EXPORT.HTML")));
    ASSERT_TRUE(d->Exportieren());
    // Collects the cells row by row and prints them joined by "|", with "/" for a line break
    // inside a cell. The flag in_ keeps out the white space between the tags. The parser resolves
    // character references, so the comparison sees plain quotes and not their escaped form.
    const QString html = python(U("import sys, html.parser\n"
                                  "class P(html.parser.HTMLParser):\n"
                                  "    def __init__(s): super().__init__(); s.z = []; s.in_ = False\n"
                                  "    def handle_starttag(s, t, a):\n"
                                  "        if t == 'tr': s.z.append([])\n"
                                  "        if t == 'br': s.z[-1][-1] += '/'\n"
                                  "        if t in ('td', 'th'): s.z[-1].append(''); s.in_ = True\n"
                                  "    def handle_endtag(s, t):\n"
                                  "        if t in ('td', 'th'): s.in_ = False\n"
                                  "    def handle_data(s, d):\n"
                                  "        if s.in_: s.z[-1][-1] += d\n"
                                  "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                                  "for z in p.z: print('|'.join(z))\n"),
                                {dir.filePath(U("EXPORT.HTML"))});
    // The amount reads 12,5 although the client is set to three decimals at this point: HTML does
    // not take up the cell format of the spreadsheet.
    EXPECT_EQ(html.toStdString(), std::string("Nr|Name|Notiz|Betrag|Datum|Aktiv\n1|Müller; \"Chef\" 's|Zeile1/Zeile2/Zeile3|12,5|01.01.2024|Wahr\n"
                      "2||€ und Ω|||Falsch\n"));
}

TEST_F(DateiExportTest, VorhandeneDateiNurNachFrage) {
    const QString pfad = dir.filePath(U("da.txt"));
    schreiben(pfad, "alt");
    auto d = fenster_();
    d->Text1->setText(pfad);
    anzeige.antworte(knopf::vbNo);
    // Declining counts as not exported, and the old content has to survive. "No" is also the
    // default button, so a hasty Enter does not overwrite.
    EXPECT_FALSE(d->Exportieren());
    EXPECT_EQ(lesen(pfad), QByteArray("alt"));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text, U("Die Datei ") + pfad + U(" existiert bereits.\r\rSoll sie überschrieben werden?"));
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2);
    anzeige.antworte(knopf::vbYes);
    EXPECT_TRUE(d->Exportieren());
    EXPECT_TRUE(lesen(pfad).startsWith("Nr;Name"));
}

// A failure while the rows are read leaves the old file and Schema.ini as they were.
TEST_F(DateiExportTest, FehlerInZeile500LaesstAllesStehen) {
    const QString pfad = dir.filePath(U("EXPORT.TXT"));
    schreiben(pfad, "alter Inhalt");
    const QByteArray schema = "[ANDERE.TXT]\r\nFormat=TabDelimited\r\n";
    schreiben(dir.filePath(U("Schema.ini")), schema);
    const std::vector<report::Tabellenspalte> spalten = {{U("Nr"), dao::dbLong}};
    // The same failure for each format. Text goes to EXPORT.TXT because it also concerns
    // Schema.ini; the other two share EXPORT.X, which is filled with the old content again before
    // each run.
    for (report::Tabellenart art : {report::Tabellenart::Text, report::Tabellenart::Xlsx, report::Tabellenart::Html}) {
        long n = 0, ersetzt = 0;
        report::Tabellenzeilen zeilen = [&n](std::vector<vb::Variant>& w) -> bool {
            // The source delivers 499 rows and throws on the 500th call, when output is well under
            // way. The exporter must catch this, return false and pass the error text on in
            // fehler.
            if (++n == 500) throw vb::Fehler(3021, U("Kein aktueller Datensatz."));
            w = {vb::Variant(int32_t(n))};
            return true;
        };
        QString fehler;
        const QString ziel = art == report::Tabellenart::Text ? pfad : dir.filePath(U("EXPORT.X"));
        if (art != report::Tabellenart::Text) schreiben(ziel, "alter Inhalt");
        EXPECT_FALSE(report::TabelleExportieren(art, ziel, spalten, zeilen, ersetzt, fehler));
        EXPECT_EQ(fehler, U("Kein aktueller Datensatz."));
        EXPECT_EQ(lesen(ziel), QByteArray("alter Inhalt"));
    }
    EXPECT_EQ(lesen(dir.filePath(U("Schema.ini"))), schema);
    // The three are EXPORT.TXT, Schema.ini and EXPORT.X. Hidden files are counted too, so a
    // leftover temporary file would be noticed under a dotted name as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary file left
}

TEST_F(DateiExportTest, NackterNameInDenDokumentenordner) {
    Heimordner heim(true);
    auto d = fenster_();
    // A name without a folder lands in Documents below the home directory, which heim provides for
    // this test.
    d->Text1->setText(U("liste.txt"));
    ASSERT_TRUE(d->Exportieren());
    EXPECT_TRUE(QFile::exists(heim.pfad() + U("/Documents/liste.txt")));
    d->Text1->clear();
    // Without a file name the button is disabled, so an export to nowhere cannot be started.
    EXPECT_FALSE(d->commask[1]->isEnabled());
}

// The engine formats run the list's query itself: a literal "Fromm" or a
// sub-select change nothing; a query that fails gets the export message.
TEST_F(DateiExportTest, AbfragenMitFrommUndUnterabfrage) {
    struct Fall {
        const char* sql;
        QByteArray soll;
    };
    // Both texts contain "From" where it is no keyword. The row without a name needs the extra IS
    // NULL, since a comparison with Null is not true. In the second query the sub-select counts
    // the numbers up to its own: 2 for Nr 2, 1 for Nr 1.
    for (const Fall& f : {Fall{"SELECT Nr, 'Fromm' AS Wer FROM Ausfuhr WHERE Name <> 'From X' OR Name IS NULL ORDER BY Nr",
                               "Nr,Wer\r\n1,Fromm\r\n2,Fromm\r\n"},
                          Fall{"SELECT Nr, (SELECT Count(*) FROM Ausfuhr AS b WHERE b.Nr <= a.Nr) AS Rang FROM Ausfuhr AS a "
                               "ORDER BY Nr DESC",
                               "Nr,Rang\r\n2,2\r\n1,1\r\n"},
                          Fall{"SELECT Nr FROM Gibtsnicht", "<fehlt>"}}) {
        SCOPED_TRACE(f.sql);
        anzeige.meldungen.clear();
        auto d = std::make_unique<DateiExport>();
        // The recordset is empty on purpose: rows in the file can then only come from the SQL
        // text.
        d->RsDaten(U(f.sql), false, dao::Recordset());
        d->SSTab1->setCurrentIndex(1);
        const QString pfad = dir.filePath(U("q.txt"));
        // A file from the case before would bring up the overwrite question and, in the last case,
        // would be read as if the failed query had written it.
        QFile::remove(pfad);
        d->Text1->setText(pfad);
        EXPECT_EQ(d->Exportieren(), f.soll != "<fehlt>");
        EXPECT_EQ(lesen(pfad), f.soll);
        if (f.soll == "<fehlt>") {
            ASSERT_EQ(anzeige.meldungen.size(), 1u);
            EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Beim Export ist ein Fehler aufgetreten!\r\rFehler: ")));
        }
    }
    // A crosstab offers only the page "Text".
    auto d = fenster_(U("TRANSFORM Sum(Betrag) SELECT Nr FROM Ausfuhr GROUP BY Nr PIVOT Aktiv"));
    EXPECT_FALSE(d->SSTab1->isTabEnabled(1));
}

TEST_F(DateiExportTest, Recht68EinmalGefragt) {
    MandantZustand& m = AktiverMandant();
    m.BenutzerverwaltungAktiv = true;
    // User administration is on and the current user is a blank one, so the right to export is
    // missing.
    m.AktuellerBenutzer = Benutzer{};
    auto d = fenster_();
    d->Text1->setText(dir.filePath(U("nein.txt")));
    EXPECT_FALSE(d->Exportieren());
    // The second try is refused as well, but without another message.
    EXPECT_FALSE(d->Exportieren());
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath(U("nein.txt"))));
    // m refers to the state of the active client, not to a copy, so the switch is turned back. The
    // checks above do not end the test when they fail, so this line is reached.
    m.BenutzerverwaltungAktiv = false;
}

TEST_F(DateiExportTest, RasterMitProzentspalte) {
    // Rows 1 to 2 and columns 0 to 1. The grid gets the array by address, so the array is declared
    // first and outlives it.
    ui::TabellenArray a(1, 2, 0, 1);
    a.SetValue(1, 0, vb::Variant(U("Miete\r\nBüro")));
    a.SetValue(1, 1, vb::Variant(0.15));
    a.SetValue(2, 0, vb::Variant(U("Porto")));
    a.SetValue(2, 1, vb::Variant(0.5));
    ui::TDBGrid g;
    g.Columns().Add(0).setCaption(U("Konto\r\nText"));
    g.Columns().Add(1).setCaption(U("Rest"));
    g.Columns(1).setNumberFormat(U("0.0%"));
    g.setArray(&a);
    DateiExport d;
    // With a grid handed over, the rows come from it and not from the query on Konten, and the
    // page with the engine formats is closed.
    d.GridDaten(&g);
    d.RsDaten(U("SELECT * FROM Konten"), false, db().OpenRecordset(U("SELECT * FROM Konten"), dao::dbOpenSnapshot));
    EXPECT_FALSE(d.SSTab1->isTabEnabled(1));
    d.Text1->setText(dir.filePath(U("raster.txt")));
    ASSERT_TRUE(d.Exportieren());
    // A percent column is written as the number shown without its sign: 0.15 becomes 15 and 0.5
    // becomes 50. Line breaks in captions and cells turn into blanks.
    EXPECT_EQ(lesen(dir.filePath(U("raster.txt"))), QByteArray("Konto Text;Rest\r\nMiete B\xFCro;15\r\nPorto;50\r\n"));
}

// Handed the list's grid, the spreadsheet shows an amount in the list's
// form: a balance as "3.863,50 H" through the three-section mask, the cell
// keeps the signed number; a field the list hides keeps the export's own form.
TEST_F(DateiExportTest, XlsxInDerZahlenformDerListe) {
    AktiverMandant().HauptwährungNachkomma = 2;
    ZahlenformateSetzen();
    // In ten-thousandths again: -38635000 is -3863.50, a credit balance.
    db().SqliteAusfuehren("UPDATE Ausfuhr SET Betrag = -38635000 WHERE Nr = 1");
    ui::TDBGrid liste;
    liste.Columns().Add(0).setDataField(U("Nr"));
    liste.Columns(0).setNumberFormat(U("0000"));
    liste.Columns(0).setVisible(false);
    // Written in lower case on purpose: the list's column has to find the field "Betrag"
    // regardless of case.
    liste.Columns().Add(1).setDataField(U("betrag"));
    liste.Columns(1).setNumberFormat(AktiverMandant().Zahlenformate[1]);
    auto d = fenster_();
    d->Spaltenformate(liste);
    d->SSTab1->setCurrentIndex(1);
    d->Option1[1]->click();
    d->Text1->setText(dir.filePath(U("EXPORT.XLSX")));
    ASSERT_TRUE(d->Exportieren());
    const QString formate =
        blattLesen("for a in ('A2', 'D2'): print(type(ws[a].value).__name__, ws[a].value, ws[a].number_format)\n");
    const QStringList zeilen = formate.split(u'\n');
    ASSERT_GE(zeilen.size(), 2) << formate.toStdString();
    // The list hides Nr, so its mask "0000" is not taken over and the cell stays General.
    EXPECT_EQ(zeilen[0].toStdString(), "int 1 General");
    EXPECT_TRUE(zeilen[1].startsWith(U("float -3863.5 "))) << formate.toStdString();
    // Type and value are the first two words; what follows is the mask, which may contain blanks
    // itself. Its sections are separated by semicolons, positive first and negative second.
    const QStringList teile = zeilen[1].section(u' ', 2).split(u';');
    ASSERT_GE(teile.size(), 2) << formate.toStdString();
    EXPECT_TRUE(teile[0].endsWith(U("S"))) << formate.toStdString();
    EXPECT_TRUE(teile[1].endsWith(U("H"))) << formate.toStdString();
    // A spreadsheet shows a negative number in the second section without a minus unless the mask
    // writes one, so the letter H alone tells the side.
    EXPECT_FALSE(teile[1].contains(u'-')) << "a credit balance shows without its sign";
}

}  // namespace
