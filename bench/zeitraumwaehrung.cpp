// What imports and postings call once per booking: the booking-date check
// (which reads the month locks anew each time), the rate look-up and the
// rounding of an amount; and the compaction of a client database.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Reparatur.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Variant;

// Times single calls of the date check, the rate look-up and the rounding on one open client, and
// the compaction on a client of its own. The constructor sets the booking year, main currency and
// month locks those calls work with and stores 1,200 monthly rates. umgebung() must therefore run
// before any of the three, and before kurseAuffuellen(), which writes to the active client. Rows
// added there stay for the rest of the process.
struct Umgebung {
    TestOberflaeche still;
    Testdatenverzeichnis daten;
    Umgebung() {
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        AktiverMandant().Hauptwährung = "EUR";
        AktiverMandant().HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        // One value per month, with the first two set. The date checked below lies in May, whose
        // value is 0.
        EinstellungSchreiben("MonatSperre2024", "1;1;0;0;0;0;0;0;0;0;0;0;");
        dao::Database db = AktiverMandant().MandantDatenbank;
        // Ten currencies with a rate for every month of ten years.
        const char* waehrungen[] = {"USD", "CHF", "GBP", "JPY", "SEK", "NOK", "DKK", "PLN", "CZK", "HUF"};
        dao::Workspace ws = AktiverMandant().Arbeitsbereich;
        ws.BeginTrans();
        // 10 currencies, 10 years and 12 months make 1,200 rows, with rates from 1.01 in January
        // to 1.12 in December. Day 0 of the following month is the last day of this one, and month
        // 13 runs on into the next year, so December ends on the 31st.
        for (const char* w : waehrungen)
            for (int j = 2015; j < 2025; ++j)
                for (int mo = 1; mo <= 12; ++mo)
                    db.SqliteAusfuehren("INSERT INTO Wechselkurse (\"Währung\", \"Hauptwährung\", Kurs, Einheit, Von, "
                                        "Bis, Nachkommastellen) VALUES (?, 'EUR', ?, 1, ?, ?, 2)",
                                        {Variant(w), Variant(1.0 + mo / 100.0), Variant::Datum(vb::DateSerial(j, mo, 1)),
                                         Variant::Datum(vb::DateSerial(j, mo + 1, 0))});
        ws.CommitTrans();
    }
};

Umgebung& umgebung() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Created before the environment and therefore destroyed after it.
    static QCoreApplication app(argc, argv);
    static Umgebung u;
    return u;
}

void BM_BuchungsdatumPruefen(benchmark::State& state) {
    umgebung();
    const Variant datum = Variant::Datum(vb::DateSerial(2024, 5, 17));
    for (auto _ : state) benchmark::DoNotOptimize(BuchungsdatumPruefen(datum, false));
}
BENCHMARK(BM_BuchungsdatumPruefen);

// Fills the rate table up to the given number of rows with daily rates of
// the same ten currencies, going back from 2015.
void kurseAuffuellen(int64_t zeilen) {
    dao::Database db = AktiverMandant().MandantDatenbank;
    dao::Anweisung n(db, "SELECT count(*) FROM Wechselkurse");
    int64_t da = n.Schritt() ? n.Spalte(0).ganzWert() : 0;
    // Ends the read before the inserts begin.
    n.Zuruecksetzen();
    // The table only grows: a request for fewer rows than it holds changes nothing.
    if (da >= zeilen) return;
    const char* waehrungen[] = {"USD", "CHF", "GBP", "JPY", "SEK", "NOK", "DKK", "PLN", "CZK", "HUF"};
    dao::Workspace ws = AktiverMandant().Arbeitsbereich;
    ws.BeginTrans();
    dao::Anweisung a(db, "INSERT INTO Wechselkurse (\"Währung\", \"Hauptwährung\", Kurs, Einheit, Von, Bis, "
                         "Nachkommastellen) VALUES (?1, 'EUR', 1.5, 1, ?2, ?2, 2)");
    // Day 1 is 31 December 2014. Each added rate is valid for one day and ends before the monthly
    // rates start, so the look-up's result stays the same in a larger table.
    const double ende = vb::DateSerial(2015, 1, 1);
    for (int tag = 1; da < zeilen; ++tag)
        for (const char* w : waehrungen) {
            // Stops in the middle of a day if need be. From 1,200 to 1,205 rows, five currencies
            // are inserted; the sixth test raises da to 1,206, which ends the outer loop as well.
            if (da++ >= zeilen) break;
            a.Binden(1, Variant(w));
            a.Binden(2, Variant::Datum(ende - tag));
            a.Schritt();
            a.Zuruecksetzen();
        }
    ws.CommitTrans();
}

// Arg: rows in the rate table.
void BM_WechselkursErmitteln(benchmark::State& state) {
    umgebung();
    kurseAuffuellen(state.range(0));
    // Falls within the monthly rates: July 2021 has 1.07 for CHF.
    const double datum = vb::DateSerial(2021, 7, 14);
    double kurs = 0, einheit = 0;
    int16_t stellen = 0;
    bool gefunden = false;
    for (auto _ : state) {
        WechselkursErmitteln("CHF", datum, kurs, einheit, stellen, gefunden);
        benchmark::DoNotOptimize(kurs);
    }
    if (!gefunden) state.SkipWithError("no rate found");
}
// The small size must come first, because rows added for 100,000 are not removed again.
BENCHMARK(BM_WechselkursErmitteln)->Arg(1200)->Arg(100000);

void BM_BetragRunden(benchmark::State& state) {
    umgebung();
    // Four decimals against the two set for the main currency, so there is something to round.
    const Variant wert(1234.5678);
    for (auto _ : state) benchmark::DoNotOptimize(BetragRunden(wert));
}
BENCHMARK(BM_BetragRunden);

// A client database with 20,000 bookings, compacted in place.
void BM_Komprimieren(benchmark::State& state) {
    TestOberflaeche still;
    Testdatenverzeichnis daten;
    daten.mandantAnlegen(2, 2024);
    {
        // The inner scope and both Close() calls let go of the file before it is compacted.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten.mandantPfad(2));
        ws.BeginTrans();
        // Days stay within 1 to 28 and so exist in every month; booking 1 is dated 2 February.
        for (int i = 1; i <= 20000; ++i)
            db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Brutto) "
                                "VALUES (?, ?, ?, ?, ?)",
                                {Variant(int32_t(i)), Variant::Datum(vb::DateSerial(2024, 1 + i % 12, 1 + i % 28)),
                                 Variant(QString::number(i)), Variant(QString("Buchung %1").arg(i)),
                                 Variant(vb::Currency::ausGanzzahl(i))});
        ws.CommitTrans();
        db.Close();
        ws.Close();
    }
    // The first run compacts the freshly filled file, the later ones a file already compacted.
    for (auto _ : state) benchmark::DoNotOptimize(DatenbankReparierenKomprimieren("TLDN002.MDB", false, false, false));
}
BENCHMARK(BM_Komprimieren)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
