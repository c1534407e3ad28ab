// The consistent copy of an open 130-MB client file while a second station
// saves every 100 ms, by pages per step: the copy's time, its longest step
// (the longest read lock), and the other station's longest save and refused
// saves (its lock retry waits 2 s).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dao/Dao.h"

using namespace dao;
using Uhr = std::chrono::steady_clock;

namespace {

// Runs a copy and a competing writer against one database file and reports how much each holds up
// the other. The struct builds the file once in a temporary directory. The benchmark starts a
// thread that saves through its own SQLite connection until a flag ends it, while the main thread
// copies repeatedly and times the gaps between step callbacks. The two sides share only the
// atomics, and the thread is joined before their final values are read.
struct Mandant {
    QTemporaryDir dir;
    QString pfad = dir.filePath(QStringLiteral("TLDN001.MDB"));
    Mandant() {
        Database db = DBEngine::CreateDatabase(pfad);
        db.SqliteAusfuehren("CREATE TABLE Journal(LfdNr INTEGER PRIMARY KEY, Betrag INTEGER, Text TEXT)");
        db.SqliteAusfuehren("CREATE INDEX JournalBetrag ON Journal(Betrag)");
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 420000) "
                            "INSERT INTO Journal SELECT i, i * 100, printf('%-260d', i) FROM n");
        db.Close();
    }
};

Mandant& mandant() {
    static Mandant m;
    return m;
}

void BM_KonsistenteKopie(benchmark::State& state) {
    Mandant& m = mandant();
    Database quelle = DBEngine::OpenDatabase(m.pfad, false, true);
    std::atomic<bool> ende{false};
    std::atomic<int> abgelehnt{0};
    std::atomic<int64_t> laengste{0};
    // The station captures locals by reference, so it must be joined before this function returns.
    // It has a connection of its own, so its locks compete with the copy as those of another
    // program would.
    std::thread station([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(m.pfad).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 2000);
        for (int64_t n = 1; !ende; ++n) {
            const auto start = Uhr::now();
            // BEGIN IMMEDIATE asks for the write lock at once, so a wait under the busy timeout
            // already happens there. Betrag is indexed, so each save changes the index as well as
            // the table row.
            const bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE Journal SET Betrag = Betrag + 1 WHERE LfdNr = 7; COMMIT",
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
            // sqlite3_exec stops at the first failing statement. If BEGIN was refused there is no
            // transaction and the ROLLBACK merely fails, with its result ignored. If COMMIT was
            // refused the transaction is still open, and without the ROLLBACK the next BEGIN would
            // fail too.
            if (!ok) {
                ++abgelehnt;
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            const int64_t dauer = std::chrono::duration_cast<std::chrono::microseconds>(Uhr::now() - start).count();
            // Only this thread writes the maximum, so reading and then storing it needs no
            // compare-and-swap.
            laengste = std::max<int64_t>(laengste, dauer);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        sqlite3_close(db);
    });
    Kopieeinstellung e;
    e.seitenProSchritt = static_cast<int>(state.range(0));
    int64_t schritt = 0, neustarts = 0, einZug = 0, runden = 0;
    for (auto _ : state) {
        auto zuletzt = Uhr::now();
        // Measures from the previous callback, or from the start of the copy for the first one, so
        // whatever runs between two steps counts as well. The callback refers to zuletzt, a local
        // of this iteration, and is therefore assigned anew each time.
        e.nachSchritt = [&](int64_t, int64_t) {
            const auto jetzt = Uhr::now();
            schritt = std::max<int64_t>(schritt, std::chrono::duration_cast<std::chrono::microseconds>(jetzt - zuletzt).count());
            zuletzt = jetzt;
        };
        const QString ziel = m.dir.filePath(QStringLiteral("kopie.mdb"));
        const Kopiebericht b = quelle.KonsistenteKopie(ziel, e);
        neustarts += b.neustarts;
        einZug += b.ineinemZug;
        ++runden;
        state.PauseTiming();
        // Each copy starts without a target file, and deleting the old one is not timed.
        QFile::remove(ziel);
        state.ResumeTiming();
    }
    // The station sees the flag only at the top of its loop, so the join may wait for a running
    // save and its 100 ms sleep.
    ende = true;
    station.join();
    quelle.Close();
    state.counters["laengster_Schritt_ms"] = double(schritt) / 1000.0;
    state.counters["laengstes_Speichern_ms"] = double(laengste) / 1000.0;
    state.counters["abgelehnt"] = double(abgelehnt.load());
    // Restarts and single-run copies are averages per copy, whereas the two longest times above
    // are maxima over all copies.
    state.counters["Neustarts"] = double(neustarts) / double(runden);
    state.counters["ein_Zug"] = double(einZug) / double(runden);
}
// 1 << 30 is far more pages than this file has, so that case sets no practical limit on a step.
BENCHMARK(BM_KonsistenteKopie)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
