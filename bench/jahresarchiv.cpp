// The year archive of a client with 500,000 bookings (100,000 in the archived
// year), 100,000 history copies and 3,000 accounts; and the entry-date
// correction of 100,000 rows with their history copies. Each is meant to be
// run alone (--benchmark_filter): the peak resident memory of the process is
// reported as "MB".

#include <benchmark/benchmark.h>

#include <QFile>

#include "bench/BenchMandant.h"
#include "maintenance/Erfassungsdatum.h"
#include "maintenance/Jahresarchiv.h"

namespace {

// Accounts "1000".."3999" (the first 20 financial), their values for five
// years, bookings spread over 2020..2024 (every fifth in 2024) and history
// copies of the bookings.
void fuellen(dao::Database& db, int buchungen, int historie, bool ohneErfassung) {
    dao::Workspace ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    db.SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
        "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) "
        "SELECT CAST(1000 + i AS TEXT), 'Konto ' || i, CASE WHEN i < 20 THEN 'B' WHEN i % 2 = 0 THEN 'A' ELSE 'E' END FROM n");
    db.SqliteAusfuehren(
        "INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, Monat01Soll, Monat06Haben) "
        "SELECT KontoNr, j, 1000000, 20000, 10000 FROM Konten, (SELECT 2020 AS j UNION SELECT 2021 UNION SELECT 2022 "
        "UNION SELECT 2023 UNION SELECT 2024)");
    // 2020-01-01 is day 43831; five years of 366 days at most
    db.SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Identnummer, Ausgangskonto, Gegenkonto, UStKonto, EA, Brutto, "
        "Netto, UStBetrag, UStProzent, Kostenstelle, Buchungstext, Erfassungsdatum, Neubuchung) "
        "SELECT i, CASE WHEN i % 5 = 0 THEN 45292 + (i / 5) % 366 ELSE 43831 + i % 1461 END, CAST(i % 99999 AS TEXT), "
        "'ID', CAST(1000 + i % 20 AS TEXT), CAST(1020 + i % 2980 AS TEXT), CASE WHEN i % 3 = 0 THEN '1776' END, "
        "CASE WHEN i % 2 = 0 THEN -1 ELSE 0 END, 1190000, 1000000, 190000, 190000, i % 50, 'Buchung ' || i, "
        "CASE WHEN ?2 THEN NULL ELSE 45292 END, 0 FROM n",
        {vb::Variant(int32_t(buchungen)), vb::Variant(ohneErfassung)});
    db.SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto, "
        "Buchungstext, Änderungsdatum) SELECT i, i * 5, 45292 + i % 366, '1000', '4000', 0, 10000, 10000, 'Kopie', 45292 FROM n",
        {vb::Variant(int32_t(historie))});
    ws.CommitTrans();
}

void BM_Jahresarchiv(benchmark::State& state) {
    BenchMandant b;
    fuellen(b.m.MandantDatenbank, 500000, 100000, false);
    for (auto _ : state) {
        QString text;
        if (!JahresarchivErstellen(2024, text, true)) state.SkipWithError("kein Archiv");
    }
    state.counters["MB"] = SpitzeMb();
    b.daten.mandantSchliessen();
}
BENCHMARK(BM_Jahresarchiv)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ErfassungsdatumKorrektur(benchmark::State& state) {
    BenchMandant b;
    fuellen(b.m.MandantDatenbank, 100000, 0, true);
    b.m.GoBDProtokoll = int16_t(state.range(0));
    Erfassungsangaben a;
    a.regel = Erfassungsregel::ImBereich;
    a.vom = 1;
    a.bis = 10;
    a.des = 1;
    ErfassungszufallSaeen(1);
    for (auto _ : state) {
        const Korrekturergebnis e = ErfassungsdatumKorrigieren(a);
        if (!e.ausgefuehrt || e.korrigiert != 100000) state.SkipWithError("nicht alle Zeilen");
    }
    state.counters["MB"] = SpitzeMb();
    b.daten.mandantSchliessen();
}
// Argument: the GoBDProtokoll level (2: a history copy of every row, 0: none).
BENCHMARK(BM_ErfassungsdatumKorrektur)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
