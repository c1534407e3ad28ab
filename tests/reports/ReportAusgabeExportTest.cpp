// The report output through the real engine into the other targets of a
// file run: a workbook read by openpyxl, a ZIP archive checked by unzip, a
// mail to a local SMTP peer, and the output currency the dialog chose.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <memory>

#include "Reportlauf.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Testumgebung.h"
#include "platform/mail/Mail.h"
#include "common/SmtpTestserver.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "reports/ReportVariablen.h"

using namespace report;
using druckhilfen::U;
using druckhilfen::werkzeug;

namespace {

// Fixture with client 1 open for 2024, 25 bookings, the journal project and a mail settings file
// in the test's own directory. The run works with globals such as ReportJob, the dialogs and the
// mail ini path, so SetUp sets them and TearDown puts these three back. What to export goes
// through ReportEinstellung, which a test fills right before ausgeben().
class ReportAusgabeExport : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        // A failed ASSERT here skips the test body, but gtest still runs TearDown, which therefore
        // has to cope with a client that was never opened.
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ReportJob = job;
        fenster = std::make_unique<QWidget>();
        fenster->setWindowTitle(U("Journal"));
        // An empty set of hooks in place of the engine's own, so that no dialog waits for an
        // answer during a file export.
        ReportDialogeAktuell() = {};
        Optionen().DruckKopienManuell = false;
        Optionen().EMailDruckMitDialog = false;
        projekt = dir.filePath(U("Journal1.LST"));
        QString fehler;
        ASSERT_TRUE(reportlauf::journalprojekt(projekt, fehler)) << fehler.toStdString();
        reportlauf::buchungen(25);
        // Has to come before a test calls mailserver(), so that the settings written there belong
        // to this test's directory.
        mail::MailIniDateiSetzen(dir.filePath(U("mail.ini")));
        mail::MailTestZeitlimitSetzen(5);
    }
    void TearDown() override {
        mail::MailIniDateiSetzen({});
        mail::MailTestZeitlimitSetzen(0);
        ReportDialogeAktuell() = ReportDialogeDerMaschine();
        ReportJob = 0;
        fenster.reset();
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        Druckjob::TearDown();
    }
    void mailserver(int port) {
        mail::MailEinstellungen e;
        e.Server = U("127.0.0.1");
        e.Port = port;
        e.Sicherheit = mail::MailSicherheit::Keine;
        e.AbsenderAdresse = U("buero@example.org");
        ASSERT_TRUE(mail::MailEinstellungenSchreiben(e));
    }
    void ausgeben(ReportVariablen v = {}) { reportlauf::dateiAusgeben(projekt, reportlauf::daten(), fenster.get(), std::move(v)); }
    // A file that can't be opened gives an empty array, just like an empty file, so a caller
    // comparing contents must also check that they are not empty.
    QByteArray lesen(const QString& datei) {
        QFile f(datei);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The 25 rows in order and the sum, in a PDF's text.
    void journalImText(const QString& text) {
        // indexOf gives -1 for a missing row, and -1 > -1 is false, so a missing first row fails
        // too, while a match at position 0 still passes.
        qsizetype vorher = -1;
        for (int i = 1; i <= 25; ++i) {
            // arg() fills both %1: i = 2 gives \bB2\s+Zeile 2\b. The boundary at the end keeps
            // Zeile 2 from matching inside Zeile 25, and \s+ also spans a line break between the
            // columns.
            const qsizetype p = text.indexOf(QRegularExpression(QStringLiteral("\\bB%1\\s+Zeile %1\\b").arg(i)));
            EXPECT_GT(p, vorher) << i << text.toStdString();
            vorher = p;
        }
        // 10.25 × 325 = 3331.25, in German notation with a point for thousands and a comma for
        // decimals.
        EXPECT_TRUE(text.contains(QRegularExpression(U("Summe\\s+3\\.331,25")))) << text.toStdString();
    }
    void keineMeldung() {
        for (const auto& m : anzeige.meldungen) ADD_FAILURE() << m.text.toStdString();
    }
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    std::unique_ptr<QWidget> fenster;
    QString projekt;
};

// Runs the script with -c, so the arguments start at sys.argv[1]. Standard error is appended to
// the output: a traceback or a failed import then spoils the expected text and shows up in the
// test's message. An interpreter that doesn't start gives an empty string.
QString python(const QString& skript, const QStringList& argumente) {
    QProcess p;
    // The Debian package's interpreter, where openpyxl is installed.
    p.start(QFile::exists(U("/usr/bin/python3")) ? U("/usr/bin/python3") : U("python3"), QStringList{U("-c"), skript} + argumente);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

TEST_F(ReportAusgabeExport, XlsxLiestOpenpyxl) {
    reportlauf::exportEinstellen(U("XLS"), dir.path(), U("Journal.xlsx"));
    ausgeben();
    keineMeldung();
    // Rows whose first cell is not B plus digits, such as a heading, are passed over; the others
    // must be B1 to B25 in order. The amount must be a numeric cell, not text: row 4 needs 41.0
    // within 1e-9. The sum must stand in the very last row, so anything printed after it fails the
    // test.
    const QString skript = U(R"(
import sys, re, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = [[c.value for c in r] for r in ws.iter_rows()]
fehler = []
daten = [r for r in rows if isinstance(r[0], str) and re.fullmatch(r'B\d+', r[0])]
if [r[0] for r in daten] != ['B%d' % i for i in range(1, 26)]: fehler.append('Belege %r' % [r[0] for r in daten])
for i, r in enumerate(daten, 1):
    if r[1] != 'Zeile %d' % i or not isinstance(r[2], (int, float)) or abs(r[2] - 10.25 * i) > 1e-9: fehler.append('Zeile %r' % r)
ende = rows[-1]
if ende[0] != 'Summe' or abs(ende[2] - 3331.25) > 1e-9: fehler.append('Summe %r' % ende)
print('\n'.join(fehler) if fehler else 'OK')
)");
    EXPECT_EQ(python(skript, {dir.filePath(U("Journal.xlsx"))}).trimmed().toStdString(), "OK");
    // The run clears the export settings when it is done, so they don't leak into the next one.
    EXPECT_TRUE(ReportEinstellung.ExportFormat.isEmpty());
}

TEST_F(ReportAusgabeExport, ZipPruefenUndPdfDarin) {
    reportlauf::exportEinstellen(U("PDF"), dir.path(), U("Journal.pdf"));
    ReportEinstellung.InZipArchiv = true;
    ausgeben();
    keineMeldung();
    // The archive takes the export file's base name with the ending .Zip; the capital Z counts on
    // a case-sensitive file system.
    const QString zip = dir.filePath(U("Journal.Zip"));
    // -t checks the entries' checksums and lists their names, so one output serves both
    // expectations.
    const QString pruefung = werkzeug(U("unzip"), {U("-t"), zip});
    EXPECT_TRUE(pruefung.contains(U("No errors detected"))) << pruefung.toStdString();
    EXPECT_TRUE(pruefung.contains(U("Journal.pdf"))) << pruefung.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(U("Journal.pdf"))));  // only in the archive
    QProcess entpacken;
    // -o overwrites without asking; a question would have nobody to answer it and would run into
    // the timeout.
    entpacken.start(U("unzip"), {U("-o"), zip, U("-d"), dir.filePath(U("aus"))});
    ASSERT_TRUE(entpacken.waitForFinished(60000));
    journalImText(druckhilfen::pdfSeiten(dir.filePath(U("aus/Journal.pdf"))).join(u'\f'));
    EXPECT_FALSE(ReportEinstellung.InZipArchiv);
}

// The mail of the finished file, plain and packed; a failed send keeps the
// file and is reported with the mail's own detail.
TEST_F(ReportAusgabeExport, MailAnDenLokalenServer) {
    testmail::SmtpTestserver server;
    mailserver(server.port());
    // A run resets the mail fields, as the end of the loop body checks, so they are filled again
    // for each pass.
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "ZIP" : "PDF");
        reportlauf::exportEinstellen(U("PDF"), dir.path(), U("Journal.pdf"));
        ReportEinstellung.InZipArchiv = zip;
        ReportEinstellung.AlsEmailSenden = true;
        ReportEinstellung.EmailEmpfaenger = U("kunde@example.org");
        // The ä can't stand in a plain header, so the subject has to go out as a Base64 encoded
        // word in UTF-8, which is looked for below.
        ReportEinstellung.EmailBetreff = U("Journal März");
        ReportEinstellung.EmailText = U("Anbei das Journal.");
        ausgeben();
        // Said once, with the file and to whom: the mail goes out of sight.
        const QString datei = dir.filePath(zip ? U("Journal.Zip") : U("Journal.pdf"));
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_EQ(anzeige.meldungen[0].text, U("Die E-Mail mit der Anlage \"") + QFileInfo(datei).fileName() +
                                                 U("\" wurde an kunde@example.org gesendet."));
        anzeige.meldungen.clear();
        const auto s = server.sitzungen();
        // Stops the test before back() is called on an empty list; the last session is the one of
        // this pass.
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.back().empfaenger, QStringList{U("kunde@example.org")});
        const QByteArray nachricht = testmail::Entstopft(s.back().daten);
        EXPECT_TRUE(nachricht.contains("Subject: =?UTF-8?B?" + U("Journal März").toUtf8().toBase64()));
        // A mail program offers to show the PDF: it goes as one.
        EXPECT_TRUE(nachricht.contains(QByteArray("Content-Type: ") +
                                       (zip ? "application/zip" : "application/pdf") + "; name=\"" +
                                       QFileInfo(datei).fileName().toUtf8() + '"'))
            << nachricht.left(2000).toStdString();
        const QByteArray anhang = testmail::AnhangAusNachricht(nachricht, QFileInfo(datei).fileName());
        EXPECT_FALSE(anhang.isEmpty());
        // Byte for byte the file on disk, which also shows that sending leaves the file there.
        EXPECT_EQ(anhang, lesen(datei));
        EXPECT_FALSE(ReportEinstellung.AlsEmailSenden);
        EXPECT_TRUE(ReportEinstellung.EmailEmpfaenger.isEmpty());
    }
    // One session for each of the two passes, so no mail was sent twice.
    EXPECT_EQ(server.sitzungen().size(), 2u);

    // A PDF left over from the passes above must not satisfy the last check of this test.
    QFile::remove(dir.filePath(U("Journal.pdf")));
    // Nothing listens on this port, so the connection fails while the export itself succeeds.
    mailserver(testmail::SmtpTestserver::FreierPort());
    reportlauf::exportEinstellen(U("PDF"), dir.path(), U("Journal.pdf"));
    ReportEinstellung.AlsEmailSenden = true;
    ReportEinstellung.EmailEmpfaenger = U("kunde@example.org");
    ausgeben();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    const QString m = anzeige.meldungen[0].text;
    EXPECT_TRUE(m.startsWith(U("Bei der Reportausgabe ist ein Problem entstanden!"))) << m.toStdString();
    EXPECT_TRUE(m.contains(U("Die E-Mail konnte nicht gesendet werden."))) << m.toStdString();
    // One German sentence for the cause, the library's words only as the detail line.
    EXPECT_TRUE(m.contains(U("Der Mail-Server ist nicht erreichbar."))) << m.toStdString();
    EXPECT_TRUE(m.contains(U("Einzelheiten: "))) << m.toStdString();
    EXPECT_FALSE(m.contains(U("Der Fehler Nummer"))) << m.toStdString();
    EXPECT_FALSE(m.contains(U("gesendet.\r")) && m.contains(U("wurde an"))) << m.toStdString();
    journalImText(druckhilfen::pdfSeiten(dir.filePath(U("Journal.pdf"))).join(u'\f'));
}

// The currency chosen in the report dialog holds for that run only: its
// row's name, rate and decimals reach the print, the next run has the
// client's main currency again.
TEST_F(ReportAusgabeExport, GewaehlteWaehrungNurFuerDiesenLauf) {
    // Rate, unit and decimals all differ from the main currency's 1, 1 and 2, so a value taken
    // from the wrong row shows in the print.
    AktiverMandant().MandantDatenbank.SqliteAusfuehren(
        "INSERT INTO Wechselkurse (LfdNr, Währung, Kurs, Einheit, Nachkommastellen) VALUES (2, 'JPY', 160.5, 100, 3)");
    AktiverMandant().Hauptwährung = U("EUR");
    ProjektBauer b(Projektart::Liste);
    // Prints the four currency variables in one line of text, so that a single search in the PDF
    // covers them together.
    b.text(U("Kopf"), {20, 15, 170, 8},
           {U("\"Währung \" & Allgemeines.AusgabeWährungBezeichnung & \" Kurs \" & "
              "Format(Allgemeines.AusgabeWährungKurs, \"0.0000\") & \" je \" & Allgemeines.AusgabeWährungEinheit & "
              "\" Stellen \" & Allgemeines.AusgabeWährungStellen")});
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 30, 170, 220}, {30, 100, 40});
    t.datenzeilen.push_back(ProjektBauer::zeile(U("Daten"), {U("Belegnummer"), U("Buchungstext"), U("\"\"")}));
    QString fehler;
    // Overwrites the journal project from SetUp under the same path, which ausgeben() then uses.
    ASSERT_TRUE(ProjektSchreiben(projekt, b.roh(), fehler)) << fehler.toStdString();
    for (const int32_t gewaehlt : {2, -1}) {
        SCOPED_TRACE(gewaehlt);
        // As the dialog leaves it before the caller builds the variables.
        ReportEinstellung.WaehrungNr = gewaehlt;
        ReportVariablen v;
        // Reads the chosen number, so it has to run after WaehrungNr is set and before the run
        // resets it.
        MandantVariablenSetzen(v);
        // Adding 1 gives Waehrung3.pdf and Waehrung0.pdf: no minus sign in the name, and the
        // second pass can't read the first one's file.
        reportlauf::exportEinstellen(U("PDF"), dir.path(), QStringLiteral("Waehrung%1.pdf").arg(gewaehlt + 1));
        ausgeben(v);
        keineMeldung();
        EXPECT_EQ(ReportEinstellung.WaehrungNr, -1);
        const QString text = druckhilfen::pdfSeiten(dir.filePath(QStringLiteral("Waehrung%1.pdf").arg(gewaehlt + 1))).join(u'\f');
        // Format's pattern 0.0000 comes out with a decimal comma: 160.5 as 160,5000 and the main
        // currency's 1 as 1,0000.
        const QString soll = gewaehlt == 2 ? U("Währung JPY Kurs 160,5000 je 100 Stellen 3") : U("Währung EUR Kurs 1,0000 je 1 Stellen 2");
        EXPECT_TRUE(text.contains(soll)) << text.toStdString();
    }
}

}  // namespace
