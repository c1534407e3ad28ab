/*
 * Prices one invoice line in exact integer arithmetic and reads cell amounts and format decimals.
 * PositionPreisen turns the quantity into a fraction, computes the entered total, derives the
 * other total from the VAT rate and divides it back to a unit price. Amounts are scaled by 10000
 * and pass through one rounding helper, with 128-bit intermediates.
 */
#include "invoicing/Positionspreise.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

using Gross = __int128;

Gross zehnHoch(int n) {
    Gross r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// num / den rounded half away from zero.
Gross teilen(Gross num, Gross den) {
    // The divisor can be negative, as with a negative quantity in PositionPreisen; moving the sign
    // to the numerator keeps the remainder test valid.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negativ = num < 0;
    Gross a = negativ ? -num : num;
    Gross q = a / den, rest = a % den;
    // Works on the absolute value, so halves move away from zero: -5 / 2 gives 2 remainder 1,
    // becomes 3 and returns -3.
    if (rest * 2 >= den) ++q;
    return negativ ? -q : q;
}

// The exact value num / den (in ten-thousandths) rounded to the decimals.
vb::Currency runden(Gross num, Gross den, int stellen) {
    stellen = std::clamp(stellen, 0, 4);
    // For 2 decimals the step is 100: 123456 (12.3456) becomes 1235 steps, then 123500 (12.35).
    // Dividing by den and step at once avoids rounding twice.
    const Gross schritt = zehnHoch(4 - stellen);
    const Gross r = teilen(num, den * schritt) * schritt;
    // Checked before narrowing to 64 bits, so an oversized amount raises an overflow error and
    // does not wrap.
    if (r > Gross(INT64_MAX) || r < Gross(INT64_MIN)) throw vb::Fehler(vb::vbUeberlauf, vb::FehlerText(vb::vbUeberlauf));
    return vb::Currency::ausRoh(static_cast<int64_t>(r));
}

// The quantity as a fraction at its shortest decimal text ("0.1" for the
// Single 0.1): zaehler / nenner, nenner a power of ten.
void mengeAlsBruch(const vb::Variant& v, Gross& zaehler, Gross& nenner) {
    zaehler = 0;
    nenner = 1;
    if (v.istNull() || v.istEmpty()) return;
    double d = 0;
    if (v.istText()) {
        if (!vb::TextAlsZahl(v.textWert(), d)) return;
    } else {
        const auto z = vb::alsDouble(v);
        if (!z) return;
        d = *z;
    }
    const float f = static_cast<float>(d);
    if (!std::isfinite(f)) return;
    std::array<char, 80> puffer{};
    // Fixed notation has no exponent, so the loop below needs to know only sign, point and digits:
    // "12.5" becomes 125 / 10.
    const auto [ende, fehler] = std::to_chars(puffer.data(), puffer.data() + puffer.size(), f, std::chars_format::fixed);
    if (fehler != std::errc()) return;
    const std::string text(puffer.data(), ende);
    bool negativ = false, nachPunkt = false;
    for (char c : text) {
        if (c == '-') {
            negativ = true;
        } else if (c == '.') {
            nachPunkt = true;
        } else if (c >= '0' && c <= '9') {
            zaehler = zaehler * 10 + (c - '0');
            if (nachPunkt) nenner *= 10;
        }
    }
    if (negativ) zaehler = -zaehler;
}

}  // namespace

vb::Currency Zellbetrag(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    if (v.istText()) {
        vb::Currency c;
        if (v.textWert().trimmed().isEmpty() || !vb::Currency::ausText(v.textWert(), c)) return {};
        return c;
    }
    vb::Currency c;
    // If the conversion fails, c keeps its initial zero.
    vb::FehlerUebergehen([&] { c = vb::CCur(v); });
    return c;
}

int FormatNachkommastellen(const QString& format) {
    const QString erster = format.section(u';', 0, 0);
    const int punkt = erster.indexOf(u'.');
    if (punkt < 0) return 0;
    int n = 0;
    // Counting stops at the first other character: "#,##0.00;-0.0" gives 2.
    for (int i = punkt + 1; i < erster.size() && (erster[i] == u'0' || erster[i] == u'#'); ++i) ++n;
    return n;
}

void PositionPreisen(Positionszeile& z, bool brutto, vb::Currency prozent, const Preisstellen& s) {
    vb::Variant& einzelEin = brutto ? z.EinzelpreisBrutto : z.EinzelpreisNetto;
    vb::Variant& gesamtEin = brutto ? z.GesamtpreisBrutto : z.GesamtpreisNetto;
    vb::Variant& einzelAnders = brutto ? z.EinzelpreisNetto : z.EinzelpreisBrutto;
    vb::Variant& gesamtAnders = brutto ? z.GesamtpreisNetto : z.GesamtpreisBrutto;
    const vb::Currency ep = Zellbetrag(einzelEin);
    if (ep.roh() == 0) einzelAnders = vb::Variant(QString());
    Gross qz = 0, qn = 1;
    mengeAlsBruch(z.Menge, qz, qn);
    // A missing or zero quantity counts as 1, which also keeps the later division by qz valid.
    if (qz == 0) {
        qz = 1;
        qn = 1;
    }
    const Gross p = prozent.roh();  // percentage in ten-thousandths
    vb::Currency t;
    if (ep.roh() != 0) {
        // An entered unit price takes precedence: the total is recalculated and replaces the one
        // in the cell.
        t = runden(Gross(ep.roh()) * qz, qn, s.Betrag);
    } else {
        t = Zellbetrag(gesamtEin);
    }
    if (t.roh() == 0) {
        gesamtAnders = vb::Variant(QString());
    } else {
        vb::Currency anders;
        if (p == 0) {
            anders = t;
        } else if (!brutto) {
            const vb::Currency v = runden(Gross(t.roh()) * p, Gross(100) * 10000, s.Betrag);
            anders = t + v;
        } else {
            // Takes the tax out of a gross total: at 19 % p is 190000, so 119.00 gives 119.00 *
            // 190000 / 1190000 = 19.00 tax and 100.00 net.
            const vb::Currency v = runden(p * Gross(t.roh()), Gross(100) * 10000 + p, s.Betrag);
            anders = t - v;
        }
        gesamtAnders = vb::Variant(anders);
        // Derived from the rounded total, with the quantity fraction inverted: 35.70 for 3 pieces
        // gives 11.90.
        if (ep.roh() != 0) einzelAnders = vb::Variant(runden(Gross(anders.roh()) * qn, qz, s.Einzelpreis));
    }
    if (ep.roh() != 0) einzelEin = vb::Variant(ep);
    if (t.roh() != 0) gesamtEin = vb::Variant(t);
}
