#pragma once

// What the working windows ask of the main window without knowing it: its
// pop-up menu and the calculator. The main window installs both at start;
// without them a window's menu stays shut and F2 does nothing.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QFont;
class QWidget;

// Entries "caption;icon;disabled;checked" (an empty caption: a separator);
// the chosen entry's position counted from 1, 0 when none was chosen. The
// owner window (when given) gets the focus back; x and y in twips, x below
// 1 opens at the mouse pointer; a title heads the menu.
extern std::function<int16_t(const QStringList& eintraege, bool stil, QWidget* fenster, const QString& titel, int x,
                             int y)>
    PopupAuswahlZeigen;

// The calculator, modal; with uebernahme its result goes into the field
// that had the focus.
extern std::function<void(bool uebernahme)> RechnerAufrufen;

// The main window's status band "msb" (shown or not; showing it shows all
// its tools), its toolbar font and the caption of its tool
// "MandantSuchname", for the general options. Unset: nothing happens.
extern std::function<bool()> StatusleisteSichtbar;
extern std::function<void(bool sichtbar)> StatusleisteZeigen;
extern std::function<void(const QFont& schrift)> SymbolleistenschriftSetzen;
extern std::function<QString()> MandantSuchnameText;
