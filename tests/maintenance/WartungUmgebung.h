/*
 * Sets up tests that open and close clients with nobody at the keyboard. SetUp points the global
 * program folder at a temporary directory, resets the global options, lowers the password hashing
 * cost and installs the screen and prompt doubles before it creates the data folder. TearDown
 * drops these objects in reverse order, empties the client list and puts the saved folder and
 * options back. In between, a test creates clients with mandanten, may give one a password through
 * its own database, and queues the answers the prompt will hand out.
 */
#pragma once

// Clients in a temporary data folder, a fresh program folder with its INI
// file, a screen and a password prompt that answer from a script.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sodium.h>

#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Optionen.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/vb/Konvertierung.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The activation's prompts: each password prompt takes the next answer
// (std::nullopt cancels it); none left cancels.
class TestAktivierung : public Aktivierungsoberflaeche {
public:
    // The setter returns the prompt installed before, and the destructor reinstalls it, so nested
    // instances must end in reverse order.
    TestAktivierung() : m_vorher(AktivierungsoberflaecheSetzen(this)) {}
    ~TestAktivierung() override { AktivierungsoberflaecheSetzen(m_vorher); }
    std::deque<std::optional<QString>> passwoerter;
    QStringList titel;
    bool PasswortAbfragen(const QString& t, const std::function<bool(const QString&)>& pruefen) override {
        // The title is recorded before the queue is looked at, so titel also shows prompts that
        // were cancelled for want of an answer.
        titel << t;
        if (passwoerter.empty()) return false;
        const std::optional<QString> p = passwoerter.front();
        passwoerter.pop_front();
        // The caller's check decides: a rejected password uses up its answer and returns false,
        // just as a cancel does.
        return p && pruefen(*p);
    }
    bool Eingabe(const QString&, const QString&, const QString& vorschlag, QString& antwort) override {
        antwort = vorschlag;
        return true;
    }
    void StatusfelderSetzen(const std::vector<Statusfeld>&) override {}

private:
    Aktivierungsoberflaeche* m_vorher;
};

class WartungTest : public ::testing::Test {
protected:
    QTemporaryDir programmordner;
    QString vorherVerzeichnis = Programmverzeichnis;
    ProgrammOptionen vorherOptionen = Optionen();
    std::unique_ptr<TestOberflaeche> schirm;
    std::unique_ptr<TestAktivierung> prompt;
    std::unique_ptr<Testdatenverzeichnis> daten;

    void SetUp() override {
        testApp();
        Programmverzeichnis = programmordner.path() + u'/';
        Optionen() = ProgrammOptionen{};
        // libsodium's smallest limits keep hashing quick. TearDown sets the interactive limits,
        // not a saved value.
        PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        schirm = std::make_unique<TestOberflaeche>();
        prompt = std::make_unique<TestAktivierung>();
        daten = std::make_unique<Testdatenverzeichnis>();
        AktiverMandant().StandardHauptwaehrung = QStringLiteral("EUR");
    }
    void TearDown() override {
        daten.reset();
        prompt.reset();
        schirm.reset();
        // The client list is global. Left as it is, it would name clients of a data folder that is
        // gone.
        Mandantenliste = MandantenTabelle();
        DefekteMandanten.clear();
        MandantenlisteVeraltet = true;
        PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
    }

    // Clients with their search names; the first one is opened.
    void mandanten(std::initializer_list<std::pair<int16_t, const char*>> liste) {
        bool erster = true;
        for (const auto& [nr, name] : liste) {
            ASSERT_TRUE(daten->mandantAnlegen(nr, 2024, QStringLiteral("EUR"), 2, QString::fromUtf8(name)));
            if (erster) {
                ASSERT_TRUE(daten->mandantOeffnen(nr));
            }
            erster = false;
        }
        MandantenlisteVeraltet = true;
    }
    // Gives client nr the activation password (through its own file).
    void passwortSetzen(int16_t nr, const QString& passwort) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten->mandantPfad(nr));
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Einstellungen"), dao::dbOpenTable);
        rs.SetIndex(QStringLiteral("PrimaryKey"));
        // Stored as a hash under the key of option 1, so the plain password does not reach the
        // file.
        ASSERT_TRUE(EinstellungSchreiben(rs, OptionsPasswortSchluessel(1), PasswortHashBilden(passwort)));
        rs.Close();
        db.Close();
        ws.Close();
    }
    // Rows count from 1, and column 0 holds the client number.
    static QStringList listennummern() {
        QStringList n;
        for (int z = 1; z <= Mandantenliste.Mandanten(); ++z) n << vb::CStr(Mandantenliste.Wert(z, 0));
        return n;
    }
    bool gemeldet(const QString& kopf) const { return schirm->gemeldet(kopf); }
};
