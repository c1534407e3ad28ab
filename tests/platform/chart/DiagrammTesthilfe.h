#pragma once

#include <QChart>
#include <QDir>
#include <QImage>
#include <functional>

#include "tests/common/Testanwendung.h"
#include "platform/chart/Diagramm.h"

namespace diagrammtest {

// Fills a chart as the chart windows' builders do: suspended repainting,
// kind, title, rows with labels, columns, fonts, the cells with their
// labels and value labels, legend, backdrop and view, repainting resumed.
struct Tabelle {
    int art = 1;
    QString titel = QStringLiteral("Umsatz 2024");
    int zeilen = 3;
    int spalten = 4;
    bool beschriftung = true;
    bool werte = true;
    bool legende = true;
    QString format = QStringLiteral("###,###,##0");
    double schrift = 9;
    std::function<vb::Variant(int, int)> betrag = [](int r, int c) {
        return vb::Variant(double(r * 1000 + c * 234 + (r * c) % 3 * 111));
    };
    std::function<QString(int)> zeilentext = [](int r) { return QStringLiteral("Quartal %1").arg(r); };
    std::function<QString(int)> spaltentext = [](int c) {
        static const char* namen[] = {"Erlöse", "Wareneinsatz", "Personal", "Miete", "Sonstiges"};
        return c <= 5 ? QString::fromUtf8(namen[c - 1]) : QStringLiteral("Konto %1").arg(c);
    };
};

inline void fuellen(ui::Diagramm& d, const Tabelle& t) {
    d.setRepaint(false);
    d.setChartType(t.art);
    d.setTitleText(t.titel);
    d.setRowCount(t.zeilen);
    for (int r = 1; r <= t.zeilen; ++r) {
        d.setRow(r);
        d.setRowLabel(t.beschriftung ? t.zeilentext(r) : QString());
    }
    d.setColumnCount(t.spalten);
    d.Title().VtFont().setSize(t.schrift * 1.5);
    d.Legend().VtFont().setSize(t.schrift * 0.8);
    for (int a = 0; a <= 3; ++a) d.Plot().Axis(a, 1).Labels(1).VtFont().setSize(t.schrift);
    for (int r = 1; r <= t.zeilen; ++r)
        for (int c = 1; c <= t.spalten; ++c) {
            d.setRow(r);
            d.setColumn(c);
            d.setData(t.betrag(r, c));
            d.setColumnLabel(t.beschriftung ? t.spaltentext(c) : QString());
            ui::DiagrammWertbeschriftung l = d.Plot().SeriesCollection(c).DataPoints(r).DataPointLabel();
            l.setLocationType(t.werte ? 1 : 0);
            if (t.werte) l.setValueFormat(t.format);
            l.VtFont().setSize(t.schrift);
        }
    d.setShowLegend(t.legende);
    d.Backdrop().Fill().setStyle(1);
    d.Backdrop().Fill().Brush().FillColor().Set(255, 255, 255);
    d.Plot().View3d().setElevation(30);
    d.Plot().View3d().setRotation(60);
    d.Plot().setAutoLayout(true);
    d.setRepaint(true);
}

// Pixels of a region that differ clearly from a colour.
inline int abweichend(const QImage& bild, const QRect& r, QColor hinten) {
    int n = 0;
    const QRect teil = r.intersected(bild.rect());
    for (int y = teil.top(); y <= teil.bottom(); ++y)
        for (int x = teil.left(); x <= teil.right(); ++x) {
            const QColor p = bild.pixelColor(x, y);
            if (std::abs(p.red() - hinten.red()) + std::abs(p.green() - hinten.green()) +
                    std::abs(p.blue() - hinten.blue()) > 60)
                ++n;
        }
    return n;
}

// The picture at device pixels, with the plot area in device pixels too.
inline QRect plotflaeche(ui::Diagramm& d, const QImage& bild) {
    const qreal f = bild.devicePixelRatio();
    const QRectF p = d.chart()->plotArea();
    return QRectF(p.topLeft() * f, p.size() * f).toRect();
}

// With TALDRIN_DIAGRAMM_AUSGABE set, pictures are also written there to look at.
inline void ablegen(const QImage& bild, const QString& name) {
    const QByteArray ordner = qgetenv("TALDRIN_DIAGRAMM_AUSGABE");
    if (ordner.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(ordner));
    bild.save(QDir(QString::fromLocal8Bit(ordner)).filePath(name + QStringLiteral(".png")));
}

}  // namespace diagrammtest
