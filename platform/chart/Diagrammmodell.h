#pragma once

// What a chart holds, apart from any drawing: the windows' builders set it
// through the control, their tests read it back here without pixels.

#include <QColor>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace ui {

// The value label of one data point.
struct Wertbeschriftung {
    int LocationType = 0;  // 0 none, 1 above the point, 2 below, 3 to 5 on the point
    QString ValueFormat;   // a mask of vb::Format; empty: the plain number
    double Schriftgroesse = 0;  // points; 0: the chart's own size
};

struct Diagrammzelle {
    std::optional<double> Betrag;  // none: the cell shows nothing
    Wertbeschriftung Beschriftung;
};

// Fill styles of the backdrop.
enum Fuellart : int { FuellungKeine = 0, FuellungFarbe = 1, FuellungVerlauf = 2 };

struct Diagrammmodell {
    static constexpr int ArtenAnzahl = 27;

    int Art = 1;  // the position in the kind list, 0 to 26
    QString Titel;
    double Titelschrift = 0;
    int Zeilen = 0;
    int Spalten = 0;
    int Zeile = 1;   // current row and column, 1-based
    int Spalte = 1;
    std::vector<QString> Zeilenbeschriftungen;
    std::vector<QString> Spaltenbeschriftungen;
    std::vector<Diagrammzelle> Zellen;  // row by row
    bool ReihenInZeilen = false;        // DataSeriesInRow: the rows are the series
    bool Legende = true;
    double Legendenschrift = 0;
    std::array<double, 4> Achsenschrift{};  // x, y, secondary y, z; the z axis is not drawn in 2-D
    double Elevation = 30;
    double Rotation = 60;
    bool AutoLayout = true;
    int Fuellstil = FuellungKeine;
    QColor Fuellfarbe = Qt::white;
    QColor Verlaufvon = Qt::white;
    QColor Verlaufbis = QColor(128, 128, 128);

    // Rows and columns count from 1; nullptr outside the counts.
    const Diagrammzelle* zelle(int zeile, int spalte) const;
    Diagrammzelle* zelle(int zeile, int spalte);
    std::optional<double> betrag(int zeile, int spalte) const;
    QString zeilenbeschriftung(int zeile) const;
    QString spaltenbeschriftung(int spalte) const;

    // New counts keep the cells that stay, new cells are empty.
    void groesseSetzen(int zeilen, int spalten);
};

}  // namespace ui
