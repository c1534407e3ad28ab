#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <vector>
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

// Acts on modal windows one after the other, each as it comes up: for
// steps that open a second window after the first one closed.
class Dialogfolge {
public:
    explicit Dialogfolge(std::vector<std::function<void(QWidget*)>> schritte) : m_schritte(std::move(schritte)) {
        m_uhr.setInterval(10);
        QObject::connect(&m_uhr, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == m_letzter || m_naechster >= m_schritte.size()) return;
            m_letzter = w;
            m_schritte[m_naechster++](w);
        });
        m_uhr.start();
    }
    size_t erledigt() const { return m_naechster; }

private:
    std::vector<std::function<void(QWidget*)>> m_schritte;
    size_t m_naechster = 0;
    QWidget* m_letzter = nullptr;
    QTimer m_uhr;
};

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
