// Account sheets over 500 accounts of a year of 50,000 bookings: the
// account-sheet mode of the report output against an engine that answers at
// once, and the continuous sheet's preparation into one table.

#include <benchmark/benchmark.h>

#include <QStringList>
#include <memory>

#include "bench/BenchMandant.h"
#include "platform/report/ReportJob.h"
#include "posting/Einrichtung.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "reports/KontoblattEndlos.h"
#include "reports/ReportAusgabe.h"

using namespace report;

namespace {

// Records nothing; the project uses the few names an account sheet prints.
class Kontoblattmaschine : public Skriptmaschine {
public:
    // No method here ever answers DruckSeiteVoll, so a caller that repeats on a full page goes
    // through each row once and the time measured is its own.
    int32_t FeldDefinieren(const QString&, const QString&, uint32_t) override { return 0; }
    int32_t VariableDefinieren(const QString&, const QString&, uint32_t) override { return 0; }
    int32_t SummenvariableSetzen(const QString&, const QString&) override { return 0; }
    // Fields and variables are answered from the same list, so a name counts as used whichever way
    // it is asked for.
    int32_t FeldBenutzt(const QString& name) override { return benutzt(name); }
    int32_t VariableBenutzt(const QString& name) override { return benutzt(name); }
    int32_t Drucken() override { return 0; }
    int32_t ZeileDrucken() override { return 0; }
    int32_t TabelleAbschliessen() override { return 0; }
    int32_t ProjektZuruecksetzen() override { return 0; }
    int32_t AktuelleSeite() override { return 1; }
    // The current page stays at 1 and the last page is 9999, so a comparison of the two never
    // signals the end of the range. Every other option reads as 0.
    int64_t DruckoptionLesen(int option) override { return option == DruckoptionLetzteSeite ? 9999 : 0; }

private:
    static int32_t benutzt(const QString& name) {
        // Static, because the question can come for many names on every sheet and the list should
        // be built only once.
        static const QStringList namen = {QStringLiteral("Belegdatum"), QStringLiteral("Belegnummer"),
                                          QStringLiteral("BuchungText"), QStringLiteral("Gegenkonten"),
                                          QStringLiteral("Sollbetrag"),  QStringLiteral("Habenbetrag"),
                                          QStringLiteral("KontoNr"),     QStringLiteral("Bezeichnung")};
        // Case is ignored: "belegdatum" gives 1, while a name outside the list, such as "Brutto",
        // gives 0.
        return namen.contains(name, Qt::CaseInsensitive) ? 1 : 0;
    }
};

// 20 financial accounts and 480 others; every booking between one of each.
struct Kontenjahr {
    // Constructed before the constructor body runs, which needs its open database, and destroyed
    // after everything else here.
    BenchMandant mandant;
    Kontenjahr() {
        dao::Database& db = mandant.m.MandantDatenbank;
        // Numbers 0 to 19 become accounts 1000 to 1019 of type B, numbers 20 to 499 become 4020 to
        // 4499 of type A.
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
            "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) SELECT CAST(IIF(i < 20, 1000 + i, 4000 + i) AS TEXT), "
            "'Konto ' || i, IIF(i < 20, 'B', 'A') FROM n");
        // The remainders hit exactly the accounts created above, so none stays empty: each of the
        // 20 gets 2,500 bookings, each of the 480 gets 104 or 105. Booking 483 goes from 1003 to
        // 4023. Changing the number of accounts means changing both statements.
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
            "SELECT i, 45292 + i % 365, 'B' || i, 'Buchung ' || i, CAST(1000 + i % 20 AS TEXT), "
            "CAST(4020 + i % 480 AS TEXT), i % 2, (i % 997) * 10000, (i % 997) * 10000 FROM n");
        // A reference to the global settings, so the values reach the report routines without
        // being passed on.
        ReportEinstellungen& re = ReportEinstellung;
        // The period is given twice, as a condition in text and as the two day numbers below; both
        // have to be changed together. Bookings lie on days 45292 to 45656, all inside the period,
        // whose last day, 45657, has none.
        re.KontoblattBedingung = QStringLiteral("Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#");
        re.KontoblattSortierung = QStringLiteral("Belegdatum, Journal.LfdNr");
        re.KontoblattVon = vb::Variant::Datum(45292);
        re.KontoblattBis = vb::Variant::Datum(45657);
        // Called after the bulk insert, so the 50,000 rows go in before the indexes are ensured.
        JournalIndizesSicherstellen();  // as an opened client has them
    }
    // Opens a new recordset on each call, which the caller must close. The account numbers are
    // text, but all have four digits, so text order equals numeric order.
    dao::Recordset konten() {
        return mandant.m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Konten ORDER BY Konten.KontoNr"),
                                                        dao::dbOpenDynaset);
    }
};

void BM_Kontoblattmodus(benchmark::State& state) {
    Kontenjahr j;
    const int32_t job = JobOeffnen(0);
    // The report routines take the job from this global, so it is set before the loop and cleared
    // once the job is closed.
    ReportJob = job;
    ReportDialogeAktuell() = {};
    // Opened once outside the loop, so the account query is not part of the time, unlike in the
    // continuous sheet below.
    dao::Recordset rs = j.konten();
    for (auto _ : state) {
        // Each pass hands a fresh engine over to the job, so nothing carries over from the pass
        // before.
        MaschineEinsetzen(job, std::make_unique<Kontoblattmaschine>());
        // Set again before every call, so that a pass does not depend on what the previous one
        // left in the global settings.
        ReportEinstellung.KontoblattModus = true;
        // These variables are declared inside the loop so that each pass starts from the same
        // values, even if the call changes them.
        int32_t typ = projekttyp::Liste, ziel = ausgabeziel::Drucker;
        bool nein = false, w = false;
        int16_t k = 1;
        std::vector<dao::Lesezeichen> lz;
        ReportVariablen v;
        QString datei = j.mandant.daten.pfad(QStringLiteral("Kontenblatt1.LST")), so;
        ReportAusgeben(rs, typ, nein, lz, w, datei, ziel, v, k, nullptr, nullptr, so);
    }
    // Counts accounts, not bookings: the rate shown is account sheets per second.
    state.SetItemsProcessed(state.iterations() * 500);
    rs.Close();
    JobSchliessen(job);
    ReportJob = 0;
}
BENCHMARK(BM_Kontoblattmodus)->Unit(benchmark::kMillisecond);

void BM_KontoblattEndlosAufbereiten(benchmark::State& state) {
    Kontenjahr j;
    ui::TDBGrid grid;
    ui::TabellenArray tabelle;
    long zeilen = 0;
    for (auto _ : state) {
        // The recordset is opened and closed within the pass, so the time includes the account
        // query as well as the preparation.
        dao::Recordset rs = j.konten();
        std::vector<dao::Lesezeichen> lz;
        KontoblattEndlosAufbereiten(rs, grid, tabelle, false, lz, false, false);
        // Overwritten in each pass, so the counter shows the table as the last preparation left
        // it.
        zeilen = tabelle.Count(1);
        rs.Close();
    }
    state.counters["Zeilen"] = double(zeilen);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_KontoblattEndlosAufbereiten)->Unit(benchmark::kMillisecond);

}  // namespace
