// Data maintenance of a client: the field-size rebuild of a client with
// 500,000 journal and 100,000 history rows, the restore of a 500,000-booking
// client from its packed safety copy (checks included), and the drive search
// over a tree of 100,000 entries with a warm cache. Run each alone
// (--benchmark_filter): the peak resident memory of the process is reported
// as "MB".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <atomic>

#include "bench/BenchMandant.h"
#include "core/Mandant.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/MandantOeffnen.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "maintenance/Mandantensuche.h"
#include "maintenance/Sicherheitskonzept.h"
#include "maintenance/VariableStrukturen.h"
#include "platform/zip/Zip.h"
#include "posting/Rohsql.h"

namespace {

struct GrosserMandant {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QTemporaryDir programm;
    explicit GrosserMandant(int historie) {
        benchApp();
        Programmverzeichnis = programm.path() + u'/';
        daten.mandantAnlegen(1, 2024, QStringLiteral("EUR"), 2, QStringLiteral("Gross"));
        daten.mandantOeffnen(1);
        dao::Database& db = AktiverMandant().MandantDatenbank;
        dao::Workspace& ws = rohsql::Arbeitsbereich();
        ws.BeginTrans();
        BenchJournalFuellen(db, 500000);
        if (historie > 0)
            db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < " +
                                QByteArray::number(historie) + ") INSERT INTO " +
                                rohsql::Tabelle(db, QStringLiteral("JournalHistorie")) +
                                " (LfdNrHistorie, LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, Brutto, Netto,"
                                " Buchungstext) SELECT i, i, 45292.0 + i % 365, CAST(i % 99999 AS TEXT), '10001', '10002',"
                                " i * 10000, i * 10000, 'Alt ' || i FROM z");
        ws.CommitTrans();
    }
};

// The voucher number from 5 to 10 characters and back, by turns: each run
// rebuilds Journal and JournalHistorie with every row.
void BM_FeldgroessenUmbau(benchmark::State& state) {
    static GrosserMandant mandant(100000);
    MandantSchliessen();  // as the main window does around the window
    int laenge = 10;
    for (auto _ : state) {
        VariableStrukturen f;
        f.show();
        QApplication::processEvents();
        if (!f.StrukturAendern(1, laenge)) state.SkipWithError("the rebuild failed");
        state.PauseTiming();
        f.close();
        laenge = laenge == 10 ? 12 : 10;
        state.ResumeTiming();
    }
    state.counters["MB"] = SpitzeMb();
}
BENCHMARK(BM_FeldgroessenUmbau)->Unit(benchmark::kMillisecond)->Iterations(2);

// The restore from the packed copy: unpack, check, swap in, reopen.
void BM_RuecksicherungAusZip(benchmark::State& state) {
    static GrosserMandant mandant(0);
    const QString ordner = mandant.daten.pfad();
    MandantSchliessen();
    ziparchiv::DateiPacken(ordner + QStringLiteral("TLDN001_20261201.BAK"), mandant.daten.mandantPfad(1),
                           QStringLiteral("TLDN001.MDB"));
    MandantDatenbankOeffnen();
    for (auto _ : state) {
        Sicherheitskonzept f;
        f.show();
        QApplication::processEvents();
        mandant.anzeige.antworte(knopf::vbYes);
        if (!f.Zuruecksetzen(1)) state.SkipWithError("the restore failed");
        state.PauseTiming();
        f.close();
        for (const QString& sik : QDir(ordner).entryList({QStringLiteral("*.SIK")}, QDir::Files))
            QFile::remove(ordner + sik);
        state.ResumeTiming();
    }
    state.counters["MB"] = SpitzeMb();
}
BENCHMARK(BM_RuecksicherungAusZip)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 folders in two levels with 99 files each, 20 of them client files.
void BM_Laufwerkssuche(benchmark::State& state) {
    static QTemporaryDir baum;
    static bool gefuellt = false;
    if (!gefuellt) {
        for (int a = 0; a < 40; ++a)
            for (int b = 0; b < 25; ++b) {
                const QString o = baum.path() + QStringLiteral("/a%1/b%2/").arg(a).arg(b);
                QDir().mkpath(o);
                for (int d = 0; d < 99; ++d) {
                    const QString name = (a * 25 + b) % 50 == 0 && d < 1 ? QStringLiteral("TLDN%1.MDB").arg(d, 3, 10, QChar(u'0'))
                                                                         : QStringLiteral("beleg_%1.pdf").arg(d);
                    QFile f(o + name);
                    f.open(QIODevice::WriteOnly);
                }
            }
        gefuellt = true;
    }
    std::atomic<bool> laeuft{true};
    long anzahl = 0;
    for (auto _ : state) {
        anzahl = MandantenSuchen(baum.path(), QStringLiteral("tldn###*.mdb"), [](Mandantenfund&&) {}, laeuft);
        benchmark::DoNotOptimize(anzahl);
    }
    if (anzahl != 20) state.SkipWithError("not every client found");
    state.counters["MB"] = SpitzeMb();
}
BENCHMARK(BM_Laufwerkssuche)->Unit(benchmark::kMillisecond);

}  // namespace
