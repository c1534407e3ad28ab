#pragma once

#include <QString>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// The recalculation of article prices from their VAT codes.

struct Artikelpreis {
    vb::Currency Brutto;
    vb::Currency Netto;
};

// The prices of one article: the rate of its VAT code (Null 0; a code that
// is not in the client's list has rate 0), gross to net when bruttoZuNetto,
// else net to gross, rounded to the unit-price decimals. Null prices count
// as 0.
Artikelpreis ArtikelpreisBerechnen(const vb::Variant& brutto, const vb::Variant& netto, const vb::Variant& ustKuerzel,
                                   bool bruttoZuNetto);

struct Preisberechnungsergebnis {
    long Berechnet = 0;
    // Held by another station (or refused otherwise): left as they were.
    long Uebersprungen = 0;
    bool Fehlgeschlagen = false;
    QString Fehlertext;
};

// Recalculates every article of the query in one transaction of the
// workspace; an article that cannot be edited keeps its prices. When the
// transaction cannot be committed nothing changes.
Preisberechnungsergebnis ArtikelpreiseNeuBerechnen(const dao::Recordset& abfrage, bool bruttoZuNetto);

// The closing message of the recalculation.
QString PreisberechnungMeldung(const Preisberechnungsergebnis& e);
