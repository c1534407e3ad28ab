#pragma once

#include <QString>
#include <cstdint>

#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Variant.h"

// Exchange rates of the active client (table Wechselkurse), rounding of
// amounts, the currency data of old bookings and the number masks every
// window formats amounts with.
//
// A rate row says: from Von on (up to and including Bis when set), Einheit
// units of Währung are worth Kurs units of Hauptwährung. Currency codes are
// compared with their blanks removed and without regard to case.

// Adds the main currency's own rate (1 : 1 from 1 January 1900, open-ended,
// Nachkommastellen -1) unless the table already has a row for it.
void WechselkursVorgabe();

// The index the rate look-up reads through: both currency codes trimmed, as
// the look-up compares them, then Von. Added to a file that lacks it (once,
// at the structure upgrade); false when the file cannot take it now.
bool WechselkursSucheAnlegen(dao::Database& db);

// The rate of a currency on a date (time ignored): of the rows valid on that
// day the one with the latest Von. Kurs and Einheit that are empty or 0 come
// back as 1; decimals outside -1..4 as -1. Without a match (or when the
// table cannot be read): rate 1, unit 1, the main currency's decimals, and
// gefunden false.
void WechselkursErmitteln(const QString& waehrung, double datum, double& kurs, double& einheit,
                          int16_t& nachkomma, bool& gefunden);

// The value rounded half away from zero to the main currency's decimals
// (Zahlenformate[0]); Empty, Null and what is no number give 0.
vb::Currency BetragRunden(const vb::Variant& wert);
// The same to -1..4 decimals (-1: the system's standard format); 0 for
// other decimals.
vb::Currency BetragRundenNachkomma(const vb::Variant& wert, int16_t nachkomma);

// The amount a main-currency booking's Währungsbetrag equals: Brutto when
// Rechenart is Null, "", "B" or "U", else Netto. The SQL form is a CASE
// expression over the Journal columns of that name.
vb::Variant Währungsbetrag(const vb::Variant& rechenart, const vb::Variant& brutto, const vb::Variant& netto);
QByteArray WährungsbetragSql();

// Gives every booking without a currency the main currency's data, in one
// transaction: all rows or none. False (reported) when it failed; fehler,
// when given, gets the error.
bool JournalWaehrungErgaenzen(vb::ErrObjekt* fehler = nullptr);

// Rebuilds Zahlenformate, Waehrungsformate, the separators and Datumsformat
// from the decimals of the main currency, of unit prices and of quantities.
void ZahlenformateSetzen();

// The mask of Waehrungsformate for -1..4 decimals ("" outside).
QString Waehrungsformat(int16_t nachkomma);
