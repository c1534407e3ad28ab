#pragma once

#include <QString>
#include <functional>

#include "platform/ui/Grid.h"

// What the two grid wrappers (recordset and array) do alike with their grid.

// The help text of the current column: a search entry in the filter row,
// a data entry below it.
QString Spaltenhilfetext(ui::TDBGrid& grid);

// The tips of the row selectors and the corner cell. Returns the column
// whose head or footer tip is the caller's, or nullptr when the tip is given.
const ui::Column* Randzelltipp(ui::TDBGrid& grid, int ColIndex, long RowIndex, QString& CellTip,
                               ui::Style& TipStyle);

// The vertical scroll tip: the column's caption and the row's value.
void Blaettertipp(ui::TDBGrid& grid, int ColIndex, const ui::GridLesezeichen& Bookmark, int ScrollBar,
                  QString& ScrollTip);

// The keys that move between the filter row and the data and scroll
// sideways. zeileSpalteNeu: the owner's row/column change; vorDemBlaettern:
// what the owner does before a sideways scroll (may be empty).
void Gridtaste(ui::TDBGrid& grid, int& KeyCode, const std::function<void()>& zeileSpalteNeu,
               const std::function<void()>& vorDemBlaettern = {});
