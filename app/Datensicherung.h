#pragma once

#include "dialogs/Corvexa.h"

class MDIForm1;

using corvexa::Sicherungsauftrag;

// The order for the main window's current state: sichern true the backup
// (help context 450), false the restore (460).
Sicherungsauftrag SicherungsauftragBauen(const MDIForm1& fenster, bool sichern);
