#pragma once

// How the 27 chart kinds of the kind list are drawn. Qt Charts has no 3-D
// kinds: each 3-D kind is drawn as the nearest 2-D one.

namespace ui {

enum class Darstellung {
    Balken,          // vertical bars, one set per series
    Querbalken,      // horizontal bars
    Linien,
    Flaechen,        // stacked areas
    Stufen,          // step lines
    Kombination,     // the first series as bars, the others as lines
    Torten,          // one pie per category, the series as slices
    Ring,            // the same as doughnuts
    Punkte,          // x and y from pairs of series
    Blasen,          // x, y and size from triples of series
    Polarlinien,     // the categories spread over the full circle
    Netz,            // radar: categories around the circle, closed lines
    HochTief,        // a range per category from its lowest to its highest amount
    Gantt,           // horizontal ranges from a start to an end series
};

// The drawing of a kind 0 to 26; any other kind is refused by the control.
Darstellung DiagrammDarstellung(int art);

}  // namespace ui
