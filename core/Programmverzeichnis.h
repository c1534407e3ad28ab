#pragma once

#include <QString>

// The folder of the program's files, with a trailing "/": the INI file, the
// grid and toolbar layout files, the report projects and the icons
// ("Grafik/") are looked for and written there.
extern QString Programmverzeichnis;
// The folder the program's files were installed to (read-only for the user
// on an ordinary installation), with a trailing "/".
extern QString Installationsverzeichnis;

// The list of the files once copied into the user's program folder.
inline constexpr const char* Seedliste = ".Taldrin-Vorlagen";

// Works out both folders; the one rule for the whole program:
// 1. TALDRIN_PROGRAMMVERZEICHNIS, when set, is the program folder (created
//    when missing); the installation folder is worked out as below.
// 2. The installation folder is <executable's folder>/../share/taldrin when
//    that holds the program's files, else the executable's own folder.
// 3. When the installation folder is writable it is the program folder, as on
//    the old single-folder installation.
// 4. Otherwise the program folder is the user's own copy,
//    $XDG_DATA_HOME/Taldrin (default ~/.local/share/Taldrin), created and
//    seeded from the installation folder: every file that was never copied
//    there before is copied (programs and libraries excepted), so a default
//    report project new in a later version arrives, while one the user
//    deleted stays deleted; nothing the user changed is ever overwritten.
//    What was copied once is listed in Seedliste in the user's folder.
// Returns the program folder and sets both globals. programmordner stands in
// for the executable's folder (tests).
QString ProgrammverzeichnisErmitteln(const QString& programmordner = QString());

// Copies the files of quelle that were never copied into ziel before (both
// with a trailing "/"); never overwrites. A file ziel has already counts as
// copied.
void ProgrammordnerSeeden(const QString& quelle, const QString& ziel);

// The path of the INI file: Programmverzeichnis & "Taldrin.INI".
QString IniDateipfad();
