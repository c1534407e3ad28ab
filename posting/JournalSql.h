#pragma once

#include <QString>
#include <cstdint>

#include "platform/vb/Currency.h"

// The journal views as SQL texts (the caller appends WHERE, GROUP BY and
// ORDER BY) and an account's balances over a period.
//
// Kinds: 0 all rows ("SELECT * FROM Journal"); 1 all rows, with the split
// lines under the direct link; 2 one debit/credit line per booking
// (Sollbetrag, Habenbetrag, SollKto, HabenKto, UmsatzsteuerKto,
// UmsatzsteuerBetrag, KostenstellenNr, BuchungText, Journal.*); 3 the
// bookings of account konto as seen from it (Sollbetrag, Habenbetrag,
// BuchungText, Gegenkonten, Journal.*), with monatlich its totals per month
// (Monat, Jahr, Sollbetrag, Habenbetrag; the caller groups by
// Month(Belegdatum), Year(Belegdatum)); 4 the account's totals (Sollbetrag,
// Habenbetrag); 7001 the kind-2 lines of the journal history. Any other
// kind gives "".
//
// The account's debit and credit follow the posting rule: with EA the
// source account is credited the gross amount and the counter and VAT
// accounts are debited net and VAT; without EA the reverse. An account that
// stands in two roles of a booking gets both amounts, as the posting books
// them; a missing amount counts 0; a booking that does not touch the account
// gives Null.
//
// Under the direct link (AktiverMandant().Direktverbindung) kinds 1 to 4 read
// the split lines of Splittbuchungen as well.
QString JournalSql(int16_t art, const QString& konto = {}, bool monatlich = false);

// The condition that selects the bookings touching konto in one of its three
// roles (an index on each account column serves it).
QString KontoBedingung(const QString& konto);

// Opening balance of the booking year of von (from Kontenwerte), debit and
// credit from the start of that year to the day before von, and inside the
// period (unless ohnePeriode). kontoBedingung and periodenBedingung are SQL
// conditions on Journal of the calling code; bis is not used (the period
// condition bounds the period). Every result starts at 0 and stays 0 when
// its query fails.
void KontoSaldoErmitteln(const QString& konto, double von, double bis, vb::Currency& abSoll, vb::Currency& abHaben,
                         vb::Currency& sollVorher, vb::Currency& habenVorher, vb::Currency& sollPeriode,
                         vb::Currency& habenPeriode, bool ohnePeriode, const QString& kontoBedingung,
                         const QString& periodenBedingung);
