// A release of 100 MB in 30 files on its way in: the switch of the link
// "current" (new link, rename, sync of the root); Vendrake from the
// program's end to the restarted program (its pause set to 0); the release
// list read from the archive and checked, the archive unpacked, every hash
// and the test start; and the packer writing such a release.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/freigabe/Releasearchiv.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"
#include "platform/zip/ZipSteuerung.h"
#include "updater/Module1.h"

namespace {

// Times the steps of a release change on real files and processes. umgebung() prepares, once, a
// signed 100 MB release tree, the same tree packed, and the key file for the packer; three of the
// four cases share them, while BM_Umschalten needs only a directory of its own. The order is fixed
// throughout: write the tree, build its list from the files, sign the list, and only then pack or
// start anything. A file changed after that no longer matches its hash, so the list has to be
// built and signed again.
const QString kPlattform = freigabe::EigenePlattform();

// Creates missing parent folders and replaces an existing file. With no rechte given, the flags
// are empty and test false, so the file keeps the default modes.
void schreiben(const QString& pfad, const QByteArray& inhalt, QFile::Permissions rechte = {}) {
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(inhalt);
    f.close();
    if (rechte) f.setPermissions(rechte);
}

// Half noise, half text per block: about as compressible as a program tree.
QByteArray block(quint32 saat) {
    // 1 MiB, left uninitialised because the two loops below fill the lower and the upper half
    // completely.
    QByteArray b(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < b.size() / 2; ++i) {
        // A linear congruential generator that wraps at 32 bits on purpose. The top byte is taken
        // because the low bits of such a generator repeat after short periods and would compress.
        saat = saat * 1664525u + 1013904223u;
        b[i] = char(saat >> 24);
    }
    const QByteArray text = "Buchungsjournal Kassenbuch Umsatzsteuer Mandant Konto Gegenkonto ";
    for (int i = b.size() / 2; i < b.size(); ++i) b[i] = text[i % text.size()];
    return b;
}

// A stand-in program that answers the version switch and notes each start in marke.
void programm(const QString& ordner, const QString& version, const QString& marke) {
    // The version answer exits before the note is written, so the test start does not count as a
    // start. marke stands between single quotes in the script and must not contain one itself;
    // /dev/null throws the notes away.
    schreiben(ordner + QStringLiteral("/bin/Taldrin"),
              ("#!/bin/sh\nif [ \"$1\" = \"--version\" ]; then echo " + version + "; exit 0; fi\necho gestartet >> '" +
               marke + "'\n")
                  .toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                  QFile::ReadOther | QFile::ExeOther);
}

// A release tree as cmake --install leaves it: 29 data files and the program.
void baum(const QString& ordner, const QString& version, const QString& marke) {
    // 104857600 / 29 is 3615779 bytes: three full blocks and a rest of 470051, which lies wholly
    // in the noise half of its block.
    const qint64 jeDatei = (100LL << 20) / 29;
    for (int i = 0; i < 29; ++i) {
        QDir().mkpath(ordner + QStringLiteral("/share/taldrin"));
        QFile f(ordner + QStringLiteral("/share/taldrin/d%1.bin").arg(i));
        f.open(QIODevice::WriteOnly);
        for (qint64 n = 0; n < jeDatei;) {
            // The seed depends on file and offset, so the blocks differ and do not compress
            // against one another.
            const QByteArray b = block(quint32(i * 7919 + n));
            const qint64 teil = std::min<qint64>(b.size(), jeDatei - n);
            f.write(b.constData(), teil);
            n += teil;
        }
    }
    programm(ordner, version, marke);
}

struct Umgebung {
    QTemporaryDir dir;
    freigabe::Schluesselpaar paar = freigabe::SchluesselpaarErzeugen();
    QString vorlage;  // TaldrinV13R8 with its signed list
    QString archiv;   // the same packed, with its .sig
    QString geheimDatei;
    Umgebung() {
        // QCoreApplication keeps references to argc and argv, so they have to outlive this
        // constructor.
        static int argc = 1;
        static char name[] = "bench_releasewechsel";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        // The lists here are signed with a fresh key pair, so the checks in this process need its
        // public half. The Vendrake process gets the same one through its environment.
        freigabe::FreigabeTestSchluesselSetzen(paar.oeffentlich);
        vorlage = dir.path() + QStringLiteral("/vorlage/TaldrinV13R8");
        baum(vorlage, QStringLiteral("13.0.8"), QStringLiteral("/dev/null"));
        freigabe::Releaseliste l = liste(13, 0, 8);
        freigabe::ListeErstellen(vorlage, &l, nullptr);
        freigabe::ListeSigniertAblegen(vorlage, l, paar.geheim, nullptr);
        archiv = dir.path() + QStringLiteral("/TaldrinV13R8-") + kPlattform + QStringLiteral(".zip");
        // No benchmark state is at hand here to report to, and the cases that follow could not run
        // without the archive.
        if (!freigabe::ReleaseArchivPacken(vorlage, l, archiv, nullptr)) std::abort();
        geheimDatei = dir.path() + QStringLiteral("/geheim.key");
        schreiben(geheimDatei, paar.geheim.toHex() + '\n', QFile::ReadOwner | QFile::WriteOwner);
    }
    // Fills in only the head of a list; the file entries come from ListeErstellen. Static, so a
    // case can describe other releases such as 13.0.7.
    static freigabe::Releaseliste liste(int major, int minor, int revision) {
        freigabe::Releaseliste l;
        l.produkt = QStringLiteral("Taldrin");
        l.major = major;
        l.minor = minor;
        l.revision = revision;
        l.plattform = kPlattform;
        l.strukturstand = 1;
        return l;
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_Umschalten(benchmark::State& state) {
    QTemporaryDir w;
    for (const char* n : {"TaldrinV13R7", "TaldrinV13R8"}) QDir(w.path()).mkdir(QString::fromLatin1(n));
    ::symlink("TaldrinV13R7", QFile::encodeName(w.path() + QStringLiteral("/current")).constData());
    // The link starts on R7, so going to R8 first makes every pass a real change of target.
    bool acht = true;
    for (auto _ : state) {
        if (vendrake::Umschalten(w.path(), acht ? QStringLiteral("TaldrinV13R8") : QStringLiteral("TaldrinV13R7")) != 0)
            state.SkipWithError("Umschalten fehlgeschlagen");
        acht = !acht;
    }
}
BENCHMARK(BM_Umschalten)->Unit(benchmark::kMillisecond);

void BM_VendrakeBisZumNeustart100MB(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        QTemporaryDir w;
        const QString marke = w.path() + QStringLiteral("/gestartet.txt");
        const QString r7 = w.path() + QStringLiteral("/TaldrinV13R7");
        // The old program notes its starts in /dev/null, so marke can only come from the new one.
        programm(r7, QStringLiteral("13.0.7"), QStringLiteral("/dev/null"));
        freigabe::Releaseliste l = Umgebung::liste(13, 0, 7);
        freigabe::ListeErstellen(r7, &l, nullptr);
        freigabe::ListeSigniertAblegen(r7, l, u.paar.geheim, nullptr);
        ::symlink("TaldrinV13R7", QFile::encodeName(w.path() + QStringLiteral("/current")).constData());
        // Copied with its modes from the prepared tree, which spares generating 100 MB in each
        // pass.
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), u.vorlage, w.path()});
        // the new program notes its start where the bench waits for it
        const QString neu = w.path() + QStringLiteral("/TaldrinV13R8");
        // marke lies in this pass's own directory, so the script differs from the template's. That
        // changes its hash, and the copied list and signature must be replaced.
        programm(neu, QStringLiteral("13.0.8"), marke);
        l = Umgebung::liste(13, 0, 8);
        freigabe::ListeErstellen(neu, &l, nullptr);
        freigabe::ListeSigniertAblegen(neu, l, u.paar.geheim, nullptr);
        ::sync();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VENDRAKE_TESTLAUF"), QString());
        env.insert(QStringLiteral("VENDRAKE_TESTSCHLUESSEL"), freigabe::AlsHex(u.paar.oeffentlich));
        env.insert(QStringLiteral("VENDRAKE_PAUSE"), QStringLiteral("0"));
        env.insert(QStringLiteral("VENDRAKE_WURZEL"), w.path());
        p.setProcessEnvironment(env);
        QElapsedTimer uhr;
        // Started just before the process, so its start-up counts while copying and signing do
        // not.
        uhr.start();
        p.start(QStringLiteral(VENDRAKE_TESTBAU), {QStringLiteral("/Download:TaldrinV13R8"), QStringLiteral("/Prog:Taldrin"),
                                                    QStringLiteral("/ProgBackup:TaldrinV13R7")});
        while (!QFile::exists(marke) && uhr.elapsed() < 30000) QThread::usleep(500);
        // Taken as soon as marke shows up or 30 s are over, looking every 0.5 ms. What the updater
        // does afterwards until it exits is not part of the restart time.
        state.SetIterationTime(double(uhr.nsecsElapsed()) / 1e9);
        p.waitForFinished();
        // A start alone is not enough: the link must also lead to the new release. symLinkTarget
        // returns an absolute path, hence the comparison with neu.
        if (!QFile::exists(marke) || QFileInfo(w.path() + QStringLiteral("/current")).symLinkTarget() != neu)
            state.SkipWithError(QString::fromUtf8(p.readAllStandardError()).toUtf8().constData());
    }
}
BENCHMARK(BM_VendrakeBisZumNeustart100MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What follows the archive's signature: the list read from the archive and
// checked, the tree unpacked with the list's modes, the release check with
// every hash and the test start.
void BM_ListeEntpackenPruefen100MB(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        QTemporaryDir ziel;
        QElapsedTimer uhr;
        uhr.start();
        freigabe::Releaseliste liste;
        QString fehler;
        if (!freigabe::ArchivListeLesen(u.archiv, &liste, &fehler) || liste.plattform != kPlattform ||
            !liste.neuerAls(13, 0, 7)) {
            state.SkipWithError("Liste abgelehnt");
            // SkipWithError does not leave a range-for loop by itself; the break keeps a rejected
            // list from being unpacked.
            break;
        }
        ziparchiv::ZipSteuerung zip;
        // Needs the list already read and checked, because the unpacking is set up from it.
        freigabe::ReleaseEntpackenVorbereiten(zip, u.archiv, ziel.path(), liste);
        freigabe::Pruefvorgaben v;
        v.major = 13;
        v.revision = 7;
        // If unpacking fails, the check is not run, and fehler then holds no text from it.
        if (zip.Entpacken() != 0 || !freigabe::ReleasePruefen(ziel.path(), v, &fehler))
            state.SkipWithError(fehler.toUtf8().constData());
        state.SetIterationTime(double(uhr.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ListeEntpackenPruefen100MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Packer100MB(benchmark::State& state) {
    Umgebung& u = umgebung();
    QTemporaryDir aus;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral(TALDRIN_PACKER), {QStringLiteral("packen"), u.geheimDatei, u.vorlage, aus.path(),
                                                 QStringLiteral("Taldrin"), QStringLiteral("13.0.8")});
        // The exit code is looked at only once the process has ended within 60 s.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError(QString::fromUtf8(p.readAllStandardError()).toUtf8().constData());
    }
    // Size of the archive the last pass left in aus, in MiB.
    state.counters["MB"] = double(QFileInfo(aus.path() + QStringLiteral("/TaldrinV13R8-") + kPlattform + QStringLiteral(".zip")).size()) /
                           (1 << 20);
}
// The work happens in a child process, so the CPU time of this process would say next to nothing;
// the wall clock is used.
BENCHMARK(BM_Packer100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
