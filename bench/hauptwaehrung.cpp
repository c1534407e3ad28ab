// The change of the main currency from EUR to CHF on a client of 500,000
// bookings over five years in EUR, CHF and USD, 3,000 accounts with their
// values of every year and 10,000 master-data rows, with daily rates: the
// whole changeover (reorganisation of all years and carry-forward
// included), and the check of the journal's rates alone. Each is meant to
// run alone (--benchmark_filter); the peak resident memory of the process
// is reported as "SpitzeMB". Targets: under 20 s and 400 MB, under 1 s.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/BenchMandant.h"
#include "options/Hauptwaehrungsumrechnung.h"
#include "options/Hauptwaehrungsumstellung.h"

namespace {

constexpr int buchungen = 500000;
constexpr int konten = 3000;
constexpr int tage = 1827;  // 2020-01-01 .. 2024-12-31
constexpr int erster = 43831;

double spitzeMb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

struct Umgebung {
    BenchMandant mandant;
    MandantZustand& m = mandant.m;

    Umgebung() {
        m.Hauptwährung = QStringLiteral("EUR");
        m.EinzelpreisNachkomma = 4;
        ZahlenformateSetzen();
        dao::Database& db = m.MandantDatenbank;
        const QByteArray n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ";
        db.SqliteAusfuehren(n + QByteArray::number(konten - 1) +
                            ") INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) SELECT CAST(1000 + i AS TEXT), "
                            "'Konto ' || i, CASE WHEN i < 500 THEN 'B' WHEN i % 2 = 0 THEN 'A' ELSE 'E' END FROM n");
        // Daily rates CHF and USD in EUR, and USD in CHF.
        db.SqliteAusfuehren(n + QByteArray::number(tage - 1) +
                            ") INSERT INTO Wechselkurse (Einheit, \"Währung\", Kurs, \"Hauptwährung\", Von, Bis, "
                            "Nachkommastellen) SELECT 1, 'CHF', 0.9 + (i % 50) / 1000.0, 'EUR', ?1 + i, ?1 + i, 2 FROM n "
                            "UNION ALL SELECT 1, 'USD', 0.85 + (i % 70) / 1000.0, 'EUR', ?1 + i, ?1 + i, 2 FROM n "
                            "UNION ALL SELECT 1, 'USD', 0.93 + (i % 30) / 1000.0, 'CHF', ?1 + i, ?1 + i, 2 FROM n",
                            {vb::Variant::Datum(erster)});
        db.SqliteAusfuehren(
            n + QByteArray::number(buchungen - 1) +
            ") INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, UStKonto, EA, Rechenart,"
            " UStProzent, Brutto, UStBetrag, Netto, \"Währung\", \"Währungsbetrag\", \"Währungkurs\", \"Währungseinheit\","
            " \"Währungsstellen\") SELECT i + 1, ?1 + i % ?2, printf('%06d', i), CAST(1000 + i % 3000 AS TEXT),"
            " CAST(1000 + (i * 7 + 1) % 3000 AS TEXT), '1776', 0, substr('BNUS', 1 + i % 4, 1), 190000,"
            " 119000 + i % 1000 * 119, 19000 + i % 1000 * 19, 100000 + i % 1000 * 100,"
            " substr('EURCHFUSD', 1 + (i % 3) * 3, 3), 100000 + i % 1000 * 100, 1, 1, 2 FROM n",
            {vb::Variant::Datum(erster), vb::Variant(int32_t(tage))});
        db.SqliteAusfuehren(n + QByteArray::number(konten * 5 - 1) +
                            ") INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, ABHaben, Budget, BudgetMonat01) "
                            "SELECT CAST(1000 + i % 3000 AS TEXT), 2020 + i / 3000, 1000000 + i, 0, 5000000, 400000 FROM n");
        for (const char* t : {"Kostenstellen (Kostenstelle, Text, Saldovortrag) SELECT i, 'K', 1000000 + i",
                              "Buchungsvorlagen (Nr, Buchungstext, Brutto, Netto, UStBetrag) SELECT i, 'V', 119000, 100000, 19000",
                              "Kunden (Nr, Suchname, Umsatz) SELECT i, 'Kunde ' || i, 9000000 + i",
                              "Artikel (Nr, Suchname, Brutto, Netto, Umsatz) SELECT i, 'Artikel ' || i, 12345, 10374, 450000"})
            db.SqliteAusfuehren(n + "2499) INSERT INTO " + QByteArray(t) + " FROM n");
        db.SqliteAusfuehren("ANALYZE");
    }
};

void BM_Hauptwaehrungsumstellung(benchmark::State& state) {
    Umgebung u;
    for (auto _ : state) {
        u.mandant.anzeige.meldungen.clear();
        // The changeover, the opening balances, the carry-forward, the master data.
        u.mandant.anzeige.antworten = {knopf::vbYes, knopf::vbYes, knopf::vbYes, knopf::vbYes};
        if (!HauptwaehrungUmstellen(QStringLiteral("CHF"), 2, [](const QString&, int, bool) {}))
            state.SkipWithError("changeover failed");
    }
    if (u.m.Hauptwährung != QStringLiteral("CHF")) state.SkipWithError("not changed");
    state.counters["SpitzeMB"] = spitzeMb();
}
BENCHMARK(BM_Hauptwaehrungsumstellung)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Kurspruefung(benchmark::State& state) {
    Umgebung u;
    dao::Database& db = u.m.MandantDatenbank;
    size_t fehlend = 0;
    for (auto _ : state) {
        const Kurstabelle kurse = KurstabelleLesen(db);
        fehlend = FehlendeKurse(kurse, KurspruefungLesen(db, QStringLiteral("CHF"), u.m.Hauptwährung, vb::Date()),
                                QStringLiteral("CHF"), [](int) {})
                      .size();
    }
    if (fehlend != 0) state.SkipWithError("rates missing");
    state.counters["SpitzeMB"] = spitzeMb();
}
BENCHMARK(BM_Kurspruefung)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
