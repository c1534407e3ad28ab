/*
 * Compiles a Jet LIKE pattern into a list of elements and matches UTF-8 text against that list.
 * uebersetzen fills m_el and has to return true before passt is used; calling it again replaces
 * the pattern. passt upper-cases the text while decoding it, and elementPasst relies on this
 * because literals are stored in upper case too.
 */
#include "platform/dao/jetsql/JetLike.h"

#include <QChar>
#include <QStringView>

#include "platform/vb/Textvergleich.h"

namespace dao::jet {

namespace {

char32_t gross(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return QChar::toUpper(c);
}

// Decodes UTF-8; broken bytes count as one character each.
template <class F>
void zeichenweise(std::string_view s, F&& f) {
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    auto e = p + s.size();
    while (p < e) {
        unsigned char b = *p++;
        char32_t c;
        if (b < 0x80) { c = b; }
        else {
            // The lead byte tells how many continuation bytes follow: "ü" is C3 BC, so mehr is 1,
            // c starts as 3 and ends as 3 << 6 | 0x3C = 0xFC.
            int mehr = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : 0;
            c = b & (0x3F >> mehr);
            for (int i = 0; i < mehr && p < e && (*p & 0xC0) == 0x80; ++i) c = (c << 6) | (*p++ & 0x3F);
        }
        f(c);
    }
}

int vergleich(char32_t a, char32_t b) {
    if (a < 0x80 && b < 0x80) {
        char32_t x = gross(a), y = gross(b);
        return x < y ? -1 : x > y;
    }
    QString sa = QString::fromUcs4(&a, 1), sb = QString::fromUcs4(&b, 1);
    return vb::TextVergleichen(sa, sb);
}

}  // namespace

bool LikeMuster::uebersetzen(std::string_view utf8) {
    m_el.clear();
    std::vector<char32_t> z;
    zeichenweise(utf8, [&](char32_t c) { z.push_back(c); });
    for (size_t i = 0; i < z.size(); ++i) {
        Element e{};
        switch (z[i]) {
        case '*':
            // Neighbouring stars mean the same as one, so "a**b" costs a single backtrack point.
            if (!m_el.empty() && m_el.back().art == Element::Stern) continue;
            e.art = Element::Stern;
            break;
        case '?': e.art = Element::Beliebig; break;
        case '#': e.art = Element::Ziffer; break;
        case '[': {
            size_t j = i + 1;
            e.art = Element::Menge;
            if (j < z.size() && z[j] == '!') { e.nicht = true; ++j; }
            for (; j < z.size() && z[j] != ']'; ++j) {
                char32_t von = z[j];
                // A "-" is a range sign only between two characters: "[a-]" holds the literals a
                // and -.
                if (j + 2 < z.size() && z[j + 1] == '-' && z[j + 2] != ']') {
                    char32_t bis = z[j + 2];
                    if (vergleich(von, bis) > 0) return false;  // [z-a]
                    e.bereiche.emplace_back(von, bis);
                    j += 2;
                } else {
                    e.bereiche.emplace_back(von, von);
                }
            }
            if (j >= z.size()) return false;
            i = j;
            // "[!]" is kept: without ranges drin stays false, so the negation accepts any one
            // character.
            if (e.bereiche.empty() && !e.nicht) {
                // "[]" matches nothing in VB's Like: the empty string at that place
                continue;
            }
            break;
        }
        default:
            e.art = Element::Zeichen;
            e.zeichen = gross(z[i]);
        }
        m_el.push_back(std::move(e));
    }
    return true;
}

bool LikeMuster::elementPasst(const Element& e, char32_t c) const {
    switch (e.art) {
    // Both sides are upper case, so equality settles ASCII; the slower text comparison is left for
    // two characters beyond it.
    case Element::Zeichen: return e.zeichen == c || (c >= 0x80 && e.zeichen >= 0x80 && vergleich(e.zeichen, c) == 0);
    case Element::Beliebig: return true;
    case Element::Ziffer: return c >= '0' && c <= '9';
    case Element::Menge: {
        bool drin = false;
        for (const auto& [von, bis] : e.bereiche) {
            if (von == bis ? (gross(von) == c || vergleich(von, c) == 0)
                           : (vergleich(von, c) <= 0 && vergleich(c, bis) <= 0)) { drin = true; break; }
        }
        return drin != e.nicht;
    }
    case Element::Stern: return false;
    }
    return false;
}

bool LikeMuster::passt(std::string_view utf8) const {
    thread_local std::vector<char32_t> text;
    text.clear();
    zeichenweise(utf8, [&](char32_t c) { text.push_back(gross(c)); });
    // On a mismatch the last star swallows one more character and matching resumes behind it.
    // "*ab" on "aab": B fails at t = 2, sternT becomes 1, and A, B then match to the end.
    size_t t = 0, m = 0;
    size_t sternM = SIZE_MAX, sternT = 0;
    const size_t n = m_el.size();
    while (t < text.size()) {
        if (m < n && m_el[m].art == Element::Stern) {
            sternM = m++;
            sternT = t;
            continue;
        }
        if (m < n && elementPasst(m_el[m], text[t])) {
            ++m;
            ++t;
            continue;
        }
        if (sternM == SIZE_MAX) return false;
        m = sternM + 1;
        t = ++sternT;
    }
    while (m < n && m_el[m].art == Element::Stern) ++m;
    // Elements left over need characters the text no longer has; an empty pattern matches just the
    // empty text.
    return m == n;
}

}  // namespace dao::jet
