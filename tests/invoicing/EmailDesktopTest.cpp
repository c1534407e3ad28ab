/*
 * Checks the link that reaches the desktop when a mail leaves through xdg-email. SetUp changes the
 * process environment so that the hook writes the link into the file named by TALDRIN_LINK, and
 * TearDown puts PATH back. After a successful send a test calls warten, which returns the file's
 * content and deletes it; otherwise the next send would be compared with an old link. One test
 * passes parts that need encoding straight to MailtoAufrufen, the other goes through the window's
 * send command, first with xdg-email and then without it.
 */
#include "EmailUmgebung.h"

#include <QDir>
#include <QThread>
#include <QUrlQuery>

// The desktop way through the real xdg-email; its hook script, first on
// PATH, receives the final "mailto:" link instead of a mail program.
class EmailDesktopTest : public EmailTest {
protected:
    QString link, altPfad;
    void SetUp() override {
        EmailTest::SetUp();
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/xdg-email")));
        const QString bin = ordner.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        link = ordner.filePath(QStringLiteral("link"));
        QFile f(bin + QStringLiteral("/xdg-email-hook.sh"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The link is written under a temporary name and then renamed, so warten, which polls for
        // the file's existence, never reads half a link.
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$TALDRIN_LINK.tmp\" && mv \"$TALDRIN_LINK.tmp\" \"$TALDRIN_LINK\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        altPfad = qEnvironmentVariable("PATH");
        // The old PATH is replaced, not extended: the hook is found first, and the system
        // directories still supply xdg-email and mv.
        qputenv("PATH", (bin + QStringLiteral(":/usr/bin:/bin")).toUtf8());
        qputenv("TALDRIN_LINK", link.toUtf8());
    }
    void TearDown() override {
        qputenv("PATH", altPfad.toUtf8());
        qunsetenv("TALDRIN_LINK");
        EmailTest::TearDown();
    }
    QString warten() {
        QFile f(link);
        // Waits at most 200 times 25 ms, which is 5 s; after that the text returned below makes
        // the comparison fail.
        for (int i = 0; i < 200 && !f.exists(); ++i) QThread::msleep(25);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(kein Link)");
        const QString s = QString::fromUtf8(f.readAll());
        f.close();
        f.remove();
        return s;
    }
};

TEST_F(EmailDesktopTest, EachPartIsEncodedOnTheFinalLinkAndNoneSpills) {
    kunde(1, "Anna", QStringLiteral("anna@example.org"));
    auto w = oeffnen(2001);
    struct Fall {
        const char *an, *cc, *bcc, *betreff, *text;
        const char* link;
    };
    // Separators inside a value must be escaped: the ?, = and & in the address case become %3F,
    // %3D and %26, so no cc part arises. CR LF and a lone LF both become %0D%0A, and each address
    // in a cc or bcc list gets a parameter of its own, split at comma or semicolon.
    const Fall faelle[] = {
        {"kunde@example.org", "", "", "Ihre Rechnung 17", "", "mailto:kunde@example.org?subject=Ihre%20Rechnung%2017"},
        {"kunde@example.org", "", "", "", "", "mailto:kunde@example.org"},
        {"", "", "", "Ohne Adresse", "Text", "mailto:?subject=Ohne%20Adresse&body=Text"},
        {"", "", "", "", "", "mailto:"},
        {"a?cc=evil@x.de&b@example.org", "", "", "x", "", "mailto:a%3Fcc%3Devil@x.de%26b@example.org?subject=x"},
        {"k@example.org", "", "", "A&B #5 100% + x=y?", "", "mailto:k@example.org?subject=A%26B%20%235%20100%25%20%2B%20x%3Dy%3F"},
        {"k@example.org", "", "", "", "Zeile 1\r\nZeile 2\nZeile 3", "mailto:k@example.org?body=Zeile%201%0D%0AZeile%202%0D%0AZeile%203"},
        {"k@example.org", "", "", "Grüße", "Öl & Süß", "mailto:k@example.org?subject=Gr%C3%BC%C3%9Fe&body=%C3%96l%20%26%20S%C3%BC%C3%9F"},
        {"", "a@example.org,b@example.org", "", "Kopie", "", "mailto:?cc=a@example.org&cc=b@example.org&subject=Kopie"},
        {"", "", "a@example.org;b@example.org", "", "&body=x", "mailto:?bcc=a@example.org&bcc=b@example.org&body=%26body%3Dx"},
    };
    for (const Fall& f : faelle) {
        ui::AntwortSkript s;
        const mail::MailErgebnis r = w->MailtoAufrufen(QString::fromUtf8(f.an), QString::fromUtf8(f.cc), QString::fromUtf8(f.bcc),
                                                       QString::fromUtf8(f.betreff), QString::fromUtf8(f.text));
        EXPECT_TRUE(r.ok()) << f.link << ": " << r.Beschreibung.toStdString();
        const QString l = warten();
        EXPECT_EQ(l, QString::fromUtf8(f.link));
        EXPECT_TRUE(s.meldungen().empty()) << f.link;
        // decoded, every part comes back as it went in
        const QUrl url(l);
        // Split while still encoded, since a decoded & from a value such as A&B would look like a
        // separator.
        QUrlQuery q(url.query(QUrl::FullyEncoded));
        const auto teil = [&](const char* k) {
            QStringList werte = q.allQueryItemValues(QString::fromLatin1(k), QUrl::FullyDecoded);
            return werte.join(u',');
        };
        EXPECT_EQ(teil("subject"), QString::fromUtf8(f.betreff)) << f.link;
        QString text = QString::fromUtf8(f.text);
        // The link holds only CR LF while the input mixes both forms, so both sides are reduced to
        // LF before they are compared.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(teil("body").replace(QStringLiteral("\r\n"), QStringLiteral("\n")), text) << f.link;
        EXPECT_EQ(QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()), QString::fromUtf8(f.an)) << f.link;
        EXPECT_EQ(teil("cc"), QString::fromUtf8(f.cc).replace(u';', u',')) << f.link;
        EXPECT_EQ(teil("bcc"), QString::fromUtf8(f.bcc).replace(u';', u',')) << f.link;
    }
}

TEST_F(EmailDesktopTest, TheSendCommandUsesTheDesktopWayAndAMissingProgramGivesCode31) {
    kunde(1, "Anna", QStringLiteral("anna@example.org"));
    kunde(2, "Bernd", QStringLiteral("bernd@example.org"));
    // serial BCC over the list, placeholders of the current record in the subject
    auto w = oeffnen(3100, {}, true);
    w->Option1[0]->setChecked(true);
    w->SerienMail[1]->setChecked(true);
    w->MskText[1]->setText(QStringLiteral("Neu bei uns"));
    w->MailSendenBefehl();
    EXPECT_EQ(warten(), QStringLiteral("mailto:?bcc=anna@example.org&bcc=bernd@example.org&subject=Neu%20bei%20uns"));
    // One link carries both customers, so it counts as one mail.
    EXPECT_EQ(w->Bilanz.Gesendet, 1);

    // This directory is never created, so no program can be found on PATH.
    qputenv("PATH", ordner.filePath(QStringLiteral("leer")).toUtf8());
    ui::AntwortSkript s;
    w->MailSendenBefehl();
    ASSERT_EQ(s.meldungen().size(), 1u);
    EXPECT_TRUE(s.meldungen()[0].prompt.startsWith(QStringLiteral("Es gibt keine Assoziierung mit einem Email-Programm.\r")))
        << s.meldungen()[0].prompt.toStdString();
    EXPECT_TRUE(s.meldungen()[0].prompt.contains(QStringLiteral("xdg-email")));
    // The count starts again with each send command; the 1 from the first send is gone.
    EXPECT_EQ(w->Bilanz.Gesendet, 0);
    EXPECT_EQ(w->Bilanz.Fehlgeschlagen.size(), 1);
}
