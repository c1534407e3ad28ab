/*
 * Turns figures and display settings into the control calls that draw a chart. GrafikDarstellen
 * builds from ready lists of rows, columns and amounts, WerteGrafikAufbauen from a table that
 * carries its own labels, and both share the steps for fonts, value labels and backdrop. Counts
 * are set before cells, because a cell is addressed through the control's current row and column.
 * Repainting is off while the settings run, and a setting that throws inside Grafikschritt does
 * not keep it from coming back on.
 */
#include "reports/GrafikDarstellung.h"

#include <algorithm>

#include "core/Mandant.h"
#include "platform/vb/Konvertierung.h"
#include "core/Optionen.h"

void GrafikdarstellungVorbelegen(Grafikdarstellung& d) {
    Grafikschritt([&] {
        const double p = Optionen().ProgrammSchrift.pointSizeF();
        // pointSizeF returns -1 for a font sized in pixels; d.Schrift then keeps the value it came
        // with, 8 in a fresh Grafikdarstellung.
        if (p > 0) d.Schrift = p;
    });
    Grafikschritt([&] { d.Wertformat = AktiverMandant().Zahlenformate[0]; });
}

// Sizes follow the program font: 8 points give a title of 12 and a legend of 6.4. Each axis has
// its own guard, so one that fails does not stop the rest.
void GrafikSchriftenSetzen(ui::Diagramm& d, double schrift) {
    Grafikschritt([&] { d.Title().VtFont().setSize(schrift * 1.5); });
    Grafikschritt([&] { d.Legend().VtFont().setSize(schrift * 0.8); });
    for (int achse = 0; achse <= 3; ++achse)
        Grafikschritt([&] { d.Plot().Axis(achse, 1).Labels(1).VtFont().setSize(schrift); });
}

void GrafikWertbeschriftungSetzen(ui::Diagramm& d, int zeile, int spalte, const Grafikdarstellung& g) {
    Grafikschritt([&] {
        // the series of a cell is its column, or its row when the rows are the series
        const bool zeilenReihen = d.DataSeriesInRow();
        // With columns as series, the cell in row 3, column 2 is point 3 of series 2; with rows as
        // series it is point 2 of series 3.
        ui::DiagrammWertbeschriftung l =
            d.Plot().SeriesCollection(zeilenReihen ? zeile : spalte).DataPoints(zeilenReihen ? spalte : zeile).DataPointLabel();
        l.setLocationType(g.Werte ? 1 : 0);
        if (g.Werte) l.setValueFormat(g.Wertformat);
        l.VtFont().setSize(g.Schrift);
    });
}

namespace {

// A label element of the table; Null and Empty give no text.
QString beschriftung(const vb::Variant& w) { return w.istNull() || w.istEmpty() ? QString() : vb::CStr(w); }

// Splits a packed colour lowest byte first: 0x0080FF is passed on as 255, 128, 0.
void farbeSetzen(ui::VtColor c, int32_t rgb) { c.Set(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

}  // namespace

void GrafikHintergrundSetzen(ui::Diagramm& d, const Grafikvorgaben& v) {
    Grafikschritt([&] {
        ui::DiagrammFill f = d.Backdrop().Fill();
        if (!v.Farbverlauf) {
            f.setStyle(ui::FuellungFarbe);
            farbeSetzen(f.Brush().FillColor(), v.Hintergrundfarbe);
        } else {
            f.setStyle(ui::FuellungVerlauf);
            farbeSetzen(f.Gradient().FromColor(), v.Hintergrundfarbe);
            farbeSetzen(f.Gradient().ToColor(), v.Verlaufsfarbe);
        }
    });
    Grafikschritt([&] { d.Plot().View3d().setElevation(v.Blickwinkel); });
    Grafikschritt([&] { d.Plot().View3d().setRotation(v.Rotation); });
    Grafikschritt([&] { d.Plot().setAutoLayout(true); });
}

// Leaves DataSeriesInRow as it finds it, so the orientation GrafikEA sets once for its fourth
// chart survives the builds.
void GrafikDarstellen(ui::Diagramm& d, const Grafikinhalt& inhalt, const Grafikdarstellung& g) {
    d.setRepaint(false);
    Grafikschritt([&] { d.setChartType(g.Art); });
    Grafikschritt([&] { d.setTitleText(inhalt.Titel); });
    const int zeilen = int(inhalt.Zeilen.size());
    const int spalten = int(inhalt.Spalten.size());
    Grafikschritt([&] { d.setRowCount(zeilen); });
    for (int r = 1; r <= zeilen; ++r)
        Grafikschritt([&] {
            d.setRow(r);
            d.setRowLabel(g.Label ? inhalt.Zeilen[r - 1] : QString());
        });
    Grafikschritt([&] { d.setColumnCount(spalten); });
    GrafikSchriftenSetzen(d, g.Schrift);
    for (int r = 1; r <= zeilen; ++r)
        for (int c = 1; c <= spalten; ++c) {
            Grafikschritt([&] {
                d.setRow(r);
                d.setColumn(c);
                // A missing amounts row becomes an empty vector and a short one yields an empty
                // Variant, so such cells overwrite what an earlier build left there.
                const auto& zeile = inhalt.Betraege.size() >= size_t(r) ? inhalt.Betraege[size_t(r - 1)]
                                                                         : std::vector<vb::Variant>{};
                d.setData(zeile.size() >= size_t(c) ? zeile[size_t(c - 1)] : vb::Variant());
                if (r == 1) d.setColumnLabel(g.Label ? inhalt.Spalten[c - 1] : QString());
            });
            GrafikWertbeschriftungSetzen(d, r, c, g);
        }
    Grafikschritt([&] { d.setShowLegend(g.Legende); });
    if (!g.Aufgebaut) GrafikHintergrundSetzen(d, g.Vorgaben);
    d.setRepaint(true);
}

void WerteGrafikAufbauen(ui::Diagramm& d, const ui::TabellenArray& Werte, const QString& Titel, int Wertauswahl,
                         const Grafikdarstellung& g) {
    d.setRepaint(false);
    Grafikschritt([&] { d.setChartType(g.Art); });
    Grafikschritt([&] { d.setTitleText(Titel); });
    const long R = Werte.UpperBound(1);
    const long C = Werte.UpperBound(2);
    const bool einzeln = Wertauswahl > 0;
    const int zeilen = einzeln ? 1 : int(std::max(0L, R));
    Grafikschritt([&] { d.setRowCount(zeilen); });
    Grafikschritt([&] { d.setDataSeriesInRow(false); });
    for (int i = 1; i <= zeilen; ++i) {
        // With Wertauswahl 2 the chart has a single row: i is 1 while t is 2, so chart row 1 takes
        // its label and amounts from table row 2.
        const long t = einzeln ? Wertauswahl : i;
        Grafikschritt([&] {
            d.setRow(i);
            d.setRowLabel(g.Label ? beschriftung(Werte.Value(t, 0)) : QString());
        });
        Grafikschritt([&] { d.setColumnCount(int(std::max(0L, C))); });
        GrafikSchriftenSetzen(d, g.Schrift);
        for (int c = 1; c <= C; ++c) {
            Grafikschritt([&] {
                d.setRow(i);
                d.setColumn(c);
                d.setData(Werte.Value(t, c));
            });
            // Uses the column selected in the step before. As a step of its own it still runs when
            // setting the amount failed.
            Grafikschritt([&] { d.setColumnLabel(g.Label ? beschriftung(Werte.Value(0, c)) : QString()); });
            GrafikWertbeschriftungSetzen(d, i, c, g);
        }
    }
    Grafikschritt([&] { d.setShowLegend(g.Legende); });
    if (!g.Aufgebaut) GrafikHintergrundSetzen(d, g.Vorgaben);
    d.setRepaint(true);
}
