#pragma once

// What the window tests set up alike: a program folder of their own, the
// program options kept aside, a test screen and a data folder with client 1
// open in booking year 2024. Restored by abbauen().

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "common/Testanwendung.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"

struct Testmandant {
    QTemporaryDir programmordner;
    QString vorherVerzeichnis = Programmverzeichnis;
    ProgrammOptionen vorherOptionen = Optionen();
    std::unique_ptr<TestOberflaeche> schirm;
    std::unique_ptr<Testdatenverzeichnis> daten;

    // False when client 1 cannot be made or opened.
    [[nodiscard]] bool einrichten() {
        testApp();
        Programmverzeichnis = programmordner.path() + u'/';
        Optionen() = ProgrammOptionen{};
        schirm = std::make_unique<TestOberflaeche>();
        daten = std::make_unique<Testdatenverzeichnis>();
        if (!daten->mandantAnlegen(1, 2024) || !daten->mandantOeffnen(1)) return false;
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        return true;
    }
    void abbauen() {
        daten.reset();
        schirm.reset();
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
    }

    dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    void sql(const QString& text) { db().Execute(text, dao::dbFailOnError); }
};
