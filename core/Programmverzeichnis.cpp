#include "core/Programmverzeichnis.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
    return exe.canonicalFilePath().isEmpty() ? QDir::currentPath() : QFileInfo(exe.canonicalFilePath()).absolutePath();
}

bool beschreibbar(const QString& ordner) {
    return ::access(QFile::encodeName(ordner).constData(), W_OK | X_OK) == 0;
}

bool istProgrammdatei(const QFileInfo& fi) {
    if (fi.isExecutable()) return true;
    const QString n = fi.fileName();
    return n.endsWith(QStringLiteral(".so")) || n.contains(QStringLiteral(".so."));
}

// Copies what the user's folder does not have yet; never overwrites.
void anlegenAus(const QString& quelle, const QString& ziel) {
    QDir(ziel).mkpath(QStringLiteral("."));
    QDirIterator it(quelle, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir basis(quelle);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = basis.relativeFilePath(fi.absoluteFilePath());
        const QString dort = ziel + rel;
        if (fi.isDir()) {
            QDir(ziel).mkpath(rel);
        } else if (!istProgrammdatei(fi) && !QFileInfo::exists(dort)) {
            QDir(ziel).mkpath(QFileInfo(rel).path());
            if (QFile::copy(fi.absoluteFilePath(), dort))
                QFile::setPermissions(dort, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

}  // namespace

QString ProgrammverzeichnisErmitteln(const QString& programmordnerVorgabe) {
    const QString exeOrdner =
        programmordnerVorgabe.isEmpty() ? programmordner() : QDir(programmordnerVorgabe).absolutePath();
    const QString geteilt = QDir::cleanPath(exeOrdner + QStringLiteral("/../share/taldrin"));
    Installationsverzeichnis = mitSchraegstrich(QFileInfo(geteilt).isDir() ? geteilt : exeOrdner);

    const QString vorgabe = qEnvironmentVariable("TALDRIN_PROGRAMMVERZEICHNIS");
    if (!vorgabe.isEmpty()) {
        QDir().mkpath(vorgabe);
        Programmverzeichnis = mitSchraegstrich(QDir(vorgabe).absolutePath());
    } else if (beschreibbar(Installationsverzeichnis)) {
        Programmverzeichnis = Installationsverzeichnis;
    } else {
        QString daten = qEnvironmentVariable("XDG_DATA_HOME");
        if (daten.isEmpty() || QDir::isRelativePath(daten)) daten = QDir::homePath() + QStringLiteral("/.local/share");
        Programmverzeichnis = mitSchraegstrich(daten + QStringLiteral("/Taldrin"));
        anlegenAus(Installationsverzeichnis, Programmverzeichnis);
    }
    return Programmverzeichnis;
}

QString IniDateipfad() { return Programmverzeichnis + QStringLiteral("Taldrin.INI"); }
