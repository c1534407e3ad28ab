// Costs of the multi-station layer on a local file system: what an Edit, an
// Update and the opening of a database pay for locking.

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/dao/DaoError.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/dao/mehrplatz/Zeilenstand.h"

using namespace dao::mehrplatz;

namespace {

// The folder is removed when this object dies. The benchmarks declare it first, so their
// registrations are destroyed before the folder goes. dir must stay above db, whose initialiser
// uses it.
struct Ordner {
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("TLDN001.MDB"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    Ordner() { QFile(db).open(QIODevice::WriteOnly); }
};

void BM_SatzSperrenUndFreigeben(benchmark::State& state) {
    Ordner o;
    auto a = Anmeldung::Anmelden(o.db, Zugriff::Gemeinsam);
    int64_t nr = 0;
    for (auto _ : state) {
        // A new row number each round. The lock object goes out of scope at the end of the loop
        // body, so its release is timed too.
        Satzsperre s = a->SatzSperren(QStringLiteral("Journal"), ++nr);
        benchmark::DoNotOptimize(s.Aktiv());
    }
}
BENCHMARK(BM_SatzSperrenUndFreigeben);

// The refusal names the holder's computer: it looks at every live station.
void BM_SatzSperreAbgewiesen(benchmark::State& state) {
    Ordner o;
    std::vector<std::unique_ptr<Anmeldung>> andere;
    // The argument must be at least 1, since front() needs an element. With a added below, 20
    // means 21 registrations.
    for (int i = 0; i < state.range(0); ++i) andere.push_back(Anmeldung::Anmelden(o.db, Zugriff::Gemeinsam));
    // Held across the whole loop, so each request for row 1 meets a foreign lock. The time
    // includes throwing and catching.
    Satzsperre gehalten = andere.front()->SatzSperren(QStringLiteral("Journal"), 1);
    auto a = Anmeldung::Anmelden(o.db, Zugriff::Gemeinsam);
    for (auto _ : state) {
        try {
            a->SatzSperren(QStringLiteral("Journal"), 1);
        } catch (const dao::DaoError& e) {
            benchmark::DoNotOptimize(e.Nummer());
        }
    }
}
BENCHMARK(BM_SatzSperreAbgewiesen)->Arg(1)->Arg(20);

void BM_AnmeldenUndAbmelden(benchmark::State& state) {
    Ordner o;
    auto bleibt = Anmeldung::Anmelden(o.db, Zugriff::Gemeinsam);  // keeps the lock file
    // The returned registration is a temporary and dies within this statement, which puts signing
    // on and off into one round.
    for (auto _ : state) benchmark::DoNotOptimize(Anmeldung::Anmelden(o.db, Zugriff::Gemeinsam));
}
BENCHMARK(BM_AnmeldenUndAbmelden);

void BM_LebendeStationen(benchmark::State& state) {
    Ordner o;
    std::vector<std::unique_ptr<Anmeldung>> alle;
    for (int i = 0; i < state.range(0); ++i) alle.push_back(Anmeldung::Anmelden(o.db, Zugriff::Gemeinsam));
    // The asking station is one of those counted.
    for (auto _ : state) benchmark::DoNotOptimize(alle.front()->LebendeStationen().size());
}
BENCHMARK(BM_LebendeStationen)->Arg(1)->Arg(20);

// The optimistic check of one journal row at Update.
void BM_ZeilenstandPruefen(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE Journal (LfdNr INTEGER PRIMARY KEY, Belegdatum REAL, Belegnummer TEXT,"
                 " Buchungstext TEXT, Betrag INTEGER, Konto INTEGER, Gegenkonto INTEGER, Notiz TEXT);"
                 "INSERT INTO Journal VALUES (1, 45000, '4711', 'Büromaterial Müller', 125000, 1000, 4930,"
                 " 'eine längere Notiz zur Buchung');",
                 nullptr, nullptr, nullptr);
    // Read once before the loop. Nothing alters the row afterwards, so the unchanged case is
    // measured, without file access.
    Zeilenstand z = Zeilenstand::Lesen(db, QStringLiteral("Journal"), 1);
    for (auto _ : state) benchmark::DoNotOptimize(z.Unveraendert(db));
    sqlite3_close(db);
}
BENCHMARK(BM_ZeilenstandPruefen);

}  // namespace
