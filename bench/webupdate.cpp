// The web update's hot paths against a local HTTPS server: a check round
// trip (connection, TLS, version file, parse), 100 MB into a file, the
// signature check of a 100-MB file and the release check of a 100-MB
// release folder of 30 files.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "dialogs/Versionsdatei.h"
#include "platform/download/Download.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"
#include "tests/common/HttpsTestserver.h"
#include "tests/common/Testzertifikat.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Measures the update's download and signature code against a server in the same process, so that
// no outside network affects the times. The constructor creates a certificate, gives it to both
// the download code and the server, and registers a small version file and a 100-MB body.
// umgebung() keeps server and temporary folder alive for all benchmarks. The two signature
// benchmarks use only the folder and set a key pair of their own before they check anything.
struct Umgebung {
    QTemporaryDir dir;
    QString zert, schl;
    std::unique_ptr<testhilfen::HttpsTestserver> server;
    Umgebung() {
        static int argc = 1;
        static char name[] = "bench_webupdate";
        static char* argv[] = {name, nullptr};
        // Qt keeps referring to argc and argv as long as the application object lives, hence the
        // static variables. An application that already exists is used as it is.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        // Has to come first: it fills zert and schl, which the download code and the server need
        // next.
        testhilfen::ZertifikatErzeugen(dir.path(), &zert, &schl);
        download::DownloadTestZertifikatSetzen(zert);
        server = std::make_unique<testhilfen::HttpsTestserver>(zert, schl);
        server->Setzen(QStringLiteral("/taldrin13.txt"),
                       {.koerper = "Version: 13\r\nRelease: 08\r\nReleaseDatei: TaldrinV13R8-linux-x86_64.zip\r\n"
                                   "ReleaseHinweiseStart:\r\nRelease 8: schneller\r\nReleaseHinweiseEnde:\r\n"});
        testhilfen::HttpsAntwort gross;
        // Only a length is set and no body text: 100 << 20 is 104,857,600 bytes.
        gross.erzeugt = 100LL << 20;
        server->Setzen(QStringLiteral("/gross.zip"), gross);
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_PruefungRundlauf(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        // The target path is left empty, and the text is taken from e.Daten instead of a file.
        const download::Ergebnis e = download::Laden({u.server->Adresse(QStringLiteral("/taldrin13.txt")), {}, 1 << 20});
        const corvexa::Versionsangaben a = corvexa::VersionsdateiLesen(corvexa::VersionstextDekodieren(e.Daten), true);
        benchmark::DoNotOptimize(a.release);
        if (!e.ok()) state.SkipWithError("Prüfung fehlgeschlagen");
    }
}
BENCHMARK(BM_PruefungRundlauf)->Unit(benchmark::kMillisecond);

void BM_Download100MB(benchmark::State& state) {
    Umgebung& u = umgebung();
    // All runs share one target path, so from the second run on the previous file is already
    // there.
    const QString ziel = u.dir.path() + QStringLiteral("/gross.zip");
    for (auto _ : state) {
        const download::Ergebnis e =
            download::Laden({u.server->Adresse(QStringLiteral("/gross.zip")), ziel, download::ReleaseGrenze});
        if (!e.ok()) state.SkipWithError("Download fehlgeschlagen");
    }
}
BENCHMARK(BM_Download100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes blocks of 1 MiB and shortens the last one to fit. A size of 3,495,253 gives three full
// blocks and 349,525 bytes; a size of 0 leaves an empty file. Missing folders are created and an
// existing file is overwritten.
QString dateiMit(const QString& pfad, qint64 groesse) {
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 'x');
    for (qint64 i = 0; i < groesse; i += block.size()) f.write(block.constData(), std::min<qint64>(block.size(), groesse - i));
    return pfad;
}

void BM_Signatur100MB(benchmark::State& state) {
    Umgebung& u = umgebung();
    const freigabe::Schluesselpaar p = freigabe::SchluesselpaarErzeugen();
    // DateiPruefen() is not passed a key, so the public half must be set before the loop. Signing
    // happens once, outside the timing.
    freigabe::FreigabeTestSchluesselSetzen(p.oeffentlich);
    const QString datei = dateiMit(u.dir.path() + QStringLiteral("/sig/r.zip"), 100LL << 20);
    const QByteArray sig = freigabe::DateiSignieren(datei, p.geheim, nullptr);
    for (auto _ : state) {
        if (!freigabe::DateiPruefen(datei, sig, nullptr)) state.SkipWithError("Signatur ungültig");
    }
}
BENCHMARK(BM_Signatur100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Releasepruefung100MB30Dateien(benchmark::State& state) {
    Umgebung& u = umgebung();
    const freigabe::Schluesselpaar p = freigabe::SchluesselpaarErzeugen();
    freigabe::FreigabeTestSchluesselSetzen(p.oeffentlich);
    const QString ordner = u.dir.path() + QStringLiteral("/TaldrinV13R8");
    // Integer division gives 3,495,253 bytes per file, 104,857,590 in all; the ten bytes of
    // bin/Taldrin below bring the folder to exactly 100 MiB.
    for (int i = 0; i < 30; ++i) dateiMit(ordner + QStringLiteral("/share/taldrin/d%1").arg(i), (100LL << 20) / 30);
    dateiMit(ordner + QStringLiteral("/bin/Taldrin"), 10);
    freigabe::Releaseliste l;
    l.produkt = QStringLiteral("Taldrin");
    l.major = 13;
    l.revision = 8;
    l.plattform = freigabe::EigenePlattform();
    // The files must be complete by now, since the list is made from the folder and then signed. A
    // file changed later would no longer match it.
    freigabe::ListeErstellen(ordner, &l, nullptr);
    freigabe::ListeSigniertAblegen(ordner, l, p.geheim, nullptr);
    freigabe::Pruefvorgaben v;
    v.major = 13;
    // One below the revision 8 of the list.
    v.revision = 7;
    // bin/Taldrin is ten letters x and no program that could be started.
    v.teststart = false;
    for (auto _ : state) {
        QString f;
        // On failure f carries the reason, which becomes the benchmark's error text.
        if (!freigabe::ReleasePruefen(ordner, v, &f)) state.SkipWithError(f.toUtf8().constData());
    }
}
BENCHMARK(BM_Releasepruefung100MB30Dateien)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
