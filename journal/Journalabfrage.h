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

// Where a row stands in its month: the account, the month's first day, the
// row's date (a whole day), voucher number and running number.
struct Monatsbuchungsort {
    QString konto;
    double monatsbeginn = 0, datum = 0;
    vb::Variant belegnummer;        // Null sorts first
    int32_t lfdNr = 0;
    int32_t ohneLfdNr = 0;          // a row not to count (0: none)
    bool direktverbindung = false;  // split bookings count through their lines
    // The days of the month before the row's are summed apart
    // (MonatsspanneSql) and left out here.
    bool ohneFruehereTage = false;
};
// One row, one column: the signed sum of what the rows of the month before
// the row in the window's order (Belegdatum, Belegnummer, LfdNr) post on
// the account, in every role it has in them (source, counter and VAT
// account), as posting books them. Each role is read from its account's
// index; only the rows of the row's own day are looked up further.
QString MonatsbuchungenSql(const Monatsbuchungsort& ort);
// Rows of Belegdatum and Summe: what the rows of the account dated from von
// to before bis post on it, as MonatsbuchungenSql counts them outside split
// bookings, by date and role (a date may come once per role). The part of a
// row's month before its day is the sum of its days (Tagessummen), which are
// kept, so that moving between the rows of a month reads few rows.
QString MonatsspanneSql(const Monatsbuchungsort& ort, double von, double bis);
