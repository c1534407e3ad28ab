#pragma once

#include <QString>
#include <cstdint>
#include <memory>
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

// The history copies of a run that changes one field of many bookings by
// SQL inside one transaction (the entry-date correction). Each booking's
// copies are written from its row before the change, the same ones
// JournalHistorieSpeichern makes after the change through a recordset: the
// copy of the old state (unless the booking has copies already), then the
// copy of the new state; numbered on from the highest in use at the first
// copy. Nothing else may write copies while it lives.
class JournalHistorieFeldkopien {
public:
    // db: the database of the journal rows; feld: the field that changes.
    // Throws vb::Fehler when the tables cannot be read.
    JournalHistorieFeldkopien(const dao::Database& db, const QString& feld);
    ~JournalHistorieFeldkopien();
    JournalHistorieFeldkopien(const JournalHistorieFeldkopien&) = delete;
    JournalHistorieFeldkopien& operator=(const JournalHistorieFeldkopien&) = delete;

    // Whether a booking with this Festschreibungsdatum gets copies under the
    // client's GoBDProtokoll (as HistorieWirdGefuehrt).
    static bool Gefuehrt(const vb::Variant& festschreibungsdatum);
    // The copies of the booking row rowid, whose field is about to become
    // wert; ursprung: with the copy of its old state. False when they could
    // not be stored: the message was shown, none of them remains. Throws
    // when the transaction itself was lost.
    bool Schreiben(int64_t rowid, const vb::Variant& wert, bool ursprung);
    // Removes the copies of the last Schreiben, when the change itself could
    // not be written. Throws vb::Fehler (the run must stop then).
    void Verwerfen();

private:
    struct Daten;
    std::unique_ptr<Daten> d;
};

// The deletion copies of every journal booking with von <= Belegdatum <
// bisVor, as JournalHistorieSpeichern with Loeschung makes them one by one
// (numbered on in the order of LfdNr), in a few set statements. Call it
// inside the transaction that then deletes the bookings. Throws vb::Fehler.
void JournalHistorieLoeschkopien(double von, double bisVor);

// The field values of a recordset's current row by position, as
// JournalHistorieSpeichern takes them for a change.
std::vector<vb::Variant> FeldwerteMerken(const dao::Recordset& Buchung);

// Appends a row to the action log of the client database (also while the
// direct link is on): the current date and time, Aktion and Hinweis cut to
// their field sizes. False when the row could not be written; no message.
bool AktionProtokollieren(const QString& Aktion, const QString& Hinweis);
