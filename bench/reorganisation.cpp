// Rebuilding the monthly totals of all years of a journal of 500,000
// bookings over five years and 200 accounts, with the carrying forward of
// the opening balances. Target: well under 5 s.

#include <benchmark/benchmark.h>

#include "bench/BenchBuchungen.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "posting/Reorganisation.h"
#include "platform/vb/Datum.h"

namespace {

constexpr int buchungen = 500000;

struct Umgebung {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    Umgebung() {
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = 2024;
        BenchBuchungenAnlegen(buchungen);
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_ReorganisationAlleJahre(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        u.anzeige.antworte(knopf::vbYes);  // carry the opening balances forward
        const bool ok = Buchungsreorganisation(false, true);
        if (!ok || u.anzeige.meldungen.size() != 1) state.SkipWithError("reorganisation failed or reported");
    }
    state.SetItemsProcessed(state.iterations() * buchungen);
}
BENCHMARK(BM_ReorganisationAlleJahre)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReorganisationEinJahr(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        const bool ok = Buchungsreorganisation(false, false);
        if (!ok || !u.anzeige.meldungen.empty()) state.SkipWithError("reorganisation failed or reported");
    }
}
BENCHMARK(BM_ReorganisationEinJahr)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
