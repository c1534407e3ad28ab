// The file list of the import windows over a folder of 10,000 files, half
// of which pass the statement pattern.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/common/Testanwendung.h"
#include "platform/ui/Dateilisten.h"

namespace {

void Dateiliste(benchmark::State& state) {
    testApp();
    QTemporaryDir dir;
    for (int i = 0; i < 10000; ++i) {
        QFile f(dir.path() + (i % 2 ? QStringLiteral("/auszug%1.STA").arg(i) : QStringLiteral("/beleg%1.pdf").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    ui::Dateiliste liste;
    liste.setPattern(QStringLiteral("*.TXT;*.STA"));
    for (auto _ : state) {
        liste.setPath(dir.path());
        liste.Refresh();
        benchmark::DoNotOptimize(liste.ListCount());
    }
    state.counters["Dateien"] = double(liste.ListCount());
}
BENCHMARK(Dateiliste)->Unit(benchmark::kMillisecond);

}  // namespace
