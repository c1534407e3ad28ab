#pragma once

#include <QApplication>

// One application object for the whole test program, named like the
// program so that message box captions read as they do for the user.
inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "taldrin_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Taldrin"));
        return a;
    }();
    return *app;
}
