// An invoice printed through the real chooser to a PDF that goes by mail to
// the SMTP test server over STARTTLS.

#include "RechnungUmgebung.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <optional>

#include "common/Druckprobe.h"
#include "common/SmtpTestserver.h"
#include "platform/mail/Mail.h"
#include "platform/report/Druckhilfen.h"
#include "reports/ReportAuswahl.h"

// Prints an invoice to PDF, has it mailed to a local SMTP server and compares the attachment with
// the file on disk. The server must run before the settings are written, since they need its port,
// and the dialog callback must be set before printing, since it fills in the output choices.
// Chooser, mail settings file and certificate are global and are put back by the test itself.
TEST_F(RechnungTest, PdfPerMailAnDenKunden) {
    QTemporaryDir ordner;
    ASSERT_TRUE(GelieferteProjekteKopieren(Programmverzeichnis, {QStringLiteral("RG*.LST")}, QStringLiteral("RG1.LST")));
    std::optional<Reportzustand> zustand;
    zustand.emplace();
    const testmail::SmtpVerhalten v = testmail::StarttlsVerhalten(ordner.path());
    ASSERT_FALSE(v.zertifikat.isEmpty());
    testmail::SmtpTestserver server(v);
    // Moves the mail settings into the temporary folder before they are written, so the regular
    // settings file is not changed.
    mail::MailIniDateiSetzen(ordner.filePath(QStringLiteral("Mail.ini")));
    mail::MailTestZertifikatSetzen(v.zertifikat);
    mail::MailEinstellungen e;
    e.Server = QStringLiteral("127.0.0.1");
    e.Port = server.port();
    e.Sicherheit = mail::MailSicherheit::StartTls;
    e.AbsenderAdresse = QStringLiteral("buero@example.org");
    e.Benutzer = QStringLiteral("buero");
    e.Passwort = QStringLiteral("Geheim");
    ASSERT_TRUE(mail::MailEinstellungenSchreiben(e));

    // The dialog's suggested address comes from this column.
    sql(QStringLiteral("UPDATE Kunden SET Btx = 'mueller@example.org' WHERE Nr = 7"));
    rechnung(17, 3);
    oeffnen();
    const auto vorherAuswahl = RechnungReportAuswahl;
    RechnungReportAuswahl = ReportAuswahl;
    const QString pdf = ordner.filePath(QStringLiteral("RE-17.pdf"));
    QString vorgeschlagen;
    DruckLLZeigen = [&](DruckLL& d) {
        // Read first, to record what the dialog suggests for the customer before other fields are
        // set.
        vorgeschlagen = d.EMailAdresse->text();
        d.ArtSetzen(3);
        d.DateiArtSetzen(0);
        d.Exportdatei->setText(pdf);
        d.EmailAusgabe->setChecked(true);
        d.EMailBetreff->setText(QStringLiteral("Ihre Rechnung RE-17"));
        d.EMailText->setPlainText(QStringLiteral("Guten Tag,\nanbei Ihre Rechnung."));
        d.commask_Click(1);
    };
    fenster->RechnungDrucken(false);
    // Restored before the checks, because a failed ASSERT leaves the test at once.
    RechnungReportAuswahl = vorherAuswahl;

    // One note, that it went and to whom; nothing else.
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_TRUE(schirm->meldungen[0].text.startsWith(QStringLiteral("Die E-Mail mit der Anlage \"RE-17.")))
        << schirm->meldungen[0].text.toStdString();
    EXPECT_TRUE(schirm->meldungen[0].text.endsWith(QStringLiteral("\" wurde an mueller@example.org gesendet.")))
        << schirm->meldungen[0].text.toStdString();
    EXPECT_EQ(vorgeschlagen, QStringLiteral("mueller@example.org"));
    // the output writes the extension its own way ("RE-17.PDF")
    const QStringList gefunden = QDir(ordner.path()).entryList({QStringLiteral("RE-17.pdf")}, QDir::Files | QDir::CaseSensitive) +
                                 QDir(ordner.path()).entryList({QStringLiteral("RE-17.PDF")}, QDir::Files | QDir::CaseSensitive);
    // The two case-sensitive searches count the file once, whichever way its extension is written.
    ASSERT_EQ(gefunden.size(), 1);
    const QString datei = ordner.filePath(gefunden[0]);
    const QStringList seiten = druckhilfen::pdfSeiten(datei);
    ASSERT_FALSE(seiten.isEmpty());
    // The invoice has three lines, so finding the third shows that the lines were printed to the
    // end.
    EXPECT_TRUE(seiten.join(u'\f').contains(QStringLiteral("Zeile 3"))) << seiten.join(u'\f').toStdString();
    const auto s = server.sitzungen();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].anmeldungVerschluesselt);
    EXPECT_EQ(s[0].empfaenger, QStringList{QStringLiteral("mueller@example.org")});
    // SMTP doubles a dot at the start of a line in transit; this is undone before the attachment
    // is decoded.
    const QByteArray nachricht = testmail::Entstopft(s[0].daten);
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The attachment must match the file byte for byte, under the name it has on disk.
    EXPECT_EQ(testmail::AnhangAusNachricht(nachricht, gefunden[0]), f.readAll());
    EXPECT_FALSE(ReportEinstellung.RechnungsModus);
    zustand.reset();
    mail::MailIniDateiSetzen({});
    mail::MailTestZertifikatSetzen({});
}
