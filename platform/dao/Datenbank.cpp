/*
 * Maps the DAO object model (engine, workspace, database, recordset, transaction) onto SQLite.
 * Each workspace uses one SQLite connection: the first file opened becomes its main database and
 * further files are attached under counted aliases, so one transaction covers them all. Nested
 * transactions are savepoints numbered by the depth counter tiefe, and work SQLite refuses inside
 * a transaction, such as detaching, waits until the depth is back at 0. Cached schemas and reads
 * are marked stale through a generation counter on the connection, which writes, schema changes
 * and rollbacks raise. SQLite errors are turned into Jet error numbers and thrown in one place,
 * sqliteFehler.
 */
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/Dateistand.h"
#include "platform/dao/SqlLauf.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/fremd/FremdDatenbank.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Textvergleich.h"

namespace dao {

namespace detail {

namespace {

// Process-wide state. The default workspace is owned here and lives until the process ends; those
// from CreateWorkspace are only observed, so the list does not keep them alive. busyMs is read
// when a connection opens.
struct Motor {
    std::shared_ptr<WorkspaceKern> standard;
    std::vector<std::weak_ptr<WorkspaceKern>> alle;
    int busyMs = 2000;
    OeffnungsHaken haken;
};

// A function-local static is built at first use, so callers do not depend on the order in which
// static objects of other files are initialised.
Motor& motor() {
    static Motor m;
    return m;
}

// Collation callback for SQLite: the lengths are in bytes and the texts are not zero-terminated.
// Indexes using this collation are stored in its order, so a change to the comparison makes
// existing indexes disagree with it.
int jetTextVergleich(void*, int la, const void* a, int lb, const void* b) {
    // The same bytes are the same text: the common case of a condition on a key.
    if (la == lb && std::memcmp(a, b, static_cast<size_t>(la)) == 0) return 0;
    return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

}  // namespace

// Percent-encoding keeps characters such as ? and # from being read as parts of the URI:
// "/a/b?c.db" with mode "ro" becomes "file:/a/b%3Fc.db?mode=ro". The slash is excluded from the
// encoding so the path stays a path.
QByteArray dateiUri(const QString& kanonisch, const char* modus) {
    QByteArray uri = "file:" + QUrl::toPercentEncoding(kanonisch, "/");
    if (modus) uri += QByteArray("?mode=") + modus;
    return uri;
}

// Collations and functions belong to a connection and not to the file, so each handle that works
// on these files needs this call. It is therefore also passed to the copy, compact and repair
// routines.
void verbindungEinrichten(sqlite3* h) {
    sqlite3_create_collation_v2(h, JetTextKollation, SQLITE_UTF8, nullptr, jetTextVergleich, nullptr);
    jet::FunktionenRegistrieren(h);
}

namespace {

// The result serves as the identity of a file, compared as plain text in datenbankMitPfad. With
// the working directory "/x", "a\b\..\c.db" gives "/x/a/c.db". The file need not exist, which
// creating a database relies on.
QString kanonischerPfad(const QString& pfad) {
    QString p = pfad;
    p.replace(u'\\', u'/');  // stored paths may still use the Windows separator
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

const QByteArray katalogFelder = "MSysDaoFelder";

// Page cache per file, in KiB (negative, as SQLite takes it): a client file
// of a few years fits, so seeks do not read from the disk again.
const QByteArray seitenCache = "-65536";
// What a write transaction may hold of changed pages before SQLite writes
// some out in its middle, in KiB: each such spill syncs the rollback journal
// first, and an import of a whole journal in one unit of work then takes
// minutes instead of seconds. Read pages stay within seitenCache.
const QByteArray spillGrenze = "-262144";

}  // namespace

// Identifiers cannot be bound as parameters, so they are quoted into the SQL text; a quote inside
// is doubled, and a"b becomes "a""b".
QByteArray bezeichner(const QString& name) {
    QByteArray u = name.toUtf8();
    u.replace('"', "\"\"");
    return '"' + u + '"';
}

QByteArray qualifiziert(const QString& alias, const QString& name) { return bezeichner(alias) + '.' + bezeichner(name); }

// Accepts 1 to 64 UTF-16 units without a leading blank, control characters or the characters . ! `
// [ ]. The test for emptiness comes first because front() must not be called on an empty string.
void namePruefen(const QString& name) {
    bool gut = !name.isEmpty() && name.size() <= 64 && !name.front().isSpace();
    for (QChar c : name) {
        if (c.unicode() < 32 || c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']') { gut = false; break; }
    }
    if (!gut) JetFehler(3125, name);
}

// Throws the Jet error that matches an SQLite failure. JetFehler does not return, which is why the
// cases need no break. Code and message are read from the connection at the start, since a later
// call on it would overwrite them; without a connection the generic text for rc is used.
void sqliteFehler(sqlite3* db, int rc, const QString& pfad) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString meldung = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // The low byte is the primary code. Connections report extended codes, so a NOT NULL violation
    // arrives as 1299, and 1299 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            // The message ends in table and column: "NOT NULL constraint failed: Kunden.Ort"
            // yields "Ort".
            QString feld = meldung.section(u'.', -1);
            JetFehler(3314, feld);
        }
        // The remaining constraint failures, such as a duplicate key, share this one number.
        JetFehler(3022);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: JetFehler(3218);
    case SQLITE_READONLY: JetFehler(3027);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: JetFehler(3049, pfad);
    case SQLITE_FULL: JetFehler(3026);
    case SQLITE_IOERR: JetFehler(3043);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: JetFehler(3051, pfad);
    case SQLITE_ERROR:
        // 15 is the length of the prefix: "no such table: main.Kunden" leaves "main.Kunden", and
        // the last section after the dot is "Kunden".
        if (meldung.startsWith(QLatin1String("no such table: "))) JetFehler(3078, meldung.mid(15).section(u'.', -1));
        // Jet takes an unknown name in a query for a parameter without a value, so the error is
        // the one for missing parameters, with a fixed count of 1.
        if (meldung.startsWith(QLatin1String("no such column: "))) JetFehler(3061, QStringLiteral("1"));
        JetFehler(3000, meldung);
    default: JetFehler(3000, meldung);
    }
}

// True means a row is ready and the statement is still active, so the caller has to reset it. On
// failure it is reset here before the throw, so it does not keep holding locks; the reset leaves
// the error on the connection for sqliteFehler to read.
bool schritt(sqlite3* db, sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(s);
    sqliteFehler(db, rc);
}

// ---- Verbindung ------------------------------------------------------------

Verbindung::~Verbindung() { schliessen(); }

void Verbindung::oeffnen(const QString& kanonisch, bool nurLesen) {
    // No memory statistics: they take a global mutex on every allocation.
    // Only possible before SQLite's first use in the process; later it is a no-op.
    static const bool ohneStatistik = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)ohneStatistik;
    // NOMUTEX leaves out the lock inside the connection, so two threads must not use one
    // connection at the same time. CREATE would silently make a missing file;
    // WorkspaceKern::oeffnen checks for existence beforehand.
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | (nurLesen ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* h = nullptr;
    // No path: an empty database in memory (the session of a foreign file).
    const QByteArray uri = kanonisch.isEmpty() ? QByteArray(":memory:") : dateiUri(kanonisch, nullptr);
    int rc = sqlite3_open_v2(uri.constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing a null handle does nothing.
        sqlite3_close_v2(h);
        JetFehler(rc == SQLITE_CANTOPEN ? 3051 : 3049, kanonisch);
    }
    db = h;
    sqlite3_extended_result_codes(db, 1);
    // Taken over once: a later SetBusyTimeout reaches connections opened after it, not this one.
    sqlite3_busy_timeout(db, motor().busyMs);
    verbindungEinrichten(db);
    // Both hooks count the ends of transactions for lesestand. Returning 0 lets the commit go on;
    // any other value would turn it into a rollback. The hooks keep the address of this object, so
    // it must not move while the connection is open. Going back to a savepoint does not call the
    // rollback hook.
    sqlite3_commit_hook(
        db, [](void* p) { ++static_cast<Verbindung*>(p)->transaktionen; return 0; }, this);
    sqlite3_rollback_hook(db, [](void* p) { ++static_cast<Verbindung*>(p)->transaktionen; }, this);
}

// Valid only while this connection holds the write transaction on the schema. No other connection
// can then commit to that file, so the connection's own counters are enough to tell whether
// something read earlier still holds.
Lesestand Verbindung::lesestand(const QByteArray& schema) const {
    if (!db || sqlite3_txn_state(db, schema.constData()) != SQLITE_TXN_WRITE) return {};
    return {true, transaktionen, generation, sqlite3_total_changes64(db)};
}

// Keeps a registration's locks until the transaction ends. Outside a transaction there is nothing
// to hold. The search for duplicates makes each registration get one Halten(true) and later one
// Halten(false), however often it is passed in.
void Verbindung::sperrenHalten(const std::shared_ptr<mehrplatz::Anmeldung>& a) {
    if (tiefe == 0 || !a) return;
    for (const auto& h : haltende)
        if (h == a) return;
    a->Halten(true);
    haltende.push_back(a);
}

// The list is emptied before the calls, so a call that throws or leads back here does not release
// an entry twice.
void Verbindung::gehalteneFreigeben() {
    std::vector<std::shared_ptr<mehrplatz::Anmeldung>> liste;
    liste.swap(haltende);
    for (const auto& a : liste) a->Halten(false);
}

// Cached statements go before the handle, because sqlite3_close_v2 keeps a connection alive behind
// the scenes until its last statement is finalised. A null db marks the connection as closed and
// makes a second call harmless.
void Verbindung::schliessen() {
    gehalteneFreigeben();
    schemata.clear();
    sicherungspunkte.clear();
    freigaben.clear();
    behaltene.clear();
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

// Runs one or more statements separated by semicolons and stops at the first that fails. The
// message from sqlite3_exec is freed at once because sqliteFehler reads the text from the
// connection.
void Verbindung::ausfuehren(const char* sql) {
    char* fehler = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &fehler);
    sqlite3_free(fehler);
    if (rc != SQLITE_OK) sqliteFehler(db, rc);
}

// Begins or releases the savepoint of level n, counted from 1: level 2 is dao_t2 and sits at index
// 1. Each level's statement is prepared once and reused. The depth counter is left to the caller,
// which changes it only after this has succeeded.
void Verbindung::ebene(int n, bool beginnen) {
    std::vector<Stmt>& liste = beginnen ? sicherungspunkte : freigaben;
    if (liste.size() < static_cast<size_t>(n)) liste.resize(static_cast<size_t>(n));
    Stmt& s = liste[static_cast<size_t>(n - 1)];
    if (!s) s = vorbereiten(QByteArray(beginnen ? "SAVEPOINT dao_t" : "RELEASE dao_t") + QByteArray::number(n));
    const int rc = sqlite3_step(s.get());
    sqlite3_reset(s.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) sqliteFehler(db, rc);
}

// Prepared once per connection, before the write lock is requested, so that no statement has to be
// compiled between taking the lock and committing.
void Verbindung::schreibeinheitVorbereiten() {
    if (beginnSofort) return;
    beginnSofort = vorbereiten("BEGIN IMMEDIATE");
    festschreiben = vorbereiten("COMMIT");
    zuruecknehmen = vorbereiten("ROLLBACK");
}

// Compiles only the first statement of the text; anything after it is ignored. PERSISTENT tells
// SQLite that the statement will be kept for long, so it avoids its small pool of short-lived
// memory.
Stmt Verbindung::vorbereiten(const QByteArray& sql) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        sqliteFehler(db, rc);
    }
    return Stmt(s);
}

// Created at the first request for an alias. The cache sits behind a pointer, so the returned
// reference survives growth of the map; it ends when the alias is detached or the connection
// closes.
SchemaCache& Verbindung::schema(const QString& alias) {
    auto it = schemata.find(alias);
    if (it == schemata.end()) it = schemata.emplace(alias, std::make_unique<SchemaCache>(*this, alias)).first;
    return *it->second;
}

// The cache object is emptied and not erased, so references handed out by schema() stay usable.
// The generation rises even if no schema was cached for the alias.
void Verbindung::schemaGeaendert(const QString& alias) {
    ++generation;
    auto it = schemata.find(alias);
    if (it != schemata.end()) it->second->verwerfen();
}

// Callers asking for the same table share one counter, which starts at 0. The key uses
// TextSchluessel, so spellings that it maps to one key also share the counter.
std::shared_ptr<uint64_t> Verbindung::tabellenStand(const QString& alias, const QString& tabelle) {
    auto& p = staende[alias + u'.' + vb::TextSchluessel(tabelle)];
    if (!p) p = std::make_shared<uint64_t>(0);
    return p;
}

// To be called after the depth has been lowered; above 0 it does nothing. At 0 it frees the held
// locks and carries out what DatenbankKern::schliessen had to postpone: closing the connection if
// no database is open any more, otherwise detaching the files closed in the meantime.
void Verbindung::nachTransaktion() {
    if (tiefe != 0) return;
    sofortBegonnen = false;
    gehalteneFreigeben();
    if (!db) return;
    if (!hatOffeneDatenbank()) {
        schliessen();
        datenbanken.clear();
        abzuhaengen.clear();
        return;
    }
    // SQLite refuses DETACH inside a transaction, so these aliases had to wait until here.
    for (const QString& alias : abzuhaengen) {
        Stmt s = vorbereiten("DETACH DATABASE " + bezeichner(alias));
        sqlite3_step(s.get());
        schemata.erase(alias);
    }
    abzuhaengen.clear();
}

// Entries whose database is gone or closed are skipped; they stay in the list until it is cleared.
// The paths must be in the form kanonischerPfad gives.
std::shared_ptr<DatenbankKern> Verbindung::datenbankMitPfad(const QString& kanonisch) const {
    for (const auto& w : datenbanken) {
        auto d = w.lock();
        if (d && d->offen && d->kanonisch == kanonisch) return d;
    }
    return nullptr;
}

bool Verbindung::hatOffeneDatenbank() const {
    return std::any_of(datenbanken.begin(), datenbanken.end(), [](const auto& w) {
        auto d = w.lock();
        return d && d->offen;
    });
}

// Guards a schema change: without fertig() the destructor undoes it. A savepoint works inside and
// outside a transaction, and outside it starts one. Guards may nest although the name is fixed,
// because SQLite takes the most recent savepoint of that name.
Schemaaenderung::Schemaaenderung(Verbindung& v, const QString& alias) : m_v(v), m_alias(alias) {
    m_v.ausfuehren("SAVEPOINT dao_ddl");
}

Schemaaenderung::~Schemaaenderung() {
    if (!m_fertig) {
        // ROLLBACK TO leaves the savepoint on the stack, so RELEASE has to follow. sqlite3_exec is
        // called directly because ausfuehren throws, which a destructor must not do.
        sqlite3_exec(m_v.db, "ROLLBACK TO dao_ddl; RELEASE dao_ddl", nullptr, nullptr, nullptr);
    }
    // Also after an undone change: the cache may have been filled from the intermediate state.
    m_v.schemaGeaendert(m_alias);
}

void Schemaaenderung::fertig() {
    m_v.ausfuehren("RELEASE dao_ddl");
    // Set only after the RELEASE. If that throws, for instance because an outermost release could
    // not commit, the destructor still rolls back.
    m_fertig = true;
}

// ---- DatenbankKern -------------------------------------------------------

DatenbankKern::~DatenbankKern() {
    // An exception leaving a destructor would end the program, so errors while closing are dropped
    // here. Callers who want to see them call schliessen themselves.
    try {
        schliessen();
    } catch (...) {
    }
}

void DatenbankKern::pruefeOffen() const {
    if (!offen) JetFehler(3420);
}

void DatenbankKern::pruefeSchreibbar() const {
    pruefeOffen();
    if (nurLesen) JetFehler(3027);
}

std::shared_ptr<const TabellenMeta> DatenbankKern::tabelle(const QString& name) const {
    pruefeOffen();
    auto t = schema().tabelle(name);
    if (!t) JetFehler(3078, name);
    return t;
}

// Remembers the recordset without owning it, so that schliessen can close it with its database.
// Beyond 32 entries the expired ones are swept out first; living ones stay, so the list can grow
// past 32.
void DatenbankKern::recordsetMerken(const std::shared_ptr<RecordsetKern>& rs) {
    if (recordsets.size() > 32) {
        recordsets.erase(std::remove_if(recordsets.begin(), recordsets.end(), [](const auto& w) { return w.expired(); }),
                         recordsets.end());
    }
    recordsets.push_back(rs);
}

// SQLite has no place for the Jet type, size and attributes of a field, so they are kept in two
// tables inside the file. Repeating the call is harmless, and the schema cache is dropped at the
// end so that the new tables are seen.
void DatenbankKern::katalogSicherstellen() {
    if (schema().katalogVorhanden()) return;
    const QByteArray a = bezeichner(alias);
    v->ausfuehren("CREATE TABLE IF NOT EXISTS " + a + "." + katalogFelder +
                  "(Tabelle TEXT NOT NULL, Feld TEXT NOT NULL, Typ INTEGER NOT NULL, Groesse INTEGER NOT NULL DEFAULT 0,"
                  " Attribute INTEGER NOT NULL DEFAULT 0, LeerErlaubt INTEGER NOT NULL DEFAULT 0,"
                  " Erforderlich INTEGER NOT NULL DEFAULT 0, Standardwert TEXT, PRIMARY KEY(Tabelle, Feld))");
    v->ausfuehren("CREATE TABLE IF NOT EXISTS " + a +
                  ".MSysDaoIndizes(Tabelle TEXT NOT NULL, Name TEXT NOT NULL, SqlName TEXT NOT NULL,"
                  " Primaer INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(Tabelle, Name))");
    v->schemaGeaendert(alias);
}

void DatenbankKern::schliessen() {
    if (!offen) return;
    // Cleared first: a nested call returns at once, and the checks below no longer count this
    // database as open.
    offen = false;
    // Recordsets close before the detach, because SQLite does not detach a file that a running
    // statement is still reading.
    for (auto& w : recordsets) {
        if (auto r = w.lock()) r->schliessen();
    }
    recordsets.clear();
    haken.reset();
    // Gives up this database's share of the registration. One still listed in the connection's
    // haltende lives on until the transaction ends.
    anmeldung.reset();
    if (!v || !v->db) return;
    // Another handle on the same file keeps the attachment.
    for (const auto& w : v->datenbanken) {
        auto d = w.lock();
        if (d && d.get() != this && d->offen && d->alias == alias) return;
    }
    // The last open database takes the connection with it. Inside a transaction the connection
    // stays, so that the workspace can still commit or roll back; nachTransaktion then closes it.
    if (!v->hatOffeneDatenbank()) {
        if (v->tiefe == 0) {
            v->schliessen();
            v->datenbanken.clear();
        }
        return;
    }
    if (alias == QLatin1String("main")) return;  // main stays until the last database closes
    if (v->tiefe > 0) {
        v->abzuhaengen.push_back(alias);
        return;
    }
    Stmt s = v->vorbereiten("DETACH DATABASE " + bezeichner(alias));
    sqlite3_step(s.get());
    v->schemata.erase(alias);
}

// ---- WorkspaceKern -------------------------------------------------------

std::shared_ptr<DatenbankKern> WorkspaceKern::oeffnen(const QString& pfad, bool exklusiv, bool nurLesen, bool neu) {
    // The checks go from the folder to the file, so the error names the first thing that is wrong.
    const QString kanonisch = kanonischerPfad(pfad);
    QFileInfo info(kanonisch);
    if (!QFileInfo(info.absolutePath()).isDir()) JetFehler(3044, info.absolutePath());
    if (neu) {
        if (info.exists()) JetFehler(3204);
    } else {
        if (!info.exists()) JetFehler(3024, kanonisch);
        // SQLite would accept a file of 0 bytes as an empty database; here it counts as damaged.
        if (info.isDir() || info.size() == 0) JetFehler(3049, kanonisch);
    }

    // Every opener registers in the file's lock file (exclusive open, record
    // locks between stations); a hook of the caller's own replaces that.
    const bool fremd = !neu && fremd::IstJetDatei(kanonisch);
    // Taken before the file is opened. If a later step throws, these locals, or d once it has
    // taken them over, give the registration back.
    std::shared_ptr<void> haken;
    std::shared_ptr<mehrplatz::Anmeldung> anmeldung;
    if (motor().haken) {
        haken = motor().haken(kanonisch, exklusiv, nurLesen);
    } else if (!fremd) {
        // When exklusiv and nurLesen are both set, exklusiv decides.
        anmeldung = mehrplatz::Anmeldung::Anmelden(
            kanonisch, exklusiv ? mehrplatz::Zugriff::Exklusiv : nurLesen ? mehrplatz::Zugriff::NurLesen : mehrplatz::Zugriff::Gemeinsam);
    }
    if (fremd) return fremdOeffnen(kanonisch, pfad);

    auto d = std::make_shared<DatenbankKern>();
    d->ws = weak_from_this();
    d->pfad = pfad;
    d->kanonisch = kanonisch;
    d->nurLesen = nurLesen;
    d->exklusiv = exklusiv;
    d->haken = std::move(haken);
    d->anmeldung = std::move(anmeldung);

    // The same file open again in this workspace shares its attachment.
    if (v->db) {
        // An attachment can be shared if it allows at least what is asked: a writable one serves
        // both kinds, a read-only one serves only readers. A reader on a writable attachment is
        // held back by its own nurLesen flag and not by SQLite.
        if (auto vorhanden = v->datenbankMitPfad(kanonisch); vorhanden && (!vorhanden->nurLesen || nurLesen)) {
            d->v = v;
            d->alias = vorhanden->alias;
            v->datenbanken.push_back(d);
            return d;
        }
    }

    if (!v->db) {
        // BeginTrans counts levels even without a connection. A new connection would have no
        // savepoints for those levels, so opening is refused.
        if (v->tiefe > 0) JetFehler(3246);
        // A fresh connection for a fresh session: statements of the old one die with it.
        v = std::make_shared<Verbindung>();
        v->oeffnen(kanonisch, nurLesen);
        d->v = v;
        d->alias = QStringLiteral("main");
        try {
            // SQLite does not read the file when it opens it. This query forces the header and
            // schema to be read, so a file that is no database fails here and not at some later
            // statement.
            v->ausfuehren("SELECT count(*) FROM main.sqlite_master");
            if (!nurLesen) {
                // WAL mode is stored in the file, so a file that arrives in it is switched back.
                // WAL needs memory shared between its users, which stations on a network drive do
                // not have.
                v->ausfuehren("PRAGMA main.journal_mode=DELETE");
                // Replaced values (password hashes among them) must not linger in free pages.
                v->ausfuehren("PRAGMA main.secure_delete=FAST");
            }
            v->ausfuehren("PRAGMA main.cache_size=" + seitenCache);
            v->ausfuehren("PRAGMA main.cache_spill=" + spillGrenze);
        } catch (const DaoError& e) {
            // Closing leaves db null, so the next attempt starts with a new connection. Unspecific
            // errors become 3049 for this path, while others, such as 3218 for a locked file, pass
            // through unchanged.
            v->schliessen();
            if (e.Nummer() == 3049 || e.Nummer() == 3000) JetFehler(3049, kanonisch);
            throw;
        }
    } else {
        // The journal mode set below cannot be changed while a transaction is active.
        if (v->tiefe > 0) JetFehler(3246);
        // The number only counts up, so SQL text naming an alias that was detached cannot reach a
        // file attached later on this connection.
        const QString alias = QStringLiteral("dao%1").arg(v->naechsterAlias++);
        Stmt s = v->vorbereiten("ATTACH DATABASE ?1 AS " + bezeichner(alias));
        // Only a new database may create its file. With "rw", a file that vanished after the check
        // above gives an error and not an empty database.
        const QByteArray uri = dateiUri(kanonisch, nurLesen ? "ro" : (neu ? "rwc" : "rw"));
        sqlite3_bind_text(s.get(), 1, uri.constData(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(s.get());
        if (rc != SQLITE_DONE) {
            sqlite3_reset(s.get());
            JetFehler((rc & 0xff) == SQLITE_CANTOPEN ? 3051 : 3049, kanonisch);
        }
        d->v = v;
        d->alias = alias;
        try {
            v->ausfuehren("SELECT count(*) FROM " + bezeichner(alias) + ".sqlite_master");
            if (!nurLesen) {
                v->ausfuehren("PRAGMA " + bezeichner(alias) + ".journal_mode=DELETE");
                v->ausfuehren("PRAGMA " + bezeichner(alias) + ".secure_delete=FAST");
            }
            v->ausfuehren("PRAGMA " + bezeichner(alias) + ".cache_size=" + seitenCache);
            v->ausfuehren("PRAGMA " + bezeichner(alias) + ".cache_spill=" + spillGrenze);
        } catch (const DaoError& e) {
            // Only this attachment is taken back; the other databases on the connection stay open.
            Stmt weg = v->vorbereiten("DETACH DATABASE " + bezeichner(alias));
            sqlite3_step(weg.get());
            if (e.Nummer() == 3049 || e.Nummer() == 3000) JetFehler(3049, kanonisch);
            throw;
        }
    }
    // Entered only after the file could be read, so a failed opening does not count as an open
    // database.
    v->datenbanken.push_back(d);

    if (neu) {
        const QByteArray a = bezeichner(d->alias);
        v->ausfuehren("PRAGMA " + a + ".application_id = 1413762609");  // "TDN1"
        v->ausfuehren("PRAGMA " + a + ".user_version = 1");
        d->katalogSicherstellen();
    }
    return d;
}

}  // namespace detail

using namespace detail;

// ---- Database ----------------------------------------------------------------

DatenbankKern& Database::k() const {
    // A handle that was never assigned and one whose database has been closed give the same error.
    if (!m_k) JetFehler(3420);
    m_k->pruefeOffen();
    return *m_k;
}

// Does not go through k(), so the name can still be asked for after Close.
QString Database::Name() const { return m_k ? m_k->pfad : QString(); }
bool Database::Updatable() const { return !k().nurLesen; }
bool Database::Exklusiv() const { return k().exklusiv; }
bool Database::istOffen() const { return m_k && m_k->offen; }

void Database::Close() {
    if (m_k) m_k->schliessen();
}

void Database::Execute(const QString& sql, long optionen) {
    // Called for its check alone: a closed database gives 3420 before any SQL is parsed.
    k();
    jet::Ausfuehren(*this, sql, optionen);
}

int64_t Database::SqliteAusfuehren(const QByteArray& sql, const std::vector<Variant>& parameter, long optionen) {
    // Runs exactly one SQLite statement and returns the number of changed rows. Text after it is
    // refused with 3142 unless it is blanks or semicolons: "DELETE FROM a; " runs, "DELETE FROM a;
    // DELETE FROM b" does not, and nothing has been executed by then.
    auto& d = k();
    sqlite3* db = d.v->db;
    const char* rest = nullptr;
    sqlite3_stmt* roh = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &roh, &rest);
    Stmt s(roh);
    if (rc != SQLITE_OK) sqliteFehler(db, rc, d.kanonisch);
    if (rest) {
        for (const char* p = rest; p < sql.constData() + sql.size(); ++p) {
            if (*p != ';' && *p != ' ' && (*p < '\t' || *p > '\r')) JetFehler(3142);  // bytes of UTF-8: ASCII blanks only
        }
    }
    // Text made up of blanks or comments compiles to no statement and counts as done, with 0 rows.
    if (!s) { d.betroffen = 0; return 0; }
    // Read-only with result columns means a query, which belongs in a recordset. A writing
    // statement with RETURNING passes, and its rows are skipped in the loop below.
    if (sqlite3_stmt_readonly(s.get()) && sqlite3_column_count(s.get()) > 0) JetFehler(3065);
    // Needed besides SQLite's own check, because a read-only database may share a writable
    // attachment.
    if (d.nurLesen && !sqlite3_stmt_readonly(s.get())) JetFehler(3027);
    for (size_t i = 0; i < parameter.size(); ++i) bindeNatuerlich(s.get(), static_cast<int>(i) + 1, parameter[i]);
    d.betroffen = 0;
    // Raised before the first step, so that cached reads count as stale even if the statement
    // fails; raised once more when it has finished.
    ++d.v->generation;
    for (;;) {
        rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) continue;
        if (rc == SQLITE_DONE) break;
        sqlite3_reset(s.get());
        // Without dbFailOnError a violated constraint is not an error but 0 rows. Under SQLite's
        // default conflict handling the whole statement has been undone by then, so no part of its
        // rows remains.
        if ((rc & 0xff) == SQLITE_CONSTRAINT && !(optionen & dbFailOnError)) return 0;
        sqliteFehler(db, rc, d.kanonisch);
    }
    d.betroffen = sqlite3_changes64(db);
    ++d.v->generation;
    return d.betroffen;
}

QString Database::StationsId() { return mehrplatz::EigeneStation().id; }

QString Database::EigenschaftLesen(const QString& name) const {
    auto& d = k();
    d.pruefeOffen();
    const QByteArray tabelle = qualifiziert(d.alias, QStringLiteral("MSysDaoEigenschaften"));
    // Looks for the table first, so a file that has never stored a property answers with an empty
    // string and is not written to. A missing property and an empty value look the same to the
    // caller.
    Stmt da = d.v->vorbereiten("SELECT 1 FROM " + bezeichner(d.alias) +
                               ".sqlite_master WHERE type = 'table' AND name = 'MSysDaoEigenschaften'");
    if (sqlite3_step(da.get()) != SQLITE_ROW) return {};
    Stmt s = d.v->vorbereiten("SELECT Wert FROM " + tabelle + " WHERE Name = ?1");
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(s.get(), 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)),
                                 sqlite3_column_bytes(s.get(), 0));
    if (rc != SQLITE_DONE) sqliteFehler(d.v->db, rc, d.kanonisch);
    return {};
}

void Database::EigenschaftSchreiben(const QString& name, const QString& wert) {
    auto& d = k();
    d.pruefeOffen();
    if (d.nurLesen || d.fremd) JetFehler(3027);
    const QByteArray tabelle = qualifiziert(d.alias, QStringLiteral("MSysDaoEigenschaften"));
    d.v->ausfuehren("CREATE TABLE IF NOT EXISTS " + tabelle + "(Name TEXT NOT NULL PRIMARY KEY, Wert TEXT NOT NULL)");
    // Done on each write, because CREATE TABLE IF NOT EXISTS does not tell whether it created the
    // table.
    d.v->schemaGeaendert(d.alias);
    Stmt s = d.v->vorbereiten("INSERT INTO " + tabelle + "(Name, Wert) VALUES(?1, ?2) "
                              "ON CONFLICT(Name) DO UPDATE SET Wert = excluded.Wert");
    const QByteArray n = name.toUtf8(), w = wert.toUtf8();
    sqlite3_bind_text(s.get(), 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, w.constData(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_DONE) sqliteFehler(d.v->db, rc, d.kanonisch);
    ++d.v->generation;
}

bool Database::StationLebt(const QString& id) const {
    auto& d = k();
    // With a registration the question goes to it. Otherwise, as when the caller's hook replaced
    // it, the own station counts as alive without a look at the file.
    if (d.anmeldung) return d.anmeldung->StationLebt(id);
    return id == StationsId() || mehrplatz::StationLebt(d.kanonisch, id);
}

void Database::ExklusivMachen() {
    auto& d = k();
    d.pruefeOffen();
    if (d.exklusiv) return;
    if (d.nurLesen || d.fremd) JetFehler(3027);
    // The flag follows the registration: if another user of the file makes this throw, the
    // database stays shared. Where a hook replaced the registration, only the flag changes.
    if (d.anmeldung) d.anmeldung->ExklusivMachen();
    d.exklusiv = true;
}

void Database::GemeinsamMachen() {
    auto& d = k();
    if (!d.offen || !d.exklusiv) return;
    if (d.anmeldung) d.anmeldung->GemeinsamMachen();
    d.exklusiv = false;
}

long Database::RecordsAffected() const { return static_cast<long>(k().betroffen); }

Tabellendefinitionen Database::TableDefs() const {
    k();
    return Tabellendefinitionen(m_k);
}

TableDef Database::CreateTableDef(const QString& name) {
    k();
    // Builds the definition in memory only; nothing is written to the file by this call.
    auto t = std::make_shared<TableDefKern>();
    t->name = name;
    t->db = m_k;
    return TableDef(t);
}

Recordset Database::OpenRecordset(const QString& quelle, int typ, long optionen, int sperren) {
    auto& d = k();
    // The source is tried as a table name first, then as the name of a saved query, and is
    // otherwise taken as SQL.
    const QString tabelle =
        d.dbaseOrdner.isEmpty() ? d.schema().tabellenName(quelle.trimmed()) : dbaseTabelle(d, quelle);
    // A saved query by its name opens as its text does.
    if (tabelle.isEmpty() && !quelle.trimmed().contains(u' ') && QueryDefVorhanden(quelle.trimmed()))
        return QueryDefs(quelle.trimmed()).OpenRecordset(typ == 0 ? dbOpenDynaset : typ, optionen);
    // With type 0, "Kunden" opens as a table if there is such a table, while "SELECT * FROM
    // Kunden" becomes a dynaset.
    if (typ == 0) typ = tabelle.isEmpty() ? dbOpenDynaset : dbOpenTable;
    std::shared_ptr<RecordsetKern> rs;
    if (!tabelle.isEmpty() && typ == dbOpenTable) {
        rs = tabellenRecordsetOeffnen(m_k, tabelle, (optionen & dbReadOnly) != 0, typ);
    } else if (typ == dbOpenTable) {
        // A source containing a blank is taken for SQL, which cannot open as a table (3219); a
        // single word is reported as a missing table (3078).
        JetFehler(quelle.trimmed().contains(u' ') ? 3219 : 3078, quelle);
    } else if (typ == dbOpenDynaset) {
        QString sql = quelle;
        // The dynaset path takes Jet SQL, hence the brackets. The last branch below passes SQLite
        // text instead, with the alias and the table quoted.
        if (!tabelle.isEmpty()) sql = QStringLiteral("SELECT * FROM [") + tabelle + u']';
        rs = dynasetOeffnen(m_k, sql, optionen);
    } else if (tabelle.isEmpty()) {
        rs = jet::AbfrageOeffnen(*this, quelle, typ);
    } else {
        rs = abfrageRecordsetOeffnen(m_k, "SELECT * FROM " + qualifiziert(d.alias, tabelle), typ);
    }
    rs->setzeSperrModus(sperren);
    d.recordsetMerken(rs);
    return Recordset(rs);
}

// The handle still belongs to the connection: callers must not close it or use it after the
// database has been closed.
sqlite3* Database::sqliteHandle() const { return k().v->db; }
QString Database::schemaName() const { return k().alias; }

Kopiebericht Database::KonsistenteKopie(const QString& ziel, const Kopieeinstellung& einstellung) const {
    auto& d = k();
    d.pruefeOffen();
    if (d.fremd) JetFehler(3051, d.pfad);  // a foreign Jet file lives in memory only
    // Both tests are needed: tiefe counts only levels begun through the workspace, while
    // autocommit also shows a transaction begun by SQL sent straight to the handle.
    if (d.v->tiefe > 0 || !sqlite3_get_autocommit(d.v->db)) JetFehler(3246);
    return dao::KonsistenteKopie(d.v->db, d.alias.toUtf8(), d.kanonisch, kanonischerPfad(ziel), einstellung,
                                 detail::verbindungEinrichten);
}

QString Database::FremdeDatenbank(const QString& pfad, bool schreibend) {
    auto& d = k();
    const QString kanonisch = kanonischerPfad(pfad);
    // A file already open as a database of this connection lends its alias. Others are attached
    // once per path and mode, so one file can be present under both its "|ro" and its "|rw" key.
    // They are not entered in datenbanken and stay attached until the connection ends.
    if (auto offen = d.v->datenbankMitPfad(kanonisch)) return offen->alias;
    const QString schluessel = kanonisch + (schreibend ? QStringLiteral("|rw") : QStringLiteral("|ro"));
    if (auto it = d.v->fremdAliase.find(schluessel); it != d.v->fremdAliase.end()) return it.value();
    QFileInfo info(kanonisch);
    if (!QFileInfo(info.absolutePath()).isDir()) JetFehler(3044, info.absolutePath());
    if (!info.exists()) JetFehler(3024, kanonisch);
    if (d.v->tiefe > 0) JetFehler(3246);
    const QString alias = QStringLiteral("dao%1").arg(d.v->naechsterAlias++);
    Stmt s = d.v->vorbereiten("ATTACH DATABASE ?1 AS " + bezeichner(alias));
    const QByteArray uri = dateiUri(kanonisch, schreibend ? "rw" : "ro");
    sqlite3_bind_text(s.get(), 1, uri.constData(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.get()) != SQLITE_DONE) JetFehler(3049, kanonisch);
    if (schreibend) d.v->ausfuehren("PRAGMA " + bezeichner(alias) + ".journal_mode=DELETE");
    try {
        d.v->ausfuehren("SELECT count(*) FROM " + bezeichner(alias) + ".sqlite_master");
    } catch (const DaoError&) {
        Stmt weg = d.v->vorbereiten("DETACH DATABASE " + bezeichner(alias));
        sqlite3_step(weg.get());
        JetFehler(3049, kanonisch);
    }
    d.v->fremdAliase.insert(schluessel, alias);
    return alias;
}

bool Database::tabellenFelder(const QString& datenbank, const QString& tabelle, std::vector<FeldInfo>& felder) const {
    // Reports a closed database or an unknown table as false and does not throw; felder is then
    // left as it was. An empty datenbank means this database's own alias.
    if (!m_k || !m_k->offen) return false;
    auto t = m_k->v->schema(datenbank.isEmpty() ? m_k->alias : datenbank).tabelle(tabelle);
    if (!t) return false;
    felder.clear();
    for (const auto& f : t->felder) felder.push_back(FeldInfo{f.name, f.typ, static_cast<int>(daoGroesse(f))});
    return true;
}

// ---- Workspace -----------------------------------------------------------------

WorkspaceKern& Workspace::k() const {
    if (!m_k) JetFehler(3420);
    return *m_k;
}

Database Workspace::CreateDatabase(const QString& pfad, const QString& gebietsschema, long optionen) {
    (void)gebietsschema;
    (void)optionen;
    return Database(k().oeffnen(pfad, false, false, true));
}

Database Workspace::OpenDatabase(const QString& pfad, bool exklusiv, bool nurLesen, const QString& verbindung) {
    // The connect string chooses the driver by its start, in any case: "dBASE IV;" goes this way.
    if (verbindung.trimmed().startsWith(QStringLiteral("dbase"), Qt::CaseInsensitive))
        return Database(k().dbaseOeffnen(kanonischerPfad(pfad), pfad, verbindung));
    return Database(k().oeffnen(pfad, exklusiv, nurLesen, false));
}

void Workspace::BeginTrans() {
    auto& w = k();
    auto& v = *w.v;
    // The counter rises only after the savepoint exists. At depth 0 the savepoint itself starts
    // the transaction, and it takes no lock on the file until the first read or write.
    if (v.db) v.ebene(v.tiefe + 1, true);
    ++v.tiefe;
}

void SchreibendBeginnen(Workspace& ws) {
    WorkspaceKern* w = ws.kern();
    // BEGIN fails inside a running transaction, so nested levels, and transactions begun past the
    // workspace, get an ordinary savepoint. So does a workspace without a connection, where only
    // the depth is counted.
    if (!w || !w->v || !w->v->db || w->v->tiefe != 0 || !sqlite3_get_autocommit(w->v->db)) {
        ws.BeginTrans();
        return;
    }
    Verbindung& v = *w->v;
    // The write lock before the first read: a deferred transaction that read
    // gets SQLITE_BUSY at once at its write while another station writes;
    // taken at the start, the busy handler waits for it instead.
    v.schreibeinheitVorbereiten();
    {
        Zuruecksetzer z{v.beginnSofort.get()};
        schritt(v.db, v.beginnSofort.get());
    }
    try {
        // Level 1 gets its savepoint here too, so the levels look the same as after BeginTrans. If
        // that fails, the BEGIN must be rolled back, or the write lock would stay while the depth
        // is still 0.
        v.ebene(1, true);
    } catch (const vb::Fehler&) {
        sqlite3_step(v.zuruecknehmen.get());
        sqlite3_reset(v.zuruecknehmen.get());
        throw;
    }
    // Tells CommitTrans that a real BEGIN lies beneath the savepoint; releasing the savepoint
    // alone would then not commit anything.
    v.sofortBegonnen = true;
    ++v.tiefe;
}

void Workspace::CommitTrans() {
    auto& v = *k().v;
    if (v.tiefe == 0) JetFehler(3034);
    if (v.db) {
        if (sqlite3_get_autocommit(v.db)) {
            // SQLite ended the transaction itself after an error: nothing to commit.
            v.tiefe = 0;
            ++v.generation;
            v.nachTransaktion();
            JetFehler(3034);
        }
        if (v.tiefe == 1 && v.sofortBegonnen) {
            // COMMIT ends the savepoint with it; when it fails (another
            // station still reading past the lock wait) the transaction and
            // its savepoint stay, to be committed again or rolled back.
            Zuruecksetzer z{v.festschreiben.get()};
            schritt(v.db, v.festschreiben.get());
        } else {
            // Releasing an inner level only merges it into the one around it. At level 1 the
            // release is the commit, because that savepoint started the transaction.
            v.ebene(v.tiefe, false);
        }
    }
    // Reached only on success: a failing commit throws above and leaves the depth as it was.
    --v.tiefe;
    v.nachTransaktion();
}

void Workspace::Rollback() {
    auto& v = *k().v;
    if (v.tiefe == 0) JetFehler(3034);
    if (v.db && !sqlite3_get_autocommit(v.db)) {
        if (v.tiefe == 1) {
            // Ends the whole transaction, whether BEGIN or the first savepoint started it. Deeper
            // levels undo just their own part: at depth 2 that is ROLLBACK TO dao_t2, then
            // RELEASE, because the first leaves the savepoint in place.
            v.ausfuehren("ROLLBACK");
        } else {
            const QByteArray n = QByteArray::number(v.tiefe);
            v.ausfuehren("ROLLBACK TO dao_t" + n + "; RELEASE dao_t" + n);
        }
    }
    --v.tiefe;
    // SQLite may have ended the transaction itself after a severe error. The remaining levels then
    // no longer exist: from depth 3 the counter goes to 2 and here to 0.
    if (v.db && sqlite3_get_autocommit(v.db)) v.tiefe = 0;
    ++v.generation;
    // The transaction spans all attached files, so schema changes may have been undone in each of
    // them.
    for (auto& [alias, cache] : v.schemata) cache->verwerfen();
    v.nachTransaktion();
}

int Workspace::Transaktionstiefe() const { return k().v->tiefe; }

// The counter alone is not enough, since SQLite can roll back on its own, for example when the
// disk is full, and tiefe then still stands above 0.
bool TransaktionBesteht(const Workspace& ws) {
    const detail::WorkspaceKern* w = ws.kern();
    return w && w->v && w->v->tiefe > 0 && w->v->db && !sqlite3_get_autocommit(w->v->db);
}

void Workspace::Close() {
    // Open transactions are rolled back, not committed. Each Rollback lowers the depth by at least
    // one, so the loop ends.
    auto& w = k();
    while (w.v->tiefe > 0) Rollback();
    // Works on a copy, because closing the last database clears the connection's list during the
    // loop.
    for (auto& wd : std::vector<std::weak_ptr<DatenbankKern>>(w.v->datenbanken)) {
        if (auto d = wd.lock()) d->schliessen();
    }
}

int Workspace::DatabaseCount() const {
    int n = 0;
    for (const auto& w : k().v->datenbanken) {
        auto d = w.lock();
        if (d && d->offen) ++n;
    }
    return n;
}

Database Workspace::Databases(int i) const {
    int n = 0;
    // i counts open databases from 0, so closing one moves those after it down by one.
    for (const auto& w : k().v->datenbanken) {
        auto d = w.lock();
        if (d && d->offen && n++ == i) return Database(d);
    }
    JetFehler(3265);
}

// ---- DBEngine --------------------------------------------------------------------

Workspace DBEngine::Workspaces(int i) {
    auto& m = motor();
    // 0 is the default workspace, created on first use. From 1 on, the created workspaces still
    // alive are counted in order of creation: if the first of two is gone, the second answers to
    // 1.
    if (i != 0) {
        int n = 1;
        for (const auto& w : m.alle) {
            if (auto k = w.lock(); k && n++ == i) return Workspace(k);
        }
        JetFehler(3265);
    }
    if (!m.standard) m.standard = std::make_shared<WorkspaceKern>();
    return Workspace(m.standard);
}

Workspace DBEngine::CreateWorkspace() {
    auto k = std::make_shared<WorkspaceKern>();
    // The list does not own the workspace; the caller has to keep the returned handle.
    motor().alle.push_back(k);
    return Workspace(k);
}

void DBEngine::Idle(int aktion) {
    // Raises the generation of each living workspace, so that its cached reads count as stale;
    // other actions do nothing.
    if (!(aktion & dbRefreshCache)) return;
    auto& m = motor();
    if (m.standard) ++m.standard->v->generation;
    for (const auto& w : m.alle) {
        if (auto k = w.lock()) ++k->v->generation;
    }
}


void DBEngine::CompactDatabase(const QString& quelle, const QString& ziel, const QString& gebietsschema, long optionen) {
    (void)gebietsschema;
    (void)optionen;
    dao::CompactDatabase(kanonischerPfad(quelle), kanonischerPfad(ziel), detail::verbindungEinrichten);
}

Reparaturbericht DBEngine::RepairDatabase(const QString& pfad) {
    return dao::RepairDatabase(kanonischerPfad(pfad), detail::verbindungEinrichten);
}

// Negative values become 0, which means not waiting for a lock at all. Connections already open
// keep their timeout.
void DBEngine::SetBusyTimeout(int millisekunden) { motor().busyMs = std::max(0, millisekunden); }
int DBEngine::BusyTimeout() { return motor().busyMs; }
// Applies to files opened from now on, in all workspaces, and takes the place of the registration
// in the lock file.
void DBEngine::SetOeffnungsHaken(OeffnungsHaken haken) { motor().haken = std::move(haken); }
QString DBEngine::Version() { return QString::fromLatin1(sqlite3_libversion()); }

// ---- Anweisung ---------------------------------------------------------------------

Anweisung::Anweisung(const Database& db, const QByteArray& sqliteSql, bool behalten) {
    if (!db.kern()) JetFehler(3420);
    db.kern()->pruefeOffen();
    // Sharing the connection object keeps it in memory for as long as the statement refers to it.
    m_v = db.kern()->v;
    if (behalten) {
        m_behalten = sqliteSql;
        // Taken out while in use: a second one of the same text prepares its own.
        if (auto it = m_v->behaltene.find(sqliteSql); it != m_v->behaltene.end()) {
            m_s = it->second.loslassen();
            m_v->behaltene.erase(it);
            return;
        }
    }
    m_s = m_v->vorbereiten(sqliteSql).loslassen();
}

Anweisung::~Anweisung() { freigeben(); }

void Anweisung::freigeben() {
    if (!m_s) return;
    // m_s is emptied first, so a second call finds nothing to release; a moved-from object ends
    // the same way.
    sqlite3_stmt* s = std::exchange(m_s, nullptr);
    // Kept only while the connection is open, and only a few texts: the
    // texts name attachment aliases, which are never used again once gone.
    constexpr size_t kHoechstens = 64;
    if (!m_behalten.isEmpty() && m_v && m_v->db && m_v->behaltene.size() < kHoechstens &&
        !m_v->behaltene.count(m_behalten)) {
        // A statement that is not reset would keep its read lock on the file, and old bindings
        // would show up for the next user of the same text.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        m_v->behaltene.emplace(std::move(m_behalten), Stmt(s));
        return;
    }
    sqlite3_finalize(s);
}

Anweisung::Anweisung(Anweisung&& o) noexcept
    : m_v(std::move(o.m_v)), m_s(std::exchange(o.m_s, nullptr)), m_behalten(std::move(o.m_behalten)) {}

Anweisung& Anweisung::operator=(Anweisung&& o) noexcept {
    if (this != &o) {
        // The own statement is given back while m_v still names the connection it belongs to.
        freigeben();
        m_v = std::move(o.m_v);
        m_s = std::exchange(o.m_s, nullptr);
        m_behalten = std::move(o.m_behalten);
    }
    return *this;
}

void Anweisung::Binden(int position, const Variant& wert) { bindeNatuerlich(m_s, position, wert); }

void Anweisung::Binden(int position, const Variant& wert, int jetTyp) {
    // The value is converted to the Jet type first and then bound in the form in which that type
    // is stored.
    bindeGespeichert(m_s, position, umwandeln(wert, jetTyp), jetTyp);
}

void Anweisung::Binden(const char* name, const Variant& wert) {
    // The name includes its prefix as written in the SQL, such as ":id". SQLite answers 0 for an
    // unknown name, because positions start at 1.
    int i = sqlite3_bind_parameter_index(m_s, name);
    if (i == 0) JetFehler(3265);
    bindeNatuerlich(m_s, i, wert);
}

bool Anweisung::Schritt() {
    // Raised before each step of a writing statement, so cached reads count as stale even if the
    // step fails.
    if (!sqlite3_stmt_readonly(m_s)) ++m_v->generation;
    int rc = sqlite3_step(m_s);
    if (rc == SQLITE_ROW) return true;
    // At the end as well as on failure the statement is reset, so it can run again with its
    // bindings kept. Columns may be read only after a call that returned true.
    sqlite3_reset(m_s);
    if (rc == SQLITE_DONE) return false;
    sqliteFehler(m_v->db, rc);
}

void Anweisung::Zuruecksetzen() {
    sqlite3_reset(m_s);
    sqlite3_clear_bindings(m_s);
}

int Anweisung::Spalten() const { return sqlite3_column_count(m_s); }
QString Anweisung::SpaltenName(int spalte) const { return QString::fromUtf8(sqlite3_column_name(m_s, spalte)); }
Variant Anweisung::Spalte(int spalte) const { return natuerlicherWert(m_s, spalte); }
Variant Anweisung::Spalte(int spalte, int jetTyp) const { return spaltenWert(m_s, spalte, jetTyp); }

bool AbbildSchreiben(const QString& datenbank, const QString& ziel, const Kopieeinstellung& einstellung) {
    Workspace ws;
    Database quelle;
    bool ok = false;
    try {
        // A workspace of its own means a connection of its own, so a transaction open in another
        // workspace does not make KonsistenteKopie refuse. Errors of type vb::Fehler become false.
        ws = DBEngine::CreateWorkspace();
        quelle = ws.OpenDatabase(datenbank, false, true);
        quelle.KonsistenteKopie(ziel, einstellung);
        ok = true;
    } catch (const vb::Fehler&) {
        ok = false;
    }
    try {
        // In a separate try, so that trouble while closing does not change the result of the copy.
        if (quelle.istOffen()) quelle.Close();
        if (ws.kern()) ws.Close();
    } catch (const vb::Fehler&) {
    }
    return ok;
}

int64_t Datenversion(const Database& db) {
    if (!db.istOffen() || !db.sqliteHandle()) return -1;
    try {
        // The statement itself starts a read, so that another station's
        // commit since the last one is seen.
        QByteArray schema = db.schemaName().toUtf8();
        schema.replace('"', "\"\"");
        Anweisung v(db, "PRAGMA \"" + schema + "\".data_version", true);
        const int64_t n = v.Schritt() ? sqlite3_column_int64(v.handle(), 0) : -1;
        // Ends the read that the statement began; without it the kept statement would hold its
        // lock on the file.
        v.Zuruecksetzen();
        return n;
    } catch (...) {
        return -1;
    }
}

Dateistand DateistandLesen(const Database& db) {
    Dateistand s;
    if (!db.istOffen()) return s;
    sqlite3* h = db.sqliteHandle();
    if (!h || !sqlite3_get_autocommit(h)) return s;
    // data_version can be compared only between calls on the same connection and does not change
    // with that connection's own commits, so the second number is needed.
    s.datenversion = Datenversion(db);
    if (!s.gueltig()) return {};
    // Counts changes on the whole connection, including other attached files. A write to one of
    // those makes two states differ although this file is unchanged, which costs a fresh read but
    // hides nothing.
    s.aenderungen = sqlite3_total_changes64(h);
    return s;
}

}  // namespace dao
