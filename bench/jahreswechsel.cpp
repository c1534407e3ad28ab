// The change of booking year on a client of 500,000 bookings in the old year
// and 3,000 accounts: the raise with month locks, finalising and carry-forward
// (no archive), finalising one month of 50,000 bookings, and the year-change
// window opening with its counts. Each is meant to run alone
// (--benchmark_filter); the peak resident memory of the process is reported
// as "SpitzeMB". Targets: under 10 s and 400 MB, under 2 s, under 300 ms.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/Benchanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "core/Zeitraum.h"
#include "maintenance/BuchungsjahrWechsel.h"
#include "maintenance/Jahresabschluss.h"
#include "maintenance/Jahreswechsel.h"
#include "posting/Abfrage.h"
#include "platform/vb/Datum.h"

namespace {

constexpr int buchungen = 500000;
constexpr int imMaerz = 50000;
constexpr int konten = 3000;

struct Umgebung {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    Umgebung() {
        benchApp();
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = 2024;
        MonatssperrenLaden();
        dao::Database db = m.MandantDatenbank;
        m.Arbeitsbereich.BeginTrans();
        // Accounts: the first 200 balance accounts; every account with its
        // values of the old year.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            QByteArray::number(konten - 1) +
                            ") INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) SELECT CAST(10000 + i AS TEXT), "
                            "'Konto ' || i, CASE WHEN i < 200 THEN 'B' WHEN i % 2 = 0 THEN 'A' ELSE 'E' END FROM n");
        db.SqliteAusfuehren("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, ABHaben, Monat01Soll, Monat02Haben, "
                            "Monat06Soll, Monat12Haben) SELECT KontoNr, 2024, 1000000, 0, 250000, 130000, 990000, 40000 FROM Konten");
        dao::Anweisung ein(db, "INSERT INTO Journal(LfdNr, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, Belegdatum, "
                               "Belegnummer, Buchungstext, Währung, Neubuchung) VALUES(?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, "
                               "'Buchung', 'EUR', 0)");
        for (int i = 1; i <= buchungen; ++i) {
            // March holds 50,000; the others share the rest.
            const int monat = i <= imMaerz ? 3 : 1 + (i % 11 < 2 ? i % 11 : i % 11 + 1);
            ein.Binden(1, vb::Variant(int32_t(i)));
            ein.Binden(2, vb::Variant(i % 3 == 0));
            ein.Binden(3, vb::Variant(vb::Currency::ausRoh(10000 + (int64_t(i) * 7919) % 5000000)));
            ein.Binden(4, vb::Variant(QString::number(10000 + i % 200)));
            ein.Binden(5, vb::Variant(QString::number(10200 + i % 2800)));
            ein.Binden(6, vb::Variant::Datum(vb::DateSerial(2024, monat, 1 + i % 28)));
            ein.Binden(7, vb::Variant(QString::number(i % 99999)));
            ein.Schritt();
            ein.Zuruecksetzen();
            if (i % 50000 == 0) {
                m.Arbeitsbereich.CommitTrans();
                m.Arbeitsbereich.BeginTrans();
            }
        }
        m.Arbeitsbereich.CommitTrans();
    }

    // Back to the old year, nothing finalised, no new-year rows.
    void zuruecksetzen() {
        MandantZustand& m = AktiverMandant();
        dao::Database db = m.MandantDatenbank;
        db.SqliteAusfuehren("UPDATE Journal SET Festschreibungsdatum = NULL WHERE Festschreibungsdatum IS NOT NULL");
        db.SqliteAusfuehren("DELETE FROM Kontenwerte WHERE Buchungsjahr = 2025");
        db.SqliteAusfuehren("UPDATE Mandant SET Buchungsjahr = 2024");
        EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("0;").repeated(12));
        m.AktuellesBuchungsjahr = 2024;
        MonatssperrenLaden();
        anzeige.meldungen.clear();
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_JahrErhoehen(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        state.PauseTiming();
        u.zuruecksetzen();
        state.ResumeTiming();
        const bool ok = BuchungsjahrErhoehen(2024, QStringLiteral("1;").repeated(12), Jahreswechselwahl{});
        if (!ok || !u.anzeige.meldungen.empty()) state.SkipWithError("raise failed or reported");
    }
    state.counters["SpitzeMB"] = SpitzeMb();
}
BENCHMARK(BM_JahrErhoehen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonatFestschreiben(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        state.PauseTiming();
        u.zuruecksetzen();
        state.ResumeTiming();
        const auto n = BuchungenFestschreiben(OffeneBuchungenBedingung(2024, 3), 2024, 3);
        if (!n || *n != imMaerz) state.SkipWithError("finalising failed");
    }
    state.counters["SpitzeMB"] = SpitzeMb();
}
BENCHMARK(BM_MonatFestschreiben)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FensterOeffnen(benchmark::State& state) {
    Umgebung& u = umgebung();
    u.zuruecksetzen();
    EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"));  // March counted
    MonatssperrenLaden();
    for (auto _ : state) {
        BuchungsjahrWechsel f;
        f.show();
        QApplication::processEvents();
        if (f.Monat != 3) state.SkipWithError("wrong month");
        f.close();
    }
    state.counters["SpitzeMB"] = SpitzeMb();
}
BENCHMARK(BM_FensterOeffnen)->Unit(benchmark::kMillisecond)->Iterations(10);

// The count of one month as the year and month functions of every row give
// it, beside the range the window uses.
void BM_ZaehlenMitJahrUndMonat(benchmark::State& state) {
    umgebung();
    for (auto _ : state) {
        Abfrage a(BuchungsDatenbank(),
                  QStringLiteral("SELECT Count(*), Sum(IIf(Isdate(Festschreibungsdatum), 1, 0)) FROM Journal WHERE "
                                 "(Year(Belegdatum) = 2024) AND (Month(Belegdatum) = 3) AND (Not Nz(Neubuchung, False))"));
        a.Naechste();
        benchmark::DoNotOptimize(a.Wert(0));
    }
}
BENCHMARK(BM_ZaehlenMitJahrUndMonat)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ZaehlenMitBereich(benchmark::State& state) {
    umgebung();
    for (auto _ : state) {
        Abfrage a(BuchungsDatenbank(), QStringLiteral("SELECT Count(*), Sum(IIf(Isdate(Festschreibungsdatum), 1, 0)) FROM "
                                                      "Journal WHERE ") +
                                           BuchungenBedingung(2024, 3));
        a.Naechste();
        benchmark::DoNotOptimize(a.Wert(0));
    }
}
BENCHMARK(BM_ZaehlenMitBereich)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
