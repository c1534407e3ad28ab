#pragma once

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// The pricing of one invoice line, free of the window: the entered pair
// (gross or net) gives the other pair by the line's VAT rate. Amounts are
// exact: the quantity is taken at its shortest decimal text, and each
// product or quotient is rounded once, half away from zero, to the decimals
// of its column (amounts or unit prices).
struct Positionszeile {
    vb::Variant Menge;
    vb::Variant EinzelpreisBrutto, EinzelpreisNetto, GesamtpreisBrutto, GesamtpreisNetto;
};

struct Preisstellen {
    int Betrag = 2;      // decimals of the totals
    int Einzelpreis = 2; // decimals of the unit prices
};

// Prices the line in place. brutto: the gross pair is the entered one.
// prozent: the VAT rate (0 for none). A cell that can no longer be derived
// becomes an empty text.
void PositionPreisen(Positionszeile& z, bool brutto, vb::Currency prozent, const Preisstellen& stellen);

// A cell's amount: Empty, Null, "" and what is no number count 0.
vb::Currency Zellbetrag(const vb::Variant& v);

// The decimals a number format shows (its first section, after the point).
int FormatNachkommastellen(const QString& format);
