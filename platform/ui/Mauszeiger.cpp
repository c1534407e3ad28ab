/*
 * Shows the program-wide pointer as an application override cursor and keeps its code and the
 * custom picture in file-level variables, which the setters for pointer and picture share.
 */
#include "platform/ui/Mauszeiger.h"

#include <QApplication>
#include <QPixmap>

#include "platform/ui/Bilder.h"

namespace ui {

namespace {
int aktuell = vbDefault;
QCursor eigenerZeiger;
bool ueberschrieben = false;

Qt::CursorShape form(int zeiger) {
    switch (zeiger) {
    case vbCrosshair: return Qt::CrossCursor;
    case vbIbeam: return Qt::IBeamCursor;
    case vbSizeNESW: return Qt::SizeBDiagCursor;
    case vbSizeNS: return Qt::SizeVerCursor;
    case vbSizeNWSE: return Qt::SizeFDiagCursor;
    case vbSizeWE: return Qt::SizeHorCursor;
    case vbUpArrow: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case vbNoDrop: return Qt::ForbiddenCursor;
    case vbArrowHourglass: return Qt::BusyCursor;
    case vbArrowQuestion: return Qt::WhatsThisCursor;
    case vbSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}
}  // namespace

void MousePointerSetzen(int zeiger) {
    if (!qApp) return;
    // Qt stacks override cursors, so the one set here before is taken off first; otherwise each
    // call would add another and vbDefault would leave an older one showing.
    if (ueberschrieben) {
        QApplication::restoreOverrideCursor();
        ueberschrieben = false;
    }
    aktuell = zeiger;
    if (zeiger == vbDefault) return;
    QApplication::setOverrideCursor(zeiger == vbCustom ? eigenerZeiger : QCursor(form(zeiger)));
    ueberschrieben = true;
}

int MousePointer() { return aktuell; }

// The parameter hides the variable of the same name above: the picture from MouseIconSetzen plays
// no part here.
QCursor Zeigerform(int zeiger, const QCursor& eigenerZeiger) {
    return zeiger == vbCustom ? eigenerZeiger : QCursor(form(zeiger));
}

void MouseIconSetzen(const QCursor& zeiger) {
    eigenerZeiger = zeiger;
    // A picture already on show has to be set again to change on the screen.
    if (aktuell == vbCustom) MousePointerSetzen(vbCustom);
}

QCursor ZeigerLaden(const QString& datei) {
    QPixmap bild = BildLaden(datei).pixmap(32, 32);
    if (bild.isNull()) return QCursor(Qt::ArrowCursor);
    return QCursor(bild);
}

}  // namespace ui
