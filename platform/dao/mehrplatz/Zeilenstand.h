#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace dao::mehrplatz {

// Optimistic locking: the stored values of one row as they were when the edit
// began. At the update the row is read again and compared value by value
// (type and bytes, no collation), so a change by any writer - another
// station's recordset, an SQL statement, an import - is noticed, and no hidden
// version column is needed in the client's tables.
class Zeilenstand {
public:
    Zeilenstand() = default;
    Zeilenstand(Zeilenstand&&) noexcept = default;
    Zeilenstand& operator=(Zeilenstand&&) noexcept = default;
    ~Zeilenstand();

    // Reads the row now. schema is "" for main or an attached alias.
    static Zeilenstand Lesen(sqlite3* db, const QString& tabelle, int64_t rowid, const QString& schema = {});

    bool Gelesen() const { return m_gelesen; }
    bool Vorhanden() const { return m_vorhanden; }
    int64_t RowId() const { return m_rowid; }

    // Call inside the transaction that writes the row, before writing it:
    // 3167 when the row has been deleted since, 3197 when it was changed.
    void Pruefen(sqlite3* db) const;
    // The same as a question.
    bool Unveraendert(sqlite3* db) const;

private:
    struct WertFrei {
        void operator()(sqlite3_value* v) const;
    };
    using Wert = std::unique_ptr<sqlite3_value, WertFrei>;

    enum class Befund { Gleich, Geloescht, Geaendert };
    Befund vergleichen(sqlite3* db) const;
    static std::vector<Wert> zeileLesen(sqlite3* db, const QString& sql, int64_t rowid, bool& gefunden);

    QString m_sql;
    int64_t m_rowid = 0;
    bool m_gelesen = false;
    bool m_vorhanden = false;
    std::vector<Wert> m_werte;
};

// Whether two stored values are the same (type and bytes).
bool WerteGleich(sqlite3_value* a, sqlite3_value* b);

}  // namespace dao::mehrplatz
