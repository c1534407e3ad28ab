#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"

// Rebuilding the monthly account totals from the journal, and the clean-up
// of leftovers. Both need the client database to themselves: while another
// workstation has it open they refuse with a message and change nothing.

// Rebuilds Kontenwerte from the journal: the month columns of the active
// booking year (alleJahre: of every year) are set to 0 and every booking
// of the range is posted again, both in one transaction, with the clean-up
// and the completion of currency data in between. Bookings that cannot be
// posted (no valid voucher date, an amount that is no number or would
// overflow a total, an account too long for the totals) are counted and,
// when asked for, removed: through the journal history, finalised ones
// kept. Accounts that bookings use but the chart lacks are created as
// "<Fehl-Konto Reorg-Lauf>". With alleJahre, after asking, the closing
// balances of the balance accounts are carried into the opening balances of
// the following years, in one transaction.
//
// mitRueckfrage asks whether to run and whether to remove faulty bookings;
// without it no booking is removed. Refused while the direct link is on.
// False when it was refused or any step failed (shown): a caller that runs
// it inside a transaction of its own rolls that back. fehler, when given,
// gets what stopped it: the engine's error of the failed step, or number 5
// with the reason of a refusal.
bool Buchungsreorganisation(bool mitRueckfrage, bool alleJahre, vb::ErrObjekt* fehler = nullptr);

// Refuses with the reorganisation's message (true) while another station
// has the client open.
bool ReorganisationVerweigert();

// The repair of abandoned new bookings: every placeholder row that no live
// station holds locked is deleted, in one transaction (under the direct
// link only this program's rows). A placeholder that a booking mask, of
// another station or of this program, holds locked is an entry being typed
// and stays.
struct Reparaturergebnis {
    bool ok = true;
    int entfernt = 0;  // deleted
    int belegt = 0;    // being entered at a station, kept
    vb::ErrObjekt fehler;
};
Reparaturergebnis NeubuchungenEntfernen(dao::Database& db, bool direktverbindung);

// Deletes the placeholder rows of unfinished new bookings (Neubuchung) that
// no booking mask holds, and the account values of accounts missing in Konten, each in a transaction of
// The reorganisation's quiet core, as a caller inside its own transaction
// needs it (a journal import): unfinished new bookings removed, the month
// columns zeroed and posted anew, missing accounts created and, with
// alleJahre, the opening values carried forward, without a question or a
// message. Nested in the caller's transaction; throws vb::Fehler, leaving
// its changes undone. The report follows the caller's commit.
struct Reorganisationsbericht {
    std::vector<int32_t> fehlerhaft;  // bookings that could not be posted
    int fehlkonten = 0;
};
Reorganisationsbericht BuchungsreorganisationStill(bool alleJahre);
void ReorganisationsberichtMelden(const Reorganisationsbericht& bericht);

// Deletes the placeholder rows of unfinished new bookings (Neubuchung) and
// the account values of accounts missing in Konten, each in a transaction of
// its own. False when it was refused or a part failed (shown).
bool JournalBereinigen();

// Live openers of the active client's database besides this program's own
// handle; wer gets the computers and users where known.
int AndereArbeitsplaetze(QString* wer = nullptr);
