// Client maintenance: the client list window opening over a data folder of
// 300 client files (the list read anew from every file, sorted, bound and
// shown). The peak resident memory of the process is reported as "MB".

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>

#include "bench/Benchanwendung.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Testumgebung.h"
#include "maintenance/MandantWechselForm.h"

namespace {

double spitzeMb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

struct Mandantenordner {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    Mandantenordner() {
        benchApp();
        for (int16_t nr = 1; nr <= 300; ++nr)
            daten.mandantAnlegen(nr, 2024, QStringLiteral("EUR"), 2, QStringLiteral("Mandant %1").arg(nr));
        daten.mandantOeffnen(1);
    }
};

void BM_MandantenlisteOeffnen(benchmark::State& state) {
    static Mandantenordner ordner;
    for (auto _ : state) {
        MandantenlisteVeraltet = true;
        MandantWechselForm f;
        f.ActArt = 0;
        f.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(f.TDBGrid1);
        if (Mandantenliste.Mandanten() != 300) state.SkipWithError("not every client listed");
    }
    state.counters["MB"] = spitzeMb();
}
BENCHMARK(BM_MandantenlisteOeffnen)->Unit(benchmark::kMillisecond);

}  // namespace
