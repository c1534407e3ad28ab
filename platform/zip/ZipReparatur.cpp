/*
 * Salvages a damaged ZIP archive in two passes over one open descriptor. The first walks the local
 * headers, test-reads the data behind them and records each good entry as an offset with its
 * sizes. The second hands those byte ranges to libzip, which writes a fresh archive beside the old
 * one, and two renames then swap the files. The kept entries hold offsets and no data, so the
 * damaged file has to stay open and unchanged until zip_close has returned. One Lauf carries
 * progress and the cancel flag through both passes.
 */
#include "platform/zip/ZipIntern.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// The repair reads the local entry headers itself, because the central
// directory, which libzip needs, may be cut off or damaged. Every entry
// whose data inflate to the checksum and size its header (or its data
// descriptor) states is kept and written into a new archive.

namespace ziparchiv {

namespace {

// The signatures are written as le32 returns them: 0x04034b50 is stored as the bytes 50 4B 03 04,
// which is the "PK", 3, 4 that suchen looks for.
constexpr uint32_t LokalSignatur = 0x04034b50;
constexpr uint32_t ZentralSignatur = 0x02014b50;
constexpr uint32_t EndeSignatur = 0x06054b50;
constexpr uint32_t Ende64Signatur = 0x06064b50;
constexpr uint32_t BeschreiberSignatur = 0x08074b50;
// Length of the fixed part of a local header; the name and the extra field follow it, and their
// lengths stand in its last four bytes.
constexpr int64_t LokalKopf = 30;

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters: 50 4B gives 0x4B50.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The upper half is widened before the shift; as a plain int, a half of 0x8000 or more would be
// shifted into the sign bit.
uint32_t le32(const unsigned char* p) { return le16(p) | (static_cast<uint32_t>(le16(p + 2)) << 16); }
uint64_t le64(const unsigned char* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// What the second pass needs to copy an entry without parsing its header again. Checksum and sizes
// come from the header first and are replaced by those of the data descriptor where there is one;
// time and date stay in their packed DOS form.
struct Gerettet {
    QByteArray name;
    bool utf8 = false;
    uint16_t methode = 0;
    uint16_t zeit = 0;
    uint16_t datum = 0;
    uint32_t crc = 0;
    int64_t gepackt = 0;
    int64_t groesse = 0;
    int64_t daten = 0;  // offset of the compressed data in the damaged file
};

// Reads at explicit offsets with pread, so no file position is shared between the header walk, the
// check and the later copying. The descriptor is borrowed: whoever opened it must keep it open
// longer than this object.
class Leser {
public:
    explicit Leser(int fd) : m_fd(fd) {
        struct stat st;
        // If fstat fails the size is 0, and the walk over the headers then ends before its first
        // step.
        m_groesse = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    }
    int64_t groesse() const { return m_groesse; }
    // Reads exactly n bytes at pos; false past the end or on an error.
    bool lesen(int64_t pos, void* ziel, size_t n) const {
        auto* p = static_cast<char*>(ziel);
        while (n > 0) {
            // pread may deliver less than asked, so the loop goes on with the rest; an end of file
            // before n bytes counts as failure.
            ssize_t r = ::pread(m_fd, p, n, pos);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            pos += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    // One read that may come back short: 0 means end of file, a negative value an error. Callers
    // must work with the returned count.
    ssize_t teilLesen(int64_t pos, void* ziel, size_t n) const {
        for (;;) {
            ssize_t r = ::pread(m_fd, ziel, n, pos);
            if (r >= 0 || errno != EINTR) return r;
        }
    }
    uint32_t signatur(int64_t pos) const {
        unsigned char b[4];
        // A failed read gives 0, which equals none of the signatures, so callers need no separate
        // error check.
        return lesen(pos, b, 4) ? le32(b) : 0;
    }
    // The next local header signature from pos on, -1 when none follows.
    int64_t suchen(int64_t pos) const {
        std::vector<unsigned char> puffer(1 << 16);
        static const unsigned char sig[4] = {'P', 'K', 3, 4};
        while (pos + 4 <= m_groesse) {
            const ssize_t r = teilLesen(pos, puffer.data(), puffer.size());
            if (r < 4) return -1;
            const void* t = ::memmem(puffer.data(), static_cast<size_t>(r), sig, 4);
            if (t) return pos + (static_cast<const unsigned char*>(t) - puffer.data());
            // The last three bytes are read again, because a signature may straddle two windows.
            // After a full window of 65536 bytes the next one starts 65533 further on. As r is at
            // least 4 here, the search always advances.
            pos += r - 3;
        }
        return -1;
    }

private:
    int m_fd;
    int64_t m_groesse = 0;
};

// Reads or inflates the data of an entry and checks them. With a data
// descriptor the compressed size is learnt from the end of the deflate
// stream and the checksum and sizes from the descriptor behind it.
class Pruefer {
public:
    Pruefer(const Leser& l, ZipSteuerung::Lauf& lauf) : m_leser(l), m_lauf(lauf), m_ein(ZipPuffergroesse), m_aus(ZipPuffergroesse) {}

    // 1 valid, 0 damaged, -1 cancelled. e.gepackt is the length of the data
    // read; beschreiber the length of the descriptor behind them.
    int pruefen(Gerettet& e, bool mitBeschreiber, bool zip64, int64_t& beschreiber) {
        beschreiber = 0;
        uint32_t crc = 0;
        int64_t aus = 0;
        int64_t verbraucht = 0;
        // Everything but method 0 is treated as deflate; durchsuchen lets only methods 0 and 8 get
        // this far.
        int r = e.methode == 0 ? lesenGespeichert(e, crc, aus, verbraucht) : inflaten(e, mitBeschreiber, crc, aus, verbraucht);
        if (r <= 0) return r;
        if (mitBeschreiber) {
            unsigned char b[24];
            const int64_t p = e.daten + verbraucht;
            // The descriptor holds a 4-byte checksum and two sizes of 4 bytes each, or 8 each with
            // ZIP64: 12 or 20 bytes.
            const size_t laenge = zip64 ? 20 : 12;
            if (!m_leser.lesen(p, b, 4)) return 0;
            // The signature before a descriptor is optional. The first four bytes decide, and the
            // fields are then read from p + 4 or from p itself, so the whole descriptor takes 12,
            // 16, 20 or 24 bytes.
            const bool mitSig = le32(b) == BeschreiberSignatur;
            if (!m_leser.lesen(p + (mitSig ? 4 : 0), b, laenge)) return 0;
            e.crc = le32(b);
            e.gepackt = zip64 ? static_cast<int64_t>(le64(b + 4)) : le32(b + 4);
            e.groesse = zip64 ? static_cast<int64_t>(le64(b + 12)) : le32(b + 8);
            beschreiber = static_cast<int64_t>(laenge) + (mitSig ? 4 : 0);
        }
        // With a descriptor the last comparison sets the length found by inflating against the
        // stated one. For stored data it holds by itself, and the size check compares the two
        // sizes of the header.
        return crc == e.crc && aus == e.groesse && verbraucht == e.gepackt ? 1 : 0;
    }

private:
    int lesenGespeichert(const Gerettet& e, uint32_t& crc, int64_t& aus, int64_t& verbraucht) {
        while (verbraucht < e.gepackt) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(e.gepackt - verbraucht, static_cast<int64_t>(m_ein.size())));
            if (!m_leser.lesen(e.daten + verbraucht, m_ein.data(), n)) return 0;
            crc = static_cast<uint32_t>(crc32_z(crc, m_ein.data(), n));
            verbraucht += static_cast<int64_t>(n);
            // The cancel flag is looked at after each block, so a large entry need not be read to
            // its end first.
            if (schritt(static_cast<int64_t>(n))) return -1;
        }
        aus = verbraucht;
        return 1;
    }

    int inflaten(const Gerettet& e, bool mitBeschreiber, uint32_t& crc, int64_t& aus, int64_t& verbraucht) {
        z_stream z{};
        // The negative window size selects raw deflate data, which is how ZIP stores them, with no
        // zlib header or trailer around them.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return 0;
        // With a descriptor the packed length is not known yet, so reading may go on to the end of
        // the file; inflate itself finds where the stream stops.
        const int64_t grenze = mitBeschreiber ? m_leser.groesse() - e.daten : e.gepackt;
        int64_t gelesen = 0;
        int ergebnis = 0;
        for (;;) {
            if (z.avail_in == 0) {
                const size_t n = static_cast<size_t>(std::min<int64_t>(grenze - gelesen, static_cast<int64_t>(m_ein.size())));
                if (n == 0) break;  // the data end before the stream does
                const ssize_t r = m_leser.teilLesen(e.daten + gelesen, m_ein.data(), n);
                if (r <= 0) break;
                gelesen += r;
                z.next_in = m_ein.data();
                z.avail_in = static_cast<uInt>(r);
                if (schritt(r)) {
                    ergebnis = -1;
                    break;
                }
            }
            z.next_out = m_aus.data();
            z.avail_out = static_cast<uInt>(m_aus.size());
            const int s = inflate(&z, Z_NO_FLUSH);
            const size_t erzeugt = m_aus.size() - z.avail_out;
            crc = static_cast<uint32_t>(crc32_z(crc, m_aus.data(), erzeugt));
            aus += static_cast<int64_t>(erzeugt);
            if (s == Z_STREAM_END) {
                ergebnis = 1;
                break;
            }
            if (s != Z_OK && s != Z_BUF_ERROR) break;
            if (s == Z_BUF_ERROR && z.avail_in != 0) break;
        }
        // Input read but not used lies behind the stream and must not be counted. With 5000 bytes
        // read and 1200 left over, the stream took 3800, and pruefen looks for the descriptor at
        // e.daten + 3800.
        verbraucht = gelesen - z.avail_in;
        inflateEnd(&z);
        return ergebnis;
    }

    // Counts packed bytes, matching the file size that Reparieren sets as the total. The per-file
    // values are 0, since no single entry is reported here.
    bool schritt(int64_t n) {
        m_lauf.weiter(n, 0, 0, false);
        return m_lauf.abbruch;
    }

    const Leser& m_leser;
    ZipSteuerung::Lauf& m_lauf;
    std::vector<unsigned char> m_ein;
    std::vector<unsigned char> m_aus;
};

// Walks the local headers from the start of the file. After a damaged
// entry it goes on at the next local header signature.
int durchsuchen(const Leser& leser, ZipSteuerung::Lauf& lauf, std::vector<Gerettet>& gerettet, int& verloren) {
    Pruefer pruefer(leser, lauf);
    int64_t pos = 0;
    while (pos + LokalKopf <= leser.groesse()) {
        const uint32_t sig = leser.signatur(pos);
        // Local entries come before the central directory, so one of these records ends the walk.
        if (sig == ZentralSignatur || sig == EndeSignatur || sig == Ende64Signatur) break;
        if (sig != LokalSignatur) {
            // No header starts here, so the search begins one byte on; bytes put in front of or
            // between entries are passed over this way.
            pos = leser.suchen(pos + 1);
            if (pos < 0) break;
            continue;
        }
        unsigned char k[LokalKopf];
        if (!leser.lesen(pos, k, sizeof k)) break;
        const uint16_t flags = le16(k + 6);
        Gerettet e;
        e.methode = le16(k + 8);
        e.zeit = le16(k + 10);
        e.datum = le16(k + 12);
        e.crc = le32(k + 14);
        e.gepackt = le32(k + 18);
        e.groesse = le32(k + 22);
        e.utf8 = (flags & 0x0800) != 0;
        const uint16_t nameLaenge = le16(k + 26);
        const uint16_t extraLaenge = le16(k + 28);
        e.name.resize(nameLaenge);
        QByteArray extra(extraLaenge, '\0');
        if (!leser.lesen(pos + LokalKopf, e.name.data(), nameLaenge) ||
            !leser.lesen(pos + LokalKopf + nameLaenge, extra.data(), extraLaenge)) {
            // The file ends inside this header, so nothing can follow it: one more entry is lost
            // and the walk stops.
            ++verloren;
            break;
        }
        bool zip64 = false;
        for (int i = 0; i + 4 <= extra.size();) {
            const auto* x = reinterpret_cast<const unsigned char*>(extra.constData()) + i;
            const uint16_t id = le16(x);
            const uint16_t laenge = le16(x + 2);
            // A block that claims to reach past the extra field ends the parsing; the values found
            // so far stay in use.
            if (i + 4 + laenge > extra.size()) break;
            if (id == 0x0001) {
                // The mere presence of this block also tells pruefen to expect 8-byte sizes in the
                // descriptor.
                zip64 = true;
                int o = 4;
                // The block holds a 64-bit size only where the 32-bit field is all ones, unpacked
                // size first. With both present they stand at offsets 4 and 12; with the packed
                // size alone, it stands at 4. Values too large for int64_t turn negative and are
                // refused below.
                if (le32(k + 22) == 0xFFFFFFFFu && o + 8 <= 4 + laenge) e.groesse = static_cast<int64_t>(le64(x + o)), o += 8;
                if (le32(k + 18) == 0xFFFFFFFFu && o + 8 <= 4 + laenge) e.gepackt = static_cast<int64_t>(le64(x + o));
            }
            i += 4 + laenge;
        }
        e.daten = pos + LokalKopf + nameLaenge + extraLaenge;
        const bool mitBeschreiber = (flags & 0x0008) != 0;
        int gueltig = 0;
        int64_t beschreiber = 0;
        // Encrypted entries, unknown methods and stored data of unknown
        // length cannot be checked.
        const bool pruefbar = (flags & 0x0001) == 0 && (e.methode == 0 || e.methode == 8) && !(mitBeschreiber && e.methode == 0) &&
                              e.gepackt >= 0 && e.groesse >= 0 && (mitBeschreiber || e.daten + e.gepackt <= leser.groesse());
        if (pruefbar) gueltig = pruefer.pruefen(e, mitBeschreiber, zip64, beschreiber);
        if (gueltig < 0) return ZipEntpackenAbgebrochen;
        // An entry without a name counts as lost even if its data are intact.
        if (gueltig > 0 && !e.name.isEmpty()) {
            gerettet.push_back(e);
            // pruefen has confirmed these lengths, so they lead exactly behind the entry. A header
            // at 0 with a 5-byte name and no extra field puts the data at 35; 100 packed bytes and
            // a 16-byte descriptor give 151.
            pos = e.daten + e.gepackt + beschreiber;
            continue;
        }
        ++verloren;
        // Where the stated size leads to the next header, the damage lay in
        // the data only; otherwise the header itself is not to be trusted.
        const int64_t naechste = e.daten + e.gepackt;
        // With a descriptor the header's sizes say nothing reliable, so 0 forces the search.
        // Requiring naechste > pos keeps a negative size from leading backwards and repeating the
        // walk.
        const uint32_t dort = !mitBeschreiber && naechste > pos ? leser.signatur(naechste) : 0;
        // Going by the size also skips signatures inside the damaged data, such as those of a
        // stored ZIP, which the search would take for entries. The search starts behind the
        // current signature, so it cannot find this header again.
        if (dort == LokalSignatur || dort == ZentralSignatur) pos = naechste;
        else pos = leser.suchen(pos + 4);
        if (pos < 0) break;
    }
    return 0;
}

// Hands the kept compressed data over as they are, so libzip copies them
// without compressing them again.
struct RohQuelle {
    const Leser* leser = nullptr;
    Gerettet eintrag;
    int64_t position = 0;
    zip_error_t fehler;
    RohQuelle() { zip_error_init(&fehler); }
    ~RohQuelle() { zip_error_fini(&fehler); }

    zip_int64_t befehl(void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&fehler, daten, laenge);
        case ZIP_SOURCE_FREE: return 0;
        // Rewinds, so the data can be read from the start each time the source is opened.
        case ZIP_SOURCE_OPEN: position = 0; return 0;
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, daten, laenge, &fehler);
            if (!st) return -1;
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(eintrag.groesse);
            st->comp_size = static_cast<zip_uint64_t>(eintrag.gepackt);
            // Naming the method marks the data as already compressed. It has to agree with the
            // method set for the entry in Reparieren, or libzip would convert the data.
            st->comp_method = eintrag.methode == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
            st->crc = eintrag.crc;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            return sizeof(*st);
        }
        case ZIP_SOURCE_READ: {
            const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(laenge), eintrag.gepackt - position));
            if (n == 0) return 0;
            if (!leser->lesen(eintrag.daten + position, daten, n)) {
                zip_error_set(&fehler, ZIP_ER_READ, errno);
                return -1;
            }
            position += static_cast<int64_t>(n);
            return static_cast<zip_int64_t>(n);
        }
        default:
            zip_error_set(&fehler, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

zip_int64_t rohBefehl(void* zustand, void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd) {
    return static_cast<RohQuelle*>(zustand)->befehl(daten, laenge, cmd);
}

// A result other than 0 makes zip_close give up with ZIP_ER_CANCELLED.
int abbrechenWennGewuenscht(zip_t*, void* ud) {
    auto* lauf = static_cast<ZipSteuerung::Lauf*>(ud);
    return lauf->abbruch ? 1 : 0;
}

// The number of entries the central directory names, -1 when it cannot be read.
int verzeichnisAnzahl(const QString& archiv) {
    int e = 0;
    zip_t* za = zip_open(dateiname(archiv).constData(), ZIP_RDONLY, &e);
    if (!za) return -1;
    const auto n = static_cast<int>(zip_get_num_entries(za, 0));
    zip_discard(za);
    return n;
}

// Closes the descriptor on each return path of Reparieren. It is declared there before the reader
// and the sources, so it is destroyed after them.
struct DateiSchliesser {
    int fd;
    ~DateiSchliesser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

int ZipSteuerung::Reparieren(bool reparieren, const QString& archiv) {
    // Leaves before a Lauf exists, because Pruefen creates its own and ProcessStarted would
    // otherwise be raised twice.
    if (!reparieren) return Pruefen(archiv);
    m_verloren = 0;
    Lauf lauf(*this);
    lauf.gestartet();
    const QFileInfo info(archiv);
    if (archiv.isEmpty() || !info.exists()) return beenden(ZipArchivFehlt);
    DateiSchliesser fd{::open(dateiname(archiv).constData(), O_RDONLY | O_CLOEXEC)};
    if (fd.fd < 0) return beenden(ZipArchivNichtGeoeffnet);
    const Leser leser(fd.fd);
    lauf.gesamt = leser.groesse();

    std::vector<Gerettet> gerettet;
    int verloren = 0;
    if (int c = durchsuchen(leser, lauf, gerettet, verloren)) return beenden(c);
    // The walk misses entries whose headers are gone, the directory may still name them. With 1
    // counted as lost, 10 named and 7 kept, the result is 3. An unreadable directory gives -1 - 7
    // = -8, and the count of the walk stands.
    m_verloren = std::max(verloren, verzeichnisAnzahl(archiv) - static_cast<int>(gerettet.size()));
    if (gerettet.empty()) return beenden(ZipKeinGueltigesArchiv);

    // The new archive is written beside the old one and put in its place
    // only when complete; the damaged original stays as ".defekt".
    const QString neu = archiv + QStringLiteral(".reparatur");
    const QString defekt = archiv + QStringLiteral(".defekt");
    QFile::remove(neu);
    // Declared before the archive: libzip still calls them when it frees it.
    std::vector<std::unique_ptr<RohQuelle>> quellen;
    zip_error_t fehler;
    zip_error_init(&fehler);
    ArchivDatei* archivDatei = nullptr;
    zip_source_t* src = archivQuelle(neu, Naht, &archivDatei, &fehler);
    zip_t* roh = src ? zip_open_from_source(src, ZIP_CREATE | ZIP_TRUNCATE, &fehler) : nullptr;
    zip_error_fini(&fehler);
    if (!roh) {
        // libzip takes over the source only when opening succeeds; until then it must be freed
        // here.
        if (src) zip_source_free(src);
        return beenden(ZipSpeicherFehlt);
    }
    ArchivZeiger za(roh);
    for (const Gerettet& e : gerettet) {
        auto q = std::make_unique<RohQuelle>();
        q->leser = &leser;
        q->eintrag = e;
        zip_source_t* qs = zip_source_function(za.get(), rohBefehl, q.get());
        if (!qs) return beenden(ZipSpeicherFehlt);
        const zip_flags_t kodierung = e.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
        // Of two entries with one name the later one stays, as an unpacker would leave it.
        const zip_int64_t index = zip_file_add(za.get(), e.name.constData(), qs, kodierung | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(qs);
            return beenden(ZipSpeicherFehlt);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(za.get(), i, e.methode == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // The DOS fields are passed on as they were read, so no time zone conversion can shift
        // them.
        zip_file_set_dostime(za.get(), i, e.zeit, e.datum, 0);
        // libzip holds the address of the RohQuelle. Moving the unique_ptr leaves the object where
        // it is, even when the vector grows.
        quellen.push_back(std::move(q));
    }
    zip_register_cancel_callback_with_state(za.get(), abbrechenWennGewuenscht, nullptr, &lauf);
    // The copying happens here: zip_close calls the sources above, which read from the damaged
    // file.
    if (zip_close(za.get()) != 0) {
        const zip_error_t* e = zip_get_error(za.get());
        if (lauf.abbruch || zip_error_code_zip(e) == ZIP_ER_CANCELLED) return beenden(ZipEntpackenAbgebrochen);
        if (istDatentraegerVoll(schreibfehler(archivDatei))) return beenden(ZipDatentraegerVoll);
        return beenden(ZipZielNichtSchreibbar);
    }
    // A successful zip_close has already freed the archive, so the pointer must give it up; after
    // a failure it still owns it.
    za.release();

    QFile::remove(defekt);
    // If this rename fails the damaged archive still has its own name, and only the new file has
    // to go.
    if (::rename(dateiname(archiv).constData(), dateiname(defekt).constData()) != 0) {
        QFile::remove(neu);
        return beenden(ZipZielNichtSchreibbar);
    }
    if (::rename(dateiname(neu).constData(), dateiname(archiv).constData()) != 0) {
        ::rename(dateiname(defekt).constData(), dateiname(archiv).constData());
        QFile::remove(neu);
        return beenden(ZipZielNichtSchreibbar);
    }
    // The repaired archive is in place either way; the code tells the caller that entries are
    // missing from it.
    return beenden(m_verloren > 0 ? ZipEintraegeVerloren : 0);
}

}  // namespace ziparchiv
