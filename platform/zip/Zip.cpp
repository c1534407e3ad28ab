/*
 * Packs, checks, lists, reads and unpacks ZIP archives through libzip. Every operation opens the
 * archive afresh by its path and keeps no state between calls, while owning pointers hold the
 * archive and entry handles. Except for the listing, which returns just the names, operations
 * report a ZipErgebnis with a number and a German message, where libzip's codes and this module's
 * own share one range of numbers. Data is streamed in blocks or read up to a given limit, and its
 * length is checked against the size the archive records.
 */
#include "platform/zip/Zip.h"

#include "platform/zip/ZipIntern.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace ziparchiv {

namespace {

using Archiv = ArchivZeiger;
using Eintrag = EintragZeiger;

ZipErgebnis fehler(int nummer) { return ZipErgebnis{nummer, ZipFehlerText(nummer)}; }

ZipErgebnis fehlerVon(zip_error_t* e) {
    int n = zip_error_code_zip(e);
    // Called only after something has failed, so a code of "no error" is turned into an internal
    // error; otherwise the failure would look like success to the caller.
    return fehler(n == ZIP_ER_OK ? ZIP_ER_INTERNAL : n);
}

// Opens an archive for reading; the error number of a failed open.
Archiv lesend(const QString& archiv, int flags, int& nummer) {
    int fehlerCode = 0;
    zip_t* za = zip_open(QFile::encodeName(archiv).constData(), ZIP_RDONLY | flags, &fehlerCode);
    // nummer is set on both paths, ZipOk on success. A null handle always comes with a real error
    // number.
    nummer = za ? ZipOk : (fehlerCode == ZIP_ER_OK ? ZIP_ER_INTERNAL : fehlerCode);
    return Archiv(za);
}

}  // namespace

QString ZipFehlerText(int nummer) {
    switch (nummer) {
    case ZipOk: return QStringLiteral("Kein Fehler");
    case ZIP_ER_MULTIDISK: return QStringLiteral("Mehrteilige Archive werden nicht unterstützt");
    case ZIP_ER_RENAME: return QStringLiteral("Die temporäre Datei konnte nicht umbenannt werden");
    case ZIP_ER_CLOSE: return QStringLiteral("Das Archiv konnte nicht geschlossen werden");
    case ZIP_ER_SEEK: return QStringLiteral("Fehler beim Positionieren in der Datei");
    case ZIP_ER_READ: return QStringLiteral("Fehler beim Lesen");
    case ZIP_ER_WRITE: return QStringLiteral("Fehler beim Schreiben");
    case ZIP_ER_CRC: return QStringLiteral("Prüfsummenfehler: die Daten sind beschädigt");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("Das Archiv wurde bereits geschlossen");
    case ZIP_ER_NOENT: return QStringLiteral("Die Datei ist nicht vorhanden");
    case ZIP_ER_EXISTS: return QStringLiteral("Die Datei ist bereits vorhanden");
    case ZIP_ER_OPEN: return QStringLiteral("Die Datei kann nicht geöffnet werden");
    case ZIP_ER_TMPOPEN: return QStringLiteral("Die temporäre Datei kann nicht angelegt werden");
    case ZIP_ER_ZLIB: return QStringLiteral("Fehler beim Komprimieren");
    case ZIP_ER_MEMORY: return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case ZIP_ER_CHANGED: return QStringLiteral("Der Eintrag wurde geändert");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("Das Komprimierungsverfahren wird nicht unterstützt");
    case ZIP_ER_EOF: return QStringLiteral("Unerwartetes Dateiende");
    case ZIP_ER_INVAL: return QStringLiteral("Ungültiges Argument");
    case ZIP_ER_NOZIP: return QStringLiteral("Die Datei ist kein ZIP-Archiv");
    case ZIP_ER_INTERNAL: return QStringLiteral("Interner Fehler");
    case ZIP_ER_INCONS: return QStringLiteral("Das ZIP-Archiv ist inkonsistent");
    case ZIP_ER_REMOVE: return QStringLiteral("Die Datei kann nicht gelöscht werden");
    case ZIP_ER_DELETED: return QStringLiteral("Der Eintrag wurde gelöscht");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("Das Verschlüsselungsverfahren wird nicht unterstützt");
    case ZIP_ER_RDONLY: return QStringLiteral("Das Archiv ist schreibgeschützt");
    case ZIP_ER_NOPASSWD: return QStringLiteral("Kein Kennwort angegeben");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("Falsches Kennwort");
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("Der Vorgang wird nicht unterstützt");
    case ZIP_ER_INUSE: return QStringLiteral("Die Datei ist noch in Gebrauch");
    case ZIP_ER_TELL: return QStringLiteral("Fehler beim Ermitteln der Dateiposition");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("Die komprimierten Daten sind ungültig");
    case ZIP_ER_CANCELLED: return QStringLiteral("Der Vorgang wurde abgebrochen");
    case ZipUnsichererName: return QStringLiteral("Der Name des Eintrags ist als Dateiname nicht zulässig");
    case ZipGroesseFalsch: return QStringLiteral("Die entpackte Größe stimmt nicht mit dem Archiv überein");
    case ZipQuelleFehlt: return QStringLiteral("Die zu packende Datei ist nicht vorhanden");
    case ZipZielFehler: return QStringLiteral("Die entpackte Datei konnte nicht geschrieben werden");
    // The number goes into the text, so a code without its own message can still be identified.
    default: return QStringLiteral("Unbekannter Fehler %1").arg(nummer);
    }
}

// Accepts a name only as a single path component, because EintragEntpacken joins it to the target
// folder: "../x" or "C:x" could lead out of it. Two dots inside a longer name are allowed, as in
// "a..b".
bool EintragNameSicher(const QString& name) {
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..")) return false;
    for (QChar c : name) {
        if (c.unicode() < 32 || c == u'/' || c == u'\\' || c == u':') return false;
    }
    return true;
}

bool EintragPfadSicher(const QString& name) {
    if (name.isEmpty()) return false;
    // split keeps empty parts and EintragNameSicher rejects those, so a leading, trailing or
    // doubled slash fails as well: "a/b.txt" passes, "/a", "a/" and "a/../b" do not.
    for (const QString& teil : name.split(u'/'))
        if (!EintragNameSicher(teil)) return false;
    return true;
}

ZipErgebnis DateiPacken(const QString& archiv, const QString& datei, const QString& eintragName) {
    const QFileInfo quelle(datei);
    // Checked before the archive is opened, so a missing source or a folder leaves an existing
    // archive alone.
    if (!quelle.isFile()) return fehler(ZipQuelleFehlt);
    const QString name = eintragName.isEmpty() ? quelle.fileName() : eintragName;
    // A name taken from the file itself is checked too, since some file systems allow a colon or
    // backslash in it. DateiPacken thus writes no entry whose name EintragEntpacken would refuse.
    if (!EintragNameSicher(name)) return fehler(ZipUnsichererName);

    int fehlerCode = 0;
    // ZIP_TRUNCATE: the archive holds this one file, whatever stood there before.
    Archiv za(zip_open(QFile::encodeName(archiv).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fehlerCode));
    if (!za) return fehler(fehlerCode == ZIP_ER_OK ? ZIP_ER_OPEN : fehlerCode);

    // This only describes the whole file, from offset 0 to its end; libzip reads the contents in
    // zip_close, so the file must stay in place until then.
    zip_source_t* src = zip_source_file(za.get(), QFile::encodeName(quelle.absoluteFilePath()).constData(), 0, -1);
    if (!src) return fehlerVon(zip_get_error(za.get()));
    const QByteArray nameUtf8 = name.toUtf8();
    zip_int64_t index = zip_file_add(za.get(), nameUtf8.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds, so it is freed here and must
        // not be freed after a success.
        zip_source_free(src);
        return fehlerVon(zip_get_error(za.get()));
    }
    zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);

    // zip_close writes a temporary file and renames it; on failure the
    // temporary file is removed and the archive path is left as it was.
    zip_t* roh = za.release();
    // zip_close frees the handle only on success. The handle is released from its owner beforehand
    // to prevent a second release, and after a failure the error must be read before zip_discard
    // destroys it.
    if (zip_close(roh) != 0) {
        ZipErgebnis e = fehlerVon(zip_get_error(roh));
        zip_discard(roh);
        return e;
    }
    return {};
}

// Opens with the consistency check, which covers the archive's structure, and then reads every
// entry to its end, because damaged contents show only when they are unpacked and their checksum
// is compared. Stops at the first error; an archive without entries passes.
ZipErgebnis ArchivPruefen(const QString& archiv) {
    if (!QFileInfo(archiv).isFile()) return fehler(ZIP_ER_NOENT);
    int nummer = 0;
    Archiv za = lesend(archiv, ZIP_CHECKCONS, nummer);
    if (!za) return fehler(nummer);
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    std::unique_ptr<char[]> puffer(new char[1 << 16]);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) return fehlerVon(zip_get_error(za.get()));
        Eintrag f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!f) return fehlerVon(zip_get_error(za.get()));
        zip_uint64_t gelesen = 0;
        for (;;) {
            zip_int64_t r = zip_fread(f.get(), puffer.get(), 1 << 16);
            if (r < 0) return fehlerVon(zip_file_get_error(f.get()));
            // The loop has to reach this zero-length read, since libzip checks the checksum at the
            // end of the data.
            if (r == 0) break;
            gelesen += static_cast<zip_uint64_t>(r);
        }
        // The size is compared only when the archive states one.
        if ((st.valid & ZIP_STAT_SIZE) && gelesen != st.size) return fehler(ZipGroesseFalsch);
    }
    return {};
}

QStringList Eintraege(const QString& archiv) {
    QStringList namen;
    int nummer = 0;
    Archiv za = lesend(archiv, 0, nummer);
    // An archive that cannot be opened gives the same empty list as one without entries;
    // ArchivPruefen can tell the two apart.
    if (!za) return namen;
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // With this flag libzip detects the stored encoding and hands the name over as UTF-8,
        // which the conversion below relies on. The names are returned unchecked, so
        // EintragNameSicher or EintragPfadSicher still has to be applied before one is used as a
        // path.
        const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name) namen << QString::fromUtf8(name);
    }
    return namen;
}

ZipErgebnis EintragLesen(const QString& archiv, const QString& eintrag, QByteArray* inhalt, qint64 hoechstens) {
    // Cleared first, and again on later failures, so the caller never sees partial contents beside
    // an error.
    inhalt->clear();
    int nummer = 0;
    Archiv za = lesend(archiv, 0, nummer);
    if (!za) return fehler(nummer);
    // The name must match in case here, unlike in EintragEntpacken.
    const zip_int64_t index = zip_name_locate(za.get(), eintrag.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) return fehler(ZipEintragFehlt);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0) return fehlerVon(zip_get_error(za.get()));
    // Tested before the buffer is allocated, so a huge size recorded in the archive cannot claim
    // the memory. An entry without a recorded size is refused as well.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(hoechstens)) return fehler(ZipGroesseFalsch);
    Eintrag f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(index), 0));
    if (!f) return fehlerVon(zip_get_error(za.get()));
    inhalt->resize(qsizetype(st.size));
    zip_uint64_t gelesen = 0;
    // zip_fread may deliver less than asked for, so reading goes on at the offset reached. An
    // early end leaves the loop and is caught by the size comparison below.
    while (gelesen < st.size) {
        const zip_int64_t r = zip_fread(f.get(), inhalt->data() + gelesen, st.size - gelesen);
        if (r < 0) {
            inhalt->clear();
            return fehlerVon(zip_file_get_error(f.get()));
        }
        if (r == 0) break;
        gelesen += zip_uint64_t(r);
    }
    char rest = 0;
    // One more byte is requested to prove that the entry really ends at its recorded size. The
    // read also takes libzip to the end of the data, where it checks the checksum; an error there
    // is not 0 either and is reported as a wrong size.
    if (gelesen != st.size || zip_fread(f.get(), &rest, 1) != 0) {
        inhalt->clear();
        return fehler(ZipGroesseFalsch);
    }
    return {};
}

ZipErgebnis EintragEntpacken(const QString& archiv, const QString& eintrag, const QString& zielOrdner) {
    // Only names without a folder part are accepted, so an entry such as "a/b.txt" cannot be
    // unpacked with this function. The target folder must already exist.
    if (!EintragNameSicher(eintrag)) return fehler(ZipUnsichererName);
    if (!QFileInfo(zielOrdner).isDir()) return fehler(ZIP_ER_NOENT);
    int nummer = 0;
    Archiv za = lesend(archiv, 0, nummer);
    if (!za) return fehler(nummer);

    const QByteArray nameUtf8 = eintrag.toUtf8();
    // Case is ignored in the search, but the file is written under the caller's spelling: asking
    // for "INFO.TXT" finds "info.txt" and creates "INFO.TXT".
    zip_int64_t index = zip_name_locate(za.get(), nameUtf8.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0) return fehler(ZipEintragFehlt);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0) return fehlerVon(zip_get_error(za.get()));
    Eintrag f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(index), 0));
    if (!f) return fehlerVon(zip_get_error(za.get()));

    // Written beside the target and renamed over it only when complete.
    QSaveFile ziel(QDir(zielOrdner).filePath(eintrag));
    if (!ziel.open(QIODevice::WriteOnly)) return fehler(ZipZielFehler);
    std::unique_ptr<char[]> puffer(new char[1 << 16]);
    zip_uint64_t geschrieben = 0;
    for (;;) {
        zip_int64_t r = zip_fread(f.get(), puffer.get(), 1 << 16);
        if (r < 0) {
            // Drops the temporary file, so a target that already exists keeps its old contents.
            ziel.cancelWriting();
            return fehlerVon(zip_file_get_error(f.get()));
        }
        if (r == 0) break;
        // A short write, for instance on a full disk, counts as a failure just like -1.
        if (ziel.write(puffer.get(), r) != r) {
            ziel.cancelWriting();
            return fehler(ZipZielFehler);
        }
        geschrieben += static_cast<zip_uint64_t>(r);
    }
    if ((st.valid & ZIP_STAT_SIZE) && geschrieben != st.size) {
        ziel.cancelWriting();
        return fehler(ZipGroesseFalsch);
    }
    // Only commit puts the file in place. It can still fail after every write has succeeded, so
    // its result decides whether unpacking worked.
    if (!ziel.commit()) return fehler(ZipZielFehler);
    return {};
}

}  // namespace ziparchiv
