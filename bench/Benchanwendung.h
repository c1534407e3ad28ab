#pragma once

#include <QApplication>

// One application object for a benchmark program, offscreen unless the
// caller chose a platform, so a bench measures the same without a display.
inline QApplication& benchApp() {
    static int argc = 1;
    static char name[] = "taldrin_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

