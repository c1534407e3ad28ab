/*
 * Drains Qt's event queue on the spot or queues a call for later; without an application object
 * the context-free form drops its call.
 */
#include "platform/ui/Ereignisse.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ui {

void DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void Nachher(std::function<void()> f) { Nachher(QCoreApplication::instance(), std::move(f)); }

void Nachher(QObject* kontext, std::function<void()> f) {
    if (!kontext) return;
    QMetaObject::invokeMethod(kontext, std::move(f), Qt::QueuedConnection);
}

}  // namespace ui
