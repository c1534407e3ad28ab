// The general options window on a client with 500,000 bookings and 10,000
// action-log rows, 30 toolbar files and 50 grid layouts: opening it, OK
// without a password change, and the end's INI write of all options.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>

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
        // One transaction spans both fills, so the rows are committed together instead of one by
        // one.
        ws.BeginTrans();
        BenchJournalFuellen(db, 500000);
        // The divisor 100.0 keeps the division fractional and spreads 100 entries over each day: i
        // = 250 gives 46002.5, where whole-number division would give 46002.
        db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 10000) INSERT INTO " +
                            rohsql::Tabelle(db, QStringLiteral("Aktionsprotokoll")) +
                            " (Aktionsdatum, Aktion, Hinweis) SELECT 46000.0 + i / 100.0, 'Aktion ' || i, 'Hinweis ' || i FROM z");
        ws.CommitTrans();
        for (int i = 0; i < 30; ++i) {
            // Each QFile is closed by its destructor at the end of the round, which also flushes
            // the two bytes.
            QFile f(Programmverzeichnis + QStringLiteral("MenuFenster%1.cb2").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("{}");
        }
        ui::TDBGrid g;
        // The file name has to be set before the first Add, so that the layouts belong to this
        // file.
        g.setLayoutFileName(TabellenLayoutDatei());
        for (int i = 0; i < 50; ++i) g.Layouts().Add(QStringLiteral("Layout %1").arg(i));
    }
};

// Builds the client on the first call. The benchmarks call it before their loops, which keeps the
// fill out of the figures. All of them share the result, including options that an earlier one
// changed.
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
        // Closes the window with the clock stopped. Its destructor runs at the end of the loop
        // body, after the clock has resumed, and therefore counts.
        f.MButton1_Click(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionenOeffnen)->Unit(benchmark::kMillisecond);

void BM_OptionenOkOhnePasswort(benchmark::State& state) {
    mandant();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that reset() can destroy the window during the pause. Building and
        // destroying both stay out of the time, and just the click is measured.
        auto f = std::make_unique<OptionenAllgemeines>();
        f->show();
        QApplication::processEvents();
        state.ResumeTiming();
        f->MButton1_Click(1);
        state.PauseTiming();
        // A window still visible after the click is taken as a failed save.
        if (f->isVisible()) state.SkipWithError("the save failed");
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionenOkOhnePasswort)->Unit(benchmark::kMillisecond);

void BM_IniAmProgrammende(benchmark::State& state) {
    mandant();
    ProgrammoptionenLesen(1080);
    // The same state is used in the key-by-key benchmark below, which keeps the two comparable.
    const Hauptfensterzustand z{0, 900, 1200, 6000, 8000};
    int16_t tage = 30;
    for (auto _ : state) {
        // A value that changes, so that every round rewrites the file.
        Optionen().SicherheitskopieTage = tage = int16_t(tage == 30 ? 31 : 30);
        if (!ProgrammendeEinstellungenSchreiben(z, true)) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_IniAmProgrammende)->Unit(benchmark::kMillisecond);

// The way the end wrote before: each key its own locked rewrite of the file.
void BM_IniJeSchluesselEinzeln(benchmark::State& state) {
    mandant();
    ProgrammoptionenLesen(1080);
    const Hauptfensterzustand z{0, 900, 1200, 6000, 8000};
    int16_t tage = 30;
    for (auto _ : state) {
        Optionen().SicherheitskopieTage = tage = int16_t(tage == 30 ? 31 : 30);
        std::vector<IniEintrag> alle = FensterStatusEintraege(z);
        // Joins the window's entries and the option entries into one list. This happens within the
        // timed loop, after the day count has changed.
        for (const IniEintrag& e : ProgrammoptionenEintraege(true)) alle.push_back(e);
        for (const IniEintrag& e : alle) IniSchreiben(QString(), e.abschnitt, e.schluessel, e.wert);
    }
}
BENCHMARK(BM_IniJeSchluesselEinzeln)->Unit(benchmark::kMillisecond);

}  // namespace
