#pragma once

// The continuous account sheet: all chosen accounts flattened into one table,
// one row per booking with the account's fields and figures, one marker row
// for an account without bookings, which the report output prints as the
// rows of a single list (grid mode).

#include <vector>

#include "platform/dao/Dao.h"

namespace ui {
class TDBGrid;
class TabellenArray;
}  // namespace ui

// The column types of the table, as the report output reads them.
namespace endlosspalte {
enum : int { Wahrheit = 1, Zahl = 3, Datum = 4, Betrag = 5, Text = 9 };
}

// Reads KontoblattBedingung, KontoblattSortierung, KontoblattVon and
// KontoblattBis of ReportEinstellung. False when the bookings of an account
// could not be read: the message is shown and the table keeps its columns
// but no rows, so that nothing half prints.
bool KontoblattEndlosAufbereiten(dao::Recordset& Konten, ui::TDBGrid& Grid, ui::TabellenArray& Tabelle, bool NurAuswahl,
                                 std::vector<dao::Lesezeichen>& Lesezeichen, bool NurBebuchteKonten,
                                 bool Monatsgruppierung);
