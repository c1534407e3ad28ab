#include "platform/zip/Zip.h"
#include "platform/zip/ZipIntern.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ziparchiv {

namespace {

// One file to store. Its events are raised once, even when a file that
// fails makes the archive be written again.
struct Datei {
    QString pfad;
    QByteArray pfadRoh;
    std::function<QString()> erzeugen;  // see ZipName
    std::function<void(const QString&)> entfernen;
    QString eintrag;
    int64_t groesse = 0;
    time_t zeit = 0;
    bool ersetzt = false;  // a later file of the same entry name takes its place
    int code = 0;          // the code it failed with; it is left out then
    bool angekuendigt = false;
    bool gemeldet = false;
};

// A file as libzip reads it during one write of the archive.
struct Quelle {
    Datei* datei = nullptr;
    ZipSteuerung::Lauf* lauf = nullptr;
    ArchivDatei* archiv = nullptr;
    const ZipNaht* naht = nullptr;
    int fd = -1;
    int64_t gelesen = 0;
    int64_t anfang = 0;  // archive write position where its data begin
    QString erzeugt;     // the file made for this entry, while it exists
    bool gemacht = false;
    bool fertig = false;  // read to its end
    zip_error_t fehler;

    Quelle() { zip_error_init(&fehler); }
    ~Quelle() {
        if (fd >= 0) ::close(fd);
        entfernen();
        zip_error_fini(&fehler);
    }
    // The file to read: made when the entry's data are asked for first.
    bool bereitstellen();
    void entfernen() {
        if (erzeugt.isEmpty()) return;
        if (datei->entfernen) datei->entfernen(erzeugt);
        erzeugt.clear();
    }
    QByteArray lesepfad() const { return erzeugt.isEmpty() ? datei->pfadRoh : dateiname(erzeugt); }
    zip_int64_t scheitern(int zipFehler, int sysFehler, int meldung) {
        if (meldung != 0 && datei->code == 0) {
            datei->code = meldung;
            lauf->fehler(meldung);
        }
        zip_error_set(&fehler, zipFehler, sysFehler);
        return -1;
    }
    zip_int64_t befehl(void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd);
};

bool Quelle::bereitstellen() {
    if (!datei->erzeugen) return true;
    if (!gemacht) {
        gemacht = true;
        erzeugt = datei->erzeugen();
        struct stat st {};
        if (erzeugt.isEmpty() || ::stat(dateiname(erzeugt).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            entfernen();
        } else {
            // the progress counts what is stored
            lauf->gesamt += st.st_size - datei->groesse;
            datei->groesse = st.st_size;
        }
    }
    // once removed it is never read again, and never the file it stands for
    return !erzeugt.isEmpty();
}

zip_int64_t Quelle::befehl(void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd) {
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&fehler, daten, laenge);
    case ZIP_SOURCE_FREE:
        return 0;  // owned by the compression
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, daten, laenge, &fehler);
        if (!st) return -1;
        // libzip asks the size right before it writes the entry
        if (!fertig && !bereitstellen()) return scheitern(ZIP_ER_OPEN, ENOENT, ZipPackQuelleNichtLesbar);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(datei->groesse);
        st->mtime = datei->zeit;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_OPEN: {
        if (!datei->angekuendigt) {
            datei->angekuendigt = true;
            if (lauf->steuerung.FileStartedCompressing) lauf->steuerung.FileStartedCompressing(datei->eintrag, datei->groesse);
        }
        if (lauf->nachrichten()) return scheitern(ZIP_ER_CANCELLED, 0, 0);
        if (!bereitstellen()) return scheitern(ZIP_ER_OPEN, ENOENT, ZipPackQuelleNichtLesbar);
        int e = naht->quelleOeffnen ? naht->quelleOeffnen(erzeugt.isEmpty() ? datei->pfad : erzeugt) : 0;
        if (e == 0) {
            fd = ::open(lesepfad().constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) e = errno;
        }
        if (e != 0) return scheitern(ZIP_ER_OPEN, e, ZipPackQuelleNichtLesbar);
        gelesen = 0;
        anfang = schreibposition(archiv);
        return 0;
    }
    case ZIP_SOURCE_READ: {
        if (lauf->abbruch) return scheitern(ZIP_ER_CANCELLED, 0, 0);
        // Never more than the size libzip planned the entry for.
        const auto rest = static_cast<zip_uint64_t>(datei->groesse - gelesen);
        const zip_uint64_t n = std::min(laenge, rest);
        if (n == 0) {
            if (datei->groesse == 0 && !datei->gemeldet) lauf->weiter(0, 0, 0, true);
            return 0;
        }
        int e = naht->quelleLesen ? naht->quelleLesen(datei->pfad, gelesen) : 0;
        ssize_t r = -1;
        while (e == 0) {
            r = ::read(fd, daten, n);
            if (r >= 0) break;
            if (errno != EINTR) e = errno;
        }
        if (e != 0) return scheitern(ZIP_ER_READ, e, ZipPackLesefehler);
        gelesen += r;
        // A file that shrank while it was read ends early, as it now is.
        if (r == 0 && !datei->gemeldet) lauf->weiter(0, gelesen, datei->groesse, true);
        else if (!datei->gemeldet) lauf->weiter(r, gelesen, datei->groesse, gelesen == datei->groesse);
        return r;
    }
    case ZIP_SOURCE_CLOSE:
        if (fd >= 0) ::close(fd);
        fd = -1;
        // read to its end: a made file is not needed any more
        fertig = true;
        entfernen();
        // libzip has written all data by the time it closes its source.
        if (datei->code == 0 && !lauf->abbruch && !datei->gemeldet) {
            datei->gemeldet = true;
            if (lauf->steuerung.FileCompressed)
                lauf->steuerung.FileCompressed(datei->eintrag, gelesen, schreibposition(archiv) - anfang);
        }
        return 0;
    default:
        return scheitern(ZIP_ER_OPNOTSUPP, 0, 0);
    }
}

zip_int64_t quellBefehl(void* zustand, void* daten, zip_uint64_t laenge, zip_source_cmd_t cmd) {
    return static_cast<Quelle*>(zustand)->befehl(daten, laenge, cmd);
}

struct Abbruchpruefung {
    ZipSteuerung::Lauf* lauf;
    int aufrufe = 0;
};

// libzip asks while it copies the entries that stay as they were.
int abbrechen(zip_t*, void* ud) {
    auto* a = static_cast<Abbruchpruefung*>(ud);
    if ((++a->aufrufe & 63) == 0) a->lauf->nachrichten();
    return a->lauf->abbruch ? 1 : 0;
}

int oeffnenCode(const zip_error_t* e) {
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        return ZipKeinGueltigesArchiv;
    case ZIP_ER_MEMORY: return ZipSpeicherFehlt;
    default: return ZipArchivNichtGeoeffnet;
    }
}

int schreibCode(const zip_error_t* e, const ArchivDatei* archiv) {
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_CANCELLED: return ZipPackAbgebrochen;
    case ZIP_ER_TMPOPEN: return ZipPackTemporaereDatei;
    case ZIP_ER_MEMORY: return ZipSpeicherFehlt;
    case ZIP_ER_WRITE: return ZipPackSchreibfehler;
    case ZIP_ER_RENAME: return ZipPackArchivNichtErzeugt;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_OPEN:
        // Reading the entries of the old archive failed.
        return ZipArchivNichtGeoeffnet;
    case ZIP_ER_CRC:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
        return ZipKeinGueltigesArchiv;
    default:
        return schreibfehler(archiv) != 0 ? ZipPackSchreibfehler : ZipPackArchivNichtErzeugt;
    }
}

// One write of the archive with every file not left out. Returns the
// code of a failure of the whole, -1 when a file failed on the way and the
// archive is to be written again without it.
int packenVersuch(ZipSteuerung& s, ZipSteuerung::Lauf& lauf, std::vector<Datei>& dateien) {
    // Declared before the archive: libzip still calls them when it frees it.
    std::vector<std::unique_ptr<Quelle>> quellen;
    zip_error_t fehler;
    zip_error_init(&fehler);
    ArchivDatei* archivDatei = nullptr;
    zip_source_t* src = archivQuelle(s.Archiv, s.Naht, &archivDatei, &fehler);
    zip_t* roh = src ? zip_open_from_source(src, ZIP_CREATE, &fehler) : nullptr;
    if (!roh) {
        const int code = oeffnenCode(&fehler);
        zip_error_fini(&fehler);
        if (src) zip_source_free(src);
        return code;
    }
    zip_error_fini(&fehler);
    ArchivZeiger za(roh);

    // Entry names compared without regard to case, umlauts included.
    QHash<QString, zip_int64_t> vorhanden;
    const zip_int64_t anzahl = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const char* n = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (n) vorhanden.insert(QString::fromUtf8(n).toCaseFolded(), i);
    }

    lauf.gesamt = 0;
    lauf.erledigt = 0;
    for (Datei& d : dateien) {
        if (d.ersetzt || d.code != 0) continue;
        auto q = std::make_unique<Quelle>();
        q->datei = &d;
        q->lauf = &lauf;
        q->archiv = archivDatei;
        q->naht = &s.Naht;
        zip_source_t* qs = zip_source_function(za.get(), quellBefehl, q.get());
        if (!qs) return ZipSpeicherFehlt;
        // libzip writes an entry replaced in place at its strongest level,
        // whatever level was set; so the old entry is deleted and the file
        // added anew.
        const zip_int64_t alt = vorhanden.value(d.eintrag.toCaseFolded(), -1);
        if (alt >= 0 && zip_delete(za.get(), static_cast<zip_uint64_t>(alt)) != 0) {
            zip_source_free(qs);
            return ZipPackArchivNichtErzeugt;
        }
        const zip_int64_t index = zip_file_add(za.get(), d.eintrag.toUtf8().constData(), qs, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(qs);
            return ZipPackArchivNichtErzeugt;
        }
        // Level 0 stores; libzip would take it for its default level.
        const bool speichern = s.Kompressionsstufe <= 0;
        zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), speichern ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(speichern ? 0 : std::min(s.Kompressionsstufe, 9)));
        zip_file_set_mtime(za.get(), static_cast<zip_uint64_t>(index), d.zeit, 0);
        lauf.gesamt += d.groesse;
        quellen.push_back(std::move(q));
    }

    abbruchFrage(archivDatei, [&lauf] { return lauf.nachrichten(); });
    Abbruchpruefung pruefung{&lauf};
    zip_register_cancel_callback_with_state(za.get(), abbrechen, nullptr, &pruefung);
    if (zip_close(za.get()) == 0) {
        za.release();
        return 0;
    }
    if (lauf.abbruch) return ZipPackAbgebrochen;
    for (const auto& q : quellen)
        if (q->datei->code != 0) return -1;
    return schreibCode(zip_get_error(za.get()), archivDatei);
}

}  // namespace

int ZipSteuerung::Packen() {
    m_gespeichert.clear();
    Lauf lauf(*this);
    lauf.gestartet();
    auto fehlschlag = [&](int code) {
        lauf.fehler(code);
        return beenden(code);
    };

    const QFileInfo archivInfo(Archiv);
    if (Archiv.isEmpty() || archivInfo.isDir()) return fehlschlag(ZipPackArchivNichtErzeugt);
    if (!QFileInfo(archivInfo.absolutePath()).isDir()) return fehlschlag(ZipPackOrdnerFehlt);

    std::vector<Datei> dateien;
    QHash<QString, size_t> nachEintrag;
    const QDir quellordner(Quellordner);
    for (const ZipName& n : Namen) {
        Datei d;
        d.pfad = quellordner.absoluteFilePath(n.Name);
        d.pfadRoh = dateiname(d.pfad);
        d.erzeugen = n.Erzeugen;
        d.entfernen = n.Entfernen;
        const QFileInfo info(d.pfad);
        if (!info.exists()) {
            lauf.fehler(ZipQuelleNichtVorhanden);
            continue;
        }
        d.eintrag = n.Eintragname.isEmpty() ? info.fileName() : n.Eintragname;
        if (!(MitOrdnern ? EintragPfadSicher(d.eintrag) : EintragNameSicher(d.eintrag))) {
            lauf.fehler(ZipNameUnzulaessig);
            continue;
        }
        // A file that cannot be opened now is left out, so that libzip does
        // not fail the whole archive on it later.
        int e = Naht.quelleOeffnen ? Naht.quelleOeffnen(d.pfad) : 0;
        struct stat st {};
        if (e == 0) {
            const int fd = ::open(d.pfadRoh.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) e = fd < 0 ? errno : EISDIR;
            if (fd >= 0) ::close(fd);
        }
        if (e != 0) {
            lauf.fehler(ZipPackQuelleNichtLesbar);
            continue;
        }
        d.groesse = st.st_size;
        d.zeit = n.Eintragzeit.isValid() ? static_cast<time_t>(n.Eintragzeit.toSecsSinceEpoch()) : st.st_mtime;
        // Of two files under one entry name the later one is stored.
        const QString schluessel = d.eintrag.toCaseFolded();
        if (nachEintrag.contains(schluessel)) dateien[nachEintrag.value(schluessel)].ersetzt = true;
        nachEintrag.insert(schluessel, dateien.size());
        dateien.push_back(d);
    }

    // A file that fails while libzip reads it is left out and the archive
    // written again without it; the old archive stays until a write succeeds.
    int code;
    while ((code = packenVersuch(*this, lauf, dateien)) < 0) {}
    if (code != 0) {
        if (code == ZipPackAbgebrochen) return beenden(code);
        return fehlschlag(code);
    }
    for (const Datei& d : dateien)
        if (!d.ersetzt && d.code == 0) m_gespeichert << d.pfad;
    return beenden(lauf.ersterFehler);
}

}  // namespace ziparchiv
