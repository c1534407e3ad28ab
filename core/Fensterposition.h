#pragma once

#include <QString>

class QWidget;

// Where a window stood and how large it was, kept in the INI file in a
// section of its own per window: "Position" = left;top;width;height in twips
// and "State" (0 normal, 2 maximised; empty when nothing is stored).

// A placement in twips.
struct Fensterplatz {
    float links = 0, oben = 0, breite = 0, hoehe = 0;
};

// What a restore does to the window.
struct Fensterwiederherstellung {
    bool verschieben = false;  // move and size to platz
    Fensterplatz platz;
    bool zustandSetzen = false;
    int zustand = 0;           // 0 normal, 1 minimised, 2 maximised
};

// Saving: normal stores placement and state 0, maximised only the state 2
// (the last normal placement stays), minimised clears both.
void FensterpositionSpeichern(const QString& abschnitt, int zustand, const Fensterplatz& platz);

// Restoring: a stored state (and, when all four of its numbers read, the
// stored placement) wins; a window given a percentage uses stored values
// only while the option ModaleFensterPositionen is on. Otherwise the window
// is sized by the percentage of the main window (narrow: the width by
// percent/130; low: the height by percent/130), or keeps its designed size,
// and is centred on the main window.
Fensterwiederherstellung FensterpositionErmitteln(const QString& abschnitt, int prozent, bool schmal, bool niedrig,
                                                  const Fensterplatz& hauptfenster, const Fensterplatz& entwurf);

// The routine the dialogs and small windows call: with speichern when they
// unload, without when they load. The section is the window's name, or its
// caption with beschriftung.
void FensterpositionVerwalten(QWidget* fenster, bool speichern, bool beschriftung = false, int prozent = 0,
                              bool schmal = false, bool niedrig = false);

// Moves (and, where it is too large, shrinks) a top-level window so that it
// stands inside the main window's working area, the part below menu and
// tool bars where the working windows open. A window inside that area
// itself, or without a main window, stays as it is.
void FensterImArbeitsbereichHalten(QWidget* fenster);
