#pragma once

// Column widths that keep their share of a grid's width when the window
// shows the grid at another size.

#include <QString>
#include <vector>

#include "platform/ui/Grid.h"

// erfassen True: every column's width as a share (per cent) of the grid
// width the layout was saved at (the stamp behind the first ";" of the
// first column's DefaultValue), one entry per column index; nothing when
// there is no stamp. False: applies the shares to the grid's present width,
// once; the list then holds a single entry 0 (a window tests
// breiten.size() > 1 to know whether an apply is pending).
void GridSpaltenAnpassen(ui::TDBGrid& grid, std::vector<float>& breiten, bool erfassen);

// Drops a window's filter: its filter text and every filter cell.
void GridSpaltenLeeren(QString& filterText, ui::TDBGrid& grid);

// The visible columns' widths as shares of the grid's present width
// (erfassen True; entry i from 1 for the i-th visible column, entry 0
// unused), or the shares applied to the present width (False). Hidden
// columns keep their widths; a visible column without a share keeps its.
void GridEinstellungAnwenden(ui::TDBGrid& grid, std::vector<float>& anteile, bool erfassen);

// Visible columns still at the grid's default width, as a list without a
// saved layout has them, widened to their heading and the text of the
// first rows; none beyond 40 % of the grid.
void SpaltenAufInhaltVerbreitern(ui::TDBGrid& grid, long zeilen = 30);
