/*
 * Checks the mail module from the SMTP dialogue up to the job interface. Most tests build a
 * message, send it to a test server on this machine and then read the server's recorded sessions,
 * where the envelope and the raw message data can be checked separately. The TLS fixture adds a
 * generated certificate and a login, and server behaviours that provoke each kind of failure.
 * Other tests replace the desktop's mail command with a script, look into the INI file, or call
 * the MIME encoders directly. Certificate, time limit and INI path are set through free functions
 * and outlast a test, so they must be set before sending and reset afterwards.
 */
#include "common/SmtpTestserver.h"
#include "common/Testanwendung.h"

#include "platform/ini/Profildatei.h"
#include "platform/mail/Mail.h"
#include "platform/mail/MailMime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mail;
using testmail::SmtpSitzung;
using testmail::SmtpTestserver;
using testmail::SmtpVerhalten;

namespace {

// Settings that work without TLS or login. The loopback address matters: unencrypted sending to
// another host is refused with MailUnsicher. The umlauts in the sender's name make the From header
// need encoding too.
MailEinstellungen Lokal(int port) {
    MailEinstellungen e;
    e.Server = QStringLiteral("127.0.0.1");
    e.Port = port;
    e.Sicherheit = MailSicherheit::Keine;
    e.AbsenderName = QStringLiteral("Müller & Söhne");
    e.AbsenderAdresse = QStringLiteral("buero@example.org");
    return e;
}

// The INI path is not set here, so a test that saves settings has to call MailIniDateiSetzen
// itself. The folder is new for each test, because gtest builds a fresh fixture object every time.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        MailTestZertifikatSetzen({});
        MailTestZeitlimitSetzen(5);
    }
    void TearDown() override {
        MailTestZertifikatSetzen({});
        MailTestZeitlimitSetzen(0);
    }
    QString Datei(const QString& name, const QByteArray& inhalt) {
        const QString p = dir.filePath(name);
        QFile f(p);
        // EXPECT, as ASSERT does not compile in a function with a return value. The file is
        // closed, and so fully written, when f goes out of scope.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return p;
    }
    QTemporaryDir dir;
};

TEST_F(MailTest, SendsOverPlainSmtpWithEnvelopeEncodingAndAttachment) {
    SmtpTestserver server;
    QByteArray binaer(300000, '\0');
    // Random bytes put each of the 256 values into the file about 1170 times (300000 / 256), so
    // NUL, CR, LF and bytes above 127 all have to survive the transfer.
    for (char& c : binaer) c = char(QRandomGenerator::global()->bounded(256));
    const QString anlage = Datei(QStringLiteral("Rechnung 17.pdf"), binaer);

    const int job = MailJobOeffnen(0);
    ASSERT_GT(job, 0);
    // The two entries are separated by a semicolon, and the first carries a display name: the
    // envelope must hold the bare address, the header the encoded name.
    EXPECT_EQ(MailOptionSetzen(job, "Export.Mail.To", "Anna Bär <anna@example.org>; bob@example.org"), 0);
    EXPECT_EQ(MailOptionSetzen(job, "Export.Mail.CC", "carl@example.org"), 0);
    EXPECT_EQ(MailOptionSetzen(job, "Export.Mail.BCC", "geheim@example.org"), 0);
    EXPECT_EQ(MailOptionSetzen(job, "Export.Mail.Subject", QStringLiteral("Grüße: 12 € offen")), 0);
    // Four lines, each with its own trap: plain text, a leading dot, an umlaut with an equals
    // sign, and a lone dot, which in SMTP would end the message if it were not doubled.
    EXPECT_EQ(MailOptionSetzen(job, "Export.Mail.Body", "Zeile eins\n.versteckt\nÄrger=gering\n."), 0);
    EXPECT_EQ(MailOptionSetzen(job, MailAnhangSchluessel, anlage), 0);
    // An unknown key is turned down with a negative number and leaves the job usable, as the send
    // below shows.
    EXPECT_LT(MailOptionSetzen(job, "Export.Mail.Unbekannt", "x"), 0);
    MailEinstellungenSchreiben(Lokal(server.port()));
    MailIniDateiSetzen(dir.filePath("mail.ini"));
    ASSERT_TRUE(MailEinstellungenSchreiben(Lokal(server.port())));

    const MailErgebnis r = MailSenden(job, nullptr);
    EXPECT_EQ(MailJobSchliessen(job), 0);
    ASSERT_TRUE(r.ok()) << r.Beschreibung.toStdString();
    // The text of a success carries the server's reply code.
    EXPECT_TRUE(r.Beschreibung.contains("250")) << r.Beschreibung.toStdString();

    const auto s = server.sitzungen();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].absender, "<buero@example.org>");
    EXPECT_EQ(s[0].empfaenger,
              QStringList({"anna@example.org", "bob@example.org", "carl@example.org", "geheim@example.org"}));
    const QByteArray& d = s[0].daten;
    // blind copies only in the envelope
    EXPECT_FALSE(d.contains("geheim")) << d.left(800).toStdString();
    // Lower-cased because header names may be written in either case; the leading line feed limits
    // the match to the start of a line.
    EXPECT_FALSE(d.toLower().contains("\nbcc:"));
    // CRLF everywhere
    for (qsizetype i = d.indexOf('\n'); i >= 0; i = d.indexOf('\n', i + 1)) ASSERT_EQ(d[i - 1], '\r') << i;
    // encoded words, never raw UTF-8 in a header
    const QByteArray kopf = d.left(d.indexOf("\r\n\r\n"));
    EXPECT_TRUE(kopf.contains("Subject: =?UTF-8?B?" + QStringLiteral("Grüße: 12 € offen").toUtf8().toBase64() + "?="))
        << kopf.toStdString();
    EXPECT_TRUE(kopf.contains("=?UTF-8?B?" + QStringLiteral("Anna Bär").toUtf8().toBase64() + "?= <anna@example.org>"));
    // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
    // pass the comparison.
    for (char c : kopf) ASSERT_LT(static_cast<unsigned char>(c), 128);
    // dot-stuffing on the wire, the text quoted-printable
    EXPECT_TRUE(d.contains("\r\n..versteckt\r\n"));
    const QByteArray entstopft = testmail::Entstopft(d);
    // Once the doubled dots are removed, both dot lines are back as typed. The umlaut has become
    // its two UTF-8 bytes, C3 and 84, and the equals sign has become =3D, since it is the escape
    // character itself.
    EXPECT_TRUE(entstopft.contains("\r\n.versteckt\r\n=C3=84rger=3Dgering\r\n.\r\n"));
    EXPECT_EQ(testmail::AnhangAusNachricht(entstopft, "Rechnung 17.pdf"), binaer);
}

TEST_F(MailTest, RecipientRulesAndHeaderInjection) {
    SmtpTestserver server;
    // One row per rule: the fields to send, the expected number and a piece of the expected text.
    // Commas and semicolons both separate addresses, and a field holding nothing but separators
    // and blanks counts as no recipient. A line break would start a new header line, so it is
    // refused in an address, a display name and the subject alike.
    struct Fall {
        const char* name;
        QString an, bcc, betreff;
        int nummer;
        QString detail;
    } faelle[] = {
        {"nur BCC", "", "a@example.org, b@example.org; c@example.org", "Hallo", MailOk, ""},
        {"niemand", "", "", "Hallo", MailKeinEmpfaenger, "Es ist kein Empfänger angegeben."},
        {"nur Leerzeichen", " ; , ", "", "Hallo", MailKeinEmpfaenger, "Es ist kein Empfänger angegeben."},
        {"LF in Adresse", "a@example.org\nBcc: x@evil.org", "", "Hallo", MailUnzulaessigeAngabe, "Zeilenumbruch"},
        {"CR in Name", "Eva\r\nX-Evil: 1 <eva@example.org>", "", "Hallo", MailUnzulaessigeAngabe, "Zeilenumbruch"},
        {"CRLF im Betreff", "a@example.org", "", "Hallo\r\nBcc: x@evil.org", MailUnzulaessigeAngabe, "Betreff"},
        {"ohne @", "nirgendwo", "", "Hallo", MailUnzulaessigeAngabe, "ungültig"},
    };
    // The rows share one server, so the session count after the loop tells which of them got as
    // far as a connection.
    for (const Fall& f : faelle) {
        MailNachricht n;
        n.An = f.an;
        n.Blindkopie = f.bcc;
        n.Betreff = f.betreff;
        n.Text = "Text";
        const MailErgebnis r = SmtpSenden(Lokal(server.port()), n);
        EXPECT_EQ(r.Nummer, f.nummer) << f.name << ": " << r.Beschreibung.toStdString();
        EXPECT_TRUE(r.Beschreibung.contains(f.detail)) << f.name << ": " << r.Beschreibung.toStdString();
    }
    const auto s = server.sitzungen();
    ASSERT_EQ(s.size(), 1u);  // only the valid mail reached the server
    EXPECT_EQ(s[0].empfaenger, QStringList({"a@example.org", "b@example.org", "c@example.org"}));
    // With blind copies only there is no address to show, so the To header holds an empty group in
    // place of the recipients.
    EXPECT_TRUE(s[0].daten.contains("To: undisclosed-recipients:;\r\n"));
    EXPECT_FALSE(s[0].daten.contains("<a@example.org>"));
    EXPECT_FALSE(s[0].daten.contains("evil"));
}

// No server is started here: the expected numbers differ from MailVerbindungFehler, so the refusal
// comes from checking the settings and not from a failed connection.
TEST_F(MailTest, PlainSmtpOnlyToThisMachineAndNoLoginWithoutTls) {
    MailNachricht n;
    n.An = "a@example.org";
    MailEinstellungen fern = Lokal(25);
    fern.Server = "mail.example.org";
    EXPECT_EQ(SmtpSenden(fern, n).Nummer, MailUnsicher);
    // The login is refused even on the loopback address, where plain sending as such is allowed.
    MailEinstellungen login = Lokal(25);
    login.Benutzer = "buero";
    login.Passwort = "geheim";
    EXPECT_EQ(SmtpSenden(login, n).Nummer, MailUnsicher);
    MailEinstellungen leer = Lokal(25);
    leer.Server.clear();
    EXPECT_EQ(SmtpSenden(leer, n).Nummer, MailEinstellungFehlt);
}

// Adds a certificate and key pair, made afresh in the test's folder, and helpers for a matching
// server and client. The base SetUp clears the test certificate, so a test that wants the client
// to accept this server must set it in its own body.
class MailTlsTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        ASSERT_TRUE(SmtpTestserver::ZertifikatErzeugen(dir.path(), &zertifikat, &schluessel));
    }
    // One flag drives both modes, so that exactly one is on: the upgrade by STARTTLS, or TLS from
    // the first byte. Pair it with the same mode in Anmeldung.
    SmtpVerhalten Tls(bool starttls = true) {
        SmtpVerhalten v;
        v.starttls = starttls;
        v.implizitTls = !starttls;
        v.zertifikat = zertifikat;
        v.schluessel = schluessel;
        return v;
    }
    MailEinstellungen Anmeldung(int port, MailSicherheit s = MailSicherheit::StartTls) {
        MailEinstellungen e = Lokal(port);
        e.Sicherheit = s;
        e.Benutzer = "buero";
        // The semicolon and the umlaut check that the password reaches the server unharmed. The
        // failure test looks for its beginning in the error texts, so change both together.
        e.Passwort = "Pass;wört";
        return e;
    }
    QString zertifikat, schluessel;
};

TEST_F(MailTlsTest, StartTlsAndImplicitTlsLogInAndSend) {
    MailTestZertifikatSetzen(zertifikat);
    for (bool starttls : {true, false}) {
        SmtpTestserver server(Tls(starttls));
        MailNachricht n;
        n.An = "a@example.org";
        n.Betreff = "Test";
        const MailErgebnis r =
            SmtpSenden(Anmeldung(server.port(), starttls ? MailSicherheit::StartTls : MailSicherheit::Tls), n);
        ASSERT_TRUE(r.ok()) << r.Beschreibung.toStdString();
        const auto s = server.sitzungen();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(s[0].angemeldet);
        EXPECT_TRUE(s[0].anmeldungVerschluesselt);
        EXPECT_EQ(s[0].empfaenger, QStringList{"a@example.org"});

        // The connection test runs on the same server and therefore shows up as its second
        // session, at index 1: logged in, but without message data.
        const MailErgebnis t = SmtpVerbindungTesten(Anmeldung(server.port(), starttls ? MailSicherheit::StartTls : MailSicherheit::Tls));
        EXPECT_TRUE(t.ok()) << t.Beschreibung.toStdString();
        const auto s2 = server.sitzungen();
        ASSERT_EQ(s2.size(), 2u);
        EXPECT_TRUE(s2[1].angemeldet);
        EXPECT_TRUE(s2[1].daten.isEmpty());  // the test sends nothing
    }
}

TEST_F(MailTlsTest, FailuresAreNegativeWithGermanDetail) {
    struct Fall {
        const char* name;
        int nummer;
        QString detail;
        // Summed over the sessions that received data. With three recipients and one of them
        // refused, 3 - 1 = 2.
        int gesendetAn;  // recipients that got the mail
    };
    const Fall faelle[] = {
        {"535 beim Anmelden", MailAnmeldungFehler, "535", 0},
        {"550 für einen von drei", MailTeilweise, "550", 2},
        {"550 für alle drei", MailServerFehler, "550 5.1.1 <c@example.org>", 0},
        {"geschlossener Port", MailVerbindungFehler, "nicht erreichbar", 0},
        {"fremdes Zertifikat", MailZertifikatFehler, "Zertifikat", 0},
        {"Server verstummt", MailZeitUeberschritten, "antwortet nicht mehr", 0},
        {"ohne STARTTLS", MailZertifikatFehler, "verschlüsselte Verbindung", 0},
    };
    // Shorter than the fixture's limit, as the silent server is only given up on when this limit
    // runs out.
    MailTestZeitlimitSetzen(2);
    for (const Fall& f : faelle) {
        const std::string name = f.name;
        // The behaviour is picked by how the row's name begins. A renamed row that matches none of
        // these prefixes would run against a normal server, so keep names and prefixes in step.
        SmtpVerhalten v = Tls();
        if (name.starts_with("535")) v.authAntwort = 535;
        if (name.starts_with("550 für einen")) v.abgelehnt = {"b@example.org"};
        if (name.starts_with("550 für alle")) v.abgelehnt = {"a@example.org", "b@example.org", "c@example.org"};
        if (name.starts_with("Server")) v.verstummen = true;
        // Both TLS modes are now off. The client wants STARTTLS and must stop with an error rather
        // than go on unencrypted.
        if (name.starts_with("ohne")) v.starttls = false;
        // Without the test certificate the client has no reason to accept the server's self-made
        // one, which gives the certificate error.
        MailTestZertifikatSetzen(name.starts_with("fremdes") ? QString() : zertifikat);
        SmtpTestserver server(v);
        // The server still runs in the closed-port row, but the client is sent to another port, so
        // its session list stays without mail.
        const int port = name.starts_with("geschlossener") ? SmtpTestserver::FreierPort() : server.port();
        MailNachricht n;
        n.An = "a@example.org; b@example.org";
        n.Kopie = "c@example.org";
        QElapsedTimer uhr;
        uhr.start();
        const MailErgebnis r = SmtpSenden(Anmeldung(port), n);
        EXPECT_LT(uhr.elapsed(), 8000) << name;
        EXPECT_EQ(r.Nummer, f.nummer) << name << ": " << r.Beschreibung.toStdString();
        EXPECT_LT(r.Nummer, 0) << name;
        EXPECT_TRUE(r.Beschreibung.contains(f.detail)) << name << ": " << r.Beschreibung.toStdString();
        // An error text may be shown to the user, so no part of the password may appear in it.
        EXPECT_FALSE(r.Beschreibung.contains("Pass")) << name;
        int erhalten = 0;
        for (const SmtpSitzung& s : server.sitzungen())
            if (!s.daten.isEmpty()) erhalten += int(s.empfaenger.size());
        EXPECT_EQ(erhalten, f.gesendetAn) << name;
        // Reads as an implication: if a session logged in, it did so over an encrypted connection.
        for (const SmtpSitzung& s : server.sitzungen()) EXPECT_TRUE(!s.angemeldet || s.anmeldungVerschluesselt) << name;
        if (f.nummer == MailTeilweise) {
            EXPECT_TRUE(r.Beschreibung.contains("b@example.org")) << name;
        }
    }
}

// Puts a script named xdg-email first in PATH and compares the arguments it receives with the
// message.
TEST_F(MailTest, DesktopWayPassesArgumentsIntact) {
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    const QString protokoll = dir.filePath("argumente");
    const QString skript = bin + "/xdg-email";
    {
        QFile f(skript);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each argument is written with a closing NUL, the one byte an argument cannot contain, so
        // line breaks and quotes stay distinguishable. The rename at the end makes the log appear
        // only when it is complete, which the waiting loop below relies on.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$TALDRIN_XDG_PROTOKOLL.tmp\"\n"
                "mv \"$TALDRIN_XDG_PROTOKOLL.tmp\" \"$TALDRIN_XDG_PROTOKOLL\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Kept for the end of the test, because the environment belongs to the whole process.
    const QByteArray altPfad = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + altPfad);
    qputenv("TALDRIN_XDG_PROTOKOLL", protokoll.toUtf8());
    MailNachricht n;
    n.An = "anna@example.org";
    n.Kopie = "carl@example.org";
    n.Blindkopie = "geheim@example.org";
    // Quotes, separators and substitutions that a shell would act on. They arrive unchanged only
    // if the program is started with an argument list and not through a command line.
    n.Betreff = QStringLiteral("\"Angebot\"; A & B $(rm -rf ~) `x` Grüße");
    n.Text = QStringLiteral("Zeile 1\nZeile 2; & | > ü €\n'quote'");
    n.Anhaenge = {Datei("Beleg; & x.pdf", "pdf")};
    const auto argumenteVon = [&](const MailNachricht& m) {
        // The log of the previous call must go first, or the wait below would end at once with old
        // arguments.
        QFile::remove(protokoll);
        const MailErgebnis r = DesktopMailSenden(m);
        EXPECT_TRUE(r.ok()) << r.Beschreibung.toStdString();
        QFile f(protokoll);
        // The send may return before the script has finished, so this waits for the log, at most
        // 100 times 50 ms, or five seconds.
        for (int i = 0; i < 100 && !f.exists(); ++i) QThread::msleep(50);
        QStringList argumente;
        if (!f.open(QIODevice::ReadOnly)) return argumente;
        QList<QByteArray> teile = f.readAll().split('\0');
        // The log ends with a NUL, so splitting leaves an empty last piece: two arguments give
        // three parts.
        teile.removeLast();
        for (const QByteArray& t : teile) argumente << QString::fromUtf8(t);
        return argumente;
    };
    // Options come first and the recipient last. Fields without content leave out their option
    // altogether, as the second call shows.
    EXPECT_EQ(argumenteVon(n), QStringList({"--utf8", "--cc", "carl@example.org", "--bcc", "geheim@example.org", "--subject",
                                            n.Betreff, "--body", n.Text, "--attach", n.Anhaenge[0], "anna@example.org"}));
    // no recipient at all: the mail program asks for one; CR LF goes as one line end
    MailNachricht ohne;
    ohne.Betreff = QStringLiteral("Nur Betreff");
    // A lone CR counts as a line end as well, so three lines arrive.
    ohne.Text = QStringLiteral("a\r\nb\rc");
    EXPECT_EQ(argumenteVon(ohne), QStringList({"--utf8", "--subject", "Nur Betreff", "--body", "a\nb\nc"}));
    qputenv("PATH", altPfad);
}

TEST_F(MailTest, PasswordNeverReachesTheIniFile) {
    const QString ini = dir.filePath("taldrin.ini");
    MailIniDateiSetzen(ini);
    MailEinstellungen e = Lokal(2525);
    e.Benutzer = "buero";
    e.Passwort = "Sehr-Geheim-4711";
    ASSERT_TRUE(MailEinstellungenSchreiben(e));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    // Shows that the settings really were written; without it the next check would also pass on an
    // empty file.
    EXPECT_TRUE(inhalt.contains("buero"));
    EXPECT_FALSE(inhalt.contains("Sehr-Geheim"));
    const MailEinstellungen gelesen = MailEinstellungenLesen();
    EXPECT_EQ(gelesen.Server, e.Server);
    EXPECT_EQ(gelesen.Port, 2525);
    EXPECT_EQ(gelesen.Sicherheit, MailSicherheit::Keine);
    EXPECT_EQ(gelesen.AbsenderName, e.AbsenderName);
    EXPECT_EQ(gelesen.Passwort, e.Passwort);  // for this run only
    // False, because no lasting store took the password; the value read back above lives only in
    // this process.
    EXPECT_FALSE(MailPasswortDauerhaft());
    MailIniDateiSetzen({});
}

TEST_F(MailTest, SendFromTheUiThreadKeepsEventsFlowingAndCancels) {
    // The timer below needs an application object, which this fixture does not create.
    testApp();
    SmtpTestserver server;
    MailIniDateiSetzen(dir.filePath("mail.ini"));
    ASSERT_TRUE(MailEinstellungenSchreiben(Lokal(server.port())));
    const int job = MailJobOeffnen();
    MailOptionSetzen(job, "Export.Mail.To", "a@example.org");
    // 4 << 20 is 4194304 bytes, enough work for the 5 ms timer to fire while the mail is under
    // way.
    MailOptionSetzen(job, MailAnhangSchluessel, Datei("gross.bin", QByteArray(4 << 20, 'x')));
    int ticks = 0;
    QTimer uhr;
    QObject::connect(&uhr, &QTimer::timeout, [&] { ++ticks; });
    uhr.start(5);
    const MailErgebnis r = MailSenden(job, nullptr);
    MailJobSchliessen(job);
    ASSERT_TRUE(r.ok()) << r.Beschreibung.toStdString();
    // The number of a closed job is no longer valid and gives its own error instead of sending
    // again.
    EXPECT_EQ(MailSenden(job, nullptr).Nummer, MailKeinJob);
    EXPECT_GT(ticks, 0);  // the user-interface thread went on handling events
    MailIniDateiSetzen({});

    // a cancelled transfer is no failure and delivers nothing
    const volatile bool abbruch = true;
    // The flag is already set when the send begins, so the outcome does not depend on timing.
    MailNachricht n;
    n.An = "a@example.org";
    n.Anhaenge = {dir.filePath("gross.bin")};
    EXPECT_EQ(SmtpSenden(Lokal(server.port()), n, &abbruch).Nummer, MailAbgebrochen);
    const auto s = server.sitzungen();
    // At least one, not exactly one: whether the cancelled send still opens a connection is left
    // open. If it does, that session must hold no data.
    ASSERT_GE(s.size(), 1u);
    EXPECT_FALSE(s[0].daten.isEmpty());
    for (size_t i = 1; i < s.size(); ++i) EXPECT_TRUE(s[i].daten.isEmpty());
}

TEST(MailMime, QuotedPrintableAndEncodedWords) {
    // Covers three rules at once: the equals sign is escaped, a blank before a line end is written
    // as =20 so that it cannot get lost on the way, and a bare LF becomes CRLF.
    EXPECT_EQ(QuotedPrintable("a=b \nc"), "a=3Db=20\r\nc");
    const QByteArray lang = QuotedPrintable(QByteArray(200, 'x'));
    // Quoted-printable allows 76 characters to a line; splitting at LF leaves the CR on each
    // piece, hence 77.
    for (const QByteArray& z : lang.split('\n')) EXPECT_LE(z.size(), 77);
    EXPECT_EQ(KodiertesWort("Rechnung 17"), "Rechnung 17");
    const QString langerBetreff = QString(40, QChar(0x20AC));  // 120 bytes of UTF-8
    // 120 bytes make 160 base64 characters, far beyond the 75 allowed for one encoded word, so the
    // text has to be spread over several.
    const QByteArray w = KodiertesWort(langerBetreff);
    QString zurueck;
    for (QByteArray teil : w.split(' ')) {
        teil = teil.trimmed();
        ASSERT_TRUE(teil.startsWith("=?UTF-8?B?") && teil.endsWith("?="));
        // Ten characters of prefix and two of suffix are cut off, 12 together. Each word is
        // decoded on its own, so a euro sign split between two words would come back damaged and
        // fail the comparison.
        zurueck += QString::fromUtf8(QByteArray::fromBase64(teil.mid(10, teil.size() - 12)));
    }
    EXPECT_EQ(zurueck, langerBetreff);
}

}  // namespace

// Each attachment goes as its own type, so that the receiver's mail program
// offers to show it; what the table does not know goes as a stream of bytes.
TEST_F(MailTest, AnlagenGehenMitIhremTyp) {
    SmtpTestserver server;
    // The names mix upper and lower case on purpose: the type is found whatever the case of the
    // ending, while the name in the header keeps its spelling. The last ending is an unknown one
    // and gets the general type.
    const struct {
        const char* name;
        const char* typ;
    } faelle[] = {
        {"Journal.pdf", "application/pdf"},
        {"Liste.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"Liste.csv", "text/csv"},
        {"Archiv.Zip", "application/zip"},
        {"Brief.rtf", "application/rtf"},
        {"Daten.xyz", "application/octet-stream"},
    };
    MailNachricht n;
    n.An = "anna@example.org";
    n.Betreff = "Anlagen";
    // Each file holds its own name, so that swapped attachments would be noticed. They all go in a
    // single mail, which is why one session is expected.
    for (const auto& f : faelle) n.Anhaenge << Datei(QString::fromUtf8(f.name), QByteArray("inhalt ") + f.name);
    const MailErgebnis r = SmtpSenden(Lokal(server.port()), n);
    ASSERT_TRUE(r.ok()) << r.Beschreibung.toStdString();
    const auto s = server.sitzungen();
    ASSERT_EQ(s.size(), 1u);
    const QByteArray d = testmail::Entstopft(s[0].daten);
    for (const auto& f : faelle) {
        EXPECT_TRUE(d.contains(QByteArray("Content-Type: ") + f.typ + "; name=\"" + f.name + "\"")) << f.name;
        EXPECT_EQ(testmail::AnhangAusNachricht(d, f.name), QByteArray("inhalt ") + f.name) << f.name;
    }
}
