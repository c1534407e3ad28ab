/*
 * Converts between Variant, text, numbers, Currency and dates by VB's rules in German notation.
 * Text is first reduced to decimal digits and an exponent, and that one reading serves both the
 * double and the Currency result, so amounts do not pass through binary fractions. The text
 * readers report failure by their return value; the VB conversion functions build on them and
 * raise a type, Null or overflow error instead. The optional variants at the end turn Null, and
 * for most types such errors, into an empty result. Nothing is kept between calls, though dates
 * without a year depend on the current clock.
 */
#include "platform/vb/Konvertierung.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"

namespace vb {

namespace {

// The no-break space is included, as it often stands between an amount and its currency sign.
bool istLeer(QChar c) { return c == u' ' || c == u'\t' || c == u'\u00a0' || c == u'\r' || c == u'\n'; }

// Returns a view into the given text, so that text must outlive the result.
QStringView getrimmt(QStringView t) {
    qsizetype a = 0, e = t.size();
    while (a < e && istLeer(t[a])) ++a;
    while (e > a && istLeer(t[e - 1])) --e;
    return t.mid(a, e - a);
}

// A number as decimal digits: value = ziffern * 10^exponent.
struct Dezimal {
    bool negativ = false;
    // After a successful zahlLesen this is not empty and has no leading zeros, except for the
    // single "0" of zero.
    std::string ziffern;
    // Counts from the last digit: "12,50" is "1250" with exponent -2.
    long exponent = 0;
};

// Accepts &H for hex and &O or a bare & for octal: "&H1F" is 31, "&17" is 15. The whole text must
// match, and more than 32 bits is a failure.
bool hexOderOktal(QStringView t, uint64_t& wert) {
    if (t.size() < 2 || t[0] != u'&') return false;
    int basis = 8;
    qsizetype i = 1;
    if (t[1] == u'H' || t[1] == u'h') { basis = 16; i = 2; }
    else if (t[1] == u'O' || t[1] == u'o') { i = 2; }
    if (i >= t.size()) return false;
    wert = 0;
    for (; i < t.size(); ++i) {
        int z = IstZiffer(t[i]) ? t[i].unicode() - '0'
              : (basis == 16 && t[i].toLower() >= u'a' && t[i].toLower() <= u'f') ? t[i].toLower().unicode() - 'a' + 10 : -1;
        if (z < 0 || z >= basis) return false;
        wert = wert * basis + z;
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (wert > 0xFFFFFFFFull) return false;
    }
    return true;
}

// VB stores &H / &O literals as Integer when they fit 16 bits, else Long.
int64_t hexWert(uint64_t w, QStringView t) {
    bool hex = t.size() > 1 && (t[1] == u'H' || t[1] == u'h');
    // For hex the written digits count, including leading zeros: "&HFFFF" has four and gives -1,
    // "&H0FFFF" has five and gives 65535. Octal goes by value, so "&O177777" is -1.
    qsizetype stellen = t.size() - 2;
    if (hex ? stellen <= 4 : w <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(w));
    return static_cast<int32_t>(static_cast<uint32_t>(w));
}

// Reads a number as CDbl does on a German system.
bool zahlLesen(QStringView text, Dezimal& d) {
    // Peels currency sign, brackets and sign off the outside, splits off the exponent, decides
    // which character is the decimal point and collects the digits last. `d` is written once the
    // form of the separators has been accepted.
    QStringView t = getrimmt(text);
    if (t.isEmpty()) return false;
    bool neg = false, vorzeichen = false;
    // Called again after each bracket or sign removed, because the currency sign may stand inside
    // or outside of it: "-€ 5" as well as "5- €".
    auto waehrungWeg = [&]() {
        if (t.startsWith(u'€')) t = getrimmt(t.mid(1));
        if (t.endsWith(u'€')) t = getrimmt(t.chopped(1));
    };
    waehrungWeg();
    // Brackets mean a negative amount and count as its sign, so "(5,00 €)" is -5 and "(-5)" is
    // refused below.
    if (t.size() >= 2 && t.front() == u'(' && t.back() == u')') { neg = vorzeichen = true; t = getrimmt(t.mid(1, t.size() - 2)); waehrungWeg(); }
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        if (vorzeichen) return false;
        neg = t.front() == u'-'; vorzeichen = true;
        t = getrimmt(t.mid(1));
        waehrungWeg();
    }
    if (!t.isEmpty() && (t.back() == u'-' || t.back() == u'+')) {
        if (vorzeichen) return false;
        // A sign may also follow the number, as in "5-", but not in addition to a leading one.
        neg = t.back() == u'-';
        t = getrimmt(t.chopped(1));
        waehrungWeg();
    }
    if (t.isEmpty()) return false;

    // Mantissa and exponent.
    qsizetype ePos = -1;
    // D is accepted as exponent letter alongside E.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd') { ePos = i; break; }
    QStringView mant = ePos >= 0 ? t.left(ePos) : t;
    long exp = 0;
    if (ePos >= 0) {
        QStringView e = t.mid(ePos + 1);
        bool eneg = false;
        if (!e.isEmpty() && (e[0] == u'+' || e[0] == u'-')) { eneg = e[0] == u'-'; e = e.mid(1); }
        if (e.isEmpty()) return false;
        for (QChar c : e) {
            if (c < u'0' || c > u'9') return false;
            // Stops growing past 100000, so long exponents cannot overflow; the remaining
            // characters are still checked to be digits.
            if (exp < 100000) exp = exp * 10 + (c.unicode() - '0');
        }
        if (eneg) exp = -exp;
    }

    // Decimal comma; "." is the thousands point, but a single "." that is no
    // thousands group ("12.5", "0.125") is taken as decimal point, since
    // invariant texts reach us from files and other programs.
    qsizetype komma = mant.indexOf(u',');
    if (komma >= 0 && mant.indexOf(u',', komma + 1) >= 0) return false;
    qsizetype dez = komma;
    if (komma < 0) {
        qsizetype punkte = mant.count(u'.');
        qsizetype p = mant.indexOf(u'.');
        if (punkte == 1) {
            QStringView vor = mant.left(p), nach = mant.mid(p + 1);
            bool vorNull = true;
            for (QChar c : vor) if (c != u'0') vorNull = false;
            // "1.234" is 1234, but "12.5", "0.125", ".125" and "1.234e2" have a decimal point: the
            // digits after it are not three, nothing but zeros stands before it, or an exponent
            // follows.
            if (nach.size() != 3 || vorNull || ePos >= 0) dez = p;
        } else if (punkte > 1) {
            // Several points: thousands groups of three digits each.
            qsizetype letzte = -1;
            for (qsizetype i = 0; i < mant.size(); ++i) {
                if (mant[i] != u'.') continue;
                // Points must be four positions apart, as in "1.234.567". The first group may have
                // any length but must not be empty.
                if (letzte >= 0 && i - letzte != 4) return false;
                if (letzte < 0 && i == 0) return false;
                letzte = i;
            }
            if (mant.size() - letzte != 4) return false;
        }
    } else if (mant.indexOf(u'.', komma) >= 0) {
        // A point behind the comma is refused, so "1,234.56" is no number, while "1.234,5" is.
        return false;
    }

    d = Dezimal{};
    d.negativ = neg;
    long nachkomma = 0;
    bool ziffer = false;
    for (qsizetype i = 0; i < mant.size(); ++i) {
        QChar c = mant[i];
        if (i == dez) continue;
        if (c >= u'0' && c <= u'9') {
            ziffer = true;
            if (dez >= 0 && i > dez) ++nachkomma;
            // The decimal place was counted one line earlier, so dropping this zero does not
            // change the value: "0,05" keeps "5" with two decimals and exponent -2.
            if (d.ziffern.empty() && c == u'0') continue;
            d.ziffern.push_back(static_cast<char>(c.unicode()));
        } else if (c == u'.' && (dez < 0 || i < dez)) {
            continue;
        } else {
            return false;
        }
    }
    // A comma or point alone has no value.
    if (!ziffer) return false;
    // Leading zeros of the fraction were dropped from the digits; the
    // exponent still counts them.
    d.exponent = exp - nachkomma;
    // Zero gets one canonical form, whatever its exponent was.
    if (d.ziffern.empty()) { d.ziffern = "0"; d.exponent = 0; }
    return true;
}

bool dezimalAlsDouble(const Dezimal& d, double& ergebnis) {
    // "1250" with exponent -2 is read as "1250e-2", which from_chars converts to the nearest
    // double regardless of the locale.
    std::string s = d.ziffern + "e" + std::to_string(d.exponent);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow is zero; overflow is no number.
        if (d.exponent < 0) { ergebnis = 0; return true; }
        return false;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    ergebnis = d.negativ ? -v : v;
    // Turns a negative zero into a plain one, so that "-0" does not carry a sign into later
    // results.
    if (ergebnis == 0) ergebnis = 0;
    return true;
}

bool dezimalAlsCurrency(const Dezimal& d, Currency& ergebnis) {
    // Negative when the text has more than four decimals: the surplus digits are then cut off and
    // rounded.
    long k = d.exponent + 4;  // scale to ten-thousandths
    const std::string& z = d.ziffern;
    long laenge = static_cast<long>(z.size());
    // Digits of the scaled result. The limit keeps the 128-bit arithmetic and the loops small; the
    // exact 64-bit range is checked at the end.
    if (laenge + k > 20) return false;
    __int128 wert = 0;
    // How many digits survive the cut. "12,34567" has seven digits and k = -1, so six are kept,
    // the dropped 7 rounds up and the raw value is 123457.
    long ganzStellen = laenge + std::min(k, 0L);
    for (long i = 0; i < ganzStellen; ++i) wert = wert * 10 + (z[i] - '0');
    for (long i = 0; i < k; ++i) wert *= 10;
    // Half to even on the first dropped digit; below it everything is zero.
    if (k < 0 && ganzStellen >= 0) {
        // An exact half goes to the even neighbour: "0,00015" has raw 1 and a dropped 5, and
        // becomes 2; "0,00005" has raw 0 and stays 0. Any later non-zero digit makes it more than
        // a half.
        int rund = ganzStellen < laenge ? z[ganzStellen] - '0' : 0;
        bool rest = false;
        for (long i = ganzStellen + 1; i < laenge; ++i) if (z[i] != '0') rest = true;
        if (rund > 5 || (rund == 5 && (rest || wert % 2 != 0))) ++wert;
    }
    if (d.negativ) wert = -wert;
    if (wert > INT64_MAX || wert < INT64_MIN) return false;
    ergebnis = Currency::ausRoh(static_cast<int64_t>(wert));
    return true;
}

// These helpers do not return, so a case that calls them needs no break and does not run into the
// next one.
[[noreturn]] void typenFehler() { FehlerAusloesen(vbTypenUnvertraeglich); }
[[noreturn]] void nullFehler() { FehlerAusloesen(vbUnzulaessigeNullVerwendung); }

double textZahl(const QString& t) {
    double d;
    if (!TextAlsZahl(t, d)) typenFehler();
    return d;
}

// Half to even of an exact Currency to whole units.
int64_t currencyBankRunden(Currency c) {
    // Remainder and quotient take the sign of the raw value, so the half is tested on the
    // magnitude: 2.5 stays 2 and 3.5 becomes 4.
    int64_t q = c.roh() / Currency::Skala, r = c.roh() % Currency::Skala;
    int64_t betrag = r < 0 ? -r : r;
    // The direction comes from the raw value, not from the quotient, which is 0 for -0.75 and has
    // lost the sign.
    if (betrag > Currency::Skala / 2 || (betrag == Currency::Skala / 2 && q % 2 != 0)) q += c.roh() < 0 ? -1 : 1;
    return q;
}

// Common rounding step of CInt and CLng, which then check their own range. Halves go to the even
// number for Currency, floating point and text alike.
int64_t ganzzahlRunden(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return 0;
    case VarType::Null: nullFehler();
    case VarType::Boolean: case VarType::Integer: case VarType::Long: return v.ganzWert();
    case VarType::Currency: return currencyBankRunden(v.currencyWert());
    case VarType::Single: case VarType::Double: case VarType::Date: return BankRunden(v.doubleWert());
    case VarType::String: return BankRunden(textZahl(v.textWert()));
    }
    typenFehler();
}

// Lower case, because the word is lowered before the comparison; the index plus one is the month.
const char16_t* const monatsNamen[12] = {u"januar", u"februar", u"märz", u"april", u"mai", u"juni",
                                          u"juli", u"august", u"september", u"oktober", u"november", u"dezember"};

int monatAusWort(QStringView w) {
    QString k = w.toString().toLower();
    if (k.endsWith(u'.')) k.chop(1);
    if (k == u"mrz" || k == u"maerz") return 3;
    for (int m = 0; m < 12; ++m) {
        QString name = QString::fromUtf16(monatsNamen[m]);
        // Any beginning of at least three letters will do: "dez" is 12, "sept" is 9. Three letters
        // are enough to tell all the names apart. 0 means no month.
        if (k == name || (k.size() >= 3 && name.startsWith(k))) return m + 1;
    }
    return 0;
}

int jahrAusZahl(int wert, qsizetype stellen) {
    // One or two written digits mean a year from 1930 to 2029: 29 is 2029, 30 is 1930. Longer
    // numbers are taken as they are.
    if (stellen <= 2) return wert < 30 ? 2000 + wert : 1900 + wert;
    return wert;
}

}  // namespace

int64_t BankRunden(double d) {
    // The bounds are those of int64. The upper one is excluded, since 2 to the power of 63 itself
    // no longer fits; infinity and NaN count as overflow too.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) FehlerAusloesen(vbUeberlauf);
    double f = std::floor(d);
    double rest = d - f;
    // After floor the rest lies between 0 and 1 for negative numbers as well: -2.5 gives -3 and a
    // rest of 0.5, and because -3 is odd the result is -2. 2.5 stays 2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
    return static_cast<int64_t>(f);
}

// On failure `ergebnis` is left untouched. False covers both unreadable text and a number too
// large for a double.
bool TextAlsZahl(QStringView text, double& ergebnis) {
    QStringView t = getrimmt(text);
    uint64_t w;
    if (hexOderOktal(t, w)) { ergebnis = static_cast<double>(hexWert(w, t)); return true; }
    Dezimal d;
    return zahlLesen(t, d) && dezimalAlsDouble(d, ergebnis);
}

bool TextAlsCurrency(QStringView text, Currency& ergebnis) {
    QStringView t = getrimmt(text);
    uint64_t w;
    if (hexOderOktal(t, w)) { ergebnis = Currency::ausGanzzahl(hexWert(w, t)); return true; }
    Dezimal d;
    // The digits go straight into ten-thousandths, so an amount such as "0,1" is exact.
    return zahlLesen(t, d) && dezimalAlsCurrency(d, ergebnis);
}

// Works in three steps: cut the text into numbers, words and separators; find a time and take it
// out of the list; read what remains as a date. The time may therefore stand before or after the
// date.
bool TextAlsDatum(QStringView text, double& oleTage) {
    struct Teil { enum Art { Zahl, Wort, Zeichen } art; int wert = 0; qsizetype stellen = 0; QStringView text; QChar zeichen; };
    QList<Teil> teile;
    QStringView t = getrimmt(text);
    for (qsizetype i = 0; i < t.size();) {
        QChar c = t[i];
        if (IstZiffer(c)) {
            qsizetype a = i;
            int w = 0;
            while (i < t.size() && IstZiffer(t[i])) {
                // Six digits at most; this also keeps `w` within int.
                if (i - a >= 6) return false;
                w = w * 10 + (t[i].unicode() - '0');
                ++i;
            }
            // The number of written digits is kept, as it later separates a year from a day and a
            // short year from a full one.
            teile.append({Teil::Zahl, w, i - a, t.mid(a, i - a), {}});
        } else if (c.isLetter()) {
            qsizetype a = i;
            while (i < t.size() && t[i].isLetter()) ++i;
            teile.append({Teil::Wort, 0, 0, t.mid(a, i - a), {}});
        } else if (istLeer(c)) {
            while (i < t.size() && istLeer(t[i])) ++i;
            // A run of blanks becomes one separator, so the time search has to look for one blank
            // at most.
            teile.append({Teil::Zeichen, 0, 0, {}, QChar(u' ')});
        } else if (c == u'.' || c == u'/' || c == u'-' || c == u':' || c == u',') {
            teile.append({Teil::Zeichen, 0, 0, {}, c});
            ++i;
        } else {
            return false;
        }
    }
    // Both helpers are false past the end of the list, so the search may look ahead freely.
    auto istZeichen = [&](qsizetype i, QChar z) { return i < teile.size() && teile[i].art == Teil::Zeichen && teile[i].zeichen == z; };
    auto istZahl = [&](qsizetype i) { return i < teile.size() && teile[i].art == Teil::Zahl; };

    // The time: h:nn[:ss] [AM|PM]
    bool mitZeit = false;
    int h = 0, n = 0, s = 0;
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (!(istZahl(i) && istZeichen(i + 1, u':') && istZahl(i + 2))) continue;
        qsizetype ende = i + 3;
        h = teile[i].wert; n = teile[i + 2].wert;
        if (istZeichen(ende, u':') && istZahl(ende + 1)) { s = teile[ende + 1].wert; ende += 2; }
        qsizetype w = ende;
        // The blank is skipped for the test alone; it belongs to the time when AM or PM really
        // follows.
        if (istZeichen(w, u' ')) ++w;
        if (w < teile.size() && teile[w].art == Teil::Wort) {
            QString am = teile[w].text.toString().toUpper();
            if (am == u"AM" || am == u"PM") {
                if (h < 1 || h > 12) return false;
                // 12:05 AM is 0:05, 12:05 PM stays at 12, and 1:05 PM becomes 13:05.
                if (am == u"AM" && h == 12) h = 0;
                if (am == u"PM" && h != 12) h += 12;
                ende = w + 1;
            }
        }
        if (h > 23 || n > 59 || s > 59) return false;
        // A number directly behind the time or a further colon makes the whole text invalid.
        if (istZahl(ende) || (istZeichen(ende, u':'))) return false;
        teile.remove(i, ende - i);
        mitZeit = true;
        break;
    }

    // The date: up to three numbers or month names between separators.
    struct Element { int wert; qsizetype stellen; bool monatsWort; };
    QList<Element> el;
    // Two parts need a separator between them, so "24Dez" is refused; several in a row, as in "24.
    // Dez", are fine.
    bool trennerErwartet = false;
    for (const Teil& p : teile) {
        if (p.art == Teil::Zeichen) {
            // The time has been removed, so a colon left over belongs to nothing.
            if (p.zeichen == u':') return false;
            trennerErwartet = false;
            continue;
        }
        if (trennerErwartet) return false;
        if (p.art == Teil::Zahl) el.append({p.wert, p.stellen, false});
        else {
            int m = monatAusWort(p.text);
            if (!m) return false;
            el.append({m, 0, true});
        }
        trennerErwartet = true;
    }
    // Separators alone ("..", "-") are no date.
    if (el.isEmpty() && !mitZeit) return false;
    // With a time alone, just blanks may remain beside it.
    if (el.isEmpty() && !teile.isEmpty()) {
        for (const Teil& p : teile) if (!(p.art == Teil::Zeichen && p.zeichen == u' ')) return false;
    }

    // Start values for a time without a date: 30.12.1899 is day zero of the OLE calendar.
    int jahr = 1899, monat = 12, tag = 30;
    if (el.size() == 3) {
        // Three or more digits in front are a year and mean year, month, day. Otherwise the order
        // is day, month, year, and a month name may stand in the middle alone.
        if (!el[0].monatsWort && el[0].stellen >= 3) {  // yyyy-mm-dd
            if (el[2].monatsWort) return false;
            jahr = el[0].wert; monat = el[1].wert; tag = el[2].wert;
        } else {
            if (el[0].monatsWort || el[2].monatsWort) return false;
            tag = el[0].wert; monat = el[1].wert; jahr = jahrAusZahl(el[2].wert, el[2].stellen);
        }
    } else if (el.size() == 2) {
        if (el[1].monatsWort && !el[0].monatsWort) {  // "24. Dezember"
            tag = el[0].wert; monat = el[1].wert; jahr = JetztZeit().date().year();
        } else if (el[0].monatsWort && !el[1].monatsWort) {  // "Dezember 2024"
            tag = 1; monat = el[0].wert; jahr = jahrAusZahl(el[1].wert, el[1].stellen);
        } else if (el[1].stellen >= 3) {  // "12.2024"
            tag = 1; monat = el[0].wert; jahr = el[1].wert;
        } else {  // "24.12": this year
            tag = el[0].wert; monat = el[1].wert; jahr = JetztZeit().date().year();
        }
    } else if (!el.isEmpty()) {
        // One part alone, or more than three, is no date. A plain number such as "45000" therefore
        // fails here.
        return false;
    }
    if (!el.isEmpty() && !DatumGueltig(jahr, monat, tag)) return false;
    int64_t nummer = TagNummer(jahr, monat, tag);
    double zeit = (h * 3600.0 + n * 60.0 + s) / 86400.0;
    // In OLE dates the time counts away from zero, so before day zero it is subtracted: day -1 at
    // 6:00 is -1.25, not -0.75.
    oleTage = nummer >= 0 ? static_cast<double>(nummer) + zeit : static_cast<double>(nummer) - zeit;
    return true;
}

// Shows 15 significant digits, or 7 for Single, without trailing zeros, and switches to an
// exponent for very large or small values: 0.1 gives "0,1", 1e20 gives "1E+20". Negative zero,
// infinity and NaN are written as "0".
QString ZahlAlsText(double d, bool single) {
    if (d == 0 || !std::isfinite(d)) return QStringLiteral("0");
    char puffer[64];
    auto r = single ? std::to_chars(puffer, puffer + sizeof puffer, static_cast<float>(d), std::chars_format::general, 7)
                    : std::to_chars(puffer, puffer + sizeof puffer, d, std::chars_format::general, 15);
    QString s = QString::fromLatin1(puffer, r.ptr - puffer);
    s.replace(u'.', u',');
    s.replace(u'e', u'E');
    return s;
}

QString DatumAlsText(double ole) {
    DatumTeile t = DatumZerlegen(ole);
    // Midnight counts as no time and is left out. Thus 0.25 gives "06:00:00", while 0 has neither
    // and shows its date.
    bool mitZeit = t.stunde || t.minute || t.sekunde;
    // Day 0 with a time shows the time alone, as VB does.
    bool mitDatum = std::trunc(ole) != 0 || !mitZeit;
    QString s;
    if (mitDatum)
        s = QStringLiteral("%1.%2.%3").arg(t.tag, 2, 10, QChar(u'0')).arg(t.monat, 2, 10, QChar(u'0')).arg(t.jahr, 4, 10, QChar(u'0'));
    if (mitZeit) {
        if (!s.isEmpty()) s += u' ';
        s += QStringLiteral("%1:%2:%3").arg(t.stunde, 2, 10, QChar(u'0')).arg(t.minute, 2, 10, QChar(u'0')).arg(t.sekunde, 2, 10, QChar(u'0'));
    }
    return s;
}

Currency CCur(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return {};
    case VarType::Null: nullFehler();
    case VarType::Boolean: case VarType::Integer: case VarType::Long: return Currency::ausGanzzahl(v.ganzWert());
    case VarType::Currency: return v.currencyWert();
    case VarType::Single: case VarType::Double: case VarType::Date: return Currency::ausDouble(v.doubleWert());
    case VarType::String: {
        Currency c;
        if (TextAlsCurrency(v.textWert(), c)) return c;
        Dezimal d;
        // The text could not become an amount. If it still reads as a number, it was too large and
        // the error is overflow; otherwise it is a type mismatch.
        if (zahlLesen(v.textWert(), d)) FehlerAusloesen(vbUeberlauf);
        typenFehler();
    }
    }
    typenFehler();
}

int16_t CInt(const Variant& v) {
    int64_t w = ganzzahlRunden(v);
    // Checked after rounding: 32767.4 fits, 32767.5 goes to the even 32768 and overflows.
    if (w < INT16_MIN || w > INT16_MAX) FehlerAusloesen(vbUeberlauf);
    return static_cast<int16_t>(w);
}

int32_t CLng(const Variant& v) {
    int64_t w = ganzzahlRunden(v);
    if (w < INT32_MIN || w > INT32_MAX) FehlerAusloesen(vbUeberlauf);
    return static_cast<int32_t>(w);
}

double CDbl(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return 0;
    case VarType::Null: nullFehler();
    case VarType::Boolean: case VarType::Integer: case VarType::Long: return static_cast<double>(v.ganzWert());
    case VarType::Currency: return v.currencyWert().toDouble();
    case VarType::Single: case VarType::Double: case VarType::Date: return v.doubleWert();
    case VarType::String: {
        double d;
        if (TextAlsZahl(v.textWert(), d)) return d;
        Dezimal z;
        // Second reading to choose the error: "1e400" is a number without a double and gives
        // overflow, "abc" gives a type mismatch.
        if (zahlLesen(v.textWert(), z)) FehlerAusloesen(vbUeberlauf);
        typenFehler();
    }
    }
    typenFehler();
}

float CSng(const Variant& v) {
    if (v.typ() == VarType::Single) return static_cast<float>(v.doubleWert());
    double d = CDbl(v);
    // Without this check the cast could not represent the value; VB reports overflow here.
    if (std::fabs(d) > FLT_MAX) FehlerAusloesen(vbUeberlauf);
    return static_cast<float>(d);
}

bool CBool(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return false;
    case VarType::Null: nullFehler();
    case VarType::Boolean: case VarType::Integer: case VarType::Long: return v.ganzWert() != 0;
    case VarType::Currency: return v.currencyWert().roh() != 0;
    case VarType::Single: case VarType::Double: case VarType::Date: return v.doubleWert() != 0;
    case VarType::String: {
        QStringView t = getrimmt(v.textWert());
        // The words are tried in German and English, ignoring case, before the text is read as a
        // number.
        if (t.compare(u"Wahr", Qt::CaseInsensitive) == 0 || t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare(u"Falsch", Qt::CaseInsensitive) == 0 || t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
        double d;
        if (TextAlsZahl(t, d)) return d != 0;
        typenFehler();
    }
    }
    typenFehler();
}

QString CStr(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return {};
    case VarType::Null: nullFehler();
    // The words match those CBool reads, so a Boolean survives the way through text.
    case VarType::Boolean: return v.boolWert() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case VarType::Integer: case VarType::Long: return QString::number(v.ganzWert());
    case VarType::Currency: return v.currencyWert().toInvariantString().replace(u'.', u',');
    case VarType::Single: return ZahlAlsText(v.doubleWert(), true);
    case VarType::Double: return ZahlAlsText(v.doubleWert());
    case VarType::Date: return DatumAlsText(v.doubleWert());
    case VarType::String: return v.textWert();
    }
    typenFehler();
}

double CDate(const Variant& v) {
    double d;
    switch (v.typ()) {
    case VarType::Empty: return 0;
    case VarType::Null: nullFehler();
    case VarType::String:
        // Text goes to the date reader alone: "45000" as text is a type mismatch, whereas the
        // number 45000 is accepted as a day number.
        if (!TextAlsDatum(v.textWert(), d)) typenFehler();
        return d;
    default:
        d = CDbl(v);
        if (!DatumImBereich(d)) FehlerAusloesen(vbUeberlauf);
        return d;
    }
}

Variant CVDate(const Variant& v) {
    // Null is passed on here, where CDate would raise an error.
    if (v.istNull()) return Variant::Null();
    return Variant::Datum(CDate(v));
}

QString Str(const Variant& v) {
    // Writes numbers with a decimal point, unlike CStr. Text is read by CDbl first, so unreadable
    // text raises an error.
    QString s;
    switch (v.typ()) {
    case VarType::Null: return {};  // VB gives Null, which & turns into ""
    case VarType::Date: return DatumAlsText(v.doubleWert());
    case VarType::Currency: s = v.currencyWert().toInvariantString(); break;
    case VarType::Single: s = ZahlAlsText(v.doubleWert(), true).replace(u',', u'.'); break;
    case VarType::Boolean: case VarType::Integer: case VarType::Long: s = QString::number(v.ganzWert()); break;
    default: s = ZahlAlsText(CDbl(v)).replace(u',', u'.'); break;
    }
    // Str drops the zero before the point: " .5", "-.25".
    if (s.startsWith(u"0.")) s.remove(0, 1);
    else if (s.startsWith(u"-0.")) s.remove(1, 1);
    // The blank keeps the place of the missing plus sign.
    return s.startsWith(u'-') ? s : u' ' + s;
}

double Val(const Variant& v) {
    switch (v.typ()) {
    case VarType::Null: nullFehler();
    case VarType::String: break;
    // A number is its own value (read back from CStr it would lose its decimals
    // at the German comma).
    default: return CDbl(v);
    }
    // Reads as far as the text looks like a number and ignores the rest, so unreadable text gives
    // 0 and not an error. The cleaned characters collect in `s` for from_chars.
    const QString& t = v.textWert();
    std::string s;
    qsizetype i = 0;
    auto ueberspringen = [&]() { while (i < t.size() && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\n' || t[i] == u'\r')) ++i; };
    ueberspringen();
    if (i < t.size() && t[i] == u'&') {
        // &H.. hex, &O.. or &.. octal
        int basis = 8;
        ++i;
        if (i < t.size() && (t[i] == u'H' || t[i] == u'h')) { basis = 16; ++i; }
        else if (i < t.size() && (t[i] == u'O' || t[i] == u'o')) ++i;
        uint64_t w = 0;
        int stellen = 0;
        for (; i < t.size(); ++i) {
            QChar c = t[i].toLower();
            int z = (c >= u'0' && c <= u'9') ? c.unicode() - '0' : (basis == 16 && c >= u'a' && c <= u'f') ? c.unicode() - 'a' + 10 : -1;
            // Unlike in hexOderOktal, a foreign character ends the number and does not reject it.
            if (z < 0 || z >= basis) break;
            w = w * basis + z;
            ++stellen;
            if (w > 0xFFFFFFFFull) FehlerAusloesen(vbUeberlauf);
        }
        // Same rule as hexWert: four hex digits or fewer are a signed 16-bit value, so "&HFFFF" is
        // -1.
        if (basis == 16 ? stellen <= 4 : w <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(w));
        return static_cast<int32_t>(static_cast<uint32_t>(w));
    }
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) { if (t[i] == u'-') s += '-'; ++i; }
    bool punkt = false, ziffer = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        // Blanks inside the number are skipped, so "1 234" is 1234. The decimal sign is the point;
        // a comma ends the number and "1,5" gives 1.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c >= u'0' && c <= u'9') { s += static_cast<char>(c.unicode()); ziffer = true; }
        else if (c == u'.' && !punkt) { s += '.'; punkt = true; }
        else break;
    }
    if (!ziffer) return 0;
    // Exponent: E or D, optional sign, digits.
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        qsizetype j = i + 1;
        std::string e = "e";
        while (j < t.size() && (t[j] == u' ' || t[j] == u'\t')) ++j;
        if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) { e += static_cast<char>(t[j].unicode()); ++j; }
        bool eZiffer = false;
        for (; j < t.size(); ++j) {
            if (t[j] == u' ' || t[j] == u'\t') continue;
            if (t[j] < u'0' || t[j] > u'9') break;
            e += static_cast<char>(t[j].unicode());
            eZiffer = true;
        }
        // The exponent is added once it has a digit; "5e" is simply 5, and from_chars would not
        // get a half-finished exponent.
        if (eZiffer) s += e;
    }
    double d = 0;
    const char* a = s.data();
    // The magnitude is read without its sign, which is put back below.
    if (*a == '-') ++a;
    auto r = std::from_chars(a, s.data() + s.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range with a negative exponent is too small and counts as zero; otherwise the
        // number is too large.
        if (s.find("e-") != std::string::npos) return 0;
        FehlerAusloesen(vbUeberlauf);
    }
    if (s[0] == '-') d = -d;
    // Also replaces a negative zero by 0.
    return d == 0 ? 0 : d;
}

// Empty counts as a number and a date does not, although CDbl converts both. Text is judged by the
// reader CDbl uses, so "12,5 €" is numeric.
bool IsNumeric(const Variant& v) {
    switch (v.typ()) {
    case VarType::Empty: return true;
    case VarType::Null: case VarType::Date: return false;
    case VarType::String: { double d; return TextAlsZahl(v.textWert(), d); }
    default: return true;
    }
}

bool IsDate(const Variant& v) {
    if (v.istDatum()) return true;
    // Numbers are not dates here, even though CDate would accept many of them.
    if (!v.istText()) return false;
    double d;
    return TextAlsDatum(v.textWert(), d);
}

namespace {
// Turns the VB error class into an empty result; other exceptions pass through.
template <class F>
auto ohneFehler(F&& f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const Fehler&) {
        return std::nullopt;
    }
}
}  // namespace

std::optional<double> alsDouble(const Variant& v) {
    // Null is sorted out beforehand, which saves raising and catching an error for a common case.
    if (v.istNull()) return std::nullopt;
    return ohneFehler([&] { return CDbl(v); });
}
std::optional<Currency> alsCurrency(const Variant& v) {
    if (v.istNull()) return std::nullopt;
    return ohneFehler([&] { return CCur(v); });
}
std::optional<QString> alsText(const Variant& v) {
    if (v.istNull()) return std::nullopt;
    // No catch is needed for Null, which CStr would refuse, as it has already been returned.
    return CStr(v);
}
std::optional<bool> alsBool(const Variant& v) {
    if (v.istNull()) return std::nullopt;
    return ohneFehler([&] { return CBool(v); });
}
std::optional<double> alsDatum(const Variant& v) {
    if (v.istNull()) return std::nullopt;
    return ohneFehler([&] { return CDate(v); });
}

// Both bounds belong to the range. They should lie within 16 bits themselves, because an accepted
// value is narrowed without a further check.
int16_t WertImBereich(int wert, int unten, int oben, int16_t vorgabe) {
    return (wert >= unten && wert <= oben) ? int16_t(wert) : vorgabe;
}

}  // namespace vb
