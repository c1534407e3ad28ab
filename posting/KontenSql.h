#pragma once

#include <QString>
#include <cstdint>

#include "core/Hilfsfunktionen.h"

// SQL texts over Konten and Kontenwerte: the month columns, the account-balance
// view, the account list of a month range and the account choice. They
// change no data; callers append WHERE and ORDER BY and open the text.

// The conditions of the three account groups: 0 financial accounts, 1
// financial, expense, revenue and other accounts, 2 VAT accounts; "" outside.
QString Kontengruppenfilter(int16_t gruppe);

// "Monat03Soll" / "Monat03Haben" for business month 3.
QString SollSpalte(int16_t monat);
QString HabenSpalte(int16_t monat);
// The same columns counting a missing value as 0.
QString SollSpalteSql(int16_t monat);
QString HabenSpalteSql(int16_t monat);

// Every account with its Kontenwerte rows (inner join; the caller restricts
// the year), with ABSaldo, Saldo over the twelve months and KontoartText.
// alleSpalten: "SELECT *" instead of the computed columns.
QString KontensaldenSql(bool alleSpalten);

// Every account (left join) with Soll and Haben over the business months
// von..bis; mitVortrag adds Vorsaldo (opening balance and the months before
// von) and the balance column, "Endsaldo" for the trial balance (list code
// 706), else "Saldo"; the budget list (709) adds BudgetSumme and Budget.
QString KontenlisteSql(int16_t vonMonat, int16_t bisMonat, bool mitVortrag, int16_t listenart);

// The expression behind the column "Vorsaldo", "Soll" or "Haben" of
// KontenlisteSql (names compared with case), for a caller's WHERE or ORDER
// BY; "" for any other name.
QString KontenlisteSummenSql(int16_t vonMonat, int16_t bisMonat, int16_t unbenutzt, const QString& spalte);

// The account choice of a group, ordered by sortFeld and richtung. ohneGruppe
// leaves out the group condition, ohneNrBezeichnung the combined column
// KontoNrBezeichnung. "" for a group outside 0..2. A sort that is not one
// expression over the accounts' fields (it may come from a layout file)
// falls back to KontoNr ASC.
QString KontenAuswahlSql(int16_t gruppe, const QString& sortFeld, const QString& richtung, bool ohneGruppe,
                         bool ohneNrBezeichnung);

// Appends "(bedingung)" to text, joined with " AND " when text is not empty;
// an empty bedingung changes nothing. Never adds WHERE.
void BedingungAnfuegen(QString& text, const QString& bedingung);

