// The booking mask's designer: in design mode every shown element gets a
// sizing frame that the user drags and sizes with the mouse or moves and
// sizes with the arrow keys; leaving it stores the frames as the user
// layout or puts every element back. Also F1 of the mask.

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Einstellungen.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "entry/Buchungsmaske.h"
#include "entry/MaskenlayoutText.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Groessenrahmen.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"

namespace {

const QString Abschnitt = QStringLiteral("BuchungsmaskeV9");

QString gestaltungshinweis() {
    return QStringList{QStringLiteral("Die Maskengestaltung wurde eingeschaltet!"),
                       QString(),
                       QStringLiteral("Sie können jetzt jedes Element mit der Maus verschieben"),
                       QStringLiteral("oder in der Größe verändern. Dazu benutzen Sie die jeweiligen"),
                       QStringLiteral("Feldumrandungen und ziehen diese an die gewünschte Stelle"),
                       QStringLiteral("oder auf die gewünschte Größe."),
                       QString(),
                       QStringLiteral("Alternativ können Sie auf das Maskenelement klicken und dann"),
                       QStringLiteral("per Pfeiltasten die Position verschieben.")}
        .join(QChar(13));
}

// The remainder towards the grid line below, also left of or above the
// container's origin.
long rasterRest(double p, long raster) {
    const long r = std::lround(p) % raster;
    return r < 0 ? r + raster : r;
}

// Every frame from the highest index down lets go of its element and goes;
// the template stays. Deleted later: a frame's own event may have led here.
void rahmenEntladen(std::vector<ui::Groessenrahmen*>& rahmen) {
    for (size_t i = rahmen.size(); i-- > 1;) {
        if (ui::Groessenrahmen* f = rahmen[i]) {
            f->setFenster(nullptr);
            f->hide();
            f->deleteLater();
        }
    }
    rahmen.resize(std::min<size_t>(rahmen.size(), 1));
}

}  // namespace

void Buchungsmaske::MaskengestaltungUmschalten() {
    if (Gestaltungsmodus) {
        MaskenlayoutSpeichern(false);
        Maskenform = Benutzermaske;
    } else {
        MaskengestaltungEinschalten();
    }
}

void Buchungsmaske::MaskengestaltungEinschalten() {
    // Frames loaded: a design is running already.
    if (MhStretch1.size() > 1) return;
    Gestaltungsmodus = true;
    MaskenlayoutAnwenden(true, true);
    RahmenElemente.fill(0);
    int16_t anzahl = 0;
    // The elements keep their places while the window is resized.
    ElasticOne1->setAutoSizeChildren(0);
    if (MhStretch1.empty()) {
        auto* vorlage = new ui::Groessenrahmen(ElasticOne1, 0);
        vorlage->hide();
        MhStretch1.push_back(vorlage);
    }
    for (int e = 1; e <= MaskenElementAnzahl; ++e) {
        QWidget* w = Maskenelement(e);
        if (w && !w->isHidden()) GestaltungsrahmenHinzufuegen(anzahl, w, e);
    }
    if (!GestaltungshinweisGezeigt) {
        Meldung(gestaltungshinweis(), knopf::vbOKOnly);
        GestaltungshinweisGezeigt = true;
    }
}

void Buchungsmaske::GestaltungsrahmenHinzufuegen(int16_t& Anzahl, QWidget* Fenster, int Element) {
    if (!Fenster || Anzahl >= MaskenElementAnzahl) return;
    ++Anzahl;
    // Frame and element share one container, so one set of coordinates.
    auto* rahmen = new ui::Groessenrahmen(Fenster->parentWidget(), Anzahl);
    rahmen->GotFocus = [this](int i) { MhStretch1_GotFocus(i); };
    rahmen->Resize = [this](int i) { MhStretch1_Resize(i); };
    if (MhStretch1.size() <= static_cast<size_t>(Anzahl)) MhStretch1.resize(static_cast<size_t>(Anzahl) + 1, nullptr);
    MhStretch1[static_cast<size_t>(Anzahl)] = rahmen;
    rahmen->setFenster(Fenster);
    rahmen->show();
    RahmenElemente[static_cast<size_t>(Anzahl)] = static_cast<int16_t>(Element);
}

void Buchungsmaske::MhStretch1_GotFocus(int Index) { AktuellerRahmen = static_cast<int16_t>(Index); }

// The frame keeps the focus: it leaves the arrow keys to the window.
void Buchungsmaske::MhStretch1_Resize(int Index) {
    if (Gestaltungsmodus) AktuellerRahmen = static_cast<int16_t>(Index);
}

void Buchungsmaske::ElementAnRahmenAusrichten() {
    if (AktuellerRahmen < 1 || static_cast<size_t>(AktuellerRahmen) >= MhStretch1.size()) return;
    ui::Groessenrahmen* rahmen = MhStretch1[static_cast<size_t>(AktuellerRahmen)];
    if (!rahmen) return;
    QWidget* w = rahmen->Fenster();
    if (!w || !isAncestorOf(w)) return;
    rahmen->FensterAusrichten();
    QApplication::processEvents();
}

void Buchungsmaske::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        return;
    }
    if (!Gestaltungsmodus || AktuellerRahmen < 1 || static_cast<size_t>(AktuellerRahmen) >= MhStretch1.size()) return;
    if (KeyCode < ui::vbKeyLeft || KeyCode > ui::vbKeyDown) return;
    ui::Groessenrahmen* f = MhStretch1[static_cast<size_t>(AktuellerRahmen)];
    if (!f) return;
    auto* c = qobject_cast<ui::ElastischesFeld*>(f->parentWidget());
    const bool umschalt = Shift & 1, strg = Shift & 2, alt = Shift & 4;
    const bool waagrecht = KeyCode == ui::vbKeyLeft || KeyCode == ui::vbKeyRight;
    const bool vorwaerts = KeyCode == ui::vbKeyRight || KeyCode == ui::vbKeyDown;
    if (alt && !umschalt && !strg) {
        // Sized by one twip; the place stays.
        const double d = vorwaerts ? 1 : -1;
        if (waagrecht)
            f->setWidth(std::max(1.0, f->Width() + d));
        else
            f->setHeight(std::max(1.0, f->Height() + d));
    } else {
        const long raster = umschalt ? 10 : strg ? 100 : 1;
        if (c) c->setAutoSizeChildren(0);
        const double p = waagrecht ? f->Left() : f->Top();
        double neu = vorwaerts ? p + raster : p - raster;
        // Off the grid the step goes to the next grid line in its direction.
        if (raster > 1) {
            const long r = rasterRest(p, raster);
            if (r != 0) neu = vorwaerts ? p + double(raster - r) : p - double(r);
        }
        if (waagrecht)
            f->setLeft(neu);
        else
            f->setTop(neu);
    }
    ElementAnRahmenAusrichten();
    if (c) c->update();
    // The key moved the frame; the focused control does not see it.
    KeyCode = 0;
}

void Buchungsmaske::MaskenlayoutSpeichern(bool NurSchreiben) {
    if (!NurSchreiben) {
        const double W = ui::PixelZuTwipsX(ElasticOne1->width()), H = ui::PixelZuTwipsY(ElasticOne1->height());
        for (size_t i = MhStretch1.size(); i-- > 1;) {
            ui::Groessenrahmen* f = MhStretch1[i];
            if (!f) continue;
            const int e = RahmenElemente[i];
            // A container without size keeps the element's record as it was.
            if (e >= 1 && e <= MaskenElementAnzahl && W > 0 && H > 0) {
                MaskenFeldLayout& l = MaskenLayout[static_cast<size_t>(e)];
                l.Links = static_cast<float>(f->Left() * 100 / W);
                l.Oben = static_cast<float>(f->Top() * 100 / H);
                l.Breite = static_cast<float>(f->Width() * 100 / W);
                l.Hoehe = static_cast<float>(f->Height() * 100 / H);
            }
        }
        rahmenEntladen(MhStretch1);
        ElasticOne1->setAutoSizeChildren(7);
        ElasticOne1->update();
        QApplication::processEvents();
    }
    bool geschrieben = true;
    for (int e = 1; e <= MaskenElementAnzahl; ++e)
        geschrieben &= IniSchreiben({}, Abschnitt, MaskenelementSchluessel(e),
                                    vb::Variant(MaskenelementText(MaskenLayout[static_cast<size_t>(e)])));
    geschrieben &= IniSchreiben({}, Abschnitt, QStringLiteral("Allgemein"), vb::Variant(MaskenAllgemeinText(MaskenLayoutAllgemein)));
    Gestaltungsmodus = false;
    // The design stays on the screen and in memory; only the file did not take it.
    if (!geschrieben)
        Meldung(QStringLiteral("Die Benutzermaske konnte nicht gespeichert werden!\r\rDie Datei ") + IniDateipfad() +
                    QStringLiteral(" lässt sich nicht beschreiben."),
                knopf::vbOKOnly | knopf::vbExclamation);
}

void Buchungsmaske::MaskengestaltungOhneSpeichern() {
    rahmenEntladen(MhStretch1);
    MaskenlayoutAnwenden(true, true);
    Gestaltungsmodus = false;
    dao::Recordset rs = Data1->Recordset();
    try {
        if (rs.istOffen() && !(rs.Bof() && rs.Eof())) Data1->Move(0);
    } catch (const vb::Fehler&) {
    }
}
