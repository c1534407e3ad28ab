#pragma once

// A step on a modal window of type D, run from the event loop its exec
// runs once it is open. The step closes the window as the user would; one
// that fails before or leaves the window open closes it here, so that the
// test cannot hang.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

template <class D>
void ModalPruefen(std::function<void(D*)> schritt, int versuche = 300) {
    QTimer::singleShot(10, [schritt, versuche] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            if (versuche > 0) ModalPruefen<D>(schritt, versuche - 1);
            else ADD_FAILURE() << "Fenster nicht geöffnet";
            return;
        }
        QPointer<D> offen(d);
        schritt(d);
        if (offen && offen->isVisible() && QApplication::activeModalWidget() == offen) {
            ADD_FAILURE() << "Fenster blieb offen";
            offen->close();
        }
    });
}
