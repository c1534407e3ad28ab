#pragma once

// Helpers for tests of every layer above the core: a screen that records
// what the core shows and answers from a script, and a temporary data folder
// in which client databases are created and opened the way the program does,
// without a command line or a main window.

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/Oberflaeche.h"

class TestOberflaeche : public Oberflaeche {
public:
    struct Eintrag {
        QString text;  // carriage returns kept
        int knoepfe = 0;
        QString titel;
        int antwort = 0;
    };

    TestOberflaeche();  // installs itself
    ~TestOberflaeche() override;  // puts back what was installed before
    TestOberflaeche(const TestOberflaeche&) = delete;
    TestOberflaeche& operator=(const TestOberflaeche&) = delete;

    // Answers of the next message boxes; without one the default button's.
    TestOberflaeche& antworte(int antwort) {
        antworten.push_back(antwort);
        return *this;
    }

    std::deque<int> antworten;
    std::vector<Eintrag> meldungen;
    std::vector<QString> hilfetexte;
    int mauszeiger = 0;

    // Whether a message starting with kopf was shown.
    bool gemeldet(const QString& kopf) const;

    int Meldung(const QString& text, int knoepfe, const QString& titel) override;
    void Hilfetext(const QString& text) override;
    void Mauszeiger(int z) override { mauszeiger = z; }

private:
    Oberflaeche* m_vorher;
};

// A temporary data folder that the active client state points at while the
// object lives. The destructor closes an open client and puts the state back.
class Testdatenverzeichnis {
public:
    Testdatenverzeichnis();
    ~Testdatenverzeichnis();
    Testdatenverzeichnis(const Testdatenverzeichnis&) = delete;
    Testdatenverzeichnis& operator=(const Testdatenverzeichnis&) = delete;

    bool gueltig() const { return m_dir.isValid(); }
    // The folder with a trailing "/".
    QString pfad() const;
    QString pfad(const QString& name) const { return pfad() + name; }
    // The path of client nummer's database file.
    QString mandantPfad(int16_t nummer) const;

    // Creates client nummer's database file (closed afterwards).
    bool mandantAnlegen(int16_t nummer, int16_t jahr = 2026, const QString& hauptwaehrung = QStringLiteral("EUR"),
                        int16_t nachkomma = 2, const QString& suchname = QString());
    // Makes client nummer the active one and opens its database as the
    // program does; false when the open failed.
    bool mandantOeffnen(int16_t nummer);
    // Closes the active client's database.
    bool mandantSchliessen();

private:
    QTemporaryDir m_dir;
    QString m_vorherVerzeichnis;
    QString m_vorherDateiname;
    int16_t m_vorherNummer;
};
