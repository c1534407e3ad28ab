// A whole journal written in one unit of work (import, currency addition,
// year change, archive copy) beside the same rows in ten commits: the single
// transaction must not fall far behind, and the process stays well below
// 1 GB. Peak memory is reported as the counter "MB".
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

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

// Inserts rows [erste, erste + n) through one prepared statement, every
// field filled as an import fills it.
void einfuegen(dao::Database& db, int erste, int n) {
    dao::Anweisung a(db, "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Identnummer, Ausgangskonto, "
                         "Gegenkonto, UStKonto, Vorlagennummer, UStKuerzel, Buchungstext, Brutto, Netto, UStBetrag, "
                         "EA, UStProzent, FibuExport, Kostenstelle, Rechenart, UStIdNr, \"Währung\", "
                         "\"Währungsbetrag\", \"Währungseinheit\", \"Währungsstellen\", \"Währungkurs\", "
                         "OPKontoNr, OPKontoArt, OPVorgangsArt, OPVorgangsNr, OPZahlungsArt, Erfassungsdatum, "
                         "HistorieVorhanden) VALUES (?1, ?2, ?3, ?4, ?5, '4930', '1576', 0, 1, ?6, ?7, ?8, ?9, ?10, "
                         "190000, 0, ?11, 'B', 'DE123456789', 'EUR', ?7, 1.0, 2, 1.0, ?12, 'K', 'R', ?13, 'U', ?14, 0)");
    const QString texte[] = {QStringLiteral("Büromaterial Schreibwaren Filiale "),
                             QStringLiteral("Tankstelle Diesel Firmenwagen "),
                             QStringLiteral("Miete Lagerhalle Nebenkosten Abschlag "),
                             QStringLiteral("Zahlungseingang Rechnung ")};
    const Variant erfasst = Variant::Datum(vb::DateSerial(2024, 1, 1));
    for (int i = erste; i < erste + n; ++i) {
        a.Binden(1, Variant(static_cast<int32_t>(i)));
        a.Binden(2, Variant::Datum(45292 + i % 366));
        a.Binden(3, Variant(QString::number(i % 100000)));
        a.Binden(4, Variant(QString::number(i % 99991)));
        a.Binden(5, Variant(QString::number(1000 + i % 400)));
        a.Binden(6, Variant(texte[i % 4] + QString::number(i)));
        a.Binden(7, Variant(vb::Currency::ausRoh(1190000 + i)));
        a.Binden(8, Variant(vb::Currency::ausRoh(1000000 + i)));
        a.Binden(9, Variant(vb::Currency::ausRoh(190000)));
        a.Binden(10, Variant(i % 2 == 0));
        a.Binden(11, Variant(static_cast<int32_t>(i % 50)));
        a.Binden(12, Variant(QString::number(10000 + i % 5000)));
        a.Binden(13, Variant(QStringLiteral("RE-2024-%1").arg(i % 100000)));
        a.Binden(14, erfasst);
        a.Schritt();
        a.Zuruecksetzen();
    }
}

// Args: number of commits the rows are split into; rows the journal holds
// before (then most pages written were there before the transaction, so each
// spill of one must first sync the rollback journal).
void BM_JournalSchreiben(benchmark::State& state) {
    anwendung();
    const int teile = static_cast<int>(state.range(0));
    const int vorher = static_cast<int>(state.range(1));
    TestOberflaeche still;
    Testdatenverzeichnis vorlage;
    vorlage.mandantAnlegen(1, 2024);
    if (vorher > 0) {
        vorlage.mandantOeffnen(1);
        dao::Workspace ws = AktiverMandant().Arbeitsbereich;
        dao::Database db = AktiverMandant().MandantDatenbank;
        ws.BeginTrans();
        einfuegen(db, kZeilen + 1, vorher);
        ws.CommitTrans();
        vorlage.mandantSchliessen();
    }
    int64_t spills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Testdatenverzeichnis daten;
        QFile::copy(vorlage.mandantPfad(1), daten.mandantPfad(1));
        daten.mandantOeffnen(1);
        dao::Database db = AktiverMandant().MandantDatenbank;
        dao::Workspace ws = AktiverMandant().Arbeitsbereich;
        int aktuell = 0, hoch = 0;
        sqlite3_db_status(db.sqliteHandle(), SQLITE_DBSTATUS_CACHE_SPILL, &aktuell, &hoch, 1);
        state.ResumeTiming();
        const int je = kZeilen / teile;
        for (int t = 0; t < teile; ++t) {
            ws.BeginTrans();
            einfuegen(db, 1 + t * je, je);
            ws.CommitTrans();
        }
        state.PauseTiming();
        sqlite3_db_status(db.sqliteHandle(), SQLITE_DBSTATUS_CACHE_SPILL, &aktuell, &hoch, 0);
        spills += aktuell;
        daten.mandantSchliessen();
        state.counters["DateiMB"] = static_cast<double>(QFileInfo(daten.mandantPfad(1)).size()) / 1048576.0;
        state.ResumeTiming();
    }
    state.counters["MB"] = spitzeMB();
    state.counters["Spills"] = static_cast<double>(spills);
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(BM_JournalSchreiben)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, kZeilen})
    ->Args({10, kZeilen})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
