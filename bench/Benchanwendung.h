#pragma once

#include <sys/resource.h>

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


// The peak resident memory of the process so far, in MB.
inline double SpitzeMb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}
