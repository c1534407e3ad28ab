/*
 * Gives each test client 1 in a temporary data folder and a program folder of its own, then lets
 * test code act inside the modal options window. SetUp saves the global program folder and options
 * before a test can change them, and TearDown puts both back. After the window closes, the two
 * readers at the end fetch stored settings and the action log straight from the client database.
 */
#pragma once

// The general options window in a test: a client, a program folder of its
// own, message boxes answered by script, the libraries found in the build.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <sodium.h>

#include <functional>
#include <utility>
#include <vector>

#include "common/Testanwendung.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "options/OptionenAllgemeines.h"
#include "platform/dao/Dao.h"
#include "platform/objects/Objekte.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

struct Optionsfenster : ::testing::Test {
    QTemporaryDir programm;
    QString vorherProgramm;
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    ui::AntwortSkript grundskript;
    ProgrammOptionen vorherOptionen;

    void SetUp() override {
        testApp();
        // The minimum hashing cost keeps password tests quick. TearDown sets libsodium's
        // interactive limits, because the cost outlives the fixture.
        kennwort::PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        vorherProgramm = Programmverzeichnis;
        Programmverzeichnis = programm.path() + u'/';
        vorherOptionen = Optionen();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2026));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    }
    void TearDown() override {
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherProgramm;
        objekte::BibliotheksordnerSetzen({});
        kennwort::PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    }

    // Opens the window modally, runs f in it; a window f leaves open is cancelled.
    void oeffnen(std::function<void(OptionenAllgemeines*)> f) {
        OptionenAllgemeines fenster;
        // Queued before ZeigenModal, which blocks: the timer fires inside the modal loop, while
        // the captured locals still exist.
        QTimer::singleShot(0, [&] {
            f(&fenster);
            if (fenster.isVisible()) fenster.MButton1_Click(0);
        });
        fenster.ZeigenModal();
    }

    QString wert(const QString& schluessel) {
        dao::Anweisung a(AktiverMandant().MandantDatenbank, "SELECT Wert FROM Einstellungen WHERE Einstellung = ?");
        a.Binden(1, vb::Variant(schluessel));
        // A missing row and a NULL value give different markers, so a test can tell them apart.
        if (!a.Schritt()) return QStringLiteral("<fehlt>");
        const vb::Variant v = a.Spalte(0);
        return v.istNull() ? QStringLiteral("<null>") : v.textWert();
    }
    // Pairs of action and note, oldest first; a NULL note becomes an empty string.
    std::vector<std::pair<QString, QString>> protokoll() {
        std::vector<std::pair<QString, QString>> z;
        dao::Anweisung a(AktiverMandant().MandantDatenbank,
                         "SELECT Aktion, Hinweis FROM Aktionsprotokoll ORDER BY LfdNr");
        while (a.Schritt())
            z.push_back({vb::CStr(a.Spalte(0)), a.Spalte(1).istNull() ? QString() : vb::CStr(a.Spalte(1))});
        return z;
    }
};
