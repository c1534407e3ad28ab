#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/dao/Dateistand.h"
#include "platform/dao/Nebenabfrage.h"
#include "platform/vb/Variant.h"

// The rows of read-only queries over one database, kept while its data stay
// as they were read: no transaction of another connection or station has
// been committed to its file since (SQLite's data_version) and no row has
// been changed through the program's own connection (total_changes). What
// is read inside a transaction is not kept. Sums
// over a long journal are then read once for the balances and the
// T-account panel instead of at every load or row change.
class Abfragespeicher {
public:
    using Zeilen = std::vector<std::vector<vb::Variant>>;

    explicit Abfragespeicher(size_t grenze = 64) : m_grenze(grenze) {}

    // The rows of the Jet query sql on db: those read before when its data
    // have not changed since, else read now. Throws as Abfrage does. The
    // reference holds until the next call.
    const Zeilen& Lesen(const dao::Database& db, const QString& sql);
    // Starts reading sql on a connection of its own when its rows are not
    // kept for db's present state, so that Lesen later takes them from
    // there instead of reading them then; they count only when db's state
    // is still the same after that read.
    void Vormerken(const dao::Database& db, const QString& sql);
    // A number that stays the same while what was read of db holds, so
    // that a caller can keep results of its own alongside; a change drops
    // the rows kept here too.
    long Stand(const dao::Database& db);
    void Leeren() {
        m_eintraege.clear();
        m_vorgemerkt.clear();
    }
    // Queries actually run since the start, here or beside (for tests and
    // the benchmark), and those of them read beside.
    long gelesen() const { return m_gelesen; }
    long nebenbeiGelesen() const { return m_nebenbei; }

private:
    using Datenstand = dao::Dateistand;

    size_t m_grenze;
    std::weak_ptr<dao::detail::DatenbankKern> m_kern;  // the database the rows are of
    Datenstand m_stand;
    long m_standnummer = 0;
    std::map<QString, Zeilen> m_eintraege;
    struct Vormerkung {
        long stand = 0;
        std::unique_ptr<dao::Nebenabfrage> abfrage;
    };
    std::map<QString, Vormerkung> m_vorgemerkt;
    Zeilen m_ungespeichert;  // the last rows read while the state was not known
    long m_gelesen = 0, m_nebenbei = 0;
};
