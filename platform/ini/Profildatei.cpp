#include "platform/ini/Profildatei.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <mutex>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/ini/Profiltext.h"

namespace ini {

namespace {

std::mutex g_mutex;   // one process: fcntl locks do not exclude threads
int g_sperrfristMs = 10000;
constexpr int FehlerGesperrt = -1;
thread_local int g_fehler = 0;  // errno of the last failed write, or FehlerGesperrt

bool fehlschlag(int nummer) {
    g_fehler = nummer;
    return false;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
private:
    int m_fd;
};

// Whole-file record lock; open-file-description locks where the kernel has
// them (they also exclude threads and survive other descriptors closing).
bool sperren(int fd, short art, int fristMs) {
    struct flock fl {};
    fl.l_type = art;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(fristMs);
    int befehl = F_OFD_SETLK;
    for (;;) {
        if (::fcntl(fd, befehl, &fl) == 0) return true;
        if (errno == EINVAL && befehl == F_OFD_SETLK) { befehl = F_SETLK; continue; }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= ende) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool allesLesen(int fd, QByteArray& aus) {
    aus.clear();
    char puffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, puffer, sizeof puffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        aus.append(puffer, n);
    }
}

bool allesSchreiben(int fd, const QByteArray& daten, off_t ab = 0) {
    const char* p = daten.constData();
    qsizetype rest = daten.size();
    off_t pos = ab;
    while (rest > 0) {
        ssize_t n = ::pwrite(fd, p, rest, pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        pos += n;
        rest -= n;
    }
    return true;
}

QByteArray lokal(const QString& s) { return QFile::encodeName(s); }

// The file a write goes to: a symbolic link is followed, so the link stays.
QString zielpfad(const QString& datei) {
    QFileInfo fi(datei);
    if (fi.isSymLink()) {
        QString ziel = fi.symLinkTarget();
        if (!ziel.isEmpty()) return ziel;
    }
    return fi.absoluteFilePath();
}

QByteArray dateiLesen(const QString& datei, bool& vorhanden) {
    QByteArray inhalt;
    vorhanden = false;
    Fd fd(::open(lokal(datei).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return inhalt;
    vorhanden = true;
    // A station that cannot create the side lock file rewrites in place under
    // a lock on the file itself; wait for it briefly, read anyway after that.
    sperren(fd.get(), F_RDLCK, 2000);
    if (!allesLesen(fd.get(), inhalt)) inhalt.clear();
    return inhalt;
}

// Replaces the file's content in one step: a temporary file beside it,
// renamed over it. False when the folder does not allow that.
bool ersetzen(const QString& ziel, const QByteArray& inhalt) {
    QFileInfo fi(ziel);
    QByteArray vorlage = lokal(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    int roh = ::mkostemp(vorlage.data(), O_CLOEXEC);
    if (roh < 0) return false;
    Fd fd(roh);
    struct stat st {};
    mode_t modus;
    if (::stat(lokal(ziel).constData(), &st) == 0) {
        modus = st.st_mode & 07777;
    } else {
        mode_t maske = ::umask(0);
        ::umask(maske);
        modus = 0666 & ~maske;
    }
    (void)::fchmod(fd.get(), modus);
    bool ok = allesSchreiben(fd.get(), inhalt) && ::fsync(fd.get()) == 0;
    if (ok) ok = ::rename(vorlage.constData(), lokal(ziel).constData()) == 0;
    if (!ok) {
        ::unlink(vorlage.constData());
        return false;
    }
    Fd ordner(::open(lokal(fi.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (ordner.ok()) ::fsync(ordner.get());
    return true;
}

// Rewrites an existing file where it stands; room is claimed first so that a
// full disk leaves the old text whole.
bool anOrtSchreiben(int fd, const QByteArray& inhalt) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (inhalt.size() > st.st_size) {
        int e = ::posix_fallocate(fd, 0, inhalt.size());
        if (e != 0 && e != EOPNOTSUPP && e != EINVAL) return false;
    }
    if (!allesSchreiben(fd, inhalt)) return false;
    if (::ftruncate(fd, inhalt.size()) != 0) return false;
    return ::fsync(fd) == 0;
}

// Every station that shares the file must be able to open its lock file
// for writing, whatever its creator's umask.
int sperrdateiOeffnen(const QByteArray& name) {
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)::fchmod(fd, 0666);
        return fd;
    }
    return errno == EEXIST ? ::open(name.constData(), O_RDWR | O_CLOEXEC) : -1;
}

// Read-modify-write under the lock. aendern returns false when nothing changed.
bool aendern(const QString& datei, bool anlegen, const std::function<bool(Profiltext&)>& aenderung) {
    std::lock_guard<std::mutex> schutz(g_mutex);
    const QString ziel = zielpfad(datei);
    QFileInfo fi(ziel);
    QByteArray sperrname = lokal(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".lock"));
    Fd sperre(sperrdateiOeffnen(sperrname));
    g_fehler = 0;
    if (sperre.ok()) {
        if (!sperren(sperre.get(), F_WRLCK, g_sperrfristMs)) return fehlschlag(FehlerGesperrt);
        bool vorhanden = false;
        QByteArray alt = dateiLesen(ziel, vorhanden);
        if (!vorhanden && !anlegen) return true;
        Profiltext text = Profiltext::ausBytes(alt);
        if (!aenderung(text)) return true;
        QByteArray neu = text.alsUtf8();
        if (vorhanden && neu == alt) return true;
        if (ersetzen(ziel, neu)) return true;
        const int grund = errno;
        // The folder refuses new files but the file itself may be writable.
        Fd fd(::open(lokal(ziel).constData(), O_RDWR | O_CLOEXEC));
        if (!fd.ok()) return fehlschlag(grund);
        if (!sperren(fd.get(), F_WRLCK, g_sperrfristMs)) return fehlschlag(FehlerGesperrt);
        return anOrtSchreiben(fd.get(), neu) || fehlschlag(errno);
    }
    // No side lock file possible (folder not writable): lock the file itself.
    Fd fd(::open(lokal(ziel).constData(), O_RDWR | O_CLOEXEC));
    if (!fd.ok()) return (!anlegen && errno == ENOENT) || fehlschlag(errno);
    if (!sperren(fd.get(), F_WRLCK, g_sperrfristMs)) return fehlschlag(FehlerGesperrt);
    QByteArray alt;
    if (!allesLesen(fd.get(), alt)) return fehlschlag(errno);
    Profiltext text = Profiltext::ausBytes(alt);
    if (!aenderung(text)) return true;
    QByteArray neu = text.alsUtf8();
    if (neu == alt) return true;
    return anOrtSchreiben(fd.get(), neu) || fehlschlag(errno);
}

Profiltext laden(const QString& datei) {
    std::lock_guard<std::mutex> schutz(g_mutex);
    bool vorhanden = false;
    return Profiltext::ausBytes(dateiLesen(datei, vorhanden));
}

QString rechtsGetrimmt(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return s.left(e);
}

}  // namespace

QString ProfilLesen(const QString& datei, const QString& abschnitt, const QString& schluessel,
                    const QString& vorgabe, int puffergroesse) {
    const qsizetype hoechstens = puffergroesse > 0 ? puffergroesse - 1 : 0;
    QString wert;
    if (!laden(datei).lesen(abschnitt, schluessel, wert)) wert = rechtsGetrimmt(vorgabe);
    if (wert.size() > hoechstens) {
        // Never cut a surrogate pair in half.
        qsizetype n = hoechstens;
        if (n > 0 && wert[n - 1].isHighSurrogate()) --n;
        wert.truncate(n);
    }
    return wert;
}

bool ProfilSchreiben(const QString& datei, const QString& abschnitt, const QString& schluessel,
                     const QString& wert) {
    return aendern(datei, true, [&](Profiltext& t) {
        t.schreiben(abschnitt, schluessel, wert);
        return true;
    });
}

bool ProfilEintraegeSchreiben(const QString& datei, const std::vector<ProfilEintrag>& eintraege) {
    return aendern(datei, true, [&](Profiltext& t) {
        for (const ProfilEintrag& e : eintraege) t.schreiben(e.abschnitt, e.schluessel, e.wert);
        return true;
    });
}

QString ProfilLetzterFehler() {
    switch (g_fehler) {
    case 0: return {};
    case FehlerGesperrt: return QStringLiteral("Die Datei ist von einem anderen Arbeitsplatz gesperrt.");
    case EACCES:
    case EPERM: return QStringLiteral("Keine Schreibberechtigung für die Datei oder ihren Ordner.");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
    case ENOENT: return QStringLiteral("Der Ordner der Datei ist nicht vorhanden.");
    default: return QStringLiteral("Systemfehler ") + QString::number(g_fehler);
    }
}

bool ProfilSchluesselLoeschen(const QString& datei, const QString& abschnitt, const QString& schluessel) {
    return aendern(datei, false, [&](Profiltext& t) { return t.schluesselLoeschen(abschnitt, schluessel); });
}

bool ProfilAbschnittLoeschen(const QString& datei, const QString& abschnitt) {
    return aendern(datei, false, [&](Profiltext& t) { return t.abschnittLoeschen(abschnitt); });
}

QStringList ProfilAbschnitte(const QString& datei) { return laden(datei).abschnitte(); }

QStringList ProfilSchluessel(const QString& datei, const QString& abschnitt) {
    return laden(datei).schluessel(abschnitt);
}

void ProfilSperrfristSetzen(int millisekunden) { g_sperrfristMs = millisekunden < 0 ? 0 : millisekunden; }

}  // namespace ini
