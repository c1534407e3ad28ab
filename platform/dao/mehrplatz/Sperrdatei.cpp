#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <pwd.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/dao/DaoError.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Textvergleich.h"

namespace dao::mehrplatz {

namespace {

// Lock ranges lie far beyond the data so that they never overlap what anyone
// reads (see the header for their meaning).
constexpr off_t kSperrBasis = off_t(1) << 40;
constexpr off_t kRegisterByte = kSperrBasis;
constexpr off_t kOeffnenByte = kSperrBasis + 1;
constexpr off_t kSlotBasis = kSperrBasis + 4096;
constexpr int kSlots = 255;
constexpr off_t kSatzBasis = off_t(1) << 41;
constexpr off_t kEimerBreite = 512;  // 1 conflict byte + one marker byte per slot
constexpr uint64_t kEimerAnzahl = uint64_t(1) << 50;
// Records a transaction keeps locked after their edit at most; older ones
// are released as outside a transaction.
constexpr size_t kHalteGrenze = 64;

// Data part: a header and one record per slot.
constexpr off_t kKopfGroesse = 4096;
constexpr off_t kSatzGroesse = 256;
constexpr char kKopfText[] = "TALDRIN-SPERRDATEI 1\n";
constexpr char kSatzMagie[4] = {'T', 'S', 'T', '1'};
constexpr uint32_t kFlagExklusiv = 1;

// How long the registry byte is waited for: its holders keep it for a few
// system calls only, so running into this means a hung station.
constexpr auto kRegisterWartezeit = std::chrono::seconds(10);

const QString kUnbekannt = QStringLiteral("unbekannt");

// The detail of the texts that name a station: "computer|user".
QString stationsAngabe(const Stationsdaten& s) {
    return (s.rechner.isEmpty() ? kUnbekannt : s.rechner) + u'|' + (s.benutzer.isEmpty() ? kUnbekannt : s.benutzer);
}

struct flock bereich(short typ, off_t start, off_t laenge) {
    struct flock fl {};
    fl.l_type = typ;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = laenge;
    fl.l_pid = 0;
    return fl;
}

[[noreturn]] void nichtSperrbar() { JetFehler(3050); }

// Takes a lock without waiting: false when someone else holds a conflicting one.
bool sperren(int fd, short typ, off_t start, off_t laenge = 1) {
    struct flock fl = bereich(typ, start, laenge);
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        nichtSperrbar();
    }
}

void entsperren(int fd, off_t start, off_t laenge = 1) {
    struct flock fl = bereich(F_UNLCK, start, laenge);
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

// Whether another descriptor holds a lock in the range that conflicts with typ.
bool belegt(int fd, short typ, off_t start, off_t laenge = 1) {
    struct flock fl = bereich(typ, start, laenge);
    while (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
        if (errno != EINTR) nichtSperrbar();
    }
    return fl.l_type != F_UNLCK;
}

bool sperrenWarten(int fd, short typ, off_t start, std::chrono::milliseconds frist) {
    const auto ende = std::chrono::steady_clock::now() + frist;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (sperren(fd, typ, start)) return true;
        if (std::chrono::steady_clock::now() >= ende) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

// The registry byte for the time of one look at or change of the records.
class Registersperre {
public:
    Registersperre(int fd, short typ) : m_fd(fd) {
        if (!sperrenWarten(fd, typ, kRegisterByte, kRegisterWartezeit)) nichtSperrbar();
    }
    ~Registersperre() { entsperren(m_fd, kRegisterByte); }
    Registersperre(const Registersperre&) = delete;
    Registersperre& operator=(const Registersperre&) = delete;

private:
    int m_fd;
};

// Whether the descriptor still names the file at the path (another opener may
// have removed it as the last one out).
bool gleicheDatei(int fd, const QString& pfad) {
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || stat(QFile::encodeName(pfad).constData(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink > 0;
}

void setzeZahl(unsigned char* p, uint64_t wert, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(wert >> (8 * i));
}

uint64_t leseZahl(const unsigned char* p, int bytes) {
    uint64_t w = 0;
    for (int i = 0; i < bytes; ++i) w |= uint64_t(p[i]) << (8 * i);
    return w;
}

// A text into a fixed field, cut at a character boundary, NUL-terminated.
void setzeText(unsigned char* p, int feld, const QString& text) {
    QByteArray utf8 = text.toUtf8();
    int n = std::min<int>(utf8.size(), feld - 1);
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    std::memcpy(p, utf8.constData(), n);
}

QString leseText(const unsigned char* p, int feld) {
    int n = 0;
    while (n < feld && p[n] != 0) ++n;
    return QString::fromUtf8(reinterpret_cast<const char*>(p), n);
}

// Record layout: magic, pid, time, flags, id, computer, user.
void satzSchreiben(unsigned char* p, const Stationsdaten& s) {
    std::memset(p, 0, kSatzGroesse);
    std::memcpy(p, kSatzMagie, 4);
    setzeZahl(p + 8, static_cast<uint64_t>(s.pid), 8);
    setzeZahl(p + 16, static_cast<uint64_t>(s.seitMs), 8);
    setzeZahl(p + 24, s.exklusiv ? kFlagExklusiv : 0, 4);
    setzeText(p + 32, 32, s.id);
    setzeText(p + 64, 64, s.rechner);
    setzeText(p + 128, 64, s.benutzer);
}

bool satzLesen(const unsigned char* p, Stationsdaten& s) {
    if (std::memcmp(p, kSatzMagie, 4) != 0) return false;
    s.pid = static_cast<int64_t>(leseZahl(p + 8, 8));
    s.seitMs = static_cast<int64_t>(leseZahl(p + 16, 8));
    s.exklusiv = (leseZahl(p + 24, 4) & kFlagExklusiv) != 0;
    s.id = leseText(p + 32, 32);
    s.rechner = leseText(p + 64, 64);
    s.benutzer = leseText(p + 128, 64);
    return true;
}

struct LebenderSlot {
    int slot;
    Stationsdaten daten;
};

// The live liste with their records; the caller holds the registry byte.
// eigenerSlot is reported alive without asking (a descriptor does not
// conflict with its own locks).
std::vector<LebenderSlot> lebendeSlots(int fd, int eigenerSlot) {
    std::vector<unsigned char> roh(kSlots * kSatzGroesse, 0);
    ssize_t gelesen;
    while ((gelesen = pread(fd, roh.data(), roh.size(), kKopfGroesse)) < 0 && errno == EINTR) {
    }
    // One question covers a whole range of slots and names a held one in it
    // (not necessarily the first), so the ranges left and right of it are
    // asked again: the cost grows with the live stations, not the slots.
    std::vector<bool> lebt(kSlots, false);
    if (eigenerSlot >= 0) lebt[static_cast<size_t>(eigenerSlot)] = true;
    std::vector<std::pair<off_t, off_t>> offen{{0, kSlots}};
    while (!offen.empty()) {
        const auto [von, bis] = offen.back();
        offen.pop_back();
        if (von >= bis) continue;
        struct flock fl = bereich(F_WRLCK, kSlotBasis + von, bis - von);
        while (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
            if (errno != EINTR) nichtSperrbar();
        }
        if (fl.l_type == F_UNLCK) continue;
        const off_t a = std::max<off_t>(fl.l_start - kSlotBasis, von);
        const off_t b = fl.l_len == 0 ? bis : std::min<off_t>(fl.l_start - kSlotBasis + fl.l_len, bis);
        for (off_t s = a; s < b; ++s) lebt[static_cast<size_t>(s)] = true;
        offen.emplace_back(von, a);
        offen.emplace_back(std::max(b, a + 1), bis);
    }
    std::vector<LebenderSlot> ergebnis;
    for (int s = 0; s < kSlots; ++s) {
        if (!lebt[static_cast<size_t>(s)]) continue;
        LebenderSlot l{s, {}};
        if (gelesen >= (s + 1) * kSatzGroesse) satzLesen(roh.data() + s * kSatzGroesse, l.daten);
        ergebnis.push_back(std::move(l));
    }
    return ergebnis;
}

// A stable 64-bit hash (FNV-1a with a final mix): the same in every process.
uint64_t hash64(std::string_view daten) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : daten) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

QString hostName() {
    char puffer[256] = {};
    if (gethostname(puffer, sizeof puffer - 1) != 0) return kUnbekannt;
    return QString::fromLocal8Bit(puffer);
}

QString loginName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER", kUnbekannt);
}

QString zufallsId() {
    unsigned char b[8] = {};
    size_t n = 0;
    while (n < sizeof b) {
        ssize_t r = getrandom(b + n, sizeof b - n, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            // No randomness: time and pid still make a unique id in practice.
            uint64_t ersatz = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000003u ^
                              static_cast<uint64_t>(getpid());
            setzeZahl(b, ersatz, 8);
            break;
        }
        n += static_cast<size_t>(r);
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), sizeof b).toHex());
}

// Descriptors of lock files open in this process. A child forked without
// exec would otherwise keep the parent's locks alive after the parent ends;
// it closes its copies at once (the parent's locks stay, they belong to the
// parent's open file) and treats the inherited registrations as gone.
// Entries hold descriptor + 1, so that 0 (static initialisation) means free.
std::array<std::atomic<int>, 256> g_offeneDeskriptoren;

// getpid is a system call; the registrations ask for it on every lock.
std::atomic<pid_t> g_prozess{0};

void nachForkImKind();

pid_t dieserProzess() {
    pid_t p = g_prozess.load(std::memory_order_relaxed);
    if (p == 0) {
        static std::once_flag einmal;
        std::call_once(einmal, [] { pthread_atfork(nullptr, nullptr, nachForkImKind); });
        p = ::getpid();
        g_prozess.store(p, std::memory_order_relaxed);
    }
    return p;
}

void nachForkImKind() {
    g_prozess.store(::getpid(), std::memory_order_relaxed);
    for (auto& x : g_offeneDeskriptoren) {
        const int eintrag = x.exchange(0);
        if (eintrag > 0) ::close(eintrag - 1);
    }
}

void deskriptorMerken(int fd) {
    static std::once_flag einmal;
    std::call_once(einmal, [] { pthread_atfork(nullptr, nullptr, nachForkImKind); });
    for (auto& x : g_offeneDeskriptoren) {
        int frei = 0;
        if (x.compare_exchange_strong(frei, fd + 1)) return;
    }
}

void deskriptorVergessen(int fd) {
    for (auto& x : g_offeneDeskriptoren) {
        int gesucht = fd + 1;
        if (x.compare_exchange_strong(gesucht, 0)) return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

const Stationsdaten& EigeneStation() {
    static std::mutex mx;
    static Stationsdaten daten;
    static pid_t fuer = 0;
    std::lock_guard lock(mx);
    if (fuer != getpid()) {  // first call, or a forked child: a station of its own
        fuer = getpid();
        daten.id = zufallsId();
        daten.rechner = hostName();
        daten.benutzer = loginName();
        daten.pid = fuer;
        daten.seitMs = QDateTime::currentMSecsSinceEpoch();
        daten.exklusiv = false;
    }
    return daten;
}

QString SperrdateiPfad(const QString& datenbankPfad) {
    QFileInfo fi(datenbankPfad);
    QString voll = fi.exists() ? fi.canonicalFilePath() : QString();
    if (voll.isEmpty()) {
        QString ordner = QFileInfo(fi.absolutePath()).canonicalFilePath();
        if (ordner.isEmpty()) ordner = fi.absolutePath();
        voll = ordner + u'/' + fi.fileName();
    }
    const qsizetype schnitt = voll.lastIndexOf(u'/') + 1;
    const QString name = voll.mid(schnitt);
    const qsizetype punkt = name.lastIndexOf(u'.');
    QString stamm = voll;
    QString endung;
    if (punkt > 0) {
        stamm = voll.left(schnitt + punkt);
        endung = name.mid(punkt + 1);
    }
    if (endung.compare(QLatin1String("ldb"), Qt::CaseInsensitive) == 0) stamm = voll;  // never the file itself
    const bool gross = !endung.isEmpty() && endung == endung.toUpper() && endung != endung.toLower();
    return stamm + (gross ? QStringLiteral(".LDB") : QStringLiteral(".ldb"));
}

// ---------------------------------------------------------------------------

struct Registrierung {
    mutable std::mutex mx;
    QString dbPfad;
    QString sperrPfad;
    Zugriff zugriff = Zugriff::Gemeinsam;
    int fd = -1;
    pid_t besitzer = dieserProzess();
    bool schreibbar = false;
    int slot = -1;
    Stationsdaten eigen;
    // Held record buckets and the keys in each (two keys share a bucket only
    // by a hash collision; the bucket is unlocked when its last key goes).
    std::map<int64_t, std::vector<std::string>> gehalten;
    // Inside a transaction the records released last stay locked until it
    // ends (as Jet keeps its locks): parked here, oldest first, taken back by
    // the next edit of one of them. Only a few: the kernel walks a file's
    // whole lock list on every lock call, every station's.
    int halten = 0;
    std::deque<std::pair<int64_t, std::string>> geparkt;

    bool eimerBelegt(int64_t eimer) const {
        if (auto a = gehalten.find(eimer); a != gehalten.end() && !a->second.empty()) return true;
        for (const auto& [e, k] : geparkt)
            if (e == eimer) return true;
        return false;
    }
    void eimerLoesen(int64_t eimer) {
        if (eimerBelegt(eimer)) return;
        gehalten.erase(eimer);
        // One call frees the bucket byte and our marker: the bytes between
        // are other slots' markers, which this descriptor never holds.
        if (gueltig()) entsperren(fd, eimer, slot >= 0 ? slot + 2 : 1);
    }
    // Takes a parked key back; false when it is not parked.
    bool zurueckholen(int64_t eimer, const std::string& k) {
        for (auto it = geparkt.begin(); it != geparkt.end(); ++it) {
            if (it->first != eimer || it->second != k) continue;
            geparkt.erase(it);
            return true;
        }
        return false;
    }
    void parken(int64_t eimer, std::string k) {
        geparkt.emplace_back(eimer, std::move(k));
        if (geparkt.size() <= kHalteGrenze) return;
        const int64_t alt = geparkt.front().first;
        geparkt.pop_front();
        eimerLoesen(alt);
    }
    void alleLoesen() {
        std::vector<int64_t> eimer;
        for (const auto& [e, k] : geparkt) eimer.push_back(e);
        geparkt.clear();
        for (int64_t e : eimer) eimerLoesen(e);
    }

    ~Registrierung() { abmelden(); }

    // False in a forked child: the descriptor was closed there at the fork.
    bool gueltig() const { return fd >= 0 && besitzer == dieserProzess(); }

    void oeffnen(int neu) {
        fd = neu;
        besitzer = dieserProzess();
        if (fd >= 0) deskriptorMerken(fd);
    }

    void schliessen() {
        if (gueltig()) {
            deskriptorVergessen(fd);
            ::close(fd);
        }
        fd = -1;
    }

    void abmelden() {
        std::lock_guard lock(mx);
        if (!gueltig()) {
            fd = -1;
            return;
        }
        gehalten.clear();
        geparkt.clear();
        if (schreibbar) {
            try {
                Registersperre reg(fd, F_WRLCK);
                if (slot >= 0) {
                    unsigned char leer[kSatzGroesse] = {};
                    [[maybe_unused]] ssize_t r = pwrite(fd, leer, sizeof leer, kKopfGroesse + slot * kSatzGroesse);
                }
                // The last one out removes the file; openers that still hold a
                // descriptor of it notice and start over.
                if (sperren(fd, F_WRLCK, kOeffnenByte) && gleicheDatei(fd, sperrPfad))
                    ::unlink(QFile::encodeName(sperrPfad).constData());
            } catch (const DaoError&) {
                // A hung registry: leave the file, closing still frees every lock.
            }
        }
        schliessen();
        slot = -1;
    }

    // Who holds a record bucket: the live station that marked it.
    QString halterVon(int64_t eimer) const {
        try {
            Registersperre reg(fd, F_RDLCK);
            for (const LebenderSlot& l : lebendeSlots(fd, slot)) {
                if (l.slot == slot) continue;
                if (belegt(fd, F_WRLCK, eimer + 1 + l.slot)) return stationsAngabe(l.daten);
            }
        } catch (const DaoError&) {
        }
        return stationsAngabe({});
    }
};

namespace {

// The lock key of a record: the table's comparison key, a zero byte, the
// record's key; and the bucket it hashes to.
int64_t eimerFuer(const QString& tabelle, std::string_view schluessel, std::string& schluesselText) {
    // The table's key of the last call: edits come in runs on one table.
    thread_local QString letzteTabelle;
    thread_local std::string letzterSchluessel;
    if (letzterSchluessel.empty() || tabelle != letzteTabelle) {
        letzteTabelle = tabelle;
        letzterSchluessel = vb::TextSchluessel(tabelle).toStdString();
        letzterSchluessel.push_back('\0');
    }
    schluesselText.reserve(letzterSchluessel.size() + schluessel.size());
    schluesselText.assign(letzterSchluessel);
    schluesselText.append(schluessel);
    return kSatzBasis + static_cast<int64_t>(hash64(schluesselText) % kEimerAnzahl) * kEimerBreite;
}

int64_t eimerFuer(const QString& tabelle, const QString& schluessel, std::string& schluesselText) {
    return eimerFuer(tabelle, std::string_view(schluessel.toStdString()), schluesselText);
}

int64_t eimerFuer(const QString& tabelle, int64_t schluessel, std::string& schluesselText) {
    char zahl[24];
    const auto [ende, fehler] = std::to_chars(zahl, zahl + sizeof zahl, schluessel);
    (void)fehler;
    return eimerFuer(tabelle, std::string_view(zahl, static_cast<size_t>(ende - zahl)), schluesselText);
}

[[noreturn]] void gesperrtFehler(Sperrzweck zweck, const QString& station) {
    JetFehler(zweck == Sperrzweck::Speichern ? 3186 : 3260, station);
}

std::vector<Stationsdaten> nurDaten(std::vector<LebenderSlot> liste) {
    std::vector<Stationsdaten> d;
    d.reserve(liste.size());
    for (auto& l : liste) d.push_back(std::move(l.daten));
    return d;
}

// A descriptor of an existing lock file for looking only, -1 when there is none.
int zumNachsehen(const QString& sperrPfad) {
    return ::open(QFile::encodeName(sperrPfad).constData(), O_RDONLY | O_CLOEXEC);
}

template <class F>
auto nachsehen(const QString& datenbankPfad, F&& frage) -> decltype(frage(0)) {
    const QString sperrPfad = SperrdateiPfad(datenbankPfad);
    for (int versuch = 0; versuch < 20; ++versuch) {
        int fd = zumNachsehen(sperrPfad);
        if (fd < 0) return frage(-1);
        struct Schliessen {
            int fd;
            ~Schliessen() { ::close(fd); }
        } schliessen{fd};
        Registersperre reg(fd, F_RDLCK);
        if (!gleicheDatei(fd, sperrPfad)) continue;
        return frage(fd);
    }
    nichtSperrbar();
}

}  // namespace

// ---------------------------------------------------------------------------

Satzsperre::Satzsperre(Satzsperre&& o) noexcept
    : m_reg(std::move(o.m_reg)), m_eimer(o.m_eimer), m_schluessel(std::move(o.m_schluessel)) {}

Satzsperre& Satzsperre::operator=(Satzsperre&& o) noexcept {
    if (this != &o) {
        Freigeben();
        m_reg = std::move(o.m_reg);
        m_eimer = o.m_eimer;
        m_schluessel = std::move(o.m_schluessel);
    }
    return *this;
}

Satzsperre::~Satzsperre() { Freigeben(); }

void Satzsperre::Freigeben() {
    if (!m_reg) return;
    std::shared_ptr<Registrierung> r = std::move(m_reg);
    std::lock_guard lock(r->mx);
    auto it = r->gehalten.find(m_eimer);
    if (it == r->gehalten.end()) return;
    auto& keys = it->second;
    auto k = std::find(keys.begin(), keys.end(), m_schluessel);
    if (k == keys.end()) return;
    keys.erase(k);
    if (r->halten > 0) r->parken(m_eimer, std::move(m_schluessel));
    else r->eimerLoesen(m_eimer);
}

namespace {

// Under the registry byte: the open byte, a slot and the station record.
// False when the lock file was replaced meanwhile (the caller starts over).
bool registrieren(Registrierung& r, const QString& datenbankPfad) {
    const Zugriff zugriff = r.zugriff;
    {
        Registersperre reg(r.fd, r.schreibbar ? F_WRLCK : F_RDLCK);
        if (!gleicheDatei(r.fd, r.sperrPfad)) return false;
        if (r.schreibbar) {
            struct stat st {}, dbSt {};
            // Whoever may write the database must be able to register: the
            // lock file takes the database's permissions, not our umask.
            if (fstat(r.fd, &st) == 0 && st.st_uid == geteuid() &&
                stat(QFile::encodeName(r.dbPfad).constData(), &dbSt) == 0 &&
                (st.st_mode & 07777) != (dbSt.st_mode & 0666))
                [[maybe_unused]] int rc = fchmod(r.fd, dbSt.st_mode & 0666);
            if (fstat(r.fd, &st) == 0 && st.st_size < kKopfGroesse) {
                unsigned char kopf[kKopfGroesse] = {};
                std::memcpy(kopf, kKopfText, sizeof kKopfText - 1);
                if (pwrite(r.fd, kopf, sizeof kopf, 0) != static_cast<ssize_t>(sizeof kopf)) nichtSperrbar();
            }
        }

        if (!sperren(r.fd, zugriff == Zugriff::Exklusiv ? F_WRLCK : F_RDLCK, kOeffnenByte)) {
            QString exklusivBei;
            for (const LebenderSlot& l : lebendeSlots(r.fd, -1))
                if (l.daten.exklusiv) exklusivBei = stationsAngabe(l.daten);
            if (zugriff == Zugriff::Exklusiv && exklusivBei.isEmpty()) JetFehler(3045, datenbankPfad);
            JetFehler(3356, exklusivBei.isEmpty() ? stationsAngabe({}) : exklusivBei);
        }

        if (r.schreibbar) {
            for (int s = 0; s < kSlots && r.slot < 0; ++s)
                if (sperren(r.fd, F_WRLCK, kSlotBasis + s)) r.slot = s;
            if (r.slot < 0) nichtSperrbar();
            unsigned char satz[kSatzGroesse];
            satzSchreiben(satz, r.eigen);
            if (pwrite(r.fd, satz, sizeof satz, kKopfGroesse + r.slot * kSatzGroesse) !=
                static_cast<ssize_t>(sizeof satz))
                nichtSperrbar();
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

Anmeldung::Anmeldung(std::shared_ptr<Registrierung> r) : m_r(std::move(r)) {}

Anmeldung::~Anmeldung() { m_r->abmelden(); }

std::unique_ptr<Anmeldung> Anmeldung::Anmelden(const QString& datenbankPfad, Zugriff zugriff) {
    auto r = std::make_shared<Registrierung>();
    r->dbPfad = datenbankPfad;
    r->sperrPfad = SperrdateiPfad(datenbankPfad);
    r->zugriff = zugriff;
    r->eigen = EigeneStation();
    r->eigen.exklusiv = zugriff == Zugriff::Exklusiv;
    r->eigen.seitMs = QDateTime::currentMSecsSinceEpoch();
    const QByteArray pfad = QFile::encodeName(r->sperrPfad);

    for (int versuch = 0; versuch < 20; ++versuch) {
        int fd = ::open(pfad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        r->schreibbar = fd >= 0;
        if (fd < 0 && zugriff == Zugriff::NurLesen) {
            // A read-only folder: an existing lock file is still honoured, and
            // without one nobody can be writing here.
            fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) return std::unique_ptr<Anmeldung>(new Anmeldung(r));
        }
        if (fd < 0) nichtSperrbar();
        r->oeffnen(fd);

        if (!registrieren(*r, datenbankPfad)) {
            r->schliessen();
            continue;
        }
        return std::unique_ptr<Anmeldung>(new Anmeldung(r));
    }
    nichtSperrbar();
}

const QString& Anmeldung::Datenbankpfad() const { return m_r->dbPfad; }
const QString& Anmeldung::Sperrdatei() const { return m_r->sperrPfad; }
Zugriff Anmeldung::Zugriffsart() const { return m_r->zugriff; }

Satzsperre Anmeldung::SatzSperren(const QString& tabelle, int64_t schluessel, Sperrzweck zweck) {
    std::string k;
    const int64_t eimer = eimerFuer(tabelle, schluessel, k);
    return sperreNehmen(eimer, std::move(k), zweck);
}

Satzsperre Anmeldung::SatzSperren(const QString& tabelle, const QString& schluessel, Sperrzweck zweck) {
    std::string k;
    const int64_t eimer = eimerFuer(tabelle, schluessel, k);
    return sperreNehmen(eimer, std::move(k), zweck);
}

Satzsperre Anmeldung::sperreNehmen(int64_t eimer, std::string k, Sperrzweck zweck) {
    Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (!r.gueltig() || !r.schreibbar || r.slot < 0) JetFehler(3027);
    auto& keys = r.gehalten[eimer];
    if (std::find(keys.begin(), keys.end(), k) != keys.end()) gesperrtFehler(zweck, stationsAngabe(r.eigen));
    if (!r.zurueckholen(eimer, k) && !r.eimerBelegt(eimer)) {
        // Slot 0's marker lies beside the bucket byte: one call takes both
        // (nobody else ever holds that marker).
        const bool zusammen = r.slot == 0;
        if (!sperren(r.fd, F_WRLCK, eimer, zusammen ? 2 : 1)) {
            r.gehalten.erase(eimer);
            gesperrtFehler(zweck, r.halterVon(eimer));
        }
        if (!zusammen) sperren(r.fd, F_WRLCK, eimer + 1 + r.slot);
    }
    keys.push_back(k);
    Satzsperre s;
    s.m_reg = m_r;
    s.m_eimer = eimer;
    s.m_schluessel = std::move(k);
    return s;
}

bool Anmeldung::SatzGesperrt(const QString& tabelle, int64_t schluessel) const {
    std::string k;
    return sperreBesteht(eimerFuer(tabelle, schluessel, k), k);
}

bool Anmeldung::SatzGesperrt(const QString& tabelle, const QString& schluessel) const {
    std::string k;
    return sperreBesteht(eimerFuer(tabelle, schluessel, k), k);
}

bool Anmeldung::sperreBesteht(int64_t eimer, const std::string& k) const {
    const Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (!r.gueltig()) return false;
    if (auto it = r.gehalten.find(eimer); it != r.gehalten.end() && std::find(it->second.begin(), it->second.end(), k) != it->second.end())
        return true;
    for (const auto& [e, p] : r.geparkt)
        if (e == eimer && p == k) return true;
    if (r.eimerBelegt(eimer)) return false;  // another key of ours in the bucket
    return belegt(r.fd, F_WRLCK, eimer);
}

void Anmeldung::Halten(bool an) {
    Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (an) {
        ++r.halten;
        return;
    }
    if (r.halten > 0 && --r.halten > 0) return;
    r.alleLoesen();
}

std::vector<Stationsdaten> Anmeldung::LebendeStationen() const {
    const Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (!r.gueltig()) return {};
    Registersperre reg(r.fd, F_RDLCK);
    std::vector<LebenderSlot> liste = lebendeSlots(r.fd, r.slot);
    for (auto& l : liste)
        if (l.slot == r.slot) l.daten = r.eigen;
    return nurDaten(std::move(liste));
}

bool Anmeldung::StationLebt(const QString& id) const {
    if (id.isEmpty()) return false;
    if (id == m_r->eigen.id) return true;
    for (const Stationsdaten& s : LebendeStationen())
        if (s.id == id) return true;
    return false;
}

int Anmeldung::AndereOeffner() const {
    const Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (!r.gueltig()) return 0;
    Registersperre reg(r.fd, F_RDLCK);
    int n = 0;
    for (const LebenderSlot& l : lebendeSlots(r.fd, r.slot))
        if (l.slot != r.slot) ++n;
    return n;
}

namespace {

// The own station record again, after its flags changed.
void eigenenSatzSchreiben(Registrierung& r) {
    unsigned char satz[kSatzGroesse];
    satzSchreiben(satz, r.eigen);
    if (pwrite(r.fd, satz, sizeof satz, kKopfGroesse + r.slot * kSatzGroesse) != static_cast<ssize_t>(sizeof satz))
        nichtSperrbar();
}

}  // namespace

void Anmeldung::ExklusivMachen() {
    Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (r.zugriff == Zugriff::Exklusiv) return;
    if (r.zugriff == Zugriff::NurLesen || !r.gueltig() || !r.schreibbar || r.slot < 0) JetFehler(3027);
    Registersperre reg(r.fd, F_WRLCK);
    // The shared lock on the open byte becomes an exclusive one, or stays
    // as it is while another descriptor holds it.
    if (!sperren(r.fd, F_WRLCK, kOeffnenByte)) JetFehler(3045, r.dbPfad);
    r.zugriff = Zugriff::Exklusiv;
    r.eigen.exklusiv = true;
    eigenenSatzSchreiben(r);
}

void Anmeldung::GemeinsamMachen() {
    Registrierung& r = *m_r;
    std::lock_guard lock(r.mx);
    if (r.zugriff != Zugriff::Exklusiv || !r.gueltig()) return;
    Registersperre reg(r.fd, F_WRLCK);
    sperren(r.fd, F_RDLCK, kOeffnenByte);  // a downgrade never conflicts
    r.zugriff = Zugriff::Gemeinsam;
    r.eigen.exklusiv = false;
    eigenenSatzSchreiben(r);
}

// ---------------------------------------------------------------------------

std::vector<Stationsdaten> LebendeStationen(const QString& datenbankPfad) {
    return nachsehen(datenbankPfad, [](int fd) -> std::vector<Stationsdaten> {
        if (fd < 0) return {};
        return nurDaten(lebendeSlots(fd, -1));
    });
}

bool StationLebt(const QString& datenbankPfad, const QString& id) {
    if (id.isEmpty()) return false;
    for (const Stationsdaten& s : LebendeStationen(datenbankPfad))
        if (s.id == id) return true;
    return false;
}

int Oeffner(const QString& datenbankPfad) {
    return nachsehen(datenbankPfad, [](int fd) -> int {
        if (fd < 0) return 0;
        return static_cast<int>(lebendeSlots(fd, -1).size());
    });
}

}  // namespace dao::mehrplatz
