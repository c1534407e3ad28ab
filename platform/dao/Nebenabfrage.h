#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"

namespace dao {

// A read-only Jet SELECT read on a connection of its own, in a thread of its
// own, while the program goes on with the database: a long total is read
// beside the program's own pass over the same rows instead of after it.
//
// The thread sees what was committed to the file when it reads. Whether
// that is still the state the caller works on is the caller's check after
// Ergebnis (the file's data_version and the own connection's changes, as
// before and after). Meant for sums and counts over fields: functions that
// read the program's settings (Format, Now) do not belong in it.
class Nebenabfrage {
public:
    using Zeilen = std::vector<std::vector<Variant>>;

    // Translates jetSql for db now (as Abfrage reads it: tables named with
    // db's schema) and starts reading. Not started where another connection
    // would not see what db's own sees: a database in memory or copied from
    // a foreign file, db's connection inside a transaction, a text that is
    // no plain SELECT or names other files.
    Nebenabfrage(const Database& db, const QString& jetSql);
    // Stops a read still running and waits for the thread.
    ~Nebenabfrage();
    Nebenabfrage(const Nebenabfrage&) = delete;
    Nebenabfrage& operator=(const Nebenabfrage&) = delete;

    bool gestartet() const;
    // Waits for the end of the read: the rows, each value as its column's
    // Jet type (as Abfrage gives it); nullopt when not started, when the
    // read failed (a lock held too long, a damaged file, a function error)
    // and on a second call.
    std::optional<Zeilen> Ergebnis();

private:
    struct Zustand;
    std::unique_ptr<Zustand> m_z;
};

}  // namespace dao
