/*
 * Maintains SQLite database files: compacts one into a new file, salvages a damaged one, replaces
 * a custom collation in place and copies a database that is in use. Except for the collation
 * change, each operation builds its result in a temporary file in the target's folder, checks it,
 * and only then gives it the final name. An exception before that point removes the temporary file
 * and leaves the existing files under their names. Failed SQLite and system calls are turned into
 * Jet error numbers through JetFehler, which the helpers count on not to return. Compacting and
 * repairing first register exclusive use of the source, while the live copy works through the
 * caller's open connection.
 */
#include "platform/dao/Wartung.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

#include "platform/dao/DaoError.h"
#include "platform/dao/JetTypen.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Textvergleich.h"

namespace dao {

namespace {

using mehrplatz::Anmeldung;
using mehrplatz::Zugriff;

// ---- small helpers ----------------------------------------------------------

struct Verbindung {
    // Owned handle. Copying is disabled because two owners would close the same connection twice.
    sqlite3* db = nullptr;
    Verbindung() = default;
    Verbindung(const Verbindung&) = delete;
    Verbindung& operator=(const Verbindung&) = delete;
    ~Verbindung() { schliessen(); }
    void schliessen() {
        // The _v2 form accepts statements that are still open: SQLite keeps the connection alive
        // until the last of them is finalized.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
};

// Owns one prepared statement. A null st means that preparing failed, so callers test st before
// they step.
struct Anweisung {
    sqlite3_stmt* st = nullptr;
    Anweisung() = default;
    Anweisung(Anweisung&& o) noexcept : st(std::exchange(o.st, nullptr)) {}
    // Swapping hands the old statement to the expiring right-hand object, whose destructor
    // finalizes it.
    Anweisung& operator=(Anweisung&& o) noexcept {
        std::swap(st, o.st);
        return *this;
    }
    // Finalizing a null pointer does nothing, so moved-from and failed statements need no test.
    ~Anweisung() { sqlite3_finalize(st); }
};

// Quotes a name for use in SQL text, because identifiers cannot be bound as parameters. Inner
// quotes are doubled: a"b becomes "a""b".
QByteArray bezeichner(const QString& name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return ('"' + n + '"').toUtf8();
}

// Jet's error for a failed SQLite call.
[[noreturn]] void sqliteFehler(sqlite3* db, int rc, const QString& pfad) {
    // The operating system's error behind the SQLite code; it tells a full disk from missing
    // rights where SQLite only reports a general I/O error.
    const int err = db ? sqlite3_system_errno(db) : 0;
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff gives 10, SQLITE_IOERR. The cases have no break and rely on JetFehler not returning.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: JetFehler(3049, pfad);
    case SQLITE_FULL: JetFehler(3026);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: JetFehler(3045, pfad);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: JetFehler(3051, pfad);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        // The system error is tested first, so a full disk met while opening is reported as 3026
        // and not as the general 3051 for SQLITE_CANTOPEN below.
        if (err == ENOSPC || err == EFBIG || err == EDQUOT) JetFehler(3026);
        if (err == EACCES || err == EPERM || err == EROFS) JetFehler(3051, pfad);
        if ((rc & 0xff) == SQLITE_CANTOPEN) JetFehler(3051, pfad);
        JetFehler(3043);
    default: JetFehler(3043);
    }
}

// The counterpart of sqliteFehler for plain system calls. Callers pass errno, or a copy saved
// before any cleanup that could overwrite it.
[[noreturn]] void dateiFehler(int err, const QString& pfad) {
    if (err == ENOSPC || err == EFBIG || err == EDQUOT) JetFehler(3026);
    if (err == EACCES || err == EPERM || err == EROFS) JetFehler(3051, pfad);
    if (err == ENOENT || err == ENOTDIR) JetFehler(3044, pfad);
    JetFehler(3043);
}

// Collation callback for SQLite. The lengths are in bytes and the texts need not end in a zero
// byte, so both lengths are passed on.
int textKollation(void*, int la, const void* a, int lb, const void* b) {
    return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

// Prepares every connection opened here. A caller's function replaces the default collation
// entirely, so it has to register whatever collations the file's schema uses; without them SQLite
// cannot work with the indexes built on them.
void einrichtenMit(sqlite3* db, const Verbindungseinrichtung& einrichten) {
    sqlite3_extended_result_codes(db, 1);
    // Wait up to two seconds for another connection's lock before a call returns SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    if (einrichten)
        einrichten(db);
    else
        sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, textKollation);
}

void oeffnen(Verbindung& v, const QString& pfad, const Verbindungseinrichtung& einrichten) {
    const QByteArray p = QFile::encodeName(pfad);
    // Read-write so that SQLite can roll back an interrupted transaction of the
    // file (its normal recovery); read-only where the file does not allow more.
    int rc = sqlite3_open_v2(p.constData(), &v.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails; it must be closed before the
        // second attempt overwrites the pointer.
        v.schliessen();
        rc = sqlite3_open_v2(p.constData(), &v.db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK) sqliteFehler(v.db, rc, pfad);
    einrichtenMit(v.db, einrichten);
}

void ausfuehren(sqlite3* db, const char* sql, const QString& pfad) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqliteFehler(db, rc, pfad);
}

// Does not throw: on failure st stays null and the reason can be read from the connection with
// sqlite3_errcode, until the next call on it.
Anweisung vorbereiten(sqlite3* db, const QByteArray& sql) {
    Anweisung a;
    sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &a.st, nullptr);
    return a;
}

// The integrity check's findings; empty when the file is sound. A file that
// cannot even be checked is reported as a finding as well.
QStringList pruefen(sqlite3* db, bool& garKeineDatenbank) {
    garKeineDatenbank = false;
    QStringList befunde;
    Anweisung a;
    // The argument limits the check to 100 findings, so a badly damaged file does not produce an
    // endless list.
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(100)", -1, &a.st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(a.st)) == SQLITE_ROW) {
            const QString zeile = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(a.st, 0)));
            if (zeile != QLatin1String("ok")) befunde << zeile;
        }
    }
    // Reached both when preparing failed and when stepping stopped early. Damage becomes a
    // finding, but other errors, such as a lock or an I/O failure, say nothing about the content
    // and are thrown.
    if (rc != SQLITE_DONE) {
        if ((rc & 0xff) == SQLITE_NOTADB) garKeineDatenbank = true;
        else if ((rc & 0xff) != SQLITE_CORRUPT) sqliteFehler(db, rc, QString());
        befunde << QString::fromUtf8(sqlite3_errmsg(db));
    }
    return befunde;
}

// Forces the file's content to disk. It must come before the rename; otherwise a power failure
// could leave the final name pointing at incomplete data.
bool dateiSichern(const QString& pfad) {
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Makes a rename durable by syncing the folder entry. Errors are ignored because the file already
// has its name by then.
void ordnerSichern(const QString& ordner) {
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives a finished file its name, never replacing an existing one.
void umbenennenOhneErsetzen(const QString& von, const QString& nach) {
    const QByteArray a = QFile::encodeName(von), b = QFile::encodeName(nach);
    // RENAME_NOREPLACE makes the kernel test for an existing target and rename in one step, so a
    // file created after the earlier checks is not overwritten.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) JetFehler(3204);
    // Only these two codes mean that the kernel or file system lacks the flag; anything else is a
    // real failure and ends here.
    if (errno != EINVAL && errno != ENOSYS) dateiFehler(errno, nach);
    // File systems without that flag: a hard link fails on an existing name too.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return;
    }
    if (errno == EEXIST) JetFehler(3204);
    if (QFileInfo::exists(nach)) JetFehler(3204);
    if (::rename(a.constData(), b.constData()) != 0) dateiFehler(errno, nach);
}

// A temporary file in the target folder (so that the final rename stays on one
// file system), removed with its journal unless kept.
class Zwischendatei {
public:
    Zwischendatei(const QString& ordner, const QString& name, const char* zweck) {
        // The leading dot hides the file, and mkstemp replaces the six X with a unique ending. For
        // "a.db" and "kopie" the name has the form ".a.db.kopie-XXXXXX".
        QByteArray muster = QFile::encodeName(ordner + QStringLiteral("/.") + name + u'.' +
                                              QLatin1String(zweck) + QStringLiteral("-XXXXXX"));
        // mkstemp creates the file, so the name is taken from now on. The descriptor is not
        // needed, since SQLite opens the file by its path.
        const int fd = ::mkstemp(muster.data());
        if (fd < 0) dateiFehler(errno, ordner);
        ::close(fd);
        m_pfad = QFile::decodeName(muster);
    }
    ~Zwischendatei() {
        if (m_behalten) return;
        QFile::remove(m_pfad);
        QFile::remove(m_pfad + QStringLiteral("-journal"));
    }
    const QString& pfad() const { return m_pfad; }
    // To be called only after the file has its final name; until then any exception must still
    // lead to its removal.
    void behalten() { m_behalten = true; }

private:
    QString m_pfad;
    bool m_behalten = false;
};

void quelleUndZielPruefen(const QString& quelle, const QString& ziel) {
    const QFileInfo q(quelle);
    if (!q.isFile()) JetFehler(3024, quelle);
    const QFileInfo z(ziel);
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to see that
    // the name is taken.
    if (z.exists() || z.isSymLink()) JetFehler(3204);
    if (!QFileInfo(z.absolutePath()).isDir()) JetFehler(3044, z.absolutePath());
}

// ---- salvaging ----------------------------------------------------------------

struct Objekt {
    QString typ, name, tabelle;
    QByteArray sql;
};

// Reads what can be read of the schema list; stops at the first damaged page.
std::vector<Objekt> schemaLesen(sqlite3* db, bool& vollstaendig) {
    std::vector<Objekt> liste;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL text. They are left
    // out here and come back with their table.
    Anweisung a = vorbereiten(db, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL");
    vollstaendig = false;
    if (!a.st) return liste;
    int rc;
    while ((rc = sqlite3_step(a.st)) == SQLITE_ROW) {
        auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(a.st, i))); };
        liste.push_back({text(0), text(1), text(2),
                         QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(a.st, 3)),
                                    sqlite3_column_bytes(a.st, 3))});
    }
    // Only a scan that reached its end counts as complete. After an error the entries read so far
    // are still returned and used.
    vollstaendig = rc == SQLITE_DONE;
    return liste;
}

// SQLite reserves this prefix for its own objects and refuses to create them by statement, so the
// repair skips them.
bool systemName(const QString& name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

// Copies the readable rows of one table. Rows are read in row-id order
// through the table's own tree (never through an index, which may be the
// damaged part); where a page cannot be read, the next readable row id is
// searched for and the copy goes on from there.
class Tabellenretter {
public:
    Tabellenretter(sqlite3* quelle, sqlite3* ziel, const QString& tabelle, const QString& zielPfad)
        : m_q(quelle), m_z(ziel), m_tabelle(tabelle), m_zielPfad(zielPfad) {}

    // Prepares the reading and writing statements for the table. It returns false if the columns
    // cannot be read or either statement cannot be prepared, for instance because the table is
    // missing on one side; retten must then not be called.
    bool einrichten(bool ohneRowid) {
        // Stored columns only; generated ones are computed again.
        Anweisung info = vorbereiten(m_q, "PRAGMA main.table_xinfo(" + bezeichner(m_tabelle) + ")");
        if (!info.st) return false;
        QByteArrayList spalten;
        int rc;
        while ((rc = sqlite3_step(info.st)) == SQLITE_ROW) {
            if (sqlite3_column_int(info.st, 6) != 0) continue;  // hidden / generated
            spalten << bezeichner(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1))));
        }
        if (rc != SQLITE_DONE || spalten.isEmpty()) return false;
        m_ohneRowid = ohneRowid;
        const QByteArray t = bezeichner(m_tabelle);
        const QByteArray liste = spalten.join(", ");
        QByteArray platz;
        // One placeholder per stored column, plus one for the row id: three columns in an ordinary
        // table give "?, ?, ?, ?".
        for (qsizetype i = 0; i < spalten.size() + (ohneRowid ? 0 : 1); ++i) platz += i ? ", ?" : "?";
        if (ohneRowid) {
            m_lesen = vorbereiten(m_q, "SELECT " + liste + " FROM main." + t);
            m_schreiben = vorbereiten(m_z, "INSERT INTO main." + t + " (" + liste + ") VALUES (" + platz + ")");
        } else {
            // The row id is read and written explicitly so that rows keep their numbers. The lower
            // bound ?1 lets retten restart the scan behind a damaged place.
            m_lesen = vorbereiten(m_q, "SELECT rowid, " + liste + " FROM main." + t +
                                                " WHERE rowid >= ?1 ORDER BY rowid");
            m_schreiben = vorbereiten(m_z, "INSERT INTO main." + t + " (rowid, " + liste + ") VALUES (" +
                                                    platz + ")");
        }
        m_spalten = static_cast<int>(spalten.size()) + (ohneRowid ? 0 : 1);
        return m_lesen.st && m_schreiben.st;
    }

    // Copies the rows and counts them in b. A table without row ids has no number to restart from,
    // so its scan ends at the first unreadable page; other tables go on behind the damage where a
    // readable start is found.
    void retten(Reparaturbericht::Tabelle& b) {
        if (m_ohneRowid) {
            int rc;
            while ((rc = sqlite3_step(m_lesen.st)) == SQLITE_ROW) zeileUebernehmen(b);
            if (rc != SQLITE_DONE) b.vollstaendig = false;
            return;
        }
        int64_t start = std::numeric_limits<int64_t>::min();
        std::optional<int64_t> letzte;
        int wiederholt = 0;
        std::optional<int64_t> fehlerNach;
        for (;;) {
            // A statement that has been stepped must be reset before its parameters can be bound
            // again.
            sqlite3_reset(m_lesen.st);
            sqlite3_bind_int64(m_lesen.st, 1, start);
            int rc;
            while ((rc = sqlite3_step(m_lesen.st)) == SQLITE_ROW) {
                letzte = sqlite3_column_int64(m_lesen.st, 0);
                zeileUebernehmen(b);
                // No higher row id exists, and adding 1 to this one below would overflow.
                if (*letzte == std::numeric_limits<int64_t>::max()) return;
            }
            if (rc == SQLITE_DONE) return;
            b.vollstaendig = false;
            // The rows after the last good one are unreadable from here on.
            int64_t ab = letzte ? *letzte + 1 : start;
            // Counts failures in a row that brought no new row. With last row id 100, ab is 101 at
            // first; the first repeat adds 2 and gives 103, the second adds 4 and gives 105. The
            // growing step keeps the loop from trying one spot forever.
            wiederholt = (fehlerNach == letzte) ? wiederholt + 1 : 0;
            fehlerNach = letzte;
            if (wiederholt > 0) {  // the same spot again: step over it for sure
                if (!plus(ab, int64_t(1) << std::min(wiederholt, 62), ab)) return;
            }
            std::optional<int64_t> weiter = naechsterLesbarerStart(ab);
            if (!weiter) return;
            start = *weiter;
        }
    }

private:
    // Adds with an overflow check; false means that the result would lie beyond the largest row
    // id.
    static bool plus(int64_t a, int64_t d, int64_t& ergebnis) {
        return !__builtin_add_overflow(a, d, &ergebnis);
    }

    // Whether a scan starting at row id x gets its first row (or the end).
    bool lesbarAb(int64_t x) {
        // Shares m_lesen with retten, so retten's scan position is lost. That is harmless to it,
        // as it resets and binds again at the top of its loop.
        sqlite3_reset(m_lesen.st);
        sqlite3_bind_int64(m_lesen.st, 1, x);
        const int rc = sqlite3_step(m_lesen.st);
        sqlite3_reset(m_lesen.st);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    // The smallest start at or after x that can be read: doubling steps until
    // one works, then halving back to the edge of the damaged range.
    std::optional<int64_t> naechsterLesbarerStart(int64_t x) {
        // Example: x is 100 and ids up to 109 are unreadable. 101, 102, 104 and 108 fail and 116
        // works; halving then tries 112 (good), 110 (good) and 109 (bad), and 110 is returned.
        if (lesbarAb(x)) return x;
        int64_t schlecht = x, gut = 0;
        for (int64_t schrittweite = 1;; schrittweite *= 2) {
            int64_t y;
            if (!plus(x, schrittweite, y)) return std::nullopt;
            if (lesbarAb(y)) {
                gut = y;
                break;
            }
            schlecht = y;
            // The next doubling would overflow, so the search gives up here.
            if (schrittweite > (std::numeric_limits<int64_t>::max() / 2)) return std::nullopt;
        }
        // Throughout the loop schlecht is a start that failed and gut one that worked; when they
        // are neighbours, gut is the edge.
        while (gut - schlecht > 1) {
            const int64_t mitte = schlecht + (gut - schlecht) / 2;
            (lesbarAb(mitte) ? gut : schlecht) = mitte;
        }
        return gut;
    }

    // Copies the current row of m_lesen by position: result column i goes to parameter i + 1. A
    // row refused by the table's rules is counted and skipped, while a failure of the target file
    // itself, such as a full disk, ends the whole repair.
    void zeileUebernehmen(Reparaturbericht::Tabelle& b) {
        sqlite3_reset(m_schreiben.st);
        for (int i = 0; i < m_spalten; ++i) sqlite3_bind_value(m_schreiben.st, i + 1, sqlite3_column_value(m_lesen.st, i));
        const int rc = sqlite3_step(m_schreiben.st);
        if (rc == SQLITE_DONE) {
            ++b.gerettet;
        } else if ((rc & 0xff) == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_MISMATCH || (rc & 0xff) == SQLITE_TOOBIG) {
            ++b.abgewiesen;  // garbage from a damaged page that the table's rules refuse
        } else {
            sqliteFehler(m_z, rc, m_zielPfad);
        }
    }

    sqlite3* m_q;
    sqlite3* m_z;
    QString m_tabelle;
    QString m_zielPfad;
    bool m_ohneRowid = false;
    int m_spalten = 0;
    Anweisung m_lesen;
    Anweisung m_schreiben;
};

// How many rows the table had, if SQLite can still count them (through the
// smallest index, which may be intact); -1 otherwise.
int64_t zeilenZaehlen(sqlite3* db, const QString& tabelle) {
    Anweisung a = vorbereiten(db, "SELECT count(*) FROM main." + bezeichner(tabelle));
    if (!a.st || sqlite3_step(a.st) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(a.st, 0);
}

// Recognised from the CREATE text. simplified() reduces line breaks and repeated blanks to one
// blank, so the two words are found however they were laid out.
bool ohneRowid(const QByteArray& sql) {
    return QString::fromUtf8(sql).simplified().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
}

// Finds a free name for the damaged original. If the name with the current second is taken, it
// tries the endings -2, -3 and so on.
QString kopieName(const QString& pfad) {
    const QString basis = pfad + QStringLiteral(".defekt-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = basis;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) name = basis + u'-' + QString::number(n);
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------

void CompactDatabase(const QString& quelle, const QString& ziel, const Verbindungseinrichtung& einrichten) {
    quelleUndZielPruefen(quelle, ziel);
    const QFileInfo z(ziel);
    // Nobody may open the file while it is copied.
    auto anmeldung = Anmeldung::Anmelden(quelle, Zugriff::Exklusiv);

    Zwischendatei kopie(z.absolutePath(), z.fileName(), "komprimieren");
    {
        Verbindung q;
        oeffnen(q, quelle, einrichten);
        // VACUUM INTO writes a freshly packed copy and leaves the source as it is. It accepts an
        // existing target only if that is empty, which the file just made by mkstemp is.
        Anweisung a = vorbereiten(q.db, "VACUUM INTO ?1");
        if (!a.st) sqliteFehler(q.db, sqlite3_errcode(q.db), quelle);
        const QByteArray p = QFile::encodeName(kopie.pfad());
        sqlite3_bind_text(a.st, 1, p.constData(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(a.st);
        if (rc != SQLITE_DONE) {
            // A failure while writing is the copy's fault, not the source's.
            const int err = sqlite3_system_errno(q.db);
            if ((rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EFBIG || err == EDQUOT) JetFehler(3026);
            sqliteFehler(q.db, rc, quelle);
        }
    }
    {
        // The copy is opened anew and fully checked before it gets its name, so a faulty result
        // never appears under the target path.
        Verbindung k;
        oeffnen(k, kopie.pfad(), einrichten);
        bool keineDb = false;
        if (!pruefen(k.db, keineDb).isEmpty()) JetFehler(3049, ziel);
    }
    if (!dateiSichern(kopie.pfad())) dateiFehler(errno, ziel);
    umbenennenOhneErsetzen(kopie.pfad(), ziel);
    kopie.behalten();
    ordnerSichern(z.absolutePath());
}

// Changes the stored CREATE texts from the application's collation to SQLite's built-in NOCASE, so
// that the file can be used by programs without that collation. It edits the given file directly,
// in a single transaction that is rolled back on any error.
void OhneEigeneKollation(const QString& pfad) {
    Verbindung v;
    oeffnen(v, pfad, {});
    // Takes the write lock at once, so no other connection can change the schema between reading
    // its version and writing the new one.
    ausfuehren(v.db, "BEGIN IMMEDIATE", pfad);
    try {
        int version = 0;
        {
            Anweisung a = vorbereiten(v.db, "PRAGMA schema_version");
            if (!a.st || sqlite3_step(a.st) != SQLITE_ROW) sqliteFehler(v.db, sqlite3_errcode(v.db), pfad);
            version = sqlite3_column_int(a.st, 0);
        }
        // In defensive mode SQLite ignores writable_schema and would refuse the UPDATE of
        // sqlite_master.
        sqlite3_db_config(v.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        ausfuehren(v.db, "PRAGMA writable_schema = ON", pfad);
        const QByteArray eigene = QByteArray("COLLATE ") + JetTextKollation;
        const QByteArray aendern = "UPDATE sqlite_master SET sql = replace(sql, '" + eigene +
                                   "', 'COLLATE NOCASE') WHERE type IN ('table', 'index') AND instr(sql, '" + eigene +
                                   "') > 0";
        ausfuehren(v.db, aendern.constData(), pfad);
        // The WHERE clause selects only entries containing the collation, so zero changes means
        // there is nothing to reload or rebuild.
        const bool geaendert = sqlite3_changes(v.db) > 0;
        // A new version number, say 8 after 7, makes SQLite read the schema again. Without it
        // REINDEX would work with the cached definitions and sort by the old collation.
        if (geaendert)
            ausfuehren(v.db, ("PRAGMA schema_version = " + QByteArray::number(version + 1)).constData(), pfad);
        ausfuehren(v.db, "PRAGMA writable_schema = OFF", pfad);
        // The indexes were ordered by our collation: rebuilt by SQLite's.
        if (geaendert) ausfuehren(v.db, "REINDEX", pfad);
        bool keineDb = false;
        // Checked before COMMIT, so a finding leads to the rollback below and the file stays as it
        // was.
        if (!pruefen(v.db, keineDb).isEmpty()) JetFehler(3049, pfad);
        ausfuehren(v.db, "COMMIT", pfad);
    } catch (...) {
        // Called directly and without checking the result: an exception from here would hide the
        // error that is being passed on.
        sqlite3_exec(v.db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(v.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Checks the file and, if it is damaged, builds a new one from what can still be read. A sound
// file is left alone and the report comes back with beschaedigt unset. The original keeps its
// place until the new file is complete and checked.
Reparaturbericht RepairDatabase(const QString& pfad, const Verbindungseinrichtung& einrichten) {
    const QFileInfo fi(pfad);
    if (!fi.isFile()) JetFehler(3024, pfad);
    auto anmeldung = Anmeldung::Anmelden(pfad, Zugriff::Exklusiv);

    Reparaturbericht bericht;
    Verbindung q;
    oeffnen(q, pfad, einrichten);
    bool keineDb = false;
    bericht.befunde = pruefen(q.db, keineDb);
    if (bericht.befunde.isEmpty()) return bericht;
    bericht.beschaedigt = true;
    if (keineDb) JetFehler(3049, pfad);  // not even the first page: nothing to salvage

    bool schemaVollstaendig = false;
    const std::vector<Objekt> schema = schemaLesen(q.db, schemaVollstaendig);
    bool hatTabelle = false;
    for (const Objekt& o : schema) hatTabelle |= o.typ == QLatin1String("table");
    // Without a single table definition there is nothing to copy rows into; an incomplete list is
    // accepted and noted in the report.
    if (!hatTabelle) JetFehler(3049, pfad);
    if (!schemaVollstaendig)
        bericht.befunde << QStringLiteral("Die Liste der Tabellen ist nur zum Teil lesbar.");

    Zwischendatei neu(fi.absolutePath(), fi.fileName(), "reparatur");
    {
        Verbindung z;
        oeffnen(z, neu.pfad(), einrichten);
        // The file's settings first: page size and encoding only take effect
        // before the first table.
        for (const char* pragma : {"page_size", "auto_vacuum", "encoding", "user_version", "application_id"}) {
            Anweisung a = vorbereiten(q.db, QByteArray("PRAGMA main.") + pragma);
            // An unreadable setting is skipped, and the new file keeps SQLite's default for it.
            if (!a.st || sqlite3_step(a.st) != SQLITE_ROW) continue;
            const QByteArray wert(reinterpret_cast<const char*>(sqlite3_column_text(a.st, 0)));
            // The encoding is a text such as UTF-8 and needs quotes because of its hyphen; the
            // other values are plain numbers.
            const QByteArray sql = QByteArray("PRAGMA main.") + pragma + " = " +
                                   (qstrcmp(pragma, "encoding") == 0 ? "'" + wert + "'" : wert);
            sqlite3_exec(z.db, sql.constData(), nullptr, nullptr, nullptr);
        }
        // A fresh file that is thrown away on failure needs no journal on disk.
        ausfuehren(z.db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; BEGIN", neu.pfad());

        // Runs an object's stored CREATE text in the new file. A refused one is noted by name and
        // the repair continues, so one bad definition does not cost the other tables.
        auto anlegen = [&](const Objekt& o) {
            if (sqlite3_exec(z.db, o.sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
            bericht.verloreneObjekte << o.name;
            return false;
        };
        // Tables and indexes before the rows, so that a unique index refuses
        // garbage rather than failing afterwards; triggers and views last, so
        // that nothing fires while the rows are copied.
        std::vector<const Objekt*> tabellen;
        for (const Objekt& o : schema)
            if (o.typ == QLatin1String("table") && !systemName(o.name) && anlegen(o)) tabellen.push_back(&o);
        for (const Objekt& o : schema)
            if (o.typ == QLatin1String("index") && !systemName(o.name)) anlegen(o);

        for (const Objekt* t : tabellen) {
            Reparaturbericht::Tabelle b;
            b.name = t->name;
            Tabellenretter retter(q.db, z.db, t->name, neu.pfad());
            if (retter.einrichten(ohneRowid(t->sql)))
                retter.retten(b);
            else
                b.vollstaendig = false;
            // After a complete scan only the refused rows are lost. Otherwise the old count
            // decides: 100 counted, 90 saved and 3 refused give max(10, 3) = 10. The count may
            // come from a damaged index, hence the lower bound; -1 stands for unknown.
            if (b.vollstaendig) {
                b.verloren = b.abgewiesen;
            } else {
                const int64_t vorher = zeilenZaehlen(q.db, t->name);
                b.verloren = vorher >= 0 ? std::max<int64_t>(vorher - b.gerettet, b.abgewiesen) : -1;
            }
            bericht.tabellen.push_back(b);
        }

        // Counters must not go back: a number once given stays used.
        {
            // This table exists only if the schema uses AUTOINCREMENT; otherwise the statement
            // stays null and the loop is skipped. Copying rows sets the counter only to the
            // highest saved id: with 42 saved and 50 stored, max(42, 50) restores 50.
            Anweisung lesen = vorbereiten(q.db, "SELECT name, seq FROM sqlite_sequence");
            Anweisung setzen = vorbereiten(z.db,
                                           "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
            Anweisung neuSetzen = vorbereiten(z.db,
                                              "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                                              "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
            while (lesen.st && setzen.st && neuSetzen.st && sqlite3_step(lesen.st) == SQLITE_ROW) {
                // Both statements take the same two values. The first raises an existing entry;
                // the second adds one where none exists, as for a table whose rows were all
                // deleted.
                for (sqlite3_stmt* s : {setzen.st, neuSetzen.st}) {
                    sqlite3_reset(s);
                    sqlite3_bind_value(s, 1, sqlite3_column_value(lesen.st, 0));
                    sqlite3_bind_value(s, 2, sqlite3_column_value(lesen.st, 1));
                    sqlite3_step(s);
                }
            }
        }

        for (const Objekt& o : schema)
            if ((o.typ == QLatin1String("view") || o.typ == QLatin1String("trigger")) && !systemName(o.name)) anlegen(o);

        ausfuehren(z.db, "COMMIT", neu.pfad());
        bool nichtDb = false;
        // Last check before the exchange; a finding here throws while the damaged original is
        // still in its place.
        if (!pruefen(z.db, nichtDb).isEmpty()) JetFehler(3049, pfad);
    }
    // The source must be closed before its file is renamed, so that no connection still works on
    // it under the old name.
    q.schliessen();

    if (!dateiSichern(neu.pfad())) dateiFehler(errno, pfad);
    // Keep the damaged original under a new name, then put the repaired file
    // in its place in one step.
    const QString kopie = kopieName(pfad);
    const QByteArray alt = QFile::encodeName(pfad), sicher = QFile::encodeName(kopie),
                     frisch = QFile::encodeName(neu.pfad());
    // The link gives the original a second name without taking away the first, so the path always
    // leads to a file, the old one or the new one. If the rename fails, only the extra name is
    // removed.
    if (::link(alt.constData(), sicher.constData()) == 0) {
        if (::rename(frisch.constData(), alt.constData()) != 0) {
            const int err = errno;
            ::unlink(sicher.constData());
            dateiFehler(err, pfad);
        }
    } else {
        // No hard links on this file system: two renames, undone on failure.
        if (::rename(alt.constData(), sicher.constData()) != 0) dateiFehler(errno, pfad);
        if (::rename(frisch.constData(), alt.constData()) != 0) {
            // Saved first, because the call that undoes the rename may overwrite errno.
            const int err = errno;
            ::rename(sicher.constData(), alt.constData());
            dateiFehler(err, pfad);
        }
    }
    neu.behalten();
    ordnerSichern(fi.absolutePath());
    bericht.defekteKopie = kopie;
    return bericht;
}

// Copies a database through SQLite's backup interface while others may go on using it. schema
// names the database within the caller's connection, such as "main" or an attached one. Copying in
// small steps lets writers in between; if they force too many restarts, the rest is copied in one
// go.
Kopiebericht KonsistenteKopie(sqlite3* quelle, const QByteArray& schema, const QString& quellPfad, const QString& ziel,
                              const Kopieeinstellung& einstellung, const Verbindungseinrichtung& einrichten) {
    const QFileInfo z(ziel);
    if (z.exists() || z.isSymLink()) JetFehler(3204);
    if (!QFileInfo(z.absolutePath()).isDir()) JetFehler(3044, z.absolutePath());

    Kopiebericht bericht;
    Zwischendatei kopie(z.absolutePath(), z.fileName(), "kopie");
    {
        Verbindung k;
        const QByteArray p = QFile::encodeName(kopie.pfad());
        int rc = sqlite3_open_v2(p.constData(), &k.db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) sqliteFehler(k.db, rc, ziel);
        einrichtenMit(k.db, einrichten);
        // A fresh file that is thrown away on failure needs no journal; it is
        // synced once before it takes its name.
        ausfuehren(k.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", ziel);

        // Finishes the backup even if an exception leaves the block, for instance from the
        // caller's nachSchritt. Being declared after k, it is destroyed before that connection is
        // closed.
        struct Sicherung {
            sqlite3_backup* b;
            ~Sicherung() {
                if (b) sqlite3_backup_finish(b);
            }
        } s{sqlite3_backup_init(k.db, "main", quelle, schema.constData())};
        if (!s.b) sqliteFehler(k.db, sqlite3_errcode(k.db), ziel);
        // Zero would make no progress and a negative number would copy everything in one step, so
        // at least one page is used.
        const int seiten = std::max(1, einstellung.seitenProSchritt);
        int64_t kopiert = 0;
        int gesperrt = 0;
        for (;;) {
            // -1 copies all remaining pages in a single step, which leaves no gap in which another
            // writer could force a new start.
            rc = sqlite3_backup_step(s.b, bericht.ineinemZug ? -1 : seiten);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // Each try has already waited the connection's busy timeout.
                if (++gesperrt > 5) break;
                sqlite3_sleep(10);
                continue;
            }
            if (rc != SQLITE_OK && rc != SQLITE_DONE) break;
            // Only locks in a row count: five are retried, the sixth gives up, and any successful
            // step starts the count again.
            gesperrt = 0;
            ++bericht.schritte;
            // SQLite updates both page counts only during a step, so they are read after it; the
            // total may change when the source grows.
            const int64_t gesamt = sqlite3_backup_pagecount(s.b);
            const int64_t jetzt = gesamt - sqlite3_backup_remaining(s.b);
            if (einstellung.nachSchritt) einstellung.nachSchritt(jetzt, gesamt);
            if (rc == SQLITE_DONE) break;
            // Another station committed between two steps: SQLite began anew.
            if (jetzt <= kopiert && ++bericht.neustarts >= einstellung.hoechstensNeustarts) bericht.ineinemZug = true;
            // Progress normally rises. With 100 pages per step it goes 100, 200, 300; a restart
            // drops it back to 100, which is not above the stored value and is counted. Equality
            // matters too, for a restart right after the first step.
            kopiert = jetzt;
        }
        // Page count and system error are read before finishing, which frees the backup handle and
        // may change the error.
        bericht.seiten = sqlite3_backup_pagecount(s.b);
        const int err = sqlite3_system_errno(k.db);
        // The exchange leaves null in the guard, so its destructor does not finish the backup a
        // second time.
        const int ende = sqlite3_backup_finish(std::exchange(s.b, nullptr));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) JetFehler(3218);
        if (rc != SQLITE_DONE || ende != SQLITE_OK) {
            // The step's error comes first; the result of finishing counts only if the steps
            // themselves reached the end.
            const int fehler = rc != SQLITE_DONE ? rc : ende;
            if ((fehler & 0xff) == SQLITE_FULL || err == ENOSPC || err == EFBIG || err == EDQUOT) JetFehler(3026);
            if ((fehler & 0xff) == SQLITE_CORRUPT || (fehler & 0xff) == SQLITE_NOTADB) JetFehler(3049, quellPfad);
            sqliteFehler(k.db, fehler, ziel);
        }

        // Quicker than the full check, as it does not compare index contents with the tables. A
        // sound file yields the single row "ok", so the first row is enough.
        Anweisung a = vorbereiten(k.db, "PRAGMA quick_check");
        if (!a.st || sqlite3_step(a.st) != SQLITE_ROW ||
            qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(a.st, 0)), "ok") != 0)
            JetFehler(3049, ziel);
    }
    // Without dauerhaft neither the file nor its folder is synced: faster, but the copy may not
    // survive a power failure.
    if (einstellung.dauerhaft && !dateiSichern(kopie.pfad())) dateiFehler(errno, ziel);
    umbenennenOhneErsetzen(kopie.pfad(), ziel);
    kopie.behalten();
    if (einstellung.dauerhaft) ordnerSichern(z.absolutePath());
    return bericht;
}

// Builds the message for the user, one line per statement. Tables saved completely are left out,
// so only losses are listed.
QString Reparaturbericht::Text() const {
    if (!beschaedigt) return QStringLiteral("Die Datenbank ist in Ordnung.");
    QStringList z;
    z << QStringLiteral("Die Datenbank war beschädigt und wurde repariert.");
    if (!defekteKopie.isEmpty())
        z << QStringLiteral("Die beschädigte Datei wurde aufbewahrt als: ") + QFileInfo(defekteKopie).fileName();
    for (const Tabelle& t : tabellen) {
        if (t.vollstaendig && t.verloren == 0) continue;
        QString zeile = QStringLiteral("Tabelle ") + t.name + QStringLiteral(": ") + QString::number(t.gerettet) +
                        QStringLiteral(" Datensätze gerettet, ");
        // A negative number is RepairDatabase's mark for a table whose old row count could not be
        // read.
        zeile += t.verloren < 0 ? QStringLiteral("eine unbekannte Zahl verloren")
                                : QString::number(t.verloren) + QStringLiteral(" verloren");
        z << zeile + u'.';
    }
    for (const QString& o : verloreneObjekte)
        z << QStringLiteral("Nicht wiederhergestellt: ") + o;
    return z.join(u'\n');
}

}  // namespace dao
