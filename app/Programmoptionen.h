#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/Einstellungen.h"
#include "core/Optionen.h"

// Reading and writing the program options (the globals of core/Optionen.h)
// in the INI file: keys, defaults and types in one table.

// The default size of the program font for a screen of that many pixels:
// below 1080 it is 10 points, below 1600 it is 12, else 13.
// The default font of the working windows and toolbars: the desktop's own.
QString DesktopSchriftart();
int SchriftgroesseVorgabe(int bildschirmhoehePixel);

// Reads every option in the start's order ("Child State", the flags, the
// copy fields and the booking options, the two fonts, the rest), each with
// its default; also "Datenlaufwerk" and "Aktiver Mandant" into the
// active-client state. A value that does not convert or lies out of its
// range (a toolbar text position outside 0 to 4, a colour that is neither RGB
// nor a system colour, a font size, a web address that is not http or https)
// takes its key's default; one message after reading lists every such key
// with the value found. Returns those lines.
QStringList ProgrammoptionenLesen(int bildschirmhoehePixel);
// The message about values set back to their defaults (none: nothing shown).
void UngueltigeEinstellungenMelden(const QStringList& ungueltig);

// The main window's state and its placement in twips.
struct Hauptfensterzustand {
    int zustand = 0;  // 0 normal, 1 minimised, 2 maximised
    double oben = 0, links = 0, hoehe = 0, breite = 0;
};
// Section "FensterStatus": "State", then (only in the normal state) "Top",
// "Left", "Height", "Width", then "Child State".
void FensterStatusSchreiben(const Hauptfensterzustand& fenster);
std::vector<IniEintrag> FensterStatusEintraege(const Hauptfensterzustand& fenster);
// Section "AlleMandanten": the options the end of the program writes, in
// their fixed order. False when the INI file refused a write.
bool ProgrammoptionenSchreiben(bool statuszeileSichtbar);
std::vector<IniEintrag> ProgrammoptionenEintraege(bool statuszeileSichtbar);
// The end of the program: the window state and the options in one locked
// rewrite, all or nothing. A refused write leaves the file as it was and
// says so with the reason; false then.
bool ProgrammendeEinstellungenSchreiben(const Hauptfensterzustand& fenster, bool statuszeileSichtbar);
// Written just before the backup at the end: "SicherungmitAnfügeOption"
// (always true) and "Version".
void SicherungsoptionenSchreiben(int hauptversion);

// "Maskenform" of section "BuchungsmaskeV9".
void MaskenformLesen();
void MaskenformSchreiben();
