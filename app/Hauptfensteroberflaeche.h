#pragma once

#include "core/MandantAktivieren.h"
#include "core/Oberflaeche.h"

class MDIForm1;

// How the core reaches the screen while the main window exists: message
// boxes, the status-line text, the mouse pointer, the status bands, the
// menus following the direct link, and what the client activation shows
// (the client password, the login, the currency question, the client in
// the status band).
class Hauptfensteroberflaeche : public Oberflaeche, public Aktivierungsoberflaeche {
public:
    explicit Hauptfensteroberflaeche(MDIForm1& fenster) : m_fenster(fenster) {}
    int Meldung(const QString& text, int knoepfe, const QString& titel) override;
    void Hilfetext(const QString& text) override;
    void Mauszeiger(int zeiger) override;
    void Ereignisse() override;
    void StatusbandText(const QString& band, const QString& text) override;
    void MenueAnpassen() override;
    bool Anmelden() override;

    bool PasswortAbfragen(const QString& titel, const std::function<bool(const QString&)>& pruefen) override;
    bool Eingabe(const QString& text, const QString& titel, const QString& vorschlag, QString& antwort) override;
    void StatusfelderSetzen(const std::vector<Statusfeld>& felder) override;

private:
    MDIForm1& m_fenster;
};

// Installs both screens of the core for the life of the object.
class Hauptfensteranbindung {
public:
    explicit Hauptfensteranbindung(MDIForm1& fenster);
    ~Hauptfensteranbindung();
    Hauptfensteranbindung(const Hauptfensteranbindung&) = delete;
    Hauptfensteranbindung& operator=(const Hauptfensteranbindung&) = delete;

private:
    Hauptfensteroberflaeche m_oberflaeche;
    Oberflaeche* m_vorher;
    Aktivierungsoberflaeche* m_vorherAktivierung;
};
