// The file exports of a print: 100,000 list rows of 10 columns to XLSX (and
// the plain-row writer of the file export window), 10,000 rows to RTF and
// XML. Peak memory above the start comes from the kernel's high-water mark,
// reset before each run.
#include "bench/Benchanwendung.h"
#include "bench/Speicherspitze.h"
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/report/Druckmaschine.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/report/XlsxAusgabe.h"

using namespace report;

namespace {

// Measures time and memory for two routes to an export file. In the first, projekt() writes a list
// layout, drucken() feeds rows through a print job, and exportMessen() repeats that for the format
// its three small callers name. The second, BM_ZeilenAlsXlsx, skips layout and job and hands typed
// rows straight to XlsxSchreiber. Both read memory in the same order: reset the peak, note the
// current use, export, then take the peak minus the noted use.
void app() { benchApp(); }


// A list of ten columns: a number, a date, a text and seven amounts with the VB mask.
QString projekt(const QTemporaryDir& dir) {
    ProjektBauer b(Projektart::Liste);
    // The sum runs over F3, the first amount column, and is printed by the end row below.
    b.summe(QStringLiteral("@Summe01"), QStringLiteral("F3"));
    b.text(QStringLiteral("Kopf"), {20, 15, 170, 8}, {QStringLiteral("\"Journal – Seite \" & Seite()")});
    Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 30, 170, 240}, std::vector<double>(10, 17));
    Tabellenzeile kopf, daten, ende;
    for (int c = 0; c < 10; ++c) {
        // One cell object serves all three rows, since push_back stores a copy; its formula is
        // replaced before each copy.
        Zelle z;
        z.formel = QStringLiteral("\"Spalte %1\"").arg(c);
        kopf.zellen.push_back(z);
        z.formel = c == 0 ? QStringLiteral("F0")
                   : c == 1 ? QStringLiteral("Format(F1, \"dd.mm.yyyy\")")
                   : c == 2 ? QStringLiteral("F2")
                            : QStringLiteral("Format(F%1, \"###,###,##0.00\")").arg(c);
        daten.zellen.push_back(z);
        // Only column 3 shows the sum. The other cells stay empty but are still added, because the
        // sum must be the fourth cell to stand under its column.
        z.formel = c == 3 ? QStringLiteral("Format(@Summe01, \"###,###,##0.00\")") : QString();
        ende.zellen.push_back(z);
    }
    t.kopfzeilen.push_back(kopf);
    t.datenzeilen.push_back(daten);
    t.endzeilen.push_back(ende);
    const QString datei = dir.filePath(QStringLiteral("Liste.LST"));
    QString f;
    ProjektSchreiben(datei, b.roh(), f);
    return datei;
}

// Runs one complete print and returns 0 or the first error. The order matters: fields are defined
// before the print begins, options and export parameters are set before the first Drucken(), and
// the rows follow.
int32_t drucken(int32_t job, const QString& projektdatei, const QString& format, const QString& ziel, int n) {
    FelderBeginnen(job);
    // The value "1" is only a placeholder; this pass makes names and types known before the
    // project is opened, and the row loop supplies the real values.
    for (int c = 0; c < 10; ++c)
        FeldDefinieren(job, QStringLiteral("F%1").arg(c), QStringLiteral("1"), c == 1 ? TypDatum : c == 2 ? TypText : TypZahl);
    int32_t e = DruckBeginnen(job, 2, projektdatei, 0x800, 0, nullptr, QStringLiteral("Reportausgabe"));
    // A print that did not begin is not ended either, so this path returns without DruckBeenden().
    if (e) return e;
    DruckoptionSetzen(job, DruckoptionZiel, 8);
    DruckoptionstextSetzen(job, 2, format);
    ExportparameterSetzen(job, 1, format, QStringLiteral("Export.File"), ziel);
    ExportparameterSetzen(job, 1, format, QStringLiteral("Export.Quiet"), QStringLiteral("1"));
    // Built once, so the row loop does not assemble a name for each of the ten fields; at 100,000
    // rows that would be a million strings charged to the export.
    static const QString namen[10] = {QStringLiteral("F0"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                      QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F7"),
                                      QStringLiteral("F8"), QStringLiteral("F9")};
    // Repeats while the page is reported full. Any other result leaves the loop, and an error also
    // skips the rows and the table end.
    while ((e = Drucken(job)) == DruckSeiteVoll) {}
    for (int i = 1; i <= n && e == 0; ++i) {
        const QString nr = QString::number(i);
        FeldDefinieren(job, namen[0], nr, TypZahl);
        // Day numbers run from 43466 to 43830 and start again after 365 rows: row 1 gives 43467,
        // row 365 gives 43466.
        FeldDefinieren(job, namen[1], QString::number(43466 + i % 365), TypDatum);
        FeldDefinieren(job, namen[2], QStringLiteral("Buchung Müller ") + nr, TypText);
        for (int c = 3; c < 10; ++c) FeldDefinieren(job, namen[c], nr + QStringLiteral(".25"), TypZahl);
        e = ZeileDrucken(job);
        // A full page means the row is not printed yet, so Drucken() moves on and the same row is
        // tried again. If Drucken() itself reports a full page, the loop calls it again before
        // retrying the row; any other error ends both loops.
        while (e == DruckSeiteVoll) {
            e = Drucken(job);
            if (!e) e = ZeileDrucken(job);
        }
    }
    if (!e)
        while ((e = TabelleAbschliessen(job)) == DruckSeiteVoll) {}
    // The print is ended even after an error, so the job can be used for the next pass; the
    // earlier error takes precedence over the result of ending.
    const int32_t ende = DruckBeenden(job, 0);
    return e ? e : ende;
}

void exportMessen(benchmark::State& state, const char* format, const char* endung) {
    app();
    QTemporaryDir dir;
    // The layout is written once, outside the timing. Job and target path are also kept, so each
    // pass writes to the same file name.
    const QString p = projekt(dir);
    const QString ziel = dir.filePath(QStringLiteral("Liste.") + QLatin1String(endung));
    const int32_t job = JobOeffnen(0);
    const int n = int(state.range(0));
    long zuwachs = 0;
    for (auto _ : state) {
        spitzeZuruecksetzen();
        // Read after the reset and before the print. If the current use is 80,000 kB and the peak
        // later 131,200 kB, the growth is 51,200 kB, reported as 50 MB.
        const long vorher = statuswert("VmRSS:");
        if (drucken(job, p, QLatin1String(format), ziel, n) != 0) state.SkipWithError("Export misslungen");
        // Keeps the largest growth of all passes, because a later pass can reuse memory the first
        // one obtained and would show too little.
        zuwachs = std::max(zuwachs, statuswert("VmHWM:") - vorher);
    }
    JobSchliessen(job);
    state.counters["Zeilen"] = n;
    state.counters["Spitze_MB"] = double(zuwachs) / 1024.0;
    // The size must be read before dir goes out of scope, as that deletes the folder with the
    // file.
    state.counters["Datei_kB"] = double(QFile(ziel).size()) / 1024.0;
}

void BM_ListeAlsXlsx(benchmark::State& state) { exportMessen(state, "XLS", "xlsx"); }
// The pass count is fixed at two for this large export; RTF and XML leave it to the library.
BENCHMARK(BM_ListeAlsXlsx)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ListeAlsRtf(benchmark::State& state) { exportMessen(state, "RTF", "rtf"); }
BENCHMARK(BM_ListeAlsRtf)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListeAlsXml(benchmark::State& state) { exportMessen(state, "XML", "xml"); }
BENCHMARK(BM_ListeAlsXml)->Arg(10000)->Unit(benchmark::kMillisecond);

// Plain rows of named, typed columns, as the file export window writes them.
void BM_ZeilenAlsXlsx(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath(QStringLiteral("Tabelle.xlsx"));
    const int n = int(state.range(0));
    std::vector<XlsxSchreiber::Spalte> spalten;
    for (int c = 0; c < 10; ++c) spalten.push_back({QStringLiteral("Spalte %1").arg(c), c == 1 ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("#,##0.00"), 12});
    long zuwachs = 0;
    for (auto _ : state) {
        spitzeZuruecksetzen();
        const long vorher = statuswert("VmRSS:");
        XlsxSchreiber s(ziel);
        QString f;
        // The header is written only if opening succeeded. From here on ok carries the first
        // failure: it stops the row loop and keeps abschliessen() from being called.
        bool ok = s.oeffnen(QStringLiteral("Tabelle"), f) && s.kopf(spalten, f);
        // The ten slots are reused and all overwritten for each row, so the vector is not
        // allocated anew 100,000 times.
        std::vector<Wert> zeile(10);
        for (int i = 0; i < n && ok; ++i) {
            zeile[0] = Wert::zahl(vb::Currency::ausGanzzahl(i));
            zeile[1] = Wert::datum(43466 + i % 365);
            zeile[2] = Wert::text(QStringLiteral("Buchung Müller %1").arg(i));
            // The cast makes the product 64 bits wide. At 100,000 rows it would still fit in 32
            // bits, but from i = 173,956 on it would overflow.
            for (int c = 3; c < 10; ++c) zeile[size_t(c)] = Wert::zahl(vb::Currency::ausRoh(int64_t(i) * 12345));
            ok = s.zeile(zeile, f);
        }
        if (!ok || !s.abschliessen(f)) state.SkipWithError("Export misslungen");
        zuwachs = std::max(zuwachs, statuswert("VmHWM:") - vorher);
    }
    state.counters["Spitze_MB"] = double(zuwachs) / 1024.0;
}
BENCHMARK(BM_ZeilenAlsXlsx)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
