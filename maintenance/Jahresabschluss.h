#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Closing the books of a booking year: finalising the open bookings (their
// Festschreibungsdatum set to today) and carrying the balances of the
// balance accounts into the opening values of the following year.
//
// A finalised booking stays changeable; the booking windows keep its
// history copies as the client's GoBDProtokoll asks. Nothing here refuses
// a change.

// The condition of the bookings of a year (monat 0) or of one of its
// months: placeholder rows of open booking masks (Neubuchung) never count,
// and under the direct link only the rows this program wrote.
QString BuchungenBedingung(int16_t jahr, int16_t monat);
// The same for the bookings not yet finalised.
QString OffeneBuchungenBedingung(int16_t jahr, int16_t monat);

// Finalises the bookings the condition selects on the journal database (the
// linked one under the direct link, where they also get StapelNr -1), by one
// statement that changes all of them or none. Returns their number, with the
// action-log row of the variant (monat 0: the whole year at the year change;
// else the month, with the message "Es wurden n Buchungen erfolgreich
// festgeschrieben."). On failure the error message and nothing.
std::optional<int32_t> BuchungenFestschreiben(const QString& bedingung, int16_t jahr, int16_t monat);

// Carries the closing balances of year jahr into the opening values of
// jahr + 1, inside the caller's transaction: opening values of the other
// accounts in jahr + 1 are cleared; a balance account's new-year row gets its
// balance unless its opening values were entered by hand (ManuellerABWert);
// an account without movement gets 0 in an existing row and no new row.
// monatssperrenSpeichern runs first, as part of the same work.
//
// On any failure the message "Beim Saldieren sind Fehler aufgetreten!" with
// "Das Buchungsjahr wird nicht erhöht!" is shown, everything of this call is
// undone and false returned (the caller's transaction stays open for it to
// roll back).
bool SaldenVortragen(int16_t jahr, const std::function<void()>& monatssperrenSpeichern);
