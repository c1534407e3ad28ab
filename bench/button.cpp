// The push button: one forced paint of the look most windows show, and a
// dialog with as many buttons as the largest window of the program.

#include "bench/Benchanwendung.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QImage>

#include "button/QXXPButton.h"

namespace {

QApplication& app() { return benchApp(); }

QImage symbol() {
    QImage bild(16, 16, QImage::Format_ARGB32);
    bild.fill(Qt::transparent);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) bild.setPixelColor(x, y, QColor(20 * (x % 8), 200, 30 + 10 * y));
    return bild;
}

// "Windows XP" at 150 x 36 with a caption and a 16 x 16 icon, painted forced.
void XPKnopfMalen(benchmark::State& state) {
    app();
    QWidget fenster;
    fenster.resize(200, 60);
    auto* b = new QXXPButton(&fenster);
    b->setGeometry(10, 10, 150, 36);
    b->setCaption(QStringLiteral("&Speichern und schließen"));
    b->setPictureNormal(symbol());
    fenster.show();
    QApplication::processEvents();
    bool an = true;
    for (auto _ : state) {
        b->setShowFocusRect(an);  // a forced paint in the drawn state
        an = !an;
        benchmark::DoNotOptimize(b->Bild().constBits());
    }
}
BENCHMARK(XPKnopfMalen)->Unit(benchmark::kMicrosecond);

// A dialog with 21 buttons is built and shown until every button has painted.
void DialogMit21Knoepfen(benchmark::State& state) {
    app();
    const QImage bild = symbol();
    for (auto _ : state) {
        QDialog dialog;
        auto* raster = new QGridLayout(&dialog);
        for (int i = 0; i < 21; ++i) {
            auto* b = new QXXPButton(&dialog);
            b->setCaption(QStringLiteral("Befehl &%1").arg(i + 1));
            if (i % 3 == 0) b->setPictureNormal(bild);
            b->setMinimumSize(120, 30);
            raster->addWidget(b, i / 3, i % 3);
        }
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.isVisible());
    }
}
BENCHMARK(DialogMit21Knoepfen)->Unit(benchmark::kMillisecond);

}  // namespace
