/*
 * Implements the VB Variant value type and its operators. Whole numbers, Booleans and raw Currency
 * live in m_i, floating values and dates in m_d and text in m_s, with m_typ telling which one
 * counts. An arithmetic operator settles Null first, brings both operands to a numeric type
 * through numerisch, picks the result type from the pair of types and hands the raw result to a
 * helper that widens it or raises an overflow. Logical operators and comparisons follow the same
 * pattern with their own rules for Null, Empty and text.
 */
#include "platform/vb/Variant.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace vb {

// True is stored as -1, all bits set, so the bitwise And, Or and Not on m_i also give the right
// truth values.
Variant::Variant(bool b) : m_typ(VarType::Boolean), m_i(b ? -1 : 0) {}
Variant::Variant(int16_t i) : m_typ(VarType::Integer), m_i(i) {}
Variant::Variant(int32_t l) : m_typ(VarType::Long), m_i(l) {}
Variant::Variant(float f) : m_typ(VarType::Single), m_d(f) {}
Variant::Variant(double d) : m_typ(VarType::Double), m_d(d) {}
Variant::Variant(Currency c) : m_typ(VarType::Currency), m_i(c.roh()) {}
Variant::Variant(DatumWert d) : m_typ(VarType::Date), m_d(d.tage) {}
Variant::Variant(const QString& s) : m_typ(VarType::String), m_s(s) {}
Variant::Variant(QString&& s) : m_typ(VarType::String), m_s(std::move(s)) {}
Variant::Variant(const char* utf8) : m_typ(VarType::String), m_s(QString::fromUtf8(utf8)) {}

Variant Variant::Null() {
    Variant v;
    v.m_typ = VarType::Null;
    return v;
}

Variant Variant::Integer(int v) {
    if (v < -32768 || v > 32767) FehlerAusloesen(vbUeberlauf);
    return Variant(static_cast<int16_t>(v));
}

Variant Variant::Long(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) FehlerAusloesen(vbUeberlauf);
    return Variant(static_cast<int32_t>(v));
}

bool Variant::istZahl() const {
    switch (m_typ) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Boolean: return true;
    default: return false;
    }
}

bool Variant::boolWert() const { assert(m_typ == VarType::Boolean); return m_i != 0; }
int64_t Variant::ganzWert() const {
    assert(m_typ == VarType::Integer || m_typ == VarType::Long || m_typ == VarType::Boolean);
    return m_i;
}
double Variant::doubleWert() const {
    assert(m_typ == VarType::Single || m_typ == VarType::Double || m_typ == VarType::Date);
    return m_d;
}
Currency Variant::currencyWert() const { assert(m_typ == VarType::Currency); return Currency::ausRoh(m_i); }
const QString& Variant::textWert() const { assert(m_typ == VarType::String); return m_s; }

// Types must match first, so Integer 1 and Long 1 are not identical, nor are Empty and "". The
// default branch compares m_i, which covers Integer, Long, Boolean and Currency.
bool Variant::identisch(const Variant& o) const {
    if (m_typ != o.m_typ) return false;
    switch (m_typ) {
    case VarType::Empty: case VarType::Null: return true;
    case VarType::Single: case VarType::Double: case VarType::Date: return m_d == o.m_d;
    case VarType::String: return m_s == o.m_s;
    default: return m_i == o.m_i;
    }
}

// ---------------------------------------------------------------- operators

namespace {

bool istGanz(VarType t) { return t == VarType::Integer || t == VarType::Long; }

// A text operand of arithmetic: a number, else a date, else Typen unverträglich.
Variant textAlsZahl(const QString& t) {
    double d;
    // The number is tried before the date, so a text that reads as both counts as a number and
    // yields a Double.
    if (TextAlsZahl(t, d)) return Variant(d);
    if (TextAlsDatum(t, d)) return Variant::Datum(d);
    FehlerAusloesen(vbTypenUnvertraeglich);
}

// Brings an operand to one of Integer, Long, Single, Double, Currency, Date.
Variant numerisch(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return Variant(int16_t(0));
    // True enters arithmetic as Integer -1, so True + True gives Integer -2.
    case VarType::Boolean: return Variant(static_cast<int16_t>(v.ganzWert()));
    case VarType::String: return textAlsZahl(v.textWert());
    // The operators return Null before they get here; this error is for a caller that has not
    // dealt with Null itself.
    case VarType::Null: FehlerAusloesen(vbUnzulaessigeNullVerwendung);
    default: return v;
    }
}

// Integer, then Long, then Double: a Variant result widens instead of overflowing.
Variant ganzErgebnis(__int128 r, bool lang) {
    // Two Integers stay Integer while the result fits: 200 * 200 = 40000 does not, so it becomes a
    // Long. With lang set this step is skipped, so Long 1 + Integer 1 is Long 2 although it would
    // fit 16 bits.
    if (!lang && r >= INT16_MIN && r <= INT16_MAX) return Variant(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<int32_t>(r));
    return Variant(static_cast<double>(r));
}

Variant doubleErgebnis(double r) {
    // Double is the widest type, so an infinite or undefined result has nowhere to widen to and
    // raises the overflow error.
    if (!std::isfinite(r)) FehlerAusloesen(vbUeberlauf);
    // Negative zero compares equal to 0 and is replaced by plain 0.0, so the sign bit does not
    // travel on.
    return Variant(r == 0 ? 0.0 : r);
}

Variant singleErgebnis(double r) {
    // A result too large for a float widens to Double, as ganzErgebnis does for whole numbers; an
    // infinite one raises the overflow error there.
    if (std::fabs(r) > FLT_MAX) return doubleErgebnis(r);
    return Variant(static_cast<float>(r));
}

Variant datumErgebnis(double r) {
    // Dates have no wider type to move to, so a day number outside the permitted range is an
    // error.
    if (!DatumImBereich(r)) FehlerAusloesen(vbUeberlauf);
    return Variant::Datum(r);
}

// Expects an operand that has been through numerisch: a Boolean, Empty or text would reach
// doubleWert and trip its assertion.
double alsDoubleWert(const Variant& v) {
    switch (v.typ()) {
    case VarType::Integer: case VarType::Long: return static_cast<double>(v.ganzWert());
    case VarType::Currency: return v.currencyWert().toDouble();
    default: return v.doubleWert();
    }
}

Currency alsCurrencyWert(const Variant& v) {
    switch (v.typ()) {
    case VarType::Integer: case VarType::Long: return Currency::ausGanzzahl(v.ganzWert());
    case VarType::Currency: return v.currencyWert();
    default: return Currency::ausDouble(v.doubleWert());
    }
}

// The order of the cases decides the result type: Null, joining of texts, Date, Currency, whole
// numbers, then floating point. Each case relies on the earlier ones having returned.
Variant rechnen(const Variant& a0, const Variant& b0, char op) {
    if (a0.istNull() || b0.istNull()) return Variant::Null();
    if (op == '+') {
        // Plus joins only when both sides are text, or one is text and the other Empty: "1" + "2"
        // is "12" and "5" + Empty is "5". "1" + 2 goes on to arithmetic and gives Double 3, and
        // Empty + Empty gives Integer 0.
        bool ta = a0.istText() || a0.istEmpty(), tb = b0.istText() || b0.istEmpty();
        if (ta && tb && (a0.istText() || b0.istText()))
            return Variant((a0.istText() ? a0.textWert() : QString()) + (b0.istText() ? b0.textWert() : QString()));
    }
    const Variant a = numerisch(a0), b = numerisch(b0);
    const VarType x = a.typ(), y = b.typ();
    const bool datum = x == VarType::Date || y == VarType::Date;
    // A date plus or minus a number stays a Date, while the difference of two dates is a Double
    // number of days. A product with a date has no meaning as a date and falls through to the
    // floating-point case at the end.
    if (datum && op != '*') {
        double r = op == '+' ? alsDoubleWert(a) + alsDoubleWert(b) : alsDoubleWert(a) - alsDoubleWert(b);
        if (op == '-' && x == VarType::Date && y == VarType::Date) return doubleErgebnis(r);
        return datumErgebnis(r);
    }
    if (!datum && (x == VarType::Currency || y == VarType::Currency)) {
        if (op == '*' && !(x == VarType::Currency && y == VarType::Currency)) {
            // Currency times a factor: exact for whole numbers, else rounded once.
            const Variant& c = x == VarType::Currency ? a : b;
            const Variant& f = x == VarType::Currency ? b : a;
            if (istGanz(f.typ())) return Variant(c.currencyWert() * f.ganzWert());
            // The factor is applied to the raw scaled amount. Turning it into a Currency first
            // would round it to Currency's few decimals and lose small factors.
            long double p = static_cast<long double>(c.currencyWert().roh()) * alsDoubleWert(f);
            return Variant(Currency::ausDouble(static_cast<double>(p / Currency::Skala)));
        }
        // For plus and minus the other operand is converted to Currency, so Currency wins even
        // over Double.
        Currency ca = alsCurrencyWert(a), cb = alsCurrencyWert(b);
        return Variant(op == '+' ? ca + cb : op == '-' ? ca - cb : ca * cb);
    }
    if (istGanz(x) && istGanz(y)) {
        // The product of two Longs reaches at most 2^62, so the result is exact before
        // ganzErgebnis chooses its type.
        __int128 p = a.ganzWert(), q = b.ganzWert();
        __int128 r = op == '+' ? p + q : op == '-' ? p - q : p * q;
        return ganzErgebnis(r, x == VarType::Long || y == VarType::Long);
    }
    double p = alsDoubleWert(a), q = alsDoubleWert(b);
    double r = op == '+' ? p + q : op == '-' ? p - q : p * q;
    // Single survives only beside Integer or another Single. A Long, Double or Date partner gives
    // Double, since a float cannot hold every Long exactly. Text counts as Double here because
    // numerisch has already converted it.
    bool single = (x == VarType::Single || y == VarType::Single) && x != VarType::Double && y != VarType::Double &&
                  x != VarType::Long && y != VarType::Long && !datum;
    return single ? singleErgebnis(r) : doubleErgebnis(r);
}

// Operand of \, Mod and the logical operators: rounded to a whole number.
int64_t ganzOperand(const Variant& v, bool& lang) {
    Variant n = numerisch(v);
    // lang is only ever set, never cleared, so callers start it at false and pass the same flag
    // for both operands; one operand that is not an Integer makes the whole result at least Long.
    if (n.typ() != VarType::Integer) lang = true;
    int64_t w = istGanz(n.typ()) ? n.ganzWert() : static_cast<int64_t>(CLng(n));
    return w;
}

Variant logischerOperand(const Variant& v) {
    if (v.istText()) {
        // The words for true and false become real Booleans, in German or English, so that "Wahr"
        // And True gives Boolean True and not the Long -1. Other text has to convert to a number.
        QStringView t = QStringView(v.textWert()).trimmed();
        if (t.compare(u"Wahr", Qt::CaseInsensitive) == 0 || t.compare(u"True", Qt::CaseInsensitive) == 0) return Variant(true);
        if (t.compare(u"Falsch", Qt::CaseInsensitive) == 0 || t.compare(u"False", Qt::CaseInsensitive) == 0) return Variant(false);
        return Variant(CLng(v));
    }
    return v;
}

Variant logisch(const Variant& a0, const Variant& b0, bool und) {
    const Variant a = a0.istNull() ? a0 : logischerOperand(a0), b = b0.istNull() ? b0 : logischerOperand(b0);
    // Null counts as Boolean here, so False And Null gives Boolean False, while 0 And Null gives
    // Integer 0.
    const bool beideBool = (a.typ() == VarType::Boolean || a.istNull()) && (b.typ() == VarType::Boolean || b.istNull());
    auto ergebnis = [&](int64_t r, bool lang) -> Variant {
        if (beideBool) return Variant(r != 0);
        return lang ? Variant(static_cast<int32_t>(r)) : Variant(static_cast<int16_t>(r));
    };
    if (a.istNull() || b.istNull()) {
        if (a.istNull() && b.istNull()) return Variant::Null();
        const Variant& w = a.istNull() ? b : a;
        bool lang = false;
        int64_t x = ganzOperand(w, lang);
        // A decisive operand wins over Null: False And Null, True Or Null.
        if (und && x == 0) return ergebnis(0, lang);
        // Only -1 has all bits set and can decide Or whatever the other side holds; 5 Or Null
        // stays Null.
        if (!und && x == -1) return ergebnis(-1, lang);
        return Variant::Null();
    }
    bool lang = false;
    // Works bit by bit on numbers: 6 And 3 is 2, 6 Or 3 is 7.
    int64_t x = ganzOperand(a, lang), y = ganzOperand(b, lang);
    return ergebnis(und ? (x & y) : (x | y), lang);
}

// -1 / 0 / 1 for two non-Null values by VB's rules.
int vergleichen(const Variant& a, const Variant& b, bool text) {
    auto textVergleich = [&](const QString& x, const QString& y) {
        // Both comparisons promise no more than a sign, so the next line reduces the result to -1,
        // 0 or 1. In binary mode "a" comes after "B", in text mode before it.
        int r = text ? TextVergleichen(x, y) : QStringView(x).compare(QStringView(y));
        return (r > 0) - (r < 0);
    };
    const bool ta = a.istText(), tb = b.istText();
    if (ta && tb) return textVergleich(a.textWert(), b.textWert());
    // Empty adapts to its partner: it equals "" against text and, through numerisch further down,
    // 0 against a number.
    if (a.istEmpty() && b.istEmpty()) return 0;
    if (ta && b.istEmpty()) return textVergleich(a.textWert(), QString());
    if (tb && a.istEmpty()) return textVergleich(QString(), b.textWert());
    if (ta || tb) {
        // A number against a text: the text as a number (or date) where it is one,
        // else the number sorts first.
        const Variant& t = ta ? a : b;
        const Variant& z = ta ? b : a;
        double d;
        // A text is read as a date only against a Date, and then before the attempt as a number;
        // against other types only a number counts.
        bool ok = z.istDatum() ? TextAlsDatum(t.textWert(), d) || TextAlsZahl(t.textWert(), d)
                               : TextAlsZahl(t.textWert(), d);
        // Text that cannot be converted sorts after the number: 5 is less than "abc".
        if (!ok) return ta ? 1 : -1;
        // The converted value is no longer text, so the recursion goes one level deep. The sides
        // keep their order, which gives the sign its meaning: "10" against 9 compares as 10 > 9
        // and returns 1.
        Variant tz = z.istDatum() ? Variant::Datum(d) : Variant(d);
        return ta ? vergleichen(tz, z, text) : vergleichen(z, tz, text);
    }
    const Variant x = numerisch(a), y = numerisch(b);
    if (istGanz(x.typ()) && istGanz(y.typ())) return (x.ganzWert() > y.ganzWert()) - (x.ganzWert() < y.ganzWert());
    if (x.typ() == VarType::Currency && y.typ() == VarType::Currency)
        return (x.currencyWert() > y.currencyWert()) - (x.currencyWert() < y.currencyWert());
    // Mixed types compare as Double, as VB does: CCur(0.1) = 0.1 holds, while
    // a Single compares as the float it holds (CSng(0.1) <> 0.1).
    double p = alsDoubleWert(x), q = alsDoubleWert(y);
    return (p > q) - (p < q);
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) { return rechnen(a, b, '+'); }
Variant operator-(const Variant& a, const Variant& b) { return rechnen(a, b, '-'); }
Variant operator*(const Variant& a, const Variant& b) { return rechnen(a, b, '*'); }

Variant operator/(const Variant& a0, const Variant& b0) {
    if (a0.istNull() || b0.istNull()) return Variant::Null();
    const Variant a = numerisch(a0), b = numerisch(b0);
    double p = alsDoubleWert(a), q = alsDoubleWert(b);
    // Zero divided by zero raises the overflow error, any other value divided by zero the division
    // error. The check comes first because floating-point division would silently give NaN or
    // infinity.
    if (q == 0) FehlerAusloesen(p == 0 ? vbUeberlauf : vbDivisionDurchNull);
    auto klein = [](VarType t) { return t == VarType::Integer || t == VarType::Single; };
    // Two Integers do not count as Single, so 7 / 2 is Double 3.5; at least one side must be
    // Single and the other no wider.
    bool single = (a.typ() == VarType::Single || b.typ() == VarType::Single) && klein(a.typ()) && klein(b.typ());
    return single ? singleErgebnis(p / q) : doubleErgebnis(p / q);
}

Variant Verketten(const Variant& a, const Variant& b) {
    if (a.istNull() && b.istNull()) return Variant::Null();
    // A single Null joins as empty text, so Null & "x" is "x"; only two Nulls stay Null.
    auto text = [](const Variant& v) { return v.istNull() ? QString() : CStr(v); };
    return Variant(text(a) + text(b));
}

Variant GanzzahlDivision(const Variant& a, const Variant& b) {
    if (a.istNull() || b.istNull()) return Variant::Null();
    bool lang = false;
    int64_t x = ganzOperand(a, lang), y = ganzOperand(b, lang);
    if (y == 0) FehlerAusloesen(vbDivisionDurchNull);
    return ganzErgebnis(static_cast<__int128>(x) / y, lang);
}

Variant Modulo(const Variant& a, const Variant& b) {
    if (a.istNull() || b.istNull()) return Variant::Null();
    bool lang = false;
    int64_t x = ganzOperand(a, lang), y = ganzOperand(b, lang);
    if (y == 0) FehlerAusloesen(vbDivisionDurchNull);
    // The remainder takes the sign of the left operand: -7 Mod 3 is -1.
    return ganzErgebnis(x % y, lang);
}

Variant Negieren(const Variant& a0) {
    if (a0.istNull()) return Variant::Null();
    const Variant a = numerisch(a0);
    switch (a.typ()) {
    // The lowest value has no positive partner in its own type, so negating Integer -32768 gives
    // Long 32768.
    case VarType::Integer: case VarType::Long: return ganzErgebnis(-static_cast<__int128>(a.ganzWert()), a.typ() == VarType::Long);
    case VarType::Currency: return Variant(-a.currencyWert());
    case VarType::Single: return Variant(static_cast<float>(-a.doubleWert()));
    case VarType::Date: return datumErgebnis(-a.doubleWert());
    default: return doubleErgebnis(-a.doubleWert());
    }
}

Variant Und(const Variant& a, const Variant& b) { return logisch(a, b, true); }
Variant Oder(const Variant& a, const Variant& b) { return logisch(a, b, false); }

Variant Nicht(const Variant& a0) {
    if (a0.istNull()) return Variant::Null();
    const Variant a = logischerOperand(a0);
    // A Boolean flips as a truth value; numbers are complemented bit by bit below, so Not 5 is -6.
    // The complement of a value stays within the same width, so the casts lose nothing.
    if (a.typ() == VarType::Boolean) return Variant(!a.boolWert());
    bool lang = false;
    int64_t x = ganzOperand(a, lang);
    return lang ? Variant(static_cast<int32_t>(~x)) : Variant(static_cast<int16_t>(~x));
}

Variant Vergleich(const Variant& a, const char* op, const Variant& b, bool textVergleich) {
    // Null is settled before op is looked at, so an unknown operator raises its error only for two
    // values that are not Null.
    if (a.istNull() || b.istNull()) return Variant::Null();
    int r = vergleichen(a, b, textVergleich);
    if (std::strcmp(op, "=") == 0) return Variant(r == 0);
    if (std::strcmp(op, "<>") == 0) return Variant(r != 0);
    if (std::strcmp(op, "<") == 0) return Variant(r < 0);
    if (std::strcmp(op, "<=") == 0) return Variant(r <= 0);
    if (std::strcmp(op, ">") == 0) return Variant(r > 0);
    if (std::strcmp(op, ">=") == 0) return Variant(r >= 0);
    FehlerAusloesen(vbUngueltigerAufruf);
}

int VergleichWert(const Variant& a, const Variant& b, bool textVergleich) {
    // Null first, then Empty, then values by VB's comparison.
    auto stufe = [](const Variant& v) { return v.istNull() ? 0 : v.istEmpty() ? 1 : 2; };
    int sa = stufe(a), sb = stufe(b);
    // Different ranks decide at once, and two Nulls or two Empties are equal. Empty therefore
    // sorts before -5 and before "", although Vergleich treats it as 0 or "".
    if (sa != sb || sa < 2) return (sa > sb) - (sa < sb);
    return vergleichen(a, b, textVergleich);
}

}  // namespace vb
