/*
 * Lets tests run the core without a real screen and without touching the state they found. One
 * object stands in for the screen, records messages and answers them from a queue; the other
 * redirects the active client state to a temporary folder. Both save what was there on
 * construction and put it back on destruction, so nested objects must end in reverse order.
 */
#include "core/Testumgebung.h"

#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"

TestOberflaeche::TestOberflaeche() : m_vorher(OberflaecheSetzen(this)) {}

TestOberflaeche::~TestOberflaeche() { OberflaecheSetzen(m_vorher); }

bool TestOberflaeche::gemeldet(const QString& kopf) const {
    for (const Eintrag& e : meldungen)
        if (e.text.startsWith(kopf)) return true;
    return false;
}

int TestOberflaeche::Meldung(const QString& text, int knoepfe, const QString& titel) {
    int antwort = Vorgabeantwort(knoepfe);
    // Scripted answers are used up in the order given; the answer that was returned is recorded
    // with the message.
    if (!antworten.empty()) {
        antwort = antworten.front();
        antworten.pop_front();
    }
    meldungen.push_back({text, knoepfe, titel, antwort});
    return antwort;
}

void TestOberflaeche::Hilfetext(const QString& text) { hilfetexte.push_back(text); }

Testdatenverzeichnis::Testdatenverzeichnis() {
    MandantZustand& m = AktiverMandant();
    m_vorherVerzeichnis = m.Datenverzeichnis;
    m_vorherDateiname = m.MandantDateiname;
    m_vorherNummer = m.AktiveMandantNr;
    if (!m.Arbeitsbereich.kern()) m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    m.Datenverzeichnis = pfad();
}

Testdatenverzeichnis::~Testdatenverzeichnis() {
    MandantZustand& m = AktiverMandant();
    if (m.MandantDatenbank.kern() || m.DirektDatenbank.kern()) {
        // A recorder of its own takes the messages of the closing, so they neither reach the
        // test's screen nor use up its scripted answers.
        TestOberflaeche still;
        MandantSchliessen();
    }
    MandantZustandErneuern();
    // Restored after the reset above, so that the saved values are the ones that remain.
    m.Datenverzeichnis = m_vorherVerzeichnis;
    m.MandantDateiname = m_vorherDateiname;
    m.AktiveMandantNr = m_vorherNummer;
}

QString Testdatenverzeichnis::pfad() const { return m_dir.path() + u'/'; }

QString Testdatenverzeichnis::mandantPfad(int16_t nummer) const { return pfad(MandantDateiname(nummer)); }

bool Testdatenverzeichnis::mandantAnlegen(int16_t nummer, int16_t jahr, const QString& hauptwaehrung, int16_t nachkomma,
                                          const QString& suchname) {
    bool erfolg = false;
    MandantAnlegen(nummer, jahr, hauptwaehrung, nachkomma, erfolg, suchname);
    return erfolg;
}

bool Testdatenverzeichnis::mandantOeffnen(int16_t nummer) {
    MandantZustand& m = AktiverMandant();
    m.AktiveMandantNr = nummer;
    m.MandantDateiname = MandantDateiname(nummer);
    return MandantDatenbankOeffnen();
}

bool Testdatenverzeichnis::mandantSchliessen() { return MandantSchliessen(); }
