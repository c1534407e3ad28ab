#include "masterdata/Vorlagenbetraege.h"

#include <cmath>

#include "core/Waehrung.h"
#include "platform/vb/Variant.h"

namespace {
vb::Currency gerundet(double wert) { return BetragRunden(vb::Variant(wert)); }
}  // namespace

Vorlagenbetraege VorlagenbetraegeRechnen(int rechenart, double p, Vorlagenbetraege b, int geaendert) {
    if (p <= 0 && rechenart != 1 && rechenart != 3) {
        b.UStBetrag = {};
        if (geaendert == -1) {
            if (rechenart == 2) {
                b.Brutto = b.Netto;
            } else {
                b.Netto = b.Brutto;
            }
        } else if (geaendert == 0) {
            b.Netto = b.Brutto;
        } else if (geaendert == 2) {
            b.Brutto = b.Netto;
        }
        return b;
    }
    switch (rechenart) {
    case 1:
        if (b.Brutto != vb::Currency{}) b.Netto = b.Brutto - b.UStBetrag;
        break;
    case 2: {
        const double u = (b.Netto * vb::Currency::ausDouble(p)).toDouble() / 100;
        if (!std::isfinite(u)) break;
        b.UStBetrag = gerundet(u);
        b.Brutto = b.Netto + b.UStBetrag;
        break;
    }
    case 3:
        if (b.Netto != vb::Currency{}) b.Brutto = b.Netto + b.UStBetrag;
        break;
    default: {
        // p = -100 would divide by zero: the amounts stay as they are.
        if (100 + p == 0) break;
        const double u = p * b.Brutto.toDouble() / (100 + p);
        if (!std::isfinite(u)) break;
        b.UStBetrag = gerundet(u);
        b.Netto = b.Brutto - b.UStBetrag;
        break;
    }
    }
    return b;
}
