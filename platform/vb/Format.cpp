/*
 * Formats a Variant as German text under a VB mask. The value is turned into a string of decimal
 * digits, and rounding, scaling and digit placement all work on that string, so binary fractions
 * do not disturb the result. The central routine first settles named formats, empty masks, text
 * masks and Null, then picks a mask section by the sign of the value and passes it to the number
 * or date formatter. Both public formatting functions use this path and differ in how they treat
 * an empty section. The rounding function shares the digit steps, so its results agree with the
 * formatted text.
 */
#include "platform/vb/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace vb {

namespace {

// ---------------------------------------------------------------- decimals

// A non-negative decimal: value = 0.ziffern * 10^punkt, i.e. `punkt` digits
// stand before the decimal point. No leading zeros; empty means zero.
struct Dezimal {
    std::string ziffern;
    int punkt = 0;
};

// Each leading zero removed lowers `punkt` by one, while trailing zeros can go without a change.
// "0050" with punkt 2 becomes "5" with punkt 0, still 0.5.
void normalisieren(Dezimal& d) {
    size_t a = d.ziffern.find_first_not_of('0');
    if (a == std::string::npos) { d.ziffern.clear(); d.punkt = 0; return; }
    d.ziffern.erase(0, a);
    d.punkt -= static_cast<int>(a);
    // A non-zero digit is known to exist here, so the search cannot fail.
    size_t e = d.ziffern.find_last_not_of('0');
    d.ziffern.erase(e + 1);
}

// Takes the magnitude with `stellen` significant digits; callers keep the sign themselves. Zero,
// infinity and NaN all come back as the empty decimal.
Dezimal ausDouble(double w, int stellen) {
    Dezimal d;
    w = std::fabs(w);
    if (w == 0 || !std::isfinite(w)) return d;
    char puffer[64];
    auto r = std::to_chars(puffer, puffer + sizeof puffer, w, std::chars_format::scientific, stellen - 1);
    std::string s(puffer, r.ptr);
    size_t e = s.find('e');
    // stoi accepts the plus sign that to_chars writes in the exponent.
    int exp = std::stoi(s.substr(e + 1));
    for (size_t i = 0; i < e; ++i) if (s[i] != '.') d.ziffern.push_back(s[i]);
    // Scientific form has one digit before the point, hence the plus one: 2.675 is written with
    // exponent 0 and gives "2675" with punkt 1.
    d.punkt = exp + 1;
    normalisieren(d);
    return d;
}

// The raw value counts ten-thousandths, so the point stands four digits from the right: raw 12345
// gives punkt 1, that is 1.2345, and raw 5 gives punkt -3, that is 0.0005. No double is involved.
Dezimal ausCurrency(Currency c) {
    Dezimal d;
    // In 128 bits even the smallest 64-bit value can be negated without overflow.
    __int128 v = c.roh();
    if (v < 0) v = -v;
    std::string s;
    while (v > 0) { s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10))); v /= 10; }
    d.ziffern = s;
    d.punkt = static_cast<int>(s.size()) - 4;
    normalisieren(d);
    return d;
}

// Rounds half away from zero to `dezimalen` places after the point.
void runden(Dezimal& d, int dezimalen) {
    if (d.ziffern.empty()) return;
    // Number of digits to keep, counted from the first one. For 2.675 to two places it is 1 + 2 =
    // 3, the digit at index 3 is '5', and "267" becomes "268".
    int behalten = d.punkt + dezimalen;
    if (behalten >= static_cast<int>(d.ziffern.size())) return;
    // The first digit lies at least one place below the rounding digit, so the result is zero.
    // With exactly 0 digits kept the first digit still decides: 0.5 to no places becomes 1.
    if (behalten < 0) { d.ziffern.clear(); d.punkt = 0; return; }
    bool auf = d.ziffern[behalten] >= '5';
    d.ziffern.resize(behalten);
    if (auf) {
        int i = behalten - 1;
        // Carry through the nines. If it runs past the first digit, a new leading 1 moves the
        // point: 9.99 to one place goes from "99" to "100" with punkt 2, that is 10.
        while (i >= 0 && d.ziffern[i] == '9') { d.ziffern[i] = '0'; --i; }
        if (i >= 0) ++d.ziffern[i];
        else { d.ziffern.insert(d.ziffern.begin(), '1'); ++d.punkt; }
    }
    normalisieren(d);
}

// Fills up with zeros when the digits end before the point ("5" with punkt 3 gives "500"). A value
// below one gives an empty text, not "0"; the mask decides on that zero.
std::string ganzTeil(const Dezimal& d) {
    std::string s;
    for (int i = 0; i < d.punkt; ++i) s.push_back(i < static_cast<int>(d.ziffern.size()) ? d.ziffern[i] : '0');
    return s;
}

// Cuts without rounding, so runden must have run before. A negative position stands for a zero
// after the point: 0.05 has "5" with punkt -1 and gives "05" for two places.
std::string bruchTeil(const Dezimal& d, int stellen) {
    std::string s;
    for (int i = 0; i < stellen; ++i) {
        int pos = d.punkt + i;
        s.push_back(pos >= 0 && pos < static_cast<int>(d.ziffern.size()) ? d.ziffern[pos] : '0');
    }
    return s;
}

// ---------------------------------------------------------------- sections

QStringList abschnitte(const QString& maske) {
    // Quotes and backslashes stay in the parts, since the later readers of a section need them to
    // tell literals from place holders. The list has at least one entry, so teile[0] exists even
    // for an empty mask; "#0;;" gives three, the last two empty.
    QStringList teile;
    QString akt;
    bool zitat = false;
    for (qsizetype i = 0; i < maske.size(); ++i) {
        QChar c = maske[i];
        if (zitat) { akt += c; if (c == u'"') zitat = false; continue; }
        if (c == u'"') { zitat = true; akt += c; continue; }
        // The escaped character is taken along unseen, so "\;" does not split.
        if (c == u'\\' && i + 1 < maske.size()) { akt += c; akt += maske[++i]; continue; }
        if (c == u';') { teile << akt; akt.clear(); continue; }
        akt += c;
    }
    teile << akt;
    return teile;
}

// Characters of a mask outside quotes and escapes.
template <class F>
void jedesZeichen(const QString& m, F&& f) {
    bool zitat = false;
    for (qsizetype i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (zitat) { if (c == u'"') zitat = false; continue; }
        if (c == u'"') { zitat = true; continue; }
        // Steps over the escaped character; a backslash at the end simply ends the loop.
        if (c == u'\\') { ++i; continue; }
        f(c);
    }
}

bool hatZiffernplatz(const QString& m) {
    bool ja = false;
    jedesZeichen(m, [&](QChar c) { if (c == u'0' || c == u'#') ja = true; });
    return ja;
}

// Any of these letters outside quotes makes the section a date mask, so letters meant as literals
// have to be quoted or escaped. The collected text matters for "a/p", as the m in the longer forms
// already matches the switch.
bool hatDatumszeichen(const QString& m) {
    bool ja = false;
    QString zeichen;
    jedesZeichen(m, [&](QChar c) {
        zeichen += c;
        switch (c.toLower().unicode()) {
        case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q': case 'c': case 't': ja = true; break;
        default: break;
        }
    });
    // "A/P" and "AM/PM" alone are date masks too.
    return ja || zeichen.contains(u"a/p", Qt::CaseInsensitive) || zeichen.contains(u"ampm", Qt::CaseInsensitive);
}

// Quoted or escaped "@" and "&" do not count. The empty mask is excluded explicitly, because
// all_of is true for an empty range.
bool hatTextzeichen(const QString& m) {
    bool ja = false;
    jedesZeichen(m, [&](QChar c) { if (c == u'@' || c == u'&') ja = true; });
    if (ja) return true;
    // A mask of case and direction signs only ("<", ">", "<>", "!").
    return !m.isEmpty() && std::all_of(m.begin(), m.end(), [](QChar c) { return c == u'<' || c == u'>' || c == u'!'; });
}

// Only the literals of a section (a section without place holders).
QString nurLiterale(const QString& m) {
    // Unquoted characters are copied as they stand; just the quotes and the escaping backslashes
    // disappear.
    QString s;
    bool zitat = false;
    for (qsizetype i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (zitat) { if (c == u'"') zitat = false; else s += c; continue; }
        if (c == u'"') { zitat = true; continue; }
        if (c == u'\\') { if (i + 1 < m.size()) s += m[++i]; continue; }
        s += c;
    }
    return s;
}

// ---------------------------------------------------------------- numbers

struct Element {
    enum Art { Literal, Ganz, Bruch, Punkt, Exponent };
    Element(Art a, QString t = {}, QChar p = {}) : art(a), text(std::move(t)), platz(p) {}
    Art art;
    QString text;        // Literal
    QChar platz;         // '0' or '#'
    // Set by "E+": a non-negative exponent then shows its plus sign. "E-" shows a sign for
    // negative exponents alone.
    bool expPlus = false;
    QChar expBuchstabe;
    QString expPlaetze;  // place holders of the exponent
};

// A number section after parsing: its elements in output order, plus the counts needed before the
// first digit can be written, since digits are spread over the places from the right.
struct Zahlmaske {
    QList<Element> elemente;
    // `mindestGanz` counts the integer places from the first '0' on, as every place after it must
    // show a digit: 1 for "#,##0", 3 for "0##".
    int ganzPlaetze = 0, mindestGanz = 0, bruchPlaetze = 0;
    bool gruppieren = false, prozent = false, mitPunkt = false, wissenschaftlich = false;
    // Each unit divides the value by 1000.
    int tausendTeiler = 0;
};

// One pass over the section. Literal characters collect in `literal` and are flushed before the
// next place holder, point or exponent, which keeps the elements in mask order.
Zahlmaske zahlmaskeLesen(const QString& m) {
    Zahlmaske z;
    bool nachPunkt = false, ersteNull = false;
    QString literal;
    auto literalAbschliessen = [&] {
        if (!literal.isEmpty()) { z.elemente.append(Element(Element::Literal, literal)); literal.clear(); }
    };
    // Commas after an integer place holder, not yet placed: they group when more integer places
    // follow (literals such as blanks may stand between), else they scale by thousands.
    int offeneKommas = 0;
    auto kommasAbschliessen = [&](bool folgtZiffer) {
        if (offeneKommas == 0) return;
        // In "#,##0" the comma is followed by another place and turns grouping on. In "0,," both
        // commas are still open at the end and scale by a million, so 12500000 shows as "13".
        if (folgtZiffer) z.gruppieren = true;
        else z.tausendTeiler += offeneKommas;
        offeneKommas = 0;
    };
    for (qsizetype i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (c == u'"') {
            qsizetype e = m.indexOf(u'"', i + 1);
            // An unclosed quote reaches to the end of the mask.
            if (e < 0) e = m.size();
            literal += m.mid(i + 1, e - i - 1);
            i = e;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < m.size()) literal += m[++i];
            continue;
        }
        if (c == u'0' || c == u'#') {
            literalAbschliessen();
            if (nachPunkt) {
                z.elemente.append(Element(Element::Bruch, {}, c));
                ++z.bruchPlaetze;
            } else {
                // Must come before the place is counted: a further integer place is what makes the
                // open commas grouping commas.
                kommasAbschliessen(true);
                z.elemente.append(Element(Element::Ganz, {}, c));
                ++z.ganzPlaetze;
                if (c == u'0') ersteNull = true;
                if (ersteNull) ++z.mindestGanz;
            }
            continue;
        }
        if (c == u'.' && !nachPunkt && !z.wissenschaftlich) {
            // Commas directly before the point scale as well, as in "#,##0,.00". A second point
            // does not get here and becomes a literal.
            kommasAbschliessen(false);
            literalAbschliessen();
            z.elemente.append(Element(Element::Punkt));
            nachPunkt = z.mitPunkt = true;
            continue;
        }
        if (c == u',') {
            if (!nachPunkt && z.ganzPlaetze > 0 && !z.wissenschaftlich) { ++offeneKommas; continue; }
            if (nachPunkt) continue;  // a thousands place holder in the fraction means nothing
            // No integer place has come before, or an exponent has, so the comma is a literal,
            // written as the German point.
            literal += u'.';
            continue;
        }
        // An E counts as exponent when a sign follows and some digit place came before; otherwise
        // it is literal text.
        if ((c == u'E' || c == u'e') && i + 1 < m.size() && (m[i + 1] == u'+' || m[i + 1] == u'-') && !z.wissenschaftlich &&
            (z.ganzPlaetze + z.bruchPlaetze) > 0) {
            kommasAbschliessen(false);
            literalAbschliessen();
            Element e(Element::Exponent);
            e.expBuchstabe = c;
            e.expPlus = m[i + 1] == u'+';
            i += 2;
            while (i < m.size() && (m[i] == u'0' || m[i] == u'#')) e.expPlaetze += m[i++];
            // The inner loop stopped one past the exponent places and the for loop steps on again.
            --i;
            z.elemente.append(e);
            z.wissenschaftlich = true;
            continue;
        }
        // The sign also stays in the text as a literal. Several percent signs still scale once,
        // and a quoted one does not scale, as quoted text was handled above.
        if (c == u'%') z.prozent = true;
        literal += c;
    }
    kommasAbschliessen(false);
    literalAbschliessen();
    return z;
}

// Works on its own copy of the decimal: scale, round, split into integer and fraction digits, then
// walk the elements and hand out the digits. The sign is not handled here; the caller puts it in
// front.
QString zahlFormatieren(Dezimal d, const Zahlmaske& z) {
    // For zero `punkt` must stay 0, otherwise ganzTeil would write zeros for it: a percent mask
    // would show "00".
    if (!d.ziffern.empty()) {
        if (z.prozent) d.punkt += 2;
        d.punkt -= 3 * z.tausendTeiler;
    }
    int exponent = 0;
    // The exponent is chosen so that as many digits stand before the point as the mask has integer
    // places. 12345 under "0.00E+00" has punkt 5 and one place, so exponent 4 and "1,23E+04".
    if (z.wissenschaftlich && !d.ziffern.empty()) {
        int ganz = std::max(z.ganzPlaetze, 0);
        exponent = d.punkt - ganz;
        d.punkt = ganz;
        runden(d, z.bruchPlaetze);
        // Rounding can add a digit: 9.999 becomes 10.00. The extra digit moves into the exponent
        // and the result is "1,00E+01".
        if (d.punkt > ganz) { exponent += d.punkt - ganz; d.punkt = ganz; }
        if (ganz == 0 && d.punkt < 0) { exponent += d.punkt; d.punkt = 0; }
    } else {
        runden(d, z.bruchPlaetze);
    }
    std::string ganzText = ganzTeil(d);
    if (static_cast<int>(ganzText.size()) < z.mindestGanz)
        ganzText.insert(0, static_cast<size_t>(z.mindestGanz - static_cast<int>(ganzText.size())), '0');
    std::string bruch = bruchTeil(d, z.bruchPlaetze);
    // '#' places at the end drop their trailing zeros.
    {
        // Goes from the right and stops at a '0' place or a digit other than zero: 1.5 under
        // "0.0##" has "500" and keeps "5". The point itself stays, so 3 under "0.##" gives "3,".
        int i = z.bruchPlaetze - 1;
        int platz = z.bruchPlaetze;
        QList<QChar> plaetze;
        for (const auto& e : z.elemente) if (e.art == Element::Bruch) plaetze.append(e.platz);
        while (i >= 0 && plaetze[i] == u'#' && bruch[i] == '0') { --i; --platz; }
        bruch.resize(platz);
    }

    QString out;
    const int laenge = static_cast<int>(ganzText.size());
    int ganzIndex = 0;   // which integer place holder
    int zifferPos = 0;   // next digit of ganzText
    int bruchIndex = 0;
    // Writes digits up to, not including, index `bis`. A group point follows when the number of
    // digits still to come is a multiple of three: after the 1 and the 4 of 1234567.
    auto zifferAusgeben = [&](int bis) {
        for (; zifferPos < bis; ++zifferPos) {
            out += QChar(ganzText[zifferPos]);
            int rechts = laenge - 1 - zifferPos;
            if (z.gruppieren && rechts > 0 && rechts % 3 == 0) out += u'.';
        }
    };
    for (const auto& e : z.elemente) {
        switch (e.art) {
        case Element::Literal: out += e.text; break;
        case Element::Ganz: {
            // Place i (of n) shows the digit at laenge - (n - i); the first takes all extra digits.
            int bis = laenge - (z.ganzPlaetze - 1 - ganzIndex);
            // With "#,##0" and 12345 the first of four places runs to 5 - 3 = 2 and writes "12.",
            // the others add one digit each. With the single digit 7 `bis` starts at -2 and the
            // first three places write nothing. Literals keep their position between the places:
            // "00 00" shows 12345 as "123 45".
            if (ganzIndex == 0) zifferAusgeben(std::max(bis, 0));
            else if (bis > zifferPos) zifferAusgeben(bis);
            ++ganzIndex;
            break;
        }
        case Element::Punkt: out += u','; break;
        case Element::Bruch:
            // Places whose zeros were dropped write nothing, but are still counted.
            if (bruchIndex < static_cast<int>(bruch.size())) out += QChar(bruch[bruchIndex]);
            ++bruchIndex;
            break;
        case Element::Exponent: {
            if (exponent < 0) out += e.expBuchstabe + QStringLiteral("-");
            else out += e.expBuchstabe + (e.expPlus ? QStringLiteral("+") : QString());
            QString ziffern = QString::number(std::abs(exponent));
            // Just the '0' places set a minimum width: exponent 4 under "E+00" is written as "04".
            // Longer exponents are written in full.
            int mindest = static_cast<int>(e.expPlaetze.count(u'0'));
            if (ziffern.size() < mindest) ziffern = ziffern.rightJustified(mindest, u'0');
            out += ziffern;
            break;
        }
        }
    }
    // ".00" shows 12.5 as "12,50" but 0.5 as ",50", since a value below one has no integer digits
    // and such a mask demands none.
    if (z.ganzPlaetze == 0 && laenge > 0) {
        // No integer place: the digits go before the decimal point.
        qsizetype p = out.indexOf(u',');
        QString g = QString::fromStdString(ganzText);
        if (p >= 0) out.insert(p, g); else out.prepend(g);
    }
    return out;
}

// ---------------------------------------------------------------- dates

QString zweistellig(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Reads the mask in runs of the same letter, ignoring case; the run length `n` selects the form.
// The long forms of d and t call this function again with a fixed mask that contains none of those
// long forms, so the recursion ends after one level. A date out of range raises the overflow
// error.
QString datumFormatieren(double datum, const QString& m, int erster, int ersteWoche) {
    if (!DatumImBereich(datum)) FehlerAusloesen(vbUeberlauf);
    DatumTeile t = DatumZerlegen(datum);
    // 12-hour clock when the mask has AM/PM or A/P.
    bool zwoelf = false;
    {
        QString lm = m.toLower();
        // Has to be known before the walk, because the hour usually stands before the AM/PM sign.
        zwoelf = lm.contains(u"am/pm") || lm.contains(u"a/p") || lm.contains(u"ampm");
    }
    QString out;
    // "m" and "mm" are minutes only right after an hour (literals between do not count).
    bool letztesStunde = false;
    for (qsizetype i = 0; i < m.size();) {
        QChar c = m[i];
        QChar k = c.toLower();
        qsizetype n = 1;
        while (i + n < m.size() && m[i + n].toLower() == k) ++n;
        auto stueck = [&](qsizetype laenge) { return m.mid(i, laenge); };
        if (c == u'"') {
            qsizetype e = m.indexOf(u'"', i + 1);
            if (e < 0) e = m.size();
            out += m.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < m.size()) out += m[i + 1];
            i += 2;
            continue;
        }
        // The AM/PM forms are tested before the switch, which would otherwise read their "m" as a
        // month. The first letter of the mask sets the case of the output. `continue` skips the
        // update of `letztesStunde`, so a following "m" may still be minutes.
        if (k == u'a' && (stueck(5).compare(u"am/pm", Qt::CaseInsensitive) == 0)) {
            bool pm = t.stunde >= 12;
            QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            out += m[i].isLower() ? s.toLower() : s;
            i += 5;
            continue;
        }
        if (k == u'a' && (stueck(3).compare(u"a/p", Qt::CaseInsensitive) == 0)) {
            QString s = t.stunde >= 12 ? QStringLiteral("P") : QStringLiteral("A");
            out += m[i].isLower() ? s.toLower() : s;
            i += 3;
            continue;
        }
        if (k == u'a' && (stueck(4).compare(u"ampm", Qt::CaseInsensitive) == 0)) {
            out += t.stunde >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
            i += 4;
            continue;
        }
        bool stunde = false;
        switch (k.unicode()) {
        case 'd':
            if (n == 1) out += QString::number(t.tag);
            else if (n == 2) out += zweistellig(t.tag);
            else if (n == 3) out += WeekdayName(Weekday(datum), true);
            else if (n == 4) out += WeekdayName(Weekday(datum), false);
            else if (n == 5) out += datumFormatieren(datum, QStringLiteral("dd/mm/yyyy"), erster, ersteWoche);
            else out += datumFormatieren(datum, QStringLiteral("dddd, d. mmmm yyyy"), erster, ersteWoche);
            break;
        case 'w':
            if (n == 1) out += QString::number(Weekday(datum, erster));
            else out += QString::number(Kalenderwoche(datum, erster, ersteWoche));
            break;
        case 'm':
            // In "hh:mm" the "mm" gives minutes, in "dd.mm" the month. Three or more letters give
            // the month name even after an hour.
            if (n <= 2 && letztesStunde) out += n == 1 ? QString::number(t.minute) : zweistellig(t.minute);
            else if (n == 1) out += QString::number(t.monat);
            else if (n == 2) out += zweistellig(t.monat);
            else out += MonthName(t.monat, n == 3);
            break;
        // Integer division: May gives (5 - 1) / 3 + 1 = 2.
        case 'q': out += QString::number((t.monat - 1) / 3 + 1); break;
        case 'y':
            if (n == 1) out += QString::number(DatePart(QStringLiteral("y"), datum));
            else if (n == 2) out += zweistellig(t.jahr % 100);
            else if (n == 3) out += zweistellig(t.jahr % 100) + QString::number(DatePart(QStringLiteral("y"), datum));
            else out += QString::number(t.jahr).rightJustified(4, u'0');
            break;
        case 'h': {
            int h = t.stunde;
            // On the 12-hour clock both midnight and noon are 12, and 13 becomes 1.
            if (zwoelf) { h %= 12; if (h == 0) h = 12; }
            out += n == 1 ? QString::number(h) : zweistellig(h);
            stunde = true;
            // Consumes two letters at most; a third one starts a new code in the next round.
            if (n > 2) n = 2;
            break;
        }
        case 'n': out += n == 1 ? QString::number(t.minute) : zweistellig(t.minute); if (n > 2) n = 2; break;
        case 's': out += n == 1 ? QString::number(t.sekunde) : zweistellig(t.sekunde); if (n > 2) n = 2; break;
        case 't':
            // Just a run of exactly five is a time; other runs of t are copied as text.
            if (n == 5) { out += datumFormatieren(datum, QStringLiteral("hh:nn:ss"), erster, ersteWoche); break; }
            out += stueck(n);
            break;
        case 'c': out += DatumAlsText(datum); n = 1; break;
        case '/': out += u'.'; n = 1; break;
        default: out += c; n = 1; break;
        }
        // Separators such as ":" or a blank leave the mark alone, so the minutes are found behind
        // them; every other letter code clears it.
        if (k.isLetter()) letztesStunde = stunde;
        i += n;
    }
    return out;
}

// ---------------------------------------------------------------- texts

// Placeholders take the characters from the left; characters left over follow the whole mask.
// Right to left (the default) only means that missing characters leave the first placeholders
// empty. "<" wins over ">" when a mask holds both.
QString textFormatieren(const QString& text, const QString& m) {
    // First splits the mask into two parallel lists, the characters and whether each is a place
    // holder, then fills the places from the text.
    bool vonLinks = false, klein = false, gross = false;
    QList<QChar> plaetze;  // '@', '&' or a literal (in the sequence)
    QList<bool> istPlatz;
    bool zitat = false;
    for (qsizetype i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (zitat) { if (c == u'"') zitat = false; else { plaetze << c; istPlatz << false; } continue; }
        if (c == u'"') { zitat = true; continue; }
        if (c == u'\\') { if (i + 1 < m.size()) { plaetze << m[++i]; istPlatz << false; } continue; }
        if (c == u'<') { klein = true; continue; }
        if (c == u'>') { gross = true; continue; }
        if (c == u'!') { vonLinks = true; continue; }
        plaetze << c;
        istPlatz << (c == u'@' || c == u'&');
    }
    const QString wert = klein ? text.toLower() : gross ? text.toUpper() : text;
    qsizetype anzahl = 0;
    for (bool p : istPlatz) anzahl += p;
    // "@@@@@" with "abc" leaves the first two places empty and gives two blanks and "abc"; with
    // "!" the blanks come at the end. An empty "&" place writes nothing.
    qsizetype leer = vonLinks ? 0 : std::max<qsizetype>(anzahl - wert.size(), 0);
    QString out;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < plaetze.size(); ++i) {
        if (!istPlatz[i]) { out += plaetze[i]; continue; }
        if (leer > 0) --leer;
        else if (pos < wert.size()) { out += wert[pos++]; continue; }
        if (plaetze[i] == u'@') out += u' ';
    }
    return out + wert.mid(pos);
}

// ---------------------------------------------------------------- named formats

struct Benannt { const char16_t* name; const char16_t* maske; };
// The names are in lower case because the lookup compares with the trimmed, lowered mask. The
// masks use mask notation, with "." for the decimal comma. The second section of "currency" brings
// its own minus, since no automatic one is added there.
const Benannt benannte[] = {
    {u"currency", u"#,##0.00 €;-#,##0.00 €"},
    {u"fixed", u"0.00"},
    {u"standard", u"#,##0.00"},
    {u"percent", u"0.00%"},
    {u"scientific", u"0.00E+00"},
    {u"long date", u"dddd, d. mmmm yyyy"},
    {u"medium date", u"dd. mmm yy"},
    {u"short date", u"dd/mm/yyyy"},
    {u"long time", u"hh:nn:ss"},
    {u"medium time", u"hh:nn AM/PM"},
    {u"short time", u"hh:nn"},
};

// What an empty negative or zero section means: fall back to the first section, or show nothing.
enum class LeererAbschnitt { WiePositiv, Leer };

QString formatieren(const Variant& wertEin, const QString& maskeEin, int erster, int ersteWoche, LeererAbschnitt leer) {
    // The order of the following steps matters: each one returns for the cases that the later ones
    // cannot handle, such as Null before CStr and leftover text before the numeric switch.
    Variant wert = wertEin;
    QString maske = maskeEin;
    const QString name = maske.trimmed().toLower();

    // Texts that are numbers or dates are formatted as such.
    bool textMaske = hatTextzeichen(maske);
    if (wert.istText() && !textMaske && !maske.isEmpty()) {
        double d;
        // The number is tried before the date: "24.12" becomes the number 24.12, while
        // "24.12.2024" fails as a number and becomes a date.
        if (TextAlsZahl(wert.textWert(), d)) wert = Variant(d);
        else if (TextAlsDatum(wert.textWert(), d)) wert = Variant::Datum(d);
    }

    if (name == u"general number") {
        if (wert.istNull()) return {};
        if (wert.istText() || wert.istEmpty()) return wert.istText() ? wert.textWert() : QString();
        if (wert.typ() == VarType::Boolean) return QString::number(wert.ganzWert());
        // A date is shown as its day number.
        if (wert.typ() == VarType::Date) return ZahlAlsText(wert.doubleWert());
        return CStr(wert);
    }
    if (name == u"general date") {
        if (wert.istNull()) return {};
        // A text still left here could not be read, and CDate would raise an error for it.
        return wert.istText() ? wert.textWert() : DatumAlsText(CDate(wert));
    }
    if (name == u"yes/no" || name == u"true/false" || name == u"on/off") {
        if (wert.istNull()) return {};
        if (wert.istText()) return wert.textWert();
        bool b = CDbl(wert) != 0;
        if (name == u"yes/no") return b ? QStringLiteral("Ja") : QStringLiteral("Nein");
        if (name == u"true/false") return b ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
        return b ? QStringLiteral("Ein") : QStringLiteral("Aus");
    }
    // Replaces the name by its mask, which then takes the same way as one written out by hand.
    for (const auto& b : benannte)
        if (name == QStringView(b.name)) { maske = QString::fromUtf16(b.maske); break; }

    if (maske.isEmpty()) {
        // Null has to be caught first, as CStr raises an error for it.
        if (wert.istNull() || wert.istEmpty()) return {};
        return CStr(wert);
    }

    QStringList teile = abschnitte(maske);
    // A digit place in the mask outranks "@" and "&" and leads to the number path. On the text
    // path a second section serves Null and empty text.
    if (textMaske && !hatZiffernplatz(maske)) {
        if (wert.istNull()) return teile.size() > 1 ? textFormatieren(QString(), teile[1]) : QString();
        QString t = CStr(wert);
        if (t.isEmpty() && teile.size() > 1) return textFormatieren(t, teile[1]);
        return textFormatieren(t, teile[0]);
    }

    if (wert.istNull()) return teile.size() >= 4 ? nurLiterale(teile[3]) : QString();
    // Neither number nor date: such a text comes back unchanged.
    if (wert.istText()) return wert.textWert();

    // Pick the section.
    int vorzeichen = 0;
    Dezimal d;
    double alsDatum = 0;
    switch (wert.typ()) {
    case VarType::Currency: {
        Currency c = wert.currencyWert();
        vorzeichen = (c.roh() > 0) - (c.roh() < 0);
        d = ausCurrency(c);
        alsDatum = c.toDouble();
        break;
    }
    case VarType::Single: case VarType::Double: case VarType::Date: {
        double v = wert.doubleWert();
        vorzeichen = (v > 0) - (v < 0);
        // Few enough digits to hide the binary error: 2.675 is stored slightly below that value
        // but reads as "2675" and so rounds up to 2.68.
        d = ausDouble(v, wert.typ() == VarType::Single ? 7 : 15);
        alsDatum = v;
        break;
    }
    // Empty keeps the defaults and is formatted as zero.
    case VarType::Empty: break;
    default: {
        int64_t v = wert.ganzWert();
        vorzeichen = (v > 0) - (v < 0);
        // 19 digits are enough to show a 64-bit integer without rounding it to 15.
        d = ausDouble(static_cast<double>(v), 19);
        alsDatum = static_cast<double>(v);
        break;
    }
    }
    QString abschnitt = teile[0];
    bool minus = vorzeichen < 0;
    int gewaehlt = 0;
    // With two sections zero still uses the first; the third takes it over when present.
    if (vorzeichen < 0 && teile.size() >= 2) gewaehlt = 1;
    if (vorzeichen == 0 && teile.size() >= 3) gewaehlt = 2;
    if (gewaehlt > 0) {
        if (teile[gewaehlt].isEmpty()) {
            if (leer == LeererAbschnitt::Leer) return {};
        } else {
            abschnitt = teile[gewaehlt];
            // A section of its own decides how the sign looks: -5 under "0.00;(0.00)" gives
            // "(5,00)" without a minus.
            minus = false;
        }
    }

    bool datumsWert = wert.istDatum();
    // Digit places outrank date letters, so a section that holds both is a number section.
    if (hatZiffernplatz(abschnitt)) {
        QString s = zahlFormatieren(d, zahlmaskeLesen(abschnitt));
        return minus ? u'-' + s : s;
    }
    // A plain number is read as a day number when the mask has a single section; under several
    // sections date letters apply to date values alone.
    if (hatDatumszeichen(abschnitt) && (datumsWert || teile.size() == 1))
        return datumFormatieren(alsDatum, abschnitt, erster, ersteWoche);
    QString s = nurLiterale(abschnitt);
    return minus ? u'-' + s : s;
}

}  // namespace

QString Format(const Variant& wert, const QString& maske, int erster, int ersteWoche) {
    return formatieren(wert, maske, erster, ersteWoche, LeererAbschnitt::WiePositiv);
}

QString FormatFeld(const Variant& wert, const QString& maske) {
    // Week codes in field masks use fixed settings, with Sunday as first day.
    return formatieren(wert, maske, vbSunday, vbFirstJan1, LeererAbschnitt::Leer);
}

double FormatRunden(double wert, int dezimalen) {
    // Returned early, because the digit form would turn infinity and NaN into zero.
    if (!std::isfinite(wert)) return wert;
    Dezimal d = ausDouble(wert, 15);
    runden(d, dezimalen);
    // The digits are read as an integer with an exponent: 2.68 is "268" with punkt 1, which gives
    // "268e-2". from_chars finds the nearest double and ignores the locale.
    std::string s = d.ziffern.empty() ? "0" : d.ziffern + "e" + std::to_string(d.punkt - static_cast<int>(d.ziffern.size()));
    double r = 0;
    std::from_chars(s.data(), s.data() + s.size(), r);
    return wert < 0 ? -r : r;
}

}  // namespace vb
