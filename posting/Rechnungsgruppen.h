#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/Mandant.h"
#include "platform/vb/Currency.h"

// An invoice's lines as its booking splits them: one group for the rest
// (index 0) and one per entry of the client's VAT codes (1..10). Shared by
// the invoice's booking and the VAT lines of its print.
struct Rechnungsbuchungszeile {
    int16_t Zeile = 0;
    vb::Currency Brutto, Netto;
    int16_t UStKuerzel = 0;
    QString ArtikelNr;
    double Menge = 0;
};

struct Rechnungsgruppe {
    vb::Currency Brutto, Netto, USt;
    QString UStKonto;
    vb::Currency Prozent;
    std::vector<int16_t> Zeilen;
};

struct Rechnungsgruppen {
    std::array<Rechnungsgruppe, 11> Gruppe;
    // Lines with VAT whose code is not in the list, and lines with only one
    // of gross and net: neither can be booked.
    std::vector<int16_t> OhneKuerzel;
    std::vector<int16_t> Einseitig;
};

// brutto and netto: the invoice's totals.
Rechnungsgruppen RechnungsgruppenBilden(const std::vector<Rechnungsbuchungszeile>& zeilen,
                                        const std::vector<UStKuerzelEintrag>& liste, vb::Currency brutto, vb::Currency netto);
