#pragma once

// What the data-bound lists (combo and grid drop-down) do alike: their
// query, order, layout and rows.

#include <QString>

#include "platform/dao/Dao.h"
#include "platform/ui/Grid.h"

// The ORDER BY term of a column's field: only a field the recordset has,
// written so that no text from the layout file can become SQL. Empty when
// the field cannot sort; memo tells a memo field (which never sorts).
QString Sortierausdruck(const dao::Recordset& rs, const QString& feld, bool& memo);

// A click on a column head of a list: the same column again turns the
// direction, another column sorts by it; the heads show the order. False
// (nothing changed) when the column cannot sort.
bool NachSpalteSortieren(ui::GridColumns& spalten, int ColIndex, const dao::Recordset& rs, QString& sortFeld,
                         QString& sortRichtung);

namespace ui {
class Datensteuerung;
}

// The list's query: the SQL text narrowed by the caller's condition.
QString Listenabfrage(const QString& sql, const QString& bedingung);

// Opens the list's query in its order (client or direct database) into the
// data control; sql receives the text that was opened. A query the
// database refuses leaves the list as it was (false).
bool ListeOeffnen(ui::Datensteuerung& daten, bool direkt, const QString& abfrage, const QString& sortFeld,
                  const QString& sortRichtung, long optionen, int sperren, QString& sql);

// Loads the list's saved layout and its order. True when there is none
// yet (or it cannot be read): the caller sets up the columns.
bool ListenlayoutLaden(ui::TDBGrid& liste, const QString& layout, QString& sortFeld, QString& sortRichtung);

// The opened list loaded to its end, negative values in red; its row
// count (0 when closed or not countable).
long ListenzeilenLaden(ui::TDBGrid& liste, dao::Recordset& rs);
