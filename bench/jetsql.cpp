// Speed of the Jet SQL translator (every query passes through it) and of the
// Jet functions inside SQLite over a year's journal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <QTemporaryDir>
#include <map>

#include "platform/dao/Dao.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"

#include "platform/dao/jetsql/JetSql.h"
#include "tests/common/FestesSchema.h"
#include "platform/vb/Textvergleich.h"

using namespace dao;

namespace {

using Schema = FestesSchema;

// One list feeds three uses: the translator's schema, the table created through the engine and the
// DDL of the in-memory journal. A field added or retyped here changes them together. Text fields
// also carry a size; the others leave it at its default.
const std::vector<FeldInfo> journalFelder = {
    {"LfdNr", dbLong},          {"Belegdatum", dbDate},          {"Belegnummer", dbText, 20}, {"Identnummer", dbText, 20},
    {"Buchungstext", dbText, 60}, {"Ausgangskonto", dbText, 10}, {"Gegenkonto", dbText, 10},  {"UStKonto", dbText, 10},
    {"EA", dbBoolean},          {"Brutto", dbCurrency},          {"Netto", dbCurrency},       {"UStBetrag", dbCurrency},
    {"UStProzent", dbDouble},   {"Kostenstelle", dbLong},        {"UStIdNr", dbText, 20},     {"Währung", dbText, 3},
    {"Währungsbetrag", dbCurrency}, {"Erfassungsdatum", dbDate}, {"Festschreibungsdatum", dbDate},
    {"Splittbuchung", dbBoolean},
};

// The journal list's view: one debit/credit line per booking.
const QString journalSql = QStringLiteral(
    "SELECT IIF(EA, Netto, Brutto) AS Sollbetrag, IIF(EA, Brutto, Netto) AS Habenbetrag, IIF(EA, Gegenkonto, Ausgangskonto) "
    "AS SollKto, IIF(NOT EA, Gegenkonto, Ausgangskonto) AS HabenKto, UStKonto AS UmsatzsteuerKto, IIF(NOT ISNULL(UStBetrag) "
    "AND UStBetrag <> 0, UStBetrag, 0) AS UmsatzsteuerBetrag, Kostenstelle AS KostenstellenNr, Buchungstext AS BuchungText, "
    "Journal.* FROM Journal WHERE (Journal.[Buchungstext] LIKE '*Bank*' ) AND (Belegdatum >= #01-01-2020#) AND "
    "(Belegdatum <= #12-31-2020#) ORDER BY Belegdatum ASC, Belegnummer ASC, LfdNr ASC");

// Built on first call and kept, so the benchmark loops can call it without paying for the field
// list again.
Schema& schema() {
    static Schema s = [] {
        Schema x;
        x.t[QStringLiteral("JOURNAL")] = journalFelder;
        return x;
    }();
    return s;
}

// The cache is left alone, so after the first pass this times the repeated translation of an
// unchanged text.
void JournalSqlUebersetzen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(jet::Uebersetzen(journalSql, schema()));
}
BENCHMARK(JournalSqlUebersetzen)->Iterations(10000);

void JournalSqlUebersetzenOhneCache(benchmark::State& state) {
    for (auto _ : state) {
        // Emptied inside the timed loop, because the previous pass has just translated the same
        // text. The cost of emptying is therefore part of the result.
        jet::UebersetzungsCacheLeeren();
        benchmark::DoNotOptimize(jet::Uebersetzen(journalSql, schema()));
    }
}
BENCHMARK(JournalSqlUebersetzenOhneCache)->Iterations(10000);

// The same through the engine: its schema answers for the cache check.
void JournalSqlUebersetzenMitDatenbank(benchmark::State& state) {
    // Declared before the database, so the directory is removed after the file in it has been
    // closed.
    QTemporaryDir dir;
    Database db = DBEngine::CreateDatabase(dir.filePath(QStringLiteral("bench.mdb")));
    TableDef td = db.CreateTableDef(QStringLiteral("Journal"));
    // The fields go into the definition first; appending the definition to TableDefs is what
    // creates the table.
    for (const auto& f : journalFelder) td.Fields().Append(td.CreateField(f.name, f.typ, f.groesse));
    db.TableDefs().Append(td);
    for (auto _ : state) benchmark::DoNotOptimize(jet::FuerDatenbank(db, journalSql));
    db.Close();
}
BENCHMARK(JournalSqlUebersetzenMitDatenbank)->Iterations(10000);

void BedingungPruefenFilter(benchmark::State& state) {
    std::vector<FeldInfo> felder;
    // The condition below writes its fields as Journal.[LfdNr], so the names offered to the check
    // carry the table prefix too.
    for (const auto& f : journalFelder) felder.push_back({QStringLiteral("Journal.") + f.name, f.typ, f.groesse});
    const QString b = QStringLiteral("(Journal.[LfdNr] & Journal.[Buchungstext] & Journal.[Belegnummer]) LIKE '*Bank''s*' "
                                     "AND Journal.[Belegdatum] >= #12-31-2019# AND Journal.[Brutto] <= 12.50");
    for (auto _ : state) benchmark::DoNotOptimize(jet::BedingungPruefen(b, felder));
}
BENCHMARK(BedingungPruefenFilter);

// Filled on first use and then shared by the query benchmarks. alleZeilen fetches it before its
// loop, so the filling is not timed.
sqlite3* journalDb() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        // Registered before the CREATE TABLE that names it as JETTEXT. SQLite passes lengths in
        // bytes, and the texts need not end in a zero.
        sqlite3_create_collation(d, JetTextKollation, SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
            return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
        });
        // SQLite functions belong to a connection, so the translated queries can run here only
        // after this call.
        jet::FunktionenRegistrieren(d);
        std::string ddl = "CREATE TABLE Journal (";
        for (size_t i = 0; i < journalFelder.size(); ++i) {
            const auto& f = journalFelder[i];
            // The names are quoted, and each after the first brings its own comma: "LfdNr"
            // INTEGER, "Belegdatum" REAL.
            ddl += (i ? ", \"" : "\"") + f.name.toStdString() + "\" ";
            switch (f.typ) {
            case dbText: ddl += "TEXT COLLATE JETTEXT"; break;
            case dbDate: case dbDouble: ddl += "REAL"; break;
            // Covers whole numbers, Booleans and Currency, whose amounts are stored as scaled
            // integers.
            default: ddl += "INTEGER";
            }
        }
        ddl += ")";
        sqlite3_exec(d, ddl.c_str(), nullptr, nullptr, nullptr);
        // One transaction around the inserts spares a commit per row.
        sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // Columns not listed, such as Festschreibungsdatum, stay NULL in every row.
        sqlite3_prepare_v2(d,
                           "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, "
                           "UStKonto, EA, Brutto, Netto, UStBetrag, Kostenstelle) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                           -1, &st, nullptr);
        // Two of the eight texts contain "bank" in some case, so the plain LIKE '%bank%' finds
        // 25,000 of the 100,000 rows.
        const char* texte[] = {"Bankgebühr Januar", "Müller GmbH Rechnung", "Kasse Einzahlung", "Miete Büro", "BANK Zinsen",
                               "Porto", "Tankstelle Öl", "Lieferung Schmidt"};
        for (int i = 1; i <= 100000; ++i) {
            sqlite3_bind_int(st, 1, i);
            // 43831 is 2020-01-01; adding 0 to 365 covers that leap year, and row 366 starts again
            // at 1 January.
            sqlite3_bind_double(st, 2, 43831.0 + (i % 366));
            std::string nr = std::to_string(1000 + i);
            // SQLite must copy this text, as nr ends with the pass. The literals below outlive the
            // statement and are bound without a copy.
            sqlite3_bind_text(st, 3, nr.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, texte[i % 8], -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, i % 2 ? "1000" : "1200", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, i % 3 ? "4400" : "6300", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, i % 5 ? "1576" : "", -1, SQLITE_STATIC);
            // True is -1, as in Jet. Odd rows have EA set.
            sqlite3_bind_int(st, 8, i % 2 ? -1 : 0);
            // Gross stays net plus tax in each row: for row 1, 1000001 + 190000 = 1190001.
            sqlite3_bind_int64(st, 9, 1190000 + i);
            sqlite3_bind_int64(st, 10, 1000000 + i);
            sqlite3_bind_int64(st, 11, 190000);
            sqlite3_bind_int(st, 12, i % 7);
            sqlite3_step(st);
            // Without the reset the next binds would be refused. Bindings survive it, but each
            // pass overwrites all twelve.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

// Runs a query to its end once per iteration, with preparing included in the time. The query needs
// at least two columns, because the second is read from each row.
void alleZeilen(benchmark::State& state, const QByteArray& sql) {
    sqlite3* db = journalDb();
    int64_t zeilen = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &st, nullptr) != SQLITE_OK) {
            // A failed prepare leaves no statement behind, so there is nothing to finalize before
            // returning.
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        // Restarted per run, so the counter shows the rows of one run and not their sum.
        zeilen = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
            ++zeilen;
        }
        sqlite3_finalize(st);
    }
    state.counters["Zeilen"] = static_cast<double>(zeilen);
    // Counts rows scanned, not rows returned. The figure must follow the number of rows journalDb
    // inserts.
    state.SetItemsProcessed(state.iterations() * 100000);
}

void JournalIIfUndLike(benchmark::State& state) {
    // Translated once before the loop, so the measured time is SQLite's and that of the Jet
    // functions it calls.
    auto u = jet::Uebersetzen(QStringLiteral("SELECT LfdNr, IIF(EA, Netto, Brutto) AS Sollbetrag, IIF(NOT EA, Gegenkonto, "
                                             "Ausgangskonto) AS HabenKto FROM Journal WHERE Buchungstext LIKE '*bank*'"),
                              schema());
    alleZeilen(state, u.sql);
}
BENCHMARK(JournalIIfUndLike)->Unit(benchmark::kMillisecond);

// The same query in plain SQLite (ASCII-only LIKE), as the floor to compare with.
void JournalIIfUndLikeSqliteEigen(benchmark::State& state) {
    alleZeilen(state, "SELECT LfdNr, CASE WHEN EA THEN Netto ELSE Brutto END, CASE WHEN NOT EA THEN Gegenkonto ELSE "
                      "Ausgangskonto END FROM Journal WHERE Buchungstext LIKE '%bank%'");
}
BENCHMARK(JournalIIfUndLikeSqliteEigen)->Unit(benchmark::kMillisecond);

// Month and the two IIF sums are evaluated over the whole journal, yet just twelve rows come back,
// one for each month of 2020.
void JournalMonatssummen(benchmark::State& state) {
    auto u = jet::Uebersetzen(QStringLiteral("SELECT Format(Month(Belegdatum), '00') as Monat, Sum(IIF(EA, Netto, 0)) AS Soll, "
                                             "Sum(IIF(NOT EA, Netto, 0)) AS Haben FROM Journal GROUP BY Month(Belegdatum)"),
                              schema());
    alleZeilen(state, u.sql);
}
BENCHMARK(JournalMonatssummen)->Unit(benchmark::kMillisecond);

}  // namespace
