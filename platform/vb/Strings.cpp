/*
 * VB string functions on QString, with the 1-based positions of VB turned into 0-based indexes at
 * the edge of each search or cut. Bad arguments raise a VB error before any work is done. Searches
 * in text mode run on folded copies of both strings, while the result is cut from the unfolded
 * one, which works because folding keeps the length. Like first parses its pattern into a list of
 * parts, then walks text and parts together and goes back to the last star on a mismatch. No state
 * is kept between calls.
 */
#include "platform/vb/Strings.h"

#include <vector>

#include "platform/vb/Cp1252.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Textvergleich.h"

namespace vb {

namespace {

[[noreturn]] void argumentFehler() { FehlerAusloesen(vbUngueltigerAufruf); }

// Case folding that keeps every position, so indexes found in the folded text
// hold in the original.
QString falten(const QString& s) {
    // Each UTF-16 unit is mapped on its own, since QString::toUpper may lengthen the text ("ß"
    // becomes "SS") and would shift every later index.
    QString f(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) f[i] = QChar(static_cast<char16_t>(QChar::toUpper(s[i].unicode())));
    return f;
}

// Callers ask for the mode before their early returns, so an unknown mode is an error even where
// the result would not depend on it.
bool textModus(int vergleich) {
    if (vergleich != vbBinaryCompare && vergleich != vbTextCompare) argumentFehler();
    return vergleich == vbTextCompare;
}

bool istLeerzeichen(QChar c) { return c == u' '; }

}  // namespace

QString Left(const QString& s, int laenge) {
    // QString::left returns the whole string for a negative length, so the check has to come
    // first. A length beyond the end simply gives the whole string.
    if (laenge < 0) argumentFehler();
    return s.left(laenge);
}

QString Right(const QString& s, int laenge) {
    if (laenge < 0) argumentFehler();
    return s.right(laenge);
}

QString Mid(const QString& s, int start) {
    if (start < 1) argumentFehler();
    return start > s.size() ? QString() : s.mid(start - 1);
}

QString Mid(const QString& s, int start, int laenge) {
    if (start < 1 || laenge < 0) argumentFehler();
    return start > s.size() ? QString() : s.mid(start - 1, laenge);
}

int Len(const QString& s) { return static_cast<int>(s.size()); }

int InStr(const QString& s1, const QString& s2, int vergleich) { return InStr(1, s1, s2, vergleich); }

// Returns the 1-based position counted from the beginning of s1, not from start, and 0 when
// nothing is found. An empty s2 is found at start, but only while start lies within s1.
int InStr(int start, const QString& s1, const QString& s2, int vergleich) {
    if (start < 1) argumentFehler();
    bool text = textModus(vergleich);
    if (s1.isEmpty() || start > s1.size()) return 0;
    if (s2.isEmpty()) return start;
    qsizetype p = text ? falten(s1).indexOf(falten(s2), start - 1) : s1.indexOf(s2, start - 1);
    // indexOf gives -1 for no match, so adding 1 yields both the 1-based position and the 0.
    return static_cast<int>(p + 1);
}

// start is the last position the match may reach, not the one where it begins; -1 stands for the
// end of s1. InStrRev("abcabc", "bc", 5) gives von = 3, passes over the match at index 4 and
// returns 2.
int InStrRev(const QString& s1, const QString& s2, int start, int vergleich) {
    if (start == 0 || start < -1) argumentFehler();
    bool text = textModus(vergleich);
    if (start == -1) start = static_cast<int>(s1.size());
    if (start > s1.size()) return 0;
    if (s2.isEmpty()) return start;
    qsizetype von = start - s2.size();
    // A negative index would make lastIndexOf count from the end of the string.
    if (von < 0) return 0;
    qsizetype p = text ? falten(s1).lastIndexOf(falten(s2), von) : s1.lastIndexOf(s2, von);
    return static_cast<int>(p + 1);
}

// The result begins at start; the text before it is dropped: replacing "b" by "x" in "abcabc" from
// 3 gives "caxc". An anzahl of -1 replaces all matches.
QString Replace(const QString& s, const QString& suchen, const QString& ersetzen, int start, int anzahl, int vergleich) {
    if (start < 1 || anzahl < -1) argumentFehler();
    bool text = textModus(vergleich);
    QString rest = Mid(s, start);
    if (suchen.isEmpty() || anzahl == 0) return rest;
    const QString heu = text ? falten(rest) : rest;
    const QString nadel = text ? falten(suchen) : suchen;
    QString out;
    qsizetype pos = 0;
    int ersetzt = 0;
    while (anzahl < 0 || ersetzt < anzahl) {
        qsizetype p = heu.indexOf(nadel, pos);
        if (p < 0) break;
        out += QStringView(rest).mid(pos, p - pos);
        out += ersetzen;
        // The search goes on behind the match in the source text, so inserted text is never
        // searched again, even if it contains suchen.
        pos = p + nadel.size();
        ++ersetzt;
    }
    out += QStringView(rest).mid(pos);
    return out;
}

QString LTrim(const QString& s) {
    qsizetype a = 0;
    while (a < s.size() && istLeerzeichen(s[a])) ++a;
    return s.mid(a);
}

QString RTrim(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && istLeerzeichen(s[e - 1])) --e;
    return s.left(e);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString UCase(const QString& s) { return falten(s); }

QString LCase(const QString& s) {
    QString f(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) f[i] = QChar(static_cast<char16_t>(QChar::toLower(s[i].unicode())));
    return f;
}

QString Space(int anzahl) {
    if (anzahl < 0) argumentFehler();
    return QString(anzahl, u' ');
}

QString String(int anzahl, QChar zeichen) {
    if (anzahl < 0) argumentFehler();
    return QString(anzahl, zeichen);
}

QString String(int anzahl, const QString& zeichen) {
    if (zeichen.isEmpty()) argumentFehler();
    return String(anzahl, zeichen[0]);
}

QString StrReverse(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        // Keep surrogate pairs in their order.
        if (i > 0 && s[i].isLowSurrogate() && s[i - 1].isHighSurrogate()) { r += s[i - 1]; r += s[i]; --i; }
        else r += s[i];
    }
    return r;
}

// Negative values are written in the narrowest of 16, 32 or 64 bits that holds them: -1 gives
// "FFFF", -32769 gives "FFFF7FFF".
QString Hex(long long wert) {
    unsigned long long u;
    if (wert >= 0) u = static_cast<unsigned long long>(wert);
    else if (wert >= -32768) u = static_cast<uint16_t>(static_cast<int16_t>(wert));
    else if (wert >= INT32_MIN) u = static_cast<uint32_t>(static_cast<int32_t>(wert));
    else u = static_cast<unsigned long long>(wert);
    return QString::number(u, 16).toUpper();
}

int Asc(const QString& s) {
    if (s.isEmpty()) argumentFehler();
    int b = Cp1252Byte(s[0].unicode());
    // A negative result from Cp1252Byte is answered with the code of "?", 63, not with an error.
    return b < 0 ? '?' : b;
}

QString Chr(int code) {
    if (code < 0 || code > 255) argumentFehler();
    return QString(QChar(Cp1252Zeichen(static_cast<uint8_t>(code))));
}

int AscW(const QString& s) {
    if (s.isEmpty()) argumentFehler();
    return s[0].unicode();
}

// Accepts the signed 16-bit form of a code as well: -1 becomes 65535. AscW returns the unsigned
// form.
QString ChrW(int code) {
    if (code < -32768 || code > 65535) argumentFehler();
    return QString(QChar(static_cast<char16_t>(code < 0 ? code + 65536 : code)));
}

int StrComp(const QString& a, const QString& b, int vergleich) {
    int r = textModus(vergleich) ? TextVergleichen(a, b) : QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
    // Reduces the comparison result to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

// An empty text gives an empty list, not a list with one empty part. With a positive limit the
// last part keeps the unsplit rest: "a,b,c" with limit 2 gives "a" and "b,c".
QStringList Split(const QString& s, const QString& trenner, int limit, int vergleich) {
    if (limit < -1) argumentFehler();
    bool text = textModus(vergleich);
    QStringList teile;
    if (s.isEmpty() || limit == 0) return teile;
    if (trenner.isEmpty()) return {s};
    const QString heu = text ? falten(s) : s;
    const QString nadel = text ? falten(trenner) : trenner;
    qsizetype pos = 0;
    while (limit < 0 || teile.size() < limit - 1) {
        qsizetype p = heu.indexOf(nadel, pos);
        if (p < 0) break;
        teile << s.mid(pos, p - pos);
        pos = p + nadel.size();
    }
    teile << s.mid(pos);
    return teile;
}

QString Join(const QStringList& teile, const QString& trenner) { return teile.join(trenner); }

namespace {

// One element of a Like pattern. zeichen counts only for Zeichen, negiert and bereiche only for
// Liste; a single character in a list is stored as a range with equal ends.
struct Musterteil {
    enum Art { Stern, Beliebig, Ziffer, Zeichen, Liste };
    Musterteil(Art a, QChar z = {}) : art(a), zeichen(z) {}
    Art art;
    QChar zeichen;
    bool negiert = false;
    std::vector<std::pair<QChar, QChar>> bereiche;
};

std::vector<Musterteil> musterLesen(const QString& m, bool text) {
    std::vector<Musterteil> teile;
    for (qsizetype i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (c == u'*') {
            // Adjacent stars mean the same as one, so they are merged.
            if (teile.empty() || teile.back().art != Musterteil::Stern) teile.emplace_back(Musterteil::Stern);
        } else if (c == u'?') {
            teile.emplace_back(Musterteil::Beliebig);
        } else if (c == u'#') {
            teile.emplace_back(Musterteil::Ziffer);
        } else if (c == u'[') {
            // The first "]" closes the list, so a list cannot contain that character. "*", "?" and
            // "#" inside it are plain characters.
            qsizetype e = m.indexOf(u']', i + 1);
            if (e < 0) FehlerAusloesen(vbUngueltigesMuster);
            Musterteil t(Musterteil::Liste);
            qsizetype j = i + 1;
            if (j < e && m[j] == u'!') { t.negiert = true; ++j; }
            // "[!]" does go on: negated with no ranges, it matches any one character.
            if (j == e && !t.negiert) { i = e; continue; }  // "[]" matches nothing, takes no character
            for (; j < e; ++j) {
                QChar von = m[j];
                // A "-" counts as a range sign only with a character on both sides; in "[a-]" it
                // stands for itself.
                if (j + 2 < e && m[j + 1] == u'-') {
                    QChar bis = m[j + 2];
                    // Range ends are ordered by the same comparison that passt uses for the mode.
                    bool absteigend = text ? TextVergleichen(QStringView(&von, 1), QStringView(&bis, 1)) > 0 : von > bis;
                    if (absteigend) FehlerAusloesen(vbUngueltigesMuster);
                    t.bereiche.push_back({von, bis});
                    j += 2;
                } else {
                    t.bereiche.push_back({von, von});
                }
            }
            teile.push_back(std::move(t));
            i = e;
        } else {
            teile.emplace_back(Musterteil::Zeichen, c);
        }
    }
    return teile;
}

bool passt(const Musterteil& t, QChar c, bool text) {
    auto gleich = [&](QChar a, QChar b) {
        return text ? QChar::toUpper(a.unicode()) == QChar::toUpper(b.unicode()) : a == b;
    };
    switch (t.art) {
    case Musterteil::Beliebig: return true;
    case Musterteil::Ziffer: return c >= u'0' && c <= u'9';
    case Musterteil::Zeichen: return gleich(t.zeichen, c);
    case Musterteil::Liste: {
        bool drin = false;
        for (const auto& [von, bis] : t.bereiche) {
            if (von == bis) { if (gleich(von, c)) { drin = true; break; } continue; }
            if (text) {
                QStringView cv(&c, 1);
                if (TextVergleichen(cv, QStringView(&von, 1)) >= 0 && TextVergleichen(cv, QStringView(&bis, 1)) <= 0) { drin = true; break; }
            } else if (c >= von && c <= bis) {
                drin = true;
                break;
            }
        }
        return drin != t.negiert;
    }
    // Stars are handled in Like, as they may take any number of characters.
    case Musterteil::Stern: return false;
    }
    return false;
}

}  // namespace

// The whole text must match, one UTF-16 unit per part other than a star. Going back to the latest
// star is enough, since a longer run for an earlier one gains nothing. For "aab" and "*ab" the
// star first takes nothing, "b" fails at index 1, the star then takes one "a" and the rest fits.
bool Like(const QString& text, const QString& muster, int vergleich) {
    bool tm = textModus(vergleich);
    const std::vector<Musterteil> teile = musterLesen(muster, tm);
    const size_t m = teile.size();
    qsizetype t = 0, sternT = 0;
    size_t p = 0, sternP = SIZE_MAX;
    const qsizetype n = text.size();
    while (t < n) {
        if (p < m && teile[p].art != Musterteil::Stern && passt(teile[p], text[t], tm)) { ++t; ++p; }
        else if (p < m && teile[p].art == Musterteil::Stern) { sternP = p++; sternT = t; }
        else if (sternP != SIZE_MAX) { p = sternP + 1; t = ++sternT; }
        else return false;
    }
    while (p < m && teile[p].art == Musterteil::Stern) ++p;
    return p == m;
}

// Cuts at the first NUL character; a text without one comes back unchanged.
QString NullZeichenAbschneiden(const QString& text) {
    const qsizetype i = text.indexOf(QChar(0));
    return i < 0 ? text : text.left(i);
}

}  // namespace vb
