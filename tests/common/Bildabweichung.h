#pragma once

#include <QImage>
#include <cstdlib>

// Share of pixels that differ by more than a little in any channel: picture
// tests allow a few for font hinting.
inline double Bildabweichung(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 anders = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qRed(p[c]) - qRed(q[c])) > 48 || std::abs(qGreen(p[c]) - qGreen(q[c])) > 48 ||
                std::abs(qBlue(p[c]) - qBlue(q[c])) > 48)
                ++anders;
    }
    return double(anders) / double(x.width() * x.height());
}
