// The explanations of the general options: the three text panels and the
// titled hints of 36 controls.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "button/QXXPButton.h"
#include "framework/Titelhinweis.h"
#include "options/OptionenAllgemeines.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Optionsgruppe.h"

namespace {

// Fills the explanatory texts of the general options window. HinweistexteSetzen is the entry
// point: it puts three long texts into their panels and then walks the slots 0 to 35. For each
// slot HinweisSteuerelement yields the control and Hinweistext builds the text from the constant
// table, and both go to the TitelhinweisZeigen hook. The slot number is the only link between text
// and control, so table and switch have to change together. CR must stay above the panel texts,
// which use it during static initialisation.
const QString CR(QChar(13));

// One table row: a hint as separate lines, wrapped by hand. Pointers left out of the initialiser
// become nullptr, and the first of them marks the end of the text.
struct Hinweis {
    // Has to equal the row's index, because Hinweistext picks the row by its position in the array
    // and does not search for this number. A row inserted in the middle would shift each later
    // text to the wrong control.
    int slot;
    // Set for the slots that merely choose a toolbar default: 15 for small icons and 19 to 23 for
    // the text position. Hinweistext then adds the three lines they share.
    bool mitNote;  // the first-display note follows
    // An empty string is a blank line between paragraphs, not the end. The longest row, slot 34,
    // has 13 lines including its two blank ones; a seventeenth line would not compile.
    const char* zeilen[16];  // up to the first nullptr
};

// Slot by slot; a slot always belongs to the control of its row.
const Hinweis Hinweise[36] = {
    {0, false, {"Die untere Statuszeile mit Hilfstexten und Angaben", "zum aktuellen Mandanten kann hiermit ein- oder aus-", "geschaltet werden. Bei geringer Bildschirmauflösung", "kann durch ausschalten der Platz vergrößert werden."}},
    {1, false, {"Einstellung, ob die Hauptarbeitsfenster beim ersten", "Aufruf immer in Maximalgröße gestartet werden sollen.", "Bei ausgeschalteter Option werden die Arbeitsfenster", "als sogenannte MDI-Fenster innerhalb des Hauptfensters", "erscheinen. Die Größe und Position wird in dem Fall von", "Windows automatisch festgelegt."}},
    {2, false, {"Für modale Einstellungsdialoge die Bildschirmposition", "speichern und für den nächsten Aufruf verwenden."}},
    {3, false, {"Diverse Tabellen mit oder ohne alternierende", "Zeilenfarben darstellen. Dadurch kann die Lesbarkeit", "der Tabellen deutlich verbessert werden."}},
    {4, false, {"Eingabefelder mit Fokus farblich besonders hervorheben.", "Der Eingabefokus wird in dem Fall mit der rechts daneben", "angezeigten Farbe für den Hintergrund dargestellt.", "Diese Eigenschaft wird auch bei Mausbewegungen umgesetzt,", "um das aktuelle Element unter dem Mauszeiger hervorzuheben."}},
    {5, false, {"In den Arbeitsfenstern variable Schriftgrößen verwenden", "(Schrift passt sich an Fenstergröße an). Bei Einschaltung", "wird empfohlen, für die Arbeitsfenster eine TrueType-Schrift", "zu verwenden."}},
    {6, false, {"Eine Löschsperre hat zur Folge, dass in den Stammdatenmasken", "keine Löschung mehr möglich ist. Das Löschen-Symbol in der", "Symbolleiste erscheint dann erst gar nicht."}},
    {7, false, {"Die Einschaltung dieser Option hat zur Folge, dass die vorhandenen", "Mandanten beim Programmstart alle auf einmal eingelesen werden.", "Dadurch erscheint bei vielen vorhandenen Mandanten der Dialog zum", "Mandantenwechsel deutlich schneller. Falls viele Mandanten vorhanden", "vorhanden sind, wird die Einschaltung empfohlen."}},
    {8, false, {"Bei älteren Druckern kann es Probleme mit der Umsetzung von Drucken mit", "mehreren Kopien geben. Falls das bei Ihrem Drucker der Fall sein sollte,", "können Sie mit dieser Option eine manuelle Umsetzung versuchen lassen."}},
    {9, false, {"Durch diese Einstellung verhindern Sie, dass die Reportdateien", "geändert werden können. Dadurch können Sie ungewollte Änderungen", "durch unerfahrene Anwender verhindern."}},
    {10, false, {"Hiermit können Sie einstellen, ob bei Druckausgaben das jeweilige", "Ausgabeziel (Drucker, Bildschirm, Datei etc.) gespeichert werden soll.", "Falls ein Ausdruck z.B. immer auf dem Drucker erfolgen soll, wird bei", "eingeschalteter Option das zuletzt verwendete Ausgabeziel gespeichert", "und beim nächsten Druckaufruf als Vorgabe verwendet."}},
    {11, false, {"Bei Druckausgaben kann eine Dateiausgabe mit einer gleichzeitigen", "Emailausgabe verbunden werden. Über diese Einstellung legen Sie fest,", "ob das Email-Programm den Versand automatisch (Option ist ausgeschaltet)", "vornehmen soll. Bei eingeschalteter Option müssen Sie den Emailversand in", "Ihrem Email-Programm manuell auslösen."}},
    {12, false, {"Über diese Option wird gesteuert, ob die Benutzerverwaltung verwendet", "werden soll. Eine Änderung dieser Einstellung ist nur möglich, wenn", "entweder die Benutzerverwaltung ausgeschaltet ist, oder ein als", "Administrator angemelderter Benutzer die Einstellung vornimmt.", "Der daneben angezeigte Befehlsschalter 'Benutzer...' ruft einen separaten", "Dialog für die Verwaltung der Benutzer und der damit verbundenen", "Zugriffsrechte auf."}},
    {13, false, {"Über diese Option wird gesteuert, ob aus Symbolleisten in", "Arbeitsfenstern Befehle (Symbole) entfernt werden können."}},
    {14, false, {"Über diese Option wird gesteuert, ob Symbolleisten in", "Arbeitsfenstern komplett geschlossen werden können.", "Eine geschlossene Symbolleiste kann in den jeweiligen", "Arbeitsfenstern durch das Kontextmenü und Auswahl", "'Symbolleiste ausblenden' wieder angezeigt werden."}},
    {15, true, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern mit kleinen Symbolen als Voreinstellung", "angezeigt werden sollen."}},
    {16, false, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern in der momentanen Form fixiert werden sollen.", "Eventuelle Änderungen an der Symbolleiste werden in dem Fall", "nicht mehr gespeichert."}},
    {17, false, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern komplett fixiert werden sollen.", "Eventuelle Änderungen an der Symbolleiste werden in dem Fall", "weder eingelesen noch gespeichert. Dadurch werden die Symbolleisten", "immer in der fest definierten Grundeinstellung angezeigt."}},
    {18, false, {"Über diesen Schalter wird ein separater Dialog für die Verwaltung der Benutzer", "aufgerufen. Dort werden die den Benutzern verbundenen Zugriffsrechte und der", "jeweiligen Passwörter verwaltet.", "Die Einstellung der Benutzerverwaltung ist nur für einen als Administrator", "angemeldeten Benutzer möglich. Alle anderen 'normalen' Benutzer können", "diese Einstellungen nicht verändern."}},
    {19, true, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern mit keiner Textanzeige als Voreinstellung", "angezeigt werden sollen."}},
    {20, true, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern mit einer Textanzeige oben als Voreinstellung", "angezeigt werden sollen."}},
    {21, true, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern mit einer Textanzeige unten als Voreinstellung", "angezeigt werden sollen."}},
    {22, true, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern mit einer Textanzeige links als Voreinstellung", "angezeigt werden sollen."}},
    {23, true, {"Über diese Option wird gesteuert, ob die Symbolleisten in", "Arbeitsfenstern mit einer Textanzeige rechts als Voreinstellung", "angezeigt werden sollen."}},
    {24, false, {"Falls gespeicherte Symbolleisten vorhanden sind, werden diese", "in dieser Liste angezeigt.", "Durch die Entf-Taste oder den unten angezeigten Befehlsschalter", "'Symbolleiste löschen' kann die markierte Symbolleiste gelöscht", "werden. Alternativ können auch alle Symbolleisten mit dem Schalter", "'Alle Symbolleisten löschen' gelöscht werden.", "Durch das Löschen wird die jeweilige Symbolleiste wieder in der", "Grundeinstellung angezeigt."}},
    {25, false, {"Falls gespeicherte Tabellen-Layouts vorhanden sind, werden diese", "in dieser Liste angezeigt.", "Durch die Entf-Taste oder den unten angezeigten Befehlsschalter", "'Layout löschen' kann das markierte Layout gelöscht werden.", "Alternativ können auch alle Layouts mit dem Schalter", "'Alle Layouts löschen' gelöscht werden.", "Durch das Löschen wird das jeweilige Tabellen-Layout wieder in der", "Grundeinstellung angezeigt. Das beinhaltet den Spaltenaufbau,", "Sortierung etc."}},
    {26, false, {"Falls die Option 'Eingabefelder farblich hervorheben'", "eingeschaltet ist, wird der Eingabefokus und auch die", "Mausbewegungen durch diese eingestellte Farbe dargestellt,", "um eine Hervorhebung besser optisch abzugrenzen."}},
    {27, false, {"Über diese Option wird gesteuert, ob die Druckvorschau", "als Sofortanzeige durchgeführt werden soll. Bei Einschaltung", "erscheint die erste Seite sofort und die Folgeseiten werden im", "Hintergrund aufgebaut. Bei Ausschaltung wird zuerst die gesamte", "Vorschau im Speicher aufgebaut und erst danach angezeigt."}},
    {28, false, {"Über diese Option wird gesteuert, ob die Druckvorschau", "über komprimierte und dadurch kleinere Vorschaudateien", "erreicht werden soll. Da die Komprimierung Zeit benötigt,", "ist die Anzeige etwas langsamer, dafür aber platzsparend."}},
    {29, false, {"Für diverse Bildschirme in Auswertungen und Stammdaten sowie der Buchungstabelle", "können Sie hiermit die zu verwendenden Farben festlegen. Durch einen Mausklick können", "Sie wahlweise für den Hintergrund und für den Text die Farbe per Farbdialog einstellen.", "", "In der Buchungsmaske kann die Farbe separat über die Buchungsoptionen festgelegt", "werden."}},
    {30, false, {"Über diese Option wird gesteuert, ob Summierungen in Reportausgaben", "auch für teilweise ausgegebene Datenzeilen erfolgen sollen.", "Dadurch kann eine Summierung auch dann erfolgen, wenn bereits in", "der ersten Ausgabezeile ein Seitenumbruch auftritt."}},
    {31, false, {"Über diese Option wird gesteuert, ob die Druckzeilenabständen", "eine exaktere Methode als in Vorversionen eingesetzt werden soll.", "Dadurch werden die Zeilenabstände etwas vergrößert, allerdings wird", "das Abschneiden von extremen Unterlängen dadurch verhindert."}},
    {32, false, {"Über diese Option wird gesteuert, ob beim Monatsabschluss bzw.", "Festschreibung das Optionspasswort abgefragt werden soll.", "Dadurch soll sichergestellt werden, dass diese Aktionen nur von", "authorisierten Personen durchgeführt werden."}},
    {33, false, {"Über diese Option wird gesteuert, ob beim Programmende automatisch", "die Datensicherung aufgerufen werden soll."}},
    {34, false, {"Über diese Einstellung wird gesteuert, wie die Buchungshistorie nach GoBD in einem", "Buchungsprotokoll umgesetzt werden soll. Durch die Buchungshistorie werden bei", "Einschaltung alle Änderungen und Löschungen protokolliert und sind dadurch jederzeit", "nachvollziehbar, wie es der Gesetzgeber im gewerblichen Bereich vorschreibt.", "", "Für den Privatbereich kann die Protokollierung ausgeschaltet werden, bei gewerblicher", "Nutzung können Sie zwischen der permanenten Protokollierung und der Protokollierung erst", "nach Festschreibung / Monatsabschluss wählen.", "", "Bei Protokollierung nach Festschreibung wird die Unveränderbarkeit erst nach erfolgtem", "Monatsabschluss mit Festschreibung erreicht. Der interne Buchungsstapel bleibt bis zur", "Festschreibung offen, bei permanenter Protokollierung werden dagegen alle Änderungen", "sofort festgehalten, so dass eine direkte Nachvollziehbarkeit gewährleistet wird."}},
    {35, false, {"Diverse Tabellen mit einem 3D-Effekt anzeigen oder stattdessen eine eventuell vorhandene", "System-Themen-Darstellung verwenden."}},
};

// CR + CR leaves an empty line between paragraphs, which makes four of them here. Within a
// paragraph the pieces carry their own trailing space, so a new piece needs one too, or two
// sentences run together.
const QString P1 = QStringLiteral("Hiermit können Sie eine Direktverbindung zu Morbek einstellen. ") + QStringLiteral("Dadurch werden die Stammdaten aus Morbek in Taldrin bereitgestellt und gemeinsam benutzt.") + CR + CR + QStringLiteral("Für die oben angezeigte Datenbank aus Morbek ist eine Direktverbindung eingestellt. ") + QStringLiteral("Damit werden diverse Stammdaten direkt aus Morbek eingebunden. ") + QStringLiteral("Durch einen Mausklick oder alternativ über den rechts daneben angezeigten ") + QStringLiteral("Befehlsschalter 'Auswählen...' wird ein Dialog zur Dateiauswahl aufgerufen. ") + QStringLiteral("Falls der Dateipfad für die Morbek-Datenbank nicht bekannt ist, ") + QStringLiteral("können Sie diese Angabe in Morbek mit der Funktion 'Optionen / Datenlaufwerk' feststellen.") + CR + CR + QStringLiteral("Beachten Sie bitte, dass bei eingestellter Direktverbindung einige Funktionen, wie z.B. Dauerbuchungen, ") + QStringLiteral("Saldierung beim Jahreswechsel etc. nicht in Taldrin sondern in Morbek benutzt werden müssen. ") + QStringLiteral("Bei einem abweichendem Geschäftsjahr in Morbek kann die Verbindung leider nicht verwendet werden.") + CR + CR + QStringLiteral("Bei den Buchungsmasken stehen nur die Buchungen zur Verfügung, die mit Taldrin erstellt wurden. ") + QStringLiteral("Die Saldenanzeigen und auch die Funktionen Kontoblatt und Kassenbuch sind jedoch ") + QStringLiteral("auf die Direktverbindung eingestellt und zeigen die korrekten Werte inkl. der Morbek-Buchungen an. ") + QStringLiteral("Weitere Hinweise finden Sie im Handbuch bzw. der Online-Hilfe per F1-Taste.");
// Describes the rule in words only. Who may really open or switch the user administration is
// decided by darfVerwaltungAendern and BenutzerverwaltungOeffnen, so a change of the rule there
// needs a change of this text as well.
const QString P2 = QStringLiteral("Falls die Option 'Benutzerverwaltung verwenden' eingeschaltet ist, ") + QStringLiteral("können Sie mit 'Benutzer...' verschiedene Benutzer, die dazugehörigen Zugriffsrechte ") + QStringLiteral("und die Benutzerpasswörter verwalten, wenn Sie als Administrator angemeldet sind.") + CR + CR + QStringLiteral("Falls Sie nicht als Administrator angemeldet sind, kann die Benutzerverwaltung nicht verändert werden.");
// Names the two passwords in the order of the input fields: Speichern stores field 0 as number 1
// and field 1, the option password, as number 2.
const QString P3 = QStringLiteral("Das Hauptpasswort wird bei der Aktivierung des Mandanten, das Optionspasswort ") + QStringLiteral("bei Aufruf der Funktion 'Optionen / Allgemeines' abgefragt.");

}  // namespace

// Maps a slot to its control, or to nullptr if the number is unknown. The check boxes are spread
// over two ranges: boxes 0 to 17 sit at the slot of the same number, boxes 18 to 24 at the slots
// 27, 28, 30 to 33 and 35.
QWidget* OptionenAllgemeines::HinweisSteuerelement(int slot) const {
    // The lower bound is tested before the cast, since a negative slot turned into size_t would
    // become a huge index. Slot 12, for example, gives box 12, the switch for the user
    // administration that Speichern reads.
    if (slot >= 0 && slot <= 17) return Mh3dCheck1[size_t(slot)];
    switch (slot) {
    case 18: return MButton1[4];
    // Slot order and button order differ: the hints run none, top, bottom, left, right, the
    // buttons none, left, right, top, bottom. Slot 20 therefore needs button 3. The buttons must
    // not be rearranged to match, because Speichern stores their index as the setting.
    case 19: return Mh3dOption1[0];  // "Aus"
    case 20: return Mh3dOption1[3];  // "Oben"
    case 21: return Mh3dOption1[4];  // "Unten"
    case 22: return Mh3dOption1[1];  // "Links"
    case 23: return Mh3dOption1[2];  // "Rechts"
    // Index 0 is the list of saved toolbars and index 1 that of the table layouts, as in
    // SymbolleisteLoeschen and LayoutLoeschen.
    case 24: return List1[0];
    case 25: return List1[1];
    case 26: return Farbe;
    // From here on the box number lags behind the slot by a changing amount: slot 27 is box 18,
    // slot 30 is box 20 and slot 35 is box 24. No single offset could replace these cases.
    case 27: return Mh3dCheck1[18];
    case 28: return Mh3dCheck1[19];
    case 29: return VideoleisteFarbe;
    case 30: return Mh3dCheck1[20];
    case 31: return Mh3dCheck1[21];
    // Box 22 is not a program option. Speichern writes it to the settings in the database,
    // together with the choice in Combo1 that slot 34 explains.
    case 32: return Mh3dCheck1[22];
    case 33: return Mh3dCheck1[23];
    case 34: return Combo1;
    case 35: return Mh3dCheck1[24];
    default: return nullptr;
    }
}

// Collects the lines of one row, adds the shared note where the row asks for it and leaves the
// final format to Titelhinweistext. Slot 2 yields two lines; slot 15 yields its own three plus the
// three of the note, six in all.
QString OptionenAllgemeines::Hinweistext(int slot) {
    // The bound is the table size; outside it the caller gets a null string instead of a read past
    // the array.
    if (slot < 0 || slot >= 36) return {};
    QStringList zeilen;
    // Covers at most the 16 places of the row, so a completely filled row ends properly even
    // without a closing nullptr.
    for (const char* z : Hinweise[slot].zeilen) {
        if (!z) break;
        // The literals contain umlauts and are decoded as UTF-8; read as Latin-1, each umlaut
        // would turn into two characters.
        zeilen << QString::fromUtf8(z);
    }
    // The exception named in the note is the option of slot 17: with it, according to its own
    // hint, saved toolbars are no longer read, so the default counts at each display.
    if (Hinweise[slot].mitNote)
        zeilen << QStringLiteral("Die Einstellung wird nur für die erste Anzeige verwendet,")
               << QStringLiteral("es sei denn die Option 'Symbolleiste komplett fixieren' ist")
               << QStringLiteral("eingeschaltet.");
    return Titelhinweistext(zeilen);
}

// Needs the controls to exist already. The three panels are used without a test, while the
// controls of the slots are tested for nullptr.
void OptionenAllgemeines::HinweistexteSetzen() {
    MorbekHinweis->setCaption(P1);
    Benutzerhinweis->setCaption(P2);
    Passworthinweis->setCaption(P3);
    // The same 36 is the table size and the bound in Hinweistext. A further hint needs a row, a
    // case for its control and all three numbers raised.
    for (int slot = 0; slot < 36; ++slot) {
        QWidget* w = HinweisSteuerelement(slot);
        if (!w) continue;
        // Clears the control's own Qt tooltip, so that the titled hint does not compete with it.
        w->setToolTip(QString());
        // The hook may be unset. The control then shows no hint at all, because its tooltip is
        // already cleared.
        if (TitelhinweisZeigen) TitelhinweisZeigen(w, Hinweistext(slot), QStringLiteral("Hinweis:"), HinweisSymbolInfo);
    }
}
