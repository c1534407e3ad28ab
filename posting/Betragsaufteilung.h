#pragma once

#include <optional>

#include "platform/vb/Currency.h"

// The split of a booking's amounts by its calculation mode, as the booking
// mask computes it while the user types and as every other way a booking is
// made completes what it was not given.
//
// Calculation modes: 0 "Brutto" (gross typed, VAT computed), 1 "Br+USt"
// (gross and VAT typed), 2 "Netto" (net typed, VAT computed), 3 "Ne+USt"
// (net and VAT typed); -1 (none chosen) counts as 0.
struct Betragsaufteilung {
    // The amounts the computation sets; an amount it leaves alone stays
    // unset, so that a field keeps an empty value it had.
    std::optional<vb::Currency> brutto, ust, netto;
};

// satz: the VAT rate in percent (0 for none). geaendert: the amount just
// typed (0 gross, 1 VAT, 2 net, 3 the currency amount) or -1 for a change of
// rate, account, currency or mode. The VAT is rounded to the main currency,
// so that net + VAT is always the gross amount.
Betragsaufteilung BetraegeAufteilen(int modus, vb::Currency satz, vb::Currency brutto, vb::Currency ust, vb::Currency netto,
                                    int geaendert);

// The calculation mode of a stored Rechenart letter ("B", "U", "N", "S";
// case ignored); -1 for an empty or other text.
int RechenartModus(const QString& rechenart);
