/*
 * Takes a snapshot of one table row through SQLite and later tells whether the row still holds the
 * same values. Lesen builds the SELECT, keeps it together with the rowid and stores duplicates of
 * the column values. Pruefen and Unveraendert both go through vergleichen, which runs the kept
 * SELECT again and compares the two value lists by position. SQLite failures on either read leave
 * as DaoError.
 */
#include "platform/dao/mehrplatz/Zeilenstand.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/dao/DaoError.h"

namespace dao::mehrplatz {

namespace {

// Quotes a name as an SQL identifier by doubling inner quotes, since names cannot be bound as
// parameters: a"b becomes "a""b".
QString bezeichner(const QString& name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

[[noreturn]] void sqliteFehler(sqlite3* db) {
    throw DaoError(3043, QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace

void Zeilenstand::WertFrei::operator()(sqlite3_value* v) const { sqlite3_value_free(v); }

Zeilenstand::~Zeilenstand() = default;

// The storage class counts too: integer 1 and float 1.0 are different.
bool WerteGleich(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a);
    if (ta != sqlite3_value_type(b)) return false;
    switch (ta) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        // == lets 0.0 and -0.0 match although their bits differ; memcmp lets identical bit
        // patterns match whatever == says.
        return std::memcmp(&x, &y, sizeof x) == 0 || x == y;
    }
    case SQLITE_TEXT: {
        const unsigned char* x = sqlite3_value_text(a);
        const unsigned char* y = sqlite3_value_text(b);
        // The byte count is asked for after sqlite3_value_text, because that call may convert the
        // text to UTF-8 and so change its length.
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && std::memcmp(x, y, static_cast<size_t>(n)) == 0;
    }
    default: {
        const void* x = sqlite3_value_blob(a);
        const void* y = sqlite3_value_blob(b);
        const int n = sqlite3_value_bytes(a);
        // SQLite returns a null pointer for an empty blob, so memcmp is skipped at length 0.
        return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(x, y, static_cast<size_t>(n)) == 0);
    }
    }
}

std::vector<Zeilenstand::Wert> Zeilenstand::zeileLesen(sqlite3* db, const QString& sql, int64_t rowid, bool& gefunden) {
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &st, nullptr) != SQLITE_OK)
        sqliteFehler(db);
    // Finalizes the statement on every way out, including the throws below.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> halter(st, sqlite3_finalize);
    sqlite3_bind_int64(st, 1, rowid);
    std::vector<Wert> werte;
    const int rc = sqlite3_step(st);
    gefunden = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        werte.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // A column value is valid only until the statement steps on or is finalized, so the
            // snapshot needs its own duplicate.
            sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(st, i));
            if (!v) throw DaoError(7, QStringLiteral("Nicht genügend Speicher"));
            werte.emplace_back(v);
        }
    } else if (rc != SQLITE_DONE) {
        sqliteFehler(db);
    }
    return werte;
}

Zeilenstand Zeilenstand::Lesen(sqlite3* db, const QString& tabelle, int64_t rowid, const QString& schema) {
    Zeilenstand z;
    z.m_sql = QStringLiteral("SELECT * FROM ") + (schema.isEmpty() ? QString() : bezeichner(schema) + u'.') +
              bezeichner(tabelle) + QStringLiteral(" WHERE rowid = ?1");
    z.m_rowid = rowid;
    z.m_werte = zeileLesen(db, z.m_sql, rowid, z.m_vorhanden);
    z.m_gelesen = true;
    return z;
}

Zeilenstand::Befund Zeilenstand::vergleichen(sqlite3* db) const {
    bool gefunden = false;
    std::vector<Wert> jetzt = zeileLesen(db, m_sql, m_rowid, gefunden);
    // Comes first, so a row missing at both reads is reported as deleted, not as equal.
    if (!gefunden) return Befund::Geloescht;
    // SELECT * is prepared afresh, so a column added meanwhile shows up here, for example as 4
    // values against 3.
    if (!m_vorhanden || jetzt.size() != m_werte.size()) return Befund::Geaendert;
    for (size_t i = 0; i < jetzt.size(); ++i)
        if (!WerteGleich(jetzt[i].get(), m_werte[i].get())) return Befund::Geaendert;
    return Befund::Gleich;
}

void Zeilenstand::Pruefen(sqlite3* db) const {
    // A default-constructed object has no snapshot to compare and passes.
    if (!m_gelesen) return;
    switch (vergleichen(db)) {
    case Befund::Gleich: return;
    case Befund::Geloescht: JetFehler(3167);
    case Befund::Geaendert: JetFehler(3197);
    }
}

bool Zeilenstand::Unveraendert(sqlite3* db) const { return !m_gelesen || vergleichen(db) == Befund::Gleich; }

}  // namespace dao::mehrplatz
