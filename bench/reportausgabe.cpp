// The report output's print loop over a recordset against an engine that
// answers at once: what the routine itself costs per record and field.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "reports/ReportAusgabe.h"

using namespace report;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Takes every definition and row without recording it.
class Stillmaschine : public Skriptmaschine {
public:
    int32_t FeldDefinieren(const QString&, const QString&, uint32_t) override { return 0; }
    int32_t FeldBenutzt(const QString&) override { return 1; }
    int32_t ZeileDrucken() override { return 0; }
    int32_t AktuelleSeite() override { return 1; }
    int64_t DruckoptionLesen(int option) override { return option == DruckoptionLetzteSeite ? 9999 : 0; }
};

// 10,000 bookings of 40 fields (the journal's own and computed ones).
void BM_ReportAusgeben(benchmark::State& state) {
    app();
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    daten.mandantAnlegen(1, 2024);
    daten.mandantOeffnen(1);
    dao::Database& db = AktiverMandant().MandantDatenbank;
    db.SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
        "SELECT i, 45292 + i % 365, 'B' || i, 'Buchung ' || i, '1000', '4400', i % 2, i * 10000, i * 8400 FROM n");
    QString sql = QStringLiteral("SELECT LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto");
    for (int i = 10; i <= 40; ++i) sql += QStringLiteral(", Brutto AS Wert%1").arg(i);
    sql += QStringLiteral(" FROM Journal ORDER BY LfdNr");
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenDynaset);
    const int32_t job = JobOeffnen(0);
    ReportJob = job;
    for (auto _ : state) {
        MaschineEinsetzen(job, std::make_unique<Stillmaschine>());
        int32_t typ = 2, ziel = 1;
        bool nein = false, w = false;
        int16_t k = 1;
        std::vector<dao::Lesezeichen> lz;
        ReportVariablen v;
        QString datei = daten.pfad(QStringLiteral("Journal1.LST")), so;
        ReportAusgeben(rs, typ, nein, lz, w, datei, ziel, v, k, nullptr, nullptr, so);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    JobSchliessen(job);
    rs.Close();
    daten.mandantSchliessen();
}
BENCHMARK(BM_ReportAusgeben)->Unit(benchmark::kMillisecond);

}  // namespace
