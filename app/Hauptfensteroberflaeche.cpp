/*
 * Carries out the core's requests for screen work by passing them to the ui functions and to
 * MDIForm1, whose bands and tools are looked up by name. Hauptfensteranbindung owns one such
 * object, registers it under both interfaces and keeps the pointers that were set before, so that
 * its destructor can put them back.
 */
#include "app/Hauptfensteroberflaeche.h"

#include <QLabel>

#include "app/MDIForm1.h"
#include "app/passwort.h"
#include "core/Optionen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"

int Hauptfensteroberflaeche::Meldung(const QString& text, int knoepfe, const QString& titel) {
    return ui::MsgBox(text, knoepfe, titel);
}

void Hauptfensteroberflaeche::Hilfetext(const QString& text) { m_fenster.Hilfe(text); }

void Hauptfensteroberflaeche::Mauszeiger(int zeiger) { ui::MousePointerSetzen(zeiger); }

void Hauptfensteroberflaeche::Ereignisse() { ui::DoEvents(); }

void Hauptfensteroberflaeche::StatusbandText(const QString& band, const QString& text) {
    // The band's first tool is its text panel; the text goes in unchanged.
    ui::Band* b = m_fenster.ActiveBar21->BandNamens(band);
    ui::Tool* feld = b ? b->ToolAt(0) : nullptr;
    // An unknown band leaves feld null as well, so past this line b is valid too.
    if (!feld) return;
    feld->setCaption(text);
    b->Refresh();
}

void Hauptfensteroberflaeche::MenueAnpassen() { m_fenster.MenueDirektverbindungAnpassen(); }

bool Hauptfensteroberflaeche::Anmelden() {
    BenutzerAnmeldungAusfuehren();
    return true;
}

bool Hauptfensteroberflaeche::PasswortAbfragen(const QString& titel,
                                               const std::function<bool(const QString&)>& pruefen) {
    // The leading :: selects the free function; without it the member would call itself.
    return ::PasswortAbfragen(titel, pruefen);
}

bool Hauptfensteroberflaeche::Eingabe(const QString& text, const QString& titel, const QString& vorschlag,
                                      QString& antwort) {
    // The input box cannot tell Cancel from an empty answer; both ask again.
    antwort = ui::InputBox(text, titel, vorschlag);
    return !antwort.isEmpty();
}

void Hauptfensteroberflaeche::StatusfelderSetzen(const std::vector<Statusfeld>& felder) {
    ui::Band* msb = m_fenster.ActiveBar21->BandNamens(QStringLiteral("msb"));
    if (!msb) return;
    // Picture1 only measures: the fields are as wide as their texts in the
    // toolbar font.
    m_fenster.Picture1->setFont(Optionen().SymbolleistenSchrift);
    for (const Statusfeld& f : felder) {
        ui::Tool* t = msb->ToolNamens(f.werkzeug);
        // A field whose tool is absent is skipped; the remaining ones are still set.
        if (!t) continue;
        t->setCaption(f.text);
        // Without a tooltip in the field, the tool keeps the one it has.
        if (f.tooltip) t->setToolTipText(*f.tooltip);
    }
    msb->Refresh();
    m_fenster.ActiveBar21->RecalcLayout();
}

// Members initialise in declaration order, so m_oberflaeche is constructed before its address is
// handed out.
Hauptfensteranbindung::Hauptfensteranbindung(MDIForm1& fenster)
    : m_oberflaeche(fenster),
      m_vorher(OberflaecheSetzen(&m_oberflaeche)),
      m_vorherAktivierung(AktivierungsoberflaecheSetzen(&m_oberflaeche)) {}

// The body runs before the members are destroyed, so the core lets go of m_oberflaeche while it
// still exists.
Hauptfensteranbindung::~Hauptfensteranbindung() {
    AktivierungsoberflaecheSetzen(m_vorherAktivierung);
    OberflaecheSetzen(m_vorher);
}
