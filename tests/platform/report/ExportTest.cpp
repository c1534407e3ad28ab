/*
 * Exports small generated projects as PDF, XLS, RTF and XML and reads the results back with
 * independent tools: openpyxl, unrtf, xmllint and unzip. The fixture writes a journal project into
 * a temporary folder; the tests pass export keys to listeExportieren, then compare return code,
 * last error and the files left in that folder. Plain tests at the start cover the format masks,
 * text escapes and archive names by themselves. Later ones force failures, such as a full disk or
 * a missing folder, and check that existing data survives and nothing half-written remains.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>

#include "Druckhilfen.h"
#include "Exporthilfen.h"
#include "tests/common/Kindprozess.h"
#include "platform/report/Exportziel.h"
#include "platform/report/RtfAusgabe.h"
#include "platform/report/XlsxAusgabe.h"
#include "platform/report/XmlAusgabe.h"
#include "platform/vb/Cp1252.h"
#include "platform/zip/Zip.h"

using namespace report;
using namespace exporthilfen;
using druckhilfen::werkzeug;

namespace {

// Adds the journal project to the job and folder of Druckjob. Expected values follow from the row
// number k: the amount is k + 0.25, so row 1 holds 1.25 and row 60 holds 60.25.
class Export : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        QString f;
        projekt = journalSchreiben(dir.path(), f);
        ASSERT_FALSE(projekt.isEmpty()) << f.toStdString();
    }
    void TearDown() override {
        // Clears the simulated write error even if a test ended early, so that the next test's
        // exports can write again.
        ExportSchreibfehlerSimulieren(0);
        Druckjob::TearDown();
    }
    QByteArray lesen(const QString& datei) {
        QFile f(datei);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Files of the folder besides the project, temporary ones included.
    QStringList dateien() {
        // Hidden files are listed on purpose: a temporary file left behind under a dotted name
        // then breaks the comparisons too. Subfolders are not listed.
        QStringList r = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        r.removeAll(U("Journal.LST"));
        return r;
    }
    QString projekt;
};

// Returns standard output and error output joined, so a Python traceback lands in the compared
// text and shows up in the test's failure message.
QString python(const QString& skript, const QStringList& argumente) {
    QProcess p;
    // The Debian package's interpreter, where openpyxl is installed.
    p.start(QFile::exists(U("/usr/bin/python3")) ? U("/usr/bin/python3") : U("python3"), QStringList{U("-c"), skript} + argumente);
    p.waitForFinished(180000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

}  // namespace

TEST(Exportformat, VbMaskenAlsTabellenformat) {
    struct Fall {
        const char* maske;
        Wert::Typ typ;
        const char* soll;
    };
    // Leading placeholder groups collapse to one, so "###,###,##0.00" gives "#,##0.00". In VB
    // masks "nn" means minutes, which a spreadsheet writes as "mm". An empty mask stays empty for
    // a number but becomes "dd.mm.yyyy" for a date, because a date without a format would show as
    // a plain serial number.
    for (const Fall& f : {Fall{"###,###,##0.00", Wert::Typ::Zahl, "#,##0.00"}, Fall{"#,##0.00", Wert::Typ::Zahl, "#,##0.00"},
                          Fall{"0", Wert::Typ::Zahl, "0"}, Fall{"0.0000", Wert::Typ::Zahl, "0.0000"},
                          Fall{"#,##0", Wert::Typ::Zahl, "#,##0"}, Fall{"", Wert::Typ::Zahl, ""},
                          Fall{"", Wert::Typ::Datum, "dd.mm.yyyy"}, Fall{"dd.mm.yyyy", Wert::Typ::Datum, "dd.mm.yyyy"},
                          Fall{"hh:nn", Wert::Typ::Datum, "hh:mm"}, Fall{"Standard", Wert::Typ::Zahl, "#,##0.00"}}) {
        EXPECT_EQ(Tabellenformat(U(f.maske), f.typ), U(f.soll)) << f.maske;
    }
}

TEST(Exportformat, TexteMitRtfUndXmlEscapes) {
    QByteArray rtf;
    RtfText(rtf, U("a\\b{c}\nü€Ж😀"));
    // Characters of code page 1252 become hex bytes: ü is fc, € is 80. Others become signed 16-bit
    // numbers, each followed by "?" for readers without Unicode. The emoji is the surrogate pair
    // D83D DE00, that is 55357 - 65536 = -10179 and 56832 - 65536 = -8704.
    EXPECT_EQ(rtf, QByteArray("a\\\\b\\{c\\}\\line \\'fc\\'80\\u1046?\\u-10179?\\u-8704?"));
    QString xml;
    XmlText(xml, U("<a href=\"x\">&amp;\x01</a>"));
    // The control character 01 vanishes, as XML 1.0 cannot hold it even when escaped. An "&amp;"
    // in the input is ordinary text, so its ampersand is escaped again.
    EXPECT_EQ(xml, U("&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;"));
}

// A name that is empty or consists only of the extension takes its base from the export file; a
// name with a base of its own is kept.
TEST(Exportformat, ZipNameOhneBasisNimmtDieExportdatei) {
    EXPECT_EQ(ZipArchivname(U(".Zip"), U("/x/Liste.pdf")), U("Liste.Zip"));
    EXPECT_EQ(ZipArchivname(U(""), U("/x/Liste.pdf")), U("Liste.Zip"));
    EXPECT_EQ(ZipArchivname(U("Jahr.Zip"), U("/x/Liste.pdf")), U("Jahr.Zip"));
    EXPECT_EQ(ZipArchivname(U(".Zip"), U("/x/Liste")), U("Liste.Zip"));
}

// A 10,000-row export read by openpyxl: types, formats, umlauts, groups, the end line.
TEST_F(Export, XlsxVonZehntausendZeilenLiestOpenpyxl) {
    const QString xlsx = dir.filePath(U("Liste.xlsx"));
    const int n = 10000;
    ASSERT_EQ(listeExportieren(job, projekt, U("XLS"), leise(xlsx), n), 0) << LetzterFehler(job).toStdString();
    // The script collects its complaints instead of stopping at the first, and prints OK only if
    // there are none. Data rows are told apart by a number in the first cell, group rows by text
    // starting with "Monat ". For n = 10000 it expects 1 + 10000 + 10 + 1 = 10012 rows and the sum
    // 50005000 + 2500 = 50007500.
    const QString skript = U(R"(
import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
n = int(sys.argv[2])
rows = list(ws.iter_rows(values_only=False))
fehler = []
def pruefe(b, t):
    if not b: fehler.append(t)
kopf = [c.value for c in rows[0]]
pruefe(kopf[:4] == ['Nr', 'Datum', 'Buchungstext', 'Betrag'], 'Kopf %r' % kopf)
pruefe(ws.freeze_panes == 'A2', 'fixiert %r' % ws.freeze_panes)
daten = [r for r in rows[1:] if isinstance(r[0].value, (int, float))]
pruefe(len(daten) == n, 'Datenzeilen %d' % len(daten))
gruppen = [r for r in rows if isinstance(r[0].value, str) and r[0].value.startswith('Monat ')]
pruefe(len(gruppen) == 10 and all(r[0].font.b for r in gruppen), 'Gruppen %d' % len(gruppen))
pruefe(len(rows) == 1 + n + 10 + 1, 'Zeilen %d' % len(rows))
r = daten[0]
pruefe(r[0].value == 1, 'Nr %r' % r[0].value)
pruefe(r[1].is_date and r[1].value == datetime.datetime(2019, 1, 3), 'Datum %r' % r[1].value)
pruefe(r[1].number_format == 'dd.mm.yyyy', 'Datumsformat %r' % r[1].number_format)
pruefe(r[2].value == 'Zahlung an Müller & Söhne <1> "bar"', 'Text %r' % r[2].value)
pruefe(r[3].data_type == 'n' and abs(r[3].value - 1.25) < 1e-9, 'Betrag %r' % r[3].value)
pruefe(r[3].number_format == '#,##0.00', 'Zahlformat %r' % r[3].number_format)
ende = rows[-1]
pruefe(ende[0].value == 'Summe' and ende[0].font.b, 'Ende %r' % ende[0].value)
soll = n * (n + 1) / 2 + 0.25 * n
pruefe(abs(ende[3].value - soll) < 1e-6 and ende[3].font.b, 'Summe %r' % ende[3].value)
print('\n'.join(fehler) if fehler else 'OK')
)");
    EXPECT_EQ(python(skript, {xlsx, QString::number(n)}).trimmed().toStdString(), "OK");
    // Nothing but the finished workbook may remain, so intermediate files of the export have to be
    // gone by now.
    EXPECT_EQ(dateien(), QStringList{U("Liste.xlsx")});
}

TEST_F(Export, RtfLiestUnrtfMitUmlautenUndZeilen) {
    const QString rtf = dir.filePath(U("Liste.rtf"));
    // Sixty rows are enough to fill more than one page, which the page break and the repeated
    // header line below depend on.
    ASSERT_EQ(listeExportieren(job, projekt, U("RTF"), leise(rtf), 60), 0) << LetzterFehler(job).toStdString();
    const QByteArray roh = lesen(rtf);
    EXPECT_TRUE(roh.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(roh.contains("\\page"));           // several pages
    EXPECT_TRUE(roh.contains("M\\'fcller"));  // CP1252, as the header says
    // unrtf's text mode prints the code page's bytes as they stand.
    QProcess p;
    p.start(U("unrtf"), {U("--text"), rtf});
    p.waitForFinished(60000);
    const QString text = vb::Cp1252Dekodieren(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(U("Journal Müller"))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(U("Buchungstext")));
    EXPECT_TRUE(text.contains(U("Zahlung an Müller & Söhne <60> \"bar\""))) << text.right(2000).toStdString();
    EXPECT_TRUE(text.contains(U("60,25")));
    EXPECT_EQ(text.count(U("Buchungstext")), 2) << "the header line on both pages";
    // The sum over 60 rows: 60 * 61 / 2 + 60 * 0.25 = 1830 + 15 = 1845, in German notation.
    EXPECT_TRUE(text.contains(U("1.845,00")));
    EXPECT_TRUE(text.contains(U("Summe")));
}

TEST_F(Export, XmlIstWohlgeformtUndZaehltDieDatenzeilen) {
    const QString xml = dir.filePath(U("Liste.xml"));
    const int n = 250;
    ASSERT_EQ(listeExportieren(job, projekt, U("XML"), leise(xml), n), 0) << LetzterFehler(job).toStdString();
    // With --noout xmllint prints nothing for a well-formed file, and werkzeug includes the error
    // output, so a parse error makes this text non-empty.
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--noout"), xml}).trimmed(), QString());
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("count(//Zeile[@Art='Daten'])"), xml}).trimmed(), QString::number(n));
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("string(/Report/@Beschreibung)"), xml}).trimmed(),
              U("Journal <Müller> & \"Söhne\""));
    // The index [7] counts data rows within one parent element, and string() takes the first match
    // in document order, so this reads the seventh data row of the first parent that has seven.
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("string(//Zeile[@Art='Daten'][7]/Zelle[3])"), xml}).trimmed(),
              buchungstext(7));
    // Wert holds the value in a neutral form, with a decimal point and an ISO date, whatever the
    // project's display format. Row 7 gives 7.25, and its date is six days after row 1's
    // 2019-01-03.
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("string(//Zeile[@Art='Daten'][7]/Zelle[4]/@Wert)"), xml}).trimmed(),
              U("7.25"));
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("string(//Zeile[@Art='Daten'][7]/Zelle[2]/@Wert)"), xml}).trimmed(),
              U("2019-01-09"));
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("count(//Zeile[@Art='Ende'])"), xml}).trimmed(), U("1"));
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--xpath"), U("string(//Objekt[@Name='Titel'])"), xml}).trimmed(),
              U("Journal Müller – Seite 1"));
}

TEST_F(Export, ZipHaeltDieExportdateiByteGenauUndNurDasArchivBleibt) {
    for (const char* format : {"PDF", "XML"}) {
        SCOPED_TRACE(format);
        const QString name = U("Liste.") + U(format).toLower();
        auto keys = leise(dir.filePath(name));
        keys[U("Export.SaveAsZIP")] = U("1");
        keys[U("Export.ZIPPath")] = dir.path() + u'/';
        keys[U("Export.ZIPFile")] = U("Liste.Zip");
        ASSERT_EQ(listeExportieren(job, projekt, U(format), keys, 40), 0) << LetzterFehler(job).toStdString();
        EXPECT_EQ(dateien(), QStringList{U("Liste.Zip")});
        const QString zip = dir.filePath(U("Liste.Zip"));
        // After packing, the last exported file is the archive, not the file inside it; code that
        // opens or mails the result relies on this.
        EXPECT_EQ(ZuletztExportiert(), zip);
        EXPECT_TRUE(werkzeug(U("unzip"), {U("-t"), zip}).contains(U("No errors detected"))) << werkzeug(U("unzip"), {U("-t"), zip}).toStdString();
        EXPECT_EQ(ziparchiv::Eintraege(zip), QStringList{name});
        // The same export written plain, byte for byte (PDF carries a date, so XML only).
        if (U(format) == U("XML")) {
            // Uses its own process because werkzeug decodes the output as UTF-8 text, whereas this
            // comparison needs the raw bytes.
            QProcess p;
            p.start(U("unzip"), {U("-p"), zip, name});
            p.waitForFinished();
            const QByteArray gepackt = p.readAllStandardOutput();
            QFile::remove(zip);
            ASSERT_EQ(listeExportieren(job, projekt, U(format), leise(dir.filePath(name)), 40), 0);
            EXPECT_EQ(gepackt, lesen(dir.filePath(name)));
            QFile::remove(dir.filePath(name));
        }
        // Each pass expects the folder to hold exactly one file, so its archive must go before the
        // next format starts.
        QFile::remove(zip);
    }
}

TEST_F(Export, DialogZeigtVorgabeAbbruchGibtMinus99UndZipHeisstWieDieGewaehlteDatei) {
    // Preset with path and file, "Export.Quiet" "0".
    {
        // The script answers the save dialog in place of a user and records what was shown; an
        // empty answer means cancel. The block ends its life before the next case creates another.
        ExportdialogSkript skript;
        auto keys = leise(dir.filePath(U("Vorgabe.pdf")));
        keys[U("Export.Quiet")] = U("0");
        skript.antwort(std::nullopt);
        EXPECT_EQ(listeExportieren(job, projekt, U("PDF"), keys, 5), DruckAbbruch);
        ASSERT_EQ(skript.anzeigen().size(), 1u);
        EXPECT_EQ(skript.anzeigen()[0].titel, U("Export speichern"));
        EXPECT_EQ(skript.anzeigen()[0].ordner, QDir(dir.path()).absolutePath());
        EXPECT_EQ(skript.anzeigen()[0].datei, U("Vorgabe.pdf"));
        EXPECT_TRUE(skript.anzeigen()[0].filter.contains(U("*.pdf")));
        // Cancelling must leave no file at all, not even a temporary one.
        EXPECT_TRUE(dateien().isEmpty()) << dateien().join(u',').toStdString();
    }
    // No path: the documents folder, never the program folder.
    {
        QTemporaryDir heim;
        const QByteArray altHome = qgetenv("HOME"), altXdg = qgetenv("XDG_CONFIG_HOME");
        // HOME is redirected and XDG_CONFIG_HOME removed so that the documents folder resolves
        // below heim and the real user's folder settings play no part. Both are put back at the
        // end of the block, since the environment belongs to the whole process.
        qputenv("HOME", heim.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        ExportdialogSkript skript;
        skript.antwort(std::nullopt);
        EXPECT_EQ(listeExportieren(job, projekt, U("XLS"), {{U("Export.Quiet"), U("0")}}, 5), DruckAbbruch);
        ASSERT_EQ(skript.anzeigen().size(), 1u);
        EXPECT_EQ(skript.anzeigen()[0].ordner, Dokumentenordner());
        EXPECT_TRUE(skript.anzeigen()[0].ordner.startsWith(heim.path())) << skript.anzeigen()[0].ordner.toStdString();
        EXPECT_TRUE(skript.anzeigen()[0].filter.contains(U("*.xlsx")));
        // Quiet with a bare name: the documents folder too.
        EXPECT_EQ(listeExportieren(job, projekt, U("XML"), {{U("Export.File"), U("Nackt.xml")}, {U("Export.Quiet"), U("1")}}, 2), 0);
        EXPECT_EQ(ZuletztExportiert(), QDir(Dokumentenordner()).filePath(U("Nackt.xml")));
        EXPECT_TRUE(QFile::exists(ZuletztExportiert()));
        qputenv("HOME", altHome);
        if (!altXdg.isEmpty()) qputenv("XDG_CONFIG_HOME", altXdg);
    }
    // Empty export name, ZIP on: the archive is named after the file picked.
    {
        ExportdialogSkript skript;
        skript.antwort(dir.filePath(U("Gewählt.rtf")));
        // File name and archive base are both empty here, so only the dialog's answer can supply
        // them: picking Gewählt.rtf must give Gewählt.Zip with Gewählt.rtf inside, and the
        // unpacked RTF must be gone.
        const std::map<QString, QString> keys{{U("Export.Path"), dir.path() + u'/'}, {U("Export.File"), U("")},
                                              {U("Export.Quiet"), U("0")},           {U("Export.SaveAsZIP"), U("1")},
                                              {U("Export.ZIPPath"), dir.path() + u'/'}, {U("Export.ZIPFile"), U(".Zip")}};
        ASSERT_EQ(listeExportieren(job, projekt, U("RTF"), keys, 5), 0) << LetzterFehler(job).toStdString();
        EXPECT_EQ(dateien(), QStringList{U("Gewählt.Zip")});
        EXPECT_EQ(ziparchiv::Eintraege(dir.filePath(U("Gewählt.Zip"))), QStringList{U("Gewählt.rtf")});
    }
}

TEST_F(Export, VollerDatentraegerLaesstDieAlteDateiStehen) {
    struct Fall {
        const char* format;
        const char* datei;
    };
    for (const Fall f : {Fall{"PDF", "Liste.pdf"}, Fall{"XML", "Liste.xml"}, Fall{"RTF", "Liste.rtf"}, Fall{"XLS", "Liste.xlsx"}}) {
        SCOPED_TRACE(f.format);
        const QString ziel = dir.filePath(U(f.datei));
        {
            // An older file under the target name is the thing at stake: its content has to
            // outlive the failed export, which only holds if the target stays untouched until the
            // new output is complete.
            QFile alt(ziel);
            ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
            alt.write("alte Fassung");
        }
        ExportSchreibfehlerSimulieren(ENOSPC);
        EXPECT_EQ(listeExportieren(job, projekt, U(f.format), leise(ziel), 30), DruckAusgabefehler);
        // Switched off at once, so the error affects just the one export.
        ExportSchreibfehlerSimulieren(0);
        EXPECT_EQ(LetzterFehler(job), U("Die Exportdatei \"") + U(f.datei) +
                                          U("\" konnte nicht geschrieben werden: Kein Speicherplatz auf dem Datenträger."));
        EXPECT_EQ(lesen(ziel), QByteArray("alte Fassung"));
        // Catches temporary output that a failed export did not remove.
        EXPECT_EQ(dateien(), QStringList{U(f.datei)});
        QFile::remove(ziel);
    }
}

TEST_F(Export, FehlenderOrdnerGibtDieMeldungUndKeineDatei) {
    for (const char* format : {"PDF", "XML", "RTF", "XLS"}) {
        SCOPED_TRACE(format);
        // The format comes from the argument, not from the file extension, so one name serves the
        // four formats and yields one message.
        EXPECT_EQ(listeExportieren(job, projekt, U(format), leise(dir.filePath(U("fehlt/Liste.dat"))), 3), DruckAusgabefehler);
        EXPECT_EQ(LetzterFehler(job), U("Die Exportdatei \"Liste.dat\" lässt sich nicht anlegen: Der Ordner ist nicht vorhanden."));
        EXPECT_TRUE(dateien().isEmpty());
    }
}

// Runs as an ordinary user (root writes into every folder).
TEST_F(Export, GesperrterOrdnerGibtDieMeldungUndKeineDatei) {
    // Without an account lacking rights the folder would not be locked for the test, and the
    // export would succeed, so the test is skipped.
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    QDir(dir.path()).mkdir(U("gesperrt"));
    const QString gesperrt = dir.filePath(U("gesperrt"));
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({dir.path().toStdString()}, [&] {
                  // Read and execute without write: the folder can still be entered and listed,
                  // which the last check needs, but no file can be created in it.
                  QFile::setPermissions(gesperrt, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                  EXPECT_EQ(listeExportieren(job, projekt, U("XML"), leise(gesperrt + U("/Liste.xml")), 3), DruckAusgabefehler);
                  EXPECT_EQ(LetzterFehler(job), U("Die Exportdatei \"Liste.xml\" lässt sich nicht anlegen: Zugriff verweigert."));
                  EXPECT_TRUE(QDir(gesperrt).entryList(QDir::Files | QDir::Hidden).isEmpty());
              }),
              0);
}

TEST_F(Export, MisslungenesPackenBehaeltDieExportdatei) {
    auto keys = leise(dir.filePath(U("Liste.xml")));
    keys[U("Export.SaveAsZIP")] = U("1");
    // The export folder exists and only the archive's folder is missing, so the XML gets written
    // and packing alone fails.
    keys[U("Export.ZIPPath")] = dir.filePath(U("fehlt")) + u'/';
    keys[U("Export.ZIPFile")] = U("Liste.Zip");
    EXPECT_EQ(listeExportieren(job, projekt, U("XML"), keys, 3), DruckAusgabefehler);
    EXPECT_TRUE(LetzterFehler(job).startsWith(U("Das ZIP-Archiv \"Liste.Zip\" konnte nicht geschrieben werden:")))
        << LetzterFehler(job).toStdString();
    // The exported file is normally removed once it is packed; after a failure it is the sole copy
    // of the output and must stay, complete and well-formed.
    EXPECT_EQ(dateien(), QStringList{U("Liste.xml")});
    EXPECT_EQ(werkzeug(U("xmllint"), {U("--noout"), dir.filePath(U("Liste.xml"))}).trimmed(), QString());
}

// Cards and labels: one row per card or label, one column per text object.
TEST_F(Export, KartenUndEtikettenAlsZeilenJeTextobjekt) {
    for (const Projektart art : {Projektart::Karteikarte, Projektart::Etikett}) {
        SCOPED_TRACE(int(art));
        ProjektBauer b(art);
        // The first two numbers give two by two labels per sheet, so the fifth record has to start
        // a second one.
        if (art == Projektart::Etikett) b.bogen({2, 2, 90, 60, 5, 5, 10, 10});
        b.text(U("Name"), {2, 2, 80, 10}, {U("Name")});
        b.text(U("Anschrift"), {2, 20, 80, 20}, {U("Strasse"), U("Ort")});
        // The line object prints but carries no text, so it must not add a column; the expected
        // header has just Name and Anschrift.
        b.linie(U("Strich"), {2, 15, 80, 0});
        QString f;
        const QString datei = dir.filePath(art == Projektart::Etikett ? U("Kd.LBL") : U("Kd.CRD"));
        ASSERT_TRUE(ProjektSchreiben(datei, b.roh(), f)) << f.toStdString();
        const QString xlsx = dir.filePath(U("Karten.xlsx"));
        FelderBeginnen(job);
        // The fields are declared before printing begins, with their own names as placeholder
        // content; the loop below defines them again with each record's values.
        for (const char* n : {"Name", "Strasse", "Ort"}) FeldDefinieren(job, U(n), U(n), TypText);
        ASSERT_EQ(DruckBeginnen(job, int(art), datei, 0x800, 0, nullptr, U("Reportausgabe")), 0);
        // Set after DruckBeginnen and before the first Drucken, so that every record goes into the
        // workbook.
        exportSetzen(job, U("XLS"), leise(xlsx));
        for (int i = 1; i <= 5; ++i) {  // labels: a sheet of four and one more
            FeldDefinieren(job, U("Name"), U("Kundin Jürgens ") + QString::number(i), TypText);
            FeldDefinieren(job, U("Strasse"), U("Hauptstraße ") + QString::number(i), TypText);
            FeldDefinieren(job, U("Ort"), U("Köln"), TypText);
            int32_t e;
            // A full page is no error: Drucken is called again with the fields unchanged until the
            // record is accepted, so the fifth label is neither lost nor taken for a failure.
            while ((e = Drucken(job)) == DruckSeiteVoll) {}
            ASSERT_EQ(e, 0);
        }
        ASSERT_EQ(DruckBeenden(job, 0), 0) << LetzterFehler(job).toStdString();
        const QString skript = U(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(repr(list(ws.iter_rows(values_only=True))))
)");
        std::string soll = "[('Name', 'Anschrift')";
        for (int i = 1; i <= 5; ++i)
            soll += ", ('Kundin Jürgens " + std::to_string(i) + "', 'Hauptstraße " + std::to_string(i) + "\\nKöln')";
        EXPECT_EQ(python(skript, {xlsx}).trimmed().toStdString(), soll + "]");
        QFile::remove(xlsx);
        // Both card and label passes write Karten.xlsx, so the first result is removed and cannot
        // stand in for the second.
        QFile::remove(datei);
    }
}
