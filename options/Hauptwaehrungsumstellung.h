#pragma once

// The change of the active client's main currency: every amount of the
// books rewritten in the new currency, in one transaction under an
// exclusive hold of the client. Either all of it is committed, or nothing
// has changed, on file and in memory.

#include <QString>
#include <cstdint>
#include <functional>

// The steps a test can stop at or make fail (by throwing vb::Fehler).
enum class Umstellungsschritt {
    Gehalten,         // the hold is taken, nothing asked yet
    Geprueft,         // inside the transaction, the check passed
    Umgekehrt,        // the rate table inverted
    Journalzeile,     // before row `zeile` (from 1) of the journal is written
    Anfangsbestaende, // before the opening balances are written
    Reorganisation,   // before the monthly totals are rebuilt
    Stammdatenzeile,  // before row `zeile` of the pass over `tabelle` is written
    Mandant,          // before the client record is written
    Festschreiben,    // before the commit
};
using Umstellungspruefung = std::function<void(Umstellungsschritt schritt, const QString& tabelle, long zeile)>;
// Installs p (empty: none); returns the one before.
Umstellungspruefung UmstellungspruefungSetzen(Umstellungspruefung p);

// The status panel: its caption and fill (0..100); sofort asks for a
// repaint now, else the panel may wait for its next one.
using Umstellungsfortschritt = std::function<void(const QString& caption, int fuellung, bool sofort)>;

// The changeover to neu (the chosen text, stored as it is) with nachkomma
// decimals (-1..4). Refuses while another station has the client open,
// then holds it alone, asks, and runs journal, rate table, opening
// balances, monthly totals, master data and client record in one
// transaction; the client list follows after the commit. Every refusal and
// failure is shown; false then, with nothing changed. An empty neu, or
// the main currency itself, changes nothing and asks nothing. erfolgt runs
// after the commit while the client is still held alone (the window shows
// its success there); the hold ends after it.
bool HauptwaehrungUmstellen(const QString& neu, int16_t nachkomma, const Umstellungsfortschritt& fortschritt = {},
                            const std::function<void()>& erfolgt = {});
