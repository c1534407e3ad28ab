// Mouse, keys, focus, hover and the access key of the button.

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QUrl>

#include "button/QXXPButton.h"
#include "platform/ui/Tastencode.h"

namespace {

// Translates Qt's mouse, key, focus and shortcut events into the button's own handlers, state and
// repaints. A press stores the button in m_lastButton, the release decides whether it was a click,
// and klickSchritte then toggles the value, repaints, runs klickAusloesen and opens the link; the
// access key enters at klickSchritte and Space goes straight to klickAusloesen. A handler of the
// host may delete the button, so the release, key and click paths hold a QPointer and test it
// before touching members again.
int knopfVon(Qt::MouseButton knopf) {
    switch (knopf) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Bits add up, so left and right held together give 3, which mouseMoveEvent treats like the right
// button alone.
int knoepfeVon(Qt::MouseButtons knoepfe) {
    int n = 0;
    if (knoepfe & Qt::LeftButton) n |= 1;
    if (knoepfe & Qt::RightButton) n |= 2;
    if (knoepfe & Qt::MiddleButton) n |= 4;
    return n;
}

int umschaltVon(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ui::vbShiftMask;
    if (m & Qt::ControlModifier) s |= ui::vbCtrlMask;
    if (m & Qt::AltModifier) s |= ui::vbAltMask;
    return s;
}

}  // namespace

bool QXXPButton::IsMouseOver(const QPointF& p) const {
    const QPoint punkt = p.toPoint();
    if (!rect().contains(punkt)) return false;
    // An empty mask means that none is set; without the first test it would reject every point.
    if (!mask().isEmpty() && !mask().contains(punkt)) return false;
    // Covered by another control of the window: not over.
    const QWidget* fenster = window();
    if (fenster == this) return true;
    // childAt gives the topmost child at the point, so a sibling lying over the button makes this
    // false, while a child of the button still counts as the button.
    const QWidget* darunter = fenster->childAt(mapTo(fenster, punkt));
    return darunter == this || (darunter && isAncestorOf(darunter));
}

// --- Mouse ---------------------------------------------------------------------------

void QXXPButton::mausGedrueckt(int knopf, int shift, float x, float y) {
    MouseDown(knopf, shift, x, y);
    m_lastButton = knopf;
    if (knopf != 2) PaintButton(2, false);
}

void QXXPButton::mousePressEvent(QMouseEvent* e) {
    m_gedrueckt = true;
    mausGedrueckt(knopfVon(e->button()), umschaltVon(e->modifiers()), float(e->position().x()),
                  float(e->position().y()));
    e->accept();
}

void QXXPButton::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    // Qt sends the second press as this event instead of a press, hence the hand-made one below.
    // After a right or middle press nothing is simulated.
    if (m_lastButton != 1) return;
    // The second press of a double click: a press at 0, 0 whose release makes no click.
    m_gedrueckt = true;
    m_doppelklick = true;
    mausGedrueckt(1, 0, 0.0f, 0.0f);
}

void QXXPButton::mouseMoveEvent(QMouseEvent* e) {
    int knopf = knoepfeVon(e->buttons());
    int shift = umschaltVon(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    MouseMove(knopf, shift, x, y);
    e->accept();
    if (knopf >= 2) return;
    if (!IsMouseOver(e->position())) {
        PaintButton(0, false);
        // Also while the left button is held outside.
        if (m_mouseIsOver) hoverBeenden();
        return;
    }
    if (knopf == 0 && !m_mouseIsOver) {
        hoverBeginnen();
    } else if (knopf == 1) {
        // Back over the button with the left button held: down, drawn hot.
        m_mouseIsOver = true;
        // The flag is up only for this call, since the looks read it. Down again, it lets the next
        // move without a button count as entering, which raises MouseOver.
        PaintButton(2, false);
        m_mouseIsOver = false;
    }
}

void QXXPButton::mouseReleaseEvent(QMouseEvent* e) {
    int knopf = knopfVon(e->button());
    int shift = umschaltVon(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    // Decided before the flags are cleared and before MouseUp runs the host's code, which might
    // move or delete the button.
    const bool klick = m_gedrueckt && !m_doppelklick && IsMouseOver(e->position());
    if (e->buttons() == Qt::NoButton) {
        m_gedrueckt = false;
        m_doppelklick = false;
    }
    e->accept();
    QPointer<QXXPButton> selbst(this);
    MouseUp(knopf, shift, x, y);
    if (!selbst) return;
    if (knopf != 2) PaintButton(0, false);
    if (klick) klickSchritte(true);
}

void QXXPButton::enterEvent(QEnterEvent* e) {
    QPushButton::enterEvent(e);
    // A disabled control gets no mouse input, so no hover either.
    if (isEnabled() && QGuiApplication::mouseButtons() == Qt::NoButton && !m_mouseIsOver) hoverBeginnen();
}

void QXXPButton::leaveEvent(QEvent* e) {
    QPushButton::leaveEvent(e);
    // A move outside may have ended the hover already; the test keeps MOUSEOUT from being raised
    // twice.
    if (m_mouseIsOver) hoverBeenden();
}

void QXXPButton::hoverBeginnen() {
    m_mouseIsOver = true;
    // Forced, because state and caption have not changed and PaintButton would otherwise return
    // early.
    PaintButton(0, true);
    MouseOver();
}

void QXXPButton::hoverBeenden() {
    m_mouseIsOver = false;
    PaintButton(0, true);
    MOUSEOUT();
}

// --- Click -----------------------------------------------------------------------------

void QXXPButton::klickAusloesen() {
    QPointer<QXXPButton> selbst(this);
    m_imKlick = true;
    Click();
    if (!selbst) return;
    emit clicked();
    if (selbst) m_imKlick = false;
}

void QXXPButton::klickSchritte(bool mitUrl) {
    if (m_lastButton != 1 || !m_enabled) return;
    // Toggled before the handler runs, so Click already sees the new value.
    if (m_checkBoxBehaviour) m_value = !m_value;
    PaintButton(0, true);
    repaint();  // the new look shows while the host's handler runs
    QPointer<QXXPButton> selbst(this);
    const QString url = m_url;
    klickAusloesen();
    // The handler may change m_url, and the new one is opened; if the handler deleted the button,
    // the copy taken before is used.
    const QString ziel = selbst ? m_url : url;
    if (mitUrl && !ziel.isEmpty()) QDesktopServices::openUrl(QUrl::fromUserInput(ziel));
}

// --- Keys ----------------------------------------------------------------------------------

void QXXPButton::keyPressEvent(QKeyEvent* e) {
    int code = ui::Tastencode(*e);
    int shift = ui::Umschaltstatus(*e);
    QPointer<QXXPButton> selbst(this);
    KeyDown(code, shift);
    if (!selbst) return;
    m_lastKey = code;
    bool genommen = true;
    switch (code) {
    case ui::vbKeySpace: PaintButton(2, false); break;
    case ui::vbKeyLeft:
    case ui::vbKeyUp: focusNextPrevChild(false); break;
    case ui::vbKeyRight:
    case ui::vbKeyDown: focusNextPrevChild(true); break;
    default: genommen = false; break;
    }
    const QString zeichen = e->text();
    if (!zeichen.isEmpty() && zeichen.at(0).unicode() != 0) {
        int ascii = zeichen.at(0).unicode();
        KeyPress(ascii);
        if (!selbst) return;
    }
    // Enter, Escape and the rest belong to the window (default button, cancel).
    if (genommen) e->accept();
    else e->ignore();
}

void QXXPButton::keyReleaseEvent(QKeyEvent* e) {
    // A held key produces releases too; letting them through would click again and again.
    if (e->isAutoRepeat()) {
        e->ignore();
        return;
    }
    int code = ui::Tastencode(*e);
    int shift = ui::Umschaltstatus(*e);
    QPointer<QXXPButton> selbst(this);
    KeyUp(code, shift);
    if (!selbst) return;
    if (code != ui::vbKeySpace) {
        e->ignore();
        return;
    }
    e->accept();
    if (m_lastKey != ui::vbKeySpace) {
        PaintButton(0, false);  // released after another key: no click, but not left down
        return;
    }
    // A click by Space opens no link.
    if (m_checkBoxBehaviour) m_value = !m_value;
    PaintButton(0, false);
    repaint();
    // Calls klickAusloesen directly, as klickSchritte would refuse after a right press and could
    // open the link.
    klickAusloesen();
}

// --- Focus, access key --------------------------------------------------------------------

void QXXPButton::focusInEvent(QFocusEvent* e) {
    QPushButton::focusInEvent(e);
    m_hasFocus = true;
    PaintButton(m_drawnState, true);
}

void QXXPButton::focusOutEvent(QFocusEvent* e) {
    QPushButton::focusOutEvent(e);
    m_hasFocus = false;
    PaintButton(m_drawnState, true);
}

// Has to run after each caption change, because QAbstractButton::setText installs a shortcut from
// the caption itself.
void QXXPButton::SetAccessKey() {
    m_zugriffstaste = QChar();
    const QString c = text();
    auto festlegen = [this](QChar z) { m_zugriffstaste = z.toLower(); };
    if (c.size() >= 2) {
        // "&Save" gives s and "A && B &C" gives c, while "A && B && &C" and a caption whose only &
        // is its last character give no key.
        const qsizetype i = c.indexOf(QLatin1Char('&'));
        if (i >= 0 && i < c.size() - 1) {
            if (c.at(i + 1) != QLatin1Char('&')) {
                festlegen(c.at(i + 1));
            } else {
                // One doubled pair is skipped, no more.
                const qsizetype j = c.indexOf(QLatin1Char('&'), i + 2);
                if (j >= 0 && j < c.size() - 1 && c.at(j + 1) != QLatin1Char('&')) festlegen(c.at(j + 1));
            }
        }
    }
    // Alt and the key; Qt's own rule for the caption is replaced by ours.
    setShortcut(m_zugriffstaste.isNull() ? QKeySequence() : QKeySequence::mnemonic(QStringLiteral("&") + m_zugriffstaste));
}

bool QXXPButton::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        // The only shortcut of the button is its access key.
        if (static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
            // Another shortcut uses the same key: the button only takes the focus, without a
            // click.
            setFocus(Qt::ShortcutFocusReason);
        } else {
            // klickSchritte accepts only the left button, so the key poses as one.
            m_lastButton = 1;
            klickSchritte(true);
        }
        return true;
    }
    return QPushButton::event(e);
}
