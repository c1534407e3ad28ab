#pragma once

// The database side of the standing-booking list's two commands: booking
// the marked due rows and resetting the booked state of the schedule. Both
// work on the evaluation's table and the client database, so they run
// without the window as well.

#include <QString>
#include <vector>

#include "platform/ui/TabellenArray.h"
#include "platform/vb/Fehler.h"

struct Dauerbuchungsergebnis {
    int erzeugt = 0;
    int fehlerhaft = 0;       // refused by the posting; stay due
    int gesperrt = 0;         // month closed; stay due
    int bereitsGebucht = 0;   // booked meanwhile by another window or station
    QString hoechsteNummer;   // the highest voucher number booked, else the start
    QString buchungsfehler;   // the first refusal of the posting
    bool abgebrochen = false; // rolled back: nothing of the run stays
    vb::ErrObjekt fehler;     // why
};

// A voucher number given to two of the marked rows; empty when there is none.
QString DoppelteBelegnummer(const ui::TabellenArray& t, const std::vector<long>& zeilen);

// Books the rows of the due standing bookings' table (columns as the
// evaluation fills them, 16 and 17 the entry's own month and day) in one
// transaction of the client's workspace: per row the schedule entry is
// marked booked (only while it is still unbooked), the journal row written
// and its values added to one collected posting, written once at the end.
// Any error rolls the whole run back. start: the start voucher number.
Dauerbuchungsergebnis DauerbuchungenBuchen(const ui::TabellenArray& t, const std::vector<long>& zeilen,
                                           const QString& start);

// The closing message of a run that was not rolled back.
QString DauerbuchungsMeldung(const QString& fenstertitel, const Dauerbuchungsergebnis& e);

// Every standing booking unbooked again, in one transaction.
bool DauerbuchungenZuruecksetzen(vb::ErrObjekt& fehler);
