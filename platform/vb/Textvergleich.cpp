#include "platform/vb/Textvergleich.h"

#include <cstring>

namespace vb {

namespace {

// Appends the primary letters of c (base letter, upper case): "ß" -> "SS",
// "Ä" -> "A", "æ" -> "AE".
inline void primaer(char32_t c, char32_t* aus, int& n) {
    if (c < 0x80) {
        aus[n++] = (c >= 'a' && c <= 'z') ? c - 32 : c;
        return;
    }
    if (c == 0xDF || c == 0x1E9E) { aus[n++] = 'S'; aus[n++] = 'S'; return; }
    if (c == 0xE6 || c == 0xC6) { aus[n++] = 'A'; aus[n++] = 'E'; return; }
    if (c == 0x153 || c == 0x152) { aus[n++] = 'O'; aus[n++] = 'E'; return; }
    if (c <= 0xFFFF) {
        QChar q(static_cast<char16_t>(c));
        if (q.decompositionTag() == QChar::Canonical || q.decompositionTag() == QChar::Compat) {
            QString d = q.decomposition();
            if (!d.isEmpty() && d[0].unicode() < 0x80) {
                char16_t b = d[0].unicode();
                aus[n++] = (b >= 'a' && b <= 'z') ? b - 32 : b;
                return;
            }
        }
        aus[n++] = QChar::toUpper(c);
        return;
    }
    aus[n++] = QChar::toUpper(c);
}

inline char32_t sekundaer(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return QChar::toUpper(c);
}

template <class Next>
int vergleichen(Next nextA, Next nextB) {
    // Primary pass over base letters, then a secondary pass with diacritics.
    char32_t pa[4], pb[4];
    int na = 0, nb = 0, ia = 0, ib = 0;
    Next a = nextA, b = nextB;
    for (;;) {
        if (ia == na) { ia = na = 0; char32_t c; if (a.next(c)) primaer(c, pa, na); }
        if (ib == nb) { ib = nb = 0; char32_t c; if (b.next(c)) primaer(c, pb, nb); }
        bool endeA = ia == na, endeB = ib == nb;
        if (endeA || endeB) {
            if (endeA && endeB) break;
            return endeA ? -1 : 1;
        }
        if (pa[ia] != pb[ib]) return pa[ia] < pb[ib] ? -1 : 1;
        ++ia; ++ib;
    }
    a = nextA; b = nextB;
    for (;;) {
        char32_t ca, cb;
        bool ha = a.next(ca), hb = b.next(cb);
        if (!ha || !hb) return ha == hb ? 0 : (ha ? 1 : -1);
        char32_t sa = sekundaer(ca), sb = sekundaer(cb);
        if (sa != sb) return sa < sb ? -1 : 1;
    }
}

struct Utf16Leser {
    const QChar* p; const QChar* e;
    bool next(char32_t& c) {
        if (p == e) return false;
        char16_t u = (p++)->unicode();
        if (QChar::isHighSurrogate(u) && p != e && p->isLowSurrogate()) c = QChar::surrogateToUcs4(u, (p++)->unicode());
        else c = u;
        return true;
    }
};

struct Utf8Leser {
    const unsigned char* p; const unsigned char* e;
    bool next(char32_t& c) {
        if (p >= e) return false;
        unsigned char b = *p++;
        if (b < 0x80) { c = b; return true; }
        int mehr = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : 0;
        c = b & (0x3F >> mehr);
        for (int i = 0; i < mehr && p < e && (*p & 0xC0) == 0x80; ++i) c = (c << 6) | (*p++ & 0x3F);
        return true;
    }
};

}  // namespace

int TextVergleichen(QStringView a, QStringView b) {
    return vergleichen(Utf16Leser{a.data(), a.data() + a.size()}, Utf16Leser{b.data(), b.data() + b.size()});
}

int TextVergleichenUtf8(const char* a, int la, const char* b, int lb) {
    auto ua = reinterpret_cast<const unsigned char*>(a);
    auto ub = reinterpret_cast<const unsigned char*>(b);
    // ASCII fast path: both sides plain ASCII up to the first difference.
    int n = la < lb ? la : lb;
    int i = 0;
    for (; i < n; ++i) {
        unsigned char x = ua[i], y = ub[i];
        if ((x | y) & 0x80) break;
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) {
            // Still must rule out a later-equal primary with a non-ASCII rest: the
            // primary order of ASCII letters is their upper-case code, so the first
            // differing ASCII pair decides.
            return x < y ? -1 : 1;
        }
    }
    if (i == n && !((i < la && (ua[i] & 0x80)) || (i < lb && (ub[i] & 0x80)))) {
        return la == lb ? 0 : (la < lb ? -1 : 1);
    }
    return vergleichen(Utf8Leser{ua + i, ua + la}, Utf8Leser{ub + i, ub + lb});
}

QString TextSchluessel(QStringView a) {
    QString s;
    s.reserve(a.size());
    Utf16Leser l{a.data(), a.data() + a.size()};
    char32_t c;
    while (l.next(c)) {
        const char32_t u = sekundaer(c);
        if (u == 0xDF) {
            s += QStringLiteral("SS\u0001");  // ß stays apart from "ss" at the secondary level
        } else if (QChar::requiresSurrogates(u)) {
            s += QChar(QChar::highSurrogate(u));
            s += QChar(QChar::lowSurrogate(u));
        } else {
            s += QChar(char16_t(u));  // one unit at a time: no string per character
        }
    }
    return s;
}

}  // namespace vb
