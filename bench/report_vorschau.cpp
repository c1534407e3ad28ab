// The report engine's preview, progress box and project list: the first and
// next pages of a 2,000-page preview, the memory of its run against a
// 20-page one, 100,000 progress calls, listing 1,000 project files.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/report/Druckmaschine.h"
#include "platform/report/Fortschritt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Vorschau.h"
#include "platform/report/VorschauSpeicher.h"
#include "platform/report/Wert.h"

using namespace report;

namespace {

// Preview runs are printed through a job by lauf() with the small project from projekt(), and the
// benchmarks then look at the pages, memory or time such a run leaves behind. The memory benchmark
// has to run first, because the process peak it reads never falls. After it, grosse() makes one
// 2,000-page run on first use and keeps its job open, so both page benchmarks share it. Progress
// calls use lauf() with a window, while the project listing needs only files on disk.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
    // are static.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // The platform is chosen when QApplication is constructed, so the variable must be set
        // before that. A value already set from outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Test mode sends the standard paths to separate test folders, so a run leaves the user's
        // own settings alone.
        QStandardPaths::setTestModeEnabled(true);
        return new QApplication(argc, argv);
    }();
    return *a;
}

QTemporaryDir& ordner() {
    static QTemporaryDir d;
    return d;
}

QString projekt() {
    // The initialiser runs on the first call only; later calls just return the path.
    static const QString datei = [] {
        ProjektBauer b(Projektart::Liste);
        b.text(QStringLiteral("Kopf"), {20, 15, 170, 8}, {QStringLiteral("\"Journal – Seite \" & Seite()")});
        Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 40, 170, 200}, {30, 100, 40});
        Tabellenzeile kopf = ProjektBauer::zeile(QStringLiteral("Kopf"), {QStringLiteral("\"Nr\""), QStringLiteral("\"Text\""),
                                                                          QStringLiteral("\"Betrag\"")});
        Tabellenzeile daten = ProjektBauer::zeile(QStringLiteral("Daten"), {QStringLiteral("Nr"), QStringLiteral("Text"),
                                                                            QStringLiteral("Format(Betrag, \"#,##0.00\")")});
        // With a minimum height of 10, the table's 200 hold 20 rows. One is the header, which
        // leaves the 19 data rows a page that lauf() calculates with.
        kopf.mindesthoehe = daten.mindesthoehe = 10;
        t.kopfzeilen.push_back(kopf);
        t.datenzeilen.push_back(daten);
        const QString d = ordner().filePath(QStringLiteral("Journal.LST"));
        QString f;
        ProjektSchreiben(d, b.roh(), f);
        return d;
    }();
    return datei;
}

// A preview run of about the given number of pages (19 rows a page);
// fortschritt: progress calls per row.
int32_t lauf(int32_t job, int seiten, int fortschritt = 0, QWidget* fenster = nullptr) {
    FelderBeginnen(job);
    for (const char* n : {"Nr", "Text", "Betrag"}) FeldDefinieren(job, QString::fromLatin1(n), QStringLiteral("1"), TypText);
    if (int32_t e = DruckBeginnen(job, 2, projekt(), 0x800, 0, fenster, QStringLiteral("Reportausgabe"))) return e;
    DruckoptionSetzen(job, DruckoptionZiel, 2);
    int32_t e;
    while ((e = Drucken(job)) == DruckSeiteVoll) {}
    // 20 pages give 380 rows, 2,000 pages give 38,000. If row height or table height changes in
    // projekt(), the 19 has to change too.
    const int zeilen = seiten * 19;
    for (int i = 1; i <= zeilen && e == 0; ++i) {
        FeldDefinieren(job, QStringLiteral("Nr"), QString::number(i), TypZahl);
        FeldDefinieren(job, QStringLiteral("Text"), QStringLiteral("Buchung ") + QString::number(i), TypText);
        FeldDefinieren(job, QStringLiteral("Betrag"), QString::number(i) + QStringLiteral(",25"), TypZahl);
        while ((e = ZeileDrucken(job)) == DruckSeiteVoll) Drucken(job);
        // Whole-number percentage: with 1,007 rows, row 10 still gives 0, row 11 gives 1 and the
        // last row 100. All calls for one row therefore pass the same value.
        for (int k = 0; k < fortschritt; ++k) FortschrittSetzen(job, QStringLiteral("Buchung"), i * 100 / zeilen);
    }
    if (e == 0)
        while ((e = TabelleAbschliessen(job)) == DruckSeiteVoll) {}
    const int32_t ende = DruckBeenden(job, 0);
    return e ? e : ende;
}

double spitzeMb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    // Linux reports ru_maxrss in kilobytes, hence the division to megabytes.
    return r.ru_maxrss / 1024.0;
}

// First: the peak grows only, so the small run must come before the big one.
void BM_SpeicherVorschau2000GegenueberZwanzigSeiten(benchmark::State& state) {
    app();
    const int32_t job = JobOeffnen(0);
    double mehr = 0;
    for (auto _ : state) {
        lauf(job, 20);
        // Must be read between the two runs. Since the peak cannot fall, the later difference is
        // what the long run needed beyond the short one.
        const double klein = spitzeMb();
        lauf(job, 2000);
        mehr = spitzeMb() - klein;
        // Read while the job is still open, as the page store is reached through it.
        state.counters["Seiten"] = Vorschauspeicher(job)->anzahl();
    }
    state.counters["MB_mehr"] = mehr;
    JobSchliessen(job);
}
// One pass only: a second would start with the peak already raised by 2,000 pages and show a
// difference near zero.
BENCHMARK(BM_SpeicherVorschau2000GegenueberZwanzigSeiten)->Iterations(1)->Unit(benchmark::kMillisecond);

// Holds the job of the long run, which is left open so that its pages stay available to both page
// benchmarks.
struct Grosse {
    int32_t job = 0;
    Grosse() {
        app();
        job = JobOeffnen(0);
        lauf(job, 2000);
    }
};
Grosse& grosse() {
    // Being local to the function, it is built on the first call. At namespace level it would run
    // before main and raise the peak before the memory benchmark begins.
    static Grosse g;
    return g;
}

void BM_VorschauErsteSeiteVon2000(benchmark::State& state) {
    const int32_t job = grosse().job;
    for (auto _ : state) {
        Seitenansicht f(job, Vorschauspeicher(job), nullptr);
        f.show();
        // show() only queues the painting; handling the events here brings it into the measured
        // time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(f.bild().constBits());
    }
}
BENCHMARK(BM_VorschauErsteSeiteVon2000)->Unit(benchmark::kMillisecond);

void BM_VorschauNaechsteSeite(benchmark::State& state) {
    const int32_t job = grosse().job;
    Seitenansicht f(job, Vorschauspeicher(job), nullptr);
    f.show();
    int i = 0;
    for (auto _ : state) {
        // The remainder keeps the index valid and needs at least one page. With 2,000 pages the
        // order is 997, 1994, 991 and so on; 997 shares no factor with 2,000, so every page comes
        // up before one repeats.
        i = (i + 997) % f.seiten();  // far apart: nothing is near in any cache
        f.zeigen(i);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_VorschauNaechsteSeite)->Unit(benchmark::kMillisecond);

// 100,000 progress calls with the box up, against the same run without.
void BM_Fortschritt100000(benchmark::State& state) {
    app();
    QWidget fenster;
    const int32_t job = JobOeffnen(0);
    const int mit = int(state.range(0));
    for (auto _ : state) lauf(job, 53, mit ? 100 : 0, &fenster);  // 1,007 rows: 100,700 calls
    JobSchliessen(job);
}
// Both variants print the same rows, so the difference of their times, divided by 100,700, is the
// cost of one call.
BENCHMARK(BM_Fortschritt100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ProjekteAuflisten1000(benchmark::State& state) {
    app();
    QTemporaryDir d;
    for (int i = 0; i < 1000; ++i) {
        // Each file closes at the end of its pass, so all contents are on disk before the listing
        // is timed.
        QFile f(d.filePath(QStringLiteral("Konto%1.LST").arg(i)));
        f.open(QIODevice::WriteOnly);
        // The number is spliced between two raw strings, and the second begins with the quote that
        // closes the text. File 7 thus reads "Kontenblatt 7" and every file is valid JSON.
        f.write(R"({"Format": "Taldrin-Report", "Version": 1, "Description": {"Text": "Kontenblatt )" + QByteArray::number(i) +
                R"("}, "Projektart": "Liste", "Objekte": []})");
    }
    size_t n = 0;
    for (auto _ : state) n = ProjekteAuflisten(d.path(), QStringLiteral("konto"), {QStringLiteral("LST")}).size();
    state.counters["Dateien"] = double(n);
}
BENCHMARK(BM_ProjekteAuflisten1000)->Unit(benchmark::kMillisecond);

}  // namespace
