#include <gtest/gtest.h>

#include <QAbstractSeries>
#include <QPieSeries>
#include <QPolarChart>
#include <set>

#include "DiagrammTesthilfe.h"

using namespace ui;
using namespace diagrammtest;
using T = QAbstractSeries::SeriesType;

namespace {

struct Art {
    int art;
    Darstellung darstellung;
    std::set<T> typen;
    bool polar;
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
        {20, D::HochTief, {T::SeriesTypeCandlestick}, false},
        {21, D::Gantt, {T::SeriesTypeArea}, false},
        {22, D::Gantt, {T::SeriesTypeArea}, false},
        {23, D::Linien, {T::SeriesTypeLine}, false},
        {24, D::Linien, {T::SeriesTypeLine}, false},
        {25, D::Punkte, {T::SeriesTypeScatter}, false, 6},
        {26, D::Punkte, {T::SeriesTypeScatter}, false, 6},
    };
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
        EXPECT_EQ(qobject_cast<QPolarChart*>(d.chart()) != nullptr, a.polar);
        if (a.darstellung == D::Torten || a.darstellung == D::Ring) {
            EXPECT_EQ(d.chart()->series().size(), 3);  // one pie per row
            for (QAbstractSeries* s : d.chart()->series())
                EXPECT_EQ(static_cast<QPieSeries*>(s)->holeSize() > 0, a.darstellung == D::Ring);
        }
        const QImage bild = d.Bild();
        ablegen(bild, QStringLiteral("art%1").arg(a.art, 2, 10, QChar('0')));
        const QRect flaeche = plotflaeche(d, bild);
        ASSERT_GT(flaeche.width(), 100);
        ASSERT_GT(flaeche.height(), 100);
        EXPECT_GT(abweichend(bild, flaeche, Qt::white), flaeche.width() * flaeche.height() / 100);
        // The 3-D view is kept and read back, though nothing tilts.
        EXPECT_EQ(d.Plot().View3d().Elevation(), 30);
        EXPECT_EQ(d.Plot().View3d().Rotation(), 60);
        EXPECT_EQ(d.Wertbeschriftungstexte().size(), a.beschriftungen);
    }
}
