// This build installed as releases (cmake --install into a temporary
// root): a program of the release in use keeps running from its own folder
// across the switch and touches nothing of the new one, while the next start
// takes the new one; and the packer turns the installed tree into an archive
// that unzip accepts and that unpacks to the same tree, passing the release
// check with the program's own version switch.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Releasehilfen.h"
#include "common/Kindprozess.h"
#include "common/Programmumgebung.h"
#include "platform/freigabe/Releasearchiv.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"
#include "platform/process/Programmsperre.h"
#include "platform/zip/ZipSteuerung.h"
#include "updater/Module1.h"

namespace {

const QString kBau = QStringLiteral(TALDRIN_BINARY_DIR);

QProcessEnvironment ohneLecksuche() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// Runs a command to its end; its status, with both outputs in *ausgabe.
int ausfuehren(const QString& programm, const QStringList& argumente, QString* ausgabe = nullptr,
               const QString& ordner = {}) {
    QProcess p;
    p.setProcessEnvironment(ohneLecksuche());
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!ordner.isEmpty()) p.setWorkingDirectory(ordner);
    p.start(programm, argumente);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (ausgabe) *ausgabe = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void installieren(const QString& prefix) {
    QString aus;
    ASSERT_EQ(ausfuehren(QStringLiteral("cmake"), {QStringLiteral("--install"), kBau, QStringLiteral("--prefix"), prefix}, &aus), 0)
        << aus.toStdString();
    ASSERT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/Taldrin")).isExecutable());
}

// Every open or read of a file in a folder below wurzel, through inotify:
// the kernel reports what a process opens, whichever way it found the file.
class Zugriffe {
public:
    explicit Zugriffe(const QString& wurzel) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        beobachten(wurzel);
        QDirIterator it(wurzel, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) beobachten(it.next());
        abholen();  // the walk above opened every folder
    }
    ~Zugriffe() { ::close(m_fd); }
    bool bereit() const { return m_fd >= 0 && !m_ordner.isEmpty(); }
    // What was opened or read since the last call.
    QStringList abholen() {
        QStringList z;
        alignas(inotify_event) char puffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, puffer, sizeof puffer);
            if (n <= 0) break;
            for (char* p = puffer; p < puffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->mask & (IN_OPEN | IN_ACCESS))
                    z << m_ordner.value(e->wd) + (e->len ? u'/' + QString::fromLocal8Bit(e->name) : QString());
                p += sizeof(inotify_event) + e->len;
            }
        }
        z.removeDuplicates();
        z.sort();
        return z;
    }

private:
    void beobachten(const QString& ordner) {
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(ordner).constData(), IN_OPEN | IN_ACCESS);
        if (wd >= 0) m_ordner.insert(wd, ordner);
    }
    int m_fd;
    QHash<int, QString> m_ordner;
};

// The files below unter that the process has mapped (program, libraries).
QStringList abgebildet(qint64 pid, const QString& unter) {
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList z;
    if (!f.open(QIODevice::ReadOnly)) return z;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        const qsizetype schraegstrich = zeile.indexOf('/');
        if (schraegstrich < 0) continue;
        const QString pfad = QString::fromLocal8Bit(zeile.mid(schraegstrich));
        if (pfad.startsWith(unter + u'/')) z << pfad;
    }
    z.removeDuplicates();
    z.sort();
    return z;
}

// The installed program on an empty data folder, ending by itself.
struct Programmlauf {
    QTemporaryDir daten, laufzeit, benutzer;
    QProcess p;
    void starten(const QString& programm, int millisekunden) {
        p.setProcessEnvironment(Programmumgebung(daten.path(), laufzeit.path(), benutzer.path(), millisekunden));
        p.start(programm, {});
    }
    // Waits until the library loaded on demand is mapped from below ordner.
    QStringList karteMit(const QString& unter, const QString& datei) {
        QElapsedTimer uhr;
        uhr.start();
        QStringList k;
        while (uhr.elapsed() < 120000 && p.state() == QProcess::Running) {
            k = abgebildet(p.processId(), unter);
            if (std::any_of(k.begin(), k.end(), [&](const QString& s) { return s.endsWith(datei); })) break;
            QThread::msleep(20);
        }
        return k;
    }
    void beenden() {
        ASSERT_TRUE(p.waitForFinished(180000));
        const QString fehler = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(QStringLiteral("Titel: Taldrin"))) << fehler.toStdString();
    }
};

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(InstallierterBaum, LaufendesProgrammBleibtBeimWechselInSeinemRelease) {
    QTemporaryDir tmp;
    const QString wurzel = QFileInfo(tmp.path()).canonicalFilePath();
    const QString r7 = wurzel + QStringLiteral("/TaldrinV13R7"), r8 = wurzel + QStringLiteral("/TaldrinV13R8");
    ASSERT_NO_FATAL_FAILURE(installieren(r7));
    ASSERT_EQ(ausfuehren(QStringLiteral("cp"), {QStringLiteral("-a"), r7, r8}), 0);
    ASSERT_EQ(::symlink("TaldrinV13R7", QFile::encodeName(wurzel + QStringLiteral("/current")).constData()), 0);
    const QString vorher7 = releasetest::zustand(r7), vorher8 = releasetest::zustand(r8);
    const QString eingesetzt = wurzel + QStringLiteral("/current/bin/Taldrin");

    // A station that started through the link just before the switch (before
    // its program lock could be seen): the link moves right after its exec.
    Zugriffe neu(r8);
    ASSERT_TRUE(neu.bereit());
    Programmlauf alt;
    alt.starten(eingesetzt, 3000);  // armed after Corvexa is loaded
    ASSERT_TRUE(alt.p.waitForStarted());
    ASSERT_EQ(vendrake::Umschalten(wurzel, QStringLiteral("TaldrinV13R8")), 0);
    EXPECT_EQ(QFileInfo(wurzel + QStringLiteral("/current")).symLinkTarget(), r8);

    // Corvexa is loaded on demand, after the switch: from its own release all the same.
    const QStringList karte = alt.karteMit(wurzel, QStringLiteral("/libCorvexa.so"));
    for (const char* datei : {"bin/Taldrin", "lib/taldrin/libtaldrin_platform.so", "lib/taldrin/libPlessor.so",
                              "lib/taldrin/libCorvexa.so"})
        EXPECT_TRUE(karte.contains(r7 + u'/' + QString::fromLatin1(datei))) << datei << "\n"
                                                                              << karte.join(u'\n').toStdString();
    for (const QString& d : karte) EXPECT_TRUE(d.startsWith(r7 + u'/')) << d.toStdString();
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(alt.p.processId())).symLinkTarget(),
              r7 + QStringLiteral("/bin/Taldrin"));
    // its lock is on its own file: the updater sees the old release in use, the new one free
    EXPECT_TRUE(prozess::ProgrammLaeuft(r7 + QStringLiteral("/bin/Taldrin")));
    QStringList angefasst = neu.abholen();
    EXPECT_FALSE(prozess::ProgrammLaeuft(eingesetzt));
    neu.abholen();  // the probe's own open of the new program file
    ASSERT_NO_FATAL_FAILURE(alt.beenden());
    angefasst << neu.abholen();
    EXPECT_EQ(angefasst.join(u'\n').toStdString(), "") << "der laufende Programmstand hat die neue Version angefasst";

    // The next start takes the new release and nothing of the old one.
    Zugriffe bisher(r7);
    ASSERT_TRUE(bisher.bereit());
    Programmlauf naechster;
    naechster.starten(eingesetzt, 1500);
    ASSERT_TRUE(naechster.p.waitForStarted());
    const QStringList karte2 = naechster.karteMit(wurzel, QStringLiteral("/libCorvexa.so"));
    EXPECT_TRUE(karte2.contains(r8 + QStringLiteral("/lib/taldrin/libCorvexa.so"))) << karte2.join(u'\n').toStdString();
    for (const QString& d : karte2) EXPECT_TRUE(d.startsWith(r8 + u'/')) << d.toStdString();
    ASSERT_NO_FATAL_FAILURE(naechster.beenden());
    EXPECT_EQ(bisher.abholen().join(u'\n').toStdString(), "") << "der neue Programmstand hat die bisherige Version angefasst";
    EXPECT_TRUE(neu.abholen().contains(r8 + QStringLiteral("/lib/taldrin/libCorvexa.so")));

    // Neither program wrote into a release folder.
    EXPECT_EQ(releasetest::zustand(r7), vorher7);
    EXPECT_EQ(releasetest::zustand(r8), vorher8);
}

// An updatable root installed by cmake --install: its menu entry lies in
// the root, passes desktop-file-validate and starts the program through
// "current", so that after a switch it starts the new release; no release
// carries an entry of its own, which would name the folders of the machine
// it was installed or packed on. Another user of the machine starts the
// program through it.
TEST(InstallierterBaum, DesktopEintragStartetUeberCurrent) {
    QTemporaryDir tmp;
    const QString wurzel = QFileInfo(tmp.path()).canonicalFilePath();
    const QString r7 = wurzel + QStringLiteral("/TaldrinV13R7"), r8 = wurzel + QStringLiteral("/TaldrinV13R8");
    ASSERT_NO_FATAL_FAILURE(installieren(r7));
    ASSERT_EQ(::symlink("TaldrinV13R7", QFile::encodeName(wurzel + QStringLiteral("/current")).constData()), 0);
    const QString eintrag = wurzel + QStringLiteral("/share/applications/taldrin.desktop");
    ASSERT_TRUE(QFileInfo::exists(eintrag));
    const QString pruefer = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(pruefer.isEmpty()) << "desktop-file-utils fehlt (scripts/setup)";
    QString befund;
    EXPECT_EQ(ausfuehren(pruefer, {eintrag}, &befund), 0) << befund.toStdString();
    auto wert = [&](const char* schluessel) {
        for (const QString& z : QString::fromUtf8(lesen(eintrag)).split(u'\n'))
            if (z.startsWith(QString::fromUtf8(schluessel) + u'=')) return z.section(u'=', 1);
        return QString();
    };
    const QString exec = wert("Exec");
    EXPECT_EQ(exec, wurzel + QStringLiteral("/current/bin/Taldrin"));
    EXPECT_EQ(wert("TryExec"), exec);
    EXPECT_TRUE(QFileInfo::exists(wert("Icon"))) << wert("Icon").toStdString();
    EXPECT_EQ(QFileInfo(exec).canonicalFilePath(), r7 + QStringLiteral("/bin/Taldrin"));
    QDirIterator eintraege(r7, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(eintraege.hasNext()) << eintraege.next().toStdString();

    // the release switched: the same entry starts the new one
    ASSERT_EQ(ausfuehren(QStringLiteral("cp"), {QStringLiteral("-a"), r7, r8}), 0);
    ASSERT_EQ(vendrake::Umschalten(wurzel, QStringLiteral("TaldrinV13R8")), 0);
    EXPECT_EQ(QFileInfo(exec).canonicalFilePath(), r8 + QStringLiteral("/bin/Taldrin"));

    QString version;
    ASSERT_EQ(ausfuehren(exec, {QStringLiteral("--version")}, &version), 0) << version.toStdString();
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    // the root as an administrator leaves it; nothing handed to that user
    ASSERT_EQ(::chmod(QFile::encodeName(wurzel).constData(), 0755), 0);
    const std::string befehl = "ASAN_OPTIONS=detect_leaks=0 '" + exec.toStdString() + "' --version 2>&1";
    const std::string erwartet = version.trimmed().toStdString();
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({}, [&] {
                  FILE* p = ::popen(befehl.c_str(), "r");
                  ASSERT_TRUE(p);
                  std::string aus;
                  char puffer[256];
                  while (std::fgets(puffer, sizeof puffer, p)) aus += puffer;
                  EXPECT_EQ(::pclose(p), 0) << aus;
                  EXPECT_NE(aus.find(erwartet), std::string::npos) << aus;
              }),
              0);
}

TEST(InstallierterBaum, PackerPacktDenInstalliertenBaum) {
    QTemporaryDir tmp;
    const QString baum = tmp.filePath(QStringLiteral("baum")), aus = tmp.filePath(QStringLiteral("aus"));
    ASSERT_NO_FATAL_FAILURE(installieren(baum));
    const QString packer = kBau + QStringLiteral("/app/TaldrinPacker");
    const QString geheim = tmp.filePath(QStringLiteral("geheim.key"));
    QString hex, version, meldung;
    ASSERT_EQ(ausfuehren(packer, {QStringLiteral("schluessel"), geheim}, &hex), 0) << hex.toStdString();
    const QByteArray oeffentlich = freigabe::OeffentlicherSchluesselAusHex(hex.trimmed());
    ASSERT_EQ(oeffentlich.size(), 32);
    ASSERT_EQ(ausfuehren(baum + QStringLiteral("/bin/Taldrin"), {QStringLiteral("--version")}, &version), 0)
        << version.toStdString();
    version = version.trimmed();
    ASSERT_EQ(ausfuehren(packer, {QStringLiteral("packen"), geheim, baum, aus, QStringLiteral("Taldrin"), version}, &meldung), 0)
        << meldung.toStdString();
    const QStringList teile = version.split(u'.');
    ASSERT_EQ(teile.size(), 3);
    const QString archiv = aus + u'/' + freigabe::ReleaseOrdnername(QStringLiteral("Taldrin"), teile[0].toInt(), teile[2].toInt()) +
                           u'-' + freigabe::EigenePlattform() + QStringLiteral(".zip");
    ASSERT_TRUE(QFileInfo::exists(archiv)) << meldung.toStdString();

    // A real ZIP reader accepts it.
    QString pruefung;
    EXPECT_EQ(ausfuehren(QStringLiteral("unzip"), {QStringLiteral("-t"), archiv}, &pruefung), 0) << pruefung.toStdString();
    EXPECT_TRUE(pruefung.contains(QStringLiteral("No errors detected"))) << pruefung.toStdString();

    // The archive's signature and the list inside it, by the key the packer made.
    freigabe::FreigabeTestSchluesselSetzen(oeffentlich);
    QString fehler;
    EXPECT_TRUE(freigabe::DateiPruefen(archiv, lesen(archiv + QLatin1String(freigabe::SignaturEndung)), &fehler))
        << fehler.toStdString();
    const QString listenName = QString::fromLatin1(freigabe::ListenName);
    freigabe::Releaseliste liste;
    ASSERT_TRUE(freigabe::ArchivListeLesen(archiv, &liste, &fehler)) << fehler.toStdString();
    EXPECT_EQ(liste.versionText(), version);
    EXPECT_EQ(liste.plattform, freigabe::EigenePlattform());

    // Every installed file is listed, with the hash b2sum prints, and nothing else.
    QStringList installiert, gelistet;
    QDirIterator it(baum, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(baum).relativeFilePath(it.next());
        if (rel != listenName && rel != listenName + QLatin1String(freigabe::SignaturEndung)) installiert << rel;
    }
    QHash<QString, QString> hashes;
    for (const freigabe::Listeneintrag& e : liste.dateien) {
        gelistet << e.pfad;
        hashes.insert(e.pfad, e.hash);
    }
    installiert.sort();
    gelistet.sort();
    EXPECT_EQ(gelistet, installiert);
    QString summen;
    ASSERT_EQ(ausfuehren(QStringLiteral("b2sum"), installiert, &summen, baum), 0) << summen.toStdString();
    int verglichen = 0;
    for (const QString& zeile : summen.split(u'\n', Qt::SkipEmptyParts)) {
        const QString datei = zeile.section(QStringLiteral("  "), 1);
        EXPECT_EQ(hashes.value(datei), zeile.section(QStringLiteral("  "), 0, 0)) << datei.toStdString();
        ++verglichen;
    }
    EXPECT_EQ(verglichen, installiert.size());

    // Everything the build ships beside the program is in the release.
    int geliefert = 0;
    for (const QString& teil : QString::fromUtf8(lesen(kBau + QStringLiteral("/Auslieferung.txt"))).split(u'\n', Qt::SkipEmptyParts)) {
        const QFileInfo fi(teil);
        const QStringList treffer = fi.fileName().contains(u'*')
                                        ? QDir(fi.absolutePath()).entryList({fi.fileName()}, QDir::Files | QDir::Dirs)
                                        : QStringList{fi.fileName()};
        for (const QString& t : treffer) {
            const QString quelle = fi.absolutePath() + u'/' + t;
            QStringList dateien;
            if (QFileInfo(quelle).isDir()) {
                QDirIterator d(quelle, QDir::Files, QDirIterator::Subdirectories);
                while (d.hasNext()) {
                    const QString voll = d.next();
                    if (QFileInfo(voll).fileName() != u".erzeugt") dateien << t + u'/' + QDir(quelle).relativeFilePath(voll);
                }
            } else {
                dateien << t;
            }
            for (const QString& rel : dateien) {
                EXPECT_TRUE(hashes.contains(QStringLiteral("share/taldrin/") + rel)) << rel.toStdString();
                ++geliefert;
            }
        }
    }
    EXPECT_GT(geliefert, 20);
    for (const char* datei : {"bin/Taldrin", "bin/Vendrake", "lib/taldrin/libtaldrin_platform.so", "lib/taldrin/libPlessor.so",
                              "lib/taldrin/libCorvexa.so", "lib/taldrin/libUlmarit.so", "share/taldrin/BSPTLDN.MDB",
                              "share/taldrin/KontenTaldrin.MDB", "share/taldrin/RG1.LST"})
        EXPECT_TRUE(hashes.contains(QString::fromLatin1(datei))) << datei;

    // Unpacked as the web update unpacks: the same tree, modes from the list.
    const QString entpackt = tmp.filePath(QStringLiteral("TaldrinV99R0"));
    ziparchiv::ZipSteuerung zip;
    freigabe::ReleaseEntpackenVorbereiten(zip, archiv, entpackt, liste);
    ASSERT_TRUE(QDir().mkpath(entpackt));
    ASSERT_EQ(zip.Entpacken(), 0);
    EXPECT_EQ(releasetest::zustand(entpackt), releasetest::zustand(baum));

    // The release check with the test start of the unpacked program.
    qputenv("ASAN_OPTIONS", "detect_leaks=0");
    freigabe::Pruefvorgaben v;
    v.major = liste.major - 1;
    EXPECT_TRUE(freigabe::ReleasePruefen(entpackt, v, &fehler)) << fehler.toStdString();
    freigabe::FreigabeTestSchluesselSetzen(std::nullopt);
}
