#pragma once

#include "platform/dao/Dao.h"

// Indexes the journal queries rely on: each account column together with the
// voucher date ("Ausgangskonto", "Gegenkonto", "UStKonto"), and the journal
// window's order with both account columns and the amounts
// ("Journalfenster"); the date alone is served by the table's index
// "Belegdatum". JournalHistorie gets "LfdNr" (the booking, then its states
// in order) for the history of one booking. Created through the engine's
// index API when missing, so that the catalogue knows them; a database that
// cannot be changed (read only, another station holds it) is left as it is.
void JournalIndizesAnlegen(dao::Database& db);
// The same for the database in use, once per open database.
void JournalIndizesSicherstellen();

// One index of a table as JournalIndizesAnlegen makes them: created when
// missing, replaced when its fields differ, left out when a field is missing
// or the database cannot be changed. Not inside a transaction: a roll-back
// would take the index along.
void IndexSicherstellen(dao::Database& db, const QString& tabelle, const QString& name, const QString& felder);
