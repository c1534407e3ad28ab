// The chart control: a chart of 12 x 40 cells filled as the chart windows'
// builders fill it and drawn, and the picture of a full-screen chart that a
// print hands to the report.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "platform/chart/Diagramm.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_diagramm";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

void fuellen(ui::Diagramm& d, int art, int zeilen, int spalten) {
    d.setRepaint(false);
    d.setChartType(art);
    d.setTitleText(QStringLiteral("Kontenwerte 2024"));
    d.setRowCount(zeilen);
    for (int r = 1; r <= zeilen; ++r) {
        d.setRow(r);
        d.setRowLabel(QStringLiteral("Monat %1").arg(r));
    }
    d.setColumnCount(spalten);
    d.Title().VtFont().setSize(13.5);
    d.Legend().VtFont().setSize(7.2);
    for (int a = 0; a <= 3; ++a) d.Plot().Axis(a).Labels(1).VtFont().setSize(9);
    for (int r = 1; r <= zeilen; ++r)
        for (int c = 1; c <= spalten; ++c) {
            d.setRow(r);
            d.setColumn(c);
            d.setData(vb::Variant(double((r * 7919 + c * 104729) % 50000) - 5000));
            d.setColumnLabel(QStringLiteral("Konto %1").arg(4000 + c));
            ui::DiagrammWertbeschriftung l = d.Plot().SeriesCollection(c).DataPoints(r).DataPointLabel();
            l.setLocationType(1);
            l.setValueFormat(QStringLiteral("###,###,##0"));
            l.VtFont().setSize(9);
        }
    d.setShowLegend(true);
    d.Backdrop().Fill().setStyle(2);
    d.Backdrop().Fill().Gradient().FromColor().Set(255, 255, 255);
    d.Backdrop().Fill().Gradient().ToColor().Set(128, 128, 128);
    d.Plot().View3d().setElevation(30);
    d.Plot().View3d().setRotation(60);
    d.setRepaint(true);
}

// Filled, drawn anew and painted into a picture at the control's size.
void FuellenUndZeichnen12x40(benchmark::State& state) {
    app();
    ui::Diagramm d;
    d.resize(1000, 640);
    QImage bild(d.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        fuellen(d, int(state.range(0)), 12, 40);
        d.render(&bild);
        benchmark::DoNotOptimize(bild.constBits());
    }
}
BENCHMARK(FuellenUndZeichnen12x40)->Arg(1)->Arg(3)->Arg(14)->Unit(benchmark::kMillisecond);

void BildVollbild(benchmark::State& state) {
    app();
    ui::Diagramm d;
    d.resize(1920, 1080);
    fuellen(d, int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        const QImage bild = d.Bild();
        benchmark::DoNotOptimize(bild.constBits());
    }
}
BENCHMARK(BildVollbild)->Args({1, 2, 12})->Args({1, 12, 40})->Args({14, 1, 8})->Unit(benchmark::kMillisecond);

}  // namespace
