// Rebuilding the monthly totals of all years of a journal of 500,000
// bookings over five years and 200 accounts, with the carrying forward of
// the opening balances. Target: well under 5 s.

#include <benchmark/benchmark.h>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "posting/Reorganisation.h"
#include "platform/vb/Datum.h"

namespace {

constexpr int buchungen = 500000;
constexpr int konten = 200;

struct Umgebung {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    Umgebung() {
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = 2024;
        dao::Database db = m.MandantDatenbank;
        m.Arbeitsbereich.BeginTrans();
        dao::Anweisung konto(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?1, 'Konto', ?2)");
        for (int k = 0; k < konten; ++k) {
            konto.Binden(1, vb::Variant(QString::number(1000 + k * 10)));
            konto.Binden(2, vb::Variant(QString(k < 40 ? "B" : "S")));
            konto.Schritt();
            konto.Zuruecksetzen();
        }
        const double erster = vb::DateSerial(2020, 1, 1);
        dao::Anweisung ein(db, "INSERT INTO Journal(LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, "
                               "UStKonto, Belegdatum, Währung) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'EUR')");
        for (int i = 1; i <= buchungen; ++i) {
            const int64_t netto = 10000 + (int64_t(i) * 7919) % 5000000;
            ein.Binden(1, vb::Variant(int32_t(i)));
            ein.Binden(2, vb::Variant(i % 3 == 0));
            ein.Binden(3, vb::Variant(vb::Currency::ausRoh(netto + netto / 5)));
            ein.Binden(4, vb::Variant(vb::Currency::ausRoh(netto)));
            ein.Binden(5, vb::Variant(vb::Currency::ausRoh(netto / 5)));
            ein.Binden(6, vb::Variant(QString::number(1000 + (i % 40) * 10)));
            ein.Binden(7, vb::Variant(QString::number(1400 + (i % 160) * 10)));
            ein.Binden(8, vb::Variant(QString::number(1000 + (i % 2) * 10)));
            ein.Binden(9, vb::Variant::Datum(erster + (i * 37) % 1826));
            ein.Schritt();
            ein.Zuruecksetzen();
            // In parts, so that the page cache never spills into the file.
            if (i % 50000 == 0) {
                m.Arbeitsbereich.CommitTrans();
                m.Arbeitsbereich.BeginTrans();
            }
        }
        m.Arbeitsbereich.CommitTrans();
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_ReorganisationAlleJahre(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        u.anzeige.antworte(knopf::vbYes);  // carry the opening balances forward
        const bool ok = Buchungsreorganisation(false, true);
        if (!ok || u.anzeige.meldungen.size() != 1) state.SkipWithError("reorganisation failed or reported");
    }
    state.SetItemsProcessed(state.iterations() * buchungen);
}
BENCHMARK(BM_ReorganisationAlleJahre)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReorganisationEinJahr(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        const bool ok = Buchungsreorganisation(false, false);
        if (!ok || !u.anzeige.meldungen.empty()) state.SkipWithError("reorganisation failed or reported");
    }
}
BENCHMARK(BM_ReorganisationEinJahr)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
