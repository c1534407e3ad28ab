/*
 * Looks up cells and labels by row and column counted from 1, and resizes the grid. Cells lie row
 * by row in one vector, so the counts, the cells and both label vectors must change together, as
 * groesseSetzen does. Outside the counts a lookup yields nullptr, no amount or an empty string.
 */
#include "platform/chart/Diagrammmodell.h"

#include <algorithm>

namespace ui {

const Diagrammzelle* Diagrammmodell::zelle(int zeile, int spalte) const {
    if (zeile < 1 || zeile > Zeilen || spalte < 1 || spalte > Spalten) return nullptr;
    // With Spalten 4, row 2 and column 3 give index 1 * 4 + 2 = 6.
    return &Zellen[size_t(zeile - 1) * size_t(Spalten) + size_t(spalte - 1)];
}

Diagrammzelle* Diagrammmodell::zelle(int zeile, int spalte) {
    return const_cast<Diagrammzelle*>(std::as_const(*this).zelle(zeile, spalte));
}

std::optional<double> Diagrammmodell::betrag(int zeile, int spalte) const {
    const Diagrammzelle* z = zelle(zeile, spalte);
    return z ? z->Betrag : std::nullopt;
}

QString Diagrammmodell::zeilenbeschriftung(int zeile) const {
    return zeile >= 1 && zeile <= Zeilen ? Zeilenbeschriftungen[size_t(zeile - 1)] : QString();
}

QString Diagrammmodell::spaltenbeschriftung(int spalte) const {
    return spalte >= 1 && spalte <= Spalten ? Spaltenbeschriftungen[size_t(spalte - 1)] : QString();
}

void Diagrammmodell::groesseSetzen(int zeilen, int spalten) {
    zeilen = std::max(0, zeilen);
    spalten = std::max(0, spalten);
    if (zeilen == Zeilen && spalten == Spalten) return;
    std::vector<Diagrammzelle> neu(size_t(zeilen) * size_t(spalten));
    // zelle reckons with the old width, so the copy must come before Zellen and the counts change.
    for (int r = 1; r <= std::min(zeilen, Zeilen); ++r)
        for (int c = 1; c <= std::min(spalten, Spalten); ++c)
            neu[size_t(r - 1) * size_t(spalten) + size_t(c - 1)] = *zelle(r, c);
    Zellen = std::move(neu);
    Zeilen = zeilen;
    Spalten = spalten;
    Zeilenbeschriftungen.resize(size_t(zeilen));
    Spaltenbeschriftungen.resize(size_t(spalten));
    Zeile = std::clamp(Zeile, 1, std::max(1, Zeilen));
    Spalte = std::clamp(Spalte, 1, std::max(1, Spalten));
}

}  // namespace ui
