#pragma once

#include <QApplication>

// One application object for the whole test program.
inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "test_platform_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Taldrin"));
        return a;
    }();
    return *app;
}
