#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "common/Testanwendung.h"
#include "app/Hauptfensterumgebung.h"
#include "app/Programmoptionen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"

// A fresh program folder per test, and the icons of the build.
struct Programmordner {
    QTemporaryDir ordner;
    ProgrammOptionen vorher = Optionen();
    // The options as a fresh installation has them (no INI file yet).
    Programmordner() {
        testApp();
        Programmverzeichnis = ordner.path() + QLatin1Char('/');
        GrafikverzeichnisSetzen(QStringLiteral(TALDRIN_BINARY_DIR "/app/Grafik"));
        ProgrammoptionenLesen(1024);
    }
    ~Programmordner() { Optionen() = vorher; }
    QString pfad(const QString& datei) const { return ordner.path() + QLatin1Char('/') + datei; }
    void iniSchreiben(const QByteArray& text) const {
        QFile f(pfad(QStringLiteral("Taldrin.INI")));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};
