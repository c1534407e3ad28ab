#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"
#include "posting/Buchen.h"

// Balances and amounts per side of the booking shown in the booking mask.

// Where a booking sorts in the journal's index "Belegdatum".
struct MaskenSchluessel {
    double belegdatum = 0;
    QString belegnummer;  // a null text: no voucher number
    int32_t lfdNr = 0;
};

// Jet condition: the row sorts before the key in the index "Belegdatum"
// (fields of tabelle when given).
QString MaskenVorherBedingung(const MaskenSchluessel& s, const QString& tabelle = {});
// Up to three accounts whose month parts one pass over the month reads; an
// empty text: none.
using Monatskonten = std::array<QString, 3>;
// The amount a booking gives an account position (0 source with gross,
// 1 contra with net, 2 VAT) as Soll minus Haben: a payment (ea) credits the
// source and debits contra and VAT; a receipt the reverse.
vb::Currency Positionsbetrag(int position, bool ea, const vb::Variant& betrag);

// Soll minus Haben of konto from the journal rows of the month of the key's
// date (year jahr) that sort before the key; the row ohneLfdNr (the shown
// booking, 0: none) left out. A row names konto in up to three roles: each
// counts, as posting books each. Under the direct link a split booking
// counts by its split lines of konto instead.
vb::Currency MonatsanteilErmitteln(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr,
                                   int32_t ohneLfdNr);
// The same for up to three accounts at once.
std::array<vb::Currency, 3> MonatsanteileErmitteln(const Monatskonten& konten, const MaskenSchluessel& schluessel, int16_t jahr,
                                                   int32_t ohneLfdNr);

struct Saldenwerte {
    vb::Currency vorsaldo, neusaldo;
    bool vorhanden = false;  // the account has its values for the year
};
// What the stored version of a changed booking gave konto, every role counted.
vb::Currency Altbuchungsanteil(const QString& konto, const BuchungsWerte& alt);
// The balance before the booking (opening balance, the months before from
// Kontenwerte, the month's earlier rows) and after it (plus betrag). alt:
// the stored version of a booking being changed; dated in an earlier month
// it is in the month values and is taken out again. monatsanteil: the
// account's month part when the caller has it already.
Saldenwerte SaldoVorUndNach(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr, int32_t ohneLfdNr,
                            vb::Currency betrag, const BuchungsWerte* alt = nullptr,
                            std::optional<vb::Currency> monatsanteil = std::nullopt);

// The six amount labels: source, contra, VAT in Soll, then in Haben; an
// empty Variant where the side gets nothing.
std::array<vb::Variant, 6> KontenbetraegeVerteilen(bool einnahme, const vb::Variant& brutto, const vb::Variant& ust,
                                                   const vb::Variant& netto);
