#pragma once

#include <cstdint>

#include "platform/dao/Dao.h"

namespace dao {

// For a run that writes rows by SQL inside a transaction instead of through
// a recordset.

// Whether row rowid of a table of db is held for editing, so that a
// recordset's Edit would be refused: by another station, or by an edit in
// progress in this program. One look at the lock file; nothing is taken.
// (A station that begins to edit the row after the look reads it before
// the run's commit, and its Update is refused as the row changed since.)
bool ZeileGesperrt(const Database& db, const QString& tabelle, int64_t rowid);

// False when SQLite ended the workspace's transaction itself after an error
// (a full disk, an I/O error): what was written in it is gone, and the
// caller must stop and roll back rather than write on outside it.
bool TransaktionBesteht(const Workspace& ws);

}  // namespace dao
