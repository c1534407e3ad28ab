#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"

// Making a client the active one, the active client in the main window's
// status band, and compacting the active client's database.

// --- What the activation shows ----------------------------------------------
// The main window installs its implementation; tests install their own.
// Without one, prompts are refused and input boxes take their proposal, so
// the core also runs without a screen.

// One field of the status band: the tool's name, its caption, and its
// tooltip (none: left as it is).
struct Statusfeld {
    QString werkzeug;
    QString text;
    std::optional<QString> tooltip;
};

class Aktivierungsoberflaeche {
public:
    virtual ~Aktivierungsoberflaeche() = default;
    // The password prompt, modal, titled titel. pruefen says whether an
    // entry is right; the prompt reports a wrong entry itself (and may let
    // the user try again). False when the user gave up.
    virtual bool PasswortAbfragen(const QString& titel, const std::function<bool(const QString&)>& pruefen) = 0;
    // An input box with a proposed answer; false for Cancel.
    virtual bool Eingabe(const QString& text, const QString& titel, const QString& vorschlag, QString& antwort) = 0;
    // The fields of band "msb" of the main window's bar: each caption set,
    // the tool's width fitted to it, the bar's layout recalculated.
    virtual void StatusfelderSetzen(const std::vector<Statusfeld>& felder) = 0;
};

// Installs an implementation (nullptr: the headless one). Returns the one
// installed before.
Aktivierungsoberflaeche* AktivierungsoberflaecheSetzen(Aktivierungsoberflaeche* o);
Aktivierungsoberflaeche& AktuelleAktivierungsoberflaeche();

// --- Services of the posting layer --------------------------------------------
// The layer above installs them at start; a service not installed is left
// out.
struct Mandantendienste {
    std::function<void(bool)> UStKuerzelLaden;        // load the VAT codes
    std::function<void(int16_t)> KontenwerteErgaenzen;  // account values of a booking year
    std::function<void()> JournalBereinigen;          // remove unfinished new bookings
};
Mandantendienste& MandantendiensteSetzen();  // the one set of the process, to fill in

// --- Activation ---------------------------------------------------------------

// Makes client nr the active one: checks that its database can be read,
// converts a client from before several currencies, reads the client row,
// opens the database for work, asks the client password (mitPasswort),
// loads settings, VAT codes, month locks, rates and formats, and logs a user
// in when user administration is on (mitPasswort).
//
// nr already active: returns at once, erfolg unchanged. Otherwise erfolg
// tells whether nr is now active. When the file cannot be read the reason
// is shown (with the offer of a repair for a damaged file) and the client
// that was active stays active, status band included. When the database
// cannot be opened for work or the password is refused, no client is
// active afterwards (AktiveMandantNr -1, status band empty) and the
// database is closed again; the caller activates a client again.
//
// Without mitPasswort nobody is logged in: with user administration on, no
// right is granted until a login.
void MandantAktivieren(int16_t nr, bool& erfolg, bool mitPasswort);

// Makes client nr the active one again after an activation that failed:
// nothing when nr is active with its database open, else nr opened afresh
// with its password and login. False when that failed too.
bool MandantWiederAktivieren(int16_t nr);

// Asks client nr's activation password, read from its own file on a handle
// of its own, without switching: the active client, its login and its
// database stay as they are. True when nr has no password or the right one
// was given; false when it was refused or cancelled, or when the file
// cannot be read (the reason shown as at a switch).
bool MandantPasswortAbfragen(int16_t nr);

// The active client in the status band: number, main currency, booking
// year and search name; a false flag empties the fields.
void StatuszeileMandant(bool erfolg, const QString& suchname);

// After a question: closes the active client, compacts its database with
// the size report, opens it again and removes unfinished new bookings.
void MandantKomprimieren();

// The conversion of a client from before several currencies: every booking
// gets its amount as the currency amount, rate 1, unit 1 and the currency
// name; the client row gets the name as its main currency. The name is
// trimmed and must have 1 to 5 characters. Both statements run in one
// transaction: on any failure nothing is changed and false is returned
// (the failure is reported).
bool MandantWaehrungUmstellen(dao::Database& db, const QString& waehrung);
// The same in the transaction of ws, the workspace db was opened on.
bool MandantWaehrungUmstellen(dao::Workspace ws, dao::Database& db, const QString& waehrung);
