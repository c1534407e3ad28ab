// The default report projects: writing all of them, and printing each with
// its samples to PDF.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Druckmaschine.h"
#include "reports/Standardprojekte.h"

using namespace report;

namespace {

// Times the default report projects in two ways: writing the whole set to a temporary folder, and
// printing a single project to PDF. For printing, the project file is read once to learn the names
// it uses; each iteration then defines a sample for these names, starts the print, feeds rows if
// the project is a list, and ends it. One job and one sample image serve all iterations.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static.
    // The application itself is not deleted.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

void BM_AlleSchreiben(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    for (auto _ : state) {
        QString f;
        if (!standardprojekte::AlleSchreiben(dir.path(), f)) state.SkipWithError(f.toStdString().c_str());
    }
}
BENCHMARK(BM_AlleSchreiben)->Unit(benchmark::kMillisecond);

// Every name the project uses defined with a sample; 60 rows for lists.
void BM_Drucken(benchmark::State& state) {
    app();
    const auto& alle = standardprojekte::Standardprojekte();
    const standardprojekte::Standardprojekt& s = alle[size_t(state.range(0))];
    state.SetLabel(standardprojekte::Dateiname(s).toStdString());
    QTemporaryDir dir;
    QString f;
    standardprojekte::AlleSchreiben(dir.path(), f);
    const QString datei = dir.filePath(standardprojekte::Dateiname(s));
    Projekt p;
    Projektfehler pf;
    ProjektLesen(datei, p, pf);
    QImage bild(300, 200, QImage::Format_RGB32);
    bild.fill(Qt::darkCyan);
    const int32_t handle = BildHandleAnlegen(bild);
    const int32_t job = JobOeffnen(0);
    for (auto _ : state) {
        FelderBeginnen(job);
        VariablenBeginnen(job);
        // The first matching test decides, so the order matters: a name with Datum that ends in
        // AusgabeBeginn becomes a Boolean, not a date. Names beginning with @ are skipped, and
        // whatever matches no test becomes a numeric field.
        for (const QString& n : p.namen.namen()) {
            if (n.startsWith(u'@')) continue;
            if (n.startsWith(QStringLiteral("GrafikAllgemein"))) BildvariableDefinieren(job, n, handle, TypBild);
            else if (n.contains(QStringLiteral("Stellen"))) VariableDefinieren(job, n, QStringLiteral("2"), TypZahl);
            else if (n.endsWith(QStringLiteral("AusgabeBeginn")) || n.endsWith(QStringLiteral("AusgabeEnde")) ||
                     n.endsWith(QStringLiteral("Leerzeile")) || n == QStringLiteral("EA"))
                VariableDefinieren(job, n, QStringLiteral("F"), TypBoolesch);
            else if (n.contains(QStringLiteral("Datum"))) VariableDefinieren(job, n, QStringLiteral("45292"), TypDatum);
            else FeldDefinieren(job, n, QStringLiteral("1234.56"), TypZahl);
        }
        DruckBeginnen(job, int(p.art), datei, 0x800, 0, nullptr, QStringLiteral("Reportausgabe"));
        DruckoptionSetzen(job, DruckoptionZiel, 8);
        DruckoptionstextSetzen(job, 2, QStringLiteral("PDF"));
        ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.Path"), dir.path() + QStringLiteral("/"));
        ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.File"), QStringLiteral("b.pdf"));
        while (Drucken(job) == DruckSeiteVoll) {}
        if (p.art == Projektart::Liste) {
            // A full page means the row was not printed: Drucken begins the next page and the same
            // row is tried again, so none of the 60 is lost.
            for (int i = 0; i < 60; ++i)
                while (ZeileDrucken(job) == DruckSeiteVoll) Drucken(job);
            while (TabelleAbschliessen(job) == DruckSeiteVoll) {}
        }
        if (DruckBeenden(job, 0) != 0) state.SkipWithError(LetzterFehler(job).toStdString().c_str());
    }
    // The job goes first, because its image variables refer to the handle.
    JobSchliessen(job);
    BildHandleFreigeben(handle);
}
// DenseRange includes both ends, so this registers 48 benchmarks, one per index into the project
// list. The list must hold at least that many entries.
BENCHMARK(BM_Drucken)->DenseRange(0, 47)->Unit(benchmark::kMillisecond);

}  // namespace
