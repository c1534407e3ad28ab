/*
 * Lets a test drive modal dialogs: one helper polls with a timer until the expected window is up
 * and hands it to a callback, the other clicks a button in it.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace testmail {

// Answers the next modal dialog with this title once it shows.
inline void DialogBeantworten(const QString& titel, std::function<void(QDialog*)> antwort) {
    auto* uhr = new QTimer;
    uhr->setInterval(10);
    QObject::connect(uhr, &QTimer::timeout, [uhr, titel, antwort] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->windowTitle().startsWith(titel)) return;
        // Stopped before the answer runs, since the answer may spin the event loop again.
        uhr->stop();
        // Not a plain delete: the timer's own callback is still running.
        uhr->deleteLater();
        antwort(d);
    });
    uhr->start();
}

inline void Knopf(QDialog* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b->click();
    ADD_FAILURE() << "kein Knopf " << text.toStdString();
}

}  // namespace testmail
