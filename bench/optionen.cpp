// The general options window on a client with 500,000 bookings and 10,000
// action-log rows, 30 toolbar files and 50 grid layouts: opening it, OK
// without a password change, and the end's INI write of all options.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include "app/Programmoptionen.h"
#include "bench/BenchMandant.h"
#include "framework/GridAllgemein.h"
#include "options/OptionenAllgemeines.h"
#include "platform/ui/Grid.h"
#include "posting/Rohsql.h"

namespace {

struct Optionsmandant : BenchMandant {
    Optionsmandant() {
        dao::Database& db = m.MandantDatenbank;
        dao::Workspace& ws = rohsql::Arbeitsbereich();
        ws.BeginTrans();
        db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 500000) INSERT INTO " +
                            rohsql::Tabelle(db, QStringLiteral("Journal")) +
                            " (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, Brutto, Netto, EA, Buchungstext)"
                            " SELECT i, 45292.0 + i % 365, CAST(i % 99999 AS TEXT), '1000', CAST(4000 + i % 300 AS TEXT),"
                            " i * 10000, i * 10000, -1, 'Buchung ' || i FROM z");
        db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 10000) INSERT INTO " +
                            rohsql::Tabelle(db, QStringLiteral("Aktionsprotokoll")) +
                            " (Aktionsdatum, Aktion, Hinweis) SELECT 46000.0 + i / 100.0, 'Aktion ' || i, 'Hinweis ' || i FROM z");
        ws.CommitTrans();
        for (int i = 0; i < 30; ++i) {
            QFile f(Programmverzeichnis + QStringLiteral("MenuFenster%1.cb2").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("{}");
        }
        ui::TDBGrid g;
        g.setLayoutFileName(TabellenLayoutDatei());
        for (int i = 0; i < 50; ++i) g.Layouts().Add(QStringLiteral("Layout %1").arg(i));
    }
};

Optionsmandant& mandant() {
    static Optionsmandant m;
    return m;
}

void BM_OptionenOeffnen(benchmark::State& state) {
    mandant();
    for (auto _ : state) {
        OptionenAllgemeines f;
        f.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(f.List1[1]->count());
        state.PauseTiming();
        f.MButton1_Click(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionenOeffnen)->Unit(benchmark::kMillisecond);

void BM_OptionenOkOhnePasswort(benchmark::State& state) {
    mandant();
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<OptionenAllgemeines>();
        f->show();
        QApplication::processEvents();
        state.ResumeTiming();
        f->MButton1_Click(1);
        state.PauseTiming();
        if (f->isVisible()) state.SkipWithError("the save failed");
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionenOkOhnePasswort)->Unit(benchmark::kMillisecond);

void BM_IniAmProgrammende(benchmark::State& state) {
    mandant();
    ProgrammoptionenLesen(1080);
    const Hauptfensterzustand z{0, 900, 1200, 6000, 8000};
    for (auto _ : state) {
        if (!ProgrammendeEinstellungenSchreiben(z, true)) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_IniAmProgrammende)->Unit(benchmark::kMillisecond);

}  // namespace
