#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Raising and lowering the booking year of the active client as one unit
// of work: while this station holds the client alone, one transaction takes
// the month locks of the year left, (raising) the finalising and the
// carry-forward, the new year in Mandant and the new year's Kontenwerte rows.
// Memory (booking year, month locks, period, status band, client list)
// follows only after the commit; a failure changes nothing, neither in the
// file nor in memory.

// What a raise does besides the new year.
struct Jahreswechselwahl {
    bool saldieren = true;        // carry the balances forward
    bool monateAbschliessen = true;  // lock every month of the old year
    bool festschreiben = true;    // finalise the old year's open bookings
    bool archiv = false;          // write the year archive of the old year afterwards
};

// The year archive (JahresarchivErstellen): writes the archive of jahr and hands back
// the note for the action log; false when no archive was made (its message
// was shown). app installs it; without one a chosen archive is reported as
// not available.
using Jahresarchivroutine = std::function<bool(int16_t jahr, QString& hinweis, bool fuerPruefer)>;
void JahresarchivroutineSetzen(Jahresarchivroutine routine);

// The points of the unit of work, in their order. Tests install a check that
// throws vb::Fehler at one of them, or waits there.
enum class Jahreswechselschritt {
    Gehalten,      // the client is held exclusively, nothing changed yet
    Monatssperren, // before the month locks of the year left are stored
    Mandant,       // before the client row gets the new year
    Kontenwerte,   // before the new year's Kontenwerte rows are completed
    Festschreiben, // before the commit
};
using Jahreswechselpruefung = std::function<void(Jahreswechselschritt)>;
// Returns the check installed before.
Jahreswechselpruefung JahreswechselpruefungSetzen(Jahreswechselpruefung pruefung);

// Raises the booking year from jahr to jahr + 1. monatssperren: the twelve
// month locks of jahr in their stored form ("1;0;...;"). True when the year
// was raised (a chosen archive that failed does not change that).
bool BuchungsjahrErhoehen(int16_t jahr, const QString& monatssperren, const Jahreswechselwahl& wahl);
// Lowers the booking year from jahr to jahr - 1, storing the month locks of
// jahr first; finalised bookings and opening values stay as they are.
bool BuchungsjahrVermindern(int16_t jahr, const QString& monatssperren);
