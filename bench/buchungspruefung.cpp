// The booking check on a year of 500,000 bookings over 3,000 accounts: the
// quick, single and per-account checks and the repair (the reorganisation in
// its transaction and the quick check after it). Run each alone
// (--benchmark_filter) for its peak memory. Targets: the checks under 3 s,
// 5 s and 5 s with a peak under 250 MB; the repair under 10 s, under 400 MB.

#include <benchmark/benchmark.h>

#include "bench/BenchJahresjournal.h"
#include "maintenance/BuchungspruefungLauf.h"
#include "posting/Reorganisation.h"

namespace {

constexpr int buchungen = 500000;
constexpr int konten = 3000;

struct Umgebung : BenchJahresjournal {
    Umgebung() : BenchJahresjournal(buchungen, konten) {
        // Some damage for the checks to find.
        m.MandantDatenbank.SqliteAusfuehren(
            "UPDATE Kontenwerte SET Monat03Soll = Monat03Soll + 100 WHERE KontoNr IN ('10005', '10200')");
        anzeige.meldungen.clear();
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void pruefen(benchmark::State& state, int tab) {
    Umgebung& u = umgebung();
    Buchungspruefung lauf;
    lauf.Pruefjahr = 2024;
    lauf.Ereignisse = [] {};
    for (auto _ : state) {
        lauf.PruefungAusfuehren(tab);
        if (tab != 0 && lauf.Ergebnistabelle[static_cast<size_t>(tab)].UpperBound(1) < 1) state.SkipWithError("nichts gefunden");
    }
    (void)u;
    state.SetItemsProcessed(state.iterations() * buchungen);
    SpitzeMelden(state);
}

void BM_Schnellpruefung(benchmark::State& state) { pruefen(state, Buchungspruefung::Schnellpruefung); }
void BM_Einzelpruefung(benchmark::State& state) {
    // Every hundredth booking breaks a rule, so that the table fills.
    static bool beschaedigt = false;
    if (!beschaedigt) {
        umgebung().m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Gegenkonto = '99999' WHERE LfdNr % 100 = 0");
        beschaedigt = true;
    }
    pruefen(state, Buchungspruefung::Einzelpruefung);
}
void BM_Einzelkonten(benchmark::State& state) { pruefen(state, Buchungspruefung::Einzelkonten); }

void BM_Reparatur(benchmark::State& state) {
    Umgebung& u = umgebung();
    Buchungspruefung lauf;
    lauf.Pruefjahr = 2024;
    lauf.Ereignisse = [] {};
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        u.anzeige.antworte(knopf::vbYes).antworte(knopf::vbNo);
        if (!lauf.Reparatur()) state.SkipWithError("Reparatur gescheitert");
        lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    }
    state.SetItemsProcessed(state.iterations() * buchungen);
    SpitzeMelden(state);
}

BENCHMARK(BM_Schnellpruefung)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Einzelpruefung)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Einzelkonten)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reparatur)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
