// Opening an up-to-date client database: all 18 table checks, the structure
// upgrade steps, the settings recordset and the global recordsets, on a
// journal of 100,000 bookings. The upgrade must cost nothing when there is
// nothing to do.

#include <benchmark/benchmark.h>

#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Schema.h"
#include "core/Strukturupdate.h"
#include "core/Testumgebung.h"

namespace {

// Measures opening a client that needs no more changes, once as a whole and once for the table and
// structure checks alone. The shared environment creates a client, fills its journal, and closes
// and reopens it, so that upgrade work is done before the first measurement. Both benchmarks then
// work on the globally active client that this leaves open.
constexpr int buchungen = 100000;

// anzeige is declared first, so it is in place before the data directory is set up and outlives
// it. It collects the messages that the first benchmark checks.
struct Umgebung {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    Umgebung() {
        daten.mandantAnlegen(1);
        daten.mandantOeffnen(1);
        dao::Database db = AktiverMandant().MandantDatenbank;
        dao::Workspace ws = AktiverMandant().Arbeitsbereich;
        ws.BeginTrans();
        dao::Anweisung ein(db, "INSERT INTO Journal(LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, Brutto, "
                               "Netto, UStBetrag, Buchungstext, Kostenstelle, EA) VALUES(?1, ?2, ?3, '1000', '4400', ?4, ?5, "
                               "?6, 'Buchung', 0, -1)");
        for (int i = 1; i <= buchungen; ++i) {
            ein.Binden(1, vb::Variant(int32_t(i)));
            ein.Binden(2, vb::Variant::Datum(46023 + i % 365));
            // Unique for i = 1 to 99999, and the last booking, i = 100000, gets 0.
            ein.Binden(3, vb::Variant(QString::number(i % 100000)));
            // Gross is always net plus tax: 11900 + i = (10000 + i) + 1900.
            ein.Binden(4, vb::Variant(int32_t(11900 + i)));
            ein.Binden(5, vb::Variant(int32_t(10000 + i)));
            ein.Binden(6, vb::Variant(int32_t(1900)));
            ein.Schritt();
        }
        // The bookings must be committed before the client is closed, so that the reopened file
        // contains them.
        ws.CommitTrans();
        daten.mandantSchliessen();
        daten.mandantOeffnen(1);  // settles every upgrade
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_MandantDatenbankOeffnen(benchmark::State& state) {
    umgebung();
    for (auto _ : state) {
        bool ok = MandantDatenbankOeffnen();  // closes the open one first
        // Keeps the compiler from treating the result as unused.
        benchmark::DoNotOptimize(ok);
    }
    // A message shown at any time since the environment was built, setup included, marks the run
    // as failed, because an up-to-date client should open silently.
    if (!umgebung().anzeige.meldungen.empty()) state.SkipWithError("messages shown");
}
BENCHMARK(BM_MandantDatenbankOeffnen)->Unit(benchmark::kMillisecond);

void BM_TabellenUndStrukturPruefen(benchmark::State& state) {
    umgebung();
    dao::Database db = AktiverMandant().MandantDatenbank;
    for (auto _ : state) {
        // Runs every table check in ascending order and then the structure steps, on the database
        // that is already open. Opening the file and its recordsets is left out, so the difference
        // from the benchmark above is their share.
        for (int16_t t = 1; t <= AnzahlTabellen; ++t) TabelleErzeugen(t, db);
        MandantStrukturAktualisieren(db);
    }
}
BENCHMARK(BM_TabellenUndStrukturPruefen)->Unit(benchmark::kMillisecond);

}  // namespace
