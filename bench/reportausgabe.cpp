// The report output's print loop over a recordset against an engine that
// answers at once: what the routine itself costs per record and field; and
// a list of 10,000 bookings through the real engine into a PDF.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QWidget>
#include <memory>

#include "bench/BenchMandant.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "reports/ReportAusgabe.h"
#include "tests/reports/Reportlauf.h"

using namespace report;

namespace {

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
    benchApp();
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

// The whole print as a window starts it: the engine's own dialogs and
// progress box, the list with its sum line laid out and written as PDF.
void BM_ReportAusgebenPdf10000(benchmark::State& state) {
    BenchMandant mandant;
    reportlauf::buchungen(10000);
    const QString projekt = mandant.programm.filePath(QStringLiteral("Journal1.LST"));
    QString fehler;
    if (!reportlauf::journalprojekt(projekt, fehler)) return state.SkipWithError(fehler.toStdString().c_str());
    const int32_t job = JobOeffnen(0);
    ReportJob = job;
    ReportDialogeAktuell() = ReportDialogeDerMaschine();
    QWidget fenster;
    fenster.setWindowTitle(QStringLiteral("Journal"));
    const QString pdf = mandant.programm.filePath(QStringLiteral("Journal.pdf"));
    for (auto _ : state) {
        reportlauf::exportEinstellen(QStringLiteral("PDF"), mandant.programm.path(), QStringLiteral("Journal.pdf"));
        reportlauf::dateiAusgeben(projekt, reportlauf::daten(), &fenster);
    }
    if (!mandant.anzeige.meldungen.empty()) state.SkipWithError(mandant.anzeige.meldungen.front().text.toStdString().c_str());
    state.counters["pdf_kb"] = double(QFileInfo(pdf).size()) / 1024;
    state.SetItemsProcessed(state.iterations() * 10000);
    JobSchliessen(job);
    ReportJob = 0;
    mandant.daten.mandantSchliessen();
}
BENCHMARK(BM_ReportAusgebenPdf10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
