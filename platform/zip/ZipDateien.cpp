/*
 * Writes archives and unpacked files under a temporary name beside their target and renames them
 * into place, using plain POSIX calls. There are two users of the shared helpers: ArchivDatei
 * answers libzip's source commands for an archive, and Zieldatei holds one unpacked file. libzip
 * reaches ArchivDatei through archivBefehl and drives it from begin over writes and seeks to
 * commit or rollback. A Zieldatei goes through oeffnen, schreiben, schliessen and uebernehmen in
 * that order, and its destructor removes a temporary file that was not renamed. Failures travel as
 * errno values.
 */
#include "platform/zip/ZipIntern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ziparchiv {

QByteArray dateiname(const QString& pfad) { return QFile::encodeName(pfad); }

// An exhausted quota and a file above the size limit count as a full disk too.
bool istDatentraegerVoll(int fehlerNr) { return fehlerNr == ENOSPC || fehlerNr == EDQUOT || fehlerNr == EFBIG; }

namespace {

// Writes all of n bytes; errno of a failure, 0 on success.
int allesSchreiben(int fd, const char* daten, size_t n) {
    while (n > 0) {
        ssize_t r = ::write(fd, daten, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round starts
        // at the fifth byte with n = 6.
        daten += r;
        n -= static_cast<size_t>(r);
    }
    return 0;
}

// A rename only lasts once the folder that holds it is on disk.
void ordnerSyncen(const QByteArray& datei) {
    const QByteArray ordner = dateiname(QFileInfo(QFile::decodeName(datei)).absolutePath());
    int fd = ::open(ordner.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over without an error; the rename has already taken
    // effect by then.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Creates an empty temporary file beside ziel with the mode of the file it
// will replace (or the usual mode of a new file).
// A folder in the target's place fails with EISDIR.
int tempAnlegen(const QByteArray& ziel, QByteArray& temp) {
    struct stat st;
    mode_t modus = 0644;
    if (::stat(ziel.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        // Keeps the permission bits with setuid, setgid and sticky, and drops the file type bits
        // of st_mode.
        modus = st.st_mode & 07777;
    }
    const QFileInfo info(QFile::decodeName(ziel));
    // For /a/x.zip the template is /a/.x.zip.XXXXXX; mkostemp overwrites the X characters in
    // place, so temp then holds the real name. Staying in the target's folder keeps the later
    // rename within one file system.
    temp = dateiname(info.absolutePath() + QLatin1String("/.") + info.fileName()) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::fchmod(fd, modus);
    return fd;
}

}  // namespace

// Reading and writing use separate descriptors, since libzip still reads the old archive while the
// new one grows in temp. The seam behind naht is borrowed and must outlive this object.
struct ArchivDatei {
    QByteArray pfad;
    QByteArray temp;
    QString anzeigename;
    const ZipNaht* naht = nullptr;
    zip_error_t fehler;
    int lesen = -1;
    int schreiben = -1;
    int64_t position = 0;  // write position
    int letzterSchreibfehler = 0;
    std::function<bool()> abbrechen;  // asked between the pieces of a long copy

    ~ArchivDatei() {
        if (lesen >= 0) ::close(lesen);
        verwerfen();
        zip_error_fini(&fehler);
    }
    // An open write descriptor is the sign that a temporary file exists. After a commit it is -1,
    // so a later rollback or the destructor removes nothing.
    void verwerfen() {
        if (schreiben < 0) return;
        ::close(schreiben);
        schreiben = -1;
        ::unlink(temp.constData());
    }
    // Keeps the error for libzip, which fetches it with ZIP_SOURCE_ERROR after seeing the -1.
    zip_int64_t scheitern(int zipFehler, int sysFehler) {
        zip_error_set(&fehler, zipFehler, sysFehler);
        return -1;
    }
    zip_int64_t befehl(void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd);
    int klonen(int64_t laenge);
};

// Copies the first laenge bytes of the old archive into the temporary file and returns an errno
// value, 0 on success. The work is cut into pieces so that the abort question and the seam get
// their turn: 40 MiB go as 16, 16 and 8 MiB if the kernel takes each piece whole.
int ArchivDatei::klonen(int64_t laenge) {
    const int quelle = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    if (quelle < 0) return errno;
    constexpr int64_t Stueck = int64_t{16} << 20;
    loff_t von = 0;
    loff_t nach = 0;
    bool kernel = true;
    std::unique_ptr<char[]> puffer;
    int e = 0;
    while (e == 0 && von < laenge) {
        const auto n = static_cast<size_t>(std::min(Stueck, laenge - von));
        if (abbrechen && abbrechen()) {
            e = ECANCELED;
            break;
        }
        e = naht->schreiben ? naht->schreiben(anzeigename, position) : 0;
        if (e != 0) break;
        ssize_t r = -1;
        if (kernel) {
            r = ::copy_file_range(quelle, &von, schreiben, &nach, n, 0);
            // These errors mean that the kernel cannot do this copy here, not that the disk
            // failed. The offset has not moved, so the same piece is tried again through the
            // buffer.
            if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) e = errno;
            else if (r == 0) e = EIO;  // the archive is shorter than libzip read it
        } else {
            if (!puffer) puffer.reset(new char[1 << 20]);
            // Reads at most 1 MiB at the explicit offset von; a short read just leaves more for
            // the next round, while 0 bytes means the archive ended early.
            r = ::pread(quelle, puffer.get(), std::min<size_t>(n, 1 << 20), von);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) e = r < 0 ? errno : EIO;
            else if ((e = allesSchreiben(schreiben, puffer.get(), static_cast<size_t>(r))) == 0) {
                von += r;
                nach += r;
            }
        }
        if (e == 0) position = nach;
    }
    ::close(quelle);
    // copy_file_range with explicit offsets leaves the descriptor's own position alone. Without
    // this seek libzip's next write would land on the copied entries.
    if (e == 0 && ::lseek(schreiben, nach, SEEK_SET) < 0) e = errno;
    return e;
}

zip_int64_t ArchivDatei::befehl(void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd) {
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        // Announcing the cloning command lets libzip hand over the unchanged start of an archive
        // instead of rewriting it.
        return ZIP_SOURCE_SUPPORTS_WRITABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_BEGIN_WRITE_CLONING);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&fehler, daten, laenge);
    case ZIP_SOURCE_FREE:
        // libzip owns this object through the source; nothing may touch it after this command.
        delete this;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, daten, laenge, &fehler);
        if (!st) return -1;
        struct stat s;
        // libzip takes a read error with ENOENT for "no archive yet".
        if (::stat(pfad.constData(), &s) != 0) return scheitern(ZIP_ER_READ, errno);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(s.st_size);
        st->mtime = s.st_mtime;
        // Tells libzip which fields of the structure are filled in.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_OPEN:
        lesen = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
        return lesen < 0 ? scheitern(ZIP_ER_OPEN, errno) : 0;
    case ZIP_SOURCE_READ: {
        for (;;) {
            ssize_t r = ::read(lesen, daten, laenge);
            // A short count is a valid answer, and 0 is the end of the file.
            if (r >= 0) return r;
            if (errno != EINTR) return scheitern(ZIP_ER_READ, errno);
        }
    }
    case ZIP_SOURCE_CLOSE:
        if (lesen >= 0) ::close(lesen);
        lesen = -1;
        return 0;
    case ZIP_SOURCE_SEEK: {
        struct stat s;
        if (::fstat(lesen, &s) != 0) return scheitern(ZIP_ER_SEEK, errno);
        const off_t jetzt = ::lseek(lesen, 0, SEEK_CUR);
        // Turns the three kinds of seek into an absolute offset and refuses one outside the file:
        // -22 from the end of 1000 bytes gives 978.
        zip_int64_t neu = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(jetzt), static_cast<zip_uint64_t>(s.st_size),
                                                         daten, laenge, &fehler);
        if (neu < 0) return -1;
        return ::lseek(lesen, neu, SEEK_SET) < 0 ? scheitern(ZIP_ER_SEEK, errno) : 0;
    }
    case ZIP_SOURCE_TELL: {
        off_t p = ::lseek(lesen, 0, SEEK_CUR);
        return p < 0 ? scheitern(ZIP_ER_TELL, errno) : p;
    }
    case ZIP_SOURCE_BEGIN_WRITE:
        schreiben = tempAnlegen(pfad, temp);
        position = 0;
        letzterSchreibfehler = 0;
        return schreiben < 0 ? scheitern(ZIP_ER_TMPOPEN, errno) : 0;
    case ZIP_SOURCE_BEGIN_WRITE_CLONING: {
        // The entries before the first change are taken over by the kernel
        // in one piece instead of passing through libzip's small buffer.
        schreiben = tempAnlegen(pfad, temp);
        position = 0;
        letzterSchreibfehler = 0;
        if (schreiben < 0) return scheitern(ZIP_ER_TMPOPEN, errno);
        const int e = klonen(static_cast<int64_t>(laenge));
        if (e != 0) {
            // Closes and removes the partial copy at once; a following begin would overwrite
            // descriptor and name and leave the file behind.
            verwerfen();
            // A cancel is no write error, so letzterSchreibfehler stays 0 and schreibfehler can
            // tell the two apart.
            if (e == ECANCELED) return scheitern(ZIP_ER_CANCELLED, 0);
            letzterSchreibfehler = e;
            return scheitern(ZIP_ER_WRITE, e);
        }
        return 0;
    }
    case ZIP_SOURCE_WRITE: {
        int e = naht->schreiben ? naht->schreiben(anzeigename, position) : 0;
        if (e == 0) e = allesSchreiben(schreiben, static_cast<const char*>(daten), laenge);
        if (e != 0) {
            letzterSchreibfehler = e;
            return scheitern(ZIP_ER_WRITE, e);
        }
        // Advances after a complete write, so that TELL_WRITE can answer without asking the
        // descriptor.
        position += static_cast<int64_t>(laenge);
        return static_cast<zip_int64_t>(laenge);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* a = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, daten, laenge, &fehler);
        if (!a) return -1;
        off_t p = ::lseek(schreiben, a->offset, a->whence);
        if (p < 0) return scheitern(ZIP_ER_SEEK, errno);
        position = p;
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return position;
    case ZIP_SOURCE_COMMIT_WRITE: {
        // The data must be on disk before the rename; otherwise a crash could leave the archive's
        // name on incomplete contents.
        if (::fsync(schreiben) != 0) {
            letzterSchreibfehler = errno;
            return scheitern(ZIP_ER_WRITE, errno);
        }
        if (::close(schreiben) != 0) {
            // The descriptor is given up even when close fails, as closing it again could hit
            // another file. With -1 verwerfen does nothing, so the temporary file is removed here.
            schreiben = -1;
            letzterSchreibfehler = errno;
            ::unlink(temp.constData());
            return scheitern(ZIP_ER_WRITE, letzterSchreibfehler);
        }
        schreiben = -1;
        if (::rename(temp.constData(), pfad.constData()) != 0) {
            // Saved first, because unlink may change errno.
            const int e = errno;
            ::unlink(temp.constData());
            return scheitern(ZIP_ER_RENAME, e);
        }
        ordnerSyncen(pfad);
        return 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
        verwerfen();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive that is already gone counts as removed.
        if (::unlink(pfad.constData()) != 0 && errno != ENOENT) return scheitern(ZIP_ER_REMOVE, errno);
        return 0;
    default:
        return scheitern(ZIP_ER_OPNOTSUPP, 0);
    }
}

namespace {
zip_int64_t archivBefehl(void* zustand, void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd) {
    return static_cast<ArchivDatei*>(zustand)->befehl(daten, laenge, cmd);
}
}  // namespace

// On success the source owns the state, and *zustand is a borrowed pointer that is valid until
// libzip frees the source. On failure the state is deleted here and *zustand stays unset.
zip_source_t* archivQuelle(const QString& pfad, const ZipNaht& naht, ArchivDatei** zustand, zip_error_t* fehler) {
    auto* a = new ArchivDatei;
    a->pfad = dateiname(pfad);
    a->anzeigename = pfad;
    a->naht = &naht;
    zip_error_init(&a->fehler);
    zip_source_t* src = zip_source_function_create(archivBefehl, a, fehler);
    if (!src) {
        delete a;
        return nullptr;
    }
    *zustand = a;
    return src;
}

int64_t schreibposition(const ArchivDatei* a) { return a->position; }
// Must be set before libzip starts writing, since klonen is where the question is asked.
void abbruchFrage(ArchivDatei* a, std::function<bool()> frage) { a->abbrechen = std::move(frage); }
int schreibfehler(const ArchivDatei* a) { return a->letzterSchreibfehler; }

Zieldatei::Zieldatei(const QString& ziel, const ZipNaht& naht) : m_ziel(ziel), m_naht(naht) {}

Zieldatei::~Zieldatei() { verwerfen(); }

int Zieldatei::oeffnen() {
    m_fd = tempAnlegen(dateiname(m_ziel), m_temp);
    if (m_fd >= 0) return 0;
    const int e = errno;  // before the clear may free
    // An empty m_temp means that there is nothing to remove or rename; verwerfen and uebernehmen
    // rely on it.
    m_temp.clear();
    return e;
}

int Zieldatei::schreiben(const char* daten, size_t n) {
    int e = m_naht.schreiben ? m_naht.schreiben(m_ziel, m_position) : 0;
    if (e == 0) e = allesSchreiben(m_fd, daten, n);
    if (e == 0) m_position += static_cast<int64_t>(n);
    return e;
}

int Zieldatei::schliessen(int64_t aenderungszeit) {
    struct timespec zeiten[2];
    zeiten[0].tv_sec = 0;
    // Leaves the access time alone. The modification time is set after the last write, which would
    // otherwise move it to the present.
    zeiten[0].tv_nsec = UTIME_OMIT;
    zeiten[1].tv_sec = static_cast<time_t>(aenderungszeit);
    zeiten[1].tv_nsec = 0;
    ::futimens(m_fd, zeiten);
    const int e = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    // close can report a delayed write error, so the file is dropped and a later uebernehmen
    // returns EBADF.
    if (e != 0) verwerfen();
    return e;
}

int Zieldatei::uebernehmen() {
    if (m_temp.isEmpty()) return EBADF;
    if (::rename(m_temp.constData(), dateiname(m_ziel).constData()) != 0) {
        const int e = errno;
        verwerfen();
        return e;
    }
    // The temporary name no longer exists; clearing it keeps the destructor from trying to unlink
    // it.
    m_temp.clear();
    return 0;
}

// Works in every state, open, closed or already renamed, and may be called repeatedly because both
// members are reset.
void Zieldatei::verwerfen() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
}

}  // namespace ziparchiv
