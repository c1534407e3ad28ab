/*
 * Switches top-level windows over to the X screen's default colormap. An event filter on the
 * application notices each window being shown and hands it to FarbtabelleAngleichen, which asks
 * the server for the window's visual and colormap and changes the latter where needed. A dynamic
 * property on the widget remembers the native window already dealt with.
 */
#include "platform/ui/Farbtabelle.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ui {

namespace {

constexpr const char* kAngeglichen = "taldrinFarbtabelleFuer";

class Farbtabellenfilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // internalWinId only reports an existing native window, whereas winId would create
            // one.
            if (w->isWindow() && w->internalWinId()) FarbtabelleAngleichen(w);
        }
        return false;
    }
};

}  // namespace

bool FarbtabelleAngleichen(QWidget* fenster) {
    if (!fenster || !qApp) return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const auto id = xcb_window_t(fenster->internalWinId());
    if (!id) return false;
    // Once per native window: it keeps the colormap it was given.
    if (fenster->property(kAngeglichen).toULongLong() == id) return true;
    // Waits for the server's answer; xcb allocates the reply with malloc, hence free as the
    // deleter.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
    if (!a) return false;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        const xcb_screen_t* s = it.data;
        // A colormap belongs to one visual, so only a window on a screen's root visual can take
        // that screen's default.
        if (s->root_visual != a->visual) continue;
        if (a->colormap != s->default_colormap) {
            const uint32_t tabelle = s->default_colormap;
            xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &tabelle);
            xcb_flush(c);
        }
        // Storing the id rather than a flag means a widget whose native window is recreated is
        // handled again.
        fenster->setProperty(kAngeglichen, qulonglong(id));
        return true;
    }
    return false;  // another visual (a translucent window): its own colormap is needed
}

void FarbtabelleDesBildschirmsVerwenden() {
    // The QPointer clears itself when the application deletes the filter, so a later application
    // object can get a new one.
    static QPointer<Farbtabellenfilter> filter;
    if (filter || !qApp || !qApp->nativeInterface<QNativeInterface::QX11Application>()) return;
    filter = new Farbtabellenfilter(qApp);
    qApp->installEventFilter(filter);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId()) FarbtabelleAngleichen(w);
}

}  // namespace ui
