/*
 * Checks the chart control through its model, its Qt chart objects and its rendered picture. The
 * tests mostly fill a Diagramm from a Tabelle with fuellen(), which suspends repainting and
 * resumes it at the end, and then compare series, axes, label texts and pixels with what the table
 * should give. Rows, columns, series and points count from 1, and columns are the series unless
 * setDataSeriesInRow(true) is called. Bild() returns device pixels, so positions from the chart
 * have to be scaled before they are used on it.
 */
#include <gtest/gtest.h>

#include <QAbstractSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPolarChart>
#include <set>

#include "DiagrammTesthilfe.h"

using namespace ui;
using namespace diagrammtest;
using T = QAbstractSeries::SeriesType;

namespace {

// What one chart kind should turn into. The series types form a set, so several series of one type
// count once and their order does not matter.
struct Art {
    int art;
    Darstellung darstellung;
    std::set<T> typen;
    bool polar;
    // The default is one label for each cell of the standard table, 3 rows x 4 columns = 12. Where
    // only half of the columns carry labels, 6 remain.
    int beschriftungen = 12;  // pairs and triples label their y column only
};

}  // namespace

TEST(Diagramm, JedeArtAusEinerTabelle) {
    testApp();
    using D = Darstellung;
    const Art arten[] = {
        {0, D::Balken, {T::SeriesTypeBar}, false},
        {1, D::Balken, {T::SeriesTypeBar}, false},
        {2, D::Linien, {T::SeriesTypeLine}, false},
        {3, D::Linien, {T::SeriesTypeLine}, false},
        {4, D::Flaechen, {T::SeriesTypeArea}, false},
        {5, D::Flaechen, {T::SeriesTypeArea}, false},
        {6, D::Stufen, {T::SeriesTypeLine}, false},
        {7, D::Stufen, {T::SeriesTypeLine}, false},
        {8, D::Kombination, {T::SeriesTypeBar, T::SeriesTypeLine}, false},
        {9, D::Kombination, {T::SeriesTypeBar, T::SeriesTypeLine}, false},
        {10, D::Querbalken, {T::SeriesTypeHorizontalBar}, false},
        {11, D::Querbalken, {T::SeriesTypeHorizontalBar}, false},
        {12, D::Balken, {T::SeriesTypeBar}, false},
        {13, D::Torten, {T::SeriesTypePie}, false},
        {14, D::Torten, {T::SeriesTypePie}, false},
        {15, D::Ring, {T::SeriesTypePie}, false},
        {16, D::Punkte, {T::SeriesTypeScatter}, false, 6},
        {17, D::Polarlinien, {T::SeriesTypeLine}, true},
        {18, D::Netz, {T::SeriesTypeLine}, true},
        {19, D::Blasen, {T::SeriesTypeScatter}, false, 6},
        {20, D::HochTief, {T::SeriesTypeCandlestick, T::SeriesTypeScatter}, false},
        {21, D::Gantt, {T::SeriesTypeArea}, false},
        {22, D::Gantt, {T::SeriesTypeArea}, false},
        {23, D::Linien, {T::SeriesTypeLine}, false},
        {24, D::Linien, {T::SeriesTypeLine}, false},
        {25, D::Punkte, {T::SeriesTypeScatter}, false, 6},
        {26, D::Punkte, {T::SeriesTypeScatter}, false, 6},
    };
    // A kind added to the model without an entry above stops the test here, so the list has to
    // grow together with ArtenAnzahl.
    ASSERT_EQ(std::size(arten), size_t(Diagrammmodell::ArtenAnzahl));
    for (const Art& a : arten) {
        SCOPED_TRACE(a.art);
        Diagramm d;
        d.resize(640, 420);
        Tabelle t;
        t.art = a.art;
        fuellen(d, t);
        EXPECT_EQ(d.chartType(), a.art);
        EXPECT_EQ(d.darstellung(), a.darstellung);
        std::set<T> typen;
        for (QAbstractSeries* s : d.chart()->series()) typen.insert(s->type());
        EXPECT_EQ(typen, a.typen);
        // The cast gives null for a chart that is not polar, so this fails both for a missing
        // polar chart and for one that should not be there.
        EXPECT_EQ(qobject_cast<QPolarChart*>(d.chart()) != nullptr, a.polar);
        if (a.darstellung == D::Torten || a.darstellung == D::Ring) {
            EXPECT_EQ(d.chart()->series().size(), 3);  // one pie per row
            for (QAbstractSeries* s : d.chart()->series())
                EXPECT_EQ(static_cast<QPieSeries*>(s)->holeSize() > 0, a.darstellung == D::Ring);
        }
        const QImage bild = d.Bild();
        ablegen(bild, QStringLiteral("art%1").arg(a.art, 2, 10, QChar('0')));
        // The plot area of the chart scaled to the pixels of this picture. It must be worth
        // looking at, over 100 pixels each way, before its contents are judged.
        const QRect flaeche = plotflaeche(d, bild);
        ASSERT_GT(flaeche.width(), 100);
        ASSERT_GT(flaeche.height(), 100);
        // More than one pixel in a hundred must stand out from white: a plot area of 1000 x 600
        // needs over 6000. An empty plot would pass the type checks above but not this.
        EXPECT_GT(abweichend(bild, flaeche, Qt::white), flaeche.width() * flaeche.height() / 100);
        // The 3-D view is kept and read back, though nothing tilts.
        EXPECT_EQ(d.Plot().View3d().Elevation(), 30);
        EXPECT_EQ(d.Plot().View3d().Rotation(), 60);
        EXPECT_EQ(d.Wertbeschriftungstexte().size(), a.beschriftungen);
    }
}

// One control redrawn through every kind and back, pies of other counts
// among them, draws each as a fresh control does: nothing of the kind
// before stays behind (series, axes, edges of areas, legend entries).
TEST(Diagramm, NeuzeichnenAufEinemDiagrammWieFrisch) {
    testApp();
    Diagramm wieder;
    wieder.resize(640, 420);
    std::vector<std::pair<int, int>> folge;  // kind, columns
    // Three passes over the one control: all kinds upwards, a mixed run with other column counts,
    // then all kinds downwards. Each kind thus follows different neighbours, and pies shrink and
    // grow between 4, 6 and 3 columns.
    for (int a = 0; a < Diagrammmodell::ArtenAnzahl; ++a) folge.push_back({a, 4});
    for (int a : {14, 15, 13, 4, 14, 21, 5, 17, 14, 1}) folge.push_back({a, a == 14 ? 6 : 3});
    for (int a = Diagrammmodell::ArtenAnzahl - 1; a >= 0; --a) folge.push_back({a, 4});
    for (const auto& [art, spalten] : folge) {
        SCOPED_TRACE(QStringLiteral("Art %1, %2 Spalten").arg(art).arg(spalten).toStdString());
        Tabelle t;
        t.art = art;
        t.spalten = spalten;
        // The kind shifts each amount by 17, so values left over from the step before would show.
        // Cell (2, 1) is negative throughout: for kind 14 it is 2000 + 234 + 238 - 4000 = -1528.
        t.betrag = [art](int r, int c) { return vb::Variant(double(r * 1000 + c * 234 + art * 17 - (r == 2 && c == 1 ? 4000 : 0))); };
        fuellen(wieder, t);
        Diagramm frisch;
        frisch.resize(640, 420);
        fuellen(frisch, t);
        // ASSERT, as the loop below uses one index for both lists.
        ASSERT_EQ(wieder.chart()->series().size(), frisch.chart()->series().size());
        for (qsizetype i = 0; i < frisch.chart()->series().size(); ++i) {
            EXPECT_EQ(wieder.chart()->series()[i]->type(), frisch.chart()->series()[i]->type());
            EXPECT_EQ(wieder.chart()->series()[i]->attachedAxes().size(), frisch.chart()->series()[i]->attachedAxes().size());
        }
        EXPECT_EQ(wieder.chart()->axes().size(), frisch.chart()->axes().size());
        EXPECT_EQ(wieder.chart()->legend()->markers().size(), frisch.chart()->legend()->markers().size());
        // The search goes through all levels below the chart, so it also finds leftover objects
        // that are no longer listed as series, axis or legend marker.
        EXPECT_EQ(wieder.chart()->findChildren<QObject*>().size(), frisch.chart()->findChildren<QObject*>().size());
        EXPECT_EQ(wieder.Wertbeschriftungstexte(), frisch.Wertbeschriftungstexte());
        const QImage a = wieder.Bild(), b = frisch.Bild();
        ASSERT_EQ(a.size(), b.size());
        int anders = 0;
        // Every second pixel in both directions, a quarter of the picture. At 1280 x 840 that
        // makes 268800 samples, of which fewer than 1344, half a percent, may differ.
        for (int y = 0; y < a.height(); y += 2)
            for (int x = 0; x < a.width(); x += 2)
                if (a.pixel(x, y) != b.pixel(x, y)) ++anders;
        EXPECT_LT(anders, a.width() * a.height() / 4 / 200) << "Bildpunkte anders: " << anders;
    }
}

namespace {

// One edge case: vorbereiten changes the table before the chart is filled, pruefen looks at the
// result. As pruefen runs after the redraws are counted, it may change the chart and draw again.
struct Fall {
    const char* name;
    std::function<void(Tabelle&)> vorbereiten;
    std::function<void(Diagramm&)> pruefen;
};

QColor pixel(const QImage& bild, int x, int y) { return bild.pixelColor(x, y); }

// Each channel may be off by up to 11 on its own: red 244 passes for 255, red 243 does not.
bool nahe(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

}  // namespace

TEST(Diagramm, GrenzfaelleDerBuilder) {
    testApp();
    const Fall faelle[] = {
        {"keine Zeilen",
         [](Tabelle& t) { t.zeilen = 0; },
         [](Diagramm& d) {
             EXPECT_EQ(d.RowCount(), 0);
             // Without rows there are no cells, yet the column count, title, legend, fonts and
             // backdrop are kept as set.
             EXPECT_EQ(d.ColumnCount(), 4);
             EXPECT_TRUE(d.modell().Zellen.empty());
             EXPECT_EQ(d.TitleText(), QStringLiteral("Umsatz 2024"));
             EXPECT_EQ(d.chart()->title(), QStringLiteral("Umsatz 2024"));
             EXPECT_TRUE(d.ShowLegend());
             // fuellen() gives the title one and a half times the base size: 9 * 1.5 = 13.5.
             EXPECT_EQ(d.Title().VtFont().Size(), 13.5);
             EXPECT_EQ(d.Backdrop().Fill().Style(), 1);
             EXPECT_TRUE(d.Wertbeschriftungstexte().isEmpty());
             EXPECT_FALSE(d.Bild().isNull());
         }},
        {"Beschriftung aus",
         [](Tabelle& t) { t.beschriftung = false; },
         [](Diagramm& d) {
             for (int r = 1; r <= d.RowCount(); ++r) EXPECT_EQ(d.modell().zeilenbeschriftung(r), QString());
             for (int c = 1; c <= d.ColumnCount(); ++c) EXPECT_EQ(d.modell().spaltenbeschriftung(c), QString());
             // The four columns are bar sets within a single bar series, so the count stays at 1
             // whatever the number of columns.
             EXPECT_EQ(d.chart()->series().size(), 1);
             // The third term of the default amount drops out here, since 3 * 4 is divisible by 3.
             // That leaves 3936, which shows that the amounts do not depend on the labels.
             EXPECT_EQ(d.modell().betrag(3, 4), 3000 + 4 * 234);
         }},
        {"Werte an im Betragsformat",
         [](Tabelle& t) {
             t.zeilen = 1;
             t.spalten = 2;
             t.betrag = [](int, int c) { return vb::Variant(c == 1 ? 1234.4 : 987654.6); };
         },
         [](Diagramm& d) {
             // The commas in the format mark the grouping, while the text comes out with German
             // dots. Both amounts are rounded to whole numbers: 1234.4 down to 1.234, 987654.6 up
             // to 987.655.
             EXPECT_EQ(d.Wertbeschriftungstexte(), QStringList({QStringLiteral("1.234"), QStringLiteral("987.655")}));
             // Series 2, point 1 is the cell in row 1, column 2, because columns are the series
             // here.
             const ui::DiagrammWertbeschriftung l = d.Plot().SeriesCollection(2).DataPoints(1).DataPointLabel();
             EXPECT_EQ(l.LocationType(), 1);
             EXPECT_EQ(l.ValueFormat(), QStringLiteral("###,###,##0"));
             EXPECT_EQ(l.VtFont().Size(), 9);
         }},
        {"Werte aus",
         [](Tabelle& t) { t.werte = false; },
         [](Diagramm& d) {
             EXPECT_TRUE(d.Wertbeschriftungstexte().isEmpty());
             const ui::DiagrammWertbeschriftung l = d.Plot().SeriesCollection(1).DataPoints(1).DataPointLabel();
             EXPECT_EQ(l.LocationType(), 0);
             // fuellen() sets a format only when values are shown, so none is stored.
             EXPECT_EQ(l.ValueFormat(), QString());
         }},
        {"Hintergrund eine Farbe",
         [](Tabelle&) {},
         [](Diagramm& d) {
             // Changed after fuellen() and with no turn of the event loop, so Bild() itself has to
             // bring the new colour into the picture.
             d.Backdrop().Fill().setStyle(1);
             d.Backdrop().Fill().Brush().FillColor().Set(255, 0, 0);
             const QImage b = d.Bild();
             EXPECT_TRUE(nahe(pixel(b, 3, 3), QColor(255, 0, 0))) << pixel(b, 3, 3).name().toStdString();
             EXPECT_TRUE(nahe(pixel(b, 3, b.height() - 4), QColor(255, 0, 0)));
         }},
        {"Hintergrund Farbverlauf",
         [](Tabelle&) {},
         [](Diagramm& d) {
             d.Backdrop().Fill().setStyle(2);
             d.Backdrop().Fill().Gradient().FromColor().Set(255, 0, 0);
             d.Backdrop().Fill().Gradient().ToColor().Set(0, 0, 255);
             const QImage b = d.Bild();
             // The gradient runs from top to bottom, so the samples are taken close to both edges.
             // Halfway down red and blue should each be near 127; the limit of 90 leaves room.
             EXPECT_TRUE(nahe(pixel(b, 3, 1), QColor(255, 0, 0))) << pixel(b, 3, 1).name().toStdString();
             EXPECT_TRUE(nahe(pixel(b, 3, b.height() - 2), QColor(0, 0, 255)))
                 << pixel(b, 3, b.height() - 2).name().toStdString();
             const QColor mitte = pixel(b, 3, b.height() / 2);
             EXPECT_GT(mitte.red(), 90);
             EXPECT_GT(mitte.blue(), 90);
         }},
        {"12 mal 40 Zellen, einmal gezeichnet",
         [](Tabelle& t) {
             t.zeilen = 12;
             t.spalten = 40;
         },
         [](Diagramm& d) {
             // fuellen() ran with repainting suspended; the fixture counted before it.
             EXPECT_EQ(d.modell().Zellen.size(), 480u);
             EXPECT_EQ(d.Wertbeschriftungstexte().size(), 480);
         }},
        {"Art 27 abgewiesen",
         [](Tabelle& t) { t.art = 14; },
         [](Diagramm& d) {
             // Valid kinds run from 0 to 26, so these are the first values outside at either end.
             EXPECT_FALSE(d.setChartType(27));
             EXPECT_FALSE(d.setChartType(-1));
             EXPECT_EQ(d.chartType(), 14);
             // Gives a redraw that a refused kind might have queued the chance to run; the pie
             // must still be there afterwards.
             QCoreApplication::processEvents();
             EXPECT_EQ(d.chart()->series().first()->type(), T::SeriesTypePie);
         }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Diagramm d;
        d.resize(600, 400);
        Tabelle t;
        f.vorbereiten(t);
        // Creating and resizing the chart may already have drawn it, so only the difference
        // counts.
        const int vorher = d.Neuzeichnungen();
        fuellen(d, t);
        // The many setter calls in fuellen() must end in one single redraw when repainting is
        // resumed.
        EXPECT_EQ(d.Neuzeichnungen(), vorher + 1);
        // Nothing is drawn again when the loop turns.
        QCoreApplication::processEvents();
        EXPECT_EQ(d.Neuzeichnungen(), vorher + 1);
        f.pruefen(d);
    }
}

// A step the chart does not accept changes nothing; the next one goes on.
TEST(Diagramm, AbgewieseneSchritteAendernNichts) {
    testApp();
    Diagramm d;
    d.resize(500, 300);
    // Stays off until all the steps below are done; until then the checks read the stored state
    // and not the drawing.
    d.setRepaint(false);
    EXPECT_TRUE(d.setRowCount(2));
    EXPECT_TRUE(d.setColumnCount(3));
    EXPECT_FALSE(d.setRowCount(-1));
    EXPECT_EQ(d.RowCount(), 2);
    // With two rows, row 3 is too high, and column 0 is below the first. The current position
    // stays where it was, so the 5 goes into cell (1, 1).
    EXPECT_FALSE(d.setRow(3));
    EXPECT_FALSE(d.setColumn(0));
    EXPECT_EQ(d.Row(), 1);
    EXPECT_TRUE(d.setData(vb::Variant(5.0)));

    // A value that is no number: the cell shows nothing, not 0.
    EXPECT_TRUE(d.setColumn(2));
    // A number has to stand in the cell first: setData() returns false for the text after it and
    // also clears the cell, so the 7 must be gone and not merely kept.
    EXPECT_TRUE(d.setData(vb::Variant(7.0)));
    EXPECT_FALSE(d.setData(vb::Variant(QStringLiteral("abc"))));
    EXPECT_TRUE(d.Data().istNull());
    EXPECT_FALSE(d.modell().betrag(1, 2).has_value());
    // Filled again, so that the empty variant is seen to clear a number too.
    EXPECT_TRUE(d.setData(vb::Variant(7.0)));
    EXPECT_FALSE(d.setData(vb::Variant()));
    EXPECT_FALSE(d.modell().betrag(1, 2).has_value());
    EXPECT_FALSE(d.setData(vb::Variant::Null()));
    // Written like a number, but beyond the range of a double, so it is refused as well.
    EXPECT_FALSE(d.setData(vb::Variant(QStringLiteral("1e999"))));
    EXPECT_TRUE(d.setColumn(3));
    // Text is read the German way, dot for thousands and comma for decimals: "1.234,5" becomes
    // 1234.5.
    EXPECT_TRUE(d.setData(vb::Variant(QStringLiteral("1.234,5"))));
    EXPECT_EQ(d.modell().betrag(1, 3), 1234.5);
    EXPECT_TRUE(d.setData(vb::Variant(vb::Currency::ausDouble(-48.9))));
    EXPECT_EQ(d.modell().betrag(1, 3), -48.9);

    // Axes run from 0 to 3, each with one index and one set of labels, both numbered 1. The three
    // calls step outside one of these limits each.
    EXPECT_FALSE(d.Plot().Axis(4).Labels(1).VtFont().setSize(9));
    EXPECT_FALSE(d.Plot().Axis(0, 2).Labels(1).VtFont().setSize(9));
    EXPECT_FALSE(d.Plot().Axis(0).Labels(2).VtFont().setSize(9));
    EXPECT_TRUE(d.Plot().Axis(3).Labels(1).VtFont().setSize(9));  // kept, though 2-D draws no z axis
    EXPECT_FALSE(d.Title().VtFont().setSize(0));
    EXPECT_FALSE(d.Title().VtFont().setSize(std::nan("")));
    // Two rows and three columns make three series of two points. Series 4, point 3 and location 6
    // are each just outside what is allowed, and reading a label that does not exist gives 0.
    EXPECT_FALSE(d.Plot().SeriesCollection(4).DataPoints(1).DataPointLabel().setLocationType(1));
    EXPECT_FALSE(d.Plot().SeriesCollection(1).DataPoints(3).DataPointLabel().setLocationType(1));
    EXPECT_FALSE(d.Plot().SeriesCollection(1).DataPoints(1).DataPointLabel().setLocationType(6));
    EXPECT_EQ(d.Plot().SeriesCollection(4).DataPoints(1).DataPointLabel().LocationType(), 0);
    EXPECT_FALSE(d.Backdrop().Fill().setStyle(3));
    EXPECT_FALSE(d.Backdrop().Fill().Brush().FillColor().Set(256, 0, 0));
    EXPECT_FALSE(d.Plot().View3d().setElevation(91));
    EXPECT_FALSE(d.Plot().View3d().setRotation(-1));
    // Nothing in this test set the elevation with success, so 30 is the value a new chart starts
    // with.
    EXPECT_EQ(d.Plot().View3d().Elevation(), 30);
    // -1 stands for every point of a series.
    EXPECT_TRUE(d.Plot().SeriesCollection(1).DataPoints(-1).DataPointLabel().setLocationType(1));
    EXPECT_EQ(d.Plot().SeriesCollection(1).DataPoints(2).DataPointLabel().LocationType(), 1);
    d.setRepaint(true);
    // Both points of series 1 are now labelled, but cell (2, 1) never got an amount and adds no
    // text. The -48.9 in column 3 has an amount but no label switched on.
    EXPECT_EQ(d.Wertbeschriftungstexte(), QStringList({QStringLiteral("5")}));

    // Rows as series: series 2 is the second row.
    d.setDataSeriesInRow(true);
    // The limits turn with the data: two series of three points. Point 3, refused above, is valid
    // now, and series 3 no longer is. Series 2, point 3 leads to cell (2, 3).
    EXPECT_TRUE(d.Plot().SeriesCollection(2).DataPoints(3).DataPointLabel().setLocationType(1));
    EXPECT_FALSE(d.Plot().SeriesCollection(3).DataPoints(1).DataPointLabel().setLocationType(1));
    EXPECT_EQ(d.modell().zelle(2, 3)->Beschriftung.LocationType, 1);
    // Fewer rows keep the cells that stay.
    EXPECT_TRUE(d.setRowCount(1));
    EXPECT_EQ(d.modell().betrag(1, 1), 5.0);
    EXPECT_EQ(d.Row(), 1);
}

// A loss in a pie: drawn by its size, labelled with its sign.
TEST(Diagramm, NegativesTortenstueck) {
    testApp();
    Diagramm d;
    d.resize(500, 350);
    Tabelle t;
    t.art = 14;
    t.zeilen = 1;
    t.spalten = 3;
    t.betrag = [](int, int c) { return vb::Variant(c == 2 ? -500.0 : 1000.0); };
    fuellen(d, t);
    auto* torte = qobject_cast<QPieSeries*>(d.chart()->series().first());
    ASSERT_NE(torte, nullptr);
    ASSERT_EQ(torte->count(), 3);
    // The slice holds the magnitude, so its share is 500 / (1000 + 500 + 1000) = 0.2. The sign
    // survives only in the label text.
    EXPECT_EQ(torte->slices()[1]->value(), 500.0);
    EXPECT_NEAR(torte->slices()[1]->percentage(), 0.2, 1e-9);
    EXPECT_EQ(d.Wertbeschriftungstexte(), QStringList({QStringLiteral("1.000"), QStringLiteral("-500"),
                                                       QStringLiteral("1.000")}));
}

TEST(Diagramm, BildInDoppelterAufloesung) {
    testApp();
    QWidget fenster;
    fenster.resize(700, 500);
    Diagramm d(&fenster);
    d.setGeometry(10, 10, 640, 360);
    Tabelle t;
    fuellen(d, t);
    // Hidden, as the window prints its hidden charts too.
    const QImage bild = d.Bild();
    // The ratio may be above 2 on a finer screen, so the pixel size is checked against the ratio
    // found. At exactly 2 the picture has 1280 x 720 pixels.
    EXPECT_GE(bild.devicePixelRatio(), 2.0);
    EXPECT_EQ(bild.size(), QSize(640, 360) * bild.devicePixelRatio());
    EXPECT_EQ(bild.deviceIndependentSize(), QSizeF(640, 360));
    const QRect flaeche = plotflaeche(d, bild);
    EXPECT_GT(abweichend(bild, flaeche, Qt::white), flaeche.width() * flaeche.height() / 20);

    fenster.show();
    // No events are processed after the resize, so Bild() has to lay the chart out anew by itself.
    d.resize(320, 200);
    const QImage klein = d.Bild();
    EXPECT_EQ(klein.size(), QSize(320, 200) * klein.devicePixelRatio());
}
