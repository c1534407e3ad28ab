#pragma once

#include <QKeySequence>
#include <QString>

class QKeyEvent;

namespace ui {

// Key codes as the program's handlers test them (13 Enter, 27 Escape,
// 112 F1 ...), and the shift state bits 1 Shift, 2 Ctrl, 4 Alt.
enum VbTaste : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17, vbKeyMenu = 18,
    vbKeyPause = 19, vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34,
    vbKeyEnd = 35, vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40,
    vbKeyInsert = 45, vbKeyDelete = 46, vbKey0 = 48, vbKeyA = 65,
    vbKeyF1 = 112, vbKeyF2 = 113, vbKeyF5 = 116, vbKeyF6 = 117, vbKeyF7 = 118, vbKeyF9 = 120, vbKeyF11 = 122,
    vbKeyF12 = 123,
};
enum VbShift : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// 0 for keys the program has no code for.
int Tastencode(const QKeyEvent& e);
int Umschaltstatus(const QKeyEvent& e);

// A shortcut written as the toolbar layouts store it: modifiers "Control",
// "Ctrl", "Strg", "Shift", "Umschalt", "Alt" joined with "+" to a key name
// ("B", "F4", "Del", "Entf" ...), without regard to case. An empty sequence
// when the text names no key.
QKeySequence TastenkuerzelLesen(const QString& text);
// The stored form of a sequence ("Control+Shift+B").
QString TastenkuerzelText(const QKeySequence& folge);
// The German display form, with the given texts for Ctrl and Shift
// ("Strg+Umschalt+B").
QString TastenkuerzelAnzeige(const QKeySequence& folge, const QString& strg = QStringLiteral("Strg+"),
                             const QString& umschalt = QStringLiteral("Umschalt+"));

}  // namespace ui
