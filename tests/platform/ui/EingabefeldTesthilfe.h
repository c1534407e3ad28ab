#pragma once

// A shown window with input controls, for tests that need the focus.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "UiUmgebung.h"

struct Testformular {
    Testformular() {
        fenster.resize(400, 300);
        layout = new QVBoxLayout(&fenster);
        danach = new QLineEdit(&fenster);
    }
    template <class T, class... A>
    T* neu(A&&... args) {
        auto* w = new T(&fenster, std::forward<A>(args)...);
        layout->insertWidget(layout->count() - 1 < 0 ? 0 : layout->count(), w);
        return w;
    }
    void zeigen() {
        layout->addWidget(danach);
        fenster.show();
        fenster.activateWindow();
        QApplication::setActiveWindow(&fenster);
        QApplication::processEvents();
    }
    // Focus into a control and out again to the trailing line edit.
    static void fokus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void weg() {
        danach->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    bool app = (testApp(), true);  // before the first widget
    QWidget fenster;
    QVBoxLayout* layout;
    QLineEdit* danach;
};


// Types a text key by key, umlauts included (QTest's key clicks know ASCII
// only). Qt's key codes of Latin-1 letters are their capitals' code points.
inline void tippen(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int taste = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &druck);
        QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &los);
    }
}
