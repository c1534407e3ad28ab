#pragma once

// Loads Qt's own German texts (print, font, colour and file dialogs, the
// standard buttons) once per application; false when the translation files
// of the system are missing.
bool QtUebersetzungenLaden();
