/*
 * Reads and changes the schema of one attached SQLite database while keeping the Jet view of it in
 * catalogue tables beside the data. SchemaCache answers lookups: it compares SQLite's schema
 * version, reloads the table names when that has moved, and builds a table's metadata on first use
 * from SQLite's columns and indexes, overlaid with the catalogue rows. The free functions that
 * alter the schema check their arguments against that cache first, then open a Schemaaenderung,
 * run the SQL, bring catalogue and design stamp into line, and end with fertig(). The order
 * matters, because a refused request must fail before anything is written.
 */
#include <QRegularExpression>
#include <algorithm>

#include "platform/dao/DaoIntern.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Textvergleich.h"

namespace dao::detail {

namespace {

bool istKatalogTabelle(const QString& n) {
    return n.compare(QLatin1String("MSysDaoFelder"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("MSysDaoIndizes"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("MSysDaoAbfragen"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("MSysDaoEigenschaften"), Qt::CaseInsensitive) == 0;
}

// Names hidden here never enter the cache's lists, so tabellen() does not show them and
// tabellenName() does not find them.
bool istVerborgen(const QString& n) {
    return n.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || istKatalogTabelle(n);
}

// SQL NULL comes out as an empty string: the column then has no text and a length of 0. The
// default value of a field relies on this when it is read back.
QString text(sqlite3_stmt* s, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is gone when this
// function returns and the statement runs only later.
void bindeText(sqlite3_stmt* s, int pos, const QString& t) {
    QByteArray u = t.toUtf8();
    sqlite3_bind_text(s, pos, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}


// Writes the whole catalogue row of one field. It serves new fields as well as
// feldEigenschaftenSchreiben, which is why it inserts with OR REPLACE. The table name must be
// spelt as in the schema, since laden() selects the rows with a plain comparison.
void katalogSchreiben(DatenbankKern& db, const QString& tabelle, const FeldMeta& f) {
    Stmt s = db.v->vorbereiten("INSERT OR REPLACE INTO " + bezeichner(db.alias) +
                               ".MSysDaoFelder(Tabelle, Feld, Typ, Groesse, Attribute, LeerErlaubt, Erforderlich,"
                               " Standardwert) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    bindeText(s.get(), 1, tabelle);
    bindeText(s.get(), 2, f.name);
    sqlite3_bind_int(s.get(), 3, f.typ);
    sqlite3_bind_int64(s.get(), 4, f.groesse);
    sqlite3_bind_int64(s.get(), 5, f.attribute);
    sqlite3_bind_int(s.get(), 6, f.leer ? 1 : 0);
    sqlite3_bind_int(s.get(), 7, f.erforderlich ? 1 : 0);
    // No default is stored as NULL and comes back from text() as an empty string.
    if (f.standard.isEmpty()) sqlite3_bind_null(s.get(), 8);
    else bindeText(s.get(), 8, f.standard);
    schritt(db.v->db, s.get());
}

// Runs one statement whose parameters are all text: the first value goes to ?1, the second to ?2
// and so on. A result row would be ignored.
void ausfuehrenMit(DatenbankKern& db, const QByteArray& sql, std::initializer_list<QString> werte) {
    Stmt s = db.v->vorbereiten(sql);
    int i = 1;
    for (const QString& w : werte) bindeText(s.get(), i++, w);
    schritt(db.v->db, s.get());
}

// The time of a table's last design change, kept as Jet keeps LastUpdated:
// a property "LastUpdated:" & table of the file's property catalogue, part
// of the change's own statement group, so a rollback takes it back.
QByteArray entwurfTabelle(const DatenbankKern& db) { return bezeichner(db.alias) + ".MSysDaoEigenschaften"; }
QString entwurfName(const QString& tabelle) { return QStringLiteral("LastUpdated:") + tabelle; }

// Creates the property table on demand, then inserts or overwrites the one row of this table; the
// ON CONFLICT clause needs the primary key on Name. Seventeen significant digits bring a double
// back unchanged, so noon of day 45000 is stored as 45000.5 and read as the same number.
void entwurfVermerken(DatenbankKern& db, const QString& tabelle) {
    db.v->ausfuehren("CREATE TABLE IF NOT EXISTS " + entwurfTabelle(db) + "(Name TEXT NOT NULL PRIMARY KEY, Wert TEXT NOT NULL)");
    ausfuehrenMit(db,
                  "INSERT INTO " + entwurfTabelle(db) + "(Name, Wert) VALUES(?1, ?2) "
                  "ON CONFLICT(Name) DO UPDATE SET Wert = excluded.Wert",
                  {entwurfName(tabelle), QString::number(vb::Now(), 'g', 17)});
}

// A file has no property table until something creates it, and preparing a statement against a
// missing table fails. Callers therefore ask here before they read or delete a stamp. The count
// always yields a row, 0 when the table is missing.
bool entwurfTabelleVorhanden(DatenbankKern& db) {
    Stmt s = db.v->vorbereiten("SELECT count(*) FROM " + bezeichner(db.alias) +
                               ".sqlite_master WHERE type = 'table' AND name = 'MSysDaoEigenschaften'");
    return schritt(db.v->db, s.get()) && sqlite3_column_int(s.get(), 0) > 0;
}

// The type codes have gaps: 13 and 14, for example, are no field types here and are refused.
bool feldTypGueltig(int typ) {
    switch (typ) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble:
    case dbDate: case dbBinary: case dbText: case dbLongBinary: case dbMemo: case dbGUID: return true;
    default: return false;
    }
}

// Checks a field's definition and returns a normalised copy, which is what gets declared and
// catalogued. A Text field of size 0 becomes 255, one of 300 fails with 3001. Binary keeps its
// size as given, and the remaining types have theirs set to 0, because daoGroesse derives it from
// the type.
FeldMeta feldVorbereiten(FeldMeta f) {
    namePruefen(f.name);
    if (!feldTypGueltig(f.typ)) JetFehler(3259);
    if (f.typ == dbText) {
        if (f.groesse <= 0) f.groesse = 255;
        if (f.groesse > 255) JetFehler(3001);
        f.attribute |= dbVariableField;
    } else if (f.typ != dbBinary) {
        f.groesse = 0;
    }
    // spaltenDeklaration turns a counter into an INTEGER PRIMARY KEY whatever its type says, so
    // only Long may be one.
    if (f.zaehler() && f.typ != dbLong) JetFehler(3259);
    return f;
}

// Finds a free SQLite name for an index. Jet index names need to be unique only within their
// table, SQLite's within the whole database, hence the table name in it. That alone is not enough:
// table A_B with index C and table A with index B_C both give ix_A_B_C, so the second becomes
// ix_A_B_C_2. The comparison ignores case because SQLite does so for its own names.
QString sqlIndexName(DatenbankKern& db, const QString& tabelle, const QString& index) {
    const QString basis = QStringLiteral("ix_%1_%2").arg(tabelle, index);
    Stmt s = db.v->vorbereiten("SELECT 1 FROM " + bezeichner(db.alias) + ".sqlite_master WHERE name = ?1 COLLATE NOCASE");
    for (int n = 1;; ++n) {
        QString kandidat = n == 1 ? basis : QStringLiteral("%1_%2").arg(basis).arg(n);
        // A statement that has been stepped must be reset before another value can be bound to it.
        sqlite3_reset(s.get());
        bindeText(s.get(), 1, kandidat);
        bool belegt = schritt(db.v->db, s.get());
        sqlite3_reset(s.get());
        if (!belegt) return kandidat;
    }
}

// Whether the file's index catalogue has the columns of Required and
// IgnoreNulls (files written before they existed have not).
bool indexSchalterSpalten(Verbindung& v, const QString& alias) {
    Stmt s = v.vorbereiten("SELECT count(*) FROM pragma_table_info('MSysDaoIndizes', ?1) WHERE name = 'NullenIgnorieren'");
    bindeText(s.get(), 1, alias);
    return schritt(v.db, s.get()) && sqlite3_column_int(s.get(), 0) > 0;
}

// Both columns are added together, so looking for one of them is enough. The default of 0 leaves
// the indexes already catalogued with both switches off, and SQLite demands such a default when it
// adds a NOT NULL column.
void indexSchalterSicherstellen(DatenbankKern& db) {
    if (indexSchalterSpalten(*db.v, db.alias)) return;
    const QByteArray t = bezeichner(db.alias) + ".MSysDaoIndizes";
    db.v->ausfuehren("ALTER TABLE " + t + " ADD COLUMN Erforderlich INTEGER NOT NULL DEFAULT 0");
    db.v->ausfuehren("ALTER TABLE " + t + " ADD COLUMN NullenIgnorieren INTEGER NOT NULL DEFAULT 0");
}

// Creates the SQLite index and its catalogue row without checking names or primaries; callers do
// that first and hold the Schemaaenderung around it. A field text of "+Name;-Datum" becomes an
// index on Name and Datum DESC.
void indexAnlegenIntern(DatenbankKern& db, const QString& tabelle, const std::vector<FeldMeta>& felder,
                        const NeuerIndex& ix) {
    std::vector<int> spalten;
    std::vector<bool> absteigend;
    indexFelderLesen(ix.feldText, felder, spalten, absteigend);
    const QString sqlName = sqlIndexName(db, tabelle, ix.name);
    QByteArray sql = "CREATE ";
    // A primary index is an ordinary unique index here. What makes it primary is the flag in the
    // catalogue, not a PRIMARY KEY of the table.
    if (ix.eindeutig || ix.primaer) sql += "UNIQUE ";
    sql += "INDEX " + qualifiziert(db.alias, sqlName) + " ON " + bezeichner(tabelle) + "(";
    for (size_t i = 0; i < spalten.size(); ++i) {
        if (i) sql += ", ";
        sql += bezeichner(felder[static_cast<size_t>(spalten[i])].name);
        if (absteigend[i]) sql += " DESC";
    }
    sql += ")";
    db.v->ausfuehren(sql);
    // The switch columns are added and named only when a switch is on. An index without them is
    // written with the short column list, which also fits a file that lacks those columns.
    const bool schalter = ix.erforderlich || ix.nullenIgnorieren;
    if (schalter) indexSchalterSicherstellen(db);
    Stmt s = db.v->vorbereiten("INSERT INTO " + bezeichner(db.alias) +
                               (schalter ? QByteArray(".MSysDaoIndizes(Tabelle, Name, SqlName, Primaer, Erforderlich, "
                                                      "NullenIgnorieren) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
                                         : QByteArray(".MSysDaoIndizes(Tabelle, Name, SqlName, Primaer) VALUES(?1, ?2, ?3, ?4)")));
    bindeText(s.get(), 1, tabelle);
    bindeText(s.get(), 2, ix.name);
    bindeText(s.get(), 3, sqlName);
    sqlite3_bind_int(s.get(), 4, ix.primaer ? 1 : 0);
    if (schalter) {
        sqlite3_bind_int(s.get(), 5, ix.erforderlich ? 1 : 0);
        sqlite3_bind_int(s.get(), 6, ix.nullenIgnorieren ? 1 : 0);
    }
    schritt(db.v->db, s.get());
}

// Refuses a name already in use, among the table's indexes or among those to be created with it
// (3284), and a second primary beside an existing one (3283). Two primaries within neu are not
// noticed here; tabelleAnlegen counts those itself.
void indexPruefen(const std::vector<IndexMeta>& vorhanden, const std::vector<NeuerIndex>& neu, const NeuerIndex& ix) {
    namePruefen(ix.name);
    const QString schluessel = vb::TextSchluessel(ix.name);
    bool primaer = ix.primaer;
    for (const auto& i : vorhanden) {
        if (vb::TextSchluessel(i.name) == schluessel) JetFehler(3284);
        if (i.primaer && primaer) JetFehler(3283);
    }
    for (const auto& i : neu) {
        // The entry under test is recognised by its address, so a caller that passes a list must
        // pass ix as a reference into that same list. A copy would collide with its own name.
        if (&i == &ix) continue;
        if (vb::TextSchluessel(i.name) == schluessel) JetFehler(3284);
    }
}

}  // namespace

// Derives a Jet type from the declared SQL type, for columns the catalogue does not describe. The
// first match wins: BIGINT gives Long, DATETIME gives Date, DECIMAL(10,2) gives Double,
// VARCHAR(40) gives Text of size 40. VARCHAR without a length, or no declaration at all, ends as
// Memo.
FeldMeta feldAusDeklaration(const QString& name, const QString& deklaration) {
    FeldMeta f;
    f.name = name;
    const QString d = deklaration.toUpper();
    // Takes the first number after an opening bracket, so "(10,2)" yields 10.
    static const QRegularExpression groesse(QStringLiteral("\\((\\d+)"));
    if (d.contains(QLatin1String("BOOL")) || d == QLatin1String("BIT")) f.typ = dbBoolean;
    else if (d.contains(QLatin1String("CURRENCY")) || d.contains(QLatin1String("MONEY"))) f.typ = dbCurrency;
    else if (d.contains(QLatin1String("INT"))) f.typ = dbLong;
    else if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) f.typ = dbDate;
    else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
             d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC"))) f.typ = dbDouble;
    else if (d.contains(QLatin1String("BLOB"))) f.typ = dbLongBinary;
    else if (d.contains(QLatin1String("CHAR")) && groesse.match(d).hasMatch()) {
        f.typ = dbText;
        f.groesse = groesse.match(d).captured(1).toLong();
        f.attribute = dbVariableField;
    } else f.typ = dbMemo;
    f.leer = true;
    return f;
}

// ---- metadata helpers ------------------------------------------------------

long daoAttribute(const FeldMeta& f) {
    // Whatever the catalogue holds for fixed, variable and updatable is dropped and worked out
    // anew from the type. A Text field thus reports variable and updatable, a counter fixed and
    // not updatable.
    long a = f.attribute & ~(dbFixedField | dbVariableField | dbUpdatableField);
    switch (f.typ) {
    case dbText: case dbMemo: case dbLongBinary: case dbBinary: a |= dbVariableField; break;
    default: a |= dbFixedField; break;
    }
    if (!f.zaehler()) a |= dbUpdatableField;
    return a;
}

// The size in bytes that DAO reports, fixed by the type except for Text and Binary, which carry
// their own. Memo and LongBinary have no limit to report and give 0.
long daoGroesse(const FeldMeta& f) {
    switch (f.typ) {
    case dbBoolean: case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong: case dbSingle: return 4;
    case dbCurrency: case dbDouble: case dbDate: return 8;
    case dbGUID: return 16;
    case dbText: case dbBinary: return f.groesse;
    default: return 0;
    }
}

// The declaration is coarser than the Jet type: Boolean, Currency and Long all become INTEGER, and
// only the catalogue row tells them apart again. Required and default value are not declared
// either; they live in the catalogue alone. The text collation is part of the column, so indexes
// and comparisons on it follow Jet's order.
QByteArray spaltenDeklaration(const FeldMeta& f) {
    QByteArray d = bezeichner(f.name) + ' ';
    // This makes the counter the table's primary key, so a table can have only one. With
    // AUTOINCREMENT SQLite does not hand out the number of a deleted row again.
    if (f.zaehler()) return d + "INTEGER PRIMARY KEY AUTOINCREMENT";
    switch (f.typ) {
    case dbText: case dbMemo: return d + "TEXT COLLATE " + JetTextKollation;
    case dbGUID: return d + "TEXT";
    case dbSingle: case dbDouble: case dbDate: return d + "REAL";
    case dbBinary: case dbLongBinary: return d + "BLOB";
    default: return d + "INTEGER";
    }
}

// The reverse of indexFelderLesen. The sign is always written, as in "+Name;-Datum", even where
// the index was created without one.
QString IndexMeta::feldText(const TabellenMeta& t) const {
    QStringList teile;
    for (size_t i = 0; i < spalten.size(); ++i)
        teile << (absteigend[i] ? u'-' : u'+') + t.felder[static_cast<size_t>(spalten[i])].name;
    return teile.join(u';');
}

// Tries the exact spelling first, which avoids computing a key in the usual case, then the
// comparison key. Returns the position in felder, or -1.
int TabellenMeta::feld(const QString& n) const {
    auto it = nachName.constFind(n);
    if (it != nachName.constEnd()) return it.value();
    return nachSchluessel.value(vb::TextSchluessel(n), -1);
}

int TabellenMeta::index(const QString& n) const {
    const QString s = vb::TextSchluessel(n);
    for (size_t i = 0; i < indizes.size(); ++i)
        if (vb::TextSchluessel(indizes[i].name) == s) return static_cast<int>(i);
    return -1;
}

// Splits a field text into positions in felder and directions, two lists of equal length. With the
// fields Nr and Datum, "[Nr]; -Datum" gives positions 0 and 1 and directions false and true. A
// missing sign means ascending, and empty parts are skipped, so a trailing semicolon does no harm.
// An unknown field fails with 3265, a text naming no field with 3264.
void indexFelderLesen(const QString& feldText, const std::vector<FeldMeta>& felder, std::vector<int>& spalten,
                      std::vector<bool>& absteigend) {
    spalten.clear();
    absteigend.clear();
    for (QString teil : feldText.split(u';')) {
        teil = teil.trimmed();
        if (teil.isEmpty()) continue;
        bool ab = false;
        if (teil.front() == u'+' || teil.front() == u'-') {
            ab = teil.front() == u'-';
            teil = teil.mid(1).trimmed();
        }
        if (teil.startsWith(u'[') && teil.endsWith(u']')) teil = teil.mid(1, teil.size() - 2);
        const QString s = vb::TextSchluessel(teil);
        int gefunden = -1;
        for (size_t i = 0; i < felder.size(); ++i)
            if (vb::TextSchluessel(felder[i].name) == s) gefunden = static_cast<int>(i);
        if (gefunden < 0) JetFehler(3265);
        spalten.push_back(gefunden);
        absteigend.push_back(ab);
    }
    if (spalten.empty()) JetFehler(3264);
}

// ---- SchemaCache ---------------------------------------------------------------

void SchemaCache::verwerfen() {
    // Clearing this flag makes the next pruefen() reload even if the schema version has not moved,
    // as after a write to catalogue rows alone. Metadata already handed out stays valid for its
    // holders, because they share ownership of it.
    m_geladen = false;
    m_namen.clear();
    m_nachSchluessel.clear();
    m_details.clear();
}

// Every lookup passes through here first. SQLite raises schema_version with each change of the
// schema, by other connections too, so comparing it shows whether the cached names and details are
// out of date. The statement is kept prepared because it runs so often.
void SchemaCache::pruefen() {
    if (!m_versionStmt) m_versionStmt = m_v.vorbereiten("PRAGMA " + bezeichner(m_alias) + ".schema_version");
    Zuruecksetzer z{m_versionStmt.get()};
    int64_t version = schritt(m_v.db, m_versionStmt.get()) ? sqlite3_column_int64(m_versionStmt.get(), 0) : 0;
    if (version != m_version) {
        verwerfen();
        m_version = version;
    }
    if (m_geladen) return;
    Stmt s = m_v.vorbereiten("SELECT name FROM " + bezeichner(m_alias) + ".sqlite_master WHERE type = 'table'");
    // verwerfen() leaves this flag alone, so it must be cleared before the names are read again.
    m_katalog = false;
    while (schritt(m_v.db, s.get())) {
        QString n = text(s.get(), 0);
        // This test must come before the hidden names are skipped, since the catalogue table is
        // itself one of them.
        if (n.compare(QLatin1String("MSysDaoFelder"), Qt::CaseInsensitive) == 0) m_katalog = true;
        if (istVerborgen(n)) continue;
        m_namen.push_back(n);
        m_nachSchluessel.insert(vb::TextSchluessel(n), n);
    }
    std::sort(m_namen.begin(), m_namen.end(), [](const QString& a, const QString& b) { return vb::TextVergleichen(a, b) < 0; });
    m_geladen = true;
}

// The reference points into the cache, and a later lookup may refill the list. Copy it before
// changing tables while walking it.
const std::vector<QString>& SchemaCache::tabellen() {
    pruefen();
    return m_namen;
}

bool SchemaCache::katalogVorhanden() {
    pruefen();
    return m_katalog;
}

// Returns the table's name as the schema spells it, or an empty string if there is no such table;
// callers use the empty result as the test for existence. One pair of square brackets around the
// name is ignored.
QString SchemaCache::tabellenName(const QString& name) {
    pruefen();
    if (name.isEmpty()) return {};
    QString n = name;
    if (n.startsWith(u'[') && n.endsWith(u']')) n = n.mid(1, n.size() - 2);
    return m_nachSchluessel.value(vb::TextSchluessel(n));
}

// Loads a table's details at the first request and keeps them until the cache is discarded.
// tabellenName() checks the schema version before m_details is consulted, so details from an older
// schema are not returned. An unknown table gives nullptr.
std::shared_ptr<const TabellenMeta> SchemaCache::tabelle(const QString& name) {
    const QString kanonisch = tabellenName(name);
    if (kanonisch.isEmpty()) return nullptr;
    auto it = m_details.constFind(kanonisch);
    if (it != m_details.constEnd()) return it.value();
    auto t = laden(kanonisch);
    m_details.insert(kanonisch, t);
    return t;
}

// Builds the metadata in two layers: SQLite decides which columns and indexes exist, the catalogue
// adds what SQLite cannot express. Catalogue rows without a counterpart in the schema have no
// effect. m_katalog must be current, which the lookup in tabelle() has seen to.
std::shared_ptr<const TabellenMeta> SchemaCache::laden(const QString& name) {
    auto t = std::make_shared<TabellenMeta>();
    t->alias = m_alias;
    t->name = name;
    t->sqlName = qualifiziert(m_alias, name);
    sqlite3* db = m_v.db;
    const QByteArray a = bezeichner(m_alias);

    // Runs parallel to felder: whether the column is declared exactly INTEGER and belongs to the
    // primary key, the form in which spaltenDeklaration writes counters.
    std::vector<bool> pkInteger;
    {
        // Ordering by cid keeps felder in column order, so the column numbers read for the indexes
        // below can serve as positions in it.
        Stmt s = m_v.vorbereiten("SELECT name, type, pk FROM pragma_table_info(?1, ?2) ORDER BY cid");
        bindeText(s.get(), 1, name);
        bindeText(s.get(), 2, m_alias);
        while (schritt(db, s.get())) {
            t->felder.push_back(feldAusDeklaration(text(s.get(), 0), text(s.get(), 1)));
            pkInteger.push_back(sqlite3_column_int(s.get(), 2) > 0 && text(s.get(), 1).toUpper() == QLatin1String("INTEGER"));
        }
    }
    auto schluesselSetzen = [&] {
        t->nachName.clear();
        t->nachSchluessel.clear();
        for (size_t i = 0; i < t->felder.size(); ++i) {
            t->nachName.insert(t->felder[i].name, static_cast<int>(i));
            t->nachSchluessel.insert(vb::TextSchluessel(t->felder[i].name), static_cast<int>(i));
        }
    };
    // The name tables must be filled before the catalogue is read, because t->feld() searches
    // them.
    schluesselSetzen();
    if (m_katalog) {
        Stmt s = m_v.vorbereiten("SELECT Feld, Typ, Groesse, Attribute, LeerErlaubt, Erforderlich, Standardwert FROM " + a +
                                 ".MSysDaoFelder WHERE Tabelle = ?1");
        bindeText(s.get(), 1, name);
        while (schritt(db, s.get())) {
            int i = t->feld(text(s.get(), 0));
            // A catalogue row for a column the table does not have is passed over.
            if (i < 0) continue;
            FeldMeta& f = t->felder[static_cast<size_t>(i)];
            f.typ = sqlite3_column_int(s.get(), 1);
            f.groesse = static_cast<long>(sqlite3_column_int64(s.get(), 2));
            f.attribute = static_cast<long>(sqlite3_column_int64(s.get(), 3));
            f.leer = sqlite3_column_int(s.get(), 4) != 0;
            f.erforderlich = sqlite3_column_int(s.get(), 5) != 0;
            f.standard = text(s.get(), 6);
        }
    }
    // The catalogue's word alone does not make a counter: the column must also be an INTEGER
    // primary key. Otherwise the flag is removed, so that zaehler and the field's attributes
    // agree.
    for (size_t i = 0; i < t->felder.size(); ++i) {
        if (t->felder[i].zaehler() && pkInteger[i]) t->zaehler = static_cast<int>(i);
        else t->felder[i].attribute &= ~dbAutoIncrField;
        t->spaltenSql.push_back(bezeichner(t->felder[i].name));
    }

    // Indexes: SQLite knows their columns; the catalogue their Jet names.
    struct Katalogindex {
        QString name;
        bool primaer = false, erforderlich = false, nullenIgnorieren = false;
    };
    QHash<QString, Katalogindex> jetNamen;  // sql name -> catalogue row
    // SQL names in the order of their catalogue rows, which decides the order of the finished
    // index list.
    std::vector<QString> katalogReihenfolge;
    if (m_katalog) {
        // Without the switch columns two constant zeros take their place, so the column numbers
        // below hold for both layouts.
        const bool schalter = indexSchalterSpalten(m_v, m_alias);
        Stmt s = m_v.vorbereiten("SELECT SqlName, Name, Primaer" +
                                 QByteArray(schalter ? ", Erforderlich, NullenIgnorieren" : ", 0, 0") + " FROM " + a +
                                 ".MSysDaoIndizes WHERE Tabelle = ?1 ORDER BY rowid");
        bindeText(s.get(), 1, name);
        while (schritt(db, s.get())) {
            jetNamen.insert(text(s.get(), 0), {text(s.get(), 1), sqlite3_column_int(s.get(), 2) != 0,
                                               sqlite3_column_int(s.get(), 3) != 0, sqlite3_column_int(s.get(), 4) != 0});
            katalogReihenfolge.push_back(text(s.get(), 0));
        }
    }
    std::vector<IndexMeta> gefunden;
    {
        Stmt s = m_v.vorbereiten("SELECT name, \"unique\" FROM pragma_index_list(?1, ?2)");
        Stmt x = m_v.vorbereiten("SELECT cid, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno");
        bindeText(s.get(), 1, name);
        bindeText(s.get(), 2, m_alias);
        while (schritt(db, s.get())) {
            IndexMeta ix;
            ix.sqlName = text(s.get(), 0);
            ix.eindeutig = sqlite3_column_int(s.get(), 1) != 0;
            auto j = jetNamen.constFind(ix.sqlName);
            // An index without a catalogue row, such as one SQLite made for a UNIQUE constraint,
            // appears under its SQLite name and not as primary.
            ix.name = j != jetNamen.constEnd() ? j->name : ix.sqlName;
            ix.primaer = j != jetNamen.constEnd() && j->primaer;
            // A primary index counts as required whatever its own switch says.
            ix.erforderlich = ix.primaer || (j != jetNamen.constEnd() && j->erforderlich);
            ix.nullenIgnorieren = j != jetNamen.constEnd() && j->nullenIgnorieren;
            sqlite3_reset(x.get());
            bindeText(x.get(), 1, ix.sqlName);
            bindeText(x.get(), 2, m_alias);
            bool ausdruck = false;
            while (schritt(db, x.get())) {
                int cid = sqlite3_column_int(x.get(), 0);
                // A negative number marks something other than a table column, such as an
                // expression. It has no position in felder, so the whole index is left out.
                if (cid < 0) { ausdruck = true; continue; }
                ix.spalten.push_back(cid);
                ix.absteigend.push_back(sqlite3_column_int(x.get(), 1) != 0);
            }
            sqlite3_reset(x.get());
            if (!ausdruck && !ix.spalten.empty()) gefunden.push_back(std::move(ix));
        }
    }
    // Uncatalogued indexes get a rank behind the last catalogued one. With a and b in the
    // catalogue and b, x, a found, the ranks are 1, 2 and 0 and the result is a, b, x. The stable
    // sort keeps SQLite's order among those that share the last rank.
    auto rang = [&](const IndexMeta& ix) {
        auto it = std::find(katalogReihenfolge.begin(), katalogReihenfolge.end(), ix.sqlName);
        return it == katalogReihenfolge.end() ? katalogReihenfolge.size() : static_cast<size_t>(it - katalogReihenfolge.begin());
    };
    std::stable_sort(gefunden.begin(), gefunden.end(), [&](const IndexMeta& x, const IndexMeta& y) { return rang(x) < rang(y); });
    t->indizes = std::move(gefunden);
    return t;
}

// ---- schema changes ------------------------------------------------------------------

void tabelleAnlegen(DatenbankKern& db, const QString& name, const std::vector<FeldMeta>& felderRoh,
                    const std::vector<NeuerIndex>& indizes) {
    // Everything that can be refused is checked up to the end of the index loop, before the first
    // write.
    db.pruefeSchreibbar();
    namePruefen(name);
    if (!db.schema().tabellenName(name).isEmpty()) JetFehler(3010, name);
    if (felderRoh.empty()) JetFehler(3264);
    std::vector<FeldMeta> felder;
    QSet<QString> namen;
    int zaehler = 0;
    for (const auto& f : felderRoh) {
        felder.push_back(feldVorbereiten(f));
        if (felder.back().zaehler()) ++zaehler;
        const QString s = vb::TextSchluessel(f.name);
        if (namen.contains(s)) JetFehler(3191, f.name);
        namen.insert(s);
    }
    // Each counter would be declared as the primary key, and SQLite allows only one per table.
    if (zaehler > 1) JetFehler(3259);
    int primaer = 0;
    for (const auto& ix : indizes) {
        // Passing the list itself lets indexPruefen recognise ix by its address. Primaries are
        // counted here because it looks for them only among existing indexes, and there are none
        // yet.
        indexPruefen({}, indizes, ix);
        if (ix.primaer && ++primaer > 1) JetFehler(3283);
        std::vector<int> sp;
        std::vector<bool> ab;
        // A trial run: the positions are thrown away, but an unknown field or an empty field text
        // fails now instead of after the table has been created.
        indexFelderLesen(ix.feldText, felder, sp, ab);
    }

    db.katalogSicherstellen();
    Schemaaenderung aenderung(*db.v, db.alias);
    QByteArray sql = "CREATE TABLE " + qualifiziert(db.alias, name) + "(";
    for (size_t i = 0; i < felder.size(); ++i) {
        if (i) sql += ", ";
        sql += spaltenDeklaration(felder[i]);
    }
    sql += ")";
    db.v->ausfuehren(sql);
    // Without these rows a Currency column would be read back as Long, since both are declared
    // INTEGER.
    for (const auto& f : felder) katalogSchreiben(db, name, f);
    for (const auto& ix : indizes) indexAnlegenIntern(db, name, felder, ix);
    entwurfVermerken(db, name);
    aenderung.fertig();
}

// SQLite drops the table's indexes along with it, but the catalogue rows and the stamp have to be
// deleted by hand. If they stayed, a later table of the same name would take over the old types.
void tabelleLoeschen(DatenbankKern& db, const QString& name) {
    db.pruefeSchreibbar();
    const QString kanonisch = db.schema().tabellenName(name);
    if (kanonisch.isEmpty()) JetFehler(3265);
    const bool katalog = db.schema().katalogVorhanden();
    Schemaaenderung aenderung(*db.v, db.alias);
    db.v->ausfuehren("DROP TABLE " + qualifiziert(db.alias, kanonisch));
    if (katalog) {
        ausfuehrenMit(db, "DELETE FROM " + bezeichner(db.alias) + ".MSysDaoFelder WHERE Tabelle = ?1", {kanonisch});
        ausfuehrenMit(db, "DELETE FROM " + bezeichner(db.alias) + ".MSysDaoIndizes WHERE Tabelle = ?1", {kanonisch});
    }
    if (entwurfTabelleVorhanden(db)) ausfuehrenMit(db, "DELETE FROM " + entwurfTabelle(db) + " WHERE Name = ?1", {entwurfName(kanonisch)});
    aenderung.fertig();
}

void tabelleUmbenennen(DatenbankKern& db, const QString& alt, const QString& neu) {
    db.pruefeSchreibbar();
    namePruefen(neu);
    const QString kanonisch = db.schema().tabellenName(alt);
    if (kanonisch.isEmpty()) JetFehler(3265);
    const QString vorhanden = db.schema().tabellenName(neu);
    // Finding the table itself under the new name is allowed, so a rename may change just the
    // spelling.
    if (!vorhanden.isEmpty() && vorhanden != kanonisch) JetFehler(3010, neu);
    const bool katalog = db.schema().katalogVorhanden();
    Schemaaenderung aenderung(*db.v, db.alias);
    db.v->ausfuehren("ALTER TABLE " + qualifiziert(db.alias, kanonisch) + " RENAME TO " + bezeichner(neu));
    if (katalog) {
        ausfuehrenMit(db, "UPDATE " + bezeichner(db.alias) + ".MSysDaoFelder SET Tabelle = ?2 WHERE Tabelle = ?1", {kanonisch, neu});
        // Only the table column changes. SQLite keeps the index names through a rename, so an
        // index ix_Alt_Nr keeps that name and SqlName still matches.
        ausfuehrenMit(db, "UPDATE " + bezeichner(db.alias) + ".MSysDaoIndizes SET Tabelle = ?2 WHERE Tabelle = ?1", {kanonisch, neu});
    }
    // The stamp is keyed by table name, so the old one is removed before a new one is written. In
    // this order it also works when both names are equal.
    if (entwurfTabelleVorhanden(db)) ausfuehrenMit(db, "DELETE FROM " + entwurfTabelle(db) + " WHERE Name = ?1", {entwurfName(kanonisch)});
    entwurfVermerken(db, neu);
    aenderung.fertig();
}

// The new column is declared without a default, so existing rows hold NULL in it, even if f
// carries a standard value.
void feldAnfuegen(DatenbankKern& db, const QString& tabelle, const FeldMeta& roh) {
    db.pruefeSchreibbar();
    auto t = db.tabelle(tabelle);
    FeldMeta f = feldVorbereiten(roh);
    if (t->feld(f.name) >= 0) JetFehler(3191, f.name);
    if (f.zaehler()) JetFehler(3219);  // a counter cannot be added to rows that exist
    db.katalogSicherstellen();
    Schemaaenderung aenderung(*db.v, db.alias);
    db.v->ausfuehren("ALTER TABLE " + t->sqlName + " ADD COLUMN " + spaltenDeklaration(f));
    katalogSchreiben(db, t->name, f);
    entwurfVermerken(db, t->name);
    aenderung.fertig();
}

// Refuses a field used by an index, the counter and the last remaining field, all with 3280,
// before SQLite is asked.
void feldLoeschen(DatenbankKern& db, const QString& tabelle, const QString& feld) {
    db.pruefeSchreibbar();
    auto t = db.tabelle(tabelle);
    int i = t->feld(feld);
    if (i < 0) JetFehler(3265);
    for (const auto& ix : t->indizes)
        if (std::find(ix.spalten.begin(), ix.spalten.end(), i) != ix.spalten.end()) JetFehler(3280);
    if (t->zaehler == i || t->felder.size() == 1) JetFehler(3280);
    const QString name = t->felder[static_cast<size_t>(i)].name;
    const bool katalog = db.schema().katalogVorhanden();
    Schemaaenderung aenderung(*db.v, db.alias);
    try {
        db.v->ausfuehren("ALTER TABLE " + t->sqlName + " DROP COLUMN " + bezeichner(name));
    } catch (const DaoError& e) {
        // SQLite may refuse for reasons the checks above cannot see, for example an index on an
        // expression, which laden() leaves out. Error 3000 is then reported as 3280; other errors
        // pass through unchanged.
        if (e.Nummer() == 3000) JetFehler(3280);
        throw;
    }
    if (katalog)
        ausfuehrenMit(db, "DELETE FROM " + bezeichner(db.alias) + ".MSysDaoFelder WHERE Tabelle = ?1 AND Feld = ?2", {t->name, name});
    entwurfVermerken(db, t->name);
    aenderung.fertig();
}

void feldUmbenennen(DatenbankKern& db, const QString& tabelle, const QString& alt, const QString& neu) {
    db.pruefeSchreibbar();
    namePruefen(neu);
    auto t = db.tabelle(tabelle);
    int i = t->feld(alt);
    if (i < 0) JetFehler(3265);
    int j = t->feld(neu);
    // Finding the same field under the new name is fine: that is a change of spelling only.
    if (j >= 0 && j != i) JetFehler(3191, neu);
    const QString name = t->felder[static_cast<size_t>(i)].name;
    if (name == neu) return;
    const bool katalog = db.schema().katalogVorhanden();
    Schemaaenderung aenderung(*db.v, db.alias);
    db.v->ausfuehren("ALTER TABLE " + t->sqlName + " RENAME COLUMN " + bezeichner(name) + " TO " + bezeichner(neu));
    // The index catalogue needs no update, as it holds no field names; laden() takes an index's
    // columns from SQLite.
    if (katalog)
        ausfuehrenMit(db, "UPDATE " + bezeichner(db.alias) + ".MSysDaoFelder SET Feld = ?3 WHERE Tabelle = ?1 AND Feld = ?2",
                      {t->name, name, neu});
    entwurfVermerken(db, t->name);
    aenderung.fertig();
}

// Changes the catalogue row only, the SQLite column stays as declared. The row is replaced as a
// whole and f is not run through feldVorbereiten, so the caller must pass a complete definition,
// with the name spelt as in the schema.
void feldEigenschaftenSchreiben(DatenbankKern& db, const QString& tabelle, const FeldMeta& f) {
    db.pruefeSchreibbar();
    auto t = db.tabelle(tabelle);
    if (t->feld(f.name) < 0) JetFehler(3265);
    db.katalogSicherstellen();
    Schemaaenderung aenderung(*db.v, db.alias);
    katalogSchreiben(db, t->name, f);
    entwurfVermerken(db, t->name);
    aenderung.fertig();
}

void indexAnlegen(DatenbankKern& db, const QString& tabelle, const NeuerIndex& ix) {
    db.pruefeSchreibbar();
    auto t = db.tabelle(tabelle);
    indexPruefen(t->indizes, {}, ix);
    std::vector<int> sp;
    std::vector<bool> ab;
    // A trial run as in tabelleAnlegen: it fails on a bad field text before the change begins.
    indexFelderLesen(ix.feldText, t->felder, sp, ab);
    db.katalogSicherstellen();
    Schemaaenderung aenderung(*db.v, db.alias);
    indexAnlegenIntern(db, t->name, t->felder, ix);
    entwurfVermerken(db, t->name);
    aenderung.fertig();
}

// The caller gives the Jet name, while SQLite and the delete from the catalogue need the SQL name,
// so the index is looked up in the metadata first.
void indexLoeschen(DatenbankKern& db, const QString& tabelle, const QString& index) {
    db.pruefeSchreibbar();
    auto t = db.tabelle(tabelle);
    int i = t->index(index);
    if (i < 0) JetFehler(3265);
    const IndexMeta& ix = t->indizes[static_cast<size_t>(i)];
    const bool katalog = db.schema().katalogVorhanden();
    Schemaaenderung aenderung(*db.v, db.alias);
    db.v->ausfuehren("DROP INDEX " + qualifiziert(db.alias, ix.sqlName));
    if (katalog)
        ausfuehrenMit(db, "DELETE FROM " + bezeichner(db.alias) + ".MSysDaoIndizes WHERE Tabelle = ?1 AND SqlName = ?2",
                      {t->name, ix.sqlName});
    entwurfVermerken(db, t->name);
    aenderung.fertig();
}

// Gives Null when the file has no property table, the table has no stamp, or the stored text is no
// number. The name is compared as passed, and stamps are written under the schema's spelling.
Variant letzteEntwurfsaenderung(DatenbankKern& db, const QString& tabelle) {
    if (!entwurfTabelleVorhanden(db)) return Variant::Null();
    Stmt s = db.v->vorbereiten("SELECT Wert FROM " + entwurfTabelle(db) + " WHERE Name = ?1");
    bindeText(s.get(), 1, entwurfName(tabelle));
    if (!schritt(db.v->db, s.get())) return Variant::Null();
    bool ok = false;
    const double datum = text(s.get(), 0).toDouble(&ok);
    return ok ? Variant::Datum(datum) : Variant::Null();
}

}  // namespace dao::detail
