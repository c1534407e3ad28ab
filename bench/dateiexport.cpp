// The data export of 100,000 journal rows with all their fields: the
// window's own delimited text, and the engine format XLSX (libxlsxwriter in
// constant-memory mode).

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "bench/BenchMandant.h"
#include "reports/DateiExport.h"

namespace {

// Fills a client with 100,000 bookings and exports them through the export window, as text or as
// XLSX. Both benchmarks call exportieren, which builds its own Journaljahr and then, for each
// iteration, makes a new window, hands it the query with an open snapshot, sets the controls and
// starts the export.
struct Journaljahr {
    BenchMandant mandant;
    QString sql = QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr");
    Journaljahr() {
        // The recursive query counts from 1 to 100000 inside SQLite, which spares a call for each
        // row. Net and tax add up to gross: booking 2 has 20000 + 3800 = 23800. The upper limit
        // must agree with the item count in exportieren.
        mandant.m.MandantDatenbank.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, EA, "
            "Brutto, Netto, UStBetrag, UStProzent, Kostenstelle, Erfassungsdatum) "
            "SELECT i, 45292 + i % 365, 'B' || i, 'Buchung Nr. ' || i || ' für Müller', '1000', CAST(4000 + i % 400 AS TEXT), "
            "'1776', i % 2, i * 11900, i * 10000, i * 1900, 19, i % 7, 45292 + i % 365 FROM n");
    }
};

void exportieren(benchmark::State& state, bool xlsx) {
    Journaljahr j;
    const QString datei = j.mandant.programm.filePath(xlsx ? QStringLiteral("EXPORT.XLSX") : QStringLiteral("EXPORT.TXT"));
    for (auto _ : state) {
        // The file of the previous iteration goes first, so that each export starts without an
        // existing target.
        QFile::remove(datei);
        DateiExport d;
        d.RsDaten(j.sql, false, j.mandant.m.MandantDatenbank.OpenRecordset(j.sql, dao::dbOpenSnapshot));
        if (xlsx) {
            d.SSTab1->setCurrentIndex(1);
            d.Option1[1]->click();
        }
        d.Text1->setText(datei);
        if (!d.Exportieren()) state.SkipWithError("Export fehlgeschlagen");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_DatenexportText(benchmark::State& state) { exportieren(state, false); }
void BM_DatenexportXlsx(benchmark::State& state) { exportieren(state, true); }
BENCHMARK(BM_DatenexportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatenexportXlsx)->Unit(benchmark::kMillisecond);

}  // namespace
