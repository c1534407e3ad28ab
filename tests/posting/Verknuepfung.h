#pragma once

// A direct link for the tests: another client file of the same layout stands
// in for the linked database, so that every table the link uses exists there.

#include "PostingUmgebung.h"
#include "core/Einstellungen.h"
#include "core/MandantOeffnen.h"

// Links the open client 1 to a new client file 9 and opens again; true when
// the link is on afterwards.
inline bool DirektverbindungEinrichten(Testdatenverzeichnis& daten) {
    MandantZustand& m = AktiverMandant();
    const int16_t jahr = m.AktuellesBuchungsjahr;
    if (!daten.mandantAnlegen(9, jahr)) return false;
    if (!EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), daten.mandantPfad(9))) return false;
    if (!daten.mandantOeffnen(1)) return false;
    m.AktuellesBuchungsjahr = jahr;
    return m.Direktverbindung && m.DirektDatenbank.istOffen();
}
