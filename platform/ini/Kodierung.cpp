/*
 * Checks UTF-8 by stepping from one sequence to the next, so a single malformed sequence makes the
 * whole array invalid.
 */
#include "platform/ini/Kodierung.h"

namespace ini {

int Utf8Sequenzlaenge(const char* daten, qsizetype n, qsizetype i) {
    const auto* p = reinterpret_cast<const unsigned char*>(daten);
    const unsigned char c = p[i];
    if (c < 0x80) return 1;
    int folge;
    // Range of the second byte, narrowed after E0, ED, F0 and F4: E0 80 80 is overlong and fails
    // because 80 is below A0.
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) folge = 1;
    else if (c == 0xE0) { folge = 2; min2 = 0xA0; }
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) folge = 2;
    else if (c == 0xED) { folge = 2; max2 = 0x9F; }
    else if (c == 0xF0) { folge = 3; min2 = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) folge = 3;
    else if (c == 0xF4) { folge = 3; max2 = 0x8F; }
    else return 0;
    // A sequence cut off by the end is invalid: E2 82 with n = 2 needs folge = 2, and 0 + 2 >= 2
    // gives 0.
    if (i + folge >= n) return 0;
    if (p[i + 1] < min2 || p[i + 1] > max2) return 0;
    for (int k = 2; k <= folge; ++k)
        if ((p[i + k] & 0xC0) != 0x80) return 0;
    return folge + 1;
}

bool IstGueltigesUtf8(const QByteArray& bytes) {
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const char* d = bytes.constData();
    while (i < n) {
        if (static_cast<unsigned char>(d[i]) < 0x80) {  // the common case, without a call
            ++i;
            continue;
        }
        const int len = Utf8Sequenzlaenge(d, n, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace ini
