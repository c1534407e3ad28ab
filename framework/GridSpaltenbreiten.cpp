/*
 * Converts column widths between absolute values and per cent of the grid width, so that a layout
 * captured at one size can be applied at another. Two functions do this in both directions with a
 * share list the caller keeps between the calls: one indexes all columns from 0, the other only
 * the visible ones from 1. The others clear the filter cells and widen columns still at the
 * default width.
 */
#include "framework/GridSpaltenbreiten.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "platform/ui/Masse.h"
#include "platform/vb/Konvertierung.h"

void GridSpaltenAnpassen(ui::TDBGrid& grid, std::vector<float>& breiten, bool erfassen) {
    try {
        const int n = grid.Columns().Count();
        if (erfassen) {
            if (n == 0) return;
            const QString wert = grid.Columns(0).DefaultValue();
            const int semikolon = wert.indexOf(QLatin1Char(';'));
            if (wert.isEmpty() || semikolon < 0) return;
            // With "x;8000" a column 2000 wide gets the share 25; applied to a grid 12000 wide it
            // becomes 3000.
            const double gespeichert = vb::Val(vb::Variant(wert.mid(semikolon + 1)));
            // The negated test refuses NaN as well as zero, since the division below needs a
            // positive width.
            if (!(gespeichert > 0)) return;
            breiten.assign(static_cast<size_t>(n), 0.0f);
            for (int i = 0; i < n; ++i)
                breiten[static_cast<size_t>(i)] = static_cast<float>(grid.Columns(i).Width() * 100.0 / gespeichert);
            return;
        }
        if (breiten.size() <= 1) return;
        const double jetzt = grid.Breite();
        for (int i = 0; i < n && i < static_cast<int>(breiten.size()); ++i)
            grid.Columns(i).setWidth(jetzt * breiten[static_cast<size_t>(i)] / 100.0);
        breiten.assign(1, 0.0f);
    } catch (...) {
    }
}

void GridSpaltenLeeren(QString& filterText, ui::TDBGrid& grid) {
    filterText.clear();
    try {
        for (int i = 0; i < grid.Columns().Count(); ++i) grid.Columns(i).setFilterText(QString());
    } catch (...) {
    }
}

void GridEinstellungAnwenden(ui::TDBGrid& grid, std::vector<float>& anteile, bool erfassen) {
    try {
        const double breite = grid.Breite();
        if (erfassen) {
            int sichtbar = 0;
            for (int i = 0; i < grid.Columns().Count(); ++i)
                if (grid.Columns(i).Visible()) ++sichtbar;
            // Sized before the width test, so a grid without a width still yields zero entries.
            anteile.assign(static_cast<size_t>(sichtbar) + 1, 0.0f);
            if (!(breite > 0)) return;
        }
        size_t k = 0;
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            ui::Column& s = grid.Columns(i);
            if (!s.Visible()) continue;
            // Hidden columns use up no entry: with A, hidden B and C, the share of C is entry 2.
            ++k;
            if (erfassen)
                anteile[k] = static_cast<float>(s.Width() / breite * 100.0);
            else if (k < anteile.size())
                s.setWidth(breite * anteile[k] / 100.0);
        }
    } catch (...) {
    }
}

void SpaltenAufInhaltVerbreitern(ui::TDBGrid& grid, long zeilen) {
    constexpr double vorgabe = 1200;  // a new column's width in twips
    const QFontMetrics fm(grid.font());
    // In pixels: a grid 600 wide caps a column at 240, and a narrow one still allows 80.
    const int hoechstens = std::max(80, grid.width() * 2 / 5);
    const long n = std::min(zeilen, grid.Zeilenzahl());
    for (int i = 0; i < grid.Columns().Count(); ++i) {
        ui::Column& s = grid.Columns(i);
        if (!s.Visible() || std::abs(s.Width() - vorgabe) > 0.5) continue;
        int noetig = 0;
        for (const QString& zeile : s.Caption().split(QStringLiteral("\r\n"))) noetig = std::max(noetig, fm.horizontalAdvance(zeile));
        for (long z = 0; z < n; ++z) noetig = std::max(noetig, fm.horizontalAdvance(grid.Zelltext(z, i)));
        const double twips = ui::PixelZuTwipsX(std::min(noetig + 12, hoechstens));
        if (twips > s.Width()) s.setWidth(twips);
    }
}
