#pragma once

#include <QString>
#include <cstdint>

class QCheckBox;
class QWidget;

namespace ui {
class Band;
}

// Small helpers for windows: where a pop-up menu opens below a control, the
// F11 move to the next open window, and the text of a window's own status
// band.

// The screen position in twips at which a pop-up menu opens below the
// control: its bottom left corner; with innen its top left corner plus two
// fifths of the window's outer width and height. behaelter is the widget
// the control's position counts in (nullptr: the control's parent, else the
// window). x and y stay unchanged when there is nothing to compute (no
// window or control); the caller starts them at 0, which opens the pop-up
// at the mouse pointer.
void PopupPositionErmitteln(QWidget* fenster, QWidget* steuerelement, int32_t& x, int32_t& y, bool innen,
                            QWidget* behaelter = nullptr);

// Activates the window loaded after the given one in the program's window
// list (the main window, first in the list, is never chosen; after the last
// window the second follows). Nothing happens with one window or less, or
// when the next window is hidden.
void NaechstesFensterAktivieren(QWidget* fenster);

// The caption of the band's first tool, drawn at once; nothing for a band
// without tools.
void StatusbandTextSetzen(ui::Band* band, const QString& text);

// Sizes the check square of the box to half of hoehe in pixels (the height
// of the box the window measures it by; at least 6 pixels), as windows do
// once their layout has arranged the box.
void KontrollquadratSetzen(QCheckBox* kaestchen, int hoehe);
