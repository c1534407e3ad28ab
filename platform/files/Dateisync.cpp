/*
 * Copies or hard-links single files and flushes a file system or one folder's entries. Linking
 * falls back to copying where the file system refuses a hard link, and neither path flushes, so
 * durability depends on a later sync call. The functions share no state; failures come back as
 * errno values, except from the folder sync, which reports nothing.
 */
#include "platform/files/Dateisync.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dateien {

int DateisystemSyncen(const QString& ordner) {
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is saved before close, which may overwrite it.
    const int e = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return e;
}

void OrdnerSyncen(const QString& ordner) {
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int DateiKopieren(const QString& von, const QString& nach) {
    const QByteArray ziel = QFile::encodeName(nach);
    const int quelle = ::open(QFile::encodeName(von).constData(), O_RDONLY | O_CLOEXEC);
    if (quelle < 0) return errno;
    struct stat st {};
    if (::fstat(quelle, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno ? errno : EINVAL;
        ::close(quelle);
        return e;
    }
    // O_EXCL makes an existing target fail here, so the unlink at the end can only remove a file
    // this call created.
    const int fd = ::open(ziel.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (fd < 0) {
        const int e = errno;
        ::close(quelle);
        return e;
    }
    int e = 0;
    off_t rest = st.st_size;
    while (rest > 0 && e == 0) {
        // sendfile may move fewer bytes than asked, so rest shrinks by what was really copied; a
        // null offset lets the source's own position advance.
        const ssize_t n = ::sendfile(fd, quelle, nullptr, size_t(std::min<off_t>(rest, off_t(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) e = n < 0 ? errno : EIO;  // the file shrank while it was copied
        else rest -= n;
    }
    if (e == 0) {
        const timespec zeiten[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, zeiten);
    }
    // close can still report a write error, which counts as a failed copy.
    if (::close(fd) != 0 && e == 0) e = errno;
    ::close(quelle);
    if (e != 0) ::unlink(ziel.constData());
    return e;
}

int DateiVerknuepfen(const QString& von, const QString& nach, bool& kopiert) {
    kopiert = false;
    if (::link(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) == 0) return 0;
    switch (errno) {
    case EXDEV:       // another file system
    case EPERM:       // one without hard links (FAT, some shares)
    case EOPNOTSUPP:
    case EMLINK:
        kopiert = true;
        return DateiKopieren(von, nach);
    default: return errno;
    }
}

}  // namespace dateien
