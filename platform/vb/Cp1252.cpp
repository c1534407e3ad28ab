/*
 * Converts between QString and Windows-1252 bytes. Decoding maps each byte to one UTF-16 unit,
 * with a table for 0x80..0x9F, and encoding searches the same table backwards, so the two
 * directions cannot drift apart.
 */
#include "platform/vb/Cp1252.h"

#include <array>

namespace vb {

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t obereTabelle[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ASCII and 0xA0..0xFF stand for themselves; the rest is searched in the table. U+20AC at index 0
// gives 0x80, while U+0080 is not in the table and gives -1.
int byteSuchen(char32_t z) {
    if (z < 0x80 || (z >= 0xA0 && z <= 0xFF)) return static_cast<int>(z);
    for (int i = 0; i < 32; ++i)
        if (obereTabelle[i] == z) return 0x80 + i;
    return -1;
}

}  // namespace

char16_t Cp1252Zeichen(uint8_t b) { return b >= 0x80 && b < 0xA0 ? obereTabelle[b - 0x80] : char16_t(b); }

int Cp1252Byte(char32_t z) { return byteSuchen(z); }

QString Cp1252Dekodieren(const char* bytes, qsizetype laenge) {
    QString s(laenge, Qt::Uninitialized);
    QChar* aus = s.data();
    for (qsizetype i = 0; i < laenge; ++i) aus[i] = QChar(Cp1252Zeichen(static_cast<uint8_t>(bytes[i])));
    return s;
}

QString Cp1252Dekodieren(const QByteArray& bytes) { return Cp1252Dekodieren(bytes.constData(), bytes.size()); }

QByteArray Cp1252Kodieren(const QString& text, char ersatz) {
    QByteArray b;
    b.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        if (u < 0x80) { b.append(static_cast<char>(u)); continue; }
        // A surrogate pair is one character, so its second half is skipped and one replacement
        // byte written. A lone surrogate goes on to byteSuchen, gets -1 and is replaced too.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            b.append(ersatz);
            continue;
        }
        int x = byteSuchen(u);
        b.append(x < 0 ? ersatz : static_cast<char>(x));
    }
    return b;
}

bool Cp1252Darstellbar(const QString& text) {
    for (QChar c : text)
        if (byteSuchen(c.unicode()) < 0) return false;
    return true;
}

}  // namespace vb
