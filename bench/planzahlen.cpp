// Speed of the plan figures and the chart copy: building the plan table of
// 400 expense and revenue accounts with 10 comparison years, the global
// change over them, and copying 1,500 accounts with their year rows into an
// empty client.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "masterdata/Kontenplankopie.h"
#include "masterdata/PlanzahlenDaten.h"
#include "platform/dao/Dao.h"

namespace {

// Qt keeps using argc and argv for as long as the application object lives, so they are static.
// The object is created once and never deleted.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "bench_planzahlen";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

struct Mandant {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QTemporaryDir programm;
    // Refers to the program's one active client rather than to a copy.
    MandantZustand& m = AktiverMandant();

    explicit Mandant(int konten) {
        app();
        // The path ends in a slash because file names are appended to it as plain text.
        Programmverzeichnis = programm.path() + u'/';
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        m.AktuellesBuchungsjahr = 2024;
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        dao::Database& db = m.MandantDatenbank;
        // One transaction for the accounts and their year rows, 400 + 400 * 12 = 5,200 inserts.
        // Without it SQLite would commit after each of them. With konten = 0 the loop is skipped
        // and the client has no added accounts.
        db.SqliteAusfuehren("BEGIN");
        for (int i = 0; i < konten; ++i) {
            const QString nr = QString::number(4000 + i);
            // Even numbers get kind E and odd ones A, so 400 accounts split into 200 of each.
            db.SqliteAusfuehren("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES (?1, ?2, ?3)",
                                {vb::Variant(nr), vb::Variant(QStringLiteral("Konto ") + nr),
                                 vb::Variant(i % 2 ? "A" : "E")});
            // Twelve years per account, enough for 2025 and the ten years before it.
            for (int j = 2014; j <= 2025; ++j)
                db.SqliteAusfuehren("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, Budget, BudgetMonat01, BudgetMonat02, "
                                    "Monat01Soll) VALUES (?1, ?2, 12000000, 6000000, 6000000, 5000000)",
                                    {vb::Variant(nr), vb::Variant(int16_t(j))});
        }
        db.SqliteAusfuehren("COMMIT");
    }
};

void BM_PlantabelleAufbauen(benchmark::State& state) {
    Mandant mandant(400);
    ui::TabellenArray t;
    // The accounts are loaded once. Each round then fills the same table again, so loading is not
    // part of the time.
    planzahlen::KontenLaden(t);
    for (auto _ : state) {
        planzahlen::TabelleFuellen(t, 2025, 10);
        benchmark::DoNotOptimize(t.Count(2));
    }
}
BENCHMARK(BM_PlantabelleAufbauen)->Unit(benchmark::kMillisecond);

void BM_GlobalesAendern(benchmark::State& state) {
    Mandant mandant(400);
    ui::TabellenArray t;
    planzahlen::KontenLaden(t);
    // The figures must be in the table before the global change can work on them. No comparison
    // years are asked for here.
    planzahlen::TabelleFuellen(t, 2025, 0);
    planzahlen::Globalauftrag a;
    a.art = planzahlen::Erhoehen;
    a.prozent = 1;
    // The table is not filled again between rounds, so each change starts from what the previous
    // round left.
    for (auto _ : state) planzahlen::GlobalAendern(t, 2025, a);
}
BENCHMARK(BM_GlobalesAendern)->Unit(benchmark::kMillisecond);

void BM_KontenKopieren(benchmark::State& state) {
    Mandant mandant(0);
    const QString pfad = mandant.programm.filePath(QStringLiteral("Plan.MDB"));
    {
        // Lies in the temporary program folder and is removed with it. The inner block closes the
        // file before it is opened again for copying.
        dao::Database plan = dao::DBEngine::CreateDatabase(pfad);
        dao::TableDef td = plan.CreateTableDef(QStringLiteral("Gross"));
        for (const char* f : {"KontoNr", "Bezeichnung", "Auswertungstext", "Kontoart"})
            td.Fields().Append(td.CreateField(QString::fromUtf8(f), dao::dbText, 40));
        plan.TableDefs().Append(td);
        plan.SqliteAusfuehren("BEGIN");
        // Creates accounts 10000 to 11499. ?2 is bound once and fills both the second and the
        // third field. The INSERT relies on the field order of the list above.
        for (int i = 0; i < 1500; ++i)
            plan.SqliteAusfuehren("INSERT INTO Gross VALUES (?1, ?2, ?2, 'A')",
                                  {vb::Variant(QString::number(10000 + i)), vb::Variant(QStringLiteral("Konto"))});
        plan.SqliteAusfuehren("COMMIT");
        plan.Close();
    }
    // Declared after mandant and so destroyed before it, while the folder with the file still
    // exists.
    dao::Database plan = kontenplan::Oeffnen(pfad);
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the target before each round with the clock stopped. Otherwise the second round
        // would meet the 1,500 accounts copied by the first.
        mandant.m.MandantDatenbank.Execute(QStringLiteral("DELETE FROM Kontenwerte"));
        mandant.m.MandantDatenbank.Execute(QStringLiteral("DELETE FROM Konten"));
        state.ResumeTiming();
        const kontenplan::Ergebnis e = kontenplan::Kopieren(plan, QStringLiteral("Gross"), QString(), false);
        benchmark::DoNotOptimize(e.importiert);
    }
}
BENCHMARK(BM_KontenKopieren)->Unit(benchmark::kMillisecond);

}  // namespace
