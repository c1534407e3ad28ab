#pragma once

// The database engine: Jet's object model (DBEngine, Workspace, Database,
// TableDefs, Fields, Indexes, Recordset) on the SQLite C API.
//
// Storage choices (the SQL translator and every raw statement rely on them):
// - Currency is INTEGER in ten-thousandths. Amounts stay exact end to end:
//   SQL sums of integers are exact, where REAL would drift in the last cent.
// - Date is REAL, the OLE day number (day 0 = 1899-12-30, fraction = time).
//   It is what the program computes with, sorts and compares as a number,
//   and needs no parsing or time-zone rules; ISO text would cost a
//   conversion on every read and every date comparison in SQL.
// - Boolean is INTEGER -1 / 0, as Jet and VB keep it, so "= True" works.
// - Single is REAL holding the value rounded to float; Integer and Long are
//   INTEGER, range checked on the way in.
// - Text and Memo are TEXT COLLATE JETTEXT: our collation compares without
//   regard to case, umlauts included, in German order, so "müller" =
//   "Müller" in seeks, sorts and unique indexes. SQLite's NOCASE folds
//   ASCII only. Text is bound with its length, so a NUL inside survives.
// - SQLite's declared types cannot carry Jet's field type, size, attributes,
//   AllowZeroLength, Required and DefaultValue, nor Jet's index names, which
//   repeat across tables ("PrimaryKey"). The catalogue tables MSysDaoFelder
//   and MSysDaoIndizes in each file keep them; TableDefs never shows them.
//   A column without a catalogue row (made by raw SQL) gets a type from its
//   declared type. Ordinal positions and index columns come from SQLite
//   itself, so renames need no catalogue bookkeeping beyond the name.
// - Counter fields are INTEGER PRIMARY KEY AUTOINCREMENT: numbers are not
//   reused after a delete, as Jet's counters are not.
// - DefaultValue lives in the catalogue and is applied at AddNew: SQLite's
//   DEFAULT cannot be changed on an existing table nor call Date().
// - One sqlite3 connection per workspace; the first database opened is
//   "main", further ones are ATTACHed, all in rollback-journal mode, so one
//   transaction (nested as savepoints) spans every file and commits
//   atomically. Raw SQL on a database other than the first must name its
//   tables with the database's schema name (Database::schemaName()).
//
// - No statement stays open between calls: an open read would keep other
//   stations from committing. Outside a transaction every statement
//   therefore takes and drops SQLite's file lock; bulk work belongs in a
//   transaction.
//
// Handles (Database, Recordset, TableDef, Field, ...) are cheap to copy and
// share their object. A workspace and everything opened in it is used from
// one thread.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dao/DaoError.h"
#include "platform/dao/JetTypen.h"
#include "platform/dao/Wartung.h"
#include "platform/vb/Variant.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dao {

using vb::Variant;

// Options of Execute and OpenRecordset.
enum : long {
    dbDenyWrite = 1,
    dbDenyRead = 2,
    dbReadOnly = 4,
    dbAppendOnly = 8,
    dbInconsistent = 16,
    dbConsistent = 32,
    dbFailOnError = 128,
    dbSeeChanges = 512,
};

enum RecordsetTyp : int {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

enum EditModus : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// Field attributes; dbDescending on the fields of an index.
enum : long {
    dbFixedField = 1,
    dbVariableField = 2,
    dbAutoIncrField = 16,
    dbUpdatableField = 32,
    dbSystemField = 8192,
    dbDescending = 1,
};

// TableDef attributes (Jet's 32-bit values).
inline constexpr long dbSystemObject = -2147483646L;
inline constexpr long dbHiddenObject = 1;

// Lock modes of OpenRecordset (used by the multi-station layer).
enum : int { dbPessimistic = 2, dbOptimistic = 3 };

// DBEngine::Idle.
enum : int { dbFreeLocks = 1, dbRefreshCache = 8 };

inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// A position in a recordset; compare with ==, empty = none.
using Lesezeichen = QByteArray;

namespace detail {
class Verbindung;
class WorkspaceKern;
class DatenbankKern;
class TableDefKern;
class FeldKern;
class IndexKern;
class FelderQuelle;
class IndizesQuelle;
class RecordsetKern;
}  // namespace detail

class Database;
class Index;

// A field of a table definition, of an index or of a recordset.
class Field {
public:
    Field() = default;
    explicit Field(std::shared_ptr<detail::FeldKern> k) : m_k(std::move(k)) {}

    QString Name() const;
    void SetName(const QString& name);      // renames the column of an existing table
    int Type() const;
    void SetType(int typ);                  // only before the field is appended
    long Size() const;
    void SetSize(long groesse);             // only before the field is appended
    long Attributes() const;
    void SetAttributes(long attribute);     // only before the field is appended
    bool AllowZeroLength() const;
    void SetAllowZeroLength(bool ja);
    bool Required() const;
    void SetRequired(bool ja);
    QString DefaultValue() const;
    void SetDefaultValue(const QString& ausdruck);
    void SetDefaultValue(const Variant& wert);  // a number or a text constant
    int OrdinalPosition() const;
    QString SourceTable() const;
    QString SourceField() const;

    // The value of the current record (recordset fields); SetValue during
    // AddNew or Edit.
    Variant Value() const;
    void SetValue(const Variant& wert);

    bool istGesetzt() const { return m_k != nullptr; }
    detail::FeldKern* kern() const { return m_k.get(); }
    const std::shared_ptr<detail::FeldKern>& kernPtr() const { return m_k; }

private:
    std::shared_ptr<detail::FeldKern> m_k;
};

// The Fields collection (of a table definition, an index or a recordset).
class Felder {
public:
    Felder() = default;
    explicit Felder(std::shared_ptr<detail::FelderQuelle> q) : m_q(std::move(q)) {}
    int Count() const;
    Field operator()(int ordinal) const;          // 3265 when out of range
    Field operator()(const QString& name) const;  // without regard to case; 3265
    bool Enthaelt(const QString& name) const;
    void Append(const Field& feld);
    void Delete(const QString& name);
    void Refresh() {}

private:
    std::shared_ptr<detail::FelderQuelle> m_q;
};

// An index of a table: Fields as "+KontoNr;+Buchungsjahr".
class Index {
public:
    Index() = default;
    explicit Index(std::shared_ptr<detail::IndexKern> k) : m_k(std::move(k)) {}
    QString Name() const;
    void SetName(const QString& name);       // only before the index is appended
    QString FeldText() const;                // "+KontoNr;+Buchungsjahr"
    void SetFields(const QString& feldText); // only before the index is appended
    Felder Fields() const;                   // Name and Attributes (dbDescending)
    Field CreateField(const QString& name);  // DAO's way of building the field list
    bool Unique() const;
    void SetUnique(bool ja);
    bool Primary() const;
    void SetPrimary(bool ja);
    // Required: no Null in the index's fields (3058), always so for the
    // primary key. IgnoreNulls: records with a Null key have no entry. Both
    // only before the index is appended; the catalogue keeps them.
    bool Required() const;
    void SetRequired(bool ja);
    bool IgnoreNulls() const;
    void SetIgnoreNulls(bool ja);
    bool Foreign() const { return false; }
    detail::IndexKern* kern() const { return m_k.get(); }
    const std::shared_ptr<detail::IndexKern>& kernPtr() const { return m_k; }

private:
    std::shared_ptr<detail::IndexKern> m_k;
};

class Indizes {
public:
    Indizes() = default;
    explicit Indizes(std::shared_ptr<detail::IndizesQuelle> q) : m_q(std::move(q)) {}
    int Count() const;
    Index operator()(int i) const;
    Index operator()(const QString& name) const;  // without regard to case; 3265
    bool Enthaelt(const QString& name) const;
    void Append(const Index& index);
    void Delete(const QString& name);
    void Refresh() {}

private:
    std::shared_ptr<detail::IndizesQuelle> m_q;
};

// A table definition: a new one from Database::CreateTableDef, or an
// existing table from Database::TableDefs.
class TableDef {
public:
    TableDef() = default;
    explicit TableDef(std::shared_ptr<detail::TableDefKern> k) : m_k(std::move(k)) {}
    QString Name() const;
    void SetName(const QString& name);  // renames an existing table
    long Attributes() const;
    Felder Fields() const;
    Field Fields(const QString& name) const { return Fields()(name); }
    Field Fields(int ordinal) const { return Fields()(ordinal); }
    Indizes Indexes() const;
    Index Indexes(const QString& name) const { return Indexes()(name); }
    Field CreateField(const QString& name = {}, int typ = dbText, long groesse = 0);
    Index CreateIndex(const QString& name = {});
    long RecordCount() const;
    bool Updatable() const;
    // The last design change (creation, fields, indexes, rename) as a date;
    // Null for files that predate its record and for foreign files.
    Variant LastUpdated() const;
    detail::TableDefKern* kern() const { return m_k.get(); }

private:
    std::shared_ptr<detail::TableDefKern> m_k;
};

class Tabellendefinitionen {
public:
    explicit Tabellendefinitionen(std::shared_ptr<detail::DatenbankKern> db) : m_db(std::move(db)) {}
    int Count() const;
    TableDef operator()(int i) const;
    TableDef operator()(const QString& name) const;  // without regard to case; 3265
    bool Enthaelt(const QString& name) const;
    void Append(const TableDef& tabelle);  // creates the table with its fields and indexes
    void Delete(const QString& name);
    void Refresh() {}

private:
    std::shared_ptr<detail::DatenbankKern> m_db;
};

// A recordset. Table type: Index, Seek, Move* in index order, AddNew/Edit/
// Update/Delete. Other kinds plug in behind the same handle.
class Recordset {
public:
    Recordset() = default;
    explicit Recordset(std::shared_ptr<detail::RecordsetKern> k) : m_k(std::move(k)) {}

    int Type() const;
    QString Name() const;
    bool Updatable() const;
    void Close();
    bool istOffen() const;

    // Current index (table type): setting it moves to the first record.
    QString Index() const;
    void Index(const QString& name);
    void SetIndex(const QString& name) { Index(name); }
    // Seek with "=", "<", "<=", ">=", ">" on the first key.size() fields of
    // the current index; NoMatch tells the outcome.
    void Seek(const QString& vergleich, const std::vector<Variant>& schluessel);
    template <class... T>
    void Seek(const QString& vergleich, const T&... werte) { Seek(vergleich, std::vector<Variant>{Variant(werte)...}); }
    bool NoMatch() const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long zeilen);
    // BOF and EOF (EOF itself is a macro of the C library).
    bool Bof() const;
    bool Eof() const;
    long RecordCount() const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const;
    Lesezeichen LastModified() const;
    Lesezeichen Bookmark() const;
    void SetBookmark(const Lesezeichen& lz);
    bool Bookmarkable() const;

    // Position among the rows (from 0; -1 without a current row) and as a
    // share of RecordCount (0..100). Not for table recordsets (3251).
    long AbsolutePosition() const;
    void SetAbsolutePosition(long position);
    double PercentPosition() const;
    void SetPercentPosition(double prozent);

    // FindFirst ... FindPrevious: the first row from the start, the end or the
    // current row on that satisfies a Jet criteria text ("Name = 'Müller'");
    // NoMatch tells the outcome, without a match the position stays.
    void FindFirst(const QString& kriterien);
    void FindLast(const QString& kriterien);
    void FindNext(const QString& kriterien);
    void FindPrevious(const QString& kriterien);

    // An independent cursor over the same rows: it shares the bookmarks and
    // sees the edits made through this one.
    Recordset Clone() const;
    // Runs the query again (a new key set; bookmarks become invalid).
    void Requery();
    // A change made here moved rows within the query's order: the rows at
    // positions von .. von + n - 1 take the order of the n bookmarks given,
    // which must be those rows' own (3001 otherwise), without the query
    // being read again. Shared with the clones; the moved rows' bookmarks
    // change with their places. Dynasets only (3251).
    void Umordnen(long von, const std::vector<Lesezeichen>& reihenfolge);
    // Filter and Sort take effect in the next OpenRecordset on this recordset.
    QString Filter() const;
    void SetFilter(const QString& bedingung);
    QString Sort() const;
    void SetSort(const QString& sortierung);
    Recordset OpenRecordset(int typ = 0, long optionen = 0) const;
    // True: pessimistic locking (the row is locked from Edit to Update),
    // False: optimistic (checked at Update).
    bool LockEdits() const;
    void SetLockEdits(bool pessimistisch);

    Felder Fields() const;
    Field Fields(const QString& name) const;
    Field Fields(int ordinal) const;
    // Every field's value of the current row in field order, as
    // Fields(i).Value() gives them one by one.
    std::vector<Variant> Werte() const;
    // Shorthands for Fields(x).Value() / SetValue.
    Variant Wert(const QString& feld) const { return Fields(feld).Value(); }
    Variant Wert(int ordinal) const { return Fields(ordinal).Value(); }
    void SetzeWert(const QString& feld, const Variant& w) { Fields(feld).SetValue(w); }

    detail::RecordsetKern* kern() const { return m_k.get(); }

private:
    detail::RecordsetKern& k() const;
    std::shared_ptr<detail::RecordsetKern> m_k;
};

// A prepared SQLite statement with Variants bound by the storage rules, for
// the layers above and the SQL translator. Holds no read lock between
// statements: the statement is reset when a step returns no row, on
// Zuruecksetzen and in the destructor.
class Anweisung {
public:
    // behalten: the prepared statement stays with the connection when this
    // object ends, and the next Anweisung of the same text takes it instead
    // of preparing again (for look-ups that run once per booking).
    Anweisung(const Database& db, const QByteArray& sqliteSql, bool behalten = false);
    ~Anweisung();
    Anweisung(Anweisung&& o) noexcept;
    Anweisung& operator=(Anweisung&& o) noexcept;
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    // Binds by the value's own type: Boolean -1/0, Currency in ten-
    // thousandths, Date as REAL day number, Empty/Null as NULL. Positions
    // count from 1.
    void Binden(int position, const Variant& wert);
    // Binds converted to a field of the given Jet type (a Long 5 into a
    // Currency column is bound as 50000).
    void Binden(int position, const Variant& wert, int jetTyp);
    void Binden(const char* name, const Variant& wert);
    // true while there is a row.
    bool Schritt();
    void Zuruecksetzen();
    int Spalten() const;
    QString SpaltenName(int spalte) const;
    // Column value (from 0): natural (INTEGER -> Long or Double, REAL ->
    // Double, TEXT -> String, NULL -> Null) or as a field of a Jet type.
    Variant Spalte(int spalte) const;
    Variant Spalte(int spalte, int jetTyp) const;
    sqlite3_stmt* handle() const { return m_s; }

private:
    void freigeben();

    std::shared_ptr<detail::Verbindung> m_v;
    sqlite3_stmt* m_s = nullptr;
    QByteArray m_behalten;  // the text it is kept under; empty: finalized at the end
};

namespace detail {
struct AbfrageKern;
}

// A saved query: its Jet text and, for a parameter query, the values of its
// parameters (Parameters("Suchkonto").SetValue(...) before OpenRecordset).
class QueryDef {
public:
    class Parameter {
    public:
        Parameter(std::shared_ptr<detail::AbfrageKern> k, int i) : m_k(std::move(k)), m_i(i) {}
        QString Name() const;
        int Type() const;
        Variant Value() const;
        void SetValue(const Variant& wert);

    private:
        std::shared_ptr<detail::AbfrageKern> m_k;
        int m_i;
    };

    QueryDef() = default;
    explicit QueryDef(std::shared_ptr<detail::AbfrageKern> k) : m_k(std::move(k)) {}
    QString Name() const;
    QString SQL() const;
    int ParameterCount() const;
    Parameter Parameters(int i) const;            // 3265 when out of range
    Parameter Parameters(const QString& name) const;  // without regard to case; 3265
    // The rows with the parameters' values (an empty one is Null): a
    // snapshot for a parameter query, else as Database::OpenRecordset.
    Recordset OpenRecordset(int typ = dbOpenSnapshot, long optionen = 0) const;

private:
    std::shared_ptr<detail::AbfrageKern> m_k;
};

// An open database. Implements Schemaauskunft for the SQL translator.
class Database : public Schemaauskunft {
public:
    Database() = default;
    explicit Database(std::shared_ptr<detail::DatenbankKern> k) : m_k(std::move(k)) {}

    QString Name() const;   // the file path
    bool Updatable() const;
    bool Exklusiv() const;
    void Close();
    bool istOffen() const;

    // Runs one statement (SQLite SQL until the Jet dialect plugs in here).
    // Without dbFailOnError a row that breaks a key or rule is not an error
    // (Jet's behaviour); with it every failure throws and the statement's
    // changes are undone.
    void Execute(const QString& sql, long optionen = 0);
    long RecordsAffected() const;

    // This program instance's identity among the stations (the same for
    // every database it opens, new for every start); rows it writes can
    // carry it.
    static QString StationsId();
    // Whether the station with that identity has this database open now:
    // a placeholder row of a station that is gone is an orphan.
    bool StationLebt(const QString& id) const;
    // Makes this open database's registration exclusive: 3045 while any
    // other opener (another station, or another handle of this process) is
    // registered, and nothing changes then; afterwards every new opener is
    // refused with 3356 until GemeinsamMachen or Close. 3027 when opened
    // read-only.
    void ExklusivMachen();
    // Shared again; nothing when it is shared.
    void GemeinsamMachen();

    Tabellendefinitionen TableDefs() const;
    TableDef TableDefs(const QString& name) const { return Tabellendefinitionen(m_k)(name); }
    TableDef CreateTableDef(const QString& name = {});
    // Saves a query under name (3012 when a table, view or query has it).
    // The Jet text is kept in the catalogue table MSysDaoAbfragen; a query
    // without parameters is also a view of that name, written without our
    // own collation, so that any reader of the file sees it. A parameter
    // query gets its view from ansichtJetSql when given (a form without
    // parameters, say over all values of the parameter as a column).
    QueryDef CreateQueryDef(const QString& name, const QString& jetSql, const QString& ansichtJetSql = {});
    QueryDef QueryDefs(const QString& name) const;  // 3265 when missing
    bool QueryDefVorhanden(const QString& name) const;
    // A table name without typ or with dbOpenTable: a table recordset.
    // dbOpenDynaset (the default for SQL): rows fetched lazily through a key
    // set, updatable over one table or a join with a clear updatable side
    // (dbReadOnly makes it read only; it always sees changes when it reads a
    // row, so dbSeeChanges changes nothing). dbOpenSnapshot: a fixed copy;
    // dbOpenForwardOnly: a copy read forward only. sperren: dbPessimistic
    // (the default, as Jet's LockEdits) or dbOptimistic.
    Recordset OpenRecordset(const QString& quelle, int typ = 0, long optionen = 0, int sperren = 0);

    // Properties of the database itself (as a user-defined property of the
    // file), kept in the hidden catalogue table MSysDaoEigenschaften: no
    // table listing, settings reset or table copy touches them. Lesen gives
    // an empty text for a property never written.
    QString EigenschaftLesen(const QString& name) const;
    void EigenschaftSchreiben(const QString& name, const QString& wert);

    // Raw access for the layers above and the translator.
    sqlite3* sqliteHandle() const;
    QString schemaName() const;  // "main" or the ATTACH alias
    // A consistent copy of this database (one committed state) written to
    // the new file ziel while other stations keep saving; see Wartung.h. Not
    // inside a transaction (3246). The program's only way to copy an open
    // client database.
    Kopiebericht KonsistenteKopie(const QString& ziel, const Kopieeinstellung& einstellung = {}) const;
    // Runs final SQLite SQL with parameters bound by the storage rules;
    // returns the number of rows changed. Errors as Execute.
    int64_t SqliteAusfuehren(const QByteArray& sql, const std::vector<Variant>& parameter = {},
                             long optionen = dbFailOnError);
    // The alias under which a file is reachable on this connection: an open
    // database of the workspace, else the file is attached (read-only unless
    // schreibend; the path is bound, never pasted into SQL). Not inside a
    // transaction (3246).
    QString FremdeDatenbank(const QString& pfad, bool schreibend = false);

    bool tabellenFelder(const QString& datenbank, const QString& tabelle,
                        std::vector<FeldInfo>& felder) const override;

    detail::DatenbankKern* kern() const { return m_k.get(); }
    const std::shared_ptr<detail::DatenbankKern>& kernPtr() const { return m_k; }
    bool operator==(const Database& o) const { return m_k == o.m_k; }

private:
    detail::DatenbankKern& k() const;
    std::shared_ptr<detail::DatenbankKern> m_k;
};

// A session: one connection; its transactions span every database open in it.
class Workspace {
public:
    Workspace() = default;
    explicit Workspace(std::shared_ptr<detail::WorkspaceKern> k) : m_k(std::move(k)) {}

    // Fails with 3204 when the file exists, 3044 when its folder does not.
    Database CreateDatabase(const QString& pfad, const QString& gebietsschema = dbLangGeneral, long optionen = 0);
    // 3024 file not found, 3044 folder not found, 3049 no database or damaged.
    // The connection "dBase III;" opens a folder of dBase tables, read only
    // (with "CP=850;" files without a language byte are CP850).
    Database OpenDatabase(const QString& pfad, bool exklusiv = false, bool nurLesen = false,
                          const QString& verbindung = {});
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int Transaktionstiefe() const;
    void Close();
    int DatabaseCount() const;
    Database Databases(int i) const;

    detail::WorkspaceKern* kern() const { return m_k.get(); }

private:
    detail::WorkspaceKern& k() const;
    std::shared_ptr<detail::WorkspaceKern> m_k;
};

// A hook the multi-station layer installs: called before a file is opened
// (may throw 3045/3356); the object it returns lives as long as the database
// stays open.
using OeffnungsHaken =
    std::function<std::shared_ptr<void>(const QString& pfad, bool exklusiv, bool nurLesen)>;

class DBEngine {
public:
    static Workspace Workspaces(int i = 0);  // 0: the default workspace
    static Workspace CreateWorkspace();      // an independent session (own connection)
    static Database OpenDatabase(const QString& pfad, bool exklusiv = false, bool nurLesen = false,
                                 const QString& verbindung = {}) {
        return Workspaces(0).OpenDatabase(pfad, exklusiv, nurLesen, verbindung);
    }
    static Database CreateDatabase(const QString& pfad, const QString& gebietsschema = dbLangGeneral,
                                   long optionen = 0) {
        return Workspaces(0).CreateDatabase(pfad, gebietsschema, optionen);
    }
    // dbRefreshCache: recordsets read their rows anew from the files.
    static void Idle(int aktion = 0);
    static const std::vector<DaoError>& Errors() { return FehlerListe(); }
    // How long a statement waits for another station's lock before it fails
    // with 3218 (applies to connections opened afterwards).
    static void SetBusyTimeout(int millisekunden);
    static int BusyTimeout();
    // Replaces the registration in the lock file beside every opened file
    // (exclusive open, record locks between stations); an empty hook
    // restores it.
    static void SetOeffnungsHaken(OeffnungsHaken haken);
    // The version of the engine underneath ("3.40.1").
    static QString Version();

    // Compacted copy of a closed file (see Wartung.h): the original stays
    // untouched until the copy is complete and checked.
    static void CompactDatabase(const QString& quelle, const QString& ziel, const QString& gebietsschema = {},
                                long optionen = 0);
    // Checks a closed file and salvages what can be read when it is damaged.
    static Reparaturbericht RepairDatabase(const QString& pfad);
};

}  // namespace dao
