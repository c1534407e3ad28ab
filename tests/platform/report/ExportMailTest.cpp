/*
 * Runs list exports whose keys ask for mailing, then checks what a local SMTP server received,
 * what stays on disk and which error the job reports. Each test sets a port with einstellen,
 * builds its keys with mailkeys and exports on the job opened by the fixture. The settings must be
 * written before the export, and a dialog answer prepared before it, because sending and its
 * dialog take place inside the export call.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include "Druckhilfen.h"
#include "Exporthilfen.h"
#include "platform/mail/Dialoghilfen.h"
#include "common/SmtpTestserver.h"
#include "platform/mail/Mail.h"
#include "platform/report/Exportziel.h"
#include "platform/zip/Zip.h"

using namespace report;
using namespace exporthilfen;
using testmail::SmtpTestserver;

namespace {

// The mail ini path and time limit are set through free functions and outlive the fixture, so
// TearDown has to reset both; otherwise a later test would use a path inside a deleted temporary
// folder.
class ExportMail : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        QString f;
        projekt = journalSchreiben(dir.path(), f);
        // A failure here ends SetUp and skips the test body, yet TearDown still runs, so its
        // resets must also work when the two mail calls below were never reached.
        ASSERT_FALSE(projekt.isEmpty()) << f.toStdString();
        mail::MailIniDateiSetzen(dir.filePath(U("mail.ini")));
        mail::MailTestZeitlimitSetzen(3);
    }
    void TearDown() override {
        mail::MailIniDateiSetzen({});
        mail::MailTestZeitlimitSetzen(0);
        Druckjob::TearDown();
    }
    void einstellen(int port) {
        mail::MailEinstellungen e;
        e.Server = U("127.0.0.1");
        e.Port = port;
        e.Sicherheit = mail::MailSicherheit::Keine;
        e.AbsenderAdresse = U("buero@example.org");
        // The assertion leaves only this helper, which must therefore return void; the calling
        // test carries on.
        ASSERT_TRUE(mail::MailEinstellungenSchreiben(e));
    }
    // A quiet PDF export to Liste.pdf, packed when zip is set, mailed.
    std::map<QString, QString> mailkeys(bool zip, bool dialog) {
        auto keys = leise(dir.filePath(U("Liste.pdf")));
        if (zip) {
            keys[U("Export.SaveAsZIP")] = U("1");
            keys[U("Export.ZIPPath")] = dir.path();
            keys[U("Export.ZIPFile")] = U("Liste.Zip");
        }
        keys[U("Export.SendAsMail")] = U("1");
        keys[U("Export.Mail.ShowDialog")] = dialog ? U("1") : U("0");
        keys[U("Export.Mail.To")] = U("kunde@example.org");
        keys[U("Export.Mail.BCC")] = U("chef@example.org");
        keys[U("Export.Mail.Subject")] = U("Journal März");
        keys[U("Export.Mail.Body")] = U("Anbei das Journal.");
        return keys;
    }
    QByteArray lesen(const QString& datei) {
        QFile f(datei);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString projekt;
};

TEST_F(ExportMail, SendetDieFertigeDateiOderDasArchivMitDenSchluesseln) {
    SmtpTestserver server;
    einstellen(server.port());
    // Without "Export.SendAsMail" nothing goes out.
    ASSERT_EQ(listeExportieren(job, projekt, U("PDF"), leise(dir.filePath(U("Ohne.pdf"))), 5), 0);
    EXPECT_TRUE(server.sitzungen().empty());
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "ZIP" : "PDF");
        const QString datei = dir.filePath(zip ? U("Liste.Zip") : U("Liste.pdf"));
        ASSERT_EQ(listeExportieren(job, projekt, U("PDF"), mailkeys(zip, false), 30), 0) << LetzterFehler(job).toStdString();
        EXPECT_EQ(ZuletztExportiert(), datei);
        const auto s = server.sitzungen();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.back().empfaenger, QStringList({U("kunde@example.org"), U("chef@example.org")}));
        const QByteArray nachricht = testmail::Entstopft(s.back().daten);
        // The blind copy counts as an envelope recipient above but must not appear anywhere in the
        // message text, or the customer would see it.
        EXPECT_FALSE(nachricht.contains("chef@"));
        // The umlaut forces an encoded word: UTF-8 bytes in Base64.
        EXPECT_TRUE(nachricht.contains("Subject: =?UTF-8?B?" + U("Journal März").toUtf8().toBase64()));
        const QByteArray anhang = testmail::AnhangAusNachricht(nachricht, QFileInfo(datei).fileName());
        EXPECT_FALSE(anhang.isEmpty());
        // Works because the mailed file stays on disk after sending; with ZIP on, it is the
        // archive that stays and the packed PDF that goes.
        EXPECT_EQ(anhang, lesen(datei));
        if (zip) EXPECT_FALSE(QFile::exists(dir.filePath(U("Liste.pdf"))));
        QFile::remove(datei);
    }
    EXPECT_EQ(server.sitzungen().size(), 2u);
}

TEST_F(ExportMail, FehlgeschlagenerVersandBehaeltDieDateiUndMeldetDenGrund) {
    einstellen(SmtpTestserver::FreierPort());
    const int32_t e = listeExportieren(job, projekt, U("PDF"), mailkeys(true, false), 10);
    EXPECT_LT(e, 0);
    // Ending the job again must repeat the same negative code instead of reporting success.
    EXPECT_EQ(DruckBeenden(job, 0), e);
    const QString f = LetzterFehler(job);
    EXPECT_TRUE(f.startsWith(U("Die E-Mail konnte nicht gesendet werden."))) << f.toStdString();
    EXPECT_TRUE(f.contains(U("\"Liste.Zip\" bleibt erhalten."))) << f.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(U("Liste.Zip"))));
    EXPECT_TRUE(ziparchiv::Eintraege(dir.filePath(U("Liste.Zip"))).contains(U("Liste.pdf")));
}

TEST_F(ExportMail, VerfassenZeigtDieVorgabenUndAbbrechenIstKeinFehler) {
    SmtpTestserver server;
    einstellen(server.port());
    // Registered before the export, since the dialog opens inside that call and would otherwise
    // wait with nobody to answer it.
    testmail::DialogBeantworten(U("E-Mail senden"), [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(U("Empfaenger"))->text(), U("kunde@example.org"));
        EXPECT_EQ(d->findChild<QLineEdit*>(U("Blindkopie"))->text(), U("chef@example.org"));
        EXPECT_EQ(d->findChild<QLineEdit*>(U("Betreff"))->text(), U("Journal März"));
        testmail::Knopf(d, U("Senden"));
    });
    ASSERT_EQ(listeExportieren(job, projekt, U("PDF"), mailkeys(false, true), 10), 0) << LetzterFehler(job).toStdString();
    EXPECT_EQ(server.sitzungen().size(), 1u);

    testmail::DialogBeantworten(U("E-Mail senden"), [](QDialog* d) { testmail::Knopf(d, U("Abbrechen")); });
    EXPECT_EQ(listeExportieren(job, projekt, U("PDF"), mailkeys(false, true), 10), 0) << LetzterFehler(job).toStdString();
    // Still the one session from the first pass: cancelling returns 0, sends nothing and keeps the
    // PDF.
    EXPECT_EQ(server.sitzungen().size(), 1u);
    EXPECT_TRUE(QFile::exists(dir.filePath(U("Liste.pdf"))));
}

}  // namespace
