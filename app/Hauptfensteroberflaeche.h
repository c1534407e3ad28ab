#pragma once

#include "core/Oberflaeche.h"

class MDIForm1;

// How the core reaches the screen while the main window exists: message
// boxes, the status-line text, the mouse pointer, the status bands, and
// the menus following the direct link.
class Hauptfensteroberflaeche : public Oberflaeche {
public:
    explicit Hauptfensteroberflaeche(MDIForm1& fenster) : m_fenster(fenster) {}
    int Meldung(const QString& text, int knoepfe, const QString& titel) override;
    void Hilfetext(const QString& text) override;
    void Mauszeiger(int zeiger) override;
    void Ereignisse() override;
    void StatusbandText(const QString& band, const QString& text) override;
    void MenueAnpassen() override;

private:
    MDIForm1& m_fenster;
};
