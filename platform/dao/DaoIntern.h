#pragma once

// Inner workings of the engine, shared by its source files and by the later
// recordset kinds. Not for code outside platform/dao.

#include <sqlite3.h>

#include <QHash>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"

namespace dao::detail {

// Owns a prepared statement.
class Stmt {
public:
    Stmt() = default;
    explicit Stmt(sqlite3_stmt* s) : m_s(s) {}
    Stmt(Stmt&& o) noexcept : m_s(std::exchange(o.m_s, nullptr)) {}
    Stmt& operator=(Stmt&& o) noexcept {
        if (this != &o) { freigeben(); m_s = std::exchange(o.m_s, nullptr); }
        return *this;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { freigeben(); }
    void freigeben() { if (m_s) { sqlite3_finalize(m_s); m_s = nullptr; } }
    sqlite3_stmt* loslassen() { return std::exchange(m_s, nullptr); }
    sqlite3_stmt* get() const { return m_s; }
    explicit operator bool() const { return m_s != nullptr; }

private:
    sqlite3_stmt* m_s = nullptr;
};

// Resets a statement at the end of a scope: no read lock stays held between
// calls, or other stations could not commit.
struct Zuruecksetzer {
    sqlite3_stmt* s;
    ~Zuruecksetzer() { sqlite3_reset(s); }
};

// "name" with quotes doubled, as UTF-8.
QByteArray bezeichner(const QString& name);
// "alias"."name"
QByteArray qualifiziert(const QString& alias, const QString& name);
// Jet's rule for object names (3125 otherwise).
void namePruefen(const QString& name);

// Maps a SQLite result code to Jet's error and throws it.
[[noreturn]] void sqliteFehler(sqlite3* db, int rc, const QString& pfad = {});
// Steps a statement; true for a row, false when done; errors throw.
bool schritt(sqlite3* db, sqlite3_stmt* s);
// file: URI of a path (modus "ro", "rw", "rwc" or none); the path's bytes
// are percent-encoded, so "?" and "#" in a name cannot pass for parameters.
QByteArray dateiUri(const QString& kanonisch, const char* modus);
// What the engine registers on every connection of its own: the text
// collation and the Jet functions.
void verbindungEinrichten(sqlite3* h);

// ---- schema --------------------------------------------------------------

struct FeldMeta {
    QString name;
    int typ = dbText;
    long groesse = 0;
    long attribute = 0;  // as stored: dbAutoIncrField, dbVariableField
    bool leer = false;   // AllowZeroLength
    bool erforderlich = false;
    QString standard;    // DefaultValue expression
    bool zaehler() const { return (attribute & dbAutoIncrField) != 0; }
};
// Attributes as DAO reports them (fixed/variable and updatable bits added).
long daoAttribute(const FeldMeta& f);
// Size as DAO reports it: the byte size of a fixed type, the length of a Text.
long daoGroesse(const FeldMeta& f);
// SQLite column declaration of a field.
QByteArray spaltenDeklaration(const FeldMeta& f);

struct TabellenMeta;

struct IndexMeta {
    QString name;     // Jet's name
    QString sqlName;  // the SQLite index
    std::vector<int> spalten;
    std::vector<bool> absteigend;
    bool eindeutig = false;
    bool primaer = false;
    bool erforderlich = false;      // no Null in its fields (always with primaer)
    bool nullenIgnorieren = false;  // records with Null keys have no entry
    QString feldText(const TabellenMeta& t) const;
};

// One table as the engine sees it; immutable once built (recordsets keep
// the one they were opened with).
struct TabellenMeta {
    QString alias;
    QString name;
    QByteArray sqlName;  // "alias"."name"
    std::vector<FeldMeta> felder;
    std::vector<QByteArray> spaltenSql;  // quoted column names
    QHash<QString, int> nachName;
    QHash<QString, int> nachSchluessel;
    std::vector<IndexMeta> indizes;
    int zaehler = -1;
    int feld(const QString& n) const;   // -1 when missing
    int index(const QString& n) const;  // -1 when missing
};

class Verbindung;

// The tables of one schema (main or an attached alias), read lazily and
// dropped when SQLite's schema version moves.
class SchemaCache {
public:
    SchemaCache(Verbindung& v, QString alias) : m_v(v), m_alias(std::move(alias)) {}
    const std::vector<QString>& tabellen();
    // Canonical spelling of a table, "" when there is none.
    QString tabellenName(const QString& name);
    std::shared_ptr<const TabellenMeta> tabelle(const QString& name);
    void verwerfen();
    bool katalogVorhanden();
    const QString& alias() const { return m_alias; }

private:
    void pruefen();
    std::shared_ptr<const TabellenMeta> laden(const QString& name);

    Verbindung& m_v;
    QString m_alias;
    int64_t m_version = -1;
    bool m_geladen = false;
    bool m_katalog = false;
    std::vector<QString> m_namen;
    QHash<QString, QString> m_nachSchluessel;
    QHash<QString, std::shared_ptr<const TabellenMeta>> m_details;
    Stmt m_versionStmt;
};

// ---- connection ----------------------------------------------------------

class DatenbankKern;
class RecordsetKern;

// When a row was read: inside which write transaction, after how many own
// changes. While the transaction holding the write lock goes on and the
// connection has changed nothing, nobody can have changed the row since.
struct Lesestand {
    bool schreibend = false;
    uint64_t transaktion = 0;
    uint64_t generation = 0;
    int64_t aenderungen = 0;
    bool operator==(const Lesestand&) const = default;
};

// One sqlite3 connection: the workspace's session.
class Verbindung {
public:
    ~Verbindung();
    void oeffnen(const QString& uri, bool nurLesen);
    void schliessen();

    sqlite3* db = nullptr;
    int tiefe = 0;             // open BeginTrans levels
    uint64_t generation = 1;   // moves on rollback, schema change, refresh
    int naechsterAlias = 2;
    std::vector<std::weak_ptr<DatenbankKern>> datenbanken;
    std::vector<QString> abzuhaengen;  // closed inside a transaction
    std::map<QString, std::unique_ptr<SchemaCache>> schemata;
    QHash<QString, QString> fremdAliase;  // "path|ro" or "path|rw" -> alias

    QHash<QString, std::shared_ptr<uint64_t>> staende;  // per table: moves on every own change
    Stmt beginnSofort, festschreiben, zuruecknehmen;    // the write unit outside a transaction
    bool sofortBegonnen = false;  // the outermost level began as the writer (BEGIN IMMEDIATE)
    void schreibeinheitVorbereiten();
    std::vector<Stmt> sicherungspunkte, freigaben;      // SAVEPOINT / RELEASE dao_tN, index N - 1
    std::map<QByteArray, Stmt> behaltene;               // kept Anweisungen, by their text
    uint64_t transaktionen = 0;  // ended transactions (commit and rollback hooks)
    Lesestand lesestand(const QByteArray& schema) const;
    // True when a row read at stand is still as it was read.
    bool unveraendert(const Lesestand& stand, const QByteArray& schema) const {
        return stand.schreibend && lesestand(schema) == stand;
    }
    // Registrations whose record locks this transaction keeps until its end.
    std::vector<std::shared_ptr<mehrplatz::Anmeldung>> haltende;
    void sperrenHalten(const std::shared_ptr<mehrplatz::Anmeldung>& a);
    void gehalteneFreigeben();
    // Runs the level's SAVEPOINT (beginnen) or RELEASE, prepared once.
    void ebene(int n, bool beginnen);
    std::shared_ptr<uint64_t> tabellenStand(const QString& alias, const QString& tabelle);
    void ausfuehren(const char* sql);
    void ausfuehren(const QByteArray& sql) { ausfuehren(sql.constData()); }
    Stmt vorbereiten(const QByteArray& sql);
    SchemaCache& schema(const QString& alias);
    void schemaGeaendert(const QString& alias);
    // Detaches what was closed inside the transaction that just ended.
    void nachTransaktion();
    std::shared_ptr<DatenbankKern> datenbankMitPfad(const QString& kanonisch) const;
    bool hatOffeneDatenbank() const;
};

// Runs a schema change as one unit (savepoint), bumping the generation.
class Schemaaenderung {
public:
    Schemaaenderung(Verbindung& v, const QString& alias);
    ~Schemaaenderung();
    void fertig();

private:
    Verbindung& m_v;
    QString m_alias;
    bool m_fertig = false;
};

// Writing one row outside a transaction: the check that nobody changed it
// and the write form one unit, with the write lock taken first (BEGIN
// IMMEDIATE), so that no other station can slip in between. Inside a
// transaction the caller's transaction is the unit.
class Schreibeinheit {
public:
    explicit Schreibeinheit(Verbindung& v);
    ~Schreibeinheit();
    void fertig();

private:
    Verbindung& m_v;
    bool m_offen = false;
};

class WorkspaceKern;

class DatenbankKern : public std::enable_shared_from_this<DatenbankKern> {
public:
    ~DatenbankKern();
    std::shared_ptr<Verbindung> v;
    std::weak_ptr<WorkspaceKern> ws;
    QString alias;      // "main" or "daoN"
    QString pfad;       // as given
    QString kanonisch;  // absolute, for comparisons
    bool nurLesen = false;
    bool exklusiv = false;
    bool offen = true;
    std::shared_ptr<void> haken;
    // This station's registration in the file's lock file (record locks,
    // exclusive open); none while a hook of its own is installed.
    std::shared_ptr<mehrplatz::Anmeldung> anmeldung;
    bool fremd = false;  // a Jet file of another program, copied into memory
    QString dbaseOrdner;  // a folder of dBase tables, each copied into memory when first opened
    bool dbaseOem = false;
    int64_t betroffen = 0;
    std::vector<std::weak_ptr<RecordsetKern>> recordsets;

    void pruefeOffen() const;   // 3420 when closed
    void pruefeSchreibbar() const;  // 3027 when read-only
    // Closes with the database.
    void recordsetMerken(const std::shared_ptr<RecordsetKern>& rs);
    SchemaCache& schema() const { return v->schema(alias); }
    std::shared_ptr<const TabellenMeta> tabelle(const QString& name) const;  // 3078 when missing
    void schliessen();
    void katalogSicherstellen();
};

class WorkspaceKern : public std::enable_shared_from_this<WorkspaceKern> {
public:
    std::shared_ptr<Verbindung> v = std::make_shared<Verbindung>();
    std::shared_ptr<DatenbankKern> oeffnen(const QString& pfad, bool exklusiv, bool nurLesen, bool neu);
    // A Jet file of another program: its tables copied into memory with
    // their Jet types, read only from then on.
    std::shared_ptr<DatenbankKern> fremdOeffnen(const QString& kanonisch, const QString& pfad);
    // An empty database in memory, attached as a foreign one with its
    // catalogue (FremdOeffnen.cpp).
    std::shared_ptr<DatenbankKern> speicherAnhaengen(const QString& kanonisch, const QString& pfad);
    // A folder of dBase III tables (DbaseOeffnen.cpp).
    std::shared_ptr<DatenbankKern> dbaseOeffnen(const QString& ordner, const QString& pfad, const QString& verbindung);
};

// The table of a dBase folder that a name means, read in on first use; ""
// when the folder has no such file. 3049 when the file is damaged.
QString dbaseTabelle(DatenbankKern& d, const QString& name);

// ---- schema changes (Katalog.cpp) ----------------------------------------

struct NeuerIndex {
    QString name;
    QString feldText;
    bool eindeutig = false;
    bool primaer = false;
    bool erforderlich = false;
    bool nullenIgnorieren = false;
};

void tabelleAnlegen(DatenbankKern& db, const QString& name, const std::vector<FeldMeta>& felder,
                    const std::vector<NeuerIndex>& indizes);
void tabelleLoeschen(DatenbankKern& db, const QString& name);
void tabelleUmbenennen(DatenbankKern& db, const QString& alt, const QString& neu);
void feldAnfuegen(DatenbankKern& db, const QString& tabelle, const FeldMeta& feld);
void feldLoeschen(DatenbankKern& db, const QString& tabelle, const QString& feld);
void feldUmbenennen(DatenbankKern& db, const QString& tabelle, const QString& alt, const QString& neu);
// Writes the catalogue row of a field (AllowZeroLength, Required, DefaultValue).
void feldEigenschaftenSchreiben(DatenbankKern& db, const QString& tabelle, const FeldMeta& feld);
void indexAnlegen(DatenbankKern& db, const QString& tabelle, const NeuerIndex& index);
void indexLoeschen(DatenbankKern& db, const QString& tabelle, const QString& index);
// The time of the table's last design change; Null where the file keeps none.
Variant letzteEntwurfsaenderung(DatenbankKern& db, const QString& tabelle);
// Parses "+A;-B" against a table: column ordinals and descending flags (3265).
void indexFelderLesen(const QString& feldText, const std::vector<FeldMeta>& felder,
                      std::vector<int>& spalten, std::vector<bool>& absteigend);

// ---- values (Werte.cpp) --------------------------------------------------

// A stored value as SQLite returned it.
struct Zelle {
    int art = SQLITE_NULL;
    int64_t i = 0;
    double d = 0;
    uint32_t off = 0;
    uint32_t len = 0;
};

// Rows in index order, all cells in one array and all text in one buffer.
struct Stapel {
    int breite = 0;
    std::vector<int64_t> rowids;
    std::vector<Zelle> zellen;
    std::vector<char> geloescht;
    std::string bytes;

    int zeilen() const { return static_cast<int>(rowids.size()); }
    void leeren() { rowids.clear(); zellen.clear(); geloescht.clear(); bytes.clear(); }
    // Appends the row of s: column 0 rowid, 1..breite the fields (without
    // rowid: columns 0..breite-1, the row number stands for the rowid).
    void anhaengen(sqlite3_stmt* s, bool mitRowid = true);
    // Appends columns erste..erste+breite-1 of s; the row number stands for the rowid.
    void anhaengenAb(sqlite3_stmt* s, int erste);
    void zeileUebernehmen(const Stapel& q, int zeile);
    // Overwrites row zeile with the row of s (the old text stays as garbage).
    void ersetzen(int zeile, sqlite3_stmt* s);
    void umkehren();
    const Zelle& zelle(int zeile, int spalte) const { return zellen[static_cast<size_t>(zeile) * breite + spalte]; }
    const char* daten(const Zelle& z) const { return bytes.data() + z.off; }
};

// Whether two stored cells are the same (type and bytes, no collation).
bool zellenGleich(const Zelle& a, const char* da, const Zelle& b, const char* db);

// The stored values of one table row when an edit began; at the update the
// row is read again and compared, so a change by any writer (another
// station, an SQL statement) is noticed without a version column.
class Zeilenabgleich {
public:
    // Keeps row zeile of s (all fields of the table, as read just now).
    void merken(const Stapel& s, int zeile);
    // Reads the row now through lesen (SELECT rowid, fields ... WHERE rowid = ?1).
    void lesen(sqlite3* h, sqlite3_stmt* lesen, int64_t rowid, int breite);
    bool gemerkt() const { return m_gemerkt; }
    void vergessen() { m_gemerkt = false; m_stand.leeren(); }
    // 3167 when the row is gone, 3197 when it changed since.
    void pruefen(sqlite3* h, sqlite3_stmt* lesen) const;

private:
    Stapel m_stand;
    bool m_gemerkt = false;
};

// The Variant of a stored cell for a field of the given Jet type.
Variant zellenWert(const Zelle& z, const char* daten, int jetTyp);
Variant spaltenWert(sqlite3_stmt* s, int spalte, int jetTyp);
Variant natuerlicherWert(sqlite3_stmt* s, int spalte);
// Converts a value for a field of the given Jet type (6 overflow, 3421
// conversion error, 13 type mismatch); Empty becomes Null.
Variant umwandeln(const Variant& w, int jetTyp);
// Binds a value already converted for its Jet type, by the storage rules.
void bindeGespeichert(sqlite3_stmt* s, int pos, const Variant& w, int jetTyp);
// Binds by the Variant's own type.
void bindeNatuerlich(sqlite3_stmt* s, int pos, const Variant& w);
void bindeZelle(sqlite3_stmt* s, int pos, const Zelle& z, const char* daten);
// The value of a DefaultValue expression for a field, Null when none.
Variant standardWert(const FeldMeta& f);
// Text of a default given as a value ("-1", "\"abc\"").
QString standardAusdruck(const Variant& w);

// Today and now as OLE day numbers.
double heuteOle();
double jetztOle();

// ---- field and collection kernels ----------------------------------------

class FeldKern {
public:
    virtual ~FeldKern() = default;
    virtual FeldMeta meta() const = 0;
    virtual QString name() const { return meta().name; }
    virtual void setzeName(const QString& n);
    virtual void setzeTyp(int t);
    virtual void setzeGroesse(long g);
    virtual void setzeAttribute(long a);
    virtual void setzeLeer(bool ja);
    virtual void setzeErforderlich(bool ja);
    virtual void setzeStandard(const QString& s);
    virtual int ordinal() const { return -1; }
    virtual QString quellTabelle() const { return {}; }
    virtual QString quellFeld() const { return {}; }
    virtual Variant wert() const;
    virtual void setzeWert(const Variant& w);
};

// A field built by CreateField (or part of an index), then possibly
// appended to a table: from then on its properties go to the database.
class SchemaFeldKern : public FeldKern {
public:
    explicit SchemaFeldKern(FeldMeta m) : m_meta(std::move(m)) {}
    FeldMeta meta() const override;
    QString name() const override;
    void setzeName(const QString& n) override;
    void setzeTyp(int t) override;
    void setzeGroesse(long g) override;
    void setzeAttribute(long a) override;
    void setzeLeer(bool ja) override;
    void setzeErforderlich(bool ja) override;
    void setzeStandard(const QString& s) override;
    int ordinal() const override;
    QString quellTabelle() const override { return m_tabelle; }
    QString quellFeld() const override { return name(); }

    void anbinden(const std::shared_ptr<DatenbankKern>& db, const QString& tabelle);
    bool angebunden() const { return m_db != nullptr; }
    std::shared_ptr<TableDefKern> tableDef;  // the new table definition it was appended to
    bool indexFeld = false;
    bool absteigend = false;

private:
    const FeldMeta* live(std::shared_ptr<const TabellenMeta>& halter) const;
    FeldMeta m_meta;
    std::shared_ptr<DatenbankKern> m_db;
    QString m_tabelle;
};

class FelderQuelle {
public:
    virtual ~FelderQuelle() = default;
    virtual int anzahl() const = 0;
    virtual Field feld(int i) const = 0;
    virtual int suchen(const QString& name) const = 0;  // -1
    virtual void anfuegen(const Field& f);
    virtual void loeschen(const QString& name);
};

class IndexKern {
public:
    QString name;
    QString feldText;
    bool eindeutig = false;
    bool primaer = false;
    bool erforderlich = false;
    bool nullenIgnorieren = false;
    std::vector<std::shared_ptr<SchemaFeldKern>> felder;  // built with CreateField
    std::shared_ptr<DatenbankKern> db;                     // set once appended
    QString tabelle;
    QString aktuellerFeldText() const;
};

class IndizesQuelle {
public:
    virtual ~IndizesQuelle() = default;
    virtual int anzahl() const = 0;
    virtual Index index(int i) const = 0;
    virtual int suchen(const QString& name) const = 0;
    virtual void anfuegen(const Index& i) = 0;
    virtual void loeschen(const QString& name) = 0;
};

class TableDefKern : public std::enable_shared_from_this<TableDefKern> {
public:
    QString name;
    std::shared_ptr<DatenbankKern> db;  // the database it belongs to
    bool angehaengt = false;            // exists in the database
    std::vector<std::shared_ptr<SchemaFeldKern>> neueFelder;
    std::vector<std::shared_ptr<IndexKern>> neueIndizes;
    std::shared_ptr<const TabellenMeta> meta() const;  // live, angehaengt only
};

// ---- recordsets ------------------------------------------------------------

class RecordsetFeldKern;

enum class Suche { Erste, Letzte, Naechste, Vorige };

// The common part of every recordset kind: fields, the edit buffer, the
// rules of values. A kind supplies navigation and the current row.
class RecordsetKern : public std::enable_shared_from_this<RecordsetKern> {
public:
    virtual ~RecordsetKern();

    virtual int typ() const = 0;
    virtual QString name() const = 0;
    virtual bool aktualisierbar() const = 0;
    virtual void schliessen();

    virtual QString index() const { JetFehler(3251); }
    virtual void setzeIndex(const QString&) { JetFehler(3251); }
    virtual void seek(const QString&, const std::vector<Variant>&) { JetFehler(3251); }
    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    virtual void move(long zeilen);
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    virtual long recordCount() = 0;
    virtual Lesezeichen bookmark() = 0;
    virtual void setzeBookmark(const Lesezeichen& lz) = 0;

    virtual void addNew() = 0;
    virtual void edit() = 0;
    virtual void update() = 0;
    virtual void cancelUpdate();
    virtual void loeschen() = 0;

    // Value of field i of the current row (or of the edit buffer).
    virtual Variant wert(int i) = 0;
    virtual void setzeWert(int i, const Variant& w);

    // Further properties; the kinds that have them override.
    virtual long absolutePosition() { JetFehler(3251); }
    virtual void setzeAbsolutePosition(long) { JetFehler(3251); }
    virtual double percentPosition() { JetFehler(3251); }
    virtual void setzePercentPosition(double) { JetFehler(3251); }
    virtual bool bookmarkable() const { return true; }
    // An independent cursor over the same rows, sharing the bookmarks.
    virtual std::shared_ptr<RecordsetKern> klonen() { JetFehler(3251); }
    virtual void requery() { JetFehler(3251); }
    virtual void umordnen(long, const std::vector<Lesezeichen>&) { JetFehler(3251); }
    // FindFirst ... FindPrevious with a Jet criteria text.
    virtual void finden(Suche, const QString&) { JetFehler(3251); }
    // OpenRecordset on this recordset: its rows with filter and sortierung.
    virtual std::shared_ptr<RecordsetKern> oeffnen(int, long) { JetFehler(3251); }
    // Dynasets: MoveLast counts and reads only the end (EndeZuerst.h).
    virtual void endeZuerstSetzen(bool) {}
    QString filter;
    QString sortierung;

    // dbPessimistic or dbOptimistic.
    int sperrModus() const { return m_sperrModus; }
    void setzeSperrModus(int modus) { m_sperrModus = modus == dbOptimistic ? dbOptimistic : dbPessimistic; }

    int editModus() const { return m_editModus; }
    Lesezeichen zuletztGeaendert() const { return m_zuletzt; }
    bool noMatch() const { return m_noMatch; }
    bool offen() const { return m_offen; }
    bool kernOffen() const;    // its database is still open
    const std::shared_ptr<DatenbankKern>& datenbank() const { return m_db; }
    void pruefeOffen() const;  // 3420

    const std::vector<FeldMeta>& feldMeta() const { return m_felder; }
    int feldSuchen(const QString& name) const;
    Field feld(int i);
    QString quellTabelle() const { return m_quelle; }
    // Where field i comes from; empty for a computed column.
    virtual QString quellTabelleVon(int) const { return m_quelle; }
    virtual QString quellFeldVon(int i) const { return m_felder[static_cast<size_t>(i)].name; }

protected:
    void felderSetzen(std::vector<FeldMeta> felder, QString quelle);
    // Checks the buffer before it is written (3314, 3315, 3058).
    // primaer: per field, whether it belongs to the primary key.
    void pufferPruefen(const std::vector<char>& primaer) const;
    // Update's frame: checks the buffer, writes it as a new row or over the
    // edited one, then ends the edit and its lock.
    template <class Einfuegen, class Aendern>
    void pufferSchreiben(const std::vector<char>& primaer, Einfuegen einfuegen, Aendern aendern) {
        pruefeOffen();
        if (m_editModus == dbEditNone) JetFehler(3020);
        pufferPruefen(primaer);
        if (m_editModus == dbEditAdd)
            einfuegen();
        else
            aendern();
        sperreFreigeben();
        m_editModus = dbEditNone;
        m_puffer.clear();
        m_geaendert.clear();
    }

    // Edit: in pessimistic mode the row is locked for other stations until
    // Update, CancelUpdate, a move or Close (3260 while another holds it).
    void bearbeitungSperren(const QString& tabelle, int64_t rowid);
    // Update, inside the write unit: in optimistic mode the short lock of
    // saving (3186 while another station edits the row); held by the caller
    // until the row is written.
    mehrplatz::Satzsperre speichernSperren(const QString& tabelle, int64_t rowid);
    // Ends an edit's lock and its remembered row.
    void sperreFreigeben();

    int m_sperrModus = dbPessimistic;
    mehrplatz::Satzsperre m_sperre;
    Zeilenabgleich m_abgleich;

    std::shared_ptr<DatenbankKern> m_db;
    bool m_offen = true;
    bool m_noMatch = false;
    int m_editModus = dbEditNone;
    std::vector<Variant> m_puffer;
    std::vector<char> m_geaendert;
    Lesezeichen m_zuletzt;
    std::vector<FeldMeta> m_felder;
    QString m_quelle;

private:
    QHash<QString, int> m_nachName;
    QHash<QString, int> m_nachSchluessel;
    std::vector<std::shared_ptr<RecordsetFeldKern>> m_feldKerne;
};

class RecordsetFeldKern : public FeldKern {
public:
    RecordsetFeldKern(RecordsetKern* rs, int i) : rs(rs), i(i) {}
    FeldMeta meta() const override;
    int ordinal() const override { return i; }
    QString quellTabelle() const override;
    QString quellFeld() const override;
    Variant wert() const override;
    void setzeWert(const Variant& w) override;
    RecordsetKern* rs;  // cleared when the recordset goes
    int i;
};

std::shared_ptr<RecordsetKern> tabellenRecordsetOeffnen(const std::shared_ptr<DatenbankKern>& db,
                                                        const QString& tabelle, bool nurLesen, int typ = dbOpenTable);

// The Jet type of a result column, when the caller knows it (the SQL
// translator does). roh: a Currency column holds ten-thousandths; otherwise
// the value is the plain number.
struct AbfrageSpalte {
    int typ = dbText;
    bool roh = true;
    QString quelltabelle;
    QString quellfeld;
};

// A read-only snapshot of a query in final SQLite SQL: all rows are read at
// open, so no lock stays held. Column types come from spalten when given,
// else from the catalogue of the column's table, else from the values.
// A dynaset over a Jet SELECT (rows fetched lazily through a key set,
// updatable over one table or a join with a clear updatable side); a query
// without a key set (GROUP BY, DISTINCT, UNION, ...) becomes a read-only
// snapshot. optionen: dbReadOnly, dbSeeChanges.
std::shared_ptr<RecordsetKern> dynasetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QString& jetSql,
                                              long optionen);

// Values of a query's parameters with their Jet types, bound in storage form.
using Parameterwerte = std::vector<std::pair<Variant, int>>;
std::shared_ptr<RecordsetKern> abfrageRecordsetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QByteArray& sql,
                                                       int typ, const std::vector<AbfrageSpalte>* spalten = nullptr,
                                                       const Parameterwerte& werte = {});

// A Jet type for a column the catalogue does not know, from its declaration.
FeldMeta feldAusDeklaration(const QString& name, const QString& deklaration);

Lesezeichen lesezeichenAusRowid(int64_t rowid);
bool rowidAusLesezeichen(const Lesezeichen& lz, int64_t& rowid);

}  // namespace dao::detail
