// Legend entries and category labels are read whole at the sizes the chart
// windows give a chart, never cut to "W..." or "M...".
#include <gtest/gtest.h>

#include <QTest>

#include "DiagrammTesthilfe.h"
#include "common/Gekuerzt.h"

using namespace ui;
using namespace diagrammtest;

namespace {

QString konto(int c) {
    static const char* namen[] = {"Wareneingang 19 %", "Löhne und Gehälter", "Raumkosten", "Versicherungen",
                                  "Kfz-Kosten", "Werbekosten", "Bürobedarf", "Telefon und Internet"};
    return QString::fromUtf8(namen[(c - 1) % 8]);
}

QString monat(int c) {
    static const char* monate[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return QString::fromUtf8(monate[(c - 1) % 12]);
}

}  // namespace

TEST(DiagrammBeschriftung, LegendeUndMonateUngekuerzt) {
    testApp();
    struct Fall {
        const char* name;
        int art;
        int zeilen, spalten;
        bool reihenInZeilen;
        QSize groesse;
    };
    // A quarter of the expense window at its default size, and at the size
    // a main window of 1024 x 768 leaves it.
    const Fall faelle[] = {
        {"Aufwand, acht Konten", 1, 2, 8, false, {540, 320}},
        {"Aufwand, kleiner", 1, 2, 8, false, {470, 290}},
        {"Jahresaufteilung", 1, 2, 12, true, {540, 320}},
        {"Jahresaufteilung, kleiner", 1, 2, 12, true, {470, 290}},
        {"Linien über Monate", 3, 2, 12, true, {470, 290}},
        {"Flächen über Monate", 5, 2, 12, true, {470, 290}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Tabelle t;
        t.art = f.art;
        t.titel = QStringLiteral("Aufwand Jahr 2025");
        t.zeilen = f.zeilen;
        t.spalten = f.spalten;
        t.werte = false;
        t.zeilentext = [](int r) { return QStringLiteral("Jahr %1").arg(2026 - r); };
        t.spaltentext = f.spalten == 12 ? monat : konto;
        Diagramm d;
        d.setDataSeriesInRow(f.reihenInZeilen);
        d.resize(f.groesse);
        fuellen(d, t);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QCoreApplication::processEvents();
        ablegen(d.grab().toImage(), QString::fromUtf8(f.name));
        EXPECT_EQ(GekuerzteTexte(d.scene()).join(QStringLiteral(" | ")).toStdString(), "");
        EXPECT_FALSE(d.chart()->plotArea().isEmpty());
    }
}
