#pragma once

#include <QString>
#include <cstdint>
#include <span>

// The command vocabulary of the main window: every tool name the dispatcher
// knows, with its guard and its effect. Names compare exactly (letter case
// counts); a name that is not in the table does nothing.

// What must hold before a command runs.
enum class Wache : uint8_t {
    Keine,
    Recht,            // the logged-in user holds the right
    Schliessen,       // the right, and every working window closed after one question
    SchliessenFrei,   // every working window closed after one question, no right
    InDerRoutine,     // the routine checks the right itself
};

// How a command reaches its window or routine.
enum class Wirkung : uint8_t {
    Einzelfenster,    // the one instance, brought to the front when open (searched by window name)
    Einzelinstanz,    // the one instance shown again, not searched
    Stammdaten,       // StammdatenLaden with kind, caption part and right
    Stammtabellen,    // StammTabellenLaden with list kind, right and caption part
    Kontoblatt,       // the account sheet (0) or cash book (1), found by caption part
    NeuesFenster,     // a new window every time
    Dialog,           // a modal dialog or routine of another subsystem, with the argument
    Eigen,            // a command of the main window itself
};

struct Befehlszeile {
    const char* name;
    Wache wache;
    int16_t recht;        // -1: none
    Wirkung wirkung;
    const char* teil;     // the window or routine it needs (nullptr: none)
    int16_t argument;     // kind, list kind, mode or dialog argument
    const char* titelteil;  // caption part that finds an open window of this kind
};

std::span<const Befehlszeile> Befehlstabelle();
// The row of the name, compared exactly; nullptr when none.
const Befehlszeile* BefehlSuchen(const QString& name);
