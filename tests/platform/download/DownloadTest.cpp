// The HTTPS transfer against a real local server: every scripted way a
// server answers, the certificate check, the time limits, size caps, the
// file target and stopping a running transfer.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "common/Dateihilfen.h"
#include "common/HttpsTestserver.h"
#include "common/Testanwendung.h"
#include "common/Testzertifikat.h"
#include "platform/download/Download.h"

// scripted answers name only what differs from a plain 200
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using download::Fehlerart;
using testhilfen::HttpsAntwort;
using testhilfen::HttpsTestserver;

namespace {

// Gives each test its own local HTTPS server and known download settings. The certificates are
// created once for the whole suite, the server once per test, so scripted answers and recorded
// requests do not carry over.
class Uebertragen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ordner = new QTemporaryDir;
        ASSERT_TRUE(testhilfen::ZertifikatErzeugen(ordner->path(), &zertifikat, &schluessel));
        // The server is never started with this second pair. Set as the trusted certificate, it
        // makes the check of the real one fail.
        ASSERT_TRUE(testhilfen::ZertifikatErzeugen(ordner->path(), &fremdZertifikat, &fremdSchluessel,
                                                   QStringLiteral("fremd")));
    }
    static void TearDownTestSuite() { delete ordner; }
    void SetUp() override {
        testApp();
        // These settings are made through free functions and outlive the fixture object, so SetUp
        // sets each of them and TearDown puts them back.
        download::DownloadTestZertifikatSetzen(zertifikat);
        // Short limits, so that the cases with a silent server end quickly.
        download::DownloadTestZeitlimitsSetzen(2, 1);
        download::DownloadTestSchreibgrenzeSetzen(-1);
        server = std::make_unique<HttpsTestserver>(zertifikat, schluessel);
    }
    void TearDown() override {
        server.reset();
        download::DownloadTestZeitlimitsSetzen(0, 0);
        download::DownloadTestSchreibgrenzeSetzen(-1);
        download::DownloadTestZertifikatSetzen({});
    }
    // Includes hidden files, so that a partial download under a dotted name is noticed too.
    QStringList dateienIn(const QString& pfad) { return QDir(pfad).entryList(QDir::Files | QDir::Hidden); }

    // Shared by the whole suite: the certificates and keys are created in this folder, so it stays
    // until the last test has finished.
    static inline QTemporaryDir* ordner = nullptr;
    static inline QString zertifikat, schluessel, fremdZertifikat, fremdSchluessel;
    std::unique_ptr<HttpsTestserver> server;
};

struct Fall {
    const char* name;
    HttpsAntwort antwort;
    Fehlerart art;
    // The expected body. It is empty for the failures, so bytes that arrived before the error,
    // such as the "abc" of zukurz, must not be returned.
    QByteArray daten;
};

}  // namespace

TEST_F(Uebertragen, JedeArtDerAntwort) {
    HttpsAntwort weiter;
    weiter.status = 302;
    weiter.weiterleitung = server->Adresse(QStringLiteral("/ziel.txt")).toUtf8();
    HttpsAntwort unsicher;
    unsicher.status = 302;
    // Points to the same server and path as the allowed redirect; only the scheme differs, so the
    // refusal can only come from the step from https to http.
    unsicher.weiterleitung = "http://127.0.0.1:" + QByteArray::number(server->port()) + "/ziel.txt";
    // Builds six redirects in a row: /kette1 leads to /kette2 and so on up to /kette7, which would
    // answer normally. The case expects an error, so a chain of this length must be given up.
    for (int i = 1; i <= 6; ++i) {
        HttpsAntwort k;
        k.status = 302;
        k.weiterleitung = server->Adresse(QStringLiteral("/kette%1").arg(i + 1)).toUtf8();
        server->Setzen(QStringLiteral("/kette%1").arg(i), k);
    }
    server->Setzen(QStringLiteral("/kette7"), HttpsAntwort{.koerper = "Ende"});
    server->Setzen(QStringLiteral("/ziel.txt"), HttpsAntwort{.koerper = "Ziel erreicht"});

    // The name of a case is also its path on the server. zukurz announces 100 bytes and sends 3,
    // stillmitte falls silent after 4 of 8 bytes, and zugross is one byte larger than the limit
    // given to Laden.
    const std::vector<Fall> faelle = {
        {"normal", {.koerper = "Version: 13\r\n"}, Fehlerart::Keine, "Version: 13\r\n"},
        {"404", {.status = 404, .koerper = "weg"}, Fehlerart::Status, {}},
        {"500", {.status = 500, .koerper = "kaputt"}, Fehlerart::Status, {}},
        {"weiter", weiter, Fehlerart::Keine, "Ziel erreicht"},
        {"unsicher", unsicher, Fehlerart::Weiterleitung, {}},
        {"kette1", {}, Fehlerart::Weiterleitung, {}},
        {"zukurz", {.koerper = "abc", .laengeAngabe = 100}, Fehlerart::Unvollstaendig, {}},
        {"stillkopf", {.koerper = "abc", .stillNachKopf = true}, Fehlerart::Zeitlimit, {}},
        {"stillmitte", {.koerper = "abcdefgh", .stillNach = 4}, Fehlerart::Zeitlimit, {}},
        {"chunked", {.koerper = "in Stuecken uebertragen", .chunked = true}, Fehlerart::Keine,
         "in Stuecken uebertragen"},
        {"http10", {.koerper = "alt", .http10 = true}, Fehlerart::Keine, "alt"},
        {"zugross", {.erzeugt = download::VersionsdateiGrenze + 1}, Fehlerart::ZuGross, {}},
    };
    for (const Fall& f : faelle) {
        const QString pfad = u'/' + QString::fromUtf8(f.name);
        // /kette1 has its redirect from the loop above; the empty answer in the table would
        // replace it.
        if (QByteArray(f.name) != "kette1") server->Setzen(pfad, f.antwort);
        // Without a target file in the second field the body comes back in Daten.
        const download::Ergebnis e = download::Laden({server->Adresse(pfad), {}, download::VersionsdateiGrenze});
        EXPECT_EQ(int(e.Art), int(f.art)) << f.name << ": " << e.Grund.toStdString();
        EXPECT_EQ(e.Daten, f.daten) << f.name;
        if (f.art != Fehlerart::Keine) {
            EXPECT_FALSE(e.Grund.isEmpty()) << f.name;
        }
    }
    // the status is named
    const download::Ergebnis e = download::Laden({server->Adresse(QStringLiteral("/404")), {}, 1000});
    EXPECT_TRUE(e.Grund.contains(QStringLiteral("404"))) << e.Grund.toStdString();
}

TEST_F(Uebertragen, NurHttpsUndNurDasEigeneZertifikat) {
    server->Setzen(QStringLiteral("/a.txt"), {.koerper = "x"});
    // The port is right and the server is running, so a request sent by mistake would be recorded
    // there. The address has to be refused before any contact.
    QString klar = QStringLiteral("http://127.0.0.1:") + QString::number(server->port()) + QStringLiteral("/a.txt");
    download::Ergebnis e = download::Laden({klar, {}, 1000});
    EXPECT_EQ(e.Art, Fehlerart::Adresse);
    EXPECT_TRUE(server->Anfragen().isEmpty()) << "nichts darf den Server erreichen";

    // The server keeps its certificate and only the trusted one changes. The TLS handshake fails
    // before a request is sent, so the list of requests stays empty.
    download::DownloadTestZertifikatSetzen(fremdZertifikat);
    e = download::Laden({server->Adresse(QStringLiteral("/a.txt")), {}, 1000});
    EXPECT_EQ(e.Art, Fehlerart::Zertifikat) << e.Grund.toStdString();
    EXPECT_TRUE(e.Grund.contains(QStringLiteral("Zertifikat")));
    EXPECT_TRUE(server->Anfragen().isEmpty());

    // nothing listens: no connection, named as such
    server.reset();
    download::DownloadTestZertifikatSetzen(zertifikat);
    // replace changes klar itself. The address is built from the saved port because the server
    // object no longer exists at this point.
    e = download::Laden({klar.replace(QStringLiteral("http:"), QStringLiteral("https:")), {}, 1000});
    EXPECT_EQ(e.Art, Fehlerart::Verbindung) << e.Grund.toStdString();
}

// The common network failures each name their cause in German, without
// libcurl's English text: a certificate not trusted, a host not found, a
// refused connection, a connection reset half-way through the file, and a
// server that stops sending.
TEST_F(Uebertragen, NetzfehlerAufDeutsch) {
    QTemporaryDir ziel;
    const QString datei = ziel.path() + QStringLiteral("/Release.zip");
    // Both files stop after 200000 of 400000 bytes, but this one closes the connection while the
    // next keeps it open and sends nothing more. The same amount of data must lead to two
    // different errors.
    server->Setzen(QStringLiteral("/halb.zip"), {.trennenNach = 200000, .erzeugt = 400000});
    server->Setzen(QStringLiteral("/still.zip"), {.stillNach = 200000, .erzeugt = 400000});
    server->Setzen(QStringLiteral("/gut.zip"), {.erzeugt = 1000});
    // The server lives only inside the lambda, so its port is closed again by the time the address
    // is used.
    const QString geschlossen = [] {
        HttpsTestserver s(zertifikat, schluessel);
        return s.Adresse(QStringLiteral("/gut.zip"));
    }();
    struct Netzfall {
        const char* name;
        std::function<QString()> adresse;  // prepares the case, returns what to fetch
        Fehlerart art;
        const char* grund;
    };
    const std::vector<Netzfall> faelle = {
        {"Zertifikat nicht vertrauenswürdig",
         [&] {
             download::DownloadTestZertifikatSetzen(fremdZertifikat);
             return server->Adresse(QStringLiteral("/gut.zip"));
         },
         Fehlerart::Zertifikat, "Das Zertifikat des Update-Servers ist nicht vertrauenswürdig"},
        {"Rechner unbekannt", [] { return QStringLiteral("https://update.taldrin.invalid/gut.zip"); }, Fehlerart::Verbindung,
         "Der Rechner update.taldrin.invalid wurde nicht gefunden"},
        {"Verbindung abgelehnt", [&] { return geschlossen; }, Fehlerart::Verbindung,
         "lehnt die Verbindung ab oder ist nicht erreichbar"},
        {"mitten im Download getrennt", [&] { return server->Adresse(QStringLiteral("/halb.zip")); },
         Fehlerart::Unvollstaendig, "während des Downloads unterbrochen"},
        {"Server schweigt", [&] { return server->Adresse(QStringLiteral("/still.zip")); }, Fehlerart::Zeitlimit,
         "Zeitüberschreitung: Der Update-Server sendet nicht mehr"},
    };
    for (const Netzfall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Must come before adresse(): the first case sets the foreign certificate in there, and
        // the cases after it need the right one again.
        download::DownloadTestZertifikatSetzen(zertifikat);
        const QString adresse = f.adresse();
        const download::Ergebnis e = download::Laden({adresse, datei, download::ReleaseGrenze});
        EXPECT_EQ(int(e.Art), int(f.art)) << e.Grund.toStdString();
        EXPECT_TRUE(e.Grund.contains(QString::fromUtf8(f.grund))) << e.Grund.toStdString();
        // The general wording about a missing connection is allowed only where none came about,
        // not for a transfer that broke off or fell silent later.
        EXPECT_FALSE(e.Grund.contains(QStringLiteral("Keine Verbindung")) && f.art != Fehlerart::Verbindung)
            << e.Grund.toStdString();
        for (const char* englisch :
             {"SSL", "certificate", "Connection", "reset", "Could", "resolve", "Failed", "failure", "timed out"})
            EXPECT_FALSE(e.Grund.contains(QString::fromUtf8(englisch))) << englisch << ": " << e.Grund.toStdString();
        // Each case here ends in an error, so neither the target nor a partial file may remain,
        // even after 200000 bytes have arrived.
        EXPECT_TRUE(dateienIn(ziel.path()).isEmpty()) << dateienIn(ziel.path()).join(u' ').toStdString();
    }
}

TEST_F(Uebertragen, DateiZielErstVollstaendigAmPlatz) {
    // 50 MB through the test server: a loaded machine may pause it for more
    // than the fixture's one second of silence.
    download::DownloadTestZeitlimitsSetzen(10, 10);
    QTemporaryDir ziel;
    const QString datei = ziel.path() + QStringLiteral("/Release.zip");
    constexpr qint64 gross = 50LL * 1024 * 1024;
    server->Setzen(QStringLiteral("/gross.zip"), {.erzeugt = gross});
    // Announces 2097152 bytes and sends 1048576, so the transfer ends halfway.
    server->Setzen(QStringLiteral("/halb.zip"), {.laengeAngabe = 2 << 20, .erzeugt = 1 << 20});
    download::Ergebnis e =
        download::Laden({server->Adresse(QStringLiteral("/gross.zip")), datei, download::ReleaseGrenze});
    ASSERT_TRUE(e.ok()) << e.Grund.toStdString();
    EXPECT_EQ(QFileInfo(datei).size(), gross);
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares the first, one inner and the last byte with the pattern the server generates for
    // that position, instead of going through all 50 MB.
    for (qint64 pos : {qint64(0), qint64(12345678), gross - 1}) {
        f.seek(pos);
        char c = 0;
        f.getChar(&c);
        EXPECT_EQ(c, HttpsTestserver::Muster(pos)) << pos;
    }
    f.close();
    EXPECT_EQ(dateienIn(ziel.path()), QStringList{QStringLiteral("Release.zip")});

    // a failure keeps an older file as it was and leaves nothing beside it
    download::DownloadTestZeitlimitsSetzen(2, 1);
    const QByteArray vorher = lesen(datei);
    e = download::Laden({server->Adresse(QStringLiteral("/halb.zip")), datei, download::ReleaseGrenze});
    EXPECT_EQ(e.Art, Fehlerart::Unvollstaendig);
    EXPECT_EQ(dateienIn(ziel.path()), QStringList{QStringLiteral("Release.zip")});
    // The older file has 52428800 bytes and the broken transfer delivers 1048576, so a replaced
    // file would show in its size.
    EXPECT_EQ(lesen(datei).size(), vorher.size());

    // a full disk is named and leaves nothing behind
    QFile::remove(datei);
    // The limit lies below the 1048576 bytes that /halb.zip sends, so writing fails before the
    // missing second half can be noticed. That is why the same address now gives Datentraeger and
    // not Unvollstaendig.
    download::DownloadTestSchreibgrenzeSetzen(100000);
    e = download::Laden({server->Adresse(QStringLiteral("/halb.zip")), datei, download::ReleaseGrenze});
    EXPECT_EQ(e.Art, Fehlerart::Datentraeger);
    EXPECT_TRUE(e.Grund.contains(QStringLiteral("Datenträger ist voll")));
    EXPECT_TRUE(dateienIn(ziel.path()).isEmpty());
}

TEST_F(Uebertragen, EreignisseUndAbbruchAufDemFensterfaden) {
    QTemporaryDir ziel;
    const QString datei = ziel.path() + QStringLiteral("/r.zip");
    server->Setzen(QStringLiteral("/r.zip"), {.erzeugt = 3 << 20});
    // Falls silent after a third of the file, so the transfer hangs at a point where it has
    // already received data.
    server->Setzen(QStringLiteral("/haengt.zip"), {.stillNach = 1 << 20, .erzeugt = 3 << 20});

    download::Uebertragung u;
    // The spies are attached before the first Starten, so that no early signal is missed.
    QSignalSpy start(&u, &download::Uebertragung::Start);
    QSignalSpy fortschritt(&u, &download::Uebertragung::Progress);
    QSignalSpy fertig(&u, &download::Uebertragung::Finished);
    QSignalSpy fehler(&u, &download::Uebertragung::Fehlschlag);
    ASSERT_TRUE(u.Starten({server->Adresse(QStringLiteral("/r.zip")), datei, download::ReleaseGrenze}));
    // A second start is refused while the first is running. The first goes on undisturbed, as the
    // single Start signal below shows.
    EXPECT_FALSE(u.Starten({server->Adresse(QStringLiteral("/r.zip")), datei, download::ReleaseGrenze}));
    // wait runs the event loop, through which the signals reach this thread.
    ASSERT_TRUE(fertig.wait(20000));
    EXPECT_EQ(start.size(), 1);
    ASSERT_FALSE(fortschritt.isEmpty());
    // The last report has to show the full 3145728 bytes both as received and as total.
    EXPECT_EQ(fortschritt.last().at(0).toLongLong(), qint64(3 << 20));
    EXPECT_EQ(fortschritt.last().at(1).toLongLong(), qint64(3 << 20));
    EXPECT_TRUE(fehler.isEmpty());
    EXPECT_FALSE(u.Laeuft());
    EXPECT_EQ(QFileInfo(datei).size(), qint64(3 << 20));

    // stopped in the middle: no Finished, no failure, no partial file
    QFile::remove(datei);
    // The longer limit keeps the hanging transfer from ending with a time limit error before
    // Abbrechen is called.
    download::DownloadTestZeitlimitsSetzen(2, 20);
    // Removes the entry of the first transfer, so that the check for no Finished below concerns
    // only the stopped one.
    fertig.clear();
    ASSERT_TRUE(u.Starten({server->Adresse(QStringLiteral("/haengt.zip")), datei, download::ReleaseGrenze}));
    QTest::qWait(300);
    QElapsedTimer uhr;
    uhr.start();
    u.Abbrechen();
    // Far less than the limit of 20 set above, so Abbrechen may not simply wait until the silent
    // server is given up.
    EXPECT_LT(uhr.elapsed(), 2000);
    // Lets the event loop run once more, so that a signal still on its way would reach the spies
    // before they are checked.
    QTest::qWait(100);
    EXPECT_TRUE(fertig.isEmpty());
    EXPECT_TRUE(fehler.isEmpty());
    EXPECT_TRUE(dateienIn(ziel.path()).isEmpty());

    // a failure arrives as Fehlschlag with its reason
    ASSERT_TRUE(u.Starten({server->Adresse(QStringLiteral("/fehlt.zip")), datei, download::ReleaseGrenze}));
    // The same object is used for the third time: after a stop it must accept a new start.
    ASSERT_TRUE(fehler.wait(10000));
    // No answer was set for /fehlt.zip; the reason has to name the status 404.
    EXPECT_TRUE(fehler.first().at(0).toString().contains(QStringLiteral("404")));
    EXPECT_TRUE(fertig.isEmpty());
}
