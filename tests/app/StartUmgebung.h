#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <sodium.h>

#include "AppUmgebung.h"
#include "core/Mandant.h"
#include "core/Passwort.h"

// Acts on the next modal window once it is shown (the dialog's own loop
// runs the timer).
inline void imNaechstenDialog(std::function<void(QWidget*)> tun) {
    QTimer::singleShot(0, [tun] {
        QWidget* w = QApplication::activeModalWidget();
        tun(w);
    });
}

// Cheap hashes: the tests store passwords by the dozen.
struct SchnellePasswoerter {
    SchnellePasswoerter() { PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN); }
    ~SchnellePasswoerter() {
        PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    }
};

// The user state of the active client, put back at the end of a test.
struct Benutzerzustand {
    MandantZustand& m = AktiverMandant();
    bool verwaltung = m.BenutzerverwaltungAktiv;
    Benutzer benutzer = m.AktuellerBenutzer;
    bool admin = m.AdministratorAngemeldet;
    ~Benutzerzustand() {
        m.BenutzerverwaltungAktiv = verwaltung;
        m.AktuellerBenutzer = benutzer;
        m.AdministratorAngemeldet = admin;
    }
    // User administration on, the current user holding only these rights.
    void nurRechte(std::initializer_list<int> rechte) {
        m.BenutzerverwaltungAktiv = true;
        m.AktuellerBenutzer = Benutzer{};
        for (int r : rechte) m.AktuellerBenutzer.Rechte[size_t(r)] = true;
    }
};
