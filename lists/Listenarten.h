#pragma once

// The list description of the list window: what a Listenart code makes of
// caption, base query, sort, keys and print name. The window carries these
// fields as its own; everything else it does reads them.

#include <QString>
#include <cstdint>

namespace listenart {
enum : int16_t {
    Kontenplan = 401,
    Vorlagenliste = 402,
    Journalliste = 404,
    Summensaldenliste = 706,
    Budget = 709,
    Hochzaehlautomatik = 801,
    Dauerbuchungen = 802,
    Sammelbeleg = 911,
    Prognose = 912,
    Kundenliste = 3100,
    Artikelliste = 3200,
    Rechnungsliste = 3300,
    Kassenbericht = 3400,
    Buchungshistorie = 7002,
};
}  // namespace listenart

struct Listenbeschreibung {
    int16_t Listenart = 0;
    QString Listenname;             // caption, stem of the toolbar file and the list's settings
    QString Grundabfrage;           // base SELECT without WHERE and ORDER BY
    QString Grundbedingung;         // every selection starts from it (empty: none)
    QString Sortierfeld;            // ORDER BY field list
    QString Sortierrichtung;        // "ASC"
    QString Schluesselfeld;         // key of a row: F5 search list, from/to input
    QString Filtervorlagentabelle;  // Filtervorlagen.Tabelle of the list's saved searches
    QString Listensymbol;           // icon stem: icon folder & stem & "32.ico"
    QString Schnellsuchfeld;        // field the navigator searches in
    int16_t Suchlistenart = 0;      // Stammdatenart of the F5 search list, 0 none
    QString Druckname;              // report category of the list
    int16_t Sperrmodus = 0;         // 4 read-only, else Satzsperre
    QString Hinweistext;            // status help of the list grid
    int16_t Listenjahr = 0;         // the year the list evaluates
    QString Symbolleistendatei;     // toolbar layout file in the program folder
    QString ErweiterteSortierfolge;
    QString Journalsortierung;
    QString Gruppierung;
    bool Sortiersperre = false;
    QString Wertbegrenzer;          // around the from/to values ("'" for text numbers)

    // Fills the fields of the code; a field the code does not set keeps its
    // value. Nummer is not changed.
    void Daten(const int16_t& Nummer);
};
