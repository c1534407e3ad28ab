#include "platform/process/Einzelinstanz.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace prozess {

QString Einzelinstanz::Sperrverzeichnis() {
    const QString laufzeit = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!laufzeit.isEmpty() && QFileInfo(laufzeit).isDir()) return laufzeit;
    QString daten = qEnvironmentVariable("XDG_DATA_HOME");
    if (daten.isEmpty()) daten = QDir::homePath() + QStringLiteral("/.local/share");
    return daten + QStringLiteral("/Taldrin");
}

Einzelinstanz::Einzelinstanz(const QString& name) {
    const QString ordner = Sperrverzeichnis();
    QDir().mkpath(ordner);
    m_pfad = ordner + QLatin1Char('/') + name + QStringLiteral(".lock");
    // Close-on-exec: a program started from here (the updater) must not keep
    // the lock alive after this copy has ended.
    m_fd = ::open(QFile::encodeName(m_pfad).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_gesichert = true;
        return;
    }
    int r;
    do {
        r = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        m_gesichert = true;
        return;
    }
    // EWOULDBLOCK: held by another copy. Any other failure (a file system
    // without locks) must not keep the program from starting.
    m_gesichert = errno != EWOULDBLOCK;
    ::close(m_fd);
    m_fd = -1;
}

Einzelinstanz::~Einzelinstanz() { freigeben(); }

void Einzelinstanz::freigeben() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace prozess
