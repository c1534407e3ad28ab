#pragma once

// The database side of the list window's processing commands: new voucher
// numbers for marked bookings and the deletion of marked invoices. Each
// works on running numbers and invoice numbers, so it runs without the
// window as well.

#include <QString>
#include <cstdint>
#include <vector>

// The numbers of anzahl bookings counted up from start, each within
// feldgroesse characters (0: no limit). False when one does not fit: then
// ueberlauf is the number after which counting had to stop (or the start
// itself) and nummern holds what fitted. naechste is the number after the
// last one, empty when that one would not fit.
bool BelegnummernPlanen(const QString& start, int anzahl, int feldgroesse, std::vector<QString>& nummern,
                        QString& naechste, QString& ueberlauf);

struct Hochzaehlergebnis {
    int geaendert = 0;
    int monatGesperrt = 0;  // bookings of a closed month of the booking year: kept their numbers
    int belegt = 0;         // held by another station: kept their numbers
    int fehlend = 0;        // no longer in the journal
    bool abgebrochen = false;  // rolled back: no number and no history copy changed
    QString fehler;            // why, when the message was not shown already
};

// Gives booking lfdNr[i] the number nummern[i], all in one transaction,
// with the history copy the client's GoBDProtokoll asks for per booking
// (finalised bookings as well). A failed copy or write rolls the whole run
// back. sperrmodus: how the journal rows are locked (dbPessimistic ...).
Hochzaehlergebnis BelegnummernSetzen(const std::vector<int32_t>& lfdNr, const std::vector<QString>& nummern,
                                     int sperrmodus);
// The closing message of a run that was not rolled back; empty when every
// booking got its number.
QString HochzaehlMeldung(const Hochzaehlergebnis& e);

struct Loeschergebnis {
    int geloescht = 0;
    int verbucht = 0;  // booked invoices stay with their bookings, stock and turnover
    int belegt = 0;    // header or lines held by another station, or the deletion failed
};

// Deletes each invoice with its lines in a transaction of its own: both or
// neither. Booked invoices (Verbucht) are not deleted.
Loeschergebnis RechnungenLoeschen(const std::vector<int32_t>& rgNr, int sperrmodus);
// The closing message when an invoice stayed; empty when all went.
QString LoeschMeldung(const Loeschergebnis& e);
