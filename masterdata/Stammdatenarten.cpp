/*
 * Builds the list of master-data kinds from a constant table and finds a kind by its code. The
 * first call of Stammdatenarten runs the lambda that turns the rows into Qt strings; later calls
 * return the same vector. StammdatenartSuchen walks that vector and returns a pointer into it, so
 * callers share the entries and must not free them.
 */
#include "masterdata/Stammdatenarten.h"

const std::vector<Stammdatenartinfo>& Stammdatenarten() {
    static const std::vector<Stammdatenartinfo> arten = [] {
        struct Zeile {
            int16_t art; const char* befehl; int16_t recht; const char* titel; const char* maske; const char* symbol;
            const char* tabelle; const char* schluessel; const char* anzeige; const char* layout; const char* karte;
            const char* liste; bool verknuepft; int hilfe;
        };
        // The rows fill Zeile by position, so a new column has to be added at the same place in
        // the struct and in every row.
        static const Zeile z[] = {
            {1, "StammdatenKonten", 20, "Konten", "Kontenmaske", "Konten", "Konten", "KontoNr", "Bezeichnung",
             "Kontenliste", "KontoKarte", "Konto", true, 310},
            {3, "StammdatenVorlagen", 22, "Vorlagen", "Vorlagenmaske", "Vorlagen", "Buchungsvorlagen", "Nr",
             "Buchungstext", "Vorlagenliste", "Vorlage", "Vorl", true, 330},
            {5, "StammdatenKostenstellen", 23, "Kostenstellen", "Kostenstellenmaske", "Kosten", "Kostenstellen",
             "Kostenstelle", "Text", "Kostenstellenliste", "", "Kostenstellen", true, 344},
            {106, "StammdatenUStKürzel", 24, "Umsatzsteuerkürzel", "UStKürzelmaske", "UStKürzel", "UStKuerzel", "Nr",
             "Nr", "UStKürzelliste", "", "Umsatzsteuerkürzel", false, 348},
            {107, "StammdatenMandantenAllgemein", 25, "Mandant", "Mandantenmaske", "Mandant", "Mandant", "MandantNr",
             "Suchname", "Mandantliste", "Mandant", "", false, 350},
            {2001, "RodezuzKunden", 74, "Kunden", "Kundenmaske", "Kunden", "Kunden", "Nr", "Suchname", "Kundenliste",
             "KdKarte", "Kd", false, 2100},
            {2002, "RodezuzArtikel", 76, "Artikel", "Artikelmaske", "Artikel", "Artikel", "Nr", "Suchname",
             "Artikelliste", "ArtKarte", "Art", false, 2110},
        };
        std::vector<Stammdatenartinfo> v;
        for (const Zeile& e : z) {
            Stammdatenartinfo i;
            i.Art = e.art;
            i.Befehl = QString::fromUtf8(e.befehl);
            i.Recht = e.recht;
            i.Titel = QString::fromUtf8(e.titel);
            i.Maskenname = QString::fromUtf8(e.maske);
            i.Symbolname = QString::fromUtf8(e.symbol);
            i.Tabelle = QString::fromUtf8(e.tabelle);
            // Needs Tabelle to be set already. Kind 3 becomes "SELECT * FROM Buchungsvorlagen",
            // because its table is not named like its title "Vorlagen".
            i.Grundabfrage = QStringLiteral("SELECT * FROM ") + i.Tabelle;
            i.Schluesselfeld = QString::fromUtf8(e.schluessel);
            i.Anzeigefeld = QString::fromUtf8(e.anzeige);
            i.Listenlayout = QString::fromUtf8(e.layout);
            i.KartenKategorie = QString::fromUtf8(e.karte);
            i.ListenKategorie = QString::fromUtf8(e.liste);
            i.Verknuepfbar = e.verknuepft;
            i.HilfeKontext = e.hilfe;
            v.push_back(i);
        }
        return v;
    }();
    return arten;
}

// The first entry with the code wins, so codes must stay unique in the table. The pointer remains
// valid while the program runs, since the vector is static and const.
const Stammdatenartinfo* StammdatenartSuchen(int16_t art) {
    for (const Stammdatenartinfo& i : Stammdatenarten())
        if (i.Art == art) return &i;
    return nullptr;
}
