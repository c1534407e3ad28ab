/*
 * Calls Daten with a list code and compares the fields of the Listenbeschreibung it fills with a
 * table of expected values. The table loop takes a new description for each row, so a field the
 * code leaves alone shows up as empty. Two further tests cover what a single table pass cannot
 * show: an unknown code, a second call on a description already filled, and the journal captions
 * under Direktverbindung. The settings come from the shared m, so the tests that switch its year
 * or its link put them back at the end.
 */
#include "ListenUmgebung.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"

namespace {

// Every field the code table names; nullptr: not set by the code (the
// field keeps its value, empty in a new window).
struct Listenfall {
    int16_t art;
    // A nullptr and an empty text pass the same comparison, because Qt treats a null and an empty
    // QString as equal. Row 404 with "" as its condition therefore expects the same as a row with
    // nullptr there.
    const char *name, *symbol, *druck, *abfrage, *bedingung, *sortierung, *schluessel, *vorlagen, *schnellsuche;
    int16_t suchliste;
    int16_t sperre;  // -1: Satzsperre
    bool sortiersperre;
};

// Stands for a query that is built at run time. erwartet recognises it by its address, so a row
// must name this constant; a literal with the same text would be compared as plain text.
const char* const Konten = "<KontensaldenSql>";
const char* const Journal = "<JournalSql>";
// The year is fixed text and has to agree with the current booking year of the test environment,
// which the loop below also expects as Listenjahr 2024.
const char* const Jahr = "(Kontenwerte.Buchungsjahr = 2024)";

const Listenfall listenfaelle[] = {
    {401, "Konten-Liste", "ListeKonten", "Konto", Konten, Jahr, "Konten.KontoNr", "Konten.KontoNr", "Konten", "Bezeichnung", 401, 4, false},
    {402, "Vorlagen-Liste", "ListeVorlagen", "Vorl", "SELECT * FROM Buchungsvorlagen", nullptr, "Nr", "Nr", "Buchungsvorlagen", "Buchungstext", 3, 4, false},
    {404, "Journal-Liste", "Journal", "Journal", Journal, "", nullptr, nullptr, "Journal", "BuchungText", 0, 4, false},
    {706, "Summen- u. Saldenliste", "SuSa", "SuSa", Konten, Jahr, "Konten.KontoNr", "Konten.KontoNr", "Konten", "Bezeichnung", 401, 4, false},
    {709, "Budget", "Budget", nullptr, nullptr, nullptr, nullptr, nullptr, "Konten", nullptr, 0, 4, false},
    {801, "Hochzählautomatik", "Hochzählautomatik", "Journal", Journal, "", nullptr, nullptr, "Journal", "BuchungText", 0, -1, false},
    {802, "Dauerbuchungen", "Dauerbuchungen", "BuchungsKontrolle", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 4, false},
    {911, "Sammelbeleg", "Sammelbeleg", "Sammel", "SELECT * FROM Sammelbeleg", nullptr, nullptr, "Gegenkonto", "Sammelbeleg", "Bezeichnung", 0, 4, false},
    {912, "Prognose", "Prognose", "Prognos", Konten, Jahr, "Konten.KontoNr", "Konten.KontoNr", "Konten", nullptr, 0, 4, false},
    {3100, "Kunden-Liste", "ListeKunden", "Kd", "SELECT * FROM Kunden", nullptr, "Nr", "Nr", "Kunden", "Suchname", 2001, 4, false},
    {3200, "Artikel-Liste", "ListeArtikel", "Art", "SELECT * FROM Artikel", nullptr, "Nr", "Nr", "Artikel", "Suchname", 2002, 4, false},
    {3300, "Rechnungs-Liste", "ListeRechnung", nullptr, "SELECT * FROM Vorgang", nullptr, "RgNrText", "RgNr", "Vorgang", "RgNrText", 2003, -1, false},
    {3400, "Kassenbericht", "Kassenbericht", "KasBe", "SELECT * FROM Vorgang", nullptr, "RgNrText", nullptr, "Vorgang", nullptr, 0, 4, false},
    {7002, "JournalHistorie", "Historie", "HistorieJahresliste", "SELECT * FROM JournalHistorie", nullptr, "LfdNr ASC, LfdNrHistorie", nullptr, nullptr, "Buchungstext", 0, 4, true},
};

// Turns a table entry into the expected text: nullptr gives an empty string, the two query
// constants call their builders, and anything else is taken literally. The comparisons with == are
// between pointers, not contents.
QString erwartet(const char* wert) {
    if (!wert) return {};
    if (wert == Konten) return KontensaldenSql(false);
    if (wert == Journal) return JournalSql(2, QString(), false);
    return U(wert);
}

}  // namespace

TEST_F(ListenTest, DatenFuelltDieListenbeschreibungJeCode) {
    // Rows with sperre -1, 801 and 3300, expect this value back in Sperrmodus; the others expect a
    // fixed 4 whatever is set here.
    m.Satzsperre = dao::dbOptimistic;
    for (const Listenfall& f : listenfaelle) {
        SCOPED_TRACE(f.art);
        // A new object per row is needed: Daten keeps what a code does not set, so a reused one
        // would show row 709 the query of row 706.
        Listenbeschreibung l;
        const int16_t nummer = f.art;
        l.Daten(nummer);
        EXPECT_EQ(nummer, f.art);
        EXPECT_EQ(l.Listenart, f.art);
        EXPECT_EQ(l.Listenname, U(f.name));
        EXPECT_EQ(l.Listensymbol, U(f.symbol));
        EXPECT_EQ(l.Druckname, erwartet(f.druck));
        EXPECT_EQ(l.Grundabfrage, erwartet(f.abfrage));
        EXPECT_EQ(l.Grundbedingung, erwartet(f.bedingung));
        EXPECT_EQ(l.Sortierfeld, erwartet(f.sortierung));
        EXPECT_EQ(l.Schluesselfeld, erwartet(f.schluessel));
        EXPECT_EQ(l.Filtervorlagentabelle, erwartet(f.vorlagen));
        EXPECT_EQ(l.Schnellsuchfeld, erwartet(f.schnellsuche));
        EXPECT_EQ(l.Suchlistenart, f.suchliste);
        EXPECT_EQ(l.Sperrmodus, f.sperre < 0 ? m.Satzsperre : f.sperre);
        EXPECT_EQ(l.Sortiersperre, f.sortiersperre);
        EXPECT_EQ(l.Sortierrichtung, QStringLiteral("ASC"));
        EXPECT_EQ(l.Hinweistext, U("Blättern in den vorhandenen Daten"));
        EXPECT_EQ(l.Listenjahr, 2024);
        // The file name follows from the caption, so code 404 gives "MenuJournal-Liste.cb2".
        EXPECT_EQ(l.Symbolleistendatei, QStringLiteral("Menu") + U(f.name) + QStringLiteral(".cb2"));
        // The two journal codes also get a three-part sort order and a quote as value delimiter;
        // for the other rows these stay empty.
        const bool journal = f.art == 404 || f.art == 801;
        EXPECT_EQ(l.Journalsortierung, journal ? QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC") : QString());
        EXPECT_EQ(l.ErweiterteSortierfolge, l.Journalsortierung);
        EXPECT_EQ(l.Wertbegrenzer, journal ? QStringLiteral("'") : QString());
    }
}

TEST_F(ListenTest, DatenUnbekannterCodeUndZweiAufrufe) {
    Listenbeschreibung l;
    // No table row has this code. The number is stored all the same, the empty caption leaves
    // "Menu.cb2", and the lock mode is 4.
    l.Daten(4711);
    EXPECT_EQ(l.Listenart, 4711);
    EXPECT_TRUE(l.Listenname.isEmpty());
    EXPECT_EQ(l.Symbolleistendatei, QStringLiteral("Menu.cb2"));
    EXPECT_EQ(l.Sperrmodus, 4);

    // A second code keeps what it does not set; the year is taken at each call.
    l.Daten(402);
    m.AktuellesBuchungsjahr = 2025;
    l.Listenjahr = 2030;
    // Code 709 sets a template table but no key, print name or query, so "Nr", "Vorl" and the
    // SELECT come from the 402 call. The 2030 written by hand gives way to 2025 from m.
    l.Daten(709);
    EXPECT_EQ(l.Schluesselfeld, QStringLiteral("Nr"));
    EXPECT_EQ(l.Druckname, QStringLiteral("Vorl"));
    EXPECT_EQ(l.Grundabfrage, QStringLiteral("SELECT * FROM Buchungsvorlagen"));
    EXPECT_EQ(l.Filtervorlagentabelle, QStringLiteral("Konten"));
    EXPECT_EQ(l.Listenname, QStringLiteral("Budget"));
    EXPECT_EQ(l.Listenjahr, 2025);
    EXPECT_EQ(l.Symbolleistendatei, QStringLiteral("MenuBudget.cb2"));
    m.AktuellesBuchungsjahr = 2024;
}

TEST_F(ListenTest, DatenJournallisteFolgtDerDirektverbindung) {
    for (bool direkt : {false, true}) {
        SCOPED_TRACE(direkt);
        m.Direktverbindung = direkt;
        Listenbeschreibung l;
        l.Daten(404);
        EXPECT_EQ(l.Listenname, direkt ? QStringLiteral("Journal-ListeMorbek") : QStringLiteral("Journal-Liste"));
        EXPECT_EQ(l.Symbolleistendatei, QStringLiteral("Menu") + l.Listenname + QStringLiteral(".cb2"));
        // Under the link the running number is qualified with its table and the split line follows
        // as a further key; the base query checked below is the same in both cases.
        EXPECT_EQ(l.Journalsortierung,
                  direkt ? QStringLiteral("Belegdatum ASC, Belegnummer ASC, Journal.LfdNr ASC, Splittbuchungen.LfdZeile ASC")
                         : QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC"));
        EXPECT_EQ(l.Grundabfrage, JournalSql(2, QString(), false));
        // 801 takes its own caption also under the link.
        l.Daten(801);
        EXPECT_EQ(l.Listenname, U("Hochzählautomatik"));
        EXPECT_EQ(l.Symbolleistendatei, U("MenuHochzählautomatik.cb2"));
        EXPECT_EQ(l.Druckname, QStringLiteral("Journal"));
    }
    m.Direktverbindung = false;
}
