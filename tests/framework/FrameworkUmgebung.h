#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"

inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "test_framework";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A fresh program folder and options per test.
struct Programmordner {
    QTemporaryDir ordner;
    ProgrammOptionen vorher = Optionen();
    QString vorherVerzeichnis = Programmverzeichnis;
    Programmordner() {
        testApp();
        Programmverzeichnis = ordner.path() + QLatin1Char('/');
        Optionen() = ProgrammOptionen{};
    }
    ~Programmordner() {
        Optionen() = vorher;
        Programmverzeichnis = vorherVerzeichnis;
    }
    QString pfad(const QString& datei) const { return ordner.path() + QLatin1Char('/') + datei; }
};
