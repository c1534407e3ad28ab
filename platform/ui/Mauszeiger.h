#pragma once

#include <QCursor>
#include <QString>

namespace ui {

// The mouse pointer of the whole program (VB's Screen.MousePointer).
enum VbMousePointer : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
    vbCustom = 99,
};

void MousePointerSetzen(int zeiger);
// The cursor a pointer code shows on a control of its own; vbCustom shows
// the control's picture, so it gives the picture passed.
QCursor Zeigerform(int zeiger, const QCursor& eigenerZeiger = QCursor());
int MousePointer();
// The picture that vbCustom shows; a .cur, .ico or .bmp file.
void MouseIconSetzen(const QCursor& zeiger);
// A cursor from a picture file; the hot spot is the picture's centre unless
// the file names one. An unreadable file gives the arrow.
QCursor ZeigerLaden(const QString& datei);

}  // namespace ui
