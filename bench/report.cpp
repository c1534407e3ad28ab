// The report engine: loading a project, evaluating a cell formula, looking
// names up in a project's name set.
#include "bench/Benchanwendung.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/report/Druckmaschine.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"

using namespace report;

namespace {

// Two groups of cases for the report engine. The first stays in memory: this project of 200 text
// objects and a 20-column table is turned into JSON for the loading and the name search, while the
// formula case compiles a single expression of its own. The second prints: listenprojekt writes a
// project file and drucken feeds it row by row into a job. The caller opens the job once, ends the
// print after each drucken with DruckBeenden, and closes the job after the loop.
QByteArray grossesProjekt() {
    ProjektBauer b(Projektart::Liste);
    b.beschreibung(QStringLiteral("200 Objekte und eine Tabelle mit 20 Spalten"));
    for (int i = 0; i < 200; ++i)
        b.text(QStringLiteral("Text%1").arg(i), {20, 10.0 + i, 100, 5},
               {QStringLiteral("\"Feld \" & Mandant.Feld%1 & \": \" & Format(Mandant.Betrag%1, \"#,##0.00\")").arg(i)})
            .bedingung = QStringLiteral("Nicht Leer(Mandant.Feld%1)").arg(i);
    Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 40, 170, 230}, std::vector<double>(20, 8.5));
    Tabellenzeile kopf, daten, fuss;
    for (int c = 0; c < 20; ++c) {
        Zelle z;
        z.formel = QStringLiteral("\"Spalte %1\"").arg(c);
        kopf.zellen.push_back(z);
        z.formel = QStringLiteral("Format(Journal.Betrag%1, \"###,###,##0.00\")").arg(c);
        daten.zellen.push_back(z);
        z.formel = QStringLiteral("Format(@Summe01, \"###,###,##0.00\")");
        fuss.zellen.push_back(z);
    }
    t.kopfzeilen.push_back(kopf);
    t.datenzeilen.push_back(daten);
    t.fusszeilen.push_back(fuss);
    b.summe(QStringLiteral("@Summe01"), QStringLiteral("Journal.Betrag0"));
    return ProjektAlsJson(b.roh());
}

void BM_ProjektLaden(benchmark::State& state) {
    const QByteArray json = grossesProjekt();
    for (auto _ : state) {
        // Fresh in each pass, so loading never meets a filled project; releasing it again is part
        // of the time.
        Projekt p;
        Projektfehler f;
        if (!ProjektAusBytes(json, p, f)) state.SkipWithError("nicht geladen");
        benchmark::DoNotOptimize(p);
    }
    state.counters["kB"] = json.size() / 1024.0;
}
BENCHMARK(BM_ProjektLaden)->Unit(benchmark::kMillisecond);

// Answers any name index with the same value, which is enough for a formula that uses only Betrag.
// The pointer leads into this object, so it must outlive the evaluation.
struct EinWert : Namensquelle {
    Wert w;
    const Wert* wert(int) const override { return &w; }
};

void BM_Zellformel1000000(benchmark::State& state) {
    Namensmenge namen;
    QString fehler;
    auto f = Formel::kompilieren(QStringLiteral("Format(Betrag, \"###,###,##0.00\")"), namen, fehler);
    EinWert q;
    vb::Currency z;
    ZahlAusText(u"1234.5", z, fehler);
    q.w = Wert::zahl(z);
    Auswertungskontext k;
    k.quelle = &q;
    for (auto _ : state) {
        Wert w;
        // One pass is a million evaluations, so a reported millisecond stands for one nanosecond
        // per evaluation.
        for (int i = 0; i < 1000000; ++i) {
            f->auswerten(k, w, fehler);
            benchmark::DoNotOptimize(w);
        }
    }
}
BENCHMARK(BM_Zellformel1000000)->Unit(benchmark::kMillisecond);

void BM_Namenssuche1000000(benchmark::State& state) {
    Projekt p;
    Projektfehler f;
    ProjektAusBytes(grossesProjekt(), p, f);
    std::vector<QString> gesucht;
    // Alternates names the project uses with names it lacks. The first kind takes the even fields
    // 0 to 198 and is in lower case, where the project writes Mandant.Feld.
    for (int i = 0; i < 100; ++i) {
        gesucht.push_back(QStringLiteral("mandant.feld%1").arg(i * 2));
        gesucht.push_back(QStringLiteral("Journal.Unbenutzt%1").arg(i));
    }
    for (auto _ : state) {
        int treffer = 0;
        for (int i = 0; i < 1000000; ++i) treffer += p.namen.enthaelt(gesucht[size_t(i % 200)]);
        benchmark::DoNotOptimize(treffer);
    }
    state.counters["Namen"] = p.namen.anzahl();
}
BENCHMARK(BM_Namenssuche1000000)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------- printing

void app() { benchApp(); }

// A list of the given columns, each a field with a number mask.
QString listenprojekt(const QTemporaryDir& dir, int spalten) {
    ProjektBauer b(Projektart::Liste);
    b.summe(QStringLiteral("@Summe01"), QStringLiteral("Feld0"));
    b.text(QStringLiteral("Kopf"), {20, 15, 170, 8}, {QStringLiteral("\"Journal – Seite \" & Seite()")});
    // The columns share the table width of 170: 17 each for 10 columns, 8.5 each for 20.
    Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 30, 170, 250}, std::vector<double>(size_t(spalten), 170.0 / spalten));
    Tabellenzeile kopf, daten, fuss;
    for (int c = 0; c < spalten; ++c) {
        Zelle z;
        z.schrift.groesse = 7;
        z.formel = QStringLiteral("\"Spalte %1\"").arg(c);
        kopf.zellen.push_back(z);
        z.formel = QStringLiteral("Format(Feld%1, \"#,##0.00\")").arg(c);
        // Set after the heading cell has been copied into its row, so only the data cells are
        // right-aligned; the font size applies to both.
        z.ausrichtung = Ausrichtung::Rechts;
        daten.zellen.push_back(z);
    }
    Zelle s;
    s.formel = QStringLiteral("\"Übertrag \" & Format(@Summe01, \"#,##0.00\")");
    fuss.zellen.push_back(s);
    t.kopfzeilen.push_back(kopf);
    t.datenzeilen.push_back(daten);
    t.fusszeilen.push_back(fuss);
    t.endzeilen.push_back(fuss);
    const QString datei = dir.filePath(QStringLiteral("Bench.LST"));
    QString f;
    ProjektSchreiben(datei, b.roh(), f);
    // The file lies in the caller's temporary directory, which has to exist until printing is
    // over.
    return datei;
}

// The caller's loop: used-tests and definitions per row, -998 answered by Drucken.
void drucken(int32_t job, const QString& datei, int zeilen, int definitionen, const QString& pdfOrdner = {}) {
    std::vector<QString> namen;
    for (int c = 0; c < definitionen; ++c) namen.push_back(QStringLiteral("Feld%1").arg(c));
    DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, QStringLiteral("Reportausgabe"));
    // Without a folder the job keeps the output DruckBeginnen gave it. The options are set before
    // the first Drucken, which opens the first page.
    if (!pdfOrdner.isEmpty()) {
        DruckoptionSetzen(job, DruckoptionZiel, 8);
        DruckoptionstextSetzen(job, 2, QStringLiteral("PDF"));
        ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.Path"), pdfOrdner);
        ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.File"), QStringLiteral("bench.pdf"));
    }
    Drucken(job);
    for (int i = 0; i < zeilen; ++i) {
        const QString wert = QString::number(i) + QStringLiteral(",25");
        // Asked anew for every field in every row, as a caller of the engine does: 100000 rows
        // with 20 fields make 2000000 tests.
        for (const QString& n : namen)
            if (FeldBenutzt(job, n)) FeldDefinieren(job, n, wert, TypZahl);
        int32_t e = ZeileDrucken(job);
        // A full page means the row has not been printed. Its fields are still defined, so a new
        // page is begun and the same row is tried again.
        while (e == DruckSeiteVoll) {
            Drucken(job);
            e = ZeileDrucken(job);
        }
    }
    // Closing the table can fill a page as well, so it is repeated until it reports something
    // else.
    while (TabelleAbschliessen(job) == DruckSeiteVoll) {}
}

double spitzeMB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    // Linux reports ru_maxrss in kB. It is the peak of the whole process and never falls, so it
    // includes whatever earlier cases needed.
    return r.ru_maxrss / 1024.0;
}

void BM_ZeilenAlsPdf(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    const QString datei = listenprojekt(dir, 10);
    const int32_t job = JobOeffnen(0);
    for (auto _ : state) {
        drucken(job, datei, int(state.range(0)), 10, dir.path());
        // Inside the timed loop, so finishing the PDF counts towards the result.
        if (DruckBeenden(job) != 0) state.SkipWithError(LetzterFehler(job).toUtf8().constData());
    }
    JobSchliessen(job);
    state.counters["SpitzeMB"] = spitzeMB();
    state.counters["PdfMB"] = QFileInfo(dir.filePath(QStringLiteral("bench.pdf"))).size() / 1048576.0;
}
BENCHMARK(BM_ZeilenAlsPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ZeilenOhneGeraet(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    const QString datei = listenprojekt(dir, 20);
    const int32_t job = JobOeffnen(0);
    for (auto _ : state) {
        drucken(job, datei, 100000, 20);
        DruckBeenden(job);
    }
    JobSchliessen(job);
}
BENCHMARK(BM_ZeilenOhneGeraet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
