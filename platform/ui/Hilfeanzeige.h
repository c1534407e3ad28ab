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

// The help viewer: a viewer installed here shows the help (the help file is
// its business); tests install a recorder. Without one the user is told that
// there is no help, with the help file or, when none was found, the file
// looked for.
using Hilfeanzeige = std::function<void(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten)>;
void HilfeanzeigeSetzen(Hilfeanzeige anzeige);
void HilfeZeigen(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten);

// The message shown instead of the help.
QString HilfeNichtVerfuegbarText(const QString& hilfedatei);

// The help file that F1 in any window opens (empty when none was found) and
// the one that was looked for, named when the help is not available.
void HilfedateiSetzen(const QString& datei, const QString& gesucht = {});
QString Hilfedatei();
QString GesuchteHilfedatei();

}  // namespace ui
