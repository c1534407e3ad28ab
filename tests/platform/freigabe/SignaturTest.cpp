// Signatures of released files: what passes and every way one is refused.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/Dateihilfen.h"
#include "platform/freigabe/Signatur.h"

namespace {

// The test key is state shared by the whole process. Resetting it in a destructor also works when
// an ASSERT leaves the test early, so a key from one test cannot decide the result of another.
struct Schluesselwahl {
    ~Schluesselwahl() { freigabe::FreigabeTestSchluesselSetzen(std::nullopt); }
};

}  // namespace

TEST(Signatur, PruefungAlsTabelle) {
    Schluesselwahl zurueck;
    QTemporaryDir tmp;
    const freigabe::Schluesselpaar paar = freigabe::SchluesselpaarErzeugen();
    // A second, unrelated pair: what it signs is well formed but must not pass under the first
    // pair's public key.
    const freigabe::Schluesselpaar fremd = freigabe::SchluesselpaarErzeugen();
    ASSERT_EQ(paar.oeffentlich.size(), 32);
    const QByteArray inhalt = QByteArray(300000, 'x') + "Ende";
    const QString datei = tmp.path() + QStringLiteral("/TaldrinV13R8-linux-x86_64.zip");
    schreiben(datei, inhalt);
    QString fehler;
    // The signature covers the file's name as well as its bytes, which is why the table below can
    // fail on the name alone.
    const QByteArray gut = freigabe::DateiSignieren(datei, paar.geheim, &fehler);
    ASSERT_EQ(gut.size(), freigabe::SignaturLaenge) << fehler.toStdString();

    struct Fall {
        const char* name;
        QByteArray inhalt;
        std::optional<QByteArray> signatur;  // nullopt: no ".sig"
        std::optional<QByteArray> schluessel;
        bool gueltig;
        const char* meldung;
    };
    QByteArray geaendert = inhalt;
    // One byte in the middle of about 300,000 changes while the length stays the same, so a check
    // of the size or of the two ends would not notice it.
    geaendert[150000] = 'y';
    // Each refused case departs from the valid one in a single point. The foreign signature, for
    // instance, uses the right name in lower case, so only its key can be the cause. An empty key
    // array stands for a build without a key, unlike nullopt, which takes the test key away again.
    const std::vector<Fall> faelle = {
        {"gültig", inhalt, gut, paar.oeffentlich, true, ""},
        {"ein Byte geändert", geaendert, gut, paar.oeffentlich, false, "ist ungültig"},
        {"keine .sig", inhalt, std::nullopt, paar.oeffentlich, false, "fehlt die Signatur"},
        {"für einen anderen Namen", inhalt, freigabe::DatenSignieren(inhalt, QStringLiteral("anders.zip"), paar.geheim),
         paar.oeffentlich, false, "ist ungültig"},
        {"mit anderem Schlüssel", inhalt, freigabe::DatenSignieren(inhalt, QStringLiteral("taldrinv13r8-linux-x86_64.zip"), fremd.geheim),
         paar.oeffentlich, false, "ist ungültig"},
        {"kein Schlüssel eingebaut", inhalt, gut, QByteArray(), false, "kein Prüfschlüssel"},
        {"abgeschnittene Signatur", inhalt, gut.left(63), paar.oeffentlich, false, "ist ungültig"},
    };
    for (const Fall& f : faelle) {
        schreiben(datei, f.inhalt);
        // The signature file of the previous round must go first, or the case without one would
        // find it and report another reason.
        QFile::remove(datei + QStringLiteral(".sig"));
        if (f.signatur) schreiben(datei + QStringLiteral(".sig"), *f.signatur);
        freigabe::FreigabeTestSchluesselSetzen(f.schluessel);
        fehler.clear();
        EXPECT_EQ(freigabe::DateiMitSignaturdateiPruefen(datei, &fehler), f.gueltig) << f.name;
        // The same case runs on bytes in memory, where a missing signature becomes an empty array
        // and must fail too. Passing nullptr shows that the error text is optional.
        EXPECT_EQ(freigabe::DatenPruefen(f.inhalt, f.signatur.value_or(QByteArray()),
                                         QStringLiteral("TaldrinV13R8-linux-x86_64.zip"), nullptr),
                  f.gueltig)
            << f.name;
        EXPECT_TRUE(fehler.contains(QString::fromUtf8(f.meldung))) << f.name << ": " << fehler.toStdString();
    }
    // the name is compared in lower case: the same file under another case passes
    schreiben(datei, inhalt);
    // The key is set again so that this check does not depend on which case came last in the
    // table.
    freigabe::FreigabeTestSchluesselSetzen(paar.oeffentlich);
    EXPECT_TRUE(freigabe::DateiPruefen(datei, gut, nullptr, QStringLiteral("TALDRINV13R8-LINUX-X86_64.ZIP")));
}

TEST(Signatur, SchluesselAlsHex) {
    Schluesselwahl zurueck;
    const freigabe::Schluesselpaar paar = freigabe::SchluesselpaarErzeugen();
    const QString hex = freigabe::AlsHex(paar.oeffentlich);
    EXPECT_EQ(hex.size(), 64);
    EXPECT_EQ(freigabe::OeffentlicherSchluesselAusHex(hex), paar.oeffentlich);
    EXPECT_EQ(freigabe::OeffentlicherSchluesselAusHex(hex.toUpper()), paar.oeffentlich);
    // Bad input gives an empty array, not a shortened key: first one digit too few, then the right
    // length with a character that is no hex digit.
    EXPECT_TRUE(freigabe::OeffentlicherSchluesselAusHex(hex.left(63)).isEmpty());
    EXPECT_TRUE(freigabe::OeffentlicherSchluesselAusHex(hex.left(63) + u'g').isEmpty());
    // this build carries no key of its own: without the test's key, nothing passes
    freigabe::FreigabeTestSchluesselSetzen(std::nullopt);
    QString fehler;
    // A build that does carry a key skips this part, since the text about the missing key is
    // expected only without one.
    if (freigabe::PruefSchluessel().isEmpty()) {
        EXPECT_FALSE(freigabe::DatenPruefen("x", QByteArray(64, 0), QStringLiteral("x"), &fehler));
        EXPECT_EQ(fehler, freigabe::KeinSchluesselText());
    }
}

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>

#include "platform/freigabe/Releaseliste.h"

TEST(Releaseliste, SchreibenLesenUndB2sum) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("bin"));
    QDir(tmp.path()).mkpath(QStringLiteral("share/taldrin"));
    schreiben(tmp.path() + QStringLiteral("/bin/Taldrin"), "#!/bin/sh\necho 13.0.8\n");
    ::chmod(QFile::encodeName(tmp.path() + QStringLiteral("/bin/Taldrin")).constData(), 0755);
    // The blank in the name matters because the fields of a "Datei:" line are separated by blanks;
    // the path comes last and has to survive the round trip below whole.
    schreiben(tmp.path() + QStringLiteral("/share/taldrin/Mit Leerzeichen.LST"), QByteArray(70000, 'l'));
    freigabe::Releaseliste l;
    l.produkt = QStringLiteral("Taldrin");
    l.major = 13;
    l.revision = 8;
    l.plattform = freigabe::EigenePlattform();
    QString fehler;
    // The caller fills in the header fields; the entries come from walking the folder. Folders get
    // no entry of their own, so the tree yields two, with paths relative to its root.
    ASSERT_TRUE(freigabe::ListeErstellen(tmp.path(), &l, &fehler)) << fehler.toStdString();
    ASSERT_EQ(l.dateien.size(), 2);
    EXPECT_EQ(l.dateien[0].pfad, QStringLiteral("bin/Taldrin"));
    EXPECT_EQ(l.dateien[0].modus, 0755);
    EXPECT_EQ(l.dateien[1].groesse, 70000);
    QProcess b2;
    // An independent tool confirms the hash. b2sum prints the hash, a blank and the file name, so
    // the first section is enough; the test needs the program to be installed.
    b2.start(QStringLiteral("b2sum"), {tmp.path() + QStringLiteral("/bin/Taldrin")});
    ASSERT_TRUE(b2.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(b2.readAllStandardOutput()).section(u' ', 0, 0), l.dateien[0].hash);

    freigabe::Releaseliste zurueck;
    ASSERT_TRUE(freigabe::ListeLesen(freigabe::ListeSchreiben(l), &zurueck, &fehler)) << fehler.toStdString();
    EXPECT_EQ(zurueck.dateien[1].pfad, QStringLiteral("share/taldrin/Mit Leerzeichen.LST"));
    EXPECT_EQ(zurueck.ordnername(), QStringLiteral("TaldrinV13R8"));
    // In order: a version with two parts instead of three, a path that climbs out of the tree, an
    // absolute path, a hash that is too short, and a line without a known key.
    for (const QByteArray& schlecht :
         {QByteArray("Produkt: T\nVersion: 13.0\nPlattform: p\n"),
          QByteArray("Produkt: T\nVersion: 13.0.1\nPlattform: p\nDatei: 0644 1 " + QByteArray(128, 'a') + " ../x\n"),
          QByteArray("Produkt: T\nVersion: 13.0.1\nPlattform: p\nDatei: 0644 1 " + QByteArray(128, 'a') + " /etc/x\n"),
          QByteArray("Produkt: T\nVersion: 13.0.1\nPlattform: p\nDatei: 0644 1 abc x\n"), QByteArray("Unsinn\n")})
        EXPECT_FALSE(freigabe::ListeLesen(schlecht, &zurueck, &fehler)) << schlecht.constData();
    // a link in the tree is refused when the list is made
    ::symlink("/etc/passwd", QFile::encodeName(tmp.path() + QStringLiteral("/bin/pw")).constData());
    // The tree is otherwise the one that was listed successfully above, so the link is the only
    // possible reason, and the message must name it.
    EXPECT_FALSE(freigabe::ListeErstellen(tmp.path(), &l, &fehler));
    EXPECT_TRUE(fehler.contains(QStringLiteral("bin/pw"))) << fehler.toStdString();
}

// A faulty "Datei:" line is refused with its line and what is wrong in it,
// never read into a list that writes back otherwise.
TEST(Releaseliste, DateizeileMitGrundAbgelehnt) {
    // The header takes three lines, so the first "Datei:" line is number 4 and a second one number
    // 5 in the expected messages.
    const QByteArray kopf = "Produkt: T\nVersion: 13.0.1\nPlattform: p\n";
    const QByteArray hash(128, 'a');
    QByteArray fund;
    {
        QFile f(QStringLiteral(TALDRIN_SOURCE_DIR "/fuzz/releaseliste_seeds/hash_nicht_hex.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        fund = f.readAll();
    }
    struct Fall {
        QByteArray text;
        const char* grund;
    };
    // 126 letters plus ä make 128 bytes in UTF-8 but only 127 characters, so counting bytes is not
    // enough. The size -1 would pass an ordinary signed conversion. The doubled entry differs in
    // size, which shows that the path alone makes it a duplicate.
    const Fall faelle[] = {
        {fund, "(Zeile 5): der Prüfwert besteht nicht aus 128 Hexadezimalziffern."},
        {kopf + "Datei: 0644 1 " + QByteArray(127, 'a') + "g x\n", "(Zeile 4): der Prüfwert besteht nicht"},
        {kopf + "Datei: 0644 1 " + QByteArray(126, 'a') + "\xc3\xa4 x\n", "(Zeile 4): der Prüfwert besteht nicht"},
        {kopf + "Datei: 0644 1 " + QByteArray(127, 'a') + " x\n", "(Zeile 4): der Prüfwert besteht nicht"},
        {kopf + "Datei: 0944 1 " + hash + " x\n", "(Zeile 4): die Rechte sind keine Oktalzahl."},
        {kopf + "Datei: 0644 -1 " + hash + " x\n", "(Zeile 4): die Größe ist keine Zahl."},
        {kopf + "Datei: 0644 1 " + hash + " a//b\n", "(Zeile 4): der Pfad a//b ist ungültig."},
        {kopf + "Datei: 0644 1 " + hash + " x\nDatei: 0644 2 " + hash + " x\n",
         "(Zeile 5): die Datei x ist doppelt aufgeführt."},
    };
    for (const Fall& f : faelle) {
        freigabe::Releaseliste l;
        QString fehler;
        EXPECT_FALSE(freigabe::ListeLesen(f.text, &l, &fehler)) << f.text.constData();
        EXPECT_TRUE(fehler.startsWith(QStringLiteral("Die Release-Liste ist fehlerhaft ")) &&
                    fehler.contains(QString::fromUtf8(f.grund)))
            << fehler.toStdString();
    }
    // upper-case hex as some tools print it is the same hash
    freigabe::Releaseliste l;
    QString fehler;
    ASSERT_TRUE(freigabe::ListeLesen(kopf + "Datei: 0644 1 " + QByteArray(128, 'A') + " x\n", &l, &fehler))
        << fehler.toStdString();
    // The hash is stored in lower case, so a later comparison with a computed one can be a plain
    // string comparison.
    EXPECT_EQ(l.dateien[0].hash, QString(128, u'a'));
}
