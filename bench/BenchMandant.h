#pragma once

#include <QTemporaryDir>

#include "bench/Benchanwendung.h"
#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"

// Client 1 of the given year in a temporary data folder, opened and active,
// with a program folder of its own; the benches fill it.
struct BenchMandant {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QTemporaryDir programm;
    MandantZustand& m = AktiverMandant();

    explicit BenchMandant(int16_t jahr = 2024) {
        benchApp();
        Programmverzeichnis = programm.path() + u'/';
        daten.mandantAnlegen(1, jahr);
        daten.mandantOeffnen(1);
        m.AktuellesBuchungsjahr = jahr;
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
    }
};
