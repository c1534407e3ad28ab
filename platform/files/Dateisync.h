#pragma once

// Putting many written files on disk with one wait instead of one each,
// and a copy or second name that leaves the syncing to its caller.

#include <QString>

namespace dateien {

// Puts everything written to the file system that holds the folder on disk.
// errno of a failure (also a write error of some file there), 0 else.
int DateisystemSyncen(const QString& ordner);
// Puts the folder's entries (files renamed into it) on disk.
void OrdnerSyncen(const QString& ordner);
// Copies von into the new file nach (which must not exist) with von's mode
// and times, without syncing. errno of a failure, 0 else; on a failure
// nothing is left at nach.
int DateiKopieren(const QString& von, const QString& nach);
// A second name nach for the file von (nach must not exist): a hard link,
// where the file system has none between the two folders a copy as
// DateiKopieren makes it (kopiert then true; its data still to be synced).
// errno of a failure, 0 else.
int DateiVerknuepfen(const QString& von, const QString& nach, bool& kopiert);

}  // namespace dateien
