// Client maintenance: the client list window opening over a data folder of
// 300 client files (the list read anew from every file, sorted, bound and
// shown), and the copy of a large client. The peak resident memory of the
// process is reported as "MB"; run each bench alone (--benchmark_filter) for
// its own peak.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/BenchBuchungen.h"
#include "bench/Benchanwendung.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Testumgebung.h"
#include "core/MandantAktivieren.h"
#include "maintenance/MandantKopieren.h"
#include "maintenance/MandantWechselForm.h"
#include "platform/ui/MsgBox.h"
#include "posting/Rohsql.h"

namespace {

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
    state.counters["MB"] = SpitzeMb();
}
BENCHMARK(BM_MandantenlisteOeffnen)->Unit(benchmark::kMillisecond);

// The copy of a client with 500,000 bookings, 100,000 history rows and 3,000
// accounts into a new number: the snapshot, the fill in one transaction and
// the activation of the copy.
struct GrosserMandant {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    GrosserMandant() {
        benchApp();
        daten.mandantAnlegen(1, 2024, QStringLiteral("EUR"), 2, QStringLiteral("Gross"));
        daten.mandantOeffnen(1);
        dao::Database& db = AktiverMandant().MandantDatenbank;
        dao::Workspace& ws = AktiverMandant().Arbeitsbereich;
        ws.BeginTrans();
        BenchGrossesJournalAnlegen(db, 500000, "10001");
        db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 100000) INSERT INTO " +
                            rohsql::Tabelle(db, QStringLiteral("JournalHistorie")) +
                            " (LfdNrHistorie, LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, Brutto, Netto,"
                            " Buchungstext) SELECT i, i, 45292.0 + i % 365, CAST(i % 99999 AS TEXT), '10001', '10002',"
                            " i * 10000, i * 10000, 'Alt ' || i FROM z");
        ws.CommitTrans();
    }
};

void BM_MandantKopieren(benchmark::State& state) {
    static GrosserMandant quelle;
    for (auto _ : state) {
        {
            ui::AntwortSkript skript;
            skript.inputBox(QStringLiteral("2"));
            MandantKopieren();
        }
        state.PauseTiming();
        if (AktiverMandant().AktiveMandantNr != 2) state.SkipWithError("the copy was not activated");
        MandantWiederAktivieren(1);
        long nummer = 0;
        QString text;
        MandantDateiEntfernen(quelle.daten.mandantPfad(2), nummer, text);
        state.ResumeTiming();
    }
    state.counters["MB"] = SpitzeMb();
}
BENCHMARK(BM_MandantKopieren)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
