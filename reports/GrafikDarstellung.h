#pragma once

// How both chart windows present a chart through the chart control: the
// settings in their order, each step guarded (a setting the control does
// not take is skipped). Plain functions over the control, so that tests read
// back from its model what was set.

#include <QString>
#include <vector>

#include "platform/chart/Diagramm.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Variant.h"
#include "reports/Grafikvorgaben.h"

// Runs one step of a builder; a failure skips it.
template <class F>
void Grafikschritt(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// A switch of a chart window counts as on only at 1.
inline bool SchalterAn(int wert) { return wert == 1; }

// What one build reads of its window besides the figures.
struct Grafikdarstellung {
    int Art = 0;                 // the position in the kind list
    bool Label = false;          // row and column labels
    bool Legende = false;
    bool Werte = false;          // value labels
    double Schrift = 8;          // the program font's size
    QString Wertformat;          // Zahlenformate(0)
    Grafikvorgaben Vorgaben;
    bool Aufgebaut = false;      // backdrop and view only while false
};
// Font size and value format from the program options and the client.
void GrafikdarstellungVorbelegen(Grafikdarstellung& d);

// The content of one chart of the income and expense window: title, rows,
// columns, amounts (rows outer). A row without amounts leaves its cells empty.
struct Grafikinhalt {
    QString Titel;
    QStringList Zeilen;
    QStringList Spalten;
    std::vector<std::vector<vb::Variant>> Betraege;
};

// The single steps.
void GrafikSchriftenSetzen(ui::Diagramm& d, double schrift);
// The value label of a cell (series and point as the control counts them).
void GrafikWertbeschriftungSetzen(ui::Diagramm& d, int zeile, int spalte, const Grafikdarstellung& g);
void GrafikHintergrundSetzen(ui::Diagramm& d, const Grafikvorgaben& v);

// Steps 1 to 10 for one chart; column labels are set in the first row only.
void GrafikDarstellen(ui::Diagramm& d, const Grafikinhalt& inhalt, const Grafikdarstellung& g);

// The value chart: the table's row 0 holds the column labels, column 0 the
// row labels, the rest the amounts. Wertauswahl k > 0 draws table row k
// alone, 0 (or below) every row; the columns are the series.
void WerteGrafikAufbauen(ui::Diagramm& d, const ui::TabellenArray& Werte, const QString& Titel, int Wertauswahl,
                         const Grafikdarstellung& g);
