#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "common/Testanwendung.h"
#include "dialogs/Corvexa.h"
#include "platform/objects/Objekte.h"

namespace dialogtest {

// The library's objects as the program gets them: by class name from the
// library next to the program.
template <class T>
std::unique_ptr<T> erzeugen(const char* klasse) {
    objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    return corvexa::Erzeugen<T>(QString::fromUtf8(klasse));
}

// Runs f on the modal dialog of that type once it is open; gives up after a
// few seconds, so that a dialog that never opens cannot hang the test.
template <class D>
void wennOffen(std::function<void(D*)> f, int versuche = 200) {
    QTimer::singleShot(10, [f, versuche] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            QPointer<D> offen(d);
            f(d);
            // A dialog the step left open would hang the test: close it.
            if (offen && offen->isVisible() && QApplication::activeModalWidget() == offen) {
                ADD_FAILURE() << "Dialog blieb offen";
                offen->reject();
            }
            return;
        }
        if (versuche > 0) wennOffen<D>(f, versuche - 1);
    });
}

}  // namespace dialogtest
