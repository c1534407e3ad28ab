#pragma once

#include <cstdint>

#include "platform/dao/Dao.h"

namespace dao {

// For a run that writes rows by SQL inside a transaction instead of through
// a recordset.

// BeginTrans for a transaction that is known to write: at the outermost
// level it begins as the writer at once (BEGIN IMMEDIATE), waiting within
// the lock wait while another station writes, so that it never fails with
// 3218 at its first write after it has read (a deferred transaction that
// read cannot wait for the lock there: both stations would wait on each
// other). Read-only work keeps BeginTrans and holds no write lock until it
// writes. Inner levels are savepoints as with BeginTrans.
void SchreibendBeginnen(Workspace& ws);

// Takes row rowid's record lock as a pessimistic Edit would, for a run that
// writes the row by SQL: false when another station or an edit in progress
// in this program holds it (nothing taken then). Inside a transaction the
// lock stays held to its end (for the last rows only, as every record lock
// released in a transaction), so that nobody begins to edit a row the run
// has written; outside one it is let go again at once.
bool ZeileSperren(const Database& db, const QString& tabelle, int64_t rowid);

// False when SQLite ended the workspace's transaction itself after an error
// (a full disk, an I/O error): what was written in it is gone, and the
// caller must stop and roll back rather than write on outside it.
bool TransaktionBesteht(const Workspace& ws);

}  // namespace dao
