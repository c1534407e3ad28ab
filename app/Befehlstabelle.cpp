/*
 * Keeps the main window's commands as one constant table and finds the row for a tool name. A row
 * only describes: it couples the name with a guard, a right number, an effect and the parts that
 * effect needs, and running the command is left to the caller. Lookups go through a hash that is
 * built from the table on first use and holds pointers into it, so table and hash cannot drift
 * apart. Several names may lead to the same window and differ only in the argument, as the
 * MandantWechselForm rows do with 0, 1 and 2. A new command needs one new row here and no change
 * to the lookup.
 */
#include "app/Befehlstabelle.h"

#include <QHash>

namespace {

using enum Wache;
using enum Wirkung;

// The status-band fields AktiverMandant and MandantSuchname switch the
// client, Buchungsjahr opens the year dialog and Hauptwährung the currency
// dialog, each as the menu command beside it.
//
// RodezuzUmsatz sets every turnover figure of customers and articles to 0;
// it is guarded by right 78, the right the user administration keeps for
// exactly that.
constexpr Befehlszeile Tabelle[] = {
    // Booking and invoicing
    {"BuchenBearbeiten", Recht, 0, Einzelfenster, "Buchungsmaske", 0, nullptr},
    {"BuchenTabelle", Recht, 1, Einzelfenster, "BuchungsTabelle", 0, nullptr},
    {"RodezuzKunden", InDerRoutine, 74, Stammdaten, "StammMaske", 2001, "Kunden"},
    {"RodezuzArtikel", InDerRoutine, 76, Stammdaten, "StammMaske", 2002, "Artikel"},
    {"RodezuzRechnung", Recht, 71, Einzelfenster, "Rechnung", 0, nullptr},
    {"RodezuzKundenliste", InDerRoutine, 75, Stammtabellen, "StammTabellen", 3100, "Kunden"},
    {"RodezuzArtikelliste", InDerRoutine, 77, Stammtabellen, "StammTabellen", 3200, "Artikel"},
    {"RodezuzRechnungsliste", InDerRoutine, 73, Stammtabellen, "StammTabellen", 3300, "Rechnung"},
    {"RodezuzKassenbericht", InDerRoutine, 72, Stammtabellen, "StammTabellen", 3400, "Kassenbericht"},
    {"RodezuzUmsatz", Recht, 78, Eigen, nullptr, 0, nullptr},

    // Master data, lists and evaluations
    {"StammdatenKonten", InDerRoutine, 20, Stammdaten, "StammMaske", 1, "Konten"},
    {"StammdatenVorlagen", InDerRoutine, 22, Stammdaten, "StammMaske", 3, "Vorlagen"},
    {"StammdatenKostenstellen", InDerRoutine, 23, Stammdaten, "StammMaske", 5, "Kostenstellen"},
    {"StammdatenUStKürzel", InDerRoutine, 24, Stammdaten, "StammMaske", 106, "Umsatzsteuerkürzel"},
    {"StammdatenMandantenAllgemein", InDerRoutine, 25, Stammdaten, "StammMaske", 107, "Mandant"},
    {"AuswertenKontenplan", InDerRoutine, 17, Stammtabellen, "StammTabellen", 401, "Konten"},
    {"AuswertenVorlagenliste", InDerRoutine, 18, Stammtabellen, "StammTabellen", 402, "Vorlagen"},
    {"AuswertenJournal", InDerRoutine, 12, Stammtabellen, "StammTabellen", 404, "Journal-Liste"},
    {"Buchungshistorie", InDerRoutine, 12, Stammtabellen, "StammTabellen", 7002, "Buchungshistorie"},
    {"AuswertenSuSa", InDerRoutine, 14, Stammtabellen, "StammTabellen", 706, ""},
    {"AuswertenBudget", InDerRoutine, 15, Stammtabellen, "StammTabellen", 709, ""},
    {"AuswertenPrognose", InDerRoutine, 16, Stammtabellen, "StammTabellen", 912, ""},
    {"AuswertenSammelbeleg", InDerRoutine, 13, Stammtabellen, "StammTabellen", 911, "Sammelbeleg"},
    {"BuchenHochzählautomatik", InDerRoutine, 3, Stammtabellen, "StammTabellen", 801, "Hochzählautomatik"},
    {"BuchenDauerbuchungen", InDerRoutine, 2, Stammtabellen, "StammTabellen", 802, "Dauerbuchungen"},
    {"AuswertenKontoblatt", Recht, 11, Kontoblatt, "Kontoblatt", 0, "Kontoblatt"},
    {"AuswertenKassenbuch", Recht, 10, Kontoblatt, "Kontoblatt", 1, "Kassenbuch"},
    {"BuchenBuchungsprüfung", Recht, 9, Einzelinstanz, "BuchungsPrüfung", 0, nullptr},
    {"AuswertenEA", Recht, 19, NeuesFenster, "GrafikEA", 0, nullptr},

    // Client, year and import
    {"StammdatenMandanten-Wechsel", Schliessen, 26, Dialog, "MandantWechselForm", 0, nullptr},
    {"AktiverMandant", Schliessen, 26, Dialog, "MandantWechselForm", 0, nullptr},
    {"MandantSuchname", Schliessen, 26, Dialog, "MandantWechselForm", 0, nullptr},
    {"StammdatenMandantNeu", Schliessen, 27, Dialog, "MandantWechselForm", 1, nullptr},
    {"StammdatenMandantlöschen", Schliessen, 28, Dialog, "MandantWechselForm", 2, nullptr},
    {"BuchenBuchungsjahr", Recht, 8, Dialog, "BuchungsjahrWechsel", 0, nullptr},
    {"Buchungsjahr", Recht, 8, Dialog, "BuchungsjahrWechsel", 0, nullptr},
    {"StammdatenBuchungsjahrlöschen", Schliessen, 29, Dialog, "BuchungsjahrLoeschen", 0, nullptr},
    {"StammdatenArchivierung", Schliessen, 31, Dialog, "Archivierung", 0, nullptr},
    {"StammdatenKonten-Budget", Schliessen, 21, Eigen, "Planzahlen", 0, nullptr},
    {"StammdatenBeispielMandant", Schliessen, 30, Eigen, nullptr, 0, nullptr},
    {"ImportTaldrin", Schliessen, 4, Dialog, "ImportMorbek", 0, nullptr},
    {"ImportSindra", Schliessen, 5, Dialog, "ImportSindra", 0, nullptr},
    {"ImportFremddaten", Schliessen, 6, Dialog, "ImportFremddaten", 0, nullptr},
    {"ImportKontoauszug", Schliessen, 7, Eigen, "ImportKontoauszug", 0, nullptr},

    // Options, backup and repair
    {"OptionenAllgemeines", Recht, 33, Eigen, "OptionenAllgemeines", 0, nullptr},
    {"OptionenWährungsangaben", Schliessen, 34, Dialog, "Währungsangaben", 0, nullptr},
    {"Hauptwährung", Schliessen, 34, Dialog, "Währungsangaben", 0, nullptr},
    {"OptionenVariableDatenstrukturen", Schliessen, 35, Eigen, "VariableStrukturen", 0, nullptr},
    {"OptionenDatenlaufwerk", Schliessen, 36, Dialog, "DatenlaufwerkDialog", 0, nullptr},
    {"ErweitertesSicherheitskonzept", Schliessen, 36, Dialog, "Sicherheitskonzept", 0, nullptr},
    {"OptionenDatensicherung", Schliessen, 37, Eigen, "Sichern", 0, nullptr},
    {"OptionenDatenrücksicherung", Schliessen, 38, Eigen, "Sichern", 0, nullptr},
    {"OptionenJournalsicherung", Schliessen, 39, Dialog, "JournalSicherung", 1, nullptr},
    {"OptionenJournalrücksicherung", Schliessen, 40, Dialog, "JournalSicherung", 0, nullptr},
    {"OptionenWebupdate", Schliessen, 43, Dialog, "WebUpdateStarten", 0, nullptr},
    {"Benutzeranmeldung", InDerRoutine, -1, Eigen, nullptr, 0, nullptr},
    {"ReparaturKomprimieren", Schliessen, 32, Eigen, nullptr, 0, nullptr},
    {"ReparaturReorganisation", Schliessen, 32, Dialog, "Buchungsreorganisation", 0, nullptr},
    {"ReparaturGrundwerte", InDerRoutine, -1, Eigen, nullptr, 0, nullptr},
    {"ReparaturReparieren", Schliessen, 32, Eigen, nullptr, 0, nullptr},
    {"ReparaturUmkopieren", Schliessen, 32, Eigen, "MandantKopieren", 0, nullptr},

    // Window, help and toolbar
    {"Nächstes Fenster", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"Schriftart", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"Ende", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"miÜberlappend", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"miUntereinander", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"miNebeneinander", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"miSymboleanordnen", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"miAlleschließen", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"Hilfethemen", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"SucheninderHilfe", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"Direkthilfe", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"Infoüber", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"OptionenMenuanpassen", Recht, 42, Eigen, nullptr, 0, nullptr},
    {"OptionenMenupersonalisiert", Recht, 41, Eigen, nullptr, 0, nullptr},
    {"mpklein", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mpgross", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mpTextaus", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mpTextlinks", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mpTextrechts", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mpTextoben", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mpTextunten", Keine, -1, Eigen, nullptr, 0, nullptr},
    {"mTextanpassen", Keine, -1, Eigen, "TexteSymbolleiste", 0, nullptr},
};

// The hash is a static inside the function, so it is filled by the first call and the language
// guarantees that this happens once, even when two threads arrive together. Tabelle is constexpr
// and therefore ready before any dynamic initialisation, which means that a lookup made while
// another file sets up its own static objects would still find a complete hash. Later calls return
// the same object by const reference, and nothing is added to it after the lambda has run.
const QHash<QString, const Befehlszeile*>& verzeichnis() {
    static const QHash<QString, const Befehlszeile*> v = [] {
        QHash<QString, const Befehlszeile*> h;
        // The names hold umlauts, such as "Hauptwährung", so the bytes must be read as UTF-8 to
        // equal the QString a caller passes. The loop variable has to stay a reference: with a
        // copy, &z would point to a local that is gone after the loop instead of to the row in
        // Tabelle. Names must be unique, because QHash::insert replaces the value of an existing
        // key; of two rows with one name, only the later would be found, while Befehlstabelle()
        // would still list both.
        for (const Befehlszeile& z : Tabelle) h.insert(QString::fromUtf8(z.name), &z);
        return h;
    }();
    // Callers share this one hash and get no copy of it.
    return v;
}

}  // namespace

// The span is a view of the static array: nothing is copied, the rows come in the order written
// above, and the view stays valid for the whole run of the program. The rows are constant, so a
// caller that needs changing state for a command must keep it elsewhere.
std::span<const Befehlszeile> Befehlstabelle() { return Tabelle; }

// QHash::value adds no entry for an unknown name, it just returns the nullptr given as default, so
// callers must test the result before reading a field. "Ende" finds its row, "ende" and an empty
// name do not. The pointer leads into the static table and must not be deleted.
const Befehlszeile* BefehlSuchen(const QString& name) { return verzeichnis().value(name, nullptr); }
