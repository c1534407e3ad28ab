#pragma once

#include <QString>

// Ends the work on the active client database: stores the client's working
// settings (voucher circuit, voucher mode, period, program version) into its
// settings table, then closes the global recordsets, the client database and
// the linked database. Every handle is released even when a step fails; the
// first failure is reported. Returns false when anything failed, so that
// callers that go on to replace or rebuild the file (compact, structure
// change, restore) can stop.
bool MandantSchliessen();

// The program version as stored under "VersionsInfo": major.minor.revision
// of the application's version ("13.1" gives "13.1.0").
QString ProgrammVersionsText();
