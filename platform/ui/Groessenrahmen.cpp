/*
 * Draws a frame with eight handles over another widget and lets the user move or resize that
 * widget with the mouse. A press notes the handle and the starting rectangle, each move derives a
 * new rectangle from them for the frame and the attached window, and the release raises Resize if
 * anything changed. The place is held both in twips and in pixels; comparing the pixels with the
 * real geometry shows whether a change came from outside. Setting the place from code moves the
 * frame alone, and FensterAusrichten then brings the window to it.
 */
#include "platform/ui/Groessenrahmen.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/Masse.h"

namespace ui {

namespace {

// Smaller than this the frame could not be taken hold of again.
constexpr int kKleinste = 4;

// Opposite handles share a cursor. 0 is the inside of the frame, and -1 from GriffBei falls to the
// arrow.
Qt::CursorShape zeigerFuer(int griff) {
    switch (griff) {
    case 1:
    case 5: return Qt::SizeFDiagCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 2:
    case 6: return Qt::SizeVerCursor;
    case 4:
    case 8: return Qt::SizeHorCursor;
    case 0: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

Groessenrahmen::Groessenrahmen(QWidget* container, int index) : QWidget(container), m_index(index) {
    setObjectName(QStringLiteral("MhStretch1_%1").arg(index));
    setFocusPolicy(Qt::ClickFocus);
    // Move events are needed without a pressed button too, so that the cursor can change over the
    // handles.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    m_pixel = geometry();
    vonPixeln();
}

// A null window detaches: the frame keeps its place and is repainted without handles. Otherwise it
// takes the window's place and goes on top of its siblings.
void Groessenrahmen::setFenster(QWidget* fenster) {
    m_fenster = fenster;
    if (!fenster) {
        update();
        return;
    }
    QRect r = fenster->geometry();
    // With different parents the position goes up to the top-level window and down into the
    // frame's container. A window at 10, 10 in a panel at 100, 50 puts a frame lying directly on
    // the form at 110, 60.
    if (fenster->parentWidget() != parentWidget() && fenster->parentWidget() && parentWidget())
        r.moveTopLeft(parentWidget()->mapFrom(fenster->window(), fenster->parentWidget()->mapTo(fenster->window(), r.topLeft())));
    setGeometry(r);
    // Called directly because Qt holds back move and resize events while a widget is hidden.
    vonPixeln();
    raise();
}

void Groessenrahmen::setLeft(double twips) { Move(twips, Top(), Width(), Height()); }
void Groessenrahmen::setTop(double twips) { Move(Left(), twips, Width(), Height()); }
void Groessenrahmen::setWidth(double twips) { Move(Left(), Top(), twips, Height()); }
void Groessenrahmen::setHeight(double twips) { Move(Left(), Top(), Width(), twips); }

void Groessenrahmen::Move(double links, double oben, double breite, double hoehe) {
    m_twips = QRectF(links, oben, std::max(0.0, breite), std::max(0.0, hoehe));
    twipsAnwenden();
}

void Groessenrahmen::twipsAnwenden() {
    // m_pixel must be set before setGeometry, which can send move and resize events at once. Their
    // handlers would otherwise see a foreign change and overwrite the given twips with values
    // rounded to pixels.
    m_pixel = QRect(TwipsZuPixelX(m_twips.x()), TwipsZuPixelY(m_twips.y()), TwipsZuPixelX(m_twips.width()),
                    TwipsZuPixelY(m_twips.height()));
    setGeometry(m_pixel);
}

void Groessenrahmen::vonPixeln() {
    const QRect g = geometry();
    m_twips = QRectF(PixelZuTwipsX(g.x()), PixelZuTwipsY(g.y()), PixelZuTwipsX(g.width()), PixelZuTwipsY(g.height()));
    m_pixel = g;
}

void Groessenrahmen::FensterAusrichten() { fensterSetzen(geometry()); }

// The rectangle is in the frame's container; the window may lie in another.
void Groessenrahmen::fensterSetzen(const QRect& rechteck) {
    if (!m_fenster) return;
    QRect r = rechteck;
    QWidget* eltern = m_fenster->parentWidget();
    // The reverse of the mapping in setFenster, from the frame's container into the window's
    // parent.
    if (eltern && parentWidget() && eltern != parentWidget())
        r.moveTopLeft(eltern->mapFrom(window(), parentWidget()->mapTo(window(), r.topLeft())));
    m_fenster->setGeometry(r);
}

// Handles are numbered clockwise from the top left corner, odd ones at the corners. With a handle
// size of 6 and a width of 100, the middle one starts at 47 and the right one at 94.
QRect Groessenrahmen::GriffRechteck(int griff) const {
    const int g = Griffgroesse, b = width(), h = height();
    const int links = 0, mitteX = (b - g) / 2, rechts = b - g;
    const int oben = 0, mitteY = (h - g) / 2, unten = h - g;
    switch (griff) {
    case 1: return QRect(links, oben, g, g);
    case 2: return QRect(mitteX, oben, g, g);
    case 3: return QRect(rechts, oben, g, g);
    case 4: return QRect(rechts, mitteY, g, g);
    case 5: return QRect(rechts, unten, g, g);
    case 6: return QRect(mitteX, unten, g, g);
    case 7: return QRect(links, unten, g, g);
    case 8: return QRect(links, mitteY, g, g);
    default: return {};
    }
}

// Gives 1 to 8 for a handle, 0 for the rest of the frame and -1 outside it.
int Groessenrahmen::GriffBei(const QPoint& punkt) const {
    if (!rect().contains(punkt)) return -1;
    // Corners first: on a small frame the handles overlap.
    for (int griff : {1, 3, 5, 7, 2, 4, 6, 8})
        if (GriffRechteck(griff).contains(punkt)) return griff;
    return 0;
}

void Groessenrahmen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor linie = palette().color(QPalette::Highlight);
    p.setPen(QPen(linie, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // A one pixel pen draws the right and bottom lines just beyond the rectangle, so it is made
    // one smaller.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_fenster) return;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(hasFocus() ? linie : QColor(Qt::white));
    for (int griff = 1; griff <= 8; ++griff) p.drawRect(GriffRechteck(griff).adjusted(0, 0, -1, -1));
}

void Groessenrahmen::mousePressEvent(QMouseEvent* e) {
    // Other buttons go on to the container (its context menu).
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    m_griff = GriffBei(e->position().toPoint());
    // Global, because the frame moves under the mouse and local positions would shift with it.
    m_start = e->globalPosition();
    m_startRechteck = geometry();
    raise();
    e->accept();
}

// Computed from the starting rectangle each time, so rounding and limits do not add up and moving
// the mouse back restores the start.
QRect Groessenrahmen::gezogen(const QPoint& d) const {
    QRect r = m_startRechteck;
    if (m_griff == 0) return r.translated(d);
    const bool links = m_griff == 1 || m_griff == 7 || m_griff == 8;
    const bool rechts = m_griff == 3 || m_griff == 4 || m_griff == 5;
    const bool oben = m_griff == 1 || m_griff == 2 || m_griff == 3;
    const bool unten = m_griff == 5 || m_griff == 6 || m_griff == 7;
    // The opposite edge stays fixed. With left 10 and width 20, right() is 29; dragged 50 to the
    // right, the left edge stops at 29 + 1 - 4 = 26, leaving 4 pixels.
    if (links) r.setLeft(std::min(r.left() + d.x(), r.right() + 1 - kKleinste));
    if (rechts) r.setRight(std::max(r.right() + d.x(), r.left() + kKleinste - 1));
    if (oben) r.setTop(std::min(r.top() + d.y(), r.bottom() + 1 - kKleinste));
    if (unten) r.setBottom(std::max(r.bottom() + d.y(), r.top() + kKleinste - 1));
    return r;
}

void Groessenrahmen::mouseMoveEvent(QMouseEvent* e) {
    if (m_griff < 0 || !(e->buttons() & Qt::LeftButton)) {
        setCursor(zeigerFuer(GriffBei(e->position().toPoint())));
        return;
    }
    const QRect r = gezogen((e->globalPosition() - m_start).toPoint());
    setGeometry(r);
    vonPixeln();
    fensterSetzen(r);
}

void Groessenrahmen::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_griff < 0) {
        e->ignore();
        return;
    }
    const QRect r = gezogen((e->globalPosition() - m_start).toPoint());
    // Compared with the start, so a plain click or a drag back to the old place raises no Resize.
    const bool geaendert = r != m_startRechteck;
    // The release may carry a last bit of movement that no move event reported.
    if (geometry() != r) {
        setGeometry(r);
        vonPixeln();
        fensterSetzen(r);
    }
    // The drag is over before Resize is raised, so its handler finds no handle held.
    m_griff = -1;
    if (geaendert) Resize(m_index);
}

void Groessenrahmen::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
    GotFocus(m_index);
}

void Groessenrahmen::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Repainted because the handles are filled with the highlight colour only while the frame has
    // the focus.
    update();
}

// Moved by its container (a proportional panel) the frame takes the new
// place as its own; set from code it keeps the twips it was given.
void Groessenrahmen::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (geometry() != m_pixel) vonPixeln();
}

void Groessenrahmen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // If position and size change together, moveEvent has already taken over the whole geometry
    // and nothing is left to do here.
    if (geometry() != m_pixel) vonPixeln();
}

}  // namespace ui
