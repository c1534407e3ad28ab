/*
 * Reads Jet and ACE databases through libmdb and can copy a table into SQLite. Opening checks the
 * file's signature and builds a catalogue of tables once; names are then resolved against that
 * catalogue. Each opened table gets a cloned libmdb handle, so several cursors can run side by
 * side. A cursor stands before its first row: Naechste fetches a row, and zeileLesen decodes it
 * from the page buffer into variants, with binary data kept in a parallel list. The copy uses the
 * same cursor and works inside a savepoint of the target connection. Failures are reported through
 * JetFehler.
 */
#include "platform/dao/fremd/FremdDatenbank.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dao/DaoError.h"
#include "platform/vb/Textvergleich.h"

namespace dao::fremd {

namespace {

// Row offsets on a data page carry two flag bits above the offset.
constexpr int kZeilenOffsetMaske = 0x1fff;

// Types without a counterpart are announced as long binary. The cases here, in feldGroesse and in
// zeileLesen belong together: a type changed in one needs a look at the others.
int jetTyp(int mdbTyp) {
    switch (mdbTyp) {
    case MDB_BOOL: return dbBoolean;
    case MDB_BYTE: return dbByte;
    case MDB_INT: return dbInteger;
    case MDB_LONGINT: return dbLong;
    case MDB_MONEY: return dbCurrency;
    case MDB_FLOAT: return dbSingle;
    case MDB_DOUBLE: return dbDouble;
    case MDB_DATETIME: return dbDate;
    case MDB_BINARY: return dbBinary;
    case MDB_TEXT: return dbText;
    case MDB_OLE: return dbLongBinary;
    case MDB_MEMO: return dbMemo;
    case MDB_REPID: return dbGUID;
    case MDB_NUMERIC: return dbDouble;  // Decimal: read as Double, the Variant has no Decimal
    default: return dbLongBinary;
    }
}

// Text sizes are in characters: a Jet 4 column of 100 bytes gives 50. Numeric counts 8 because
// jetTyp announces it as Double, and types without a fixed size, such as memo and OLE, give 0.
int feldGroesse(const MdbColumn* c, bool jet3) {
    switch (c->col_type) {
    case MDB_BOOL:
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 8;
    case MDB_TEXT: return jet3 ? c->col_size : c->col_size / 2;  // Jet 4 keeps two bytes a character
    case MDB_BINARY: return c->col_size;
    default: return 0;
    }
}

// Quotes inside the name are doubled, so a"b becomes "a""b" and the name cannot end the identifier
// early.
QString sqlName(const QString& name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// Currency is INTEGER because the copy stores its raw 64-bit integer, which stays exact. JETTEXT
// is not built into SQLite, so the target connection must have registered it before a table with a
// text column can be created.
const char* spaltenTyp(int jet) {
    switch (jet) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency: return "INTEGER";
    case dbSingle:
    case dbDouble:
    case dbDate: return "REAL";
    case dbText:
    case dbMemo:
    case dbGUID: return "TEXT COLLATE JETTEXT";
    default: return "BLOB";
    }
}

[[noreturn]] void nichtGefunden(const QString& tabelle) { JetFehler(3078, tabelle); }

// The cast restores the sign: the bytes FF FF give -1.
int16_t le16(const unsigned char* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
// The shifts are done unsigned, since a high byte of 0x80 or more would not fit a signed int.
int32_t le32(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
// Starts at the highest byte and shifts it up, so the result does not depend on the machine's byte
// order.
int64_t le64(const unsigned char* p) {
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
    return static_cast<int64_t>(w);
}

// The user objects of MSysObjects into mdb->catalog as libmdb's own catalogue
// read does, but without the property blobs: on a damaged blob libmdb's
// property parser never ends and eats memory, and no property is used here.
bool katalogLesen(MdbHandle* mdb) {
    // The handle may already carry a catalogue; it is released before the new array takes its
    // place.
    if (mdb->catalog) mdb_free_catalog(mdb);
    mdb->catalog = g_ptr_array_new();
    mdb->num_catalog = 0;
    // The catalogue cannot be looked up in itself, so the entry for MSysObjects is made by hand
    // with its fixed page 2. The table definition refers to this local, which must therefore
    // outlive it.
    MdbCatalogEntry msys{};
    msys.mdb = mdb;
    msys.object_type = MDB_TABLE;
    msys.table_pg = 2;
    std::strcpy(msys.object_name, "MSysObjects");
    MdbTableDef* t = mdb_read_table(&msys);
    if (!t) return false;
    // libmdb writes the values as text into the bound buffers, up to its bind size, so they must
    // not be smaller than that.
    const size_t groesse = std::max<size_t>(mdb->bind_size, MDB_BIND_SIZE) + 1;
    std::vector<char> id(groesse), name(groesse), typ(groesse), flags(groesse);
    char kId[] = "Id", kName[] = "Name", kTyp[] = "Type", kFlags[] = "Flags";
    const bool gebunden = mdb_read_columns(t) && mdb_bind_column_by_name(t, kId, id.data(), nullptr) != -1 &&
                          mdb_bind_column_by_name(t, kName, name.data(), nullptr) != -1 &&
                          mdb_bind_column_by_name(t, kTyp, typ.data(), nullptr) != -1;
    if (gebunden) {
        // Flags may be missing: its buffer then stays zeroed and every entry gets the flags 0.
        // Without Id, Name or Type the catalogue cannot be built.
        mdb_bind_column_by_name(t, kFlags, flags.data(), nullptr);
        mdb_rewind_table(t);
        while (mdb_fetch_row(t)) {
            if (std::atoi(typ.data()) != MDB_TABLE) continue;
            // Allocated with GLib because mdb_free_catalog releases the entries. The zeroing also
            // leaves the property pointer null.
            auto* e = g_new0(MdbCatalogEntry, 1);
            e->mdb = mdb;
            std::snprintf(e->object_name, sizeof e->object_name, "%s", name.data());
            e->object_type = MDB_TABLE;
            // The low 24 bits of the Id are the page of the table definition: 0x01000123 leads to
            // page 0x123.
            e->table_pg = static_cast<unsigned long>(std::atol(id.data()) & 0x00ffffff);
            e->flags = static_cast<int>(std::atol(flags.data()));
            g_ptr_array_add(mdb->catalog, e);
            ++mdb->num_catalog;
        }
    }
    mdb_free_tabledef(t);
    return gebunden;
}

}  // namespace

// Sole owner of the libmdb handle, which also carries the catalogue built by katalogLesen.
struct FremdDatenbank::Handle {
    MdbHandle* mdb = nullptr;
    ~Handle() {
        if (mdb) mdb_close(mdb);
    }
};

// Everything one open table needs from libmdb. It must stay at a fixed address, since the table
// definition keeps a pointer to eintrag; FremdTabelle therefore holds it through a pointer.
struct FremdTabelle::Cursor {
    MdbHandle* mdb = nullptr;  // a clone of its own: every cursor has its own page buffer
    MdbTableDef* tabelle = nullptr;
    MdbCatalogEntry eintrag{};  // the table definition points here
    bool jet3 = false;
    // libmdb reads OLE objects in chunks through the column's bound buffer.
    std::vector<std::vector<char>> olePuffer;
    // The table definition goes first because it still refers to the handle. The entry and the OLE
    // buffers are members and outlast both calls.
    ~Cursor() {
        if (tabelle) mdb_free_tabledef(tabelle);
        if (mdb) mdb_close(mdb);
    }
};

// The signature is 15 characters long and starts at byte 4. A shorter file yields fewer bytes and
// simply does not match.
bool IstJetDatei(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray kennung = f.read(19).mid(4);
    return kennung == "Standard Jet DB" || kennung == "Standard ACE DB";
}

// ---------------------------------------------------------------------------

std::unique_ptr<FremdDatenbank> FremdDatenbank::Oeffnen(const QString& pfad) {
    // A missing file is told apart (3024) from one that is not a readable Jet database (3049).
    if (!QFileInfo(pfad).isFile()) JetFehler(3024, pfad);
    if (!IstJetDatei(pfad)) JetFehler(3049, pfad);
    std::unique_ptr<FremdDatenbank> db(new FremdDatenbank);
    db->m_pfad = pfad;
    db->m_h = std::make_unique<Handle>();
    // Opened without the writable flag, so libmdb only reads.
    db->m_h->mdb = mdb_open(QFile::encodeName(pfad).constData(), MDB_NOFLAGS);
    if (!db->m_h->mdb || !katalogLesen(db->m_h->mdb)) JetFehler(3049, pfad);
    return db;
}

FremdDatenbank::~FremdDatenbank() = default;

void FremdDatenbank::SchreibenVerweigern() { JetFehler(3027); }

int FremdDatenbank::JetVersion() const {
    switch (m_h->mdb->f->jet_version) {
    case MDB_VER_JET3: return 3;
    case MDB_VER_JET4: return 4;
    case MDB_VER_ACCDB_2007: return 12;
    case MDB_VER_ACCDB_2010: return 14;
    case MDB_VER_ACCDB_2013: return 15;
    case MDB_VER_ACCDB_2016: return 16;
    // Any other version libmdb reports counts as 17.
    default: return 17;
    }
}

// Lists user tables only, in catalogue order. As TabellenName searches this list, system tables
// cannot be opened by name either.
QStringList FremdDatenbank::Tabellen() const {
    QStringList namen;
    MdbHandle* mdb = m_h->mdb;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) namen << QString::fromUtf8(e->object_name);
    }
    return namen;
}

// Compares by vb::TextSchluessel and returns the name as the file spells it, or an empty string if
// there is none. The first match wins.
QString FremdDatenbank::TabellenName(const QString& name) const {
    const QString schluessel = vb::TextSchluessel(name);
    for (const QString& t : Tabellen())
        if (vb::TextSchluessel(t) == schluessel) return t;
    return {};
}

// The cursor is returned before its first row: the fields are known, the values are Null until
// Naechste is called.
std::unique_ptr<FremdTabelle> FremdDatenbank::TabelleOeffnen(const QString& tabelle) const {
    const QString name = TabellenName(tabelle);
    if (name.isEmpty()) nichtGefunden(tabelle);
    std::unique_ptr<FremdTabelle> t(new FremdTabelle);
    t->m_name = name;
    t->m_c = std::make_unique<FremdTabelle::Cursor>();
    FremdTabelle::Cursor& c = *t->m_c;
    c.mdb = mdb_clone_handle(m_h->mdb);
    if (!c.mdb) JetFehler(3049, m_pfad);
    c.jet3 = IS_JET3(c.mdb);
    // By our own catalogue: libmdb's lookup by name reads its catalogue again.
    const QByteArray utf8 = name.toUtf8();
    for (unsigned int i = 0; i < m_h->mdb->num_catalog; ++i) {
        const auto* e = static_cast<const MdbCatalogEntry*>(g_ptr_array_index(m_h->mdb->catalog, i));
        if (e->object_type == MDB_TABLE && utf8 == e->object_name) {
            // The copied entry is pointed at the clone, so that pages are read into this cursor's
            // own buffer and not into that of the database handle.
            c.eintrag = *e;
            c.eintrag.mdb = c.mdb;
            c.eintrag.props = nullptr;
            c.tabelle = mdb_read_table(&c.eintrag);
            break;
        }
    }
    if (!c.tabelle || !mdb_read_columns(c.tabelle)) JetFehler(3049, m_pfad);
    for (unsigned int i = 0; i < c.tabelle->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(c.tabelle->columns, i));
        // Appended in column order, so that the index in m_felder is the column number zeileLesen
        // gets from libmdb.
        t->m_felder.push_back({QString::fromUtf8(col->name), jetTyp(col->col_type), feldGroesse(col, c.jet3)});
        if (col->col_type == MDB_OLE) {
            // Growing the outer vector moves the inner ones without moving their data, so
            // addresses bound earlier stay valid.
            c.olePuffer.emplace_back(MDB_BIND_SIZE * 64 + MDB_MEMO_OVERHEAD);
            // libmdb counts columns from 1 when binding.
            mdb_bind_column(c.tabelle, static_cast<int>(i) + 1, c.olePuffer.back().data(), nullptr);
        }
    }
    t->m_werte.assign(t->m_felder.size(), vb::Variant::Null());
    t->m_binaer.assign(t->m_felder.size(), QByteArray());
    mdb_rewind_table(c.tabelle);
    return t;
}

// Opens a cursor just for its description; no row is fetched.
std::vector<FeldInfo> FremdDatenbank::Felder(const QString& tabelle) const { return TabelleOeffnen(tabelle)->Felder(); }

// Creates the target table and fills it row by row with one prepared statement. An existing table
// of that name makes CREATE TABLE fail, and the copy with it.
std::vector<FeldInfo> FremdDatenbank::TabelleKopieren(sqlite3* ziel, const QString& tabelle,
                                                      const QString& zielTabelle, const QString& schema) const {
    // Opened before the target is touched, so an unknown table raises 3078 with nothing to undo.
    std::unique_ptr<FremdTabelle> t = TabelleOeffnen(tabelle);
    const std::vector<FeldInfo>& felder = t->Felder();
    const QString voll = sqlName(schema) + u'.' + sqlName(zielTabelle);
    QString anlegen = QStringLiteral("CREATE TABLE ") + voll + QStringLiteral(" (");
    QString einfuegen = QStringLiteral("INSERT INTO ") + voll + QStringLiteral(" VALUES (");
    for (size_t i = 0; i < felder.size(); ++i) {
        anlegen += (i ? QStringLiteral(", ") : QString()) + sqlName(felder[i].name) + u' ' +
                   QLatin1String(spaltenTyp(felder[i].typ));
        // One placeholder per field, for two fields "VALUES (?, ?)". There is no column list, so
        // the order must be that of the CREATE TABLE statement.
        einfuegen += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    anlegen += u')';
    einfuegen += u')';

    auto ausfuehren = [ziel](const QString& sql) {
        return sqlite3_exec(ziel, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // A savepoint, so that the copy nests in a transaction of the caller and
    // leaves nothing behind when it fails.
    if (!ausfuehren(QStringLiteral("SAVEPOINT fremdkopie"))) JetFehler(3043);
    // Stays null if creating or preparing fails; sqlite3_finalize accepts that.
    sqlite3_stmt* st = nullptr;
    bool ok = ausfuehren(anlegen);
    if (ok) {
        const QByteArray sql = einfuegen.toUtf8();
        ok = sqlite3_prepare_v2(ziel, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK;
    }
    while (ok && t->Naechste()) {
        // A statement that has been stepped takes no new bindings until it is reset. Old bindings
        // need no clearing, since each pass binds every parameter.
        sqlite3_reset(st);
        for (size_t i = 0; i < felder.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            const vb::Variant& v = t->Wert(static_cast<int>(i));
            switch (v.typ()) {
            case vb::VarType::Boolean:
            case vb::VarType::Integer:
            case vb::VarType::Long: sqlite3_bind_int64(st, n, v.ganzWert()); break;
            // The raw integer, to match the INTEGER column from spaltenTyp; a Double could lose
            // digits.
            case vb::VarType::Currency: sqlite3_bind_int64(st, n, v.currencyWert().roh()); break;
            case vb::VarType::Single:
            case vb::VarType::Double:
            case vb::VarType::Date: sqlite3_bind_double(st, n, v.doubleWert()); break;
            case vb::VarType::String: {
                const QByteArray u = v.textWert().toUtf8();
                // SQLite has to take a copy, because u is gone before sqlite3_step runs.
                sqlite3_bind_text(st, n, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
                break;
            }
            // Null and binary fields both arrive here, since binary data leaves the variant Null.
            // A null byte array means Null; an empty one that is not null is stored as a blob of
            // length 0.
            default: {
                const QByteArray b = t->Binaer(static_cast<int>(i));
                if (b.isNull())
                    sqlite3_bind_null(st, n);
                else
                    sqlite3_bind_blob(st, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            }
            }
        }
        // The first row that cannot be inserted ends the loop and leads to the rollback below.
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    // Done before the savepoint is closed, so that no statement is still active at that point.
    sqlite3_finalize(st);
    if (!ok) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; only RELEASE removes it.
        // Both are needed to give the caller back the transaction as it was.
        ausfuehren(QStringLiteral("ROLLBACK TO fremdkopie"));
        ausfuehren(QStringLiteral("RELEASE fremdkopie"));
        JetFehler(3043);
    }
    if (!ausfuehren(QStringLiteral("RELEASE fremdkopie"))) JetFehler(3043);
    return felder;
}

// ---------------------------------------------------------------------------

FremdTabelle::~FremdTabelle() = default;

// Gives -1 for an unknown name, which Wert then turns into error 3265.
int FremdTabelle::FeldIndex(const QString& name) const {
    const QString s = vb::TextSchluessel(name);
    for (size_t i = 0; i < m_felder.size(); ++i)
        if (vb::TextSchluessel(m_felder[i].name) == s) return static_cast<int>(i);
    return -1;
}

// Back before the first row: the old values are dropped, and Naechste must be called before there
// is a row again.
void FremdTabelle::Anfang() {
    mdb_rewind_table(m_c->tabelle);
    m_werte.assign(m_felder.size(), vb::Variant::Null());
    m_binaer.assign(m_felder.size(), QByteArray());
}

bool FremdTabelle::Naechste() {
    // After the last row the values are reset to Null, so that the last row is not mistaken for a
    // current one.
    if (!mdb_fetch_row(m_c->tabelle)) {
        m_werte.assign(m_felder.size(), vb::Variant::Null());
        m_binaer.assign(m_felder.size(), QByteArray());
        return false;
    }
    zeileLesen();
    return true;
}

// The row just fetched is still in the page buffer: its null mask tells Null
// from "" (libmdb's text of a value does not), and the fixed-size values are
// read from their bytes, so that Currency and dates stay exact and dates
// outside libmdb's formatting range (year 9999, before 1900) come out right.
void FremdTabelle::zeileLesen() {
    // Relies on mdb_fetch_row having just succeeded on this cursor, and on no other page having
    // been loaded into its buffer since.
    Cursor& c = *m_c;
    MdbHandle* mdb = c.mdb;
    MdbTableDef* t = c.tabelle;
    int start = 0;
    size_t laenge = 0;
    // cur_row already points past the fetched row: after the first row of a page it is 1 and the
    // row wanted is 0. A 0 means that no row has been fetched.
    if (t->cur_row == 0 || mdb_find_row(mdb, static_cast<int>(t->cur_row) - 1, &start, &laenge) != 0)
        JetFehler(3049);
    // libmdb fills one field per column the table definition names, and a
    // damaged file may name more than Jet's 255.
    std::vector<MdbField> felder(std::max<size_t>(1, t->num_cols));
    // The mask removes the flag bits, so 0x4123 becomes offset 0x0123.
    const int anzahl = mdb_crack_row(t, start & kZeilenOffsetMaske, laenge, felder.data());
    if (anzahl < 0) JetFehler(3049);

    // Everything is cleared first because a row may hold fewer fields than the table has columns;
    // those left out must read as Null and not as the previous row's value.
    for (size_t i = 0; i < m_werte.size(); ++i) {
        m_werte[i] = vb::Variant::Null();
        m_binaer[i] = QByteArray();
    }
    for (int f = 0; f < anzahl && f < static_cast<int>(t->num_cols); ++f) {
        const MdbField& feld = felder[f];
        // Values are stored by the column number in the field, not by its position in the row, and
        // a number out of range is skipped.
        const int i = feld.colnum;
        if (i < 0 || i >= static_cast<int>(m_werte.size())) continue;
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        vb::Variant& w = m_werte[static_cast<size_t>(i)];
        // Must come before the test for Null: a Boolean has no Null here, a set null mark means
        // False.
        if (col->col_type == MDB_BOOL) {  // the null bit is the value
            w = vb::Variant(!feld.is_null);
            continue;
        }
        if (feld.is_null) continue;
        // A value reaching beyond the page is damage; libmdb would read past its buffer.
        if (feld.start < 0 || feld.siz < 0 || feld.start + feld.siz > static_cast<int>(sizeof mdb->pg_buf))
            JetFehler(3049);
        const unsigned char* p = mdb->pg_buf + feld.start;
        // A field shorter than its type needs is not decoded and stays Null.
        auto fest = [&](int bytes) { return feld.siz >= bytes; };
        switch (col->col_type) {
        case MDB_BYTE:
            // Widened to 16 bits so that values from 128 to 255 stay positive.
            if (fest(1)) w = vb::Variant(static_cast<int16_t>(p[0]));
            break;
        case MDB_INT:
            if (fest(2)) w = vb::Variant(le16(p));
            break;
        case MDB_LONGINT:
            if (fest(4)) w = vb::Variant(le32(p));
            break;
        case MDB_MONEY:
            if (fest(8)) w = vb::Variant(vb::Currency::ausRoh(le64(p)));
            break;
        case MDB_FLOAT:
            if (fest(4)) {
                // The bytes are put in order as an integer first and then copied bit by bit into
                // the float, which avoids both alignment and aliasing trouble.
                const int32_t bits = le32(p);
                float x;
                std::memcpy(&x, &bits, sizeof x);
                w = vb::Variant(x);
            }
            break;
        case MDB_DOUBLE:
        case MDB_DATETIME:
            if (fest(8)) {
                const int64_t bits = le64(p);
                double x;
                std::memcpy(&x, &bits, sizeof x);
                // Dates are stored as plain doubles too; only the type of the variant differs.
                w = col->col_type == MDB_DATETIME ? vb::Variant::Datum(x) : vb::Variant(x);
            }
            break;
        case MDB_NUMERIC: {
            // libmdb supplies the decimal number as text with the column's scale applied. Text
            // that does not parse leaves the value Null.
            char* text = mdb_numeric_to_string(mdb, feld.start, col->col_scale, col->col_prec);
            if (text) {
                bool ok = false;
                const double x = QString::fromUtf8(text).toDouble(&ok);
                if (ok) w = vb::Variant(x);
                g_free(text);
            }
            break;
        }
        case MDB_TEXT:
        case MDB_MEMO:
        case MDB_REPID: {
            // libmdb converts into a buffer of its bind size: large enough
            // for the longest memo it may meet here (4 bytes a character).
            const size_t vorher = mdb->bind_size;
            if (col->col_type == MDB_MEMO && feld.siz >= 4) {
                // With the top bit set the field's own size bounds the text, otherwise the low 24
                // bits are taken as its length. A length of 5000 asks for a buffer of 5000 * 4 +
                // 16 = 20016 bytes.
                const uint32_t kopf = static_cast<uint32_t>(le32(p));
                const size_t zeichen = (kopf & 0x80000000u) ? static_cast<size_t>(feld.siz) : (kopf & 0x00ffffffu);
                mdb->bind_size = std::max<size_t>(vorher, zeichen * 4 + 16);
            }
            char* text = mdb_col_to_string(mdb, mdb->pg_buf, feld.start, col->col_type, feld.siz);
            // The enlarged size is meant for this one conversion and is taken back before the next
            // field.
            mdb->bind_size = vorher;
            if (text) {
                w = vb::Variant(QString::fromUtf8(text));
                g_free(text);
            } else {
                // Null has been ruled out above, so a missing text is an empty string.
                w = vb::Variant(QString());
            }
            break;
        }
        case MDB_BINARY:
            // The bytes are copied, because the page buffer is reused for later rows.
            m_binaer[static_cast<size_t>(i)] = QByteArray(reinterpret_cast<const char*>(p), feld.siz);
            break;
        case MDB_OLE: {
            size_t groesse = 0;
            // Reads the object through the buffer TabelleOeffnen bound to this column; without
            // that binding there would be nowhere to put the chunks.
            void* daten = mdb_ole_read_full(mdb, col, &groesse);
            if (daten) {
                m_binaer[static_cast<size_t>(i)] = QByteArray(static_cast<const char*>(daten), static_cast<qsizetype>(groesse));
                // This memory comes from malloc, unlike the strings above, which belong to GLib.
                free(daten);
            }
            break;
        }
        default: break;
        }
    }
}

// The reference shows the current row only: the next Naechste or Anfang changes what it refers to.
// Binary and OLE fields always read as Null here; their content is in Binaer.
const vb::Variant& FremdTabelle::Wert(int feld) const {
    if (feld < 0 || feld >= static_cast<int>(m_werte.size())) JetFehler(3265);
    return m_werte[static_cast<size_t>(feld)];
}

const vb::Variant& FremdTabelle::Wert(const QString& feld) const { return Wert(FeldIndex(feld)); }

// A null byte array stands for Null, and also for a column that is neither binary nor OLE. An
// index out of range raises 3265, as in Wert.
QByteArray FremdTabelle::Binaer(int feld) const {
    if (feld < 0 || feld >= static_cast<int>(m_binaer.size())) JetFehler(3265);
    return m_binaer[static_cast<size_t>(feld)];
}

}  // namespace dao::fremd
