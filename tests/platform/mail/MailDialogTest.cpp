/*
 * Runs the mail windows end to end against a local SMTP test server. Where a window is expected,
 * the test arms its answer first and then makes the sending call, which blocks while the window is
 * open; the timer behind the answer fills in fields and presses a button during that wait.
 * Afterwards the result and the sessions recorded by the server are compared with the input. The
 * INI path and the time limit outlive a test, so the fixture sets both before and resets both
 * after.
 */
#include "Dialoghilfen.h"
#include "common/SmtpTestserver.h"
#include "common/Testanwendung.h"

#include "platform/mail/Mail.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

using namespace mail;
using testmail::DialogBeantworten;
using testmail::Knopf;
using testmail::SmtpTestserver;


namespace {

class MailDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        ASSERT_TRUE(dir.isValid());
        MailIniDateiSetzen(dir.filePath("mail.ini"));
        MailTestZeitlimitSetzen(3);
    }
    void TearDown() override {
        MailIniDateiSetzen({});
        MailTestZeitlimitSetzen(0);
    }
    // Needs the INI path from SetUp, as the settings go into that file; a second call replaces
    // them. The ASSERT leaves only this helper, so the calling test goes on after a failure.
    void Einstellen(int port) {
        MailEinstellungen e;
        e.Server = "127.0.0.1";
        e.Port = port;
        e.Sicherheit = MailSicherheit::Keine;
        e.AbsenderAdresse = "buero@example.org";
        ASSERT_TRUE(MailEinstellungenSchreiben(e));
    }
    QString Datei(const QString& name, const QByteArray& inhalt) {
        QFile f(dir.filePath(name));
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return f.fileName();
    }
    // Stands before fenster: members are built in order of declaration, and a QWidget needs a
    // QApplication.
    QApplication& app = testApp();
    QTemporaryDir dir;
    QWidget fenster;
};

TEST_F(MailDialogTest, ComposeDialogSendsWhatTheUserChangedAndCancelSendsNothing) {
    SmtpTestserver server;
    Einstellen(server.port());
    const QString pdf = Datei("Export.pdf", "%PDF-1.4 Inhalt");
    QStringList angezeigt;
    DialogBeantworten("E-Mail senden", [&](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>("Empfaenger")->text(), "kunde@example.org");
        auto* liste = d->findChild<QListWidget*>("Anlagen");
        ASSERT_NE(liste, nullptr);
        EXPECT_EQ(liste->count(), 1);
        // The blind copy is typed only here, so its address in the envelope below proves that the
        // edited fields are what gets sent.
        d->findChild<QLineEdit*>("Blindkopie")->setText("archiv@example.org");
        d->findChild<QLineEdit*>("Betreff")->setText(QStringLiteral("Geändert"));
        Knopf(d, "Senden");
    });
    MailErgebnis r = ExportMailSenden(pdf, "kunde@example.org", "", "Reportausgabe", "Reportausgabe", true, &fenster);
    ASSERT_TRUE(r.ok()) << r.Beschreibung.toStdString();
    auto s = server.sitzungen();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].empfaenger, QStringList({"kunde@example.org", "archiv@example.org"}));
    EXPECT_TRUE(s[0].daten.contains("Subject: =?UTF-8?B?" + QStringLiteral("Geändert").toUtf8().toBase64()));
    EXPECT_EQ(testmail::AnhangAusNachricht(testmail::Entstopft(s[0].daten), "Export.pdf"), "%PDF-1.4 Inhalt");

    DialogBeantworten("E-Mail senden", [](QDialog* d) { Knopf(d, "Abbrechen"); });
    r = ExportMailSenden(pdf, "kunde@example.org", "", "x", "y", true, &fenster);
    EXPECT_EQ(r.Nummer, MailAbgebrochen);
    // Still the one session of the first send: the server's list grows over its lifetime, so
    // cancelling added none.
    EXPECT_EQ(server.sitzungen().size(), 1u);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(MailDialogTest, MissingServerOpensTheSettingsFirst) {
    SmtpTestserver server;
    // A sent mail alone would not prove that the settings window came up, hence the flag.
    bool einstellungenGezeigt = false;
    DialogBeantworten("E-Mail-Einstellungen", [&](QDialog* d) {
        einstellungenGezeigt = true;
        d->findChild<QLineEdit*>("Server")->setText("127.0.0.1");
        d->findChild<QSpinBox*>("Port")->setValue(server.port());
        d->findChild<QComboBox*>("Sicherheit")->setCurrentIndex(2);
        d->findChild<QLineEdit*>("AbsenderAdresse")->setText("buero@example.org");
        // Armed before OK is pressed, so that it is already polling when the compose window
        // follows.
        DialogBeantworten("E-Mail senden", [](QDialog* d2) { Knopf(d2, "Senden"); });
        Knopf(d, "OK");
    });
    const int job = MailJobOeffnen();
    MailOptionSetzen(job, "Export.Mail.To", "a@example.org");
    const MailErgebnis r = MailSenden(job, &fenster);
    // Closed before the assertions, so that a failing ASSERT cannot leave the job open.
    MailJobSchliessen(job);
    EXPECT_TRUE(einstellungenGezeigt);
    ASSERT_TRUE(r.ok()) << r.Beschreibung.toStdString();
    EXPECT_EQ(server.sitzungen().size(), 1u);
}

TEST_F(MailDialogTest, ExportMailOutOfPdfAndZipAndAFailureKeepsTheFile) {
    SmtpTestserver server;
    Einstellen(server.port());
    for (const char* name : {"Journal.pdf", "Journal.zip"}) {
        const QByteArray inhalt = QByteArray(name).repeated(5000);
        const QString datei = Datei(name, inhalt);
        // With false no compose window appears, so no answer is armed in this test.
        const MailErgebnis r = ExportMailSenden(datei, "kunde@example.org", "chef@example.org", "Reportausgabe",
                                                "Reportausgabe", false, &fenster);
        ASSERT_TRUE(r.ok()) << name << ": " << r.Beschreibung.toStdString();
        const auto s = server.sitzungen();
        EXPECT_EQ(testmail::AnhangAusNachricht(testmail::Entstopft(s.back().daten), name), inhalt) << name;
        EXPECT_EQ(s.back().empfaenger, QStringList({"kunde@example.org", "chef@example.org"}));
        // The third argument travels as a blind copy: the address is in the envelope but not in
        // the message.
        EXPECT_FALSE(s.back().daten.contains("chef@"));
    }
    // Overwrites the settings with a port where nobody listens, so the next send fails on
    // connecting.
    Einstellen(SmtpTestserver::FreierPort());
    const QString datei = Datei("Offen.pdf", "%PDF");
    const MailErgebnis r = ExportMailSenden(datei, "kunde@example.org", "", "x", "y", false, &fenster);
    EXPECT_EQ(r.Nummer, MailVerbindungFehler);
    EXPECT_TRUE(r.Beschreibung.startsWith("Die E-Mail konnte nicht gesendet werden.")) << r.Beschreibung.toStdString();
    EXPECT_TRUE(QFile::exists(datei));
}

}  // namespace
