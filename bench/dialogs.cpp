// The backup dialog lists a folder's files for each backup set: 5,000 files,
// with the archive flags read from the folder's backup list.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"

namespace {

// Measures how long the search for a folder's files takes, with and without a backup list. Ordner
// creates 5,000 small files and, on request, passes their names to ArchivAttributeZuruecksetzen;
// DateienSuchen then fills a new table from that folder in each iteration and reports the row
// count of the last one.
struct Ordner {
    QTemporaryDir dir;
    QString pfad;
    explicit Ordner(bool mitListe) {
        pfad = dir.path() + u'/';
        QStringList namen;
        for (int i = 0; i < 5000; ++i) {
            // Odd numbers become client files, even ones vouchers: 1 gives TLDN001.MDB, 2 gives
            // beleg2.pdf. The padding to three digits lets every client name fit the mask
            // TLDN###*.MDB.
            const QString name = i % 2 ? QStringLiteral("TLDN%1.MDB").arg(i, 3, 10, QLatin1Char('0'))
                                       : QStringLiteral("beleg%1.pdf").arg(i);
            QFile f(pfad + name);
            f.open(QIODevice::WriteOnly);
            f.write("x");
            namen << name;
        }
        if (mitListe) corvexa::ArchivAttributeZuruecksetzen(dir.path(), namen);
    }
};

void DateienSuchen(benchmark::State& state, const char* muster, const char* maske, bool mitListe) {
    Ordner o(mitListe);
    long zeilen = 0;
    for (auto _ : state) {
        ui::TabellenArray liste;
        corvexa::DateienSuchen(o.pfad, QString::fromUtf8(muster), liste, QString::fromUtf8(maske), 1);
        zeilen = liste.Count(1);
        benchmark::DoNotOptimize(zeilen);
    }
    state.counters["Zeilen"] = double(zeilen);
}
BENCHMARK_CAPTURE(DateienSuchen, AlleOhneListe, "*.*", "Zusatz", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DateienSuchen, AlleMitListe, "*.*", "Zusatz", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DateienSuchen, MandantenMuster, "*.MDB", "Mandant|TLDN###*.MDB", true)->Unit(benchmark::kMillisecond);

}  // namespace
