#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

// Reading the monthly totals back and keeping Kontenwerte complete.

// The figures of the last load: rows 0 opening balance (ABSoll, ABHaben,
// Budget), 1..12 the months (Soll, Haben, monthly budget when asked for),
// 13 always 0; columns 0 Soll, 1 Haben, 2 budget. Null loads as 0.
using MonatswerteTabelle = std::array<std::array<vb::Currency, 3>, 14>;
extern MonatswerteTabelle Monatswerte;

// Loads account and year into Monatswerte (replacing it as a whole); false,
// with every element 0, when the account is empty or has no row for the year.
bool KontoMonatswerteLaden(const QString& kontoNr, int16_t jahr, bool mitBudget);
// Column 0 minus column 1 over the rows von..bis (sollMinusHaben), else the
// reverse; row 0 is the opening balance. 0 when von > bis; rows outside
// 0..13 add nothing.
vb::Currency MonatswerteSaldo(int16_t vonMonat, int16_t bisMonat, bool sollMinusHaben);
// Column 2 over the rows von..bis.
vb::Currency BudgetSumme(int16_t vonMonat, int16_t bisMonat);

// True when kontoNr is neither Null, Empty nor "" and Konten has it.
bool KontoVorhanden(const vb::Variant& kontoNr);

// Gives every account of Konten its Kontenwerte row for the year, once per
// year after the client was activated: each year checked is remembered
// until KontenwerteGeprueftVon and -Bis of the client are reset to -1 (they
// keep the first and last year checked).
void KontenwerteErgaenzen(int16_t jahr);
// The same as one step of a larger unit of work, inside the caller's
// transaction: every missing row is added, and the first failure throws
// vb::Fehler. Nothing is remembered as checked (the caller may still roll
// back); KontenwerteErgaenzen after the commit does that.
void KontenwerteJahrAnlegen(int16_t jahr);
