#include "platform/ini/Kodierung.h"

namespace ini {

bool IstGueltigesUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) { ++i; continue; }
        int folge;
        unsigned char min2 = 0x80, max2 = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) folge = 1;
        else if (c == 0xE0) { folge = 2; min2 = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) folge = 2;
        else if (c == 0xED) { folge = 2; max2 = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) folge = 2;
        else if (c == 0xF0) { folge = 3; min2 = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) folge = 3;
        else if (c == 0xF4) { folge = 3; max2 = 0x8F; }
        else return false;
        if (i + folge >= n) return false;
        if (p[i + 1] < min2 || p[i + 1] > max2) return false;
        for (int k = 2; k <= folge; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += folge + 1;
    }
    return true;
}

}  // namespace ini

namespace ini {

QString Cp1252Dekodieren(const QByteArray& bytes) {
    // 0x80..0x9F; the five undefined bytes keep their C1 code points.
    static const char16_t hoch[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString r;
    r.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        r[i] = QChar(b >= 0x80 && b < 0xA0 ? hoch[b - 0x80] : char16_t(b));
    }
    return r;
}

}  // namespace ini
