/*
 * Converts between text and bytes in code page 1252 or UTF-8 for files of unknown encoding.
 * DateiLesen keeps each byte as one character, so the decision for UTF-8 can come later:
 * Utf8Dekodieren turns such a text back into its bytes and decodes them again.
 */
#include "core/Utf8.h"

#include <QFile>

#include "platform/ini/Kodierung.h"
#include "platform/vb/Cp1252.h"

namespace {

enum class Seite { Ansi, Utf8, Keine };

Seite seite(int32_t codepage) {
    if (codepage == CP_ACP || codepage == CP_SYSTEM || codepage == CP_WINDOWS1252) return Seite::Ansi;
    if (codepage == CP_UTF8) return Seite::Utf8;
    return Seite::Keine;
}

}  // namespace

QString DateiLesen(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return vb::Cp1252Dekodieren(f.readAll());
}

bool IstUtf8Datei(const QString& pfad) {
    // Starts as zeros, so a missing, unreadable or too short file fails the tests below instead of
    // comparing random bytes.
    unsigned char b[3] = {0, 0, 0};
    QFile f(pfad);
    if (f.open(QIODevice::ReadOnly)) f.read(reinterpret_cast<char*>(b), 3);
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
    if (b[0] != 0xBF) return false;
    return (b[1] == 'T' && b[2] == 'e') || (b[1] == '[' && (b[2] == 'L' || b[2] == 'F'));
}

QByteArray UnicodeNachMultibyte(const QString& text, int32_t codepage, int32_t) {
    const qsizetype null = text.indexOf(QChar(0));
    const QString teil = null < 0 ? text : text.left(null);
    switch (seite(codepage)) {
    case Seite::Ansi: return vb::Cp1252Kodieren(teil);
    case Seite::Utf8: return teil.toUtf8();
    case Seite::Keine: break;
    }
    return QByteArray();
}

QString MultibyteNachUnicode(const QByteArray& bytes, int32_t codepage, int32_t) {
    const qsizetype null = bytes.indexOf('\0');
    const QByteArray teil = null < 0 ? bytes : bytes.left(null);
    switch (seite(codepage)) {
    case Seite::Ansi: return vb::Cp1252Dekodieren(teil);
    case Seite::Utf8: {
        // Valid sequences become their characters; a stray byte keeps its
        // code-page character, so nothing of the text is lost.
        QString r;
        // i moves over valid sequences while lauf marks where the run not yet copied begins. A
        // stray byte first flushes that run. For the bytes 41 FF C3 A4 this gives "A", then "ÿ"
        // from code page 1252, then "ä" from the final copy.
        qsizetype i = 0, lauf = 0;
        while (i < teil.size()) {
            const int len = ini::Utf8Sequenzlaenge(teil.constData(), teil.size(), i);
            if (len > 0) {
                i += len;
                continue;
            }
            r += QString::fromUtf8(teil.constData() + lauf, i - lauf);
            r += vb::Cp1252Dekodieren(teil.mid(i, 1));
            lauf = ++i;
        }
        r += QString::fromUtf8(teil.constData() + lauf, i - lauf);
        return r;
    }
    case Seite::Keine: break;
    }
    return QString();
}

QString Utf8Dekodieren(const QString& text) {
    if (text.isEmpty()) return QString();
    // "Ã¤" goes back to the bytes C3 A4 and comes out as "ä". Both steps stop at a zero character,
    // so the text ends there.
    return MultibyteNachUnicode(UnicodeNachMultibyte(text, CP_ACP), CP_UTF8);
}
