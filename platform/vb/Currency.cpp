/*
 * Does fixed-point arithmetic on amounts held as ten-thousandths in an int64. Sums, products and
 * scaled whole numbers are formed in 128 bits and then narrowed by pruefen or teilenGerade, which
 * raise vbUeberlauf instead of wrapping. Text parsing reports bad or oversized input by returning
 * false. Products and conversions round ties to even, while gerundet rounds them away from zero.
 */
#include "platform/vb/Currency.h"

#include <cmath>

#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace vb {

namespace {
// Divides n by d (d > 0) rounding half to even.
int64_t teilenGerade(__int128 n, int64_t d) {
    // q is cut toward zero, so the correction takes its sign from n, as q may be 0 and have none.
    // With d = 10000, 5000 stays at 0, and 15000, a tie above the odd 1, becomes 2.
    __int128 q = n / d, r = n % d;
    if (r < 0) { r = -r; }
    __int128 doppelt = r * 2;
    if (doppelt > d || (doppelt == d && (q % 2 != 0))) q += (n < 0) ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN) FehlerAusloesen(vbUeberlauf);
    return static_cast<int64_t>(q);
}
int64_t pruefen(__int128 v) {
    if (v > INT64_MAX || v < INT64_MIN) FehlerAusloesen(vbUeberlauf);
    return static_cast<int64_t>(v);
}
}  // namespace

Currency Currency::ausGanzzahl(int64_t wert) { return ausRoh(pruefen(static_cast<__int128>(wert) * Skala)); }

Currency Currency::ausDouble(double wert) {
    if (!std::isfinite(wert)) FehlerAusloesen(vbUeberlauf);
    // Round on the decimal text of the double so that 0.00005 is a tie as the user sees it.
    long double skaliert = static_cast<long double>(wert) * Skala;
    if (skaliert > 9.2233720368547758e18L || skaliert < -9.2233720368547758e18L) FehlerAusloesen(vbUeberlauf);
    // floor keeps rest between 0 and 1 for negative amounts too: -0.00015 scales to about -1.5,
    // giving r = -2 and rest 0.5, and the even -2 stays.
    long double unten = std::floor(skaliert);
    long double rest = skaliert - unten;
    int64_t r = static_cast<int64_t>(unten);
    const long double eps = 1e-9L;
    if (rest > 0.5L + eps) ++r;
    else if (std::fabs(rest - 0.5L) <= eps) { if (r % 2 != 0) ++r; }
    return ausRoh(r);
}

bool Currency::ausText(const QString& text, Currency& ergebnis) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool neg = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') { neg = t[0] == u'-'; ++i; }
    // Decimal separator: the last ',' or '.' followed by fewer than 3 or more than 3
    // digits, or a ',' in any case; '.' before a ',' is a thousands point.
    int komma = t.lastIndexOf(u',');
    int punkt = t.lastIndexOf(u'.');
    // A single point without a comma is the decimal separator, so "1.234" reads as 1.234; several
    // points are all thousands, so "1.234.567" is 1234567.
    int dez = -1;
    if (komma >= 0) dez = komma;
    else if (punkt >= 0 && t.count(u'.') == 1) dez = punkt;
    __int128 ganz = 0, bruch = 0;
    int bruchStellen = 0;
    bool ziffer = false, rundenAuf = false;
    int roundDigit = -1;
    bool nachRundung = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (i == dez) continue;
        if (IstZiffer(c)) {
            ziffer = true;
            int z = c.unicode() - u'0';
            if (dez >= 0 && i > dez) {
                // The fifth decimal decides the rounding, and later ones only tell whether a 5 is
                // an exact tie: "0,00005" gives 0, "0,000051" gives 0.0001.
                if (bruchStellen < 4) { bruch = bruch * 10 + z; ++bruchStellen; }
                else if (roundDigit < 0) roundDigit = z;
                else if (z != 0) nachRundung = true;
            } else {
                ganz = ganz * 10 + z;
                if (ganz > (__int128)INT64_MAX) return false;
            }
        } else if ((c == u'.' || c == u' ') && (dez < 0 || i < dez)) {
            continue;  // thousands separator
        } else {
            return false;
        }
    }
    if (!ziffer) return false;
    while (bruchStellen < 4) { bruch *= 10; ++bruchStellen; }
    __int128 roh = ganz * Skala + bruch;
    if (roundDigit > 5 || (roundDigit == 5 && (nachRundung || (roh % 2 != 0)))) rundenAuf = true;
    if (rundenAuf) ++roh;
    // The sign follows the rounding, so both signs round alike, and precedes the range check, so
    // MinRoh still parses.
    if (neg) roh = -roh;
    if (roh > INT64_MAX || roh < INT64_MIN) return false;
    ergebnis = ausRoh(static_cast<int64_t>(roh));
    return true;
}

QString Currency::toInvariantString() const {
    __int128 v = m_roh;
    bool neg = v < 0;
    if (neg) v = -v;
    int64_t ganz = static_cast<int64_t>(v / Skala);
    int64_t bruch = static_cast<int64_t>(v % Skala);
    QString s = QString::number(static_cast<qulonglong>(ganz));
    if (bruch) {
        // Padding restores the leading zeros of the fraction: 5 becomes "0005", and 2500 ends as
        // "25".
        QString b = QString::number(bruch).rightJustified(4, u'0');
        while (b.endsWith(u'0')) b.chop(1);
        s += u'.' + b;
    }
    return neg ? u'-' + s : s;
}

Currency Currency::operator-() const { return ausRoh(pruefen(-static_cast<__int128>(m_roh))); }
Currency Currency::operator+(Currency b) const { return ausRoh(pruefen(static_cast<__int128>(m_roh) + b.m_roh)); }
Currency Currency::operator-(Currency b) const { return ausRoh(pruefen(static_cast<__int128>(m_roh) - b.m_roh)); }
// The raw product carries Skala twice, so one division takes it out: 1.5 * 2 is 15000 * 20000 /
// 10000 = 30000.
Currency Currency::operator*(Currency b) const { return ausRoh(teilenGerade(static_cast<__int128>(m_roh) * b.m_roh, Skala)); }
Currency Currency::operator*(int64_t b) const { return ausRoh(pruefen(static_cast<__int128>(m_roh) * b)); }

Currency Currency::gerundet(int dezimalen) const {
    if (dezimalen >= 4) return *this;
    if (dezimalen < 0) dezimalen = 0;
    int64_t teiler = 1;
    for (int i = dezimalen; i < 4; ++i) teiler *= 10;
    __int128 v = m_roh;
    __int128 q = v / teiler, r = v % teiler;
    if (r < 0) r = -r;
    // 12.345 at two decimals is 123450 with teiler 100: q = 1234, r = 50, a tie, so q becomes 1235
    // and the result 12.35.
    if (r * 2 >= teiler) q += (v < 0) ? -1 : 1;
    return ausRoh(pruefen(q * teiler));
}

}  // namespace vb
