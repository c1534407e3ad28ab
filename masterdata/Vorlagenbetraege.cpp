/*
 * Passes a template's amounts to BetraegeAufteilen and takes over only the results that come back
 * set.
 */
#include "masterdata/Vorlagenbetraege.h"

#include <cmath>

#include "posting/Betragsaufteilung.h"

Vorlagenbetraege VorlagenbetraegeRechnen(int rechenart, double p, Vorlagenbetraege b, int geaendert) {
    // A template splits as a booking does.
    if (rechenart < -1 || rechenart > 3) rechenart = 0;
    // NaN and infinity count as rate 0, before the conversion to Currency.
    if (!std::isfinite(p)) p = 0;
    const Betragsaufteilung a =
        BetraegeAufteilen(rechenart, vb::Currency::ausDouble(p), b.Brutto, b.UStBetrag, b.Netto, geaendert);
    if (a.brutto) b.Brutto = *a.brutto;
    if (a.ust) b.UStBetrag = *a.ust;
    if (a.netto) b.Netto = *a.netto;
    return b;
}
