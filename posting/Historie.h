#pragma once

#include <QString>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Variant.h"

// The audit trail of a client: copies of changed and deleted bookings in
// JournalHistorie, and the action log Aktionsprotokoll.

// Keeps the history of the booking on which Buchung (an updatable recordset
// over all fields of Journal) stands, as the client's setting GoBDProtokoll
// asks: 0 none (a deletion also removes the booking's copies), 1 only for
// finalised bookings, 2 for every booking.
//
// Loeschung true: call before the row is deleted; one copy of the row is
// written and every older copy of the booking is marked as deleted.
// Loeschung false: call after the changed row was stored; AlteWerte holds the
// field values by position as the row was loaded. When a field differs (Null
// against a value counts), a booking without history first gets a copy of
// its old state, then a copy of the new one, and is marked HistorieVorhanden.
//
// Numbers are drawn and the copies stored in one transaction. False when a
// copy could not be stored (the message was shown, nothing of this call
// remains): a caller that is about to delete must not delete then.
//
// MarkeMitgesetzt: the caller's change already set the mark
// (HistorieMarkeMitsetzen), so the row is not written a second time.
bool JournalHistorieSpeichern(const std::vector<vb::Variant>& AlteWerte, dao::Recordset& Buchung, bool Loeschung,
                              bool MarkeMitgesetzt = false);

// True when the client's GoBDProtokoll asks for copies of this booking.
bool HistorieWirdGefuehrt(const dao::Recordset& Buchung);

// Inside a pending Edit of a change: sets HistorieVorhanden when the booking
// gets copies and has no mark yet; true when it did (pass it on as
// MarkeMitgesetzt).
bool HistorieMarkeMitsetzen(dao::Recordset& Buchung);

// While an object lives, JournalHistorieSpeichern works out once which
// fields it copies, for a run over many bookings of one recordset inside
// one transaction (the tables' structure cannot change meanwhile).
class JournalHistorieLauf {
public:
    JournalHistorieLauf();
    ~JournalHistorieLauf();
    JournalHistorieLauf(const JournalHistorieLauf&) = delete;
    JournalHistorieLauf& operator=(const JournalHistorieLauf&) = delete;

private:
    bool m_aussen = false;
};

// The field values of a recordset's current row by position, as
// JournalHistorieSpeichern takes them for a change.
std::vector<vb::Variant> FeldwerteMerken(const dao::Recordset& Buchung);

// Appends a row to the action log of the client database (also while the
// direct link is on): the current date and time, Aktion and Hinweis cut to
// their field sizes. False when the row could not be written; no message.
bool AktionProtokollieren(const QString& Aktion, const QString& Hinweis);
