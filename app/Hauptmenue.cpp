/*
 * Describes the menus, toolbar, status line and command library as constant tables and turns them
 * into bands and tools of a ui::Befehlsleiste. HauptmenueEntwurf fills the library and then builds
 * one band per table through band(). HauptmenueErgaenzen comes after it, because it looks up bands
 * by name and adds commands to them, skipping what is already there. Names tie everything
 * together: a row's sub is the name of another band, and a command carries the same name in the
 * library and in each band that shows it.
 */
#include "app/Hauptmenue.h"

#include "app/Hauptfensterumgebung.h"
#include "platform/ui/Befehlsleiste.h"

using ui::Band;
using ui::Bandart;
using ui::Tool;

namespace {

// One tool of a band. An empty caption with kind 5 is a separator; the
// icon name goes into the tag; sub names the band the tool opens.
struct Eintrag {
    // Identifies a command across bands: BuchenBearbeiten stands in the Buchen menu, on the main
    // toolbar and in the library. Renaming it in one place only breaks that link. Separators share
    // names such as miSeparator, so a lookup by such a name cannot tell them apart.
    const char* name;
    const char* caption;
    // Not unique, so it cannot replace the name: the three window arrangements all use 510, and
    // the repair commands share 380 with the menu entry that opens them.
    int id;
    // Only a name, kept in the tool's tag; band() loads no picture for it. Null gives an empty
    // tag.
    const char* icon;
    const char* beschreibung;
    // Must equal the name of a band made in HauptmenueEntwurf, not its caption. Null means the
    // tool opens nothing.
    const char* sub = nullptr;
    // Last in the struct, so a row that needs another kind must fill the fields before it; this is
    // why separators spell out three nullptr before T. This value, not the empty caption, makes a
    // tool a separator.
    int art = ui::ToolSchaltflaeche;
};

// One-letter names for the kinds of tool that differ from the default button, to keep the table
// rows on one line.
constexpr int T = ui::ToolTrennlinie;
constexpr int L = ui::ToolBeschriftung;
constexpr int W = ui::ToolFensterliste;

// The top level of the menu. Each row does nothing but open the popup named in its last field, so
// the caption may differ from the band name: "Fa&ktura" opens Rodezuz and "?" opens mi?.
const Eintrag MenuBar[] = {
    {"Buchen", "&Buchen", 100, nullptr, nullptr, "Buchen"},
    {"Rodezuz", "Fa&ktura", 553, nullptr, nullptr, "Rodezuz"},
    {"Auswerten", "&Auswerten", 200, nullptr, nullptr, "Auswerten"},
    {"Stammdaten", "&Stammdaten", 300, nullptr, nullptr, "Stammdaten"},
    {"Optionen", "&Optionen", 400, nullptr, nullptr, "Optionen"},
    {"Fenster", "Fenster", 500, nullptr, nullptr, "Fenster"},
    {"mi?", "?", 600, nullptr, nullptr, "mi?"},
};

// The popup behind the first menu title. Its BuchenImport row has a sub of its own and so leads
// one level deeper, to the Import band.
const Eintrag Buchen[] = {
    {"BuchenBearbeiten", "Bearbeiten", 110, "BuchenMaske", "Buchungen in Maskenform bearbeiten"},
    {"BuchenTabelle", "Tabelle", 115, "BuchenTabelle", "Buchungen in Tabellenform bearbeiten"},
    {"miSeparator", "", 14, nullptr, nullptr, nullptr, T},
    {"BuchenDauerbuchungen", "Dauerbuchungen", 120, nullptr, "Dauerbuchungen anhand von speziellen Buchungsvorlagen"},
    {"BuchenHochzählautomatik", "Hochzählautomatik", 135, nullptr, "Beleg-Nr für vorhandene Buchungen im Nachhinein hochzählen"},
    {"BuchenImport", "&Import aus", 140, "Import", "Datenimport in diversen Formaten", "Import"},
    {"miSeparator", "", 15, nullptr, nullptr, nullptr, T},
    {"BuchenBuchungsjahr", "Buchungs&jahr einstellen", 160, nullptr, "Das aktuelle Buchungsjahr einstellen"},
    {"BuchenBuchungsprüfung", "Buchungsprüfung", 170, "Prüfen", "Diverse Buchungsprüfungen"},
    {"miSeparator", "", 16, nullptr, nullptr, nullptr, T},
    {"Ende", "&Ende", 180, "Ende", "Programm beenden"},
};

// Reached through the StammdatenReparatur row of the Stammdaten table rather than from the menu
// bar. The commands here share one ID, so code that handles them has to go by the name.
const Eintrag Reparatur[] = {
    {"ReparaturKomprimieren", "&Datenbank komprimieren/reparieren", 380, nullptr, "Die aktive Mandanten-Datenbank komprimieren bzw. reparieren"},
    {"ReparaturReorganisation", "&Buchungs-Reorganisation", 380, nullptr, "Buchungs-Reorganisation (komplette Neuverbuchung der vorhandenen Buchungen)"},
    {"miSeparator", "", 22, nullptr, nullptr, nullptr, T},
    {"ReparaturGrundwerte", "&Grundwerte einstellen", 380, nullptr, "Diverse mandantenbezogene Einstellungen auf Grundwerte zurücksetzen"},
    {"ReparaturReparieren", "&Alle Datenbanken reparieren", 380, nullptr, "Alle vorhandenen Mandanten-Datenbanken versuchen zu reparieren"},
    {"miSeparator", "", 23, nullptr, nullptr, nullptr, T},
    {"ReparaturUmkopieren", "&Umkopieren in neuen Mandanten", 380, nullptr, "Den aktiven Mandanten in einen neuen Mandanten komplett umkopieren"},
};

// Opened by BuchenImport; the band name "Import" has to stay equal to that row's sub.
const Eintrag Import[] = {
    {"ImportTaldrin", "Taldrin/Morbek", 142, nullptr, "Daten aus Taldrin bzw. Morbek importieren"},
    {"ImportSindra", "Sindra", 143, nullptr, "Daten aus Sindra importieren"},
    {"mcSeparator", "", 17, nullptr, nullptr, nullptr, T},
    {"ImportFremddaten", "Fremddaten (Text, Access, dBase)", 145, nullptr, "Daten in diversen Fremdformaten importieren"},
    {"ImportKontoauszug", "Kontoauszug", 146, nullptr, "Buchungsdaten anhand eines gespeicherten Kontoauszugs importieren"},
};

// The last row opens the Reparatur band as a submenu; the others are plain commands.
const Eintrag Stammdaten[] = {
    {"StammdatenKonten", "&Konten", 310, "Konten", "Sachkonten bearbeiten (Neu / Ändern / Löschen)"},
    {"StammdatenKonten-Budget", "Konten-Bu&dget", 320, nullptr, "Vorhandene Budgetwerte für Sachkonten global ändern"},
    {"StammdatenVorlagen", "&Vorlagen", 330, "Vorlagen", "Buchungsvorlagen bearbeiten (Neu / Ändern / Löschen)"},
    {"StammdatenKostenstellen", "Ko&stenstellen", 344, "Kosten", "Kostenstellen bearbeiten (Neu / Ändern / Löschen)"},
    {"StammdatenUStKürzel", "&Umsatzsteuerkürzel", 348, "UStKürzel", "Umsatzsteuerkürzel bearbeiten (Neu / Ändern / Löschen)"},
    {"miSeparator", "", 24, nullptr, nullptr, nullptr, T},
    {"StammdatenMandantenAllgemein", "&Mandanten Allgemeine Angaben", 350, nullptr, "Allgemeine Mandanten-Angaben bearbeiten (Anschrift, Steuer-Nr etc.)"},
    {"StammdatenMandanten-Wechsel", "Mandanten-&Wechsel", 355, "Mandant", "Aktiven Mandanten wechseln"},
    {"StammdatenMandantNeu", "&Neuen Mandanten anlegen", 360, nullptr, "Neuen Mandanten anlegen"},
    {"StammdatenMandantlöschen", "Mandanten &Löschen", 365, nullptr, "Vorhandenen Mandanten löschen"},
    {"StammdatenBuchungsjahrlöschen", "Buchungsjahr löschen", 370, nullptr, "Ein komplettes Buchungsjahr für den aktiven Mandanten löschen"},
    {"StammdatenBeispielMandant", "Beispielmandant anlegen", 375, nullptr, "Einen neuen Beispielmandanten anlegen"},
    {"StammdatenArchivierung", "Archivierung", 377, nullptr, "Erzeugt für ein Geschäftsjahr Dateiausgaben zur Archivierung oder Prüfungszwecken"},
    {"miSeparator", "", 25, nullptr, nullptr, nullptr, T},
    {"StammdatenReparatur", "&Reparatur", 380, "Reparatur", "Reparatur-Funktionen", "Reparatur"},
};

// The order of the first rows matters to HauptmenueErgaenzen, which inserts a command here at the
// fixed index 5. Counted from zero, that is the separator after OptionenDatenlaufwerk. Adding or
// removing a row above it means adjusting that index as well.
const Eintrag Optionen[] = {
    {"OptionenAllgemeines", "&Allgemeines", 405, "Optionen", "Allgemeine Einstellungen vornehmen"},
    {"OptionenWährungsangaben", "Währungsangaben", 850, nullptr, "Währungsangaben einstellen"},
    {"OptionenVariableDatenstrukturen", "&Variable Datenstrukturen", 420, nullptr, "Variable Feldlängen für einige Datenfelder (Beleg-Nr, Ident-Nr etc.)"},
    {"miSeparator", "", 19, nullptr, nullptr, nullptr, T},
    {"OptionenDatenlaufwerk", "&Datenlaufwerk", 440, "Datenlaufwerk", "Einstellung des zu verwendenden Ordners für den Mandaten-Zugriff"},
    {"miSeparator", "", 20, nullptr, nullptr, nullptr, T},
    {"OptionenDatensicherung", "&Datensicherung", 450, "Sichern", "Datensicherung"},
    {"OptionenDatenrücksicherung", "Datenr&ücksicherung", 460, "Rücksichern", "Datenrücksicherung"},
    {"miSeparator", "", 21, nullptr, nullptr, nullptr, T},
    {"OptionenJournalsicherung", "&Journal sichern", 470, nullptr, "Nur Journalbuchungen sichern"},
    {"OptionenJournalrücksicherung", "J&ournal rücksichern", 480, nullptr, "Nur Journalbuchungen zurücksichern"},
    {"Tool553", "", 482, nullptr, nullptr, nullptr, T},
    {"OptionenMenupersonalisiert", "Reduziertes Menüsystem", 484, nullptr, "Reduziertes Menüsystem verwenden (Personalisierte Menüs)"},
    {"OptionenMenuanpassen", "Menüsystem anpassen", 486, nullptr, "Dialog zur Menüanpassung aufrufen"},
    {"OptionenWebupdate", "Update im Web suchen", 488, nullptr, "Update im Web suchen"},
};

// The last row has the window list kind and no caption, description or icon of its own. The first
// three rows share an ID and differ by name and icon.
const Eintrag Fenster[] = {
    {"miÜberlappend", "Überlappend", 510, "FensterGestapelt", "Geöffnete Arbeitsfenster überlappend anordnen"},
    {"miUntereinander", "Untereinander", 510, "FensterUntereinander", "Geöffnete Arbeitsfenster untereinander anordnen"},
    {"miNebeneinander", "Nebeneinander", 510, "FensterNebeneinander", "Geöffnete Arbeitsfenster nebeneinander anordnen"},
    {"miSymboleanordnen", "Symbole anordnen", 520, nullptr, "Minimierte Arbeitsfenstersymbole neu anordnen"},
    {"miAlleschließen", "Alle schließen", 530, nullptr, "Alle offenen Fenster schließen"},
    {"miFensterliste", "", 75, nullptr, nullptr, nullptr, W},
};

// Becomes the band mi?, not one called Hilfe. HauptmenueErgaenzen appends a separator and the user
// login after the last row, so a row added at the end here will stand above those two.
const Eintrag Hilfe[] = {
    {"Hilfethemen", "&Hilfethemen...", 540, "Hilfe", "Hilfsübersicht anzeigen"},
    {"SucheninderHilfe", "&Suchen in der Hilfe...", 550, nullptr, "Suchen in der Hilfe"},
    {"Direkthilfe", "&Direkthilfe", 560, "Direkthilfe", "Direkthilfe"},
    {"miSeparator", "", 18, nullptr, nullptr, nullptr, T},
    {"Infoüber", "Info über...", 570, nullptr, "Infofenster anzeigen"},
};

// Labels of the status line. Hauptfensteroberflaeche reaches them in two ways: StatusbandText
// writes to the tool at position 0 of the band it is given, so Hilfstext has to stay first, while
// StatusfelderSetzen finds its tools by name in the band msb. The order must also match
// StatuszeileTipps.
const Eintrag Statuszeile[] = {
    {"Hilfstext", "", 70, nullptr, nullptr, nullptr, L},
    {"Buchungsjahr", "Jahr", 71, nullptr, nullptr, nullptr, L},
    {"AktiverMandant", "Mandant", 73, nullptr, nullptr, nullptr, L},
    {"MandantSuchname", "Suchname", 74, nullptr, nullptr, nullptr, L},
    {"Hauptwährung", "Währung", 75, nullptr, nullptr, nullptr, L},
    {"Datum", "04.04.2019", 76, nullptr, nullptr, nullptr, L},
};
// Runs parallel to Statuszeile, six texts for six rows, matched by position alone. A row added or
// moved there needs the same change here; with too few texts the loop in HauptmenueEntwurf would
// read past the end of this array.
const char* const StatuszeileTipps[] = {
    "Hilfstext",
    "Aktuell eingestelltes Buchungsjahr (Wechsel per Mausklick)",
    "Aktueller Mandant (Wechsel per Mausklick)",
    "Aktueller Mandant-Suchname (Wechsel per Mausklick)",
    "Eingestellte Hauptwährung",
    "Aktuelles Tagesdatum",
};

// Repeats commands from the menus under the same names and IDs, mostly with shorter captions:
// StammdatenMandanten-Wechsel is "Mandanten-&Wechsel" in the menu and "Mandant" here. The
// descriptions also serve as tooltips, since this table is built with tooltipIstBeschreibung set.
const Eintrag Hauptleiste[] = {
    {"BuchenBearbeiten", "Buchen", 110, "BuchenMaske", "Buchungen in Maskenform bearbeiten"},
    {"BuchenTabelle", "Tabelle", 115, "BuchenTabelle", "Buchungen in Tabellenform bearbeiten"},
    {"RodezuzRechnung", "&Rechnung", 2200, "Rechnung", "Rechnungen bearbeiten"},
    {"StammdatenKonten", "Konten", 310, "Konten", "Sachkonten bearbeiten (Neu / Ändern / Löschen)"},
    {"StammdatenVorlagen", "Vorlagen", 330, "Vorlagen", "Buchungsvorlagen bearbeiten (Neu / Ändern / Löschen)"},
    {"mcSeparator", "", 74, nullptr, nullptr, nullptr, T},
    {"AuswertenKassenbuch", "Kassenbuch", 217, "Kassenbuch", "Kassenbuch für ein oder mehrere Finanzkonten"},
    {"AuswertenKontoblatt", "Kontoblatt", 205, "Kontoblatt", "Kontoblatt für ein oder mehrere Sachkonten"},
    {"AuswertenJournal", "Journal", 215, "Journal", "Buchungsjournal"},
    {"AuswertenSuSa", "SuSa", 235, "SuSa", "Summen- und Saldenliste"},
    {"AuswertenEA", "Grafik", 297, "Grafik", "Grafische Gesamtübersicht der Einnahmen und Ausgaben"},
    {"BuchenBuchungsprüfung", "Prüfen", 170, "Prüfen", "Diverse Buchungsprüfungen"},
    {"mcSeparator", "", 75, nullptr, nullptr, nullptr, T},
    {"StammdatenMandanten-Wechsel", "Mandant", 355, "Mandant", "Aktiven Mandanten wechseln"},
    {"OptionenDatensicherung", "Sichern", 450, "Sichern", "Datensicherung"},
    {"Schriftart", "Schrift", 81, "Schrift", "Schriftart einstellen"},
    {"OptionenAllgemeines", "Optionen", 405, "Optionen", "Allgemeine Einstellungen"},
    {"mcSeparator", "", 561, nullptr, nullptr, nullptr, T},
    {"Ende", "Ende", 180, "Ende", "Programm beenden"},
};

// Choices for where the toolbar text appears. No row in these tables names this band as its sub,
// so the menu does not lead to it. Icon and description are null and end up as empty strings.
const Eintrag AnpassenText[] = {
    {"mpTextaus", "Aus", 1100, nullptr, nullptr},
    {"mpTextlinks", "Links", 1101, nullptr, nullptr},
    {"mpTextrechts", "Rechts", 1102, nullptr, nullptr},
    {"mpTextoben", "Oben", 1103, nullptr, nullptr},
    {"mpTextunten", "Unten", 1104, nullptr, nullptr},
};

// Like AnpassenText, a popup of its own that no row opens through sub.
const Eintrag AnpassenGroesse[] = {
    {"mpklein", "Klein", 78, nullptr, nullptr},
    {"mpgross", "Groß", 79, nullptr, nullptr},
};

// HauptmenueErgaenzen inserts Buchungshistorie here at index 4. Counted from zero, that is the
// first separator, so the command lands at the end of the first group, after AuswertenSammelbeleg.
// Changes to the rows above it shift that place.
const Eintrag Auswerten[] = {
    {"AuswertenKassenbuch", "Kassen&buch", 217, "Kontoblatt", "Kassenbuch ausgeben"},
    {"AuswertenKontoblatt", "&Kontoblatt", 205, "Kontoblatt", "Kontoblatt für ein oder mehrere Sachkonten"},
    {"AuswertenJournal", "&Journal", 215, "Journal", "Buchungsjournal"},
    {"AuswertenSammelbeleg", "Samm&elbeleg", 220, "Sammelbeleg", "Sammelbeleg ausgeben"},
    {"miSeparator", "", 10, nullptr, nullptr, nullptr, T},
    {"AuswertenSuSa", "&Summen- u. Saldenliste", 235, "SuSa", "Summen- und Saldenliste"},
    {"AuswertenBudget", "Bu&dget", 245, "Budget", "Budgetauswertung"},
    {"AuswertenPrognose", "&Prognose", 250, "Prognose", "Prognose für Kontenentwicklung"},
    {"miSeparator", "", 13, nullptr, nullptr, nullptr, T},
    {"AuswertenKontenplan", "Kontenp&lan", 285, "ListeKonten", "Liste der vorhandenen Konten"},
    {"AuswertenVorlagenliste", "&Vorlagenliste", 290, "ListeVorlagen", "Liste der vorhandenen Vorlagen"},
    {"AuswertenEA", "&Grafische Gesamtübersicht", 297, "Grafik", "Grafische Gesamtübersicht der Einnahmen und Ausgaben"},
};

// The separators repeat names and even an ID. That is harmless as long as they are only created in
// order and not looked up; the commands between them have distinct names.
const Eintrag Rodezuz[] = {
    {"RodezuzRechnung", "&Rechnungen bearbeiten", 2200, "Rechnung", "Rechnungen bearbeiten"},
    {"RodezuzKassenbericht", "Kassen&bericht", 2150, "Kassenbericht", "Kassenbericht ausgeben"},
    {"RodezuzRechnungsliste", "Rechnungs&liste", 2140, "ListeRechnung", "Rechnungen auflisten"},
    {"mcSeparator", "", 69, nullptr, nullptr, nullptr, T},
    {"RodezuzKunden", "&Kunden bearbeiten", 2100, "Kunden", "Kunden bearbeiten"},
    {"RodezuzKundenliste", "K&undenliste", 2130, "ListeKunden", "Kunden auflisten"},
    {"mcSeparator", "", 69, nullptr, nullptr, nullptr, T},
    {"RodezuzArtikel", "&Artikel bearbeiten", 2110, "Artikel", "Artikel bearbeiten"},
    {"RodezuzArtikelliste", "Ar&tikelliste", 2120, "ListeArtikel", "Artikel auflisten"},
    {"mcSeparator", "", 70, nullptr, nullptr, nullptr, T},
    {"RodezuzUmsatz", "Umsatzzahlen zurücksetzen", 2160, nullptr, "Umsatzzahlen für Kunden und Artikel auf Null setzen"},
};

// The library by category: name, caption in the library, ID, icon name;
// each category ends with a separator where the design has one.
struct Bibliothekseintrag {
    // The null is tested in HauptmenueEntwurf, which then ignores caption and icon, so the empty
    // values in such a row have no effect.
    const char* name;  // nullptr: a separator
    const char* caption;
    int id;
    const char* icon;
};
struct Kategorie {
    const char* name;
    // Only a view of an array that the compiler creates for the braces. The array lives as long as
    // the table because Bibliothek is initialised in place at namespace scope. A Kategorie built
    // inside a function and returned from it would point to an array that is gone.
    std::initializer_list<Bibliothekseintrag> tools;
};

// Captions here are chosen to be read without their menu around them: ImportSindra is "Sindra" in
// the Import popup but "Import Sindra" in the library. The names must match those in the band
// tables. Import and Rodezuz close without a separator.
const Kategorie Bibliothek[] = {
    {"Buchen",
     {{"BuchenBearbeiten", "Buchen", 110, "BuchenMaske"},
      {"BuchenTabelle", "Tabelle", 115, "BuchenTabelle"},
      {"BuchenDauerbuchungen", "Dauerbuchen", 120, "Dauerbuchungen"},
      {"BuchenHochzählautomatik", "Hochzählen", 135, "Hochzählautomatik"},
      {"BuchenBuchungsprüfung", "Prüfen", 170, "Prüfen"},
      {"Direkthilfe", "Direkthilfe", 530, "Direkthilfe"},
      {"Ende", "Ende", 199, "Ende"},
      {nullptr, "", 0, nullptr}}},
    {"Stammdaten",
     {{"StammdatenKonten", "Konten", 310, "Konten"},
      {"StammdatenVorlagen", "Vorlagen", 330, "Vorlagen"},
      {"StammdatenKostenstellen", "Kostenstellen", 344, "Kosten"},
      {"StammdatenUStKürzel", "USt-Kürzel", 348, "UStKürzel"},
      {"StammdatenMandantenAllgemein", "Mandantendaten", 350, "Mandant"},
      {"StammdatenMandanten-Wechsel", "Mandanten-Wechsel", 355, "Mandant"},
      {"StammdatenMandantNeu", "Neuer Mandant", 360, "Mandant"},
      {"ReparaturKomprimieren", "Reparatur", 380, "Reparatur"},
      {nullptr, "", 0, nullptr}}},
    {"Auswerten",
     {{"AuswertenKontoblatt", "Kontoblatt", 205, "Kontoblatt"},
      {"AuswertenJournal", "Journal", 215, "Journal"},
      {"AuswertenKassenbuch", "Kassenbuch", 217, "Kassenbuch"},
      {"AuswertenSammelbeleg", "Sammelbeleg", 220, "Sammelbeleg"},
      {"AuswertenSuSa", "SuSa", 235, "SuSa"},
      {"AuswertenBudget", "Budget", 245, "Budget"},
      {"AuswertenPrognose", "Prognose", 250, "Prognose"},
      {"AuswertenKontenplan", "Kontenplan", 285, "ListeKonten"},
      {"AuswertenVorlagenliste", "Vorlagenliste", 290, "ListeVorlagen"},
      {"AuswertenEA", "Grafik", 297, "Grafik"},
      {nullptr, "", 0, nullptr}}},
    {"Import",
     {{"ImportFremddaten", "Import Fremddaten", 145, "Import"},
      {"ImportKontoauszug", "Import Kontoauszug", 146, "Import"},
      {"ImportSindra", "Import Sindra", 143, "Import"},
      {"ImportTaldrin", "Import Taldrin/Morbek", 142, "Import"}}},
    {"Optionen",
     {{"OptionenAllgemeines", "Allgemeines", 405, "Optionen"},
      {"OptionenDatenlaufwerk", "Datenlaufwerk", 440, "Datenlaufwerk"},
      {"OptionenDatensicherung", "Sichern", 450, "Sichern"},
      {"OptionenDatenrücksicherung", "Rücksichern", 460, "Rücksichern"},
      {"OptionenJournalsicherung", "Journal sichern", 470, "JournalSichern"},
      {"OptionenJournalrücksicherung", "Journal rücksichern", 480, "JournalRücksichern"},
      {nullptr, "", 0, nullptr}}},
    {"Rodezuz",
     {{"RodezuzRechnung", "Rechnung", 2200, "Rechnung"},
      {"RodezuzKassenbericht", "Kassenbericht", 2150, "Kassenbericht"},
      {"RodezuzRechnungsliste", "Rechnungsliste", 2140, "ListeRechnung"},
      {"RodezuzKunden", "Kunden", 2100, "Kunden"},
      {"RodezuzKundenliste", "Kundenliste", 2130, "ListeKunden"},
      {"RodezuzArtikel", "Artikel", 2110, "Artikel"},
      {"RodezuzArtikelliste", "Artikelliste", 2120, "ListeArtikel"}}},
};

// Turns a null field into a null QString, so rows can leave out icon, description or sub. The
// table texts contain umlauts, even in names such as StammdatenUStKürzel, so the literals must
// reach the program as UTF-8 or names and captions come out wrong.
QString u(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Takes the table by reference to an array, so N is deduced and the loop covers exactly the rows
// there are, with no count to maintain. A plain pointer would not compile here. The band is
// returned for settings the table cannot express, as the status line needs for its tooltips.
template <size_t N>
Band* band(ui::Befehlsleiste& l, const char* name, const char* caption, Bandart art, const Eintrag (&tools)[N],
           bool tooltipIstBeschreibung = false) {
    Band* b = l.BandHinzufuegen(u(name));
    b->setCaption(u(caption));
    b->setType(art);
    // Only the status line gets its docking place here; for the other kinds no place is set.
    if (art == Bandart::Statusleiste) b->setDockbereich(ui::Dockort::Unten);
    // Tools are added in row order, and both the tooltip loop for the status line and the fixed
    // insert positions in HauptmenueErgaenzen count on that. For the BuchenImport row this makes a
    // tool with ID 140, the tag "Import" and the sub band "Import"; the tag names an icon, the sub
    // band a popup, and the equal spelling is chance.
    for (const Eintrag& e : tools) {
        Tool* t = b->ToolHinzufuegen(e.id, u(e.name));
        t->setControlType(e.art);
        t->setCaption(u(e.caption));
        t->setDescription(u(e.beschreibung));
        // Separators have a null description and therefore get an empty tooltip.
        if (tooltipIstBeschreibung) t->setToolTipText(u(e.beschreibung));
        t->setTag(u(e.icon));
        t->setSubBand(u(e.sub));
    }
    return b;
}

}  // namespace

// Meant for a bar that does not have these bands yet: unlike HauptmenueErgaenzen, it does not
// check what exists before adding. The sub names in the rows are plain strings, so a band may be
// named by a row before it is created, as happens with the menu bar, which comes first.
void HauptmenueEntwurf(ui::Befehlsleiste& l) {
    // The library first: a library tool passes its settings on to the
    // tools of its name in the bands, which carry captions of their own.
    for (const Kategorie& k : Bibliothek) {
        for (const Bibliothekseintrag& e : k.tools) {
            Tool* t = l.BibliothekHinzufuegen(e.id, u(e.name));
            // Set before the separator test, so that a separator too belongs to its category.
            t->setCategory(u(k.name));
            if (!e.name) {
                t->setControlType(ui::ToolTrennlinie);
                // The rest of the row is blank for a separator, so caption and tag are left alone.
                continue;
            }
            t->setCaption(u(e.caption));
            t->setTag(u(e.icon));
        }
    }
    band(l, "Menu Bar", "Hauptmenü", Bandart::Menueleiste, MenuBar);
    // The band name is what MenuBar refers to; the caption "&Datei" is a separate text and differs
    // from the menu title "&Buchen".
    band(l, "Buchen", "&Datei", Bandart::Popup, Buchen);
    band(l, "Reparatur", "&Reparatur", Bandart::Popup, Reparatur);
    band(l, "Import", "&Import aus", Bandart::Popup, Import);
    band(l, "Stammdaten", "&Stammdaten", Bandart::Popup, Stammdaten);
    band(l, "Optionen", "&Optionen", Bandart::Popup, Optionen);
    band(l, "Fenster", "Fenster", Bandart::Popup, Fenster);
    // The table is called Hilfe, but rows and lookups use the name mi?.
    band(l, "mi?", "?", Bandart::Popup, Hilfe);
    Band* msb = band(l, "msb", "Statuszeile", Bandart::Statusleiste, Statuszeile);
    // The band was filled from Statuszeile just above, so ToolAnzahl equals its six rows and i
    // stays within StatuszeileTipps. Tool 1, Buchungsjahr, for example, gets the hint about the
    // current booking year.
    for (int i = 0; i < msb->ToolAnzahl(); ++i) msb->ToolAt(i)->setToolTipText(u(StatuszeileTipps[i]));
    // The final true copies each description into the tooltip, which the popups do without.
    band(l, "mtbHauptleiste", "Funktionsleiste", Bandart::Symbolleiste, Hauptleiste, true);
    band(l, "mpAnpassenText", "Textanzeige Symbolleiste", Bandart::Popup, AnpassenText);
    band(l, "mpAnpassenGröße", "Symbolgröße", Bandart::Popup, AnpassenGroesse);
    band(l, "Auswerten", "&Auswerten", Bandart::Popup, Auswerten);
    band(l, "Rodezuz", "Rodezuz", Bandart::Popup, Rodezuz);

}

// Creates the popup band miPopup without any tools; whoever shows it has to fill it first.
void PopupleisteEntwurf(ui::Befehlsleiste& l) {
    Band* b = l.BandHinzufuegen(QStringLiteral("miPopup"));
    b->setCaption(QStringLiteral("Band1"));
    b->setType(Bandart::Popup);
}

namespace {

// A command created in the library and placed into its band at the index.
void bibliotheksbefehl(ui::Befehlsleiste& l, const char* bandname, const char* name, int id, const char* caption,
                       const char* beschreibung, const char* kategorie, const char* bild, const char* icon, int index) {
    Band* b = l.BandNamens(u(bandname));
    // Does nothing when the band is missing or already holds the command. Calling it again
    // therefore neither doubles the command nor moves it from a place it was given later.
    if (!b || b->ToolNamens(u(name))) return;
    // A library entry left behind when the user removed the command from
    // its band is taken again rather than doubled.
    Tool* t = l.BibliothekNamens(u(name));
    if (!t) t = l.BibliothekHinzufuegen(id, u(name));
    // From here on the settings are written to a reused library entry just as to a new one, so an
    // entry left over with an older caption or ID is brought up to date.
    t->setID(id);
    t->setCaption(u(caption));
    t->setDescription(u(beschreibung));
    t->setCategory(u(kategorie));
    // The file is looked for in the icon folder as it stands at this moment, by default
    // Grafik/Sicherheit16.ico below the program folder. A folder set through
    // GrafikverzeichnisSetzen therefore has to be set before this runs.
    t->PictureLaden(0, Grafikverzeichnis() + u(bild));
    t->setTag(u(icon));
    // Reads back the description, so it has to follow setDescription.
    t->setToolTipText(t->Description());
    // Placed last, when the library tool has all its settings.
    b->ToolEinfuegen(index, *t);
}

}  // namespace

// Adds what the tables do not contain. Each addition has its own check for what already exists, so
// the function can run on a bar that has some or all of them, and one that is present does not
// stop the others. The menus it extends must exist beforehand; where one is missing, its command
// is left out without a message.
void HauptmenueErgaenzen(ui::Befehlsleiste& l) {
    // The null test comes first, so the lookup of the login command runs only on an existing band.
    // That one lookup also guards the separator, which has no name to search for and is added
    // together with the command.
    if (Band* hilfe = l.BandNamens(QStringLiteral("mi?")); hilfe && !hilfe->ToolNamens(QStringLiteral("Benutzeranmeldung"))) {
        hilfe->ToolHinzufuegen(492, QString())->setControlType(ui::ToolTrennlinie);
        Tool* t = hilfe->ToolHinzufuegen(494, QStringLiteral("Benutzeranmeldung"));
        t->setCaption(QStringLiteral("Benutzeranmeldung"));
        t->setDescription(QStringLiteral("Benutzeranmeldung aufrufen"));
        t->setShortcuts({QStringLiteral("Control+Shift+B")});
    }
    // Unlike the menus above, this band is created when it is missing. If it exists, none of its
    // settings are touched, so its position and visibility stay as they are.
    if (!l.BandNamens(QStringLiteral("MDIListe"))) {
        Band* b = l.BandHinzufuegen(QStringLiteral("MDIListe"));
        b->setCaption(QStringLiteral("Fensterliste"));
        b->setType(Bandart::Symbolleiste);
        b->setFlags(12867);
        b->setDockbereich(ui::Dockort::Oben);
        b->setDockzeile(99);
        b->setVisible(true);
        // The same kind of tool as the last row of the Fenster menu, here alone on a toolbar of
        // its own.
        b->ToolHinzufuegen(4875, QStringLiteral("OffeneMDIListe"))->setControlType(ui::ToolFensterliste);
    }
    // In the Optionen table, counted from zero, row 4 is OptionenDatenlaufwerk and row 5 a
    // separator. Index 5 thus puts the command directly after the data drive and in front of that
    // separator.
    bibliotheksbefehl(l, "Optionen", "ErweitertesSicherheitskonzept", 445, "Erweitertes Sicherheitskonzept",
                      "Einstellungen für das erweiterte Sicherheitskonzept vornehmen", "Optionen", "Sicherheit16.ico",
                      "Sicherheit", 5);
    // Index 4 in Auswerten follows the four output commands in rows 0 to 3 and pushes the
    // separator down by one. This call does not depend on the one before, since they work on
    // different bands.
    bibliotheksbefehl(l, "Auswerten", "Buchungshistorie", 222, "Buchungshistorie", "Anzeige einer Buchungshistorie",
                      "Auswerten", "Historie16.ico", "Historie", 4);
}
