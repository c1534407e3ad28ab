#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "platform/vb/Belegnummern.h"
#include "platform/vb/Fehler.h"

// The ten voucher-number cycles of a booking year. Each keeps the last
// voucher number given out in it; they are stored in the client's settings
// as the setting "BelegKreislauf" & year: the ten entries in order, each
// followed by ";". The cycle new numbers are drawn from is the client's
// AktuellerBelegkreislauf, and whether numbers are proposed at all its
// Beleghoch.
//
// Several workstations share the cycles: every routine that changes one
// reads the stored entry anew, changes it and stores it inside one
// transaction, so that no station overwrites another's counter.

// The entries as last read or written by this station (index 0..9). An entry
// that holds nothing loads as as many "0" as the voucher-number field of the
// journal is long; a longer entry is kept whole.
extern std::array<QString, 10> Belegkreislaeufe;

// speichern false: loads the booking year's cycles into Belegkreislaeufe.
// speichern true: stores the entries this station changed in
// Belegkreislaeufe since it loaded them, merged into what is stored now;
// afterwards Belegkreislaeufe holds the merged list. False when the settings
// could not be read or written (fehler gets the error); no message.
bool BelegkreislaufVerwalten(bool speichern, vb::ErrObjekt* fehler = nullptr);

// Takes the next number of a cycle: the stored entry counted up (its
// trailing digits, "00017" -> "00018"), stored as the cycle's new entry.
// Two stations never get the same number. False, with nummer unchanged,
// when the cycle is outside 0..9, the next number no longer fits the
// voucher-number field, or the settings could not be written.
bool BelegnummerNehmen(int16_t kreislauf, QString& nummer, vb::ErrObjekt* fehler = nullptr);

// The next anzahl numbers of a cycle at once, in order, as anzahl calls of
// BelegnummerNehmen would give them (one read and write of the setting).
// False, with nummern unchanged, as there.
bool BelegnummernNehmen(int16_t kreislauf, int anzahl, QStringList& nummern, vb::ErrObjekt* fehler = nullptr);

// The number BelegnummerNehmen would give now, without taking it; "" for a
// cycle outside 0..9 or when the next number does not fit.
QString BelegnummerVorschlagen(int16_t kreislauf);

// After a booking was saved with a voucher number: the number becomes the
// cycle's entry when it is greater than the stored one
// (BelegnummernVergleichen). False when the settings could not be written.
bool BelegnummerVermerken(int16_t kreislauf, const QString& nummer, vb::ErrObjekt* fehler = nullptr);

// Sets one cycle's entry as given (the booking options).
bool BelegkreislaufSetzen(int16_t kreislauf, const QString& wert, vb::ErrObjekt* fehler = nullptr);

// Voucher numbers in order (platform/vb, shared with the engine's SQL function).
using vb::BelegnummernVergleichen;
