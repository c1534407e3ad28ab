#pragma once

// A program started the way main starts it, on the test's own program
// folder, and ended again with everything it changed put back: the fixtures
// that drive the real main window derive from it.

#include <gtest/gtest.h>

#include <optional>

#include "StartUmgebung.h"
#include "app/Einrichtung.h"
#include "app/MDIForm1.h"
#include "app/MainZuvodideruzori.h"
#include "app/Programmteile.h"
#include "core/MandantSchliessen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"

struct Programmlaufumgebung {
    Programmordner programm;
    MandantZustand& m = AktiverMandant();
    QString vorherInstallation = Installationsverzeichnis;
    QString vorherVerzeichnis = m.Datenverzeichnis;
    int16_t vorherNummer = m.AktiveMandantNr;
    Programmlauf lauf;
    ProgrammOptionen vorherOptionen = Optionen();
    // Messages nobody expected are answered by default and listed here;
    // a test of the real boxes on screen goes without.
    std::optional<ui::AntwortSkript> unerwartet;

    explicit Programmlaufumgebung(bool echteMeldungen = false) {
        if (!echteMeldungen) unerwartet.emplace();
    }

    // Before the start: the program folder and the twips scale.
    void vorbereiten() {
        Installationsverzeichnis = QStringLiteral(TALDRIN_BINARY_DIR "/app/");
        ui::TwipsProPixelFestlegen(15);
    }
    // The start itself, quietly; false when the program did not come up.
    [[nodiscard]] bool starten() {
        ProgrammteileEinrichten();
        ui::AntwortSkript still;
        lauf = MainZuvodideruzori(QString());
        return lauf.laeuft();
    }
    // A command of the main window's toolbar or menu by its name, as a click
    // on it gives it; the pending events run after.
    [[nodiscard]] ::testing::AssertionResult befehlKlicken(const QString& name) {
        ui::Befehlsleiste* leiste = lauf.fenster->ActiveBar21;
        ui::Tool* t = leiste->BibliothekNamens(name);
        for (int i = 0; !t && i < leiste->BandAnzahl(); ++i) t = leiste->BandAt(i)->ToolNamens(name);
        if (!t) return ::testing::AssertionFailure() << "no command " << name.toStdString();
        if (!t->Enabled()) return ::testing::AssertionFailure() << "command disabled: " << name.toStdString();
        lauf.fenster->ActiveBar21_ToolClick(*t);
        ui::DoEvents();
        return ::testing::AssertionSuccess();
    }
    void beenden() {
        if (unerwartet)
            for (const auto& f : unerwartet->meldungen()) ADD_FAILURE() << "message: " << f.prompt.toStdString();
        Optionen() = vorherOptionen;
        if (lauf.fenster) {
            ui::AntwortSkript still;
            lauf.fenster->close();
            lauf.anbindung.reset();
            lauf.fenster.reset();
        }
        {
            ui::AntwortSkript still;
            MandantSchliessen();
        }
        MandantZustandErneuern();
        ProgrammteileLeeren();
        m.Datenverzeichnis = vorherVerzeichnis;
        m.AktiveMandantNr = vorherNummer;
        Installationsverzeichnis = vorherInstallation;
        ui::TwipsProPixelFestlegen(0);
    }
};
