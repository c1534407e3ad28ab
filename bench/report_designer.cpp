// The report designer on a project of 200 objects and a 20-column table:
// opening to the first drawn frame, the redraw after one object moved, the
// formula check after a keystroke, saving with previous version and sketch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "Benchanwendung.h"
#include "platform/report/Designer.h"
#include "platform/report/DesignerFlaeche.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/Wert.h"
#include "platform/ui/MsgBox.h"

using namespace report;

namespace {

// Each benchmark opens a real Reportdesigner on one generated project, and everything before its
// loop stays outside the timing. ordner() owns the temporary folder, werk() supplies the fields
// and variables that the formulas name, and grossesProjekt() writes the project file on first use
// and then hands out its path. Folder, engine and project file are shared by all four benchmarks,
// so a change that one of them writes to the file is there for the next. zeichnen() forces a
// complete drawing into an image, so drawing costs are measured without waiting for a screen.
QTemporaryDir& ordner() {
    static QTemporaryDir d;
    return d;
}

Druckwerk& werk() {
    static Druckwerk* w = [] {
        auto* d = new Druckwerk(0);
        // The table formulas use Feld0 to Feld19 and the checked formula uses Feld3; the other
        // fields only make the name list longer.
        for (int i = 0; i < 40; ++i)
            d->FeldDefinieren(QStringLiteral("Buchung.Feld%1").arg(i), QStringLiteral("12345"), TypZahl);
        // Twenty variables match the i % 20 in grossesProjekt(); with fewer, some text formulas
        // would name unknown variables.
        for (int i = 0; i < 20; ++i)
            d->VariableDefinieren(QStringLiteral("Mandant.Angabe%1").arg(i), QStringLiteral("Mandant.Angabe%1").arg(i), TypText);
        return d;
    }();
    return *w;
}

QString grossesProjekt() {
    const QString datei = ordner().filePath(QStringLiteral("Gross.LST"));
    // The file's existence is the only marker that the project is built, so a changed layout takes
    // effect only in a new folder.
    if (QFile::exists(datei)) return datei;
    ProjektBauer b(Projektart::Liste);
    // 199 objects plus the table make 200. They stand ten to a row: object 5 gets x = 20 + 5 * 17
    // = 105 and y = 15, object 10 starts the second row at x = 20, y = 28.
    for (int i = 0; i < 199; ++i) {
        const double x = 20 + (i % 10) * 17, y = 15 + (i / 10) * 13;
        if (i % 3 == 0) b.rechteck(QStringLiteral("R%1").arg(i), {x, y, 15, 10});
        else b.text(QStringLiteral("T%1").arg(i), {x, y, 15, 5}, {Formeltext(QStringLiteral("Mandant.Angabe%1 & \" \" & Text(Seite())").arg(i % 20))});
    }
    std::vector<double> spalten(20, 8.5);
    // t refers to the table inside the builder, so the rows added below must be in place before
    // b.roh() is written. Twenty columns of 8.5 fill the width of 170 exactly.
    Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 200, 170, 80}, spalten);
    Tabellenzeile kopf, daten;
    for (int c = 0; c < 20; ++c) {
        Zelle k;
        k.formel = Formeltext(QStringLiteral("\"Spalte %1\"").arg(c + 1));
        kopf.zellen.push_back(k);
        Zelle d;
        d.formel = Formeltext(QStringLiteral("Format(Buchung.Feld%1, \"#,##0.00\")").arg(c));
        daten.zellen.push_back(d);
    }
    t.kopfzeilen.push_back(kopf);
    t.datenzeilen.push_back(daten);
    QString f;
    ProjektSchreiben(datei, b.roh(), f);
    return datei;
}

void zeichnen(Entwurfsflaeche* f, QImage& bild) {
    QPainter p(&bild);
    f->render(&p);
}

void BM_DesignerOeffnenBisErstesBild(benchmark::State& state) {
    benchApp();
    const QString datei = grossesProjekt();
    for (auto _ : state) {
        // The designer is built and destroyed inside the loop, so each pass pays for a full
        // opening, and also for the closing.
        Reportdesigner d(werk(), nullptr, QStringLiteral("Bench"), Projektart::Liste, datei);
        d.laden();
        d.show();
        // The size is taken after show(), when the surface has its laid-out size; an image made
        // earlier could have other dimensions.
        QImage bild(d.flaeche()->size(), QImage::Format_RGB32);
        zeichnen(d.flaeche(), bild);
        benchmark::DoNotOptimize(bild.constBits());
    }
}
BENCHMARK(BM_DesignerOeffnenBisErstesBild)->Unit(benchmark::kMillisecond);

void BM_DesignerNeuZeichnenNachVerschieben(benchmark::State& state) {
    benchApp();
    Reportdesigner d(werk(), nullptr, QStringLiteral("Bench"), Projektart::Liste, grossesProjekt());
    d.laden();
    d.show();
    QImage bild(d.flaeche()->size(), QImage::Format_RGB32);
    // Selects number 5, the same index that the loop moves, so the redraw includes a selected
    // object.
    d.entwurf().auswaehlen({5});
    double dx = 1;
    for (auto _ : state) {
        d.entwurf().aendern([&](Projekt& p) {
            p.objekte[5].lage.x += dx;
            return true;
        });
        // Flipping the sign moves the object 105, 106, 105 and so on: every pass has a real change
        // to draw, yet the object never drifts off the page however many passes run.
        dx = -dx;
        zeichnen(d.flaeche(), bild);
        benchmark::DoNotOptimize(bild.constBits());
    }
}
BENCHMARK(BM_DesignerNeuZeichnenNachVerschieben)->Unit(benchmark::kMillisecond);

void BM_FormelpruefungNachTastendruck(benchmark::State& state) {
    benchApp();
    Reportdesigner d(werk(), nullptr, QStringLiteral("Bench"), Projektart::Liste, grossesProjekt());
    d.laden();
    // The field works with the checker and name model of d, so it is declared after d and
    // destroyed before it.
    Formelfeld feld(d.pruefer(), d.namensmodell());
    const QString formel = QStringLiteral("Wenn(Buchung.Feld3 > 0, Format(Buchung.Feld3, \"#,##0.00\"), Mandant.Angabe2 & Links(Mandant.Angabe7, 12))");
    int n = 0;
    for (auto _ : state) {
        // Even passes set the whole formula, odd ones drop the last character and leave the
        // bracket of Wenn open. Two passes in a row thus never set the same text, and both a
        // complete and a broken formula are checked.
        feld.setText(formel.left(formel.size() - (n++ % 2)));
        benchmark::DoNotOptimize(feld.befund().art);
    }
}
BENCHMARK(BM_FormelpruefungNachTastendruck)->Unit(benchmark::kMicrosecond);

void BM_DesignerSpeichernMitVorgaengerUndSkizze(benchmark::State& state) {
    benchApp();
    ui::AntwortSkript antworten;
    Reportdesigner d(werk(), nullptr, QStringLiteral("Bench"), Projektart::Liste, grossesProjekt());
    d.laden();
    double dx = 1;
    for (auto _ : state) {
        // Changing the project before each save ensures that no pass saves an unchanged project.
        d.entwurf().aendern([&](Projekt& p) {
            p.objekte[5].lage.x += dx;
            return true;
        });
        dx = -dx;
        // A failed save marks the benchmark as failed and ends the loop, so no time is reported
        // for saves that did not happen.
        if (!d.speichern()) state.SkipWithError("nicht gespeichert");
    }
}
BENCHMARK(BM_DesignerSpeichernMitVorgaengerUndSkizze)->Unit(benchmark::kMillisecond);

}  // namespace
