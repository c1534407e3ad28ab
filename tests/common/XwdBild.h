#pragma once

// The screen as xwd reads it (x11-apps), the way screenshot tools see it:
// through the installed colormap, so a window on a colormap nobody
// installed comes out black there though it is painted.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QtEndian>
#include <QWidget>

#include "common/XFensterbild.h"

// A picture of the rectangle of the screen; null when xwd is missing or
// its output is not a 24/32-bit ZPixmap dump.
inline QImage XwdBild(const QRect& bereich) {
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty()) return {};
    QProcess p;
    p.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    const QByteArray d = p.readAllStandardOutput();
    if (d.size() < 100) return {};
    const auto feld = [&](int i) { return qFromBigEndian<quint32>(d.constData() + 4 * i); };
    const quint32 kopf = feld(0), format = feld(2), breite = feld(4), hoehe = feld(5), reihenfolge = feld(7),
                  bits = feld(11), zeile = feld(12), rot = feld(14), gruen = feld(15), blau = feld(16), farben = feld(19);
    if (feld(1) != 7 || format != 2 || (bits != 32 && bits != 24)) return {};
    const qint64 anfang = qint64(kopf) + qint64(farben) * 12;
    if (anfang + qint64(zeile) * hoehe > d.size()) return {};
    const auto verschiebung = [](quint32 maske) {
        int s = 0;
        while (maske && !(maske & 1u)) maske >>= 1, ++s;
        return s;
    };
    const int sr = verschiebung(rot), sg = verschiebung(gruen), sb = verschiebung(blau);
    const QRect r = bereich.intersected(QRect(0, 0, int(breite), int(hoehe)));
    QImage bild(r.size(), QImage::Format_RGB32);
    const int bytes = int(bits / 8);
    for (int y = 0; y < r.height(); ++y) {
        const auto* z = reinterpret_cast<const uchar*>(d.constData() + anfang + qint64(zeile) * (r.y() + y));
        for (int x = 0; x < r.width(); ++x) {
            const uchar* px = z + (r.x() + x) * bytes;
            quint32 v = 0;
            for (int b = 0; b < bytes; ++b) v |= quint32(px[reihenfolge ? bytes - 1 - b : b]) << (8 * b);
            bild.setPixel(x, y, qRgb(int((v & rot) >> sr), int((v & gruen) >> sg), int((v & blau) >> sb)));
        }
    }
    return bild;
}

// Why the screen, read by xwd, does not show the window (or the window
// inside another) with its controls; empty when it does or xwd is missing.
inline QString XwdBildFehler(QWidget* w) {
    if (!w || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty()) return {};
    const QString fehler = XBildFehler(w, XwdBild(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
    return fehler.isEmpty() ? fehler : QStringLiteral("mit xwd gelesen: ") + fehler;
}
