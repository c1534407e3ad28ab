// The booking mask's direction and calculation-mode sets: the direction
// buttons' captions and order, the reaction to a choice, focus colour and
// status help, Enter as Tab and the keys that choose the direction.

#include <QApplication>
#include <QRadioButton>

#include "core/Optionen.h"
#include "entry/Buchungsmaske.h"
#include "framework/Eingabefelder.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Captions of the side storing "0" (EA False) and of the side storing "-1".
const char* const Seiten[3][2] = {{"&Einnahme", "&Ausgabe"}, {"&Soll", "&Haben"}, {"+ &Zugang", "- &Abgang"}};

void hintergrundSetzen(QWidget* w, int32_t farbe) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::VbFarbe(ui::FarbeUebersetzen(farbe)));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

int element(int Index) { return Index == 0 ? 5 : 17; }

}  // namespace

int Buchungsmaske::EARichtungsknopf(bool Ausgabe) const {
    const int i = SSDBOptSet1[0]->indexVon(vb::Variant(Ausgabe));
    if (i >= 0) return i;
    return Ausgabe != Optionen().EASeitentausch ? 1 : 0;
}

void Buchungsmaske::EABeschriftungSetzen(bool Aktualisieren) {
    const ProgrammOptionen& o = Optionen();
    ui::Optionsgruppe* g = SSDBOptSet1[0];
    const int format = o.EAFormat == 1 || o.EAFormat == 2 ? o.EAFormat : 0;
    const QString null = QString::fromUtf8(Seiten[format][0]), minusEins = QString::fromUtf8(Seiten[format][1]);
    const bool geaendert = g->DataChanged();
    // Caption and code travel together: a button always names what it stores.
    if (o.EASeitentausch) {
        g->setOptionen({minusEins, null}, 2);
        g->setCodes(QStringLiteral("-1/0"));
    } else {
        g->setOptionen({null, minusEins}, 2);
        g->setCodes(QStringLiteral("0/-1"));
    }
    if (!Aktualisieren) return;
    try {
        const dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return;
        // The shown booking keeps its direction when the buttons swapped.
        g->setValue(EARichtungsknopf(vb::alsBool(rs.Wert("EA")).value_or(false)));
        g->setDataChanged(geaendert);
    } catch (const vb::Fehler&) {
    }
}

void Buchungsmaske::SSDBOptSet1_Click(int Index) {
    if (!Bearbeitung) return;
    if (Index == 0) {
        KontenbetraegeAnzeigen();
        SaldenAnzeigen(-1);
    } else {
        WaehrungsfelderSetzen();
    }
}

void Buchungsmaske::SSDBOptSet1_GotFocus(int Index) {
    ui::Optionsgruppe* g = SSDBOptSet1[static_cast<size_t>(Index)];
    EingabefeldAktiviert(g, vb::Variant(MaskenLayout[static_cast<size_t>(element(Index))].Hilfstext));
    hintergrundSetzen(g, MaskenLayoutAllgemein.Eingabehintergrund);
}

void Buchungsmaske::SSDBOptSet1_LostFocus(int Index) {
    hintergrundSetzen(SSDBOptSet1[static_cast<size_t>(Index)], MaskenLayout[static_cast<size_t>(element(Index))].Hintergrundfarbe);
}

void Buchungsmaske::SSDBOptSet1_KeyPress(int Index, int& KeyAscii) {
    if (KeyAscii != 13) return;
    KeyAscii = 0;
    // On as Tab goes from the set as a whole, not to its next button.
    ui::Optionsgruppe* g = SSDBOptSet1[static_cast<size_t>(Index)];
    QWidget* von = QApplication::focusWidget();
    if (!von || !g->isAncestorOf(von)) von = g->Option(g->Anzahl() - 1);
    if (!von) return;
    QWidget* letzter = von;
    for (QWidget* w = von->nextInFocusChain(); w && w != von && g->isAncestorOf(w); w = w->nextInFocusChain()) letzter = w;
    ui::FokusWeiter(letzter);
}

void Buchungsmaske::SSDBOptSet1_KeyUp(int Index, int& KeyCode, int Shift) {
    (void)Shift;
    if (!Bearbeitung || Index != 0) return;
    bool ausgabe = false;
    switch (KeyCode) {
    case 69:   // E
    case 107:  // +
    case 83:   // S
        ausgabe = false;
        break;
    case 65:   // A
    case 109:  // -
    case 72:   // H
        ausgabe = true;
        break;
    default:
        return;
    }
    // The letters mean the stored direction, whatever the buttons show.
    // Through the set's event, as a click on the button would.
    SSDBOptSet1[0]->setValue(EARichtungsknopf(ausgabe));
    SSDBOptSet1[0]->Click(0);
}
