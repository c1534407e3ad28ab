#pragma once

#include "dialogs/Corvexa.h"

class MDIForm1;

using corvexa::Sicherungsauftrag;

// The order for the main window's current state: sichern true the backup
// (help context 450), false the restore (460).
Sicherungsauftrag SicherungsauftragBauen(const MDIForm1& fenster, bool sichern);

// Whether a restore replaced what the program writes at its end: its INI
// file or the toolbar layouts (*.cb2, *.chg).
bool EinstellungenErsetzt(const QStringList& ersetzt);

// Says why backup (sichern true) or restore cannot run: the library Corvexa
// did not load.
void SicherungFehltMelden(bool sichern);
