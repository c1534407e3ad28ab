#pragma once

// The data side of the plan-figures window: the in-memory table of plan and
// actual values per account and year, and the writes of plan values to
// Kontenwerte. Writes throw vb::Fehler; a run of several rows is one
// transaction.

#include <QString>
#include <array>
#include <cstdint>

#include "platform/ui/TabellenArray.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

namespace planzahlen {

// A cell of the table as an amount: Null, Empty, "" and what is no number give 0.
vb::Currency Zellbetrag(const vb::Variant& wert);

// Rows 0..count-1 with KontoNr and Bezeichnung of every expense and revenue
// account in number order (columns 0 and 1); the table is emptied first.
void KontenLaden(ui::TabellenArray& tabelle);

// Resizes to 2n + 5 columns keeping columns 0 and 1 and fills, for the
// years startjahr, startjahr - 1, ..., the plan value (column 2 + 2k) and
// the Soll minus Haben of months 1..12 (column 3 + 2k); the last column is
// the plan value of startjahr - n - 1 only.
void TabelleFuellen(ui::TabellenArray& tabelle, int16_t startjahr, int vergleichsjahre);

// Budget of the account's row of the year (created when missing); Null
// when wert is Null or Empty, else rounded to the main currency. The
// monthly values stay.
void JahresbudgetSchreiben(const QString& kontoNr, int16_t jahr, const vb::Variant& wert);

// Element 0 to Budget, 1..12 to BudgetMonat01..12, each 0 stored as Null.
void BudgetwerteSchreiben(const QString& kontoNr, int16_t jahr, const std::array<vb::Currency, 13>& werte);

enum Aenderungsart : int { Loeschen = 0, Erhoehen = 1, Vermindern = 2, Vorjahresuebertrag = 3 };

struct Globalauftrag {
    int art = Vorjahresuebertrag;
    double prozent = 0;            // used when not 0
    vb::Currency betrag;           // else this amount
    bool vorhandeneWerte = false;  // carry forward keeps plan values already set
};

// The global change of the start year's plan values over every row of the
// table, in one transaction: column 2 gets the value written. On a failure
// nothing is written and the error is thrown; column 2 may then differ from
// the table (rebuild it with TabelleFuellen).
void GlobalAendern(ui::TabellenArray& tabelle, int16_t startjahr, const Globalauftrag& auftrag);

}  // namespace planzahlen
