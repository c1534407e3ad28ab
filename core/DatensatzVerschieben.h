#pragma once

#include <QString>

#include "platform/dao/Dao.h"

// Moves a record one place up or down in a list ordered by a number field,
// by exchanging its contents with those of its neighbour while each row
// keeps its number: to the user the two records swap their numbers.
//
// zeile is the bookmark of the record to move (the grid's current row; empty
// for the grid's new-record line). The neighbour is the previous (hoch) or
// next record in the recordset's order. The key field, and Belegnummer with
// belegnummerBehalten, stay with their rows; counter fields are never
// written. With vorlagen the key values are booking-template numbers, and
// the standing bookings (and, while the direct link is on, the linked
// database's split templates) that refer to the two numbers are exchanged
// as well.
//
// Both records and the renumbering are written in one transaction of the
// active client's workspace: any failure (a record another station holds,
// a rule of the table) leaves everything as it was. The recordset stays on
// the record it was on. Returns true when the records were exchanged; false
// (nothing changed, nothing shown) when there is no neighbour, the key is
// empty, or a step failed.
bool DatensatzVerschieben(dao::Recordset& rs, const dao::Lesezeichen& zeile, bool hoch, const QString& schluesselfeld,
                          bool vorlagen, bool belegnummerBehalten);
