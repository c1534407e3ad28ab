/*
 * Works out where the program is installed and where it keeps its changeable files, and fills the
 * second folder from the first. ProgrammverzeichnisErmitteln sets both globals and must run before
 * IniDateipfad or anything else that uses them. Seeding walks the installation folder and
 * remembers each relative path it has dealt with, so a path is handled only once per user folder.
 */
#include "core/Programmverzeichnis.h"

#include "platform/freigabe/Releaseliste.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QStandardPaths>
#include <QtGlobal>

#include <unistd.h>

QString Programmverzeichnis;
QString Installationsverzeichnis;

namespace {

QString mitSchraegstrich(QString pfad) {
    if (!pfad.endsWith(u'/')) pfad += u'/';
    return pfad;
}

QString programmordner() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Without an application object (tools, tests): the running executable.
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // When the link cannot be resolved, the current directory stands in for the executable's
    // folder.
    return exe.canonicalFilePath().isEmpty() ? QDir::currentPath() : QFileInfo(exe.canonicalFilePath()).absolutePath();
}

bool beschreibbar(const QString& ordner) {
    // Creating a file in a directory needs both write and search permission, hence the two flags.
    return ::access(QFile::encodeName(ordner).constData(), W_OK | X_OK) == 0;
}

// A folder of the web update's layout (a release beside others): a switch to
// the next release would leave settings and layouts behind, so it is never
// the program folder, even when writable.
bool istReleaseordner(const QString& exeOrdner) {
    return QFileInfo::exists(exeOrdner + QStringLiteral("/../") + QLatin1String(freigabe::ListenName));
}

bool istProgrammdatei(const QFileInfo& fi) {
    // Goes by the permission bits as well as the name, so a data file marked executable is not
    // seeded either.
    if (fi.isExecutable()) return true;
    const QString n = fi.fileName();
    return n.endsWith(QStringLiteral(".so")) || n.contains(QStringLiteral(".so."));
}

// What was copied into the user's folder once, one relative path a line:
// a file the user deleted there is not copied again.
QSet<QString> seedlisteLesen(const QString& datei) {
    QSet<QString> s;
    QFile f(datei);
    // A missing list, as on the first start, reads as empty: nothing counts as copied yet.
    if (!f.open(QIODevice::ReadOnly)) return s;
    for (const QByteArray& z : f.readAll().split('\n'))
        if (!z.trimmed().isEmpty()) s.insert(QString::fromUtf8(z.trimmed()));
    return s;
}

bool seedlisteSchreiben(const QString& datei, const QSet<QString>& s) {
    QStringList zeilen(s.begin(), s.end());
    zeilen.sort();
    // QSaveFile replaces the old list only at commit, so an interrupted write leaves the previous
    // one in place.
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(zeilen.join(u'\n').toUtf8() + '\n');
    return f.commit();
}

}  // namespace

void ProgrammordnerSeeden(const QString& quelle, const QString& ziel) {
    QDir(ziel).mkpath(QStringLiteral("."));
    const QString listendatei = ziel + QLatin1String(Seedliste);
    QSet<QString> geseedet = seedlisteLesen(listendatei);
    // Paths are only added to the set, so a changed size is enough to tell that the list must be
    // written again.
    const qsizetype vorher = geseedet.size();
    QDirIterator it(quelle, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir basis(quelle);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // The list holds paths relative to the source, for instance "Grafik/a.png", so it stays
        // valid when the installation folder moves.
        const QString rel = basis.relativeFilePath(fi.absoluteFilePath());
        const QString dort = ziel + rel;
        if (fi.isDir()) {
            QDir(ziel).mkpath(rel);
            continue;
        }
        if (istProgrammdatei(fi) || rel == QLatin1String(Seedliste) || geseedet.contains(rel)) continue;
        // A file already there is left as it is but still entered in the list below. If the user
        // deletes it later, it does not come back.
        if (!QFileInfo::exists(dort)) {
            QDir(ziel).mkpath(QFileInfo(rel).path());
            if (!QFile::copy(fi.absoluteFilePath(), dort)) continue;  // tried again at the next start
            // QFile::copy takes over the source's permissions, which may be read-only in an
            // installation; the user must be able to change the copy.
            QFile::setPermissions(dort, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        geseedet.insert(rel);
    }
    if (geseedet.size() != vorher) seedlisteSchreiben(listendatei, geseedet);
}

QString ProgrammverzeichnisErmitteln(const QString& programmordnerVorgabe) {
    const QString exeOrdner =
        programmordnerVorgabe.isEmpty() ? programmordner() : QDir(programmordnerVorgabe).absolutePath();
    // An executable in /usr/bin gives /usr/share/taldrin.
    const QString geteilt = QDir::cleanPath(exeOrdner + QStringLiteral("/../share/taldrin"));
    // Set first, because the writable test and the seeding below both depend on it.
    Installationsverzeichnis = mitSchraegstrich(QFileInfo(geteilt).isDir() ? geteilt : exeOrdner);

    const QString vorgabe = qEnvironmentVariable("TALDRIN_PROGRAMMVERZEICHNIS");
    if (!vorgabe.isEmpty()) {
        QDir().mkpath(vorgabe);
        Programmverzeichnis = mitSchraegstrich(QDir(vorgabe).absolutePath());
    } else if (beschreibbar(Installationsverzeichnis) && !istReleaseordner(exeOrdner)) {
        Programmverzeichnis = Installationsverzeichnis;
    } else {
        QString daten = qEnvironmentVariable("XDG_DATA_HOME");
        // The XDG base directory specification has relative values ignored, so they get the
        // default too.
        if (daten.isEmpty() || QDir::isRelativePath(daten)) daten = QDir::homePath() + QStringLiteral("/.local/share");
        Programmverzeichnis = mitSchraegstrich(daten + QStringLiteral("/Taldrin"));
    }
    // A folder of its own gets the default projects and pictures it lacks.
    if (QDir(Programmverzeichnis).canonicalPath() != QDir(Installationsverzeichnis).canonicalPath())
        ProgrammordnerSeeden(Installationsverzeichnis, Programmverzeichnis);
    return Programmverzeichnis;
}

// Before ProgrammverzeichnisErmitteln has run the global is empty, and this is a bare file name
// relative to the current directory.
QString IniDateipfad() { return Programmverzeichnis + QStringLiteral("Taldrin.INI"); }
