#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"

// The application object, made once unless another test made it first.
inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "test_framework";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (auto* da = qobject_cast<QApplication*>(QCoreApplication::instance())) return da;
        return new QApplication(argc, argv);
    }();
    return *app;
}

inline void anwendungSicherstellen() { testApp(); }

// A fresh program folder and options as after a first start, per test.
struct Programmordner {
    QTemporaryDir ordner;
    ProgrammOptionen vorher = Optionen();
    QString vorherVerzeichnis = Programmverzeichnis;
    Programmordner() {
        anwendungSicherstellen();
        Programmverzeichnis = ordner.path() + QLatin1Char('/');
        Optionen() = ProgrammOptionen{};
    }
    ~Programmordner() {
        Optionen() = vorher;
        Programmverzeichnis = vorherVerzeichnis;
    }
    QString pfad(const QString& datei) const { return ordner.path() + QLatin1Char('/') + datei; }
};
