#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"

// The application object, made once unless another test made it first.
inline void anwendungSicherstellen() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_framework";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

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
