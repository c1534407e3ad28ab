#pragma once

#include <array>

// The invoicing options the whole program shares: read by the invoice window
// when it loads and written by the invoicing options window at once (never
// at the program's end).
struct Rechnungsoptionen {
    // INI section "AlleMandanten"
    std::array<bool, 6> RgMaskeKopierfeld{};  // "RgMaskeKopierfeld0".."5", default "0"
    bool RgRechenartVorgabe = true;           // default "-1"
    bool RgZahlungsbetragAnzeigen = true;     // default "-1"
    bool RgNeueingabeFortsetzen = false;      // default "0"
    // Client setting "UmsatzVerbuchung:": turnover booked gross (True) or net.
    bool UmsatzVerbuchung = true;             // default "-1"
};

Rechnungsoptionen& RgOptionen();

// Reads the INI keys and the client's setting; a value that does not convert
// leaves its field as it was.
void RechnungsoptionenLesen();
