#pragma once

#include <QString>

// Opens the active client's database (Datenverzeichnis & MandantDateiname)
// and makes it ready for work: closes the one still open, makes the daily
// safety copy when the option asks for it, opens the file shared, ensures
// the 18 tables, upgrades their structure, opens the settings recordset,
// the linked Morbek database of a direct link and the global recordsets on
// the accounts and account values.
//
// Returns false when the client database is not ready for work (it could
// not be opened, or a table or recordset it needs failed); the failure was
// reported to the user. A failed link is reported too, but the client
// database is still usable: the call then returns true with the link off.
bool MandantDatenbankOeffnen();

// Set when a client's file was refused because a newer release upgraded it
// (the user was told): nothing may take its place. MandantAktivieren clears
// it at its start, so after it the flag tells of that activation.
extern bool MandantWegenStrukturstandAbgelehnt;

// True while the direct link works on a database this program cannot write
// (a Jet file of another program, or a file without write access): the
// link reads bookings, accounts and account values, every change fails.
extern bool DirektDatenbankNurLesen;
// The message that refuses a change through such a link.
QString DirektNurLesenMeldung();
