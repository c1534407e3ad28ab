// Type-ahead in a long combo list, a combo bound to a query of accounts, and
// the number field's formatting while the user types.

#include "bench/Benchanwendung.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/dao/Dao.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Times three input controls without user action: a combo searching its array for a typed text, a
// combo filled from a database query, and a number field formatting changing values. Each
// benchmark calls app first, since Qt widgets need an application object, and prepares its data
// ahead of the timed loop.
QApplication& app() { return benchApp(); }

// The last entries of a list of n accounts are the hardest to find.
void TippenImLangenCombo(benchmark::State& state) {
    app();
    const long n = state.range(0);
    ui::TabellenArray a(0, n - 1, 0, 1);
    for (long i = 0; i < n; ++i) {
        a.SetValue(i, 0, vb::Variant(QString::number(100000 + i)));
        a.SetValue(i, 1, vb::Variant(QStringLiteral("Konto Müller ") + QString::number(100000 + i)));
    }
    ui::TDBCombo combo;
    combo.setArray(&a);
    // The combo searches column 1, the name, and returns column 0, the account number.
    combo.setListField(QStringLiteral("1"));
    combo.setBoundColumn(QStringLiteral("0"));
    const QString gesucht = QStringLiteral("Konto Müller ") + QString::number(100000 + n - 1);
    for (auto _ : state) {
        combo.setText(gesucht);
        benchmark::DoNotOptimize(combo.BoundText());
    }
    // Counts the entries of the list, not the searches, so the rates for 1,000 and 10,000 accounts
    // can be compared directly.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TippenImLangenCombo)->Arg(1000)->Arg(10000);

void ComboUeberAbfrage(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    dao::Database db = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("b.mdb")));
    db.Execute(QStringLiteral("CREATE TABLE Konten (KontoNr TEXT(10), Bezeichnung TEXT(40))"));
    dao::Workspace ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < 5000; ++i)
        db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('%1', 'Konto %1')").arg(10000 + i));
    ws.CommitTrans();
    ui::Datensteuerung daten;
    ui::TDBCombo combo;
    combo.setRowSource(&daten);
    for (auto _ : state) {
        // Opening the query is part of the measured time. The fields are named anew after each
        // change of recordset, and then 14999, the last of the accounts 10000 to 14999, is looked
        // up.
        daten.setRecordset(db.OpenRecordset(QStringLiteral("SELECT KontoNr, Bezeichnung FROM Konten ORDER BY KontoNr"),
                                            dao::dbOpenDynaset, dao::dbReadOnly));
        combo.setListField(QStringLiteral("Bezeichnung"));
        combo.setBoundColumn(QStringLiteral("KontoNr"));
        combo.setBoundText(QStringLiteral("14999"));
        benchmark::DoNotOptimize(combo.Text());
    }
    dao::DBEngine::Workspaces(0).Close();
}
BENCHMARK(ComboUeberAbfrage)->Unit(benchmark::kMillisecond);

void ZahlenfeldFormatieren(benchmark::State& state) {
    app();
    ui::Zahlenfeld z;
    z.setFormat(QStringLiteral("#,##0.00"));
    z.setDisplayFormat(QStringLiteral("#,##0.00 €;-#,##0.00 €; "));
    double d = 0;
    for (auto _ : state) {
        // The value changes each time (1.25, 2.5, 3.75), so no iteration sets the number already
        // shown. All are positive and use the first section of the display format.
        z.setValue(vb::Variant(d += 1.25));
        benchmark::DoNotOptimize(z.Text());
    }
}
BENCHMARK(ZahlenfeldFormatieren);

}  // namespace
