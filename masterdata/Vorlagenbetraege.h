#pragma once

#include "platform/vb/Currency.h"

// The amounts of a booking template: gross, VAT and net.
struct Vorlagenbetraege {
    vb::Currency Brutto;
    vb::Currency UStBetrag;
    vb::Currency Netto;
};

// Recomputes the amounts by the calculation mode (0 "Brutto", 1 "Br + USt",
// 2 "Netto", 3 "Ne + USt"; any other counts as 0) and the VAT rate p; the
// changed field is -1 (none in particular), 0 gross, 1 VAT or 2 net. Results
// are rounded to the amount decimals. A rate that cannot be computed (-100)
// leaves the amounts as far as they were computed.
Vorlagenbetraege VorlagenbetraegeRechnen(int rechenart, double p, Vorlagenbetraege b, int geaendert);
