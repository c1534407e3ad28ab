#include "framework/Fenstertasten.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Tastencode.h"

Fenstertastenfilter::Fenstertastenfilter(QWidget* fenster) : QObject(fenster), m_fenster(fenster) {}

bool Fenstertastenfilter::eventFilter(QObject* obj, QEvent* ev) {
    switch (ev->type()) {
    case QEvent::MouseButtonPress: return maus(obj, static_cast<QMouseEvent*>(ev));
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    default: return false;
    }
    if (!obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(obj);
    if (!m_fenster->isAncestorOf(w) || w->window() != m_fenster->window()) return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    const int code = ui::Tastencode(*ke);
    const int shift = ui::Umschaltstatus(*ke);
    // The release of a swallowed key wherever it lands: a side window
    // opened by the key may have moved the focus meanwhile.
    if (ev->type() == QEvent::KeyRelease) {
        if (code == 0 || code != m_verschluckt) return false;
        if (!ke->isAutoRepeat()) m_verschluckt = 0;
        return true;
    }
    if (obj != QApplication::focusWidget()) return false;
    if (ev->type() == QEvent::ShortcutOverride) {
        // The window's own keys reach it as key presses, whatever shortcut they match.
        if (code != 0 && eigeneTaste(code, shift)) ke->accept();
        return false;
    }
    m_verschluckt = 0;
    if (code == 0) return false;
    // A command may close the window, and this filter with it.
    QPointer<Fenstertastenfilter> selbst = this;
    const bool geschluckt = druecken(code, shift, ke->isAutoRepeat());
    if (selbst && geschluckt) m_verschluckt = code;
    return geschluckt;
}
