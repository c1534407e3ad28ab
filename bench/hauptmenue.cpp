// The main window's toolbar control: building and drawing the main menu at
// start, reading its layout file, and the status-line text that every
// window writes on each focus change.
#include "bench/Benchanwendung.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include "app/Hauptfensterumgebung.h"
#include "app/Hauptmenue.h"
#include "app/MDIForm1.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/Befehlsleiste.h"

namespace {

QApplication& app() { return benchApp(); }

void BM_EntwurfZeichnen(benchmark::State& state) {
    // Qt needs the application object before the first widget is made.
    app();
    for (auto _ : state) {
        QMainWindow w;
        // The bar is declared after its window and so destroyed before it; the other way round,
        // the window would delete a child living on the stack.
        ui::Befehlsleiste l(&w);
        HauptmenueEntwurf(l);
        HauptmenueErgaenzen(l);
        l.RecalcLayout();
        benchmark::DoNotOptimize(l.BandAnzahl());
    }
}
BENCHMARK(BM_EntwurfZeichnen)->Unit(benchmark::kMillisecond);

void BM_LayoutLesen(benchmark::State& state) {
    app();
    ui::Befehlsleiste quelle(nullptr);
    HauptmenueEntwurf(quelle);
    HauptmenueErgaenzen(quelle);
    // The text comes from the complete menu, draft and additions, so the loop reads a layout of
    // real size into a fresh bar each time.
    const QByteArray text = quelle.LayoutText();
    for (auto _ : state) {
        ui::Befehlsleiste l(nullptr);
        benchmark::DoNotOptimize(l.LayoutAusText(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_LayoutLesen)->Unit(benchmark::kMicrosecond);

void BM_Statuszeilentext(benchmark::State& state) {
    app();
    QTemporaryDir ordner;
    // Set before the form is loaded, with the slash at the end as in the other benchmarks.
    Programmverzeichnis = ordner.path() + QLatin1Char('/');
    MDIForm1 f;
    f.Laden();
    f.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Two texts take turns, so no call repeats the text of the one before.
        f.Hilfe((i++ % 2) ? QStringLiteral("Konto wählen") : QStringLiteral("&Betrag eingeben"));
    }
}
BENCHMARK(BM_Statuszeilentext)->Unit(benchmark::kMicrosecond);

}  // namespace
