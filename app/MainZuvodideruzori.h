#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"

// The start of the program: from the start screen to the main window with
// its client.

// The command line: parts that begin with "/" followed by one of the
// switches, matched without regard to case; whatever stands before the
// first switch is ignored, a later switch overrides an earlier one.
//   /NR:<n>         start with client n
//   /NOSATZSPERRE   optimistic record locking in the working windows
//   /DLW:<folder>   the data folder
// A "/" inside a folder name (Linux paths) does not split the part: only a
// "/" that begins one of the switches does. A number that does not convert
// leaves the client number as it was.
void BefehlszeileAuswerten(const QString& befehlszeile, int16_t& mandantNr, int16_t& satzsperre,
                           QString& datenverzeichnis);

// True when the windowing system draws with visual styles.
bool ThemaAktiv();
extern bool OberflaechenThemaAktiv;

// Fills the booking-mask layout for a form number (it may correct the
// number); set by the booking entry. Without it the number stays.
extern std::function<void(int16_t& maskenform)> MaskenlayoutVorgeben;

// The running program: the main window and the core's screens bound to it.
struct Programmlauf {
    std::unique_ptr<MDIForm1> fenster;
    std::unique_ptr<Hauptfensteranbindung> anbindung;
    bool laeuft() const { return fenster != nullptr; }
};

// Runs the start after the single-instance test: options, main window, data
// folder, the client of the INI file or command line (or the first one
// created on an empty data folder), the start checks and the web-update
// reminder. Returns the running program; nothing when no client could be
// opened (the main window was then unloaded, which ran the shutdown).
Programmlauf MainZuvodideruzori(const QString& befehlszeile);

// When the automatic update check is on ("AutoPrüfung" days in section
// "WebUpdateRodezuz") and the last check ("Zuletztgeprüftam") is that many
// days ago or more, asks whether to look for an update now; Yes runs the
// web update for a user with right 43. Nothing without the web update.
void WebUpdateErinnern();

// The message of a second instance.
QString ZweiteInstanzMeldung();
