#pragma once

// The copy of the active client into a new client number: the new file in
// the current structure, completed with the fields the old one has beyond
// it, then every table's rows. The source is read as one committed state
// (a consistent copy taken first) while other stations keep saving; the new
// file is filled in one transaction and only then activated. On any failure
// the new file goes again and the source client stays active and open.

#include <QString>
#include <functional>

void MandantKopieren();

// Called after each table's rows are in (the table's name and its place,
// from 1); a test makes it throw to fail the copy there.
extern std::function<void(const QString& tabelle, int nummer)> MandantKopierenNachTabelle;
