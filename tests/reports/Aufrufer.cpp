/*
 * Builds the table of print calls: for each report file and caller, the mode and a function that
 * returns the field and variable names with their types. Names come either from the columns of a
 * real query on the open client, through `Abfragefelder` and `Tabellenfelder`, or from literal
 * lists that `n` reads with their type marks. Small helpers such as `mandant` and `listenfenster`
 * bundle names that several callers share, and `operator+` joins them in order. The functions in
 * the table run only when called, so a client database must be open by then, not when the table is
 * built.
 */
#include "Aufrufer.h"

#include "platform/dao/JetTypen.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Currency counts as a number like the integer and floating types. A type without a case of its
// own falls back to text.
uint32_t typ(int daoTyp) {
    switch (daoTyp) {
    case dao::dbBoolean: return TypBoolesch;
    case dao::dbByte: case dao::dbInteger: case dao::dbLong: case dao::dbCurrency: case dao::dbSingle: case dao::dbDouble:
        return TypZahl;
    case dao::dbDate: return TypDatum;
    default: return TypText;
    }
}

// Looks up the active client on each call, so a case function works on the client that is open
// when it runs.
dao::Database& db() { return AktiverMandant().MandantDatenbank; }

// Names with a type mark: "#" number, "%" date, "?" Boolean, "!" image.
Namen n(std::initializer_list<const char*> namen) {
    Namen r;
    for (const char* c : namen) {
        // The mark is cut off only when it set a type: #Soll becomes the number Soll, while Konto
        // S stays whole as text. An empty string passes through as a text field with an empty
        // name, which the booking check list uses.
        QString s = U(c);
        uint32_t t = TypText;
        if (s.startsWith(u'#')) t = TypZahl;
        else if (s.startsWith(u'%')) t = TypDatum;
        else if (s.startsWith(u'?')) t = TypBoolesch;
        else if (s.startsWith(u'!')) t = TypBild;
        if (t != TypText) s = s.mid(1);
        r.push_back({s, t});
    }
    return r;
}

// The client variables (MandantVariablenSetzen with the currency variables).
Namen mandant() {
    // The columns of the table are read from the database, so a new column in Mandant appears here
    // by itself; the five output variables are not columns and have to be listed by hand.
    return Tabellenfelder(db(), U("Mandant"), U("Mandant.")) +
           n({"%Allgemeines.AusgabeReportDatum", "Allgemeines.AusgabeWährungBezeichnung", "#Allgemeines.AusgabeWährungKurs",
              "#Allgemeines.AusgabeWährungEinheit", "#Allgemeines.AusgabeWährungStellen"});
}
Namen datumsbereich() { return n({"%Allgemeines.AusgabeVonDatum", "%Allgemeines.AusgabeBisDatum", "Allgemeines.AusgabeZeitraum"}); }
Namen monatsbereich() {
    return n({"#Allgemeines.AusgabeJahr", "#Allgemeines.AusgabeVonMonat", "#Allgemeines.AusgabeBisMonat",
              "Allgemeines.AusgabeVonMonatText", "Allgemeines.AusgabeBisMonatText"});
}
Namen jahr() { return n({"#Allgemeines.AusgabeJahr"}); }
// The list window's own three.
Namen listenfenster() {
    // Already contains the client variables, so callers that use this must not add `mandant`
    // again, or the names would appear twice.
    return mandant() + n({"Allgemeines.SelektionAllgemein", "Allgemeines.SelektionSpeziell", "Allgemeines.SortierungReihenfolge"});
}
Namen kontoblatt() {
    return n({"?Kontoblatt.AusgabeBeginn", "?Kontoblatt.AusgabeEnde", "#Kontoblatt.Seite", "#Kontoblatt.ABSoll",
              "#Kontoblatt.ABHaben", "#Kontoblatt.JVZAltSoll", "#Kontoblatt.JVZAltHaben", "#Kontoblatt.JVZNeuSoll",
              "#Kontoblatt.JVZNeuHaben", "#Kontoblatt.Buchungssaldo"});
}
Namen rechnungSeiten() {
    // The four VAT groups each have a rate, a net sum and a tax amount, numbered 1 to 4 in the
    // name.
    return n({"#Rechnung.SeitenÜbertragNetto", "#Rechnung.SeitenÜbertragBrutto", "?Rechnung.AusgabeBeginn",
              "?Rechnung.AusgabeEnde", "#Rechnung.Seite", "#Rechnung.UStSätze", "#Rechnung.USt1Satz", "#Rechnung.USt1Netto",
              "#Rechnung.USt1Betrag", "#Rechnung.USt2Satz", "#Rechnung.USt2Netto", "#Rechnung.USt2Betrag", "#Rechnung.USt3Satz",
              "#Rechnung.USt3Netto", "#Rechnung.USt3Betrag", "#Rechnung.USt4Satz", "#Rechnung.USt4Netto", "#Rechnung.USt4Betrag"});
}

Aufruf liste(Namen felder, Namen variablen) { return {std::move(felder), std::move(variablen)}; }
// A card has no rows to repeat, so its field list stays empty and all its data arrives as
// variables.
Aufruf karte(Namen variablen) { return {{}, std::move(variablen)}; }

// Ends in a comma, so at least one more column must follow. The name and the opening balance come
// from subqueries per cost centre instead of a join, which leaves the FROM part to the end of the
// statement.
const QString Kostenkopf = U(
    "SELECT Journal.Kostenstelle AS KostenNr, (SELECT Text FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = "
    "Journal.Kostenstelle) AS Kostenbezeichnung, (SELECT Saldovortrag FROM Kostenstellen WHERE "
    "Kostenstellen.Kostenstelle = Journal.Kostenstelle) AS Saldovortrag,");
// Also ends in a comma and starts with a space, since the pieces are joined without separators.
const QString Kontenbezeichnung = U(" (SELECT Bezeichnung FROM Konten WHERE Konten.KontoNr = Gegenkonto) AS Kontenbezeichnung,");
// EA picks the side: a booking of net 50 with EA set adds 50 to Sollbetrag and 0 to Habenbetrag,
// otherwise the reverse.
const QString Kostensummen = U(" Sum(IIF(EA, Netto, 0)) AS Sollbetrag, Sum(IIF(NOT EA, Netto, 0)) AS Habenbetrag FROM Journal");
// The ungrouped counterpart of the sums: same names for the two amount columns, but one row per
// booking. It brings its own Kostenkonto column, so the grouped variants' column must not be added
// before it.
const QString Kostendetail = U(" Gegenkonto AS Kostenkonto, Belegdatum, Belegnummer, Buchungstext AS BuchungText,"
                               " IIF(EA, Netto, 0) AS Sollbetrag, IIF(NOT EA, Netto, 0) AS Habenbetrag FROM Journal");

// The journal by cost centre of grouping g, as the list window builds it.
QString kostenstellenSql(int g) {
    // Grouping 3, for example, becomes the head, then month and year, then the sums, then GROUP BY
    // cost centre, year and month.
    QString s = Kostenkopf;
    // Grouping 3 combines all accounts of a month, so there is no single account whose name could
    // be shown.
    if (g != 3) s += Kontenbezeichnung;
    if (g == 1) s += U(" Gegenkonto AS Kostenkonto, Month(Belegdatum) AS Monat, Year(Belegdatum) AS Jahr,");
    if (g == 2 || g == 4) s += U(" Gegenkonto AS Kostenkonto, ");
    if (g == 3) s += U(" Month(Belegdatum) AS Monat, Year(Belegdatum) AS Jahr,");
    // Leaves before the array below, which ends at index 4. Groupings 5 and 6 give the same
    // statement with single bookings.
    if (g >= 5) return s + Kostendetail;
    // The empty first entry lets g, which starts at 1, serve directly as the index. Groupings 2
    // and 4 use the same two columns in opposite order.
    const char* gruppe[] = {"", " GROUP BY Kostenstelle, Gegenkonto, Year(Belegdatum), Month(Belegdatum)",
                            " GROUP BY Kostenstelle, Gegenkonto", " GROUP BY Kostenstelle, Year(Belegdatum), Month(Belegdatum)",
                            " GROUP BY Gegenkonto, Kostenstelle"};
    return s + Kostensummen + U(gruppe[g]);
}

// The account sheet: the account's record as variables, its bookings as fields.
Aufruf kontenblatt(bool monatlich) {
    // Account 1000 only completes the statement; just the column names and types are used, so it
    // need not exist or have bookings. The account's columns go in without a prefix here, unlike
    // in the continuous sheet.
    return {Abfragefelder(db(), JournalSql(3, U("1000"), monatlich)),
            Tabellenfelder(db(), U("Konten")) + kontoblatt() + mandant() + datumsbereich()};
}

// The continuous sheet: one grid of the account's fields, its figures and
// its bookings (Part of the account sheet window's preparation).
Aufruf endlos(bool monatlich) {
    // The figures that are variables on the single account sheet are fields here, because one
    // print run covers many accounts and the values change from row to row.
    Namen f = Tabellenfelder(db(), U("Konten"), U("Konten.")) + n({"#Kontoblatt.ABSoll", "#Kontoblatt.ABHaben", "#Kontoblatt.JVZAltSoll", "#Kontoblatt.JVZAltHaben",
               "#Kontoblatt.JVZNeuSoll", "#Kontoblatt.JVZNeuHaben", "?Kontoblatt.Leerzeile"});
    // Columns without a dot get the prefix Journal. so that they cannot clash with the account
    // columns prefixed Konten. in the same grid. A name that already has a dot is kept, or it
    // would be qualified twice.
    for (const Name& b : Abfragefelder(db(), JournalSql(3, U("1000"), monatlich)))
        f.push_back({b.name.contains(u'.') ? b.name : U("Journal.") + b.name, b.typ});
    return liste(f, mandant() + datumsbereich());
}

}  // namespace

// Takes the left list by value and appends to that copy, so neither operand changes. Order is kept
// and duplicates are not removed.
Namen operator+(Namen a, const Namen& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Opens the query but never steps through its rows: the column list alone gives names and types,
// so empty tables are enough. The optional prefix is put in front of each name, and names follow
// the column order of the query.
Namen Abfragefelder(dao::Database& d, const QString& sql, const QString& vorsatz) {
    Namen r;
    dao::Recordset rs = d.OpenRecordset(sql, dao::dbOpenSnapshot);
    const dao::Felder f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i) r.push_back({vorsatz + f(i).Name(), typ(f(i).Type())});
    return r;
}

// The table name goes into the SQL unquoted, so it has to be a plain identifier.
Namen Tabellenfelder(dao::Database& d, const QString& tabelle, const QString& vorsatz) {
    return Abfragefelder(d, U("SELECT * FROM ") + tabelle, vorsatz);
}

std::vector<Aufruferfall> Aufruferfaelle() {
    using M = Modus;
    // Captures nothing, so the case functions can hold their own copy and still work after this
    // function has returned.
    auto T = [](const char* t) { return Tabellenfelder(db(), U(t)); };
    std::vector<Aufruferfall> f = {
        // The list window.
        {"Konto1.LST", "Listenfenster 401", M::Liste,
         [] { return liste(Abfragefelder(db(), KontensaldenSql(false)), listenfenster() + jahr()); }},
        {"SuSa1.LST", "Listenfenster 706", M::Liste,
         [] { return liste(Abfragefelder(db(), KontenlisteSql(1, 12, true, 706)), listenfenster() + jahr() + monatsbereich()); }},
        {"Vorl1.LST", "Listenfenster 402", M::Liste, [T] { return liste(T("Buchungsvorlagen"), listenfenster()); }},
        {"Journal1.LST", "Listenfenster 404", M::Liste,
         [] { return liste(Abfragefelder(db(), JournalSql(2)), listenfenster() + datumsbereich()); }},
        {"BuchungsKontrolle1.LST", "Listenfenster 802", M::Liste,
         [] {
             // These columns come from no single table or query, so names and types are written
             // out. Spaces inside a name, as in Konto S, belong to it.
             return liste(n({"Datum", "BelegNr", "Text", "Konto S", "#Soll", "Konto H", "#Haben", "UStKto", "#USt"}),
                          listenfenster() + n({"Allgemeines.ReportTitel"}));
         }},
        {"Sammel1.LST", "Listenfenster 911", M::Liste, [T] { return liste(T("Sammelbeleg"), listenfenster() + datumsbereich()); }},
        {"Prognos1.LST", "Listenfenster 912", M::Liste,
         [] {
             return liste(n({"Konto-Nr", "Bezeichnung", "#Prognose_Wert", "#Prognose__", "#Hochrechnung", "#Aktuelles_Jahr"}),
                          listenfenster() + n({"#Prognose.VergleichsJahre"}) + monatsbereich());
         }},
        {"Budget1.LST", "Listenfenster 709", M::Liste,
         [] {
             return liste(n({"Konto-Nr", "Bezeichnung", "#Budget", "#Saldo", "#Rest", "#Rest-Prozent"}),
                          listenfenster() + monatsbereich() +
                              n({"BWASpaltenTitel.Spalte1", "BWASpaltenTitel.Spalte2", "BWASpaltenTitel.Spalte3",
                                 "BWASpaltenTitel.Spalte4", "BWASpaltenTitel.Spalte5"}));
         }},
        {"2JahresBudget1.LST", "Listenfenster 709, zwei Jahre", M::Liste,
         [] {
             // Differs from the one-year case in the fields only; the variables are the same.
             return liste(n({"Konto-Nr", "Bezeichnung", "#Budget_Jahr", "#Saldo_Jahr", "#Budget_Vorjahr", "#Saldo_Vorjahr"}),
                          listenfenster() + monatsbereich() +
                              n({"BWASpaltenTitel.Spalte1", "BWASpaltenTitel.Spalte2", "BWASpaltenTitel.Spalte3",
                                 "BWASpaltenTitel.Spalte4", "BWASpaltenTitel.Spalte5"}));
         }},
        {"Kd1.LST", "Listenfenster 3100", M::Liste, [T] { return liste(T("Kunden"), listenfenster()); }},
        {"Art1.LST", "Listenfenster 3200", M::Liste, [T] { return liste(T("Artikel"), listenfenster()); }},
        {"Vorg1.LST", "Listenfenster 3300", M::Liste, [T] { return liste(T("Vorgang"), listenfenster() + datumsbereich()); }},
        {"G1Vorg1.LST", "Listenfenster 3300 nach Kunden", M::Liste,
         [] {
             // The aliases matter: SummeNetto and SummeBrutto become the field names. Currency is
             // part of the grouping, so amounts in different currencies are never added up.
             return liste(Abfragefelder(db(), U("SELECT KdNr, Suchname, Währung, Sum(Netto) AS SummeNetto, Sum(Brutto) AS "
                                                  "SummeBrutto FROM Vorgang GROUP BY Währung, KdNr, Suchname")),
                          listenfenster() + datumsbereich());
         }},
        {"G2Vorg1.LST", "Listenfenster 3300 nach Monaten", M::Liste,
         [] {
             // Format pads the month to two digits, so March is 03. Grouping uses the unpadded
             // month together with the year, which keeps the same month of two years apart.
             return liste(Abfragefelder(db(), U("SELECT Year(Datum) as Jahr, Format(Month(Datum), '00') as Monat, Währung, "
                                                  "Sum(Netto) AS SummeNetto, Sum(Brutto) AS SummeBrutto FROM Vorgang "
                                                  "GROUP BY Währung, Year(Datum), Month(Datum)")),
                          listenfenster() + datumsbereich());
         }},
        {"KasBe1.LST", "Listenfenster 3400", M::Liste,
         [] { return liste(n({"Währung", "Zeitraum", "#B", "#S", "#K", "#Z", "#Gesamt"}), listenfenster() + datumsbereich()); }},
        {"G1KasBe1.LST", "Listenfenster 3400 nach Währungen", M::Liste,
         [] { return liste(n({"Währung", "Zeitraum", "#B", "#S", "#K", "#Z", "#Gesamt"}), listenfenster() + datumsbereich()); }},
        {"HistorieJournalÄnderungen1.LST", "Listenfenster 7002", M::Liste,
         [] { return liste(Abfragefelder(db(), JournalSql(7001)), listenfenster() + jahr()); }},
        {"HistorieJournalLöschungen1.LST", "Listenfenster 7002", M::Liste,
         [] { return liste(Abfragefelder(db(), JournalSql(7001)), listenfenster() + jahr()); }},
        {"RG1.LST", "Listenfenster 3300, Formulardruck", M::Rechnung,
         [] {
             // The invoice lines are the repeated fields, prefixed with their table name; the
             // voucher and its customer are the variables. The LEFT JOIN supplies the columns of
             // both tables in one query.
             return Aufruf{Tabellenfelder(db(), U("Vorgangszeilen"), U("Vorgangszeilen.")),
                           Abfragefelder(db(), U("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr")) +
                               listenfenster() + datumsbereich() + rechnungSeiten()};
         }},
        // The master data.
        {"Konto1.LST", "Stammdaten, Kontenliste", M::Liste,
         [] { return liste(Abfragefelder(db(), KontensaldenSql(false)), jahr() + mandant()); }},
        {"Vorl1.LST", "Stammdaten, Vorlagenliste", M::Liste, [T] { return liste(T("Buchungsvorlagen"), jahr() + mandant()); }},
        {"Kostenstellen1.LST", "Stammdaten, Kostenstellen", M::Liste, [T] { return liste(T("Kostenstellen"), jahr() + mandant()); }},
        {"Umsatzsteuerkürzel1.LST", "Stammdaten, USt-Kürzel", M::Liste, [T] { return liste(T("UStKuerzel"), jahr() + mandant()); }},
        {"Kd1.LST", "Stammdaten, Kundenliste", M::Liste, [T] { return liste(T("Kunden"), jahr() + mandant()); }},
        {"Art1.LST", "Stammdaten, Artikelliste", M::Liste, [T] { return liste(T("Artikel"), jahr() + mandant()); }},
        {"KontoKarte1.CRD", "Stammdaten, Kontenkarte", M::Karte,
         [] { return karte(Abfragefelder(db(), KontensaldenSql(false)) + jahr() + mandant()); }},
        {"Vorlage1.CRD", "Stammdaten, Vorlage", M::Karte, [T] { return karte(T("Buchungsvorlagen") + jahr() + mandant()); }},
        {"Mandant1.CRD", "Stammdaten, Mandant", M::Karte, [T] { return karte(T("Mandant") + jahr() + mandant()); }},
        {"KdKarte1.CRD", "Stammdaten, Kunde", M::Karte, [T] { return karte(T("Kunden") + jahr() + mandant()); }},
        {"ArtKarte1.CRD", "Stammdaten, Artikel", M::Karte, [T] { return karte(T("Artikel") + jahr() + mandant()); }},
        // The voucher.
        {"Journal1.CRD", "Buchungsbeleg", M::Karte,
         [] {
             // Uses the same journal query as the list window's journal, but passes its columns as
             // variables, since a card has no fields.
             return karte(Abfragefelder(db(), JournalSql(2)) +
                          n({"Buchungsbeleg.BelegNr", "Buchungsbeleg.IdentNr", "%Buchungsbeleg.Belegdatum"}) + mandant());
         }},
        // Account sheets and cash books.
        {"Kassenbuch1.LST", "Kassenbuch", M::Kontoblatt, [] { return kontenblatt(false); }},
        {"Kontenblatt1.LST", "Kontenblatt", M::Kontoblatt, [] { return kontenblatt(false); }},
        {"G1Kassenbuch1.LST", "Kassenbuch nach Monaten", M::Kontoblatt, [] { return kontenblatt(true); }},
        {"G1Kontenblatt1.LST", "Kontenblatt nach Monaten", M::Kontoblatt, [] { return kontenblatt(true); }},
        {"EndlosKassenbuch1.LST", "Kassenbuch, Endlosdruck", M::Liste, [] { return endlos(false); }},
        {"EndlosKontenblatt1.LST", "Kontenblatt, Endlosdruck", M::Liste, [] { return endlos(false); }},
        {"EndlosG1Kassenbuch1.LST", "Kassenbuch nach Monaten, Endlosdruck", M::Liste, [] { return endlos(true); }},
        {"EndlosG1Kontenblatt1.LST", "Kontenblatt nach Monaten, Endlosdruck", M::Liste, [] { return endlos(true); }},
        // Charts: the client's record as the card's variables.
        {"Grafik1.CRD", "Wertegrafik", M::Karte,
         [T] { return karte(T("Mandant") + n({"!GrafikAllgemein.Grafik", "%Allgemeines.AusgabeReportDatum"})); }},
        {"EAGraf1.CRD", "Einnahmen-Ausgaben-Grafik", M::Karte,
         [T] {
             // Four images instead of the single one of the chart above, so the names carry
             // numbers.
             return karte(T("Mandant") + n({"!GrafikAllgemein.Grafik1", "!GrafikAllgemein.Grafik2", "!GrafikAllgemein.Grafik3",
                                            "!GrafikAllgemein.Grafik4", "%Allgemeines.AusgabeReportDatum"}));
         }},
        // The invoice window.
        {"RG1.LST", "Rechnungsfenster", M::Rechnung,
         [] {
             // Unlike the list window's form print, this caller has no selection, sorting or date
             // range texts, so it adds the client variables directly.
             return Aufruf{Tabellenfelder(db(), U("Vorgangszeilen"), U("Vorgangszeilen.")),
                           Abfragefelder(db(), U("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr")) +
                               rechnungSeiten() + mandant()};
         }},
        // The client list, the booking check, the action log and the booking history.
        {"Mandant1.LST", "Mandantenliste", M::Liste,
         [] { return liste(n({"#Nr", "Suchname", "#Buchungsjahr", "Währung"}), n({"%Allgemeines.AusgabeReportDatum"})); }},
        {"PrüfungEinzelprüfung1.LST", "Buchungsprüfung, Einzelprüfung", M::Liste,
         [] {
             // The last column has an empty name and counts as text.
             return liste(n({"Datum", "Beleg-Nr", "Text", "Konto S", "#Soll", "Konto H", "#Haben", "UStKto", "Fehler", ""}),
                          n({"%Allgemeines.AusgabeReportDatum", "#Allgemeines.AusgabeJahr", "Allgemeines.ReportTitel"}) +
                              mandant());
         }},
        {"Jahreswerte1.CRD", "Buchungsprüfung, Jahreswerte", M::Karte,
         [] {
             Namen v = n({"%Allgemeines.AusgabeReportDatum", "#Allgemeines.AusgabeJahr", "Allgemeines.ReportTitel"}) + mandant();
             // Six column titles, numbered from 0.
             for (int i = 0; i <= 5; ++i) v.push_back({U("Auswertung.Spaltentitel") + QString::number(i), TypText});
             v = v + n({"Auswertung.Titel", "Auswertung.TitelZusatz"});
             // Thirteen rows of six names each, 78 in total: a row name, four numbers and a
             // Boolean.
             for (int r = 1; r <= 13; ++r) {
                 // Pads the row number to two digits: row 3 gives 03, and its second value becomes
                 // Auswertung.Wert2Monat03.
                 const QString z = QStringLiteral("%1").arg(r, 2, 10, QChar(u'0'));
                 v.push_back({U("Auswertung.Monatsname") + z, TypText});
                 // The value number is filled in before the row number is appended, so the digits
                 // of the row can never be taken for a placeholder.
                 for (int w = 1; w <= 4; ++w) v.push_back({U("Auswertung.Wert%1Monat").arg(w) + z, TypZahl});
                 v.push_back({U("Auswertung.Wert5Monat") + z, TypBoolesch});
             }
             return karte(v);
         }},
        {"Aktionsprotokoll1.LST", "Aktionsprotokoll", M::Liste,
         [T] { return liste(T("Aktionsprotokoll"), n({"Allgemeines.ReportTitel"})); }},
        {"HistorieEinzel1.LST", "Buchungshistorie", M::Liste,
         [] { return liste(Abfragefelder(db(), JournalSql(7001)), mandant()); }},
    };
    for (int g = 1; g <= 6; ++g) {
        // Static, so that the pointers from c_str() stay valid after this function returns. The
        // vector is filled once, on the first pass, and not changed afterwards, since growing it
        // could move the strings.
        static std::vector<std::string> namen = [] {
            std::vector<std::string> v;
            for (int i = 1; i <= 6; ++i) v.push_back("G" + std::to_string(i) + "Jour1.LST");
            return v;
        }();
        // Grouping g from 1 to 6 takes entry g - 1, so grouping 1 belongs to G1Jour1.LST. The
        // function captures g by value because the loop variable no longer exists when it runs.
        f.push_back({namen[size_t(g - 1)].c_str(), "Listenfenster 404, gruppiert", Modus::Liste,
                     [g] { return liste(Abfragefelder(db(), kostenstellenSql(g)), listenfenster() + datumsbereich()); }});
    }
    return f;
}
