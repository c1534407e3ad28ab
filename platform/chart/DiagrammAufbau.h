#pragma once

// Builds a Qt chart from the chart's settings. Internal to the control.

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "platform/chart/Diagrammmodell.h"

class QAbstractSeries;
class QChart;
class QGraphicsSimpleTextItem;
class QPieSeries;
class QPieSlice;

namespace ui::diagrammintern {

// A text the control places itself: a value label at its data point, or
// the caption under a pie.
struct Marke {
    QString text;
    double groesse = 0;       // points; 0: the chart's font
    int lage = 1;             // LocationType
    QPointF wert;             // the point in the series' values
    QAbstractSeries* reihe = nullptr;
    QPieSlice* stueck = nullptr;   // a slice's label
    QPieSeries* torte = nullptr;   // a pie's caption (with stueck null)
    bool quer = false;        // horizontal bars: the label goes beyond the end
    bool negativ = false;
    QGraphicsSimpleTextItem* item = nullptr;
};

struct Aufbau {
    QChart* chart = nullptr;
    std::vector<Marke> marken;
};

// Builds into the chart given when it is of the right sort (polar or not),
// after clearing it; else into a new one, and the caller drops the old.
Aufbau aufbauen(const Diagrammmodell& m, QChart* bisher = nullptr);

// Gives the legend and the category labels the room Qt would otherwise cut
// them to ("W...", "M..."): a legend too wide for one line goes beside the
// plot, labels too wide for their category stand upright. Lays the chart
// out; true when something moved.
bool beschriftungenEinpassen(QChart* chart);

// Places the texts at their points after the chart has laid out its plot.
void markenPlatzieren(QChart* chart, std::vector<Marke>& marken);

}  // namespace ui::diagrammintern
