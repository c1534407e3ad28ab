#pragma once

#include <cstdint>

#include "platform/dao/Dao.h"

namespace dao {

// What a database's file holds as seen from this program: the commits of
// other connections and stations (SQLite's data_version) and the changes
// made through the program's own connection. Equal before and after a read
// means the read saw one state of the file.
struct Dateistand {
    int64_t datenversion = -1, aenderungen = -1;
    bool operator==(const Dateistand&) const = default;
    bool gueltig() const { return datenversion >= 0; }
};

// The state now; invalid when db is closed, inside a transaction (what is
// read there may still be rolled back, which neither number shows) or when
// it cannot be read.
Dateistand DateistandLesen(const Database& db);

// SQLite's data_version of db's file alone, inside a transaction too; -1 when
// db is closed or it cannot be read.
int64_t Datenversion(const Database& db);

}  // namespace dao
