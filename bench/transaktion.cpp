// A whole journal written in one unit of work (import, currency addition,
// year change, archive copy) beside the same rows in ten commits: the single
// transaction must not fall far behind, and the process stays well below
// 1 GB. Peak memory is reported as the counter "MB".
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Variant;

constexpr int kZeilen = 500000;

void anwendung() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

double spitzeMB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// Inserts rows [erste, erste + n) through one prepared statement.
void einfuegen(dao::Database& db, int erste, int n) {
    dao::Anweisung a(db, "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, UStKonto, "
                         "Buchungstext, Brutto, Netto, UStBetrag, UStProzent, EA, Erfassungsdatum) "
                         "VALUES (?1, ?2, ?3, '1000', '4930', '1576', ?4, ?5, ?6, 190000, 190000, ?7, ?8)");
    const Variant text(QStringLiteral("Büromaterial Schreibwaren"));
    const Variant erfasst = Variant::Datum(vb::DateSerial(2024, 1, 1));
    for (int i = erste; i < erste + n; ++i) {
        a.Binden(1, Variant(static_cast<int32_t>(i)));
        a.Binden(2, Variant::Datum(45292 + i % 366));
        a.Binden(3, Variant(QString::number(i % 10000)));
        a.Binden(4, text);
        a.Binden(5, Variant(vb::Currency::ausRoh(1190000 + i)));
        a.Binden(6, Variant(vb::Currency::ausRoh(1000000 + i)));
        a.Binden(7, Variant(i % 2 == 0));
        a.Binden(8, erfasst);
        a.Schritt();
        a.Zuruecksetzen();
    }
}

// Arg: number of commits the rows are split into.
void BM_JournalSchreiben(benchmark::State& state) {
    anwendung();
    const int teile = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TestOberflaeche still;
        Testdatenverzeichnis daten;
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        dao::Database db = AktiverMandant().MandantDatenbank;
        dao::Workspace ws = AktiverMandant().Arbeitsbereich;
        state.ResumeTiming();
        const int je = kZeilen / teile;
        for (int t = 0; t < teile; ++t) {
            ws.BeginTrans();
            einfuegen(db, 1 + t * je, je);
            ws.CommitTrans();
        }
        state.PauseTiming();
        daten.mandantSchliessen();
        state.ResumeTiming();
    }
    state.counters["MB"] = spitzeMB();
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(BM_JournalSchreiben)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
