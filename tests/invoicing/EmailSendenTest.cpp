/*
 * Sends mails from the e-mail window to a local SMTP test server and compares what arrived there
 * with what the window reports. In the sending tests smtp points the mail settings at a port,
 * berichtsweg selects the service's way, and MailSendenBefehl sends. The server keeps its sessions
 * while it lives, so counts taken from one server are running totals. On the window's side Bilanz
 * holds the result, and an AntwortSkript that is alive during the send records the message boxes.
 * The last test sends nothing and searches the settings files for the password.
 */
#include "EmailUmgebung.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using testmail::Entstopft;
using testmail::SmtpSitzung;
using testmail::SmtpTestserver;
using testmail::SmtpVerhalten;

namespace {

// Cuts at the blank line but keeps the CR LF of the last header line. With a single header "A: 1"
// the blank line is found at 4, and 4 + 2 = 6 bytes remain. The data must contain that blank line.
QByteArray kopf(const QByteArray& daten) { return daten.left(daten.indexOf("\r\n\r\n") + 2); }

// Header lines, folded ones joined.
QList<QByteArray> kopfzeilen(const QByteArray& daten) {
    // Splitting at LF leaves a CR at the end of each line, so the lines are tested by beginning or
    // content, not for equality. The last CR LF yields an empty piece, which is removed.
    QList<QByteArray> z = kopf(daten).replace("\r\n ", " ").replace("\r\n\t", " ").split('\n');
    z.removeAll(QByteArray());
    return z;
}

// Matches the beginning without regard to case, so Cc: does not count a Bcc: line.
int anzahlMit(const QList<QByteArray>& zeilen, const char* anfang) {
    int n = 0;
    for (const QByteArray& z : zeilen)
        if (z.toLower().startsWith(QByteArray(anfang).toLower())) ++n;
    return n;
}

// Finds an LF without a CR before it, also at the very start; a CR on its own is not noticed.
bool nurCrlf(const QByteArray& d) {
    for (qsizetype i = 0; i < d.size(); ++i)
        if (d[i] == '\n' && (i == 0 || d[i - 1] != '\r')) return false;
    return true;
}

// Sessions that ended before mail data came, such as those with a refused login, are left out.
std::vector<SmtpSitzung> gesendet(SmtpTestserver& s) {
    std::vector<SmtpSitzung> r;
    for (const SmtpSitzung& x : s.sitzungen())
        if (!x.daten.isEmpty()) r.push_back(x);
    return r;
}

}  // namespace

class EmailSendenTest : public EmailTest {
protected:
    void SetUp() override {
        EmailTest::SetUp();
        kunde(1, "Anna", QStringLiteral("anna@example.org"), QStringLiteral("Frau Anna"));
        kunde(2, "Bernd", QStringLiteral("bernd@example.org"), QStringLiteral("Herr Bernd"));
        kunde(3, "Carla", QStringLiteral("carla@example.org"), QStringLiteral("Frau Carla"));
    }
};

TEST_F(EmailSendenTest, SingleCcBccAndSerialSingleMailsReachTheServerAsSent) {
    SmtpTestserver server(tls());
    smtp(server.port());

    // one mail from the customer mask
    auto w = oeffnen(2001, QStringLiteral("anna@example.org"));
    berichtsweg(*w);
    w->MskText[1]->setText(QStringLiteral("Grüße an {Kunden.Suchname}"));
    w->MskText[2]->setText(QStringLiteral("Guten Tag {Kunden.Adresse1},\n.Punkt am Anfang\nEnde"));
    {
        ui::AntwortSkript s;
        w->MailSendenBefehl();
        EXPECT_TRUE(s.meldungen().empty());
    }
    EXPECT_EQ(w->Bilanz.Gesendet, 1);
    auto s = gesendet(server);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].anmeldungVerschluesselt);
    EXPECT_EQ(s[0].absender, QStringLiteral("<buero@example.org>"));
    EXPECT_EQ(s[0].empfaenger, QStringList{"anna@example.org"});
    const QByteArray d = s[0].daten;
    EXPECT_TRUE(nurCrlf(d));
    EXPECT_TRUE(kopf(d).contains("Subject: =?UTF-8?"));
    // The umlauts may appear in the header only inside the encoded word, not as raw bytes.
    EXPECT_FALSE(kopf(d).contains("Grüße"));
    EXPECT_EQ(anzahlMit(kopfzeilen(d), "Bcc:"), 0);
    // SMTP ends the data at a line with a single dot, so a line that begins with one travels with
    // a second dot, which the receiver takes off again.
    EXPECT_TRUE(d.contains("\r\n..Punkt am Anfang"));
    EXPECT_TRUE(Entstopft(d).contains("\r\n.Punkt am Anfang"));
    EXPECT_TRUE(d.contains("Guten Tag Frau Anna,"));
    EXPECT_FALSE(d.contains("multipart"));
    EXPECT_FALSE(d.contains("attachment"));

    // CC and BCC over the whole list: one mail each
    for (int variante : {0, 1}) {
        auto serie = oeffnen(3100, {}, true);
        berichtsweg(*serie);
        serie->SerienMail[size_t(variante)]->setChecked(true);
        serie->MskText[1]->setText(QStringLiteral("Rundschreiben"));
        serie->MskText[2]->setText(QStringLiteral("An alle"));
        serie->MailSendenBefehl();
        const auto alle = gesendet(server);
        // One mail from the first part plus one per round: 2 after CC, then 3 after BCC.
        ASSERT_EQ(alle.size(), 2u + size_t(variante));
        const SmtpSitzung& m = alle.back();
        // The envelope is the same in both rounds; CC and BCC differ only in what the headers
        // show.
        EXPECT_EQ(m.empfaenger, QStringList({"anna@example.org", "bernd@example.org", "carla@example.org"}));
        const QList<QByteArray> z = kopfzeilen(m.daten);
        EXPECT_EQ(anzahlMit(z, "Bcc:"), 0);
        if (variante == 0) {
            ASSERT_EQ(anzahlMit(z, "Cc:"), 1);
            for (const QByteArray& zeile : z)
                if (zeile.startsWith("Cc:"))
                    for (const char* a : {"anna@example.org", "bernd@example.org", "carla@example.org"}) EXPECT_TRUE(zeile.contains(a)) << zeile.constData();
        } else {
            // With BCC the addresses belong in the envelope alone. The header names an empty group
            // instead, so no recipient learns of the others.
            EXPECT_EQ(anzahlMit(z, "To: undisclosed-recipients:;"), 1);
            EXPECT_FALSE(m.daten.contains("anna@"));
        }
    }

    // single mails with placeholders, one per customer, Bernd without address skipped
    sql(QStringLiteral("UPDATE Kunden SET Btx = '  ' WHERE Nr = 2"));
    auto einzeln = oeffnen(3100, {}, true);
    berichtsweg(*einzeln);
    einzeln->SerienMail[2]->setChecked(true);
    einzeln->MskText[1]->setText(QStringLiteral("Für {Kunden.Suchname}"));
    einzeln->MskText[2]->setText(QStringLiteral("Liebe(r) {Kunden.Adresse1}"));
    ui::AntwortSkript skript;
    einzeln->MailSendenBefehl();
    const auto alle = gesendet(server);
    ASSERT_EQ(alle.size(), 5u);
    EXPECT_EQ(alle[3].empfaenger, QStringList{"anna@example.org"});
    EXPECT_TRUE(alle[3].daten.contains("Liebe(r) Frau Anna"));
    EXPECT_EQ(alle[4].empfaenger, QStringList{"carla@example.org"});
    EXPECT_TRUE(alle[4].daten.contains("Liebe(r) Frau Carla"));
    EXPECT_EQ(einzeln->Bilanz.Gesendet, 2);
    EXPECT_EQ(einzeln->Bilanz.Uebersprungen, QStringList{"2 Bernd"});
    ASSERT_EQ(skript.meldungen().size(), 1u);
    // The counts add up to the three customers, 2 + 1 + 0 + 0, and a skipped customer is listed by
    // number and name. The message separates its lines with CR.
    EXPECT_EQ(skript.meldungen()[0].prompt,
              QStringLiteral("Der Serienversand ist beendet.\r\rGesendet: 2\rÜbersprungen (ohne E-Mail-Adresse): 1\r   2 Bernd\r"
                             "Abgebrochen: 0\rFehlgeschlagen: 0"));
    // afterwards the address field holds the joined list again
    EXPECT_EQ(einzeln->MskText[0]->Text(), QStringLiteral("anna@example.org,carla@example.org"));
}

TEST_F(EmailSendenTest, InjectedValuesStayInsideTheirPart) {
    struct Fall {
        const char* name;
        const char* adresse1;
    };
    const Fall faelle[] = {
        {"Anführungszeichen", "\"Chef\" <boss@example.org>"},
        {"CR LF mit Bcc", "Frau\r\nBcc: x@y.de"},
        {"LF mit Kopfzeile", "Frau\nX-Extra: 1\r\nTo: x@y.de"},
    };
    SmtpTestserver server(tls());
    smtp(server.port());
    size_t vorher = 0;
    for (const Fall& f : faelle) {
        // Apostrophes are doubled to keep the value one SQL literal; CR and LF go into the
        // statement as they are.
        sql(QStringLiteral("UPDATE Kunden SET Adresse1 = '%1' WHERE Nr = 1").arg(QString::fromUtf8(f.adresse1).replace("'", "''")));
        auto w = oeffnen(2001, QStringLiteral("anna@example.org"));
        berichtsweg(*w);
        w->MskText[1]->setText(QStringLiteral("Betreff {Kunden.Adresse1}"));
        w->MskText[2]->setText(QStringLiteral("Text {Kunden.Adresse1}"));
        w->MailSendenBefehl();
        const auto alle = gesendet(server);
        ASSERT_EQ(alle.size(), vorher + 1) << f.name;
        vorher = alle.size();
        const SmtpSitzung& m = alle.back();
        EXPECT_EQ(m.empfaenger, QStringList{"anna@example.org"}) << f.name;
        const QList<QByteArray> z = kopfzeilen(m.daten);
        // A line break that got through would show here as a Bcc: or X-Extra line of its own, or
        // as a second To:. kopfzeilen has already joined folded lines, so a folded subject still
        // counts once.
        EXPECT_EQ(anzahlMit(z, "Subject:"), 1) << f.name;
        EXPECT_EQ(anzahlMit(z, "Bcc:"), 0) << f.name;
        EXPECT_EQ(anzahlMit(z, "X-Extra"), 0) << f.name;
        EXPECT_EQ(anzahlMit(z, "To:"), 1) << f.name;
        EXPECT_EQ(anzahlMit(z, "Cc:"), 0) << f.name;
        // the text keeps the value as body lines
        const QByteArray rumpf = Entstopft(m.daten).mid(m.daten.indexOf("\r\n\r\n"));
        if (QByteArray(f.adresse1).contains("Bcc")) EXPECT_TRUE(rumpf.contains("\r\nBcc: x@y.de")) << f.name;
    }

    // an address with a line break is refused and listed, nothing reaches another address
    sql(QStringLiteral("UPDATE Kunden SET Btx = 'bernd@example.org' & Chr(13) & Chr(10) & 'Bcc: evil@example.org' WHERE Nr = 2"));
    auto serie = oeffnen(3100, {}, true);
    berichtsweg(*serie);
    serie->SerienMail[2]->setChecked(true);
    serie->MskText[1]->setText(QStringLiteral("Hallo"));
    ui::AntwortSkript skript;
    serie->MailSendenBefehl();
    EXPECT_EQ(serie->Bilanz.Gesendet, 2);
    ASSERT_EQ(serie->Bilanz.Fehlgeschlagen.size(), 1);
    EXPECT_TRUE(serie->Bilanz.Fehlgeschlagen[0].startsWith(QStringLiteral("2 Bernd: "))) << serie->Bilanz.Fehlgeschlagen[0].toStdString();
    // Looks at all sessions, not just those with mail data, so a recipient named before a session
    // broke off is noticed too.
    for (const SmtpSitzung& m : server.sitzungen()) {
        EXPECT_FALSE(m.empfaenger.join(u',').contains(QStringLiteral("evil")));
        EXPECT_FALSE(m.daten.contains("evil"));
    }
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.contains(QStringLiteral("Fehlgeschlagen: 1\r   2 Bernd: ")));
    EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbExclamation);
}

TEST_F(EmailSendenTest, FailuresAreReportedAndCountedNeverAsSent) {
    struct Fall {
        const char* name;
        const char* detail;
        int gesendet;
    };
    const Fall faelle[] = {
        {"535 beim Anmelden", "535", 0},
        {"550 für einen von drei", "550", 2},
        {"geschlossener Port", "nicht erreichbar", 0},
        {"fremdes Zertifikat", "Zertifikat", 0},
        {"Server verstummt", "antwortet nicht mehr", 0},
    };
    for (const Fall& f : faelle) {
        const std::string name = f.name;
        SmtpVerhalten v = tls();
        // The case is chosen by the beginning of its name, so a renamed case can lose its special
        // behaviour.
        if (name.starts_with("535")) v.authAntwort = 535;
        if (name.starts_with("550")) v.abgelehnt = {"bernd@example.org"};
        if (name.starts_with("Server")) v.verstummen = true;
        SmtpTestserver server(v);
        // For the closed port the server still runs, but the settings name another port, where
        // nothing listens.
        smtp(name.starts_with("geschlossener") ? SmtpTestserver::FreierPort() : server.port());
        // Must come after smtp, which installs the trusted certificate and would undo this; the
        // smtp call of the next round installs it again.
        if (name.starts_with("fremdes")) mail::MailTestZertifikatSetzen({});
        // The silent server is waited for until the limit, so a smaller one keeps that case short.
        mail::MailTestZeitlimitSetzen(name.starts_with("Server") ? 1 : 3);
        auto w = oeffnen(3100, {}, true);
        berichtsweg(*w);
        w->SerienMail[2]->setChecked(true);
        w->MskText[1]->setText(QStringLiteral("Hallo"));
        ui::AntwortSkript skript;
        w->MailSendenBefehl();
        EXPECT_EQ(w->Bilanz.Gesendet, f.gesendet) << name;
        EXPECT_EQ(w->Bilanz.Fehlgeschlagen.size(), 3 - f.gesendet) << name;
        for (const QString& z : w->Bilanz.Fehlgeschlagen) {
            EXPECT_TRUE(z.contains(QString::fromUtf8(f.detail))) << name << ": " << z.toStdString();
            // This is part of the password that smtp sets; error texts must not contain it.
            EXPECT_FALSE(z.contains(QStringLiteral("Geheim"))) << name;
        }
        EXPECT_EQ(int(gesendet(server).size()), f.gesendet) << name;
        ASSERT_EQ(skript.meldungen().size(), 1u) << name;
        EXPECT_TRUE(skript.meldungen()[0].prompt.contains(QStringLiteral("Gesendet: %1\r").arg(f.gesendet))) << name;
        EXPECT_TRUE(skript.meldungen()[0].prompt.contains(QStringLiteral("Fehlgeschlagen: %1").arg(3 - f.gesendet))) << name;
    }
}

TEST_F(EmailSendenTest, OneMailShowsTheFailureAndACancelledDialogIsNone) {
    SmtpVerhalten v = tls();
    v.authAntwort = 535;
    SmtpTestserver abweisend(v);
    smtp(abweisend.port());
    auto w = oeffnen(2001, QStringLiteral("anna@example.org"));
    berichtsweg(*w);
    w->MskText[1]->setText(QStringLiteral("Hallo"));
    {
        ui::AntwortSkript s;
        w->MailSendenBefehl();
        ASSERT_EQ(s.meldungen().size(), 1u);
        EXPECT_TRUE(s.meldungen()[0].prompt.startsWith(QStringLiteral("Die E-Mail konnte nicht gesendet werden.\r")));
        EXPECT_TRUE(s.meldungen()[0].prompt.contains(QStringLiteral("535")));
        EXPECT_EQ(w->Bilanz.Gesendet, 0);
    }
    // with the compose dialog: the user cancels it
    SmtpTestserver server(tls());
    // The settings now name a server that accepts the login, so the empty result further down is
    // due to the cancel and not to a refusal.
    smtp(server.port());
    w->MitEmailDialog->setValue(1);
    DialogAntwort antwort(QStringLiteral("Betreff"), [](QDialog& d) { d.reject(); });
    {
        ui::AntwortSkript s;
        w->MailSendenBefehl();
        EXPECT_TRUE(s.meldungen().empty());
    }
    EXPECT_TRUE(antwort.gesehen);
    // A cancel has a count of its own and brings up no message.
    EXPECT_EQ(w->Bilanz.Abgebrochen, 1);
    EXPECT_TRUE(gesendet(server).empty());
}

TEST_F(EmailSendenTest, ConfigureKeepsThePasswordOutOfEveryFile) {
    auto w = oeffnen(2001);
    berichtsweg(*w);
    DialogAntwort antwort(QStringLiteral("Passwort"), [](QDialog& d) {
        for (auto* e : d.findChildren<QLineEdit*>()) {
            if (e->objectName() == QStringLiteral("Server")) e->setText(QStringLiteral("127.0.0.1"));
            if (e->objectName() == QStringLiteral("AbsenderAdresse")) e->setText(QStringLiteral("buero@example.org"));
            if (e->objectName() == QStringLiteral("Passwort")) e->setText(QStringLiteral("Streng-Geheim-0815"));
        }
        d.accept();
    });
    w->Command1_Click(4);
    EXPECT_TRUE(antwort.gesehen);
    // Unloaded before the files are read, so whatever the window writes on closing is searched as
    // well.
    schliessen(*w);
    // Shows that the dialog's settings were really saved; without this the search for the password
    // would prove little.
    EXPECT_EQ(mail::MailEinstellungenLesen().Server, QStringLiteral("127.0.0.1"));
    for (const QString& datei : {mail::MailIniDatei(), Programmverzeichnis + QStringLiteral("Taldrin.INI")}) {
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << datei.toStdString();
        const QByteArray inhalt = f.readAll();
        EXPECT_FALSE(inhalt.contains("Streng-Geheim")) << datei.toStdString();
    }
    QFile ini(Programmverzeichnis + QStringLiteral("Taldrin.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("EMailFunktionWindows"));
}
