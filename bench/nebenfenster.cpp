// The side windows of the booking entry on large data: the history of one
// booking in a big journal, and the open-item lists of a Morbek database.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchMandant.h"
#include "core/Einstellungen.h"
#include "entry/BuchungsHistorie.h"
#include "entry/OPEGFenster.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Combo.h"
#include "posting/Einrichtung.h"

namespace {

// The using declaration makes Form_Load callable from the benchmarks, which run the load step
// themselves between Daten and show.
struct HistorieOffen : BuchungsHistorie {
    using BuchungsHistorie::Form_Load;
};
struct OPOffen : OPEGFenster {
    using OPEGFenster::Form_Load;
};

// 500,000 bookings, 200,000 history rows over 50,000 of them (four each).
BenchMandant& grosserMandant() {
    // Built on the first call and never deleted. Both benchmarks share it, and so do the repeated
    // calls the library makes to settle the number of rounds. Whatever a run changes in this
    // client is still there for the next one.
    static BenchMandant* b = [] {
        auto* x = new BenchMandant;
        dao::Database& db = x->m.MandantDatenbank;
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, "
            "Netto) SELECT i, 45292 + i % 365, 'B' || i, 'Zeile ' || i, '1000', '4400', i % 2, i * 100, i * 100 FROM "
            "n");
        // 7919 shares no factor with 50000, so 50,000 consecutive values of i reach each booking
        // exactly once, in scattered order, and 200,000 rows give four each. For example, i = 1,
        // 50001, 100001 and 150001 all give booking 7920.
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, "
            "Gegenkonto, EA, Brutto, Netto, Änderungsdatum) SELECT i, 1 + (i * 7919) % 50000, 45292, 'H' || i, 'Alt', "
            "'1000', '4400', 0, i * 100, i * 100, 45300 FROM n");
        return x;
    }();
    return *b;
}

// Arg 0: JournalHistorie without the index on LfdNr (as older files have it), 1: with it.
void HistoriefensterOeffnen(benchmark::State& state) {
    BenchMandant& b = grosserMandant();
    dao::Database& db = b.m.MandantDatenbank;
    const bool mitIndex = state.range(0) != 0;
    try {
        dao::TableDef td = db.TableDefs(QStringLiteral("JournalHistorie"));
        // Both arguments start by dropping the index, because the client is shared and an earlier
        // run may have left it there. A vb::Fehler on the way is swallowed and the run goes on.
        if (td.Indexes().Enthaelt(QStringLiteral("LfdNr"))) td.Indexes().Delete(QStringLiteral("LfdNr"));
    } catch (const vb::Fehler&) {
    }
    if (mitIndex) JournalIndizesAnlegen(db);
    long lfdNr = 1;
    for (auto _ : state) {
        HistorieOffen f;
        f.Daten(lfdNr, QFont());
        f.Form_Load();
        f.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(f.Data1);
        // Moves to a distant booking so that rounds do not keep reading the same one: 1, 5000,
        // 9999 and so on. The result stays between 4999 and 54998, well inside the journal, and
        // passes through bookings with history and a few without.
        lfdNr = lfdNr % 50000 + 4999;
    }
    state.SetLabel(mitIndex ? "mit Index LfdNr" : "ohne Index");
}
BENCHMARK(HistoriefensterOeffnen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 20,000 open customer invoices of 2,000 accounts, with settled ones between.
void OPListenFuellen(benchmark::State& state) {
    BenchMandant& b = grosserMandant();
    static QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("MRBK0001.MDB"));
    // The static initialiser fills the file just once, however often the function is called. The
    // folder is static as well, so the file outlives each call.
    static bool angelegt = [&] {
        dao::Database db = dao::DBEngine::CreateDatabase(pfad);
        db.Execute(
            QStringLiteral("CREATE TABLE Personenkonten (OPKontoNr TEXT(10), Suchname TEXT(40), OPKontoArt TEXT(1))"));
        db.Execute(
            QStringLiteral("CREATE TABLE OPVorgang (VorgangsNr TEXT(15), OPKontoNr TEXT(10), OPKontoArt TEXT(1), "
                           "Vorgangsart TEXT(1), Betrag CURRENCY, Rest CURRENCY)"));
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO Personenkonten SELECT 10000 + i, 'Kunde ' || i, CASE WHEN i % 4 = 0 THEN 'L' ELSE 'K' END "
            "FROM n");
        // Every third item has a remainder of 0 and is settled, which leaves 20,000 open ones with
        // half their amount. For example, i = 5 gives 50000 with 25000 left, and i = 6 gives 60000
        // with 0.
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO OPVorgang SELECT 'R-' || i, 10000 + i % 2000, 'K', 'R', i * 10000, "
            "CASE WHEN i % 3 = 0 THEN 0 ELSE i * 5000 END FROM n");
        db.Close();
        return true;
    }();
    (void)angelegt;
    EinstellungSchreiben(QStringLiteral("MorbekDatenbank"), pfad);
    dao::Database& db = b.m.MandantDatenbank;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 1"), dao::dbOpenDynaset);
    // The row stays in edit mode during the whole loop, and the windows receive it with these
    // three values pending. Setting a field needs the open Edit.
    rs.Edit();
    rs.SetzeWert(QStringLiteral("OPKontoArt"), vb::Variant(QStringLiteral("K")));
    rs.SetzeWert(QStringLiteral("OPVorgangsArt"), vb::Variant(QStringLiteral("R")));
    rs.SetzeWert(QStringLiteral("OPZahlungsArt"), vb::Variant(QStringLiteral("Z")));
    for (auto _ : state) {
        OPOffen f;
        f.Daten(rs, QFont(), -1);
        f.Form_Load();
        f.show();
        f.TDBCombo1[1]->OpenCombo();
        // Runs while the list is dropped down, so showing its rows is part of the measured time.
        QApplication::processEvents();
        f.TDBCombo1[1]->CloseCombo();
        benchmark::DoNotOptimize(f.Data2);
    }
    // Drops the pending values without an Update, so booking 1 of the shared journal keeps its
    // stored content.
    rs.CancelUpdate();
}
BENCHMARK(OPListenFuellen)->Unit(benchmark::kMillisecond);

}  // namespace
