#pragma once

#include <QString>
#include <cstdint>

#include "platform/vb/Currency.h"

// The journal window's query: the bookings of one financial account in one
// period, in voucher order, and the account's balance at the period's start.

// "SELECT * FROM Journal"
QString JournalGrundabfrageText();
// "Belegdatum ASC, Belegnummer ASC, LfdNr ASC"
QString JournalSortierung();
// The period, the account (as a text literal, quotes doubled), under the
// direct link only the rows this program wrote, and the search's condition
// in brackets.
QString JournalBedingungBauen(const QString& konto, double beginn, double ende, bool direktverbindung,
                              const QString& suchsql);
// One row: the number of rows and the sum of their amounts for konto
// (Journalbetrag as SQL), over the rows of the condition.
QString JournalSummenSql(const QString& konto, const QString& bedingung);
// The account's balance (debit minus credit) at the start of the day
// beginn in the booking year jahr: the year's carried-forward balance and
// the months before beginn's month from Kontenwerte, and the bookings of
// that month before beginn from the journal. 0 without a Kontenwerte row.
vb::Currency AnfangsbestandErmitteln(const QString& konto, int16_t jahr, double beginn);
