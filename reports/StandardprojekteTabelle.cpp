/*
 * Describes the default report projects as plain data; nothing is drawn or evaluated here.
 * Standardprojekte() hands out one static table, which tabelle() fills on the first call, mostly
 * through the lambdas liste and karte, and by direct push_back where a heading or form departs
 * from their defaults. Column sets that vary with a parameter come from small helper functions.
 * The entries hold bare const char* pointers, so texts put together at run time are kept in static
 * deques that outlive the table. Formulas are strings to the compiler, so a misspelt field name
 * still compiles.
 */
#include "reports/Standardprojekte.h"

#include <deque>
#include <string>

// The columns of every default project. Formulas name what the caller of the
// category defines: the fields of its query or grid, the variables of the
// client, the period and the print modes.

namespace standardprojekte {

namespace {

using report::Projektart;
using A = Spaltenart;

// A formula, not a text: it names the variable that holds the client's name. liste and karte put
// it into the heading by default.
constexpr const char* MandantName = "Mandant.Suchname";
// An invoice line prints the prices of the side it was priced on, so that
// quantity times unit price gives the line total: gross in a gross invoice,
// net in a net one or where the line holds only its net unit price.
constexpr const char* RechnungEinzelpreis =
    "Wenn((Nicht Rechenart) Und Nicht (Vorgangszeilen.EinzelpreisBrutto = 0 Und Vorgangszeilen.EinzelpreisNetto <> 0), "
    "Vorgangszeilen.EinzelpreisBrutto, Vorgangszeilen.EinzelpreisNetto)";
// The condition must stay the same as in RechnungEinzelpreis, or a line could show a net unit
// price beside a gross total. Example: in a gross invoice (Rechenart false) a line with
// EinzelpreisBrutto 0 and EinzelpreisNetto 50 makes the inner bracket true and the whole condition
// false, so both columns print net. If both unit prices are 0, the inner bracket is false and a
// gross invoice prints its gross fields.
constexpr const char* RechnungGesamtpreis =
    "Wenn((Nicht Rechenart) Und Nicht (Vorgangszeilen.EinzelpreisBrutto = 0 Und Vorgangszeilen.EinzelpreisNetto <> 0), "
    "Vorgangszeilen.GesamtpreisBrutto, Vorgangszeilen.GesamtpreisNetto)";
// A period text set by the caller wins over the two dates: with AusgabeZeitraum "2. Quartal" the
// line reads "Zeitraum: 2. Quartal". If that text is empty, the line is made from the first and
// last day, joined by "bis".
constexpr const char* Datumsbereich =
    "\"Zeitraum: \" & Wenn(Länge(Allgemeines.AusgabeZeitraum) > 0, Allgemeines.AusgabeZeitraum, "
    "Format(Allgemeines.AusgabeVonDatum, \"dd.mm.yyyy\") & \" bis \" & Format(Allgemeines.AusgabeBisDatum, \"dd.mm.yyyy\"))";
// The year is printed once, after the second month, so the line suits a range within a single
// year: "Januar" and "März" of 2024 give "Zeitraum: Januar bis März 2024".
constexpr const char* Monatsbereich =
    "\"Zeitraum: \" & Allgemeines.AusgabeVonMonatText & \" bis \" & Allgemeines.AusgabeBisMonatText & \" \" & "
    "Text(Allgemeines.AusgabeJahr)";
// Text() turns the year into a string before it is joined to the label; 2024 gives "Jahr 2024".
constexpr const char* Jahr = "\"Jahr \" & Text(Allgemeines.AusgabeJahr)";

// The journal views of kind 2: one debit/credit line per booking.
std::vector<Spalte> journalSpalten() {
    // Soll and Haben are the totalled columns. KSt is a number as well but an identifier, so it
    // has no total.
    return {{"Datum", "Belegdatum", 17, A::Datum},
            {"Beleg", "Belegnummer", 13},
            {"Buchungstext", "BuchungText", 42},
            {"Soll-Kto", "SollKto", 15},
            {"Haben-Kto", "HabenKto", 16},
            {"USt-Kto", "UmsatzsteuerKto", 15},
            {"Soll", "Sollbetrag", 23, A::Betrag, true},
            {"Haben", "Habenbetrag", 23, A::Betrag, true},
            {"KSt", "KostenstellenNr", 9, A::Zahl}};
}

// The journal by cost centre: the head columns, then what grouping g adds.
std::vector<Spalte> kostenstellenSpalten(int g) {
    // g runs from 1 to 6 and must keep the meaning of the texts in gruppen, where entry g - 1 is
    // the title for g. The pairs 2 and 4, and 5 and 6, get the same columns and differ just in
    // category and title. No sorting or grouping happens here; the records have to arrive that
    // way.
    std::vector<Spalte> s = {{"KSt", "KostenNr", 10, A::Zahl}, {"Kostenstelle", "Kostenbezeichnung", 35}};
    // Grouping 3 sums over the accounts of a cost centre and month, so there is no single account
    // to show.
    if (g != 3) {
        s.push_back({"Konto", "Kostenkonto", 14});
        // The account name shrinks to 26 mm where the columns of single bookings follow. The
        // literals are doubles because a conditional int that is not a constant would be a
        // narrowing conversion inside the braces and would not compile.
        s.push_back({"Kontobezeichnung", "Kontenbezeichnung", g >= 5 ? 26.0 : 40.0});
    }
    // Only the groupings by month carry month and year; in the others a row has no single month.
    if (g == 1 || g == 3) {
        s.push_back({"Monat", "Monat", 12, A::Zahl});
        s.push_back({"Jahr", "Jahr", 12, A::Zahl});
    }
    // Groupings 5 and 6 list single bookings instead of sums, so each row has its own date,
    // voucher number and text.
    if (g >= 5) {
        s.push_back({"Datum", "Belegdatum", 17, A::Datum});
        s.push_back({"Beleg", "Belegnummer", 13});
        s.push_back({"Buchungstext", "BuchungText", 40});
    }
    // The amounts are added last so that they close the row in each grouping, whatever was put in
    // before them.
    s.push_back({"Soll", "Sollbetrag", 25, A::Betrag, true});
    s.push_back({"Haben", "Habenbetrag", 25, A::Betrag, true});
    return s;
}

// vorsatz is put before each field name and also takes part in choosing the layout: the running
// balance appears just in a cash book whose vorsatz is empty. The endless cash book, called with
// "Journal.", falls through to the columns without a balance. vorsatz must not be null, since its
// first character is read.
std::vector<Spalte> kontoblattSpalten(bool kassenbuch, bool monatlich, const char* vorsatz) {
    // Joins prefix and field, so "Journal." and "Belegdatum" give "Journal.Belegdatum", and
    // returns a pointer that stays valid. It has to be a deque: push_back leaves existing elements
    // where they are, while a growing vector would move the strings and could leave earlier
    // c_str() pointers dangling.
    auto n = [vorsatz](const char* feld) {
        static std::deque<std::string> namen;  // the formulas live as long as the table
        namen.push_back(std::string(vorsatz) + feld);
        return namen.back().c_str();
    };
    // A cash book changes the headings but not the fields: receipts are still read from Sollbetrag
    // and payments from Habenbetrag.
    const char* soll = kassenbuch ? "Einnahmen" : "Soll";
    const char* haben = kassenbuch ? "Ausgaben" : "Haben";
    // This case must come before the general monthly one, which would otherwise catch it and drop
    // the balance. The balance column has no total, because adding up running balances gives no
    // meaningful amount.
    if (monatlich && kassenbuch && !*vorsatz)
        return {{"Monat", n("Monat"), 30}, {"Jahr", n("Jahr"), 30, A::Zahl},
                {soll, n("Sollbetrag"), 45, A::Betrag, true}, {haben, n("Habenbetrag"), 45, A::Betrag, true},
                {"Saldo", n("Kontoblatt.Buchungssaldo"), 45, A::Laufsaldo}};
    // Reached by monthly account sheets and by both monthly endless prints. Without a balance
    // column the two amounts get 55 mm each instead of 45.
    if (monatlich)
        return {{"Monat", n("Monat"), 30}, {"Jahr", n("Jahr"), 30, A::Zahl},
                {soll, n("Sollbetrag"), 55, A::Betrag, true}, {haben, n("Habenbetrag"), 55, A::Betrag, true}};
    // The cash book's own sheet has the balance after every row.
    if (kassenbuch && !*vorsatz)
        return {{"Datum", n("Belegdatum"), 18, A::Datum}, {"Beleg", n("Belegnummer"), 15},
                {"Buchungstext", n("BuchungText"), 50}, {"Gegenkonto", n("Gegenkonten"), 20},
                {soll, n("Sollbetrag"), 26, A::Betrag, true}, {haben, n("Habenbetrag"), 26, A::Betrag, true},
                {"Saldo", n("Kontoblatt.Buchungssaldo"), 28, A::Laufsaldo}};
    // What is left are the single bookings of the account sheet and of both endless prints. Text,
    // contra account and amounts are wider here than in the cash book, which needs 28 mm for its
    // balance.
    return {{"Datum", n("Belegdatum"), 18, A::Datum}, {"Beleg", n("Belegnummer"), 15},
            {"Buchungstext", n("BuchungText"), 62}, {"Gegenkonto", n("Gegenkonten"), 24},
            {soll, n("Sollbetrag"), 28, A::Betrag, true}, {haben, n("Habenbetrag"), 28, A::Betrag, true}};
}

// Builds the whole table in one pass; the order of the push_back calls is the order the callers
// see. By the naming rule in the header, category, kind and number make up the file name, and the
// number is 1 throughout. A new entry therefore needs a pair of category and kind that is not yet
// taken: "Journal" and "Mandant" each appear twice, once as a list and once as a card.
std::vector<Standardprojekt> tabelle() {
    // Short names for the two kinds, to keep the entries below readable.
    const Projektart L = Projektart::Liste, K = Projektart::Karteikarte;
    std::vector<Standardprojekt> t;
    // Adds a list with the client's name and the report date in its heading. titel is a formula,
    // so a fixed title needs quotes of its own inside the string, while Allgemeines.ReportTitel
    // without them is a variable; beschreibung is plain text. The initialiser goes by position, so
    // the order of the fields in Standardprojekt must not change without changing it here too.
    auto liste = [&](const char* kat, const char* beschreibung, const char* titel, const char* zeitraum,
                     std::vector<Spalte> spalten, bool quer = false) {
        t.push_back({kat, L, beschreibung, titel, MandantName, zeitraum, true, Form::Liste, std::move(spalten), quer});
    };
    // Adds a card for one record, with no period line. The cards made this way give 0 as the width
    // of their columns, since this form sets label and value in two columns and not in a table.
    auto karte = [&](const char* kat, const char* beschreibung, const char* titel, std::vector<Spalte> spalten,
                     const char* mandant = MandantName) {
        t.push_back({kat, K, beschreibung, titel, mandant, nullptr, true, Form::Karte, std::move(spalten)});
    };

    // Lists of the list window and of the master data.
    liste("Konto", "Kontenliste mit Salden (Standard)", "\"Kontenliste\"", Jahr,
          {{"Konto", "Konten.KontoNr", 20}, {"Bezeichnung", "Bezeichnung", 62}, {"Kontoart", "KontoartText", 25},
           {"USt %", "USTProzent", 14, A::Zahl}, {"Anfangsbestand", "ABSaldo", 27, A::Saldo, true},
           {"Saldo", "Saldo", 27, A::Saldo, true}});
    // Vortrag and Endsaldo can fall on either side and so print with "S" or "H"; Soll and Haben
    // show their side by their column. Field names with a hyphen or a space stand in square
    // brackets, as in [Konto-Nr] or [Konto S].
    liste("SuSa", "Summen- und Saldenliste (Standard)", "\"Summen- und Saldenliste\"", Monatsbereich,
          {{"Konto", "[Konto-Nr]", 18}, {"Bezeichnung", "Bezeichnung", 49}, {"Vortrag", "Vorsaldo", 27, A::Saldo, true},
           {"Soll", "Soll", 27, A::Betrag, true}, {"Haben", "Haben", 27, A::Betrag, true},
           {"Endsaldo", "Endsaldo", 27, A::Saldo, true}});
    // EA is a yes/no value that the formula turns into the letter "E" or "A". No column is
    // totalled.
    liste("Vorl", "Buchungsvorlagen (Standard)", "\"Buchungsvorlagen\"", nullptr,
          {{"Nr", "Nr", 12, A::Zahl}, {"Buchungstext", "Buchungstext", 55}, {"Ausg.-Kto", "Ausgangskonto", 18},
           {"Gegenkto", "Gegenkonto", 18}, {"USt-Kto", "UStKonto", 18}, {"Brutto", "Brutto", 24, A::Betrag},
           {"USt %", "UStProzent", 14, A::Zahl}, {"EA", "Wenn(EA, \"E\", \"A\")", 8}});
    liste("Journal", "Journal (Standard)", "\"Journal\"", Datumsbereich, journalSpalten());
    // The position counts: kostenstellenSpalten picks the columns by the same number. The third
    // text, by cost centre and month, belongs to the grouping without account columns, so swapping
    // entries would put a title over the wrong table.
    static const char* const gruppen[] = {"Journal nach Kostenstelle, Konto und Monat", "Journal nach Kostenstelle und Konto",
                                          "Journal nach Kostenstelle und Monat", "Journal nach Konto und Kostenstelle",
                                          "Journal sortiert nach Kostenstelle", "Journal sortiert nach Kostenstelle und Konto"};
    // A deque for the same reason as in kontoblattSpalten: the table stores pointers into these
    // strings while more of them are still being added.
    static std::deque<std::string> namen;  // texts made here live as long as the table
    for (int g = 1; g <= 6; ++g) {
        // Each round stores three strings and takes each pointer before the next push. For g = 2
        // they are "G2Jour", "Journal nach Kostenstelle und Konto (Standard)" and the same text in
        // inner quotes as the title formula.
        namen.push_back("G" + std::to_string(g) + "Jour");
        const char* kat = namen.back().c_str();
        namen.push_back(std::string(gruppen[g - 1]) + " (Standard)");
        const char* beschreibung = namen.back().c_str();
        namen.push_back("\"" + std::string(gruppen[g - 1]) + "\"");
        // namen.back() is the title here, since it was the last string stored.
        liste(kat, beschreibung, namen.back().c_str(), Datumsbereich, kostenstellenSpalten(g));
    }
    // The title comes from the caller's variable, so one project can serve under different
    // headings. Datum is printed as text here, without the date kind.
    liste("BuchungsKontrolle", "Kontrolle der Dauerbuchungen (Standard)", "Allgemeines.ReportTitel", nullptr,
          {{"Datum", "Datum", 18}, {"Beleg", "BelegNr", 14}, {"Text", "Text", 43}, {"Soll-Kto", "[Konto S]", 14},
           {"Soll", "Soll", 24, A::Betrag, true}, {"Haben-Kto", "[Konto H]", 14}, {"Haben", "Haben", 24, A::Betrag, true},
           {"USt-Kto", "UStKto", 14}, {"USt", "USt", 10, A::Betrag}});
    liste("Sammel", "Sammelbeleg (Standard)", "\"Sammelbeleg\"", Datumsbereich,
          {{"Ausg.-Kto", "Ausgangskonto", 22}, {"Gegenkto", "Gegenkonto", 22}, {"Bezeichnung", "Bezeichnung", 71},
           {"Soll", "Soll", 30, A::Betrag, true}, {"Haben", "Haben", 30, A::Betrag, true}});
    // The percentage column has no total, as percentages of different accounts do not add up to
    // anything useful; the same holds for Rest % in the budget list.
    liste("Prognos", "Prognose (Standard)", "\"Prognose\"", Monatsbereich,
          {{"Konto", "[Konto-Nr]", 18}, {"Bezeichnung", "Bezeichnung", 45}, {"Prognose", "Prognose_Wert", 27, A::Betrag, true},
           {"in %", "Prognose__", 14, A::Zahl}, {"Hochrechnung", "Hochrechnung", 27, A::Betrag, true},
           {"Aktuelles Jahr", "Aktuelles_Jahr", 27, A::Betrag, true}});
    liste("Budget", "Budgetvergleich (Standard)", "\"Budgetvergleich\"", Monatsbereich,
          {{"Konto", "[Konto-Nr]", 18}, {"Bezeichnung", "Bezeichnung", 48}, {"Budget", "Budget", 27, A::Betrag, true},
           {"Saldo", "Saldo", 27, A::Betrag, true}, {"Rest", "Rest", 27, A::Betrag, true},
           {"Rest %", "[Rest-Prozent]", 18, A::Zahl}});
    // A heading that starts with "=" names a variable instead of being the text itself, so the
    // caller can supply the wording. The last column has a fixed heading.
    liste("2JahresBudget", "Budgetvergleich mit dem Vorjahr (Standard)", "\"Budgetvergleich mit dem Vorjahr\"", Monatsbereich,
          {{"Konto", "[Konto-Nr]", 18}, {"Bezeichnung", "Bezeichnung", 49},
           {"=BWASpaltenTitel.Spalte3", "Budget_Jahr", 27, A::Betrag, true},
           {"=BWASpaltenTitel.Spalte4", "Saldo_Jahr", 27, A::Betrag, true},
           {"=BWASpaltenTitel.Spalte5", "Budget_Vorjahr", 27, A::Betrag, true},
           {"Saldo Vorjahr", "Saldo_Vorjahr", 27, A::Betrag, true}});
    liste("Kd", "Kundenliste (Standard)", "\"Kundenliste\"", nullptr,
          {{"Nr", "Nr", 14, A::Zahl}, {"Suchname", "Suchname", 32}, {"Name", "Adresse1", 38}, {"Straße", "Adresse2", 32},
           {"Ort", "Adresse3", 32}, {"Umsatz", "Umsatz", 27, A::Betrag, true}});
    liste("Art", "Artikelliste (Standard)", "\"Artikelliste\"", nullptr,
          {{"Nr", "Nr", 14, A::Zahl}, {"Suchname", "Suchname", 30}, {"Text", "Text", 50}, {"Einheit", "Mengeneinheit", 16},
           {"Netto", "Netto", 22, A::Betrag}, {"Brutto", "Brutto", 22, A::Betrag}, {"Bestand", "Bestand", 21, A::Zahl}});
    liste("Vorg", "Rechnungsliste (Standard)", "\"Rechnungsliste\"", Datumsbereich,
          {{"Rg-Nr", "RgNrText", 18}, {"Datum", "Datum", 18, A::Datum}, {"Kd-Nr", "KdNr", 14, A::Zahl},
           {"Kunde", "Suchname", 35}, {"Betreff", "Betreff", 38}, {"Netto", "Netto", 26, A::Betrag, true},
           {"Brutto", "Brutto", 26, A::Betrag, true}});
    // SummeNetto and SummeBrutto arrive already summed per record, so this is a plain list and
    // does no grouping itself. The list by month works the same way.
    liste("G1Vorg", "Rechnungen nach Kunden (Standard)", "\"Rechnungen nach Kunden\"", Datumsbereich,
          {{"Kd-Nr", "KdNr", 18, A::Zahl}, {"Kunde", "Suchname", 67}, {"Währung", "Währung", 20},
           {"Netto", "SummeNetto", 35, A::Betrag, true}, {"Brutto", "SummeBrutto", 35, A::Betrag, true}});
    liste("G2Vorg", "Rechnungen nach Monaten (Standard)", "\"Rechnungen nach Monaten\"", Datumsbereich,
          {{"Jahr", "Jahr", 25, A::Zahl}, {"Monat", "Monat", 25}, {"Währung", "Währung", 25},
           {"Netto", "SummeNetto", 50, A::Betrag, true}, {"Brutto", "SummeBrutto", 50, A::Betrag, true}});
    // Both cash reports share these columns; the flag just decides whether period or currency
    // comes first.
    auto kassenbericht = [](bool waehrungZuerst) {
        std::vector<Spalte> s = {{"Zeitraum", "Zeitraum", 35}, {"Währung", "Währung", 20}};
        // Swaps whole columns, so heading, formula and width move together: 35 and 20 mm become 20
        // and 35.
        if (waehrungZuerst) std::swap(s[0], s[1]);
        // Each letter serves as heading and as field name alike. These are string literals, so
        // they need no place in the deque.
        for (const char* art : {"B", "S", "K", "Z"}) s.push_back({art, art, 24, A::Betrag, true});
        s.push_back({"Gesamt", "Gesamt", 24, A::Betrag, true});
        return s;
    };
    liste("KasBe", "Kassenbericht (Standard)", "\"Kassenbericht\"", Datumsbereich, kassenbericht(false));
    liste("G1KasBe", "Kassenbericht nach Währungen (Standard)", "\"Kassenbericht nach Währungen\"", Datumsbereich,
          kassenbericht(true));
    // Shared by the three history lists. liste takes its columns by value and moves from its own
    // copy, so this vector stays intact for the next call.
    const std::vector<Spalte> historie = {
        {"Lfd-Nr", "LfdNr", 14, A::Zahl},        {"Datum", "Belegdatum", 17, A::Datum},
        {"Beleg", "Belegnummer", 14},            {"Buchungstext", "Buchungstext", 44},
        {"Soll-Kto", "SollKto", 14},             {"Haben-Kto", "HabenKto", 14},
        {"Betrag", "Sollbetrag", 24, A::Betrag}, {"Geändert", "Änderungsdatum", 17, A::Datum},
        {"Gelöscht", "Löschungsdatum", 17, A::Datum}};
    liste("HistorieJournalÄnderungen", "Änderungen im Journal (Standard)", "\"Änderungen im Journal\"", Jahr, historie);
    liste("HistorieJournalLöschungen", "Löschungen im Journal (Standard)", "\"Löschungen im Journal\"", Jahr, historie);
    liste("HistorieEinzel", "Historie einer Buchung (Standard)", "\"Historie der Buchung\"", nullptr, historie);
    liste("Kostenstellen", "Kostenstellen (Standard)", "\"Kostenstellen\"", nullptr,
          {{"Nr", "Kostenstelle", 25, A::Zahl}, {"Bezeichnung", "Text", 110}, {"Saldovortrag", "Saldovortrag", 40, A::Betrag, true}});
    liste("Umsatzsteuerkürzel", "Umsatzsteuerkürzel (Standard)", "\"Umsatzsteuerkürzel\"", nullptr,
          {{"Kürzel", "Nr", 30, A::Zahl}, {"USt-Konto", "UStKonto", 60}, {"USt %", "UStProzent", 40, A::Zahl}});
    // Pushed directly because liste would put a client's name into the heading, and this list runs
    // over all clients.
    t.push_back({"Mandant", L, "Mandantenliste (Standard)", "\"Mandantenliste\"", nullptr, nullptr, true, Form::Liste,
                 {{"Nr", "Nr", 20, A::Zahl}, {"Suchname", "Suchname", 95}, {"Buchungsjahr", "Buchungsjahr", 30, A::Zahl},
                  {"Währung", "Währung", 30}}});
    // The period line is a formula of its own, so that the year is labelled "Prüfjahr" and not
    // "Jahr".
    liste("PrüfungEinzelprüfung", "Buchungsprüfung, Einzelprüfung (Standard)", "Allgemeines.ReportTitel",
          "\"Prüfjahr \" & Text(Allgemeines.AusgabeJahr)",
          {{"Datum", "Datum", 18}, {"Beleg", "[Beleg-Nr]", 14}, {"Text", "Text", 43}, {"Soll-Kto", "[Konto S]", 14},
           {"Soll", "Soll", 24, A::Betrag, true}, {"Haben-Kto", "[Konto H]", 14}, {"Haben", "Haben", 24, A::Betrag, true},
           {"USt-Kto", "UStKto", 14}, {"Fehler", "Fehler", 10}});
    // Pushed directly because the heading has neither client nor report date. The date column
    // formats its value itself to show the time too, and so stays a text column; minutes are "nn",
    // as "mm" already stands for the month.
    t.push_back({"Aktionsprotokoll", L, "Aktionsprotokoll (Standard)", "Allgemeines.ReportTitel", nullptr, nullptr, false,
                 Form::Liste,
                 {{"Datum", "Format(Aktionsdatum, \"dd.mm.yyyy hh:nn\")", 30}, {"Aktion", "Aktion", 55}, {"Hinweis", "Hinweis", 90}}});

    // Account sheets and cash books: a sheet per account, or all in one list.
    for (bool kassenbuch : {true, false}) {
        // Four rounds give eight projects, a sheet and an endless print in each. The monthly cash
        // book, for example, yields "G1Kassenbuch" and "EndlosG1Kassenbuch", both described as
        // "Kassenbuch nach Monaten" with their own endings.
        for (bool monatlich : {false, true}) {
            const char* art = kassenbuch ? "Kassenbuch" : "Kontenblatt";
            namen.push_back(std::string(monatlich ? "G1" : "") + art);
            const char* kat = namen.back().c_str();
            namen.push_back(std::string(art) + (monatlich ? " nach Monaten" : "") + " (Standard)");
            const char* beschreibung = namen.back().c_str();
            // The title formula takes number and name from the record, so each sheet is headed by
            // its own account: number 1000 named "Kasse" gives "Kassenbuch 1000 Kasse".
            namen.push_back("\"" + std::string(art) + " \" & KontoNr & \" \" & Bezeichnung");
            // kontoblattSpalten stores its strings in a deque of its own, so calling it here does
            // not change what namen.back() refers to.
            t.push_back({kat, L, beschreibung, namen.back().c_str(), MandantName, Datumsbereich, true,
                         kassenbuch ? Form::Kassenbuch : Form::Kontoblatt, kontoblattSpalten(kassenbuch, monatlich, "")});
            // kat still points to a valid string although others were added after it; that is what
            // lets the endless name be built from it.
            namen.push_back(std::string("Endlos") + kat);
            const char* endlos = namen.back().c_str();
            namen.push_back(std::string(art) + (monatlich ? " nach Monaten" : "") + ", Endlosdruck (Standard)");
            // One table holds all accounts, so the title names none of them. The booking fields
            // are read with the prefix "Journal.", and cash book and account sheet share the form
            // Endlos.
            t.push_back({endlos, L, namen.back().c_str(), kassenbuch ? "\"Kassenbuch\"" : "\"Kontenblätter\"", MandantName,
                         Datumsbereich, true, Form::Endlos, kontoblattSpalten(kassenbuch, monatlich, "Journal.")});
        }
    }

    // The invoice, for the invoice window and the list's form print.
    t.push_back({"RG", L, "Rechnung (Standard)", "\"Rechnung\"", MandantName, nullptr, true, Form::Rechnung,
                 {{"Pos", "Vorgangszeilen.Zeile", 10, A::Zahl}, {"Artikel", "Vorgangszeilen.ArtikelNr", 20},
                  {"Bezeichnung", "Vorgangszeilen.Text", 63}, {"Menge", "Vorgangszeilen.Menge", 16, A::Zahl},
                  {"Einheit", "Vorgangszeilen.Mengeneinheit", 14},
                  {"Einzelpreis", RechnungEinzelpreis, 26, A::Betrag},
                  {"Gesamt", RechnungGesamtpreis, 26, A::Betrag, true}}});

    // Cards of the master data and the voucher.
    karte("KontoKarte", "Kontenkarte (Standard)", "\"Konto \" & [Konten.KontoNr]",
          {{"Konto", "[Konten.KontoNr]", 0}, {"Bezeichnung", "Bezeichnung", 0}, {"Kontoart", "KontoartText", 0},
           {"Automatik-USt", "AutomatikUST", 0}, {"USt %", "USTProzent", 0, A::Zahl},
           {"Jahr", "Allgemeines.AusgabeJahr", 0, A::Zahl}, {"Anfangsbestand", "ABSaldo", 0, A::Betrag},
           {"Saldo", "Saldo", 0, A::Betrag}});
    // Text() makes the number a string for the title, so template 7 is headed "Buchungsvorlage 7".
    karte("Vorlage", "Buchungsvorlage (Standard)", "\"Buchungsvorlage \" & Text(Nr)",
          {{"Nr", "Nr", 0, A::Zahl}, {"Buchungstext", "Buchungstext", 0}, {"Ausgangskonto", "Ausgangskonto", 0},
           {"Gegenkonto", "Gegenkonto", 0}, {"USt-Konto", "UStKonto", 0}, {"Brutto", "Brutto", 0, A::Betrag},
           {"Netto", "Netto", 0, A::Betrag}, {"USt", "UStBetrag", 0, A::Betrag}, {"USt %", "UStProzent", 0, A::Zahl},
           {"Kostenstelle", "Kostenstelle", 0, A::Zahl}});
    karte("Mandant", "Mandantendaten (Standard)", "\"Mandant \" & Text(MandantNr)",
          {{"Mandant", "MandantNr", 0, A::Zahl}, {"Suchname", "Suchname", 0}, {"Name", "Adresse1", 0},
           {"Zusatz", "Adresse2", 0}, {"Straße", "Adresse3", 0}, {"Ort", "Adresse4", 0}, {"Land", "Adresse5", 0},
           {"Steuernummer", "SteuerNr", 0}, {"Buchungsjahr", "Buchungsjahr", 0, A::Zahl},
           {"Hauptwährung", "Hauptwährung", 0}, {"Bemerkung", "Bemerkung", 0}});
    karte("KdKarte", "Kundenkarte (Standard)", "\"Kunde \" & Text(Nr)",
          {{"Nr", "Nr", 0, A::Zahl}, {"Suchname", "Suchname", 0}, {"Name", "Adresse1", 0}, {"Zusatz", "Adresse2", 0},
           {"Straße", "Adresse3", 0}, {"Ort", "Adresse4", 0}, {"Land", "Land", 0}, {"Telefon", "Telefon1", 0},
           {"Telefax", "Telefax", 0}, {"Zahlungsziel", "Zahlungsziel", 0}, {"Umsatz", "Umsatz", 0, A::Betrag},
           {"Letzter Umsatz", "LetztesUmsatzDatum", 0, A::Datum}, {"Bemerkung", "Bemerkung", 0}});
    karte("ArtKarte", "Artikelkarte (Standard)", "\"Artikel \" & Text(Nr)",
          {{"Nr", "Nr", 0, A::Zahl}, {"Suchname", "Suchname", 0}, {"Text", "Text", 0}, {"Einheit", "Mengeneinheit", 0},
           {"Netto", "Netto", 0, A::Betrag}, {"Brutto", "Brutto", 0, A::Betrag}, {"Bestand", "Bestand", 0, A::Zahl},
           {"Warengruppe", "Warengruppe", 0, A::Zahl}, {"Umsatz", "Umsatz", 0, A::Betrag},
           {"Letzter Umsatz", "LetztesUmsatzDatum", 0, A::Datum}});
    // Shares its category with the journal list and differs from it by kind. Voucher number, ident
    // number and date come from Buchungsbeleg, the other values from fields without a prefix.
    karte("Journal", "Buchungsbeleg (Standard)", "\"Buchungsbeleg \" & Buchungsbeleg.BelegNr",
          {{"Beleg-Nr", "Buchungsbeleg.BelegNr", 0}, {"Ident-Nr", "Buchungsbeleg.IdentNr", 0},
           {"Belegdatum", "Buchungsbeleg.Belegdatum", 0, A::Datum}, {"Buchungstext", "BuchungText", 0},
           {"Soll-Konto", "SollKto", 0}, {"Haben-Konto", "HabenKto", 0}, {"USt-Konto", "UmsatzsteuerKto", 0},
           {"Betrag", "Brutto", 0, A::Betrag}, {"Netto", "Netto", 0, A::Betrag}, {"USt", "UStBetrag", 0, A::Betrag},
           {"Kostenstelle", "KostenstellenNr", 0, A::Zahl}});
    // The year values of the booking check: a grid of 13 rows handed over as
    // numbered variables; the status prints as the window shows it.
    t.push_back({"Jahreswerte", K, "Buchungsprüfung, Jahreswerte (Standard)", "Allgemeines.ReportTitel", MandantName,
                 "Auswertung.Titel & \" – \" & Auswertung.TitelZusatz", true, Form::Karte,
                 {{"=Auswertung.Spaltentitel0", "Auswertung.Monatsname", 35},
                  {"=Auswertung.Spaltentitel1", "Auswertung.Wert1Monat", 30, A::Betrag},
                  {"=Auswertung.Spaltentitel2", "Auswertung.Wert2Monat", 30, A::Betrag},
                  {"=Auswertung.Spaltentitel3", "Auswertung.Wert3Monat", 30, A::Betrag},
                  {"=Auswertung.Spaltentitel4", "Auswertung.Wert4Monat", 30, A::Betrag},
                  {"=Auswertung.Spaltentitel5", "Wenn(Auswertung.Wert5Monat{z}, \"Fehler\", \"OK\")", 20, A::Text}}});
    // Must directly follow the push of Jahreswerte, because back() means the entry added last. Row
    // 3 reads Auswertung.Wert1Monat03, and the rows end at 13. In the last column the name sits
    // inside a call, so the number cannot simply be appended to the formula; {z} marks its place
    // there.
    t.back().rasterzeilen = 13;
    // Has images instead of columns, hence the empty list, and prints in landscape. The number 1
    // is written out only because the image names follow it in the initialiser. The client's name
    // is read as Suchname, without the prefix used elsewhere.
    t.push_back({"Grafik", K, "Grafik (Standard)", "\"Grafik\"", "Suchname", nullptr, true, Form::Grafik, {}, true, 1,
                 {"GrafikAllgemein.Grafik"}});
    // The same form with four images on the page; their names must match the variables the caller
    // sets.
    t.push_back({"EAGraf", K, "Einnahmen und Ausgaben, Grafiken (Standard)", "\"Einnahmen und Ausgaben\"", "Suchname",
                 nullptr, true, Form::Grafik, {}, true, 1,
                 {"GrafikAllgemein.Grafik1", "GrafikAllgemein.Grafik2", "GrafikAllgemein.Grafik3", "GrafikAllgemein.Grafik4"}});
    return t;
}

}  // namespace

// The returned reference stays valid until the program ends, so callers may keep pointers to
// entries and to their texts.
const std::vector<Standardprojekt>& Standardprojekte() {
    // A local static is built on the first call, once, even if several threads arrive together.
    // The deques are completed while tabelle() runs, before t itself, and are therefore destroyed
    // after it, so the pointers in t do not outlive their strings.
    static const std::vector<Standardprojekt> t = tabelle();
    return t;
}

}  // namespace standardprojekte
