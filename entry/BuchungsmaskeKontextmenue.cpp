// The booking mask's pop-up menu: the main commands of its toolbar, the
// toolbar itself, the search, the save field, the designer and the layouts.
// Built from the state of the moment each time it opens; entries are
// "caption;icon;disabled;checked", an empty one a separator line.

#include <QStringList>

#include "core/Oberflaeche.h"
#include "entry/Buchungsmaske.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Maskenlayout.h"
#include "framework/Suche.h"
#include "framework/clsTDBCombo.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"

namespace {

// Builds the pop-up menu as a list of text entries, shows it and acts on the position that comes
// back. While a booking is being edited there is only a short menu to save or cancel; otherwise
// the full one appears, its disabled and checked marks taken from the toolbar, the journal and the
// current layout. Most commands are passed to WerkzeugAusfuehren under the tool's name, while
// search reset, toolbar, save field and layouts are handled here. Separators count as positions,
// so the entry list and the case numbers must be changed together.
QString aus(bool gesperrt) { return gesperrt ? QStringLiteral("1") : QString(); }

}  // namespace

void Buchungsmaske::KontextmenueZeigen() {
    // The menu is shown through a replaceable function; where none is set, nothing happens.
    if (!PopupAuswahlZeigen) return;
    QStringList e;
    if (Bearbeitung) {
        e << QStringLiteral("Buchung speichern;Neu") << QStringLiteral("Eingabe abbrechen ohne speichern;Schließen") << QString()
          << QStringLiteral("Zurück;Ende");
        // Save is position 1 and cancel position 2. Position 4, after the separator, needs no
        // branch, since going back just closes the menu.
        const int16_t wahl = PopupAuswahlZeigen(e, true, this, QString(), 0, 0);
        if (wahl == 1) WerkzeugAusfuehren(QStringLiteral("Neu"));
        if (wahl == 2) WerkzeugAusfuehren(QStringLiteral("Schließen"));
        return;
    }
    // Taken once before the menu opens, so the caption at position 15 and the action behind it
    // rest on the same state.
    const bool gestaltung = Gestaltungsmodus;
    const ui::Tool* druck = werkzeug(QStringLiteral("Belegdruck"));
    const ui::Tool* korrektur = werkzeug(QStringLiteral("Korrektur"));
    const ui::Tool* aendern = werkzeug(QStringLiteral("Ändern"));
    ui::Band* band = ActiveBar21 ? ActiveBar21->BandNamens(QStringLiteral("mitb")) : nullptr;
    // A tool that cannot be found counts as disabled, so its entry is greyed rather than failing
    // on a null pointer. The delete entry also needs a booking in the journal and depends on the
    // Korrektur tool being visible, because that is the tool it runs.
    e << QStringLiteral("Belegdruck;Drucken;") + aus(!druck || !druck->Enabled()) << QString()
      << QStringLiteral("Suchmenü aufrufen;Suchen") << QStringLiteral("Suche ausschalten")
      << QStringLiteral("Symbolleiste ausblenden;;;") + aus(band && !band->Visible())
      << QStringLiteral("Buchungsoptionen;Optionen") << QString()
      << QStringLiteral("Buchung löschen;Löschen;") + aus(!JournalHatBuchungen() || !korrektur || !korrektur->Visible())
      << QStringLiteral("Neue Buchung erstellen;Neu")
      << QStringLiteral("Buchung ändern;Ändern;") + aus(!aendern || !aendern->Enabled())
      << QStringLiteral("Historie;Historie;") << QString()
      << QStringLiteral("Speicherfeld: ") + (Speicherfeld.isEmpty() ? QStringLiteral("Nicht eingestellt") : Speicherfeld)
      << QStringLiteral("Maskengestaltung: ") +
             (gestaltung ? QStringLiteral("Ausschalten und speichern") : QStringLiteral("Einschalten")) +
             QStringLiteral(";Gestalten");
    // Position 15 has two meanings: leaving the design without saving while designing, otherwise
    // the user's own layout. Positions 16 to 19 exist only outside design mode.
    if (gestaltung) {
        e << QStringLiteral("Maskengestaltung: Ausschalten ohne speichern");
    } else {
        e << QStringLiteral("Benutzermaske;;;") + aus(Maskenform == -1);
        // Captions count from 1, Maskenform from 0: with Maskenform 1 the entry Standardmaske2 is
        // ticked. The user layout is -1.
        for (int n = 1; n <= 4; ++n)
            e << QStringLiteral("Standardmaske") + QString::number(n) + QStringLiteral(";;;") + aus(Maskenform == n - 1);
    }
    const int16_t wahl = PopupAuswahlZeigen(e, true, this, QString(), 0, 0);
    // The layout chosen is shown on the booking as it is stored.
    const auto layoutZeigen = [this](int16_t form) {
        // Maskenform is set first because the layout defaults are loaded by its value, and only
        // then is the layout applied to the controls.
        Maskenform = form;
        MaskenlayoutVorgeben(Maskenform);
        MaskenlayoutAnwenden(true, true);
    };
    const auto neuAnzeigen = [this] {
        // A move by zero keeps the position and has the current booking shown again in the new
        // layout. An empty journal has no record to move on, so it is skipped.
        if (JournalHatBuchungen()) Data1->Move(0);
    };
    try {
        switch (wahl) {
        case 1: WerkzeugAusfuehren(QStringLiteral("Belegdruck")); break;
        case 3: WerkzeugAusfuehren(QStringLiteral("Suchen")); break;
        case 4:
            // Both the search entries and the condition built from them are emptied before the
            // journal is reloaded; otherwise it would come back still filtered.
            SuchkriterienLoeschen(Suchangaben);
            Suchbedingung.clear();
            JournalLaden();
            break;
        case 5:
            if (band) {
                band->setVisible(!band->Visible());
                ActiveBar21->RecalcLayout();
            }
            break;
        case 6: WerkzeugAusfuehren(QStringLiteral("Optionen")); break;
        case 8: WerkzeugAusfuehren(QStringLiteral("Korrektur")); break;
        case 9: WerkzeugAusfuehren(QStringLiteral("Neu")); break;
        case 10: WerkzeugAusfuehren(QStringLiteral("Ändern")); break;
        case 11: WerkzeugAusfuehren(QStringLiteral("Historie")); break;
        case 13:
            // The choice comes first, as the account lists are then given the resulting
            // Speicherfeld. Lists not yet set up need no update, because SuchlistenEinrichten
            // passes the field in when it builds them.
            SpeicherfeldAuswahl(Data1->Recordset(), Speicherfeld);
            // Colours and help texts of the account lists stay as they are.
            if (SuchlistenEingerichtet)
                for (auto& c : KontenCombos)
                    if (c) c->theComboNeuesSpeicherfeld(Speicherfeld, 0, 0, QString());
            break;
        case 14:
            // Off saves the design and makes it the layout in use.
            MaskengestaltungUmschalten();
            break;
        case 15:
            if (gestaltung) {
                MaskengestaltungOhneSpeichern();
                break;
            }
            layoutZeigen(-1);
            // Maskenform was just set to -1, so a 0 here means the layout calls fell back for want
            // of a saved user layout. After the message, standard layout 1, which is form 0, is
            // applied explicitly.
            if (Maskenform == 0) {
                Meldung(QStringList{QStringLiteral("Es ist noch keine Definition für eine Benutzermaske vorhanden!"), QString(),
                                    QStringLiteral("Sie müssen zuerst die Maskengestaltung einschalten und dann"),
                                    QStringLiteral("die Maske speichern. Erst dann kann auf eine Benutzermaske"),
                                    QStringLiteral("umgeschaltet werden."), QString(),
                                    QStringLiteral("Es wird daher jetzt die Standardmaske 1 wieder eingestellt.")}
                            .join(QChar(13)),
                        knopf::vbOKOnly);
                layoutZeigen(0);
            }
            neuAnzeigen();
            break;
        case 16:
        case 17:
        case 18:
        case 19:
            if (gestaltung) break;
            // Position 16 is form 0, so choosing Standardmaske3 at position 18 gives form 2.
            // Inserting a menu entry further up shifts this offset too.
            layoutZeigen(int16_t(wahl - 16));
            neuAnzeigen();
            break;
        // Reached by the separators at 2, 7 and 12 and by a menu closed without a choice.
        default: break;
        }
    } catch (const vb::Fehler&) {
        // A failing step leaves the mask as it was.
    }
}
