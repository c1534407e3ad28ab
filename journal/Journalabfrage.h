#pragma once

#include <QString>
#include <cstdint>

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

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
// What narrows the query beyond period and account: under the direct link
// the rows this program wrote, and the search's condition.
QString JournalZusatzbedingung(bool direktverbindung, const QString& suchsql);
// One row: the number of rows of the query (period beginn..ende, account
// konto, the further condition weitere) and the sum of their amounts for
// konto (Journalbetrag as SQL).
QString JournalSummenSql(const QString& konto, double beginn, double ende, const QString& weitere);
// The account's balance (debit minus credit) at the start of the day
// beginn in the booking year jahr: the year's carried-forward balance and
// the months before beginn's month from Kontenwerte, and the bookings of
// that month before beginn from the journal. 0 without a Kontenwerte row.
vb::Currency AnfangsbestandErmitteln(const QString& konto, int16_t jahr, double beginn);

