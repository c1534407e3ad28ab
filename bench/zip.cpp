// The ZIP control on the sizes a backup meets: a client database of about
// 130 MB packs in under 5 s; testing a 1-GB archive takes under 10 s;
// adding one 130-MB entry to a 2-GB archive under 15 s; listing an archive
// of 5,000 entries under 50 ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "platform/zip/ZipSteuerung.h"

namespace {

using ziparchiv::ZipSteuerung;

// Runs ZipSteuerung over files that umgebung() builds once in a temporary folder: a bookkeeping
// database, an archive of about 1 GB, one of 2 GB and one with 5,000 small entries. The database
// is written by SQLite and most archive content by libzip directly, so that only the benchmarks
// depend on the speed of the control. Pseudo-random numbers from fixed start values make the
// content the same each time. The 2-GB archive is changed by its benchmark, while the other
// prepared files are only read.
const char* const texte[] = {"Büromaterial Schreibwaren", "Miete Geschäftsräume", "Tankrechnung Firmenwagen",
                             "Erlöse Beratung", "Telefon und Internet", "Bewirtung Geschäftspartner",
                             "Wareneingang 19 % Vorsteuer", "Kfz-Versicherung", "Honorar Steuerberater", "Porto"};

void ausfuehren(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A client database whose journal rows look like real bookings.
void datenbankAnlegen(const QString& pfad, int64_t zielgroesse) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(pfad).constData(), &db);
    // Without journal and syncing the build is much faster. A crash could ruin the file, which
    // does not matter for one built anew in each process.
    ausfuehren(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    ausfuehren(db, "CREATE TABLE Journal(LfdNr INTEGER PRIMARY KEY, Belegdatum REAL, BelegNr TEXT, Ausgangskonto TEXT, "
                   "Gegenkonto TEXT, Brutto INTEGER, Netto INTEGER, UStBetrag INTEGER, Buchungstext TEXT, Kostenstelle TEXT, "
                   "Erfasser TEXT, Festschreibungsdatum REAL)");
    ausfuehren(db, "CREATE INDEX JournalDatum ON Journal(Belegdatum); CREATE INDEX JournalKonto ON Journal(Ausgangskonto)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Journal VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)", -1, &st, nullptr);
    ausfuehren(db, "BEGIN");
    // Fixed start of a linear congruential generator; the unsigned product simply wraps at 32
    // bits. Its low bits repeat quickly, so the values below are taken from shifted, higher bits.
    // The lowest bit just alternates: row 1 gets KST200, row 2 KST100.
    uint32_t x = 4711;
    for (int i = 1;; ++i) {
        x = x * 1103515245u + 12345u;
        // From 500 to 2,000,499.
        const int64_t netto = 500 + (x >> 8) % 2000000;
        const QByteArray beleg = QByteArray("RE-2024-") + QByteArray::number(i);
        const QByteArray text = QByteArray(texte[(x >> 4) % 10]) + ' ' + QByteArray::number((x >> 12) % 1000);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_double(st, 2, 45292.0 + (x >> 3) % 366);
        sqlite3_bind_text(st, 3, beleg.constData(), -1, SQLITE_TRANSIENT);
        // The text is a temporary that is gone after this statement, so SQLite has to copy it
        // (SQLITE_TRANSIENT); the literals further down can stay SQLITE_STATIC. Accounts run from
        // 1000 to 1390 in steps of ten.
        sqlite3_bind_text(st, 4, QByteArray::number(1000 + (x >> 6) % 40 * 10).constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, QByteArray::number(4000 + (x >> 9) % 160 * 10).constData(), -1, SQLITE_TRANSIENT);
        // Tax is cut to a whole number by the same expression as in column 8, so gross is exactly
        // net plus tax: 505 gives 95 and 600.
        sqlite3_bind_int64(st, 6, netto + netto * 19 / 100);
        sqlite3_bind_int64(st, 7, netto);
        sqlite3_bind_int64(st, 8, netto * 19 / 100);
        sqlite3_bind_text(st, 9, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 10, (x & 1) ? "KST100" : "KST200", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 11, "Buchhaltung", -1, SQLITE_STATIC);
        if (i % 3) sqlite3_bind_double(st, 12, 45300.0);
        else sqlite3_bind_null(st, 12);
        // Resetting keeps the bound values, which is why column 12 is explicitly set to null in
        // every third row.
        sqlite3_step(st);
        sqlite3_reset(st);
        // The size is tested only after a commit, when the pages have reached the file. It can
        // exceed the target by up to one batch of 20,000 rows, and leaving here means no
        // transaction is open.
        if (i % 20000 == 0) {
            ausfuehren(db, "COMMIT");
            if (QFileInfo(pfad).size() >= zielgroesse) break;
            ausfuehren(db, "BEGIN");
        }
    }
    // The statement must go first, as sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// An archive of entries that do not compress, written by libzip directly
// so that building it costs little; all entries share one buffer.
void archivAnlegen(const QString& pfad, int anzahl, int64_t groesse, bool gepackt) {
    std::unique_ptr<char[]> puffer(new char[static_cast<size_t>(groesse)]);
    // Xorshift generator; the start must not be 0, which would yield nothing but zeros.
    uint64_t x = 88172645463325252ull;
    auto* w = reinterpret_cast<uint64_t*>(puffer.get());
    // Fills whole 8-byte words, so groesse should be a multiple of 8, as in all calls below.
    for (int64_t k = 0; k < groesse / 8; ++k) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        w[k] = x;
    }
    int e = 0;
    // Discards an archive already at this path.
    zip_t* za = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    for (int i = 0; i < anzahl; ++i) {
        // The last argument 0 leaves the buffer with this function. libzip reads it only in
        // zip_close(), so it has to live until then.
        zip_source_t* s = zip_source_buffer(za, puffer.get(), static_cast<zip_uint64_t>(groesse), 0);
        const QByteArray name = "Beleg_" + QByteArray::number(i) + ".pdf";
        const zip_int64_t idx = zip_file_add(za, name.constData(), s, 0);
        // Level 1, the fastest, since packing gains nothing on this content.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), gepackt ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
    }
    zip_close(za);
}

struct Umgebung {
    // Must remain the first member, because the paths below are formed from it.
    QTemporaryDir dir{QDir::tempPath() + "/bench_zip_XXXXXX"};
    QString datenbank = dir.filePath("TLDN001.MDB");
    QString gigabyte = dir.filePath("Pruefen.zip");
    QString zweiGigabyte = dir.filePath("Gross.zip");
    QString vieleEintraege = dir.filePath("Viele.zip");

    Umgebung() {
        // Comes first, since the 1-GB archive packs this file.
        datenbankAnlegen(datenbank, 130ll << 20);
        // 1 GB: four database copies beside receipts that do not compress.
        ZipSteuerung s;
        s.Archiv = gigabyte;
        s.Quellordner = dir.path();
        // Six entries of 140 MiB give 840 MiB. This has to precede Packen(), which adds to the
        // archive; afterwards it would wipe the database copies.
        archivAnlegen(gigabyte, 6, 140ll << 20, true);
        // The same source file four times under different entry names.
        s.Namen = {ziparchiv::ZipName("TLDN001.MDB", "TLDN001.MDB"), ziparchiv::ZipName("TLDN001.MDB", "TLDN002.MDB"),
                   ziparchiv::ZipName("TLDN001.MDB", "TLDN003.MDB"), ziparchiv::ZipName("TLDN001.MDB", "TLDN004.MDB")};
        s.Packen();
        // 16 entries of 128 MiB are 2 GiB of stored data, just more than a signed 32-bit number
        // can hold.
        archivAnlegen(zweiGigabyte, 16, 128ll << 20, false);
        archivAnlegen(vieleEintraege, 5000, 256, false);
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_DatenbankPacken(benchmark::State& state) {
    Umgebung& u = umgebung();
    const QString archiv = u.dir.filePath("Sicherung.zip");
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts without an archive; otherwise later runs would replace an entry instead
        // of creating the file.
        QFile::remove(archiv);
        state.ResumeTiming();
        ZipSteuerung s;
        s.Archiv = archiv;
        s.Quellordner = u.dir.path();
        s.Namen = {"TLDN001.MDB"};
        s.Kompressionsstufe = static_cast<int>(state.range(0));
        if (s.Packen() != 0) state.SkipWithError("Packen fehlgeschlagen");
    }
    state.counters["MB"] = static_cast<double>(QFileInfo(u.datenbank).size()) / (1 << 20);
    // Describes the archive of the last run, which is left in place.
    state.counters["Archiv_MB"] = static_cast<double>(QFileInfo(archiv).size()) / (1 << 20);
}
// The argument is the compression level.
BENCHMARK(BM_DatenbankPacken)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(6)->Arg(5)->Arg(3)->Arg(1);

void BM_ArchivPruefen(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        ZipSteuerung s;
        if (s.Pruefen(u.gigabyte) != 0) state.SkipWithError("Prüfen fehlgeschlagen");
    }
    state.counters["Archiv_MB"] = static_cast<double>(QFileInfo(u.gigabyte).size()) / (1 << 20);
}
BENCHMARK(BM_ArchivPruefen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EintragZuGrossemArchiv(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        // The same entry name each time: the first run adds it, the later ones replace it.
        ZipSteuerung s;
        s.Archiv = u.zweiGigabyte;
        s.Quellordner = u.dir.path();
        s.Namen = {"TLDN001.MDB"};
        // The change stays in the archive: 17 entries after the first run, and still 17 after the
        // later ones.
        if (s.Packen() != 0) state.SkipWithError("Packen fehlgeschlagen");
    }
    state.counters["Archiv_MB"] = static_cast<double>(QFileInfo(u.zweiGigabyte).size()) / (1 << 20);
}
BENCHMARK(BM_EintragZuGrossemArchiv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Auflisten(benchmark::State& state) {
    Umgebung& u = umgebung();
    int64_t eintraege = 0;
    for (auto _ : state) {
        ZipSteuerung s;
        s.Modus = ziparchiv::ZipModus::Auflisten;
        s.Archiv = u.vieleEintraege;
        // Set back in each run so that the counter shows one listing, 5,000, and not the sum of
        // all runs.
        eintraege = 0;
        s.FileInfo = [&](const QString&, int64_t, int64_t, uint32_t, int, int, int, int, int) { ++eintraege; };
        // Listing goes through Entpacken() too; Modus selects it, and FileInfo is called for each
        // entry.
        if (s.Entpacken() != 0) state.SkipWithError("Auflisten fehlgeschlagen");
    }
    state.counters["Eintraege"] = static_cast<double>(eintraege);
}
BENCHMARK(BM_Auflisten)->Unit(benchmark::kMillisecond);

}  // namespace
