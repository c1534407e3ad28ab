// The booking check on a year of 500,000 bookings over 3,000 accounts: the
// quick, single and per-account checks and the repair (the reorganisation in
// its transaction and the quick check after it). Run each alone
// (--benchmark_filter) for its peak memory. Targets: the checks under 3 s,
// 5 s and 5 s with a peak under 250 MB; the repair under 10 s, under 400 MB.

#include <benchmark/benchmark.h>

#include "bench/BenchJahresjournal.h"
#include "maintenance/BuchungspruefungLauf.h"
#include "posting/Einrichtung.h"
#include "posting/Reorganisation.h"

namespace {

constexpr int buchungen = 500000;
constexpr int konten = 3000;

struct Umgebung : BenchJahresjournal {
    Umgebung() : BenchJahresjournal(buchungen, konten) {
        // Some damage for the checks to find.
        m.MandantDatenbank.SqliteAusfuehren(
            "UPDATE Kontenwerte SET Monat03Soll = Monat03Soll + 100 WHERE KontoNr IN ('10005', '10200')");
        // As an opened client has them: a file without them builds them once
        // (BM_JournalIndizesErstmals), not on every check.
        JournalIndizesSicherstellen();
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

void indizesEntfernen(dao::Database& db) {
    const std::pair<const char*, const char*> indizes[] = {{"Journal", "Ausgangskonto"},
                                                           {"Journal", "Gegenkonto"},
                                                           {"Journal", "UStKonto"},
                                                           {"Journal", "Journalfenster"},
                                                           {"JournalHistorie", "LfdNr"}};
    for (const auto& [t, i] : indizes) {
        dao::TableDef td = db.TableDefs(QString::fromLatin1(t));
        if (td.Indexes().Enthaelt(QString::fromLatin1(i))) td.Indexes().Delete(QString::fromLatin1(i));
    }
}

// The quick check on a file that never had the journal's account indexes.
void BM_SchnellpruefungOhneIndizes(benchmark::State& state) {
    Umgebung& u = umgebung();
    dao::Database db = u.m.MandantDatenbank;
    Buchungspruefung lauf;
    lauf.Pruefjahr = 2024;
    lauf.Ereignisse = [] {};
    for (auto _ : state) {
        state.PauseTiming();
        indizesEntfernen(db);
        state.ResumeTiming();
        lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    }
    JournalIndizesAnlegen(db);
    SpitzeMelden(state);
}

// The one-off build of those indexes (the per-account check's first run on
// such a file).
void BM_JournalIndizesErstmals(benchmark::State& state) {
    Umgebung& u = umgebung();
    dao::Database db = u.m.MandantDatenbank;
    for (auto _ : state) {
        state.PauseTiming();
        indizesEntfernen(db);
        state.ResumeTiming();
        JournalIndizesAnlegen(db);
    }
    SpitzeMelden(state);
}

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
BENCHMARK(BM_SchnellpruefungOhneIndizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Einzelpruefung)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Einzelkonten)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalIndizesErstmals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Reparatur)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
