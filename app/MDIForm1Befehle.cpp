// The command dispatcher: every tool of the main toolbar control runs the
// command of its name, after the guard of the command table.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/Befehlstabelle.h"
#include "app/Datensicherung.h"
#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "app/about.h"
#include "button/QXXPButton.h"
#include "core/Fensterhilfen.h"
#include "core/Optionen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Hilfeanzeige.h"

namespace {

// Text fields of the command table may be null; they become an empty QString here.
QString u(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

void MDIForm1::BefehlEintragen(const QString& name, Befehl befehl) {
    // A second entry under the same name replaces the first. The layout is computed again because
    // the handler can change whether the tool is enabled.
    m_befehle[name] = std::move(befehl);
    ActiveBar21->RecalcLayout();
}

void MDIForm1::BefehlAustragen(const QString& name) {
    m_befehle.erase(name);
    ActiveBar21->RecalcLayout();
}

// Handles a click in a fixed order: permission, guard, then a single handler, and last the signal.
// A refusal by the permission or the guard ends the click without the signal.
void MDIForm1::ActiveBar21_ToolClick(ui::Tool& tool) {
    const QString name = tool.Name();
    if (!BefehlErlaubt(name)) {
        // Backup and restore without their library: say why rather than nothing.
        const Befehlszeile* z = BefehlSuchen(name);
        // The message appears only when the missing library is the reason. If the direct link
        // refuses the command, the click ends silently.
        if (z && z->teil && u(z->teil) == QLatin1String("Sichern") && !ProgrammteilVorhanden(u(z->teil)) &&
            !(Direktverbindung() && UnterDirektverbindungGesperrt(name)))
            SicherungFehltMelden(name == QLatin1String("OptionenDatensicherung"));
        return;
    }
    const Befehlszeile* zeile = BefehlSuchen(name);
    // The guard also stands before handlers given through BefehlEintragen. A command that has such
    // a handler but no table line runs unguarded.
    if (zeile && !wacheErfuellt(*zeile)) return;
    if (auto it = m_befehle.find(name); it != m_befehle.end()) {
        // Erasing or replacing the map entry would destroy the function while it runs, hence the
        // copy.
        Befehl befehl = it->second;  // the command may replace the table
        befehl(tool);
    } else if (zeile) {
        befehlAusfuehren(*zeile, tool);
    }
    emit BefehlGewaehlt(name);
}

// Decides whether the command may start, asking the user where the guard calls for it.
// InDerRoutine passes here just as Keine does. SchliessenFrei hands over -1, a negative right, so
// that only the open windows matter.
bool MDIForm1::wacheErfuellt(const Befehlszeile& z) {
    switch (z.wache) {
    case Wache::Keine:
    case Wache::InDerRoutine: return true;
    case Wache::Recht: return RechtPruefen(z.recht);
    case Wache::Schliessen: return AlleFensterSchliessen(z.recht);
    case Wache::SchliessenFrei: return AlleFensterSchliessen(-1);
    }
    // Reached only by a value outside the listed guards, which then refuses the command.
    return false;
}

void MDIForm1::dialogAufrufen(const QString& teil, int16_t argument) {
    // Without a registered routine the call does nothing.
    if (Programmroutine r = ProgrammroutineVon(teil)) r(argument);
}

// Carries out the table's effect for a command that has passed permission and guard. Window
// effects get their window from the factory registered for the part, and without a factory nothing
// opens.
void MDIForm1::befehlAusfuehren(const Befehlszeile& z, ui::Tool& tool) {
    const QString teil = u(z.teil);
    switch (z.wirkung) {
    case Wirkung::Einzelfenster:
        // The empty caption part lets the name alone decide, so an open window is brought forward
        // before a new one is made.
        if (!FensterAnzeigen(teil, QString())) {
            if (Fensterfabrik f = FensterfabrikVon(teil)) ArbeitsfensterZeigen(f(0));
        }
        break;
    case Wirkung::Einzelinstanz:
    case Wirkung::NeuesFenster:
        // These two kinds go straight to the factory, without looking for an open window first.
        if (Fensterfabrik f = FensterfabrikVon(teil)) ArbeitsfensterZeigen(f(z.argument));
        break;
    case Wirkung::Stammdaten: StammdatenLaden(z.argument, u(z.titelteil), z.recht); break;
    case Wirkung::Stammtabellen: StammTabellenLaden(z.argument, z.recht, u(z.titelteil)); break;
    case Wirkung::Kontoblatt:
        // Here the caption part counts too, so a window of the same name with another caption does
        // not stop a new one.
        if (!FensterAnzeigen(teil, u(z.titelteil))) {
            if (Fensterfabrik f = FensterfabrikVon(teil)) ArbeitsfensterZeigen(f(z.argument));
        }
        break;
    case Wirkung::Dialog: dialogAufrufen(teil, z.argument); break;
    case Wirkung::Eigen:
        // The lookup goes by the name of the tool, so the keys in eigeneBefehleEintragen have to
        // match the tool names letter for letter.
        if (auto it = m_eigene.find(tool.Name()); it != m_eigene.end()) {
            Befehl befehl = it->second;
            befehl(tool);
        }
        break;
    }
}

bool MDIForm1::BefehlErlaubt(const QString& name) const {
    // Hiding is not enough: a shortcut or another placement of the command
    // would still reach it.
    if (Direktverbindung() && UnterDirektverbindungGesperrt(name)) return false;
    // A handler from outside is enough on its own, without a table line or a program part. It
    // comes after the link test, so it cannot lift that refusal.
    if (m_befehle.find(name) != m_befehle.end()) return true;
    const Befehlszeile* z = BefehlSuchen(name);
    if (!z) return false;
    // A line without a part skips this test. For the kind Eigen, the main window must also have a
    // handler of its own.
    if (z->teil && !ProgrammteilVorhanden(u(z->teil))) return false;
    if (z->wirkung == Wirkung::Eigen) return m_eigene.find(name) != m_eigene.end();
    return true;
}

// Arranges the working windows: 0 cascades them, 1 stacks them one below the other, 2 puts them
// side by side and 3 lines up the minimised ones. Other values do nothing.
void MDIForm1::fensterAnordnen(int art) {
    const QList<QMdiSubWindow*> fenster = m_bereich->subWindowList();
    switch (art) {
    case 0: m_bereich->cascadeSubWindows(); break;
    case 1:
    case 2: {
        QList<QMdiSubWindow*> offen;
        for (QMdiSubWindow* w : fenster) {
            // Minimised and hidden windows take no share of the area. If no others exist, the
            // return below also avoids a division by zero.
            if (!w->isMinimized() && w->isVisible()) offen << w;
        }
        if (offen.isEmpty()) return;
        const QRect r = m_bereich->viewport()->rect();
        const int n = int(offen.size());
        for (int i = 0; i < n; ++i) {
            // Takes a maximised window back to its normal state before it gets its share.
            offen[i]->showNormal();
            if (art == 1) {
                // Each height is the difference of two rounded edges, so the remainder is spread
                // without gaps. A height of 100 for three windows gives the tops 0, 33 and 66 and
                // the heights 33, 33 and 34.
                offen[i]->setGeometry(0, r.height() * i / n, r.width(), r.height() * (i + 1) / n - r.height() * i / n);
            } else {
                // The same division, applied to the width.
                offen[i]->setGeometry(r.width() * i / n, 0, r.width() * (i + 1) / n - r.width() * i / n, r.height());
            }
        }
        break;
    }
    case 3: {
        // Minimised windows in a row along the foot of the area.
        int x = 0;
        const QRect r = m_bereich->viewport()->rect();
        for (QMdiSubWindow* w : fenster) {
            if (!w->isMinimized()) continue;
            w->move(x, r.height() - w->height());
            x += w->width();
        }
        break;
    }
    default: break;
    }
}


// Fills the table of commands the main window carries out itself. ToolClick reaches them only
// through a table line of the kind Eigen, and a handler from BefehlEintragen under the same name
// goes first. A new command therefore needs both its table line and its entry here.
void MDIForm1::eigeneBefehleEintragen() {
    auto& b = m_eigene;
    // The closing goes through ui::Nachher because the click handler still emits its signal on
    // this window after the command returns.
    b[QStringLiteral("Ende")] = [this](ui::Tool&) { ui::Nachher(this, [this] { close(); }); };
    b[QStringLiteral("miÜberlappend")] = [this](ui::Tool&) { fensterAnordnen(0); };
    b[QStringLiteral("miUntereinander")] = [this](ui::Tool&) { fensterAnordnen(1); };
    b[QStringLiteral("miNebeneinander")] = [this](ui::Tool&) { fensterAnordnen(2); };
    b[QStringLiteral("miSymboleanordnen")] = [this](ui::Tool&) { fensterAnordnen(3); };
    b[QStringLiteral("miAlleschließen")] = [](ui::Tool&) { AlleWeiterenFensterEntladen(); };
    b[QStringLiteral("Nächstes Fenster")] = [this](ui::Tool&) {
        // Without an active working window the command does nothing.
        if (QMdiSubWindow* aktiv = m_bereich->activeSubWindow()) NaechstesFensterAktivieren(aktiv->widget());
    };
    b[QStringLiteral("Hilfethemen")] = [this](ui::Tool&) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeInhalt, 0);
    };
    b[QStringLiteral("SucheninderHilfe")] = [this](ui::Tool&) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeIndex, 0);
    };
    b[QStringLiteral("Direkthilfe")] = [this](ui::Tool&) { ActiveBar21->setWhatsThisModus(true); };
    b[QStringLiteral("Schriftart")] = [this](ui::Tool&) { SchriftartWaehlen(); };
    b[QStringLiteral("Infoüber")] = [this](ui::Tool&) {
        about fenster(this);
        fenster.Command1[0]->setVisible(true);
        fenster.ZeigenModal();
    };
    b[QStringLiteral("OptionenMenuanpassen")] = [this](ui::Tool&) { ActiveBar21->Anpassen(); };
    b[QStringLiteral("OptionenMenupersonalisiert")] = [this](ui::Tool& t) {
        ActiveBar21->setPersonalisierteMenues(!ActiveBar21->PersonalisierteMenues());
        // The check mark is read back from the control after the switch, so the two agree.
        t.setChecked(ActiveBar21->PersonalisierteMenues());
        ActiveBar21->RecalcLayout();
    };
    // Shared by both size commands. All marks of the band are cleared before the clicked tool gets
    // its own, so the marks behave like a choice of one.
    auto groesse = [this](ui::Tool& t) {
        if (ui::Band* band = ActiveBar21->BandNamens(QStringLiteral("mpAnpassenGröße"))) {
            for (int i = 0; i < band->ToolAnzahl(); ++i) band->ToolAt(i)->setChecked(false);
        }
        t.setChecked(true);
        // The option is stored before the toolbar is drawn again. True limits that call to the
        // look and leaves the other texts and the help shortcut alone.
        Optionen().IconHauptToolbarKlein = t.Name() == QLatin1String("mpklein");
        ToolbarGrundeinstellung(true);
    };
    b[QStringLiteral("mpklein")] = groesse;
    b[QStringLiteral("mpgross")] = groesse;
    auto textanzeige = [this](ui::Tool& t) {
        if (ui::Band* band = ActiveBar21->BandNamens(QStringLiteral("mpAnpassenText"))) {
            for (int i = 0; i < band->ToolAnzahl(); ++i) band->ToolAt(i)->setChecked(false);
        }
        t.setChecked(true);
        // The position comes from the tool's ID: 1102 gives 2, and IDs outside 1100 to 1104 end at
        // 0 or 4. Whoever changes the IDs must change this line as well.
        const int16_t wert = int16_t(std::clamp(t.ID() - 1100, 0, 4));
        Optionen().IconHauptToolbarTextanzeige = wert;
        for (int i = 0; i < ActiveBar21->BandAnzahl(); ++i) {
            ui::Band* band = ActiveBar21->BandAt(i);
            // Only toolbar bands follow the setting; menus and other bands keep their style.
            if (band->Type() != ui::Bandart::Symbolleiste) continue;
            for (int j = 0; j < band->ToolAnzahl(); ++j) {
                band->ToolAt(j)->setCaptionPosition(wert);
                // Position 0 means the picture alone; the other values show picture and text.
                band->ToolAt(j)->setStyle(wert == 0 ? ui::StilNurBild : ui::StilBildUndText);
            }
        }
        ActiveBar21->RecalcLayout();
    };
    for (const char* n : {"mpTextaus", "mpTextlinks", "mpTextrechts", "mpTextoben", "mpTextunten"}) {
        b[QString::fromUtf8(n)] = textanzeige;
    }
    b[QStringLiteral("mTextanpassen")] = [this](ui::Tool&) {
        QStringList namen, texte;
        for (int i = 0; i < ActiveBar21->BandAnzahl(); ++i) {
            ui::Band* band = ActiveBar21->BandAt(i);
            if (band->Type() != ui::Bandart::Symbolleiste) continue;
            // Both lists grow together, so a position in the menu text is also the position of the
            // band's name.
            namen << band->Name();
            texte << QStringLiteral("Name der Funktionsleiste: ") + band->Caption();
        }
        if (namen.isEmpty()) return;
        QString gewaehlt = namen.first();
        // With a single toolbar there is nothing to ask, and it is taken directly.
        if (namen.size() > 1) {
            const int wahl = PopupAuswahl(texte, false, nullptr, QStringLiteral("Welche Symbolleiste ändern"), 0, 0);
            if (wahl < 1) return;
            // PopupAuswahl counts from 1, so choice 2 is the name at index 1. Anything below 1
            // means that nothing was chosen and ended the command above.
            gewaehlt = namen.value(wahl - 1);
        }
        ui::Band* band = ActiveBar21->BandNamens(gewaehlt);
        Bandroutine dialog = BandroutineVon(QStringLiteral("TexteSymbolleiste"));
        // Without a registered dialog routine, or if the band is not found under its name, nothing
        // changes.
        if (!band || !dialog) return;
        dialog(*band);
        ActiveBar21->RecalcLayout();
    };
    wartungsbefehleEintragen();
}
