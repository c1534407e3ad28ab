#include "platform/ini/Kodierung.h"

namespace ini {

int Utf8Sequenzlaenge(const char* daten, qsizetype n, qsizetype i) {
    const auto* p = reinterpret_cast<const unsigned char*>(daten);
    const unsigned char c = p[i];
    if (c < 0x80) return 1;
    int folge;
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) folge = 1;
    else if (c == 0xE0) { folge = 2; min2 = 0xA0; }
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) folge = 2;
    else if (c == 0xED) { folge = 2; max2 = 0x9F; }
    else if (c == 0xF0) { folge = 3; min2 = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) folge = 3;
    else if (c == 0xF4) { folge = 3; max2 = 0x8F; }
    else return 0;
    if (i + folge >= n) return 0;
    if (p[i + 1] < min2 || p[i + 1] > max2) return 0;
    for (int k = 2; k <= folge; ++k)
        if ((p[i + k] & 0xC0) != 0x80) return 0;
    return folge + 1;
}

bool IstGueltigesUtf8(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int len = Utf8Sequenzlaenge(bytes.constData(), bytes.size(), i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace ini

namespace ini {

namespace {
// 0x80..0x9F; the five undefined bytes keep their C1 code points.
const char16_t hoch[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

QString Cp1252Dekodieren(const QByteArray& bytes) {
    QString r;
    r.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        r[i] = QChar(b >= 0x80 && b < 0xA0 ? hoch[b - 0x80] : char16_t(b));
    }
    return r;
}

QByteArray Cp1252Kodieren(const QString& text, char ersatz) {
    QByteArray r;
    r.resize(text.size());
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = ersatz;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = static_cast<char>(c);
        } else {
            for (int k = 0; k < 32; ++k)
                if (hoch[k] == c) { b = static_cast<char>(0x80 + k); break; }
            // A pair of surrogates is one character and gets one stand-in.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        }
        r[n++] = b;
    }
    r.truncate(n);
    return r;
}

}  // namespace ini
