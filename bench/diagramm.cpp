// The chart control: a chart of 12 x 40 cells filled as the chart windows'
// builders fill it and drawn, and the picture of a full-screen chart that a
// print hands to the report.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/chart/Diagramm.h"
#include "tests/platform/chart/DiagrammTesthilfe.h"

namespace {

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return testApp();
}

diagrammtest::Tabelle tabelle(int art, int zeilen, int spalten) {
    diagrammtest::Tabelle t;
    t.art = art;
    t.zeilen = zeilen;
    t.spalten = spalten;
    t.betrag = [](int r, int c) { return vb::Variant(double((r * 7919 + c * 104729) % 50000) - 5000); };
    return t;
}

// Filled, drawn anew and painted into a picture at the control's size; with
// the second argument set, every redraw brings other amounts and every
// fourth one other counts, as when the user picks another period.
void FuellenUndZeichnen12x40(benchmark::State& state) {
    app();
    ui::Diagramm d;
    d.resize(1000, 640);
    QImage bild(d.size(), QImage::Format_ARGB32_Premultiplied);
    int lauf = 0;
    for (auto _ : state) {
        diagrammtest::Tabelle t = tabelle(int(state.range(0)), 12, 40);
        if (state.range(1) != 0) {
            ++lauf;
            if (lauf % 4 == 0) t.spalten = 36;
            t.betrag = [lauf](int r, int c) { return vb::Variant(double((r * 7919 + c * 104729 + lauf * 31) % 50000) - 5000); };
        }
        diagrammtest::fuellen(d, t);
        QPainter maler(&bild);
        d.render(&maler);
        maler.end();
        benchmark::DoNotOptimize(bild.constBits());
    }
}
// Kind, changing amounts.
BENCHMARK(FuellenUndZeichnen12x40)
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({14, 0})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({14, 1})
    ->Unit(benchmark::kMillisecond);

void BildVollbild(benchmark::State& state) {
    app();
    ui::Diagramm d;
    d.resize(1920, 1080);
    diagrammtest::Tabelle t = tabelle(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    t.werte = state.range(3) != 0;
    diagrammtest::fuellen(d, t);
    for (auto _ : state) {
        const QImage bild = d.Bild();
        benchmark::DoNotOptimize(bild.constBits());
    }
}
// Kind, rows, columns, value labels.
BENCHMARK(BildVollbild)
    ->Args({1, 2, 12, 1})
    ->Args({1, 12, 40, 1})
    ->Args({1, 12, 40, 0})
    ->Args({3, 12, 40, 1})
    ->Args({14, 1, 8, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
