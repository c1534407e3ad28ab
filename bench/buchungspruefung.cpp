// The booking check on a year of 500,000 bookings over 3,000 accounts: the
// quick, single and per-account checks and the repair (the reorganisation in
// its transaction and the quick check after it). Run each alone
// (--benchmark_filter) for its peak memory. Targets: the checks under 3 s,
// 5 s and 5 s with a peak under 250 MB; the repair under 10 s, under 400 MB.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/BenchMandant.h"
#include "maintenance/BuchungspruefungLauf.h"
#include "posting/Einrichtung.h"
#include "posting/Reorganisation.h"

namespace {

constexpr int buchungen = 500000;
constexpr int konten = 3000;

struct Umgebung : BenchMandant {
    Umgebung() {
        m.Hauptwährung = QStringLiteral("EUR");
        dao::Database db = m.MandantDatenbank;
        m.Arbeitsbereich.BeginTrans();
        dao::Anweisung konto(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?1, 'Konto', ?2)");
        for (int k = 0; k < konten; ++k) {
            konto.Binden(1, vb::Variant(QString::number(10000 + k)));
            konto.Binden(2, vb::Variant(QString(k < 100 ? "B" : "S")));
            konto.Schritt();
            konto.Zuruecksetzen();
        }
        const double erster = vb::DateSerial(2024, 1, 1);
        dao::Anweisung ein(db, "INSERT INTO Journal(LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, "
                               "UStKonto, Belegdatum, Währung, Währungsbetrag, Rechenart, Belegnummer, Buchungstext, "
                               "Neubuchung) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'EUR', ?3, 'B', ?10, 'Buchung', 0)");
        for (int i = 1; i <= buchungen; ++i) {
            const int64_t netto = 10000 + (int64_t(i) * 7919) % 5000000;
            ein.Binden(1, vb::Variant(int32_t(i)));
            ein.Binden(2, vb::Variant(i % 3 == 0));
            ein.Binden(3, vb::Variant(vb::Currency::ausRoh(netto + netto / 5)));
            ein.Binden(4, vb::Variant(vb::Currency::ausRoh(netto)));
            ein.Binden(5, vb::Variant(vb::Currency::ausRoh(netto / 5)));
            ein.Binden(6, vb::Variant(QString::number(10000 + i % 100)));
            ein.Binden(7, vb::Variant(QString::number(10100 + (i * 13) % 2900)));
            ein.Binden(8, vb::Variant(QString::number(10000 + (i % 2))));
            ein.Binden(9, vb::Variant::Datum(erster + (i * 37) % 366));
            ein.Binden(10, vb::Variant(QString::number(i % 100000)));
            ein.Schritt();
            ein.Zuruecksetzen();
            if (i % 50000 == 0) {
                m.Arbeitsbereich.CommitTrans();
                m.Arbeitsbereich.BeginTrans();
            }
        }
        m.Arbeitsbereich.CommitTrans();
        Buchungsreorganisation(false, false);
        // Some damage for the checks to find.
        db.SqliteAusfuehren("UPDATE Kontenwerte SET Monat03Soll = Monat03Soll + 100 WHERE KontoNr IN ('10005', '10200')");
        // As an opened client has them: a file without them builds them once
        // (BM_JournalIndizesErstmals), not on every check.
        JournalIndizesSicherstellen();
        anzeige.meldungen.clear();
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void spitze(benchmark::State& state) {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    state.counters["SpitzeMB"] = double(r.ru_maxrss) / 1024.0;
}

void pruefen(benchmark::State& state, int tab) {
    Umgebung& u = umgebung();
    Buchungspruefung lauf;
    lauf.Pruefjahr = 2024;
    lauf.Ereignisse = [] {};
    for (auto _ : state) {
        lauf.PruefungAusfuehren(tab);
        if (tab != 0 && lauf.Ergebnistabelle[static_cast<size_t>(tab)].UpperBound(1) < 1) state.SkipWithError("nichts gefunden");
    }
    (void)u;
    state.SetItemsProcessed(state.iterations() * buchungen);
    spitze(state);
}

void BM_Schnellpruefung(benchmark::State& state) { pruefen(state, Buchungspruefung::Schnellpruefung); }
void BM_Einzelpruefung(benchmark::State& state) {
    // Every hundredth booking breaks a rule, so that the table fills.
    static bool beschaedigt = false;
    if (!beschaedigt) {
        umgebung().m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Gegenkonto = '99999' WHERE LfdNr % 100 = 0");
        beschaedigt = true;
    }
    pruefen(state, Buchungspruefung::Einzelpruefung);
}
void BM_Einzelkonten(benchmark::State& state) { pruefen(state, Buchungspruefung::Einzelkonten); }

void indizesEntfernen(dao::Database& db) {
    const std::pair<const char*, const char*> indizes[] = {{"Journal", "Ausgangskonto"},
                                                           {"Journal", "Gegenkonto"},
                                                           {"Journal", "UStKonto"},
                                                           {"Journal", "Journalfenster"},
                                                           {"JournalHistorie", "LfdNr"}};
    for (const auto& [t, i] : indizes) {
        dao::TableDef td = db.TableDefs(QString::fromLatin1(t));
        if (td.Indexes().Enthaelt(QString::fromLatin1(i))) td.Indexes().Delete(QString::fromLatin1(i));
    }
}

// The quick check on a file that never had the journal's account indexes.
void BM_SchnellpruefungOhneIndizes(benchmark::State& state) {
    Umgebung& u = umgebung();
    dao::Database db = u.m.MandantDatenbank;
    Buchungspruefung lauf;
    lauf.Pruefjahr = 2024;
    lauf.Ereignisse = [] {};
    for (auto _ : state) {
        state.PauseTiming();
        indizesEntfernen(db);
        state.ResumeTiming();
        lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    }
    JournalIndizesAnlegen(db);
    spitze(state);
}

// The one-off build of those indexes (the per-account check's first run on
// such a file).
void BM_JournalIndizesErstmals(benchmark::State& state) {
    Umgebung& u = umgebung();
    dao::Database db = u.m.MandantDatenbank;
    for (auto _ : state) {
        state.PauseTiming();
        indizesEntfernen(db);
        state.ResumeTiming();
        JournalIndizesAnlegen(db);
    }
    spitze(state);
}

void BM_Reparatur(benchmark::State& state) {
    Umgebung& u = umgebung();
    Buchungspruefung lauf;
    lauf.Pruefjahr = 2024;
    lauf.Ereignisse = [] {};
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        u.anzeige.antworte(knopf::vbYes).antworte(knopf::vbNo);
        if (!lauf.Reparatur()) state.SkipWithError("Reparatur gescheitert");
        lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    }
    state.SetItemsProcessed(state.iterations() * buchungen);
    spitze(state);
}

BENCHMARK(BM_Schnellpruefung)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SchnellpruefungOhneIndizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Einzelpruefung)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Einzelkonten)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalIndizesErstmals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Reparatur)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
