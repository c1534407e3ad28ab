#pragma once

#include <cstdint>

#include "core/Optionen.h"

// Reading and writing the program options (the globals of core/Optionen.h)
// in the INI file: keys, defaults and types in one table.

// The default size of the program font for a screen of that many pixels:
// below 1080 it is 10 points, below 1600 it is 12, else 13.
int SchriftgroesseVorgabe(int bildschirmhoehePixel);

// Reads every option in the start's order ("Child State", the flags, the
// copy fields and the booking options, the two fonts, the rest), each with
// its default; also "Datenlaufwerk" and "Aktiver Mandant" into the
// active-client state. A value that does not convert leaves its option at
// the initial state.
void ProgrammoptionenLesen(int bildschirmhoehePixel);

// The main window's state and its placement in twips.
struct Hauptfensterzustand {
    int zustand = 0;  // 0 normal, 1 minimised, 2 maximised
    double oben = 0, links = 0, hoehe = 0, breite = 0;
};
// Section "FensterStatus": "State", then (only in the normal state) "Top",
// "Left", "Height", "Width", then "Child State".
void FensterStatusSchreiben(const Hauptfensterzustand& fenster);
// Section "AlleMandanten": the options the end of the program writes, in
// their fixed order. False when the INI file refused a write.
bool ProgrammoptionenSchreiben(bool statuszeileSichtbar);
// Written just before the backup at the end: "SicherungmitAnfügeOption"
// (always true) and "Version".
void SicherungsoptionenSchreiben(int hauptversion);

// "Maskenform" of section "BuchungsmaskeV9".
void MaskenformLesen();
void MaskenformSchreiben();
