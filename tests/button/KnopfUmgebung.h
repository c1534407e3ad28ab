#pragma once

#include <QApplication>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <cstdint>
#include <cstdlib>

#include "button/QXXPButton.h"
#include "common/Testanwendung.h"

namespace knopftest {

constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// A pixel of a picture as an RGB value with red in the lowest byte.
inline int32_t pixel(const QImage& bild, int x, int y) {
    const QRgb p = bild.pixel(x, y);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}

inline int helligkeit(const QImage& bild, int x, int y) {
    const QRgb p = bild.pixel(x, y);
    return qRed(p) + qGreen(p) + qBlue(p);
}

// The shading rule written out once more, to check the painted colours.
inline int32_t schattiert(int32_t c, int n, bool proportional = false) {
    int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    r += n;
    g += n;
    b += proportional ? (b * n) / 192 : n;
    auto grenze = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    return rgb(grenze(r), grenze(g), grenze(b));
}

// True when some pixel of the rectangle lies within the tolerance of the colour.
inline bool hatFarbe(const QImage& bild, const QXXPButton::Rechteck& r, int32_t farbe, int toleranz = 48) {
    for (int y = std::max(0, r.top); y < std::min(bild.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(bild.width(), r.right); ++x) {
            const int32_t p = pixel(bild, x, y);
            if (std::abs((p & 0xFF) - (farbe & 0xFF)) <= toleranz &&
                std::abs(((p >> 8) & 0xFF) - ((farbe >> 8) & 0xFF)) <= toleranz &&
                std::abs(((p >> 16) & 0xFF) - ((farbe >> 16) & 0xFF)) <= toleranz)
                return true;
        }
    return false;
}

// Takes the links the buttons open instead of the desktop.
class Linkfaenger : public QObject {
    Q_OBJECT
public:
    QList<QUrl> geoeffnet;
public slots:
    void oeffnen(const QUrl& url) { geoeffnet.append(url); }
};

}  // namespace knopftest
