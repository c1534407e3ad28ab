#include "app/Hauptfensteroberflaeche.h"

#include "app/MDIForm1.h"
#include "core/Mandant.h"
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
    if (!feld) return;
    feld->setCaption(text);
    b->Refresh();
}

void Hauptfensteroberflaeche::MenueAnpassen() { m_fenster.MenueDirektverbindungAnpassen(); }
