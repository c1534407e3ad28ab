/*
 * Uses flock on open files as a signal between processes. A running program keeps a shared lock on
 * its own program file, and ProgrammLaeuft tries an exclusive one, which fails while a shared lock
 * exists. Both sides go through echterPfad, so a start through a link meets the lock on the real
 * file. A lock lives as long as its descriptor, and an m_fd of -1 means it is not held.
 */
#include "platform/process/Programmsperre.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace prozess {

namespace {

QByteArray echterPfad(const QString& datei) {
    if (datei.isEmpty()) {
        char puffer[4096];
        // readlink writes no closing zero, so its count n sets the length; 0 or less gives the
        // empty path.
        const ssize_t n = ::readlink("/proc/self/exe", puffer, sizeof puffer - 1);
        return n > 0 ? QByteArray(puffer, n) : QByteArray();
    }
    const QString echt = QFileInfo(datei).canonicalFilePath();
    return QFile::encodeName(echt.isEmpty() ? datei : echt);
}

}  // namespace

Programmsperre::Programmsperre(const QString& programmdatei) {
    const QByteArray pfad = echterPfad(programmdatei);
    if (pfad.isEmpty()) return;
    m_fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_SH | LOCK_NB) != 0) {
        // an update holds it exclusively for a moment: wait for it
        if (::flock(m_fd, LOCK_SH) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
}

Programmsperre::~Programmsperre() {
    if (m_fd >= 0) ::close(m_fd);
}

bool ProgrammLaeuft(const QString& programmdatei) {
    const QByteArray pfad = echterPfad(programmdatei);
    const int fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    // An existing file that cannot be opened gives true, because its lock cannot be tried.
    if (fd < 0) return QFileInfo::exists(programmdatei);  // a missing program runs nowhere
    const bool frei = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);  // closing drops the trial lock
    return !frei;
}

Aktualisierungssperre::Aktualisierungssperre(const QString& wurzel) {
    const QByteArray pfad = QFile::encodeName(QDir(wurzel).filePath(QStringLiteral(".Update.lock")));
    m_fd = ::open(pfad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // LOCK_NB makes a second updater fail at once instead of queueing behind the first.
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

Aktualisierungssperre::~Aktualisierungssperre() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace prozess
