#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace ui {

// What the help is asked to show; the numbers are the help system's.
enum HilfeBefehl : int {
    HilfeInhalt = 1,     // contents
    HilfeIndex = 2,      // index
    HilfeKontext = 15,   // the topic of a context number
};

// The help viewer: the program installs one at start (the help file is
// its business); tests install a recorder. Without one nothing happens.
using Hilfeanzeige = std::function<void(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten)>;
void HilfeanzeigeSetzen(Hilfeanzeige anzeige);
void HilfeZeigen(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten);

// The help file that F1 in any window opens.
void HilfedateiSetzen(const QString& datei);
QString Hilfedatei();

}  // namespace ui
