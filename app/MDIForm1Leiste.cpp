// The main toolbar's default look and the handlers of the toolbar controls'
// events other than the command click.
#include "app/Hauptfensterumgebung.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "app/MDIForm1.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"

namespace {

// The customise dialog's texts by number; 23 and 42 stay the control's.
const std::pair<int, const char*> Dialogtexte[] = {
    {0, "Anpassen"},
    {1, "Symbolleiste"},
    {2, "Neu"},
    {3, "Neue Symbolleiste anlegen"},
    {4, "Name der Symbolleiste"},
    {5, "Umbenennen"},
    {6, "Symbolleiste umbenennen"},
    {7, "Löschen"},
    {8, "Symbolleiste löschen"},
    {9, "Sind Sie sicher, dass Sie die Symbolleiste löschen wollen?"},
    {10, "Zurücksetzen"},
    {11, "Befehle"},
    {12, "Optionen"},
    {13, "Symbole vergrößern"},
    {14, "Quickinfo anzeigen"},
    {15, "Tastenkombinationen in Quickinfo anzeigen"},
    {16, "Menüanimation"},
    {17, "(Keine)"},
    {18, "Abwechselnd"},
    {19, "Entfalten"},
    {20, "Abrollen"},
    {21, "Tastatur..."},
    {22, "Schließen"},
    {24, "Abbruch"},
    {25, "Kategorien"},
    {26, "Befehle"},
    {27, "Neue Tastenkombination drücken"},
    {28, "Momentane Tastenkombination"},
    {29, "Zuweisen"},
    {30, "Entfernen"},
    {31, "Alle zurücksetzen"},
    {32, "Beschreibung"},
    {33, "Anpassen.."},
    {34, "Tastenkombinationen anpassen"},
    {35, "Menüs zeigen zuletzt verwendete Befehle zuerst an"},
    {36, "Nach kurzer Verzögerung vollständige Menüs anzeigen"},
    {37, "Zurücksetzen"},
    {38, "Weitere Optionen"},
    {39, "Personalisierte Menüs"},
    {40, "Befehlsbeschreibung"},
    {41, "Weitere Schaltflächen"},
    {43, "Strg+"},
    {44, "Umschalt+"},
    {45, "Auswahl ändern"},
    {46, "Minimieren"},
    {47, "Wiederherstellen"},
    {48, "Schließen"},
};

// The text up to its first NUL character.
QString bisNull(const QString& s) {
    const int i = s.indexOf(QChar(0));
    return i < 0 ? s : s.left(i);
}

}  // namespace

// Can be run again at any time, because it sets states and toggles nothing. With NurDarstellung
// the dialog texts and the help shortcut are left alone, since changed options affect only the
// look.
void MDIForm1::ToolbarGrundeinstellung(bool NurDarstellung) {
    const ProgrammOptionen& opt = Optionen();
    const QString groesse = opt.IconHauptToolbarKlein ? QStringLiteral("16.ICO") : QStringLiteral("32.ICO");
    ActiveBar21->setFont(opt.SymbolleistenSchrift);

    for (int i = 0; i < ActiveBar21->BandAnzahl(); ++i) {
        ui::Band* b = ActiveBar21->BandAt(i);
        const bool symbolleiste = b->Type() == ui::Bandart::Symbolleiste;
        for (int j = 0; j < b->ToolAnzahl(); ++j) {
            ui::Tool* t = b->ToolAt(j);
            if (!t->Tag().isEmpty()) {
                // Only toolbars follow the size option; other bands take the 32 icons. With small
                // icons, a tag "Konto" gives Konto16.ICO on a toolbar and Konto32.ico in a menu.
                const QString datei =
                    Grafikverzeichnis() + bisNull(t->Tag()) + (symbolleiste ? groesse : QStringLiteral("32.ico"));
                // Without a picture file the tool keeps the picture it has.
                if (ui::BilddateiVorhanden(datei)) t->PictureLaden(0, ui::DateiFinden(datei));
            }
            if (symbolleiste) {
                t->setCaptionPosition(opt.IconHauptToolbarTextanzeige);
                // The caption position doubles as a switch: 0 shows the picture alone, any other
                // value picture and text.
                t->setStyle(opt.IconHauptToolbarTextanzeige == 0 ? ui::StilNurBild : ui::StilBildUndText);
            }
        }
        if (symbolleiste) {
            // Changes just the one flag bit, so the band's other flags survive.
            b->setFlags(opt.IconFensterLeisteSchliessbar ? (b->Flags() | ui::BandSchliessbar)
                                                         : (b->Flags() & ~ui::BandSchliessbar));
        }
    }

    // The option value is used as the index of the tool in this band, so the order of the tools
    // there has to match the values of the option. All marks are cleared first, which leaves one
    // at most.
    if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("mpAnpassenText"))) {
        for (int i = 0; i < b->ToolAnzahl(); ++i) b->ToolAt(i)->setChecked(false);
        if (ui::Tool* t = b->ToolAt(opt.IconHauptToolbarTextanzeige)) t->setChecked(true);
    }
    if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("mpAnpassenGröße"))) {
        for (int i = 0; i < b->ToolAnzahl(); ++i) b->ToolAt(i)->setChecked(false);
        // The first tool stands for small icons, the second for large ones.
        if (ui::Tool* t = b->ToolAt(opt.IconHauptToolbarKlein ? 0 : 1)) t->setChecked(true);
    }
    if (!NurDarstellung) {
        for (const auto& [nr, text] : Dialogtexte) ActiveBar21->setDialogtext(nr, QString::fromUtf8(text));
        if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("mi?"))) {
            if (ui::Tool* t = b->ToolNamens(QStringLiteral("miDirekthilfe"))) t->setShortcuts({QStringLiteral("Shift+F1")});
        }
    }
    if (ActiveBar21->PersonalisierteMenues()) {
        if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("Optionen"))) {
            if (ui::Tool* t = b->ToolNamens(QStringLiteral("OptionenMenupersonalisiert"))) t->setChecked(true);
        }
    }
    // Once at the end, after fonts, pictures and styles have changed the sizes.
    ActiveBar21->RecalcLayout();
}

void MDIForm1::ActiveBar21_CustomizeBegin() {
    // While no rights check is installed, everyone may customise; otherwise right 42 decides.
    const bool darf = !Benutzerrecht || Benutzerrecht(42);
    ActiveBar21->AnpassenVerweigern = !darf;
}

void MDIForm1::ActiveBar21_CustomizeEnd(bool geaendert) {
    if (ui::Band* b = ActiveBar21->BandNamens(QStringLiteral("Optionen"))) {
        if (ui::Tool* t = b->ToolNamens(QStringLiteral("OptionenMenupersonalisiert"))) {
            // Copied from the toolbar control even when geaendert is false, so that the menu mark
            // follows the control's state in both directions.
            t->setChecked(ActiveBar21->PersonalisierteMenues());
        }
    }
    // Puts the pictures, styles and marks from the options back over what the dialog changed.
    if (geaendert) ToolbarGrundeinstellung(true);
}

// Fires before a band is shown. The control's own bands are recognised by name but their tools by
// position, so the indexes below depend on the order in which the control builds them.
void MDIForm1::ActiveBar21_BandOpen(ui::Band& band, bool& abbrechen) {
    (void)abbrechen;
    const QString& name = band.Name();
    if (name == QLatin1String("popupMoreTools")) {
        // Counted from the end, because the number of tools before it varies.
        if (ui::Tool* t = band.ToolAt(band.ToolAnzahl() - 1)) t->setCaption(QStringLiteral("Schaltflächen hinzufügen/entfernen"));
    } else if (name == QLatin1String("DDpopupAllToolsDD")) {
        if (ui::Tool* t = band.ToolAt(band.ToolAnzahl() - 2)) t->setEnabled(false);
    } else if (name == QLatin1String("SysCustomize")) {
        ui::Tool* t = band.ToolHinzufuegen(8001, QStringLiteral("Textanzeige"));
        t->setCaption(QStringLiteral("Textanzeige"));
        // The sub-bands are the ones whose marks ToolbarGrundeinstellung sets from the options, so
        // these names must stay the same in both places.
        t->setSubBand(QStringLiteral("mpAnpassenText"));
        t = band.ToolHinzufuegen(8002, QStringLiteral("Symbolgröße"));
        t->setCaption(QStringLiteral("Symbolgröße"));
        t->setSubBand(QStringLiteral("mpAnpassenGröße"));
        t = band.ToolHinzufuegen(8003, QStringLiteral("mTextanpassen"));
        t->setCaption(QStringLiteral("Texte ändern..."));
    } else if (name == QLatin1String("SysMDI")) {
        // Position 5 is left out on purpose of the list and keeps what the control gave it.
        const std::pair<int, const char*> texte[] = {{0, "Wiederherstellen"}, {1, "Verschieben"}, {2, "Größe ändern"},
                                                     {3, "Minimieren"},       {4, "Maximieren"},  {6, "Schließen"}};
        for (const auto& [i, text] : texte) {
            if (ui::Tool* t = band.ToolAt(i)) t->setCaption(QString::fromUtf8(text));
        }
        if (ui::Tool* t = band.ToolAt(6)) t->setShortcuts({QStringLiteral("Control+F4")});
        // The window list also counts the main window at index 0, so 3 means two working windows;
        // with fewer there is no next one to go to.
        if (ui::Fensterliste::Anzahl() > 2) {
            ui::Tool* t = band.ToolHinzufuegen(8003, QStringLiteral("Nächstes Fenster"));
            t->setCaption(QStringLiteral("Nächstes Fenster"));
            t->setShortcuts({QStringLiteral("Control+F6")});
        }
    }
}

void MDIForm1::ActiveBar21_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        // KeyCode is a reference; zero marks the key as used up, so that it is not handled a
        // second time.
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeInhalt, 0);
    }
}

void MDIForm1::ActiveBar22_KeyDown(int& KeyCode, int Shift) { ActiveBar21_KeyDown(KeyCode, Shift); }

void MDIForm1::ActiveBar21_WhatsThisHelp(ui::Band* band, ui::Tool& tool) {
    (void)band;
    // The tool's ID is the help context number, so renumbering a tool changes the topic that
    // opens.
    ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, tool.ID());
}

// The ID is the zero-based entry index given by PopupAuswahl, which waits for this value and adds
// 1.
void MDIForm1::ActiveBar22_ToolClick(ui::Tool& tool) { m_popupErgebnis = int16_t(tool.ID()); }
