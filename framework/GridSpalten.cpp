/*
 * Turns a list number, Art, into column settings for a grid. SpaltenFeldliste names the fields to
 * show, Spaltenschritte returns an ordered vector of steps, and GridSpaltenEinrichten applies both
 * to a Spaltenziel. The table functions touch no grid; they just collect steps. Visibility and
 * type formats come first, then the sort heading, then the steps in vector order, so a later step
 * for the same column and property is set last, and several tables rely on that to refine a shared
 * base. A step whose column the grid lacks is skipped, which lets one table serve several data
 * sources.
 */
#include "framework/GridSpalten.h"

#include <exception>

#include "core/Mandant.h"
#include "platform/dao/JetTypen.h"

namespace {

// These lists are searched as text, without regard to case, so "Buchungtext" here matches a column
// called "BuchungText". Their order does not place the columns; the Position steps do that.
const QString kBuchungen = QStringLiteral(
    "Belegdatum,Belegnummer,Identnummer,Buchungtext,SollKto,Sollbetrag,HabenKto,Habenbetrag,UmsatzsteuerKto,"
    "UmsatzsteuerBetrag");
const QString kRechnungen = QStringLiteral("RgNrText,KdNr,Suchname,Datum,Netto,Brutto,Währung,Verbucht");
const QString kHistorie = QStringLiteral(
    "Belegdatum,Belegnummer,Buchungstext,SollKto,Sollbetrag,HabenKto,Habenbetrag,UmsatzsteuerKto,UmsatzsteuerBetrag,"
    "Änderungsdatum");
const QString kKostenZweiKonten = QStringLiteral("KostenNr,KostenKonto,SollBetrag,HabenBetrag,Kostenbezeichnung,Kontenbezeichnung");

constexpr int Gelb = 0x00FFFF;  // red 255, green 255, blue 0

// Builders of the steps, so the tables below read as the settings they make.
Spaltenschritt S(const char* spalte, Spalteneigenschaft e, QVariant wert) {
    Spaltenschritt s;
    s.spalte = QString::fromUtf8(spalte);
    s.eigenschaft = e;
    s.wert = std::move(wert);
    return s;
}
Spaltenschritt Caption(const char* spalte, const char* text) {
    return S(spalte, Spalteneigenschaft::Caption, QString::fromUtf8(text));
}
Spaltenschritt Format(const char* spalte, const char* format) {
    return S(spalte, Spalteneigenschaft::NumberFormat, QString::fromUtf8(format));
}
// Stores an index into the caller's zahlenformate instead of a format text. The text is looked up
// when the step is applied, so the table itself does not depend on the formats in force; an index
// past the end of the list yields an empty string.
Spaltenschritt Zahlenformat(const char* spalte, int eintrag) {
    Spaltenschritt s = S(spalte, Spalteneigenschaft::NumberFormat, QVariant());
    s.zahlenformat = eintrag;
    return s;
}
Spaltenschritt Position(const char* spalte, int p) { return S(spalte, Spalteneigenschaft::Order, p); }
// anteil is a share of the grid's width, not an absolute size. It is multiplied by Grid.Breite()
// on application: 0.31 on a grid 800 wide gives 248.
Spaltenschritt Breite(const char* spalte, double anteil) { return S(spalte, Spalteneigenschaft::Width, anteil); }
Spaltenschritt Gesperrt(const char* spalte) { return S(spalte, Spalteneigenschaft::Locked, true); }
Spaltenschritt Verborgen(const char* spalte) { return S(spalte, Spalteneigenschaft::Visible, false); }
// Adds one code and its display word to the column's value list. The Translate property carried
// here is not set by this step, because the apply loop tests wertItem first; a separate Translate
// step has to follow the items.
Spaltenschritt Wert(const char* spalte, const char* value, const char* anzeige) {
    Spaltenschritt s = S(spalte, Spalteneigenschaft::Translate, QString::fromUtf8(value));
    s.wertItem = true;
    s.anzeige = QString::fromUtf8(anzeige);
    return s;
}
Spaltenschritt Steuerung(Steuereigenschaft e, QVariant wert) {
    Spaltenschritt s;
    s.art = Spaltenschritt::Steuerung;
    s.steuerung = e;
    s.wert = std::move(wert);
    return s;
}
// Takes the vector by reference and appends, so the place of the call decides where the footer
// steps run among the others.
void Fusszeile(std::vector<Spaltenschritt>& v) {
    v.push_back(Steuerung(Steuereigenschaft::ColumnFooters, true));
    v.push_back(Steuerung(Steuereigenschaft::FooterBackColor, Gelb));
}

using SE = Spalteneigenschaft;
using ST = Steuereigenschaft;

std::vector<Spaltenschritt> konten() {
    // "#0.00##" gives at least two and at most four decimals: 19 shows as 19.00 and 5.125 keeps
    // its third decimal.
    return {Caption("UStProzent", "USt%"),
            Format("UStProzent", "#0.00##"),
            Caption("AutomatikUSt", "Auto-USt"),
            Wert("Kontoart", "B", "Bestand"),
            Wert("Kontoart", "A", "Aufwand"),
            Wert("Kontoart", "E", "Erlös"),
            Wert("Kontoart", "V", "Vorsteuer"),
            Wert("Kontoart", "M", "Mehrwertsteuer"),
            Wert("Kontoart", "S", "Sonstiges"),
            S("Kontoart", SE::Translate, true)};
}

// Serves two lists: the base settings go to both, the widths just to 402.
std::vector<Spaltenschritt> vorlagen(int16_t art) {
    // In this format each backslash makes the next letter literal, and the semicolon parts the
    // text for zero and positive values from the text for negative ones. A Jet True is -1 and so
    // reads "Ausgabe", while False is 0 and reads "Einnahme".
    std::vector<Spaltenschritt> v = {Format("EA", "\\E\\i\\n\\n\\a\\h\\m\\e;\\A\\u\\s\\g\\a\\b\\e"),
                                     S("EA", SE::Alignment, 0),
                                     S("EA", SE::Presentation, 0),
                                     Caption("Ausgangskonto", "AusgKto"),
                                     Caption("Gegenkonto", "GegKto"),
                                     Caption("UStKonto", "UStKto"),
                                     Caption("UStProzent", "USt%"),
                                     Format("UStProzent", "##0.00##")};
    if (art != 402) return v;
    // The list window: the texts readable, the rest as wide as its heading.
    for (const auto& [spalte, anteil] : {std::pair{"Nr", 0.06}, {"Buchungstext", 0.31}, {"Ausgangskonto", 0.09},
                                         {"Gegenkonto", 0.09}, {"UStKonto", 0.09}, {"UStProzent", 0.08},
                                         {"Brutto", 0.11}, {"Dauerbuchung", 0.11}})
        v.push_back(Breite(spalte, anteil));
    return v;
}

// Starts from a base for 401 and 706, then branches. List 706 reuses the base but hides the tax
// columns again and adds four amount columns.
std::vector<Spaltenschritt> kontenliste(int16_t art) {
    std::vector<Spaltenschritt> v = {
        Caption("Konten.KontoNr", "KontoNr"),
        Position("Konten.KontoNr", 0),
        Position("Bezeichnung", 1),
        Verborgen("Kontoart"),
        Caption("KontoartText", "Kontoart"),
        Position("KontoartText", 2),
        S("KontoartText", SE::DefaultValue,
          QString::fromUtf8("IIF(ISNULL(Kontoart) OR TRIM(Kontoart) = '', 'Sonstiges', IIF(Kontoart = 'B', 'Bestand', "
                            "IIF(Kontoart = 'A', 'Aufwand', IIF(Kontoart = 'E', 'Erlös', IIF(Kontoart = 'V', "
                            "'Vorsteuer', IIF(Kontoart = 'M', 'Mehrwertsteuer', 'Sonstiges'))))))")),
        Caption("AutomatikUSt", "Auto USt-Konto"),
        Position("AutomatikUSt", 4),
        Caption("UStProzent", "USt %"),
        Position("UStProzent", 5),
    };
    if (art == 401) {
        // The list window: the names readable, the rest as wide as its heading.
        for (const auto& [spalte, anteil] : {std::pair{"Konten.KontoNr", 0.10}, {"Bezeichnung", 0.40},
                                             {"KontoartText", 0.16}, {"AutomatikUSt", 0.14}, {"UStProzent", 0.10}})
            v.push_back(Breite(spalte, anteil));
    }
    if (art != 706) return v;
    // SpringMode is off while the widths are set and comes back on after the last of them. Width
    // steps added to this list belong between the two.
    v.push_back(Steuerung(ST::SpringMode, false));
    v.push_back(Verborgen("AutomatikUSt"));
    v.push_back(Verborgen("UStProzent"));
    v.push_back(Breite("Konten.KontoNr", 0.10));
    v.push_back(Breite("Bezeichnung", 0.31));
    struct Betrag { const char* spalte; int position, format; double breite; };
    // The second number is an entry in zahlenformate, not a count of decimals: the two balances
    // take entry 1, the two movements entry 0. The widths of the seven columns set here for 706
    // that stay visible do not fill the grid; ExtendRightColumn below lets the last one take the
    // rest.
    for (const Betrag& b : {Betrag{"Vorsaldo", 2, 1, 0.13}, Betrag{"Soll", 3, 0, 0.13}, Betrag{"Haben", 4, 0, 0.13},
                            Betrag{"Endsaldo", 5, 1, 0.10}}) {
        v.push_back(Position(b.spalte, b.position));
        v.push_back(Zahlenformat(b.spalte, b.format));
        v.push_back(Breite(b.spalte, b.breite));
        v.push_back(Gesperrt(b.spalte));
    }
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    Fusszeile(v);
    return v;
}

std::vector<Spaltenschritt> sammelbeleg() {
    std::vector<Spaltenschritt> v;
    // A type local to this function, with other fields than the Zeile declared further down for
    // the column tables.
    struct Zeile { const char* spalte; int position; double breite; bool merge; };
    for (const Zeile& z : {Zeile{"Ausgangskonto", 0, 0.13, true}, Zeile{"Gegenkonto", 1, 0.13, false},
                           Zeile{"Bezeichnung", 2, 0.38, false}, Zeile{"Soll", 3, 0.13, false},
                           Zeile{"Haben", 4, 0.13, false}}) {
        v.push_back(Position(z.spalte, z.position));
        v.push_back(Breite(z.spalte, z.breite));
        // Merging is set just for Ausgangskonto, the leading column, so that equal neighbouring
        // values can appear as one cell.
        if (z.merge) v.push_back(S(z.spalte, SE::Merge, 1));
        v.push_back(Gesperrt(z.spalte));
    }
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    Fusszeile(v);
    return v;
}

// Computed columns of the journal views: split-booking form, plain form.
struct Ausdruck { const char* spalte; const char* splitt; const char* einfach; };
// EA decides the sides. With EA true, Ausgangskonto 1000, Gegenkonto 4900, Netto 100 and Brutto
// 119, the debit side shows 4900 and 100 and the credit side 1000 and 119; the 19 of tax stands in
// its own column. With EA false the accounts and amounts change sides. A split row instead places
// its KontoNr on the side whose amount is neither null nor zero and leaves the other account
// empty.
const Ausdruck kAusdruecke[] = {
    {"BuchungText", "IIF(NOT Splittbuchung, Journal.Buchungstext, Splittbuchungen.Buchungstext)", "Journal.Buchungstext"},
    {"SollKto", "IIF(NOT Splittbuchung, IIF(EA, Gegenkonto, Ausgangskonto), IIF(NOT ISNULL(Soll) AND Soll <> 0, KontoNr, ''))",
     "IIF(EA, Gegenkonto, Ausgangskonto)"},
    {"Sollbetrag", "IIF(NOT Splittbuchung, IIF(EA, Netto, Brutto), Soll)", "IIF(EA, Netto, Brutto)"},
    {"HabenKto", "IIF(NOT Splittbuchung, IIF(NOT EA, Gegenkonto, Ausgangskonto), IIF(NOT ISNULL(Haben) AND Haben <> 0, KontoNr, ''))",
     "IIF(NOT EA, Gegenkonto, Ausgangskonto)"},
    {"Habenbetrag", "IIF(NOT Splittbuchung, IIF(EA, Brutto, Netto), Haben)", "IIF(EA, Brutto, Netto)"},
    {"UmsatzsteuerKto", "IIF(NOT Splittbuchung, UStKonto, '')", "UStKonto"},
    {"UmsatzsteuerBetrag", "IIF(NOT Splittbuchung, UStBetrag, 0)", "IIF(NOT ISNULL(UStBetrag) AND UStBetrag <> 0, UStBetrag, 0)"},
};

// Looks the expression up by column name. The comparison is case-sensitive, unlike the later
// search for the grid column, so the name must be spelled as in kAusdruecke. An unknown name
// yields a step with an empty expression.
Spaltenschritt Ausdrucksschritt(const char* spalte, bool direkt) {
    for (const Ausdruck& a : kAusdruecke)
        if (qstrcmp(a.spalte, spalte) == 0)
            return S(spalte, SE::DefaultValue, QString::fromUtf8(direkt ? a.splitt : a.einfach));
    return S(spalte, SE::DefaultValue, QString());
}
// The text is an SQL expression for a computed column, passed on unchanged.
Spaltenschritt Formel(const char* spalte, const char* text) { return S(spalte, SE::DefaultValue, QString::fromUtf8(text)); }
Spaltenschritt Ellipse(const char* spalte) { return S(spalte, SE::EllipsisText, true); }
// For steps that are pure commands and carry neither a column nor a value.
Spaltenschritt Art_(Spaltenschritt::Art art) {
    Spaltenschritt s;
    s.art = art;
    return s;
}

const char* const kEA = "\\E\\i\\n\\n\\a\\h\\m\\e;\\A\\u\\s\\g\\a\\b\\e";

// Adds the items first and switches Translate on last. A column that gets its codes through here
// needs no further Translate step.
void werte(std::vector<Spaltenschritt>& v, const char* spalte, std::initializer_list<std::pair<const char*, const char*>> items) {
    for (auto [code, wort] : items) v.push_back(Wert(spalte, code, wort));
    v.push_back(S(spalte, SE::Translate, true));
}

// One row of a column table: caption, position, width share, number format
// entry; unset values are not touched.
struct Zeile {
    const char* spalte;
    const char* caption = nullptr;
    int position = -1;
    double breite = -1;
    int format = -1;
};
// Emits the steps of a row in the fixed order caption, position, width, format, and the rows in
// the order given. The same column may occur again in a later row to change some of its settings
// and keep the others.
void zeilen(std::vector<Spaltenschritt>& v, std::initializer_list<Zeile> z) {
    for (const Zeile& r : z) {
        if (r.caption) v.push_back(Caption(r.spalte, r.caption));
        if (r.position >= 0) v.push_back(Position(r.spalte, r.position));
        if (r.breite >= 0) v.push_back(Breite(r.spalte, r.breite));
        if (r.format >= 0) v.push_back(Zahlenformat(r.spalte, r.format));
    }
}

// Usual ending for tables with widths: SpringMode and ExtendRightColumn go on after the widths are
// set, then the footer. Whatever column is rightmost receives the remaining width.
void abschluss(std::vector<Spaltenschritt>& v) {
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    Fusszeile(v);
}

// Builds a base shared by the journal lists and then adds one branch per kind of list. The
// branches override the base by setting the same column again; for example "Belegnummer" is
// captioned "BelegNr" first and gets a two-line caption in 404. direkt selects the split form of
// the computed columns.
std::vector<Spaltenschritt> journal(int16_t art, bool direkt) {
    std::vector<Spaltenschritt> v;
    zeilen(v, {{"Belegdatum", nullptr, 0}, {"Belegnummer", "BelegNr", 1}, {"Buchungstext", "Text", 2},
               {"Ausgangskonto", "AusgKto", 3}, {"Brutto", nullptr, 4}, {"Gegenkonto", "GegKto", 5},
               {"Netto", nullptr, 6}, {"UStKonto", "UStKto", 7}, {"Identnummer", "IdentNr"}});
    v.push_back(Format("EA", kEA));
    v.push_back(S("EA", SE::Alignment, 0));
    v.push_back(S("EA", SE::Presentation, 0));
    v.push_back(Format("UStProzent", "##0.00##"));
    v.push_back(Format("Vorlagennummer", "#####"));
    v.push_back(Format("UStKuerzel", "#####"));
    // The name of this field depends on the query: prefixed where both tables supply it, plain
    // otherwise. Names the grid does not have are skipped, so listing the three variants costs
    // nothing.
    for (const char* k : {"Journal.Kostenstelle", "Splittbuchungen.Kostenstelle", "Kostenstelle"}) v.push_back(Format(k, "General Number"));
    v.push_back(S("Rechenart", SE::Alignment, 0));
    werte(v, "Rechenart", {{"B", "Brutto"}, {"N", "Netto"}, {"U", "Br + USt"}, {"S", "Ne + USt"}});
    v.push_back(Format("Währungseinheit", "Standard"));
    v.push_back(Format("Währungsstellen", "##"));
    v.push_back(Format("Währungkurs", "Standard"));

    if (art == 2) {
        v.push_back(S("OPKontoArt", SE::Alignment, 0));
        werte(v, "OPKontoArt", {{"K", "Kunde"}, {"L", "Lieferant"}});
        v.push_back(S("OPVorgangsArt", SE::Alignment, 0));
        werte(v, "OPVorgangsArt", {{"R", "Rechnung"}, {"G", "Gutschrift"}, {"A", "Anzahlung"}});
        v.push_back(S("OPZahlungsArt", SE::Alignment, 0));
        werte(v, "OPZahlungsArt", {{"N", "Neu"}, {"Z", "Zahlung"}});
    } else if (art == 101) {
        zeilen(v, {{"Identnummer", nullptr, 2}, {"Journal.Buchungstext", "Text", 3},
                   {"Splittbuchungen.Buchungstext", "Text(Splitt)", 4}});
        v.push_back(Verborgen("Splittbuchung"));
    } else if (art == 404 || art == 801) {
        v.push_back(Steuerung(ST::HeadLines, 2));
        v.push_back(Steuerung(ST::SpringMode, false));
        // "Soll" and "Haben" are parts of the listed names "SollKto" and "HabenKto", so the
        // substring match makes them visible. They are inputs of the computed columns and are
        // hidden again here.
        for (const char* k : {"Splittbuchung", "Soll", "Haben"}) v.push_back(Verborgen(k));
        v.push_back(Caption("Splittbuchungen.Buchungstext", "Text(Splitt)"));
        v.push_back(Verborgen("Splittbuchungen.Buchungstext"));
        v.push_back(Caption("Journal.Buchungstext", "Text"));
        v.push_back(Verborgen("Journal.Buchungstext"));
        v.push_back(Steuerung(ST::ExtendRightColumn, false));
        const Zeile tabelle[] = {
            {"Belegdatum", nullptr, 0, 0.10},          {"Belegnummer", "Beleg\r\nNr", 1, 0.06},
            {"Identnummer", "Ident\r\nNr", 2, 0.06},   {"BuchungText", "Text", 3, 0.20},
            {"SollKto", "Soll\r\nKto", 4, 0.06},       {"Sollbetrag", "Soll", 5, 0.12, 2},
            {"HabenKto", "Haben\r\nKto", 6, 0.06},     {"Habenbetrag", "Haben", 7, 0.12, 2},
            {"UmsatzsteuerKto", "USt\r\nKto", 8, 0.05}, {"UmsatzsteuerBetrag", "USt", 9, 0.08, 2},
        };
        for (const Zeile& z : tabelle) {
            zeilen(v, {z});
            if (qstrcmp(z.spalte, "BuchungText") == 0) v.push_back(Ellipse(z.spalte));
            // qstrcmp returns 0 on a match, so the condition holds when the name is none of these
            // three. They are plain journal fields; the other seven columns get an expression.
            if (qstrcmp(z.spalte, "Belegdatum") && qstrcmp(z.spalte, "Belegnummer") && qstrcmp(z.spalte, "Identnummer"))
                v.push_back(Ausdrucksschritt(z.spalte, direkt));
        }
        abschluss(v);
    } else {  // 901, 913: one account's bookings
        // Same reason as in the branch above: the names are contained in "Sollbetrag" and
        // "Habenbetrag" of the field list.
        v.push_back(Verborgen("Soll"));
        v.push_back(Verborgen("Haben"));
        v.push_back(Steuerung(ST::SpringMode, false));
        v.push_back(Steuerung(ST::ExtendRightColumn, false));
        zeilen(v, {{"Belegdatum", "Datum", 0, 0.12}, {"Gegenkonten", nullptr, 1, 0.12}, {"BuchungText", "Text", 2, 0.35}});
        v.push_back(Ellipse("BuchungText"));
        v.push_back(Ausdrucksschritt("BuchungText", direkt));
        // The credit column is narrow on purpose: the last column is widened to the rest.
        zeilen(v, {{"Belegnummer", "BelegNr", 3, 0.10}, {"Sollbetrag", "Soll", 4, 0.13, 2}, {"Habenbetrag", "Haben", 5, 0.01, 2}});
        if (art == 913) {
            // Changes captions and widths just set for 901 and leaves positions and formats alone.
            // Habenbetrag goes from 0.01 to 0.11 because it is no longer the last column once
            // "Bestand" is appended.
            zeilen(v, {{"Habenbetrag", "Ausgabe", -1, 0.11}, {"Sollbetrag", "Einnahme", -1, 0.11}, {"Belegnummer", nullptr, -1, 0.08},
                       {"Belegdatum", nullptr, -1, 0.10}, {"BuchungText", nullptr, -1, 0.30}});
            // Must come before the "#neu" steps: the name stands for the column appended last, and
            // until one exists the steps for it are skipped.
            v.push_back(Art_(Spaltenschritt::NeueSpalte));
            zeilen(v, {{"#neu", nullptr, 6}, {"#neu", "Bestand"}, {"#neu", nullptr, -1, -1, 0}});
            v.push_back(S("#neu", SE::Alignment, 1));
            // The appended column is missing from the pass that decides visibility, as that runs
            // before the steps, so it has to be shown explicitly.
            v.push_back(S("#neu", SE::Visible, true));
            // Narrow because it is now the rightmost column and gets widened by abschluss().
            v.push_back(Breite("#neu", 0.01));
            // Once art is Zellstil the property given to S() no longer matters: the apply loop
            // passes on just the column, anzeige and wert. 255 is pure red in the byte order that
            // Gelb uses, with red in the lowest byte.
            Spaltenschritt rot = S("#neu", SE::Visible, 255);
            rot.art = Spaltenschritt::Zellstil;
            rot.anzeige = QStringLiteral("-");
            v.push_back(rot);
        }
        abschluss(v);
        // Comes last, when the appended column exists and has its settings.
        if (art == 913) v.push_back(Art_(Spaltenschritt::Neubinden));
    }
    return v;
}

// The four shares add up to 0.90; Habenbetrag has the smaller one as the last column and takes the
// rest through abschluss().
std::vector<Spaltenschritt> kontoblattMonate() {
    std::vector<Spaltenschritt> v;
    v.push_back(Steuerung(ST::SpringMode, false));
    v.push_back(S("Monat", SE::Alignment, 0));
    v.push_back(Breite("Monat", 0.25));
    v.push_back(S("Jahr", SE::Alignment, 0));
    v.push_back(Breite("Jahr", 0.25));
    zeilen(v, {{"Sollbetrag", "Soll", -1, 0.25, 2}, {"Habenbetrag", "Haben", -1, 0.15, 2}});
    abschluss(v);
    return v;
}

// Columns are built up by list: 503 leaves out the accounts, 501 and 503 add month and year, and
// 505 and 506 replace the sums by single bookings. Parameter d picks the split form of the
// expressions.
std::vector<Spaltenschritt> kostenstellen(int16_t art, bool d) {
    std::vector<Spaltenschritt> v;
    // Returns one of two literals, so no text is copied or freed. The split form comes first in
    // each call.
    auto f = [d](const char* splitt, const char* einfach) { return d ? splitt : einfach; };
    v.push_back(Steuerung(ST::HeadLines, 2));
    v.push_back(Steuerung(ST::SpringMode, false));
    zeilen(v, {{"KostenNr", "Kosten\r\nStelle", 0, 0.08}});
    v.push_back(S("KostenNr", SE::Merge, 1));
    v.push_back(Format("KostenNr", "General Number"));
    // The name lookup below repeats this choice of cost centre. If one changes, the other must
    // follow, or a number would stand beside the name of another cost centre.
    v.push_back(Formel("KostenNr", f("IIF(NOT Splittbuchung, Journal.Kostenstelle, Splittbuchungen.Kostenstelle)", "Kostenstelle")));
    zeilen(v, {{"Kostenbezeichnung", nullptr, 1, 0.22}});
    v.push_back(S("Kostenbezeichnung", SE::Merge, 1));
    v.push_back(Gesperrt("Kostenbezeichnung"));
    // Inside the subquery an unqualified Kostenstelle would refer to the table Kostenstellen
    // itself and match each of its rows. That is why the plain form says Journal.Kostenstelle
    // here, while KostenNr can do without the prefix.
    v.push_back(Formel("Kostenbezeichnung",
                       f("(SELECT Text FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = IIF(NOT Splittbuchung, "
                         "Journal.Kostenstelle, Splittbuchungen.Kostenstelle))",
                         "(SELECT Text FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = Journal.Kostenstelle)")));
    if (art != 503) {
        zeilen(v, {{"Kostenkonto", "Kosten\r\nKonto", 2, 0.08}});
        v.push_back(S("Kostenkonto", SE::Merge, 1));
        // As with the cost centre, the account chosen here and the one in the lookup for
        // Kontenbezeichnung have to stay the same expression.
        v.push_back(Formel("Kostenkonto", f("IIF(NOT Splittbuchung, Gegenkonto, Splittbuchungen.KontoNr)", "Gegenkonto")));
        zeilen(v, {{"Kontenbezeichnung", nullptr, 3, 0.22}});
        v.push_back(S("Kontenbezeichnung", SE::Merge, 1));
        v.push_back(Gesperrt("Kontenbezeichnung"));
        v.push_back(Formel("Kontenbezeichnung",
                           f("(SELECT Bezeichnung FROM Konten WHERE Konten.KontoNr = IIF(NOT Splittbuchung, Gegenkonto, "
                             "Splittbuchungen.KontoNr))",
                             "(SELECT Bezeichnung FROM Konten WHERE Konten.KontoNr = Gegenkonto)")));
    }
    if (art == 501 || art == 503) {
        zeilen(v, {{"Monat", nullptr, 4, 0.06}});
        v.push_back(Formel("Monat", "Month(Belegdatum)"));
        zeilen(v, {{"Jahr", nullptr, 5, 0.06}});
        v.push_back(Formel("Jahr", "Year(Belegdatum)"));
    }
    zeilen(v, {{"Sollbetrag", "Soll", 6, 0.12, 2}});
    // A booking counts on one side: with EA true and Netto 100 it adds 100 to Soll and 0 to Haben,
    // with EA false the reverse. Split rows bring their own Soll and Haben. These sums fit queries
    // that group by the other columns.
    v.push_back(Formel("Sollbetrag", f("SUM(IIF(NOT Splittbuchung, IIF(EA, Netto, 0), Soll))", "SUM(IIF(EA, Netto, 0))")));
    zeilen(v, {{"Habenbetrag", "Haben", 7, 0.10, 2}});
    v.push_back(Formel("Habenbetrag", f("SUM(IIF(NOT Splittbuchung, IIF(NOT EA, Netto, 0), Haben))", "SUM(IIF(NOT EA, Netto, 0))")));
    // Widens the number and name where no month and year columns take up room: 0.12 + 0.30 + 0.08
    // + 0.22 + 0.12 + 0.10 = 0.94. For 503 the name gets 0.48, since the account columns are
    // missing there, and the total is again 0.94.
    if (art == 502 || art == 504) zeilen(v, {{"KostenNr", nullptr, -1, 0.12}, {"Kostenbezeichnung", nullptr, -1, 0.30}});
    if (art == 503) zeilen(v, {{"KostenNr", nullptr, -1, 0.12}, {"Kostenbezeichnung", nullptr, -1, 0.48}});
    if (art == 505 || art == 506) {
        zeilen(v, {{"Kostenbezeichnung", nullptr, -1, 0.20}});
        v.push_back(Verborgen("Kontenbezeichnung"));
        // Replaces the SUM expressions set above, because these lists show one row per booking.
        // The steps have to stay behind the first ones, as the last value set counts.
        v.push_back(Formel("Sollbetrag", f("IIF(NOT Splittbuchung, IIF(EA, Netto, 0), Soll)", "IIF(EA, Netto, 0)")));
        v.push_back(Formel("Habenbetrag", f("IIF(NOT Splittbuchung, IIF(NOT EA, Netto, 0), Haben)", "IIF(NOT EA, Netto, 0)")));
        // Belegdatum takes position 3, which the account name, hidden above, had been given.
        zeilen(v, {{"Belegdatum", nullptr, 3, 0.10}, {"Belegnummer", "Beleg\r\nNr", 4, 0.06}, {"BuchungText", "Text", 5}});
        v.push_back(Ellipse("BuchungText"));
        zeilen(v, {{"BuchungText", nullptr, -1, 0.20}});
        v.push_back(Ausdrucksschritt("BuchungText", d));
    }
    abschluss(v);
    return v;
}

// Common layout for the three history lists; 7002 and 7003 add a running number in front and
// narrow the text column for it.
std::vector<Spaltenschritt> historie(int16_t art) {
    std::vector<Spaltenschritt> v;
    v.push_back(Steuerung(ST::HeadLines, 2));
    v.push_back(Steuerung(ST::SpringMode, false));
    v.push_back(Steuerung(ST::ExtendRightColumn, false));
    zeilen(v, {{"Änderungsdatum", "Änderungs\r\ndatum", 0, 0.09}, {"Belegdatum", "Beleg\r\ndatum", 1, 0.09},
               {"Belegnummer", "Beleg\r\nNr", 2, 0.06}, {"Buchungstext", "Text", 3, 0.25}});
    // The stored versions are plain journal rows, linked or not.
    const Zeile berechnet[] = {{"SollKto", "Soll\r\nKto", 4, 0.06},        {"Sollbetrag", "Soll", 5, 0.10, 2},
                               {"HabenKto", "Haben\r\nKto", 6, 0.06},      {"Habenbetrag", "Haben", 7, 0.10, 2},
                               {"UmsatzsteuerKto", "USt\r\nKto", 8, 0.05}, {"UmsatzsteuerBetrag", "USt", 9, 0.02, 2}};
    for (const Zeile& z : berechnet) {
        zeilen(v, {z});
        v.push_back(Ausdrucksschritt(z.spalte, false));
    }
    // Written out instead of calling abschluss(), which would also switch the footer on.
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    v.push_back(Steuerung(ST::RecordSelectors, false));
    // The text gives up 0.07 of its width, from 0.25 to 0.18, and the number takes 0.05 of that.
    if (art == 7002 || art == 7003) zeilen(v, {{"Buchungstext", "Text", 3, 0.18}, {"LfdNr", nullptr, 0, 0.05}});
    if (art == 7003) {
        // "LfdNr" is contained in the listed "LfdNrLöschung" and would show through the substring
        // match. The deletion number takes its place at the front under the same caption.
        v.push_back(Verborgen("LfdNr"));
        zeilen(v, {{"LfdNrLöschung", "LfdNr", 0, 0.05}, {"Löschungsdatum", "Löschungs\r\ndatum", 1, 0.09}});
    }
    // The column name stays empty because AlleSpalten steps are handled before the name lookup and
    // go to each column, hidden ones included.
    Spaltenschritt merge = S("", SE::Merge, 1);
    merge.art = Spaltenschritt::AlleSpalten;
    v.push_back(merge);
    Spaltenschritt sperre = S("", SE::SortSperre, true);
    sperre.art = Spaltenschritt::AlleSpalten;
    v.push_back(sperre);
    return v;
}

// The four codes are also the names of the payment columns in kassenbericht(), with the same words
// as captions.
void zahlungsarten(std::vector<Spaltenschritt>& v) {
    werte(v, "Zahlungsart", {{"B", "Bar"}, {"Z", "Ziel"}, {"K", "Kreditkarte"}, {"S", "Scheck"}});
}
Spaltenschritt Verbunden(const char* spalte) { return S(spalte, SE::Merge, 1); }

// Umsatz appears twice, once for its number format and once for its position; the two rows do not
// disturb each other.
std::vector<Spaltenschritt> kunden() {
    std::vector<Spaltenschritt> v;
    zeilen(v, {{"Umsatz", nullptr, -1, -1, 5}, {"Nr", nullptr, 0}, {"Suchname", nullptr, 1}, {"Adresse5", nullptr, 2},
               {"Telefon1", nullptr, 3}, {"Umsatz", nullptr, 4}, {"BTX", "Email", 5}});
    return v;
}

// 2002 and 3200 share formats, captions and merging. Quantities take format entry 7, prices 6 and
// turnover 5.
std::vector<Spaltenschritt> artikel(int16_t art) {
    std::vector<Spaltenschritt> v;
    zeilen(v, {{"Bestand", nullptr, -1, -1, 7}, {"Brutto", nullptr, -1, -1, 6}, {"Netto", nullptr, -1, -1, 6},
               {"Umsatz", nullptr, -1, -1, 5}, {"Nr", nullptr, 0}, {"Suchname", nullptr, 1}, {"Bestand", nullptr, 2},
               {"Mengeneinheit", nullptr, 3}});
    v.push_back(Verbunden("Mengeneinheit"));
    zeilen(v, {{"Netto", nullptr, 4}, {"Brutto", nullptr, 5}, {"LetztesUmsatzDatum", "Letzter Umsatz"}, {"UStKuerzel", "USt"}});
    v.push_back(Verbunden("UStKuerzel"));
    v.push_back(Verbunden("Warengruppe"));
    // Numbers the columns again from 2, because Text is inserted there: Mengeneinheit stays at 3,
    // Bestand goes from 2 to 4 and Netto from 4 to 6.
    if (art == 3200)
        zeilen(v, {{"Text", nullptr, 2}, {"Mengeneinheit", nullptr, 3}, {"Bestand", nullptr, 4}, {"UStKuerzel", nullptr, 5},
                   {"Netto", nullptr, 6}, {"Brutto", nullptr, 7}, {"Umsatz", nullptr, 8},
                   {"LetztesUmsatzDatum", nullptr, 9}, {"Warengruppe", nullptr, 10}});
    return v;
}

// One table for the invoice lists. With 3300 the invoice number moves to the front, Verbucht
// becomes visible and the footer is switched on.
std::vector<Spaltenschritt> rechnungen(int16_t art) {
    std::vector<Spaltenschritt> v;
    zeilen(v, {{"Zahlungsbetrag", nullptr, -1, -1, 6}});
    // "RgNr" is part of "RgNrText" in the field list and would otherwise be shown next to it.
    v.push_back(Verborgen("RgNr"));
    zeilen(v, {{"KdNr", nullptr, 0}});
    v.push_back(Verbunden("KdNr"));
    zeilen(v, {{"Suchname", nullptr, 1}});
    v.push_back(Verbunden("Suchname"));
    zeilen(v, {{"RgNrText", "Rg-Nr", 2}});
    if (art == 3300) v.push_back(Position("RgNrText", 0));
    zeilen(v, {{"Datum", nullptr, 3}, {"Netto", nullptr, 4, -1, 6}, {"Brutto", nullptr, 5, -1, 6}});
    // Brutto and Währung are in the field list, so the first pass shows them; these steps hide
    // them but keep the format and position ready.
    v.push_back(Verborgen("Brutto"));
    zeilen(v, {{"Währung", nullptr, 6}});
    v.push_back(Verbunden("Währung"));
    v.push_back(Verborgen("Währung"));
    zeilen(v, {{"Verbucht", nullptr, 7}});
    // Decides visibility both ways: 3300 shows the column, the other two lists hide it although it
    // is in their field list.
    v.push_back(S("Verbucht", SE::Visible, art == 3300));
    v.push_back(Verbunden("Verbucht"));
    zeilen(v, {{"Zahlungsart", nullptr, 8}});
    v.push_back(S("Zahlungsart", SE::Alignment, 0));
    zahlungsarten(v);
    zeilen(v, {{"Zahlungsziel", nullptr, 9}, {"Betreff", nullptr, 4}});
    if (art == 3300) Fusszeile(v);
    return v;
}

std::vector<Spaltenschritt> artikelrechnungen() {
    std::vector<Spaltenschritt> v;
    // Their names lie inside the field list ("RgNrText", the unit prices) and would show.
    for (const char* k : {"RgNr", "Text", "Brutto", "Netto", "ArtikelNr"}) v.push_back(Verborgen(k));
    zeilen(v, {{"KdNr", nullptr, 0}});
    v.push_back(Verbunden("KdNr"));
    zeilen(v, {{"Suchname", nullptr, 1}});
    v.push_back(Verbunden("Suchname"));
    zeilen(v, {{"RgNrText", "Rg-Nr", 2}, {"Datum", nullptr, 3}, {"Menge", nullptr, 4, -1, 7},
               {"EinzelPreisNetto", "Einzel Netto", 5, -1, 6}, {"EinzelPreisBrutto", "Einzel Brutto", -1, -1, 6}});
    v.push_back(Verborgen("EinzelPreisBrutto"));
    return v;
}

// 3301 sums per customer, 3302 per year and month. Neither has a field list, so the columns appear
// just when the caller asks for all columns of a grid.
std::vector<Spaltenschritt> rechnungssummen(int16_t art) {
    std::vector<Spaltenschritt> v;
    if (art == 3301) {
        zeilen(v, {{"KdNr", nullptr, -1, 0.12}});
        v.push_back(S("KdNr", SE::Alignment, 0));
        zeilen(v, {{"Suchname", nullptr, -1, 0.40}});
    } else {
        zeilen(v, {{"Jahr", nullptr, -1, 0.20}});
        v.push_back(S("Jahr", SE::Alignment, 0));
        // Year and month are computed from Datum inside the query, so the result is a number, not
        // a formatted date.
        v.push_back(Formel("Jahr", "Year(Datum)"));
        zeilen(v, {{"Monat", nullptr, -1, 0.32}});
        v.push_back(Formel("Monat", "Month(Datum)"));
    }
    zeilen(v, {{"Währung", nullptr, -1, 0.10}});
    v.push_back(Verbunden("Währung"));
    zeilen(v, {{"SummeNetto", nullptr, -1, 0.15}});
    v.push_back(Formel("SummeNetto", "Sum(Netto)"));
    zeilen(v, {{"SummeBrutto", nullptr, -1, 0.10}});
    v.push_back(Formel("SummeBrutto", "Sum(Brutto)"));
    Fusszeile(v);
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    return v;
}

// The columns B, Z, K and S hold one payment kind each. The shares add up to 0.85, and Gesamt,
// last and narrow, is stretched by ExtendRightColumn.
std::vector<Spaltenschritt> kassenbericht() {
    std::vector<Spaltenschritt> v;
    zeilen(v, {{"Währung", nullptr, -1, 0.10}});
    v.push_back(Verbunden("Währung"));
    v.push_back(Gesperrt("Währung"));
    zeilen(v, {{"Zeitraum", nullptr, -1, 0.18}, {"B", "Bar", -1, 0.13}, {"Z", "Ziel", -1, 0.13},
               {"K", "Kreditkarte", -1, 0.13}, {"S", "Scheck", -1, 0.13}, {"Gesamt", nullptr, -1, 0.05}});
    for (const char* k : {"Zeitraum", "B", "Z", "K", "S"}) v.push_back(Gesperrt(k));
    v.push_back(S("Gesamt", SE::BackColor, Gelb));
    v.push_back(Format("Gesamt", "FormatText Event"));
    v.push_back(Gesperrt("Gesamt"));
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    return v;
}

// Compares the whole field name, unlike the visibility test, which accepts parts. "KontoNr"
// therefore does not find "Konten.KontoNr". With duplicate names the first column wins; -1 means
// not found.
int spalteNamens(const Spaltenziel& g, const QString& name) {
    for (int i = 0; i < g.Spaltenanzahl(); ++i)
        if (g.DataField(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Gives a column defaults that follow from its database type. The steps of the list run later and
// can override them. Types without a case keep what the grid has.
void typformat(Spaltenziel& g, int spalte, int typ, const QStringList& zahlenformate) {
    switch (typ) {
    case dao::dbInteger:
    case dao::dbLong: g.SpalteSetzen(spalte, SE::NumberFormat, QStringLiteral("General Number")); break;
    // value() returns an empty string when the list is empty, where an index access would fail.
    case dao::dbCurrency: g.SpalteSetzen(spalte, SE::NumberFormat, zahlenformate.value(0)); break;
    case dao::dbSingle:
    case dao::dbDouble: g.SpalteSetzen(spalte, SE::NumberFormat, QStringLiteral("Standard")); break;
    case dao::dbBoolean:
        g.SpalteSetzen(spalte, SE::Presentation, 4);
        g.SpalteSetzen(spalte, SE::Alignment, 2);
        g.SpalteSetzen(spalte, SE::VerticalAlignment, 2);
        break;
    case dao::dbDate:
        g.SpalteSetzen(spalte, SE::Alignment, 0);
        g.SpalteSetzen(spalte, SE::NumberFormat, QStringLiteral("Short Date"));
        break;
    default: break;
    }
}

}  // namespace

// Names the fields visible at first for a list. The caller tests whether a column name occurs
// anywhere in the text, so a name contained in a longer one counts as listed, and tables hide such
// columns again. An empty result means there is no list, as for 101, 911, 3301, 3302 and 3400,
// which do have steps.
QString SpaltenFeldliste(int16_t Art) {
    switch (Art) {
    case 1: return QStringLiteral("KontoNr,Bezeichnung,AutomatikUST,Kontoart,USTProzent");
    case 2: return QStringLiteral("Belegdatum,Belegnummer,Buchungstext,Ausgangskonto,Brutto,Gegenkonto,Netto,UStKonto");
    case 3: return QStringLiteral("Nr,Buchungstext,Ausgangskonto,Gegenkonto,UStKonto");
    case 5: return QStringLiteral("Kostenstelle,Text,Saldovortrag");
    case 106: return QStringLiteral("Nr,UStKonto,UStProzent");
    case 401: return QStringLiteral("Konten.KontoNr,Bezeichnung,KontoartText,AutomatikUST,USTProzent");
    case 402: return QStringLiteral("Nr,Buchungstext,Ausgangskonto,Gegenkonto,UStKonto,UStProzent,Brutto,Dauerbuchung");
    case 404:
    case 801: return kBuchungen;
    case 501: return QStringLiteral("KostenNr,KostenKonto,Monat,Jahr,SollBetrag,HabenBetrag,Kostenbezeichnung,Kontenbezeichnung");
    case 502:
    case 504: return kKostenZweiKonten;
    case 503: return QStringLiteral("KostenNr,Monat,Jahr,SollBetrag,HabenBetrag,Kostenbezeichnung");
    case 505:
    case 506: return kKostenZweiKonten + QStringLiteral(",Belegdatum,Belegnummer,BuchungText");
    case 706: return QStringLiteral("Konten.KontoNr,Bezeichnung,Vorsaldo,Soll,Haben,Endsaldo");
    case 901:
    case 913: return QStringLiteral("Belegdatum,Gegenkonten,Buchungtext,Belegnummer,Sollbetrag,Habenbetrag");
    case 902: return QStringLiteral("Monat,Jahr,Sollbetrag,Habenbetrag");
    case 2001: return QStringLiteral("Nr,Suchname,Adresse5,Telefon1,Umsatz,BTX");
    case 2002: return QStringLiteral("Nr,Suchname,Bestand,Mengeneinheit,Netto,Brutto");
    case 2003:
    case 3001: return kRechnungen;
    case 3300: return kRechnungen + QStringLiteral(",Zahlungsart,Betreff,Zahlungsziel");
    case 3002: return QStringLiteral("RgNrText,KdNr,Suchname,Datum,ArtikelNr,Menge,EinzelPreisNetto,EinzelPreisBrutto");
    case 3200:
        return QStringLiteral("Nr,Suchname,Text,Bestand,Mengeneinheit,Netto,Brutto,Umsatz,LetztesUmsatzdatum,Warengruppe,"
                              "BarcodeText,UStKuerzel");
    case 7001: return kHistorie;
    case 7002: return kHistorie + QStringLiteral(",LfdNr");
    case 7003: return kHistorie + QStringLiteral(",LfdNrLöschung,Löschungsdatum");
    default: return {};
    }
}

// Sends the list number to its table. direktverbindung matters just for the journal and cost
// centre lists, whose expressions exist in two forms. A number without a case gives no steps, so
// such a grid keeps the visibility and type formats alone, as with 106.
std::vector<Spaltenschritt> Spaltenschritte(int16_t Art, bool direktverbindung) {
    switch (Art) {
    case 2:
    case 101:
    case 404:
    case 801:
    case 901:
    case 913: return journal(Art, direktverbindung);
    case 902: return kontoblattMonate();
    case 501:
    case 502:
    case 503:
    case 504:
    case 505:
    case 506: return kostenstellen(Art, direktverbindung);
    case 7001:
    case 7002:
    case 7003: return historie(Art);
    case 2001: return kunden();
    case 2002:
    case 3200: return artikel(Art);
    case 2003:
    case 3001:
    case 3300: return rechnungen(Art);
    case 3002: return artikelrechnungen();
    case 3301:
    case 3302: return rechnungssummen(Art);
    case 3400: return kassenbericht();
    case 1: return konten();
    case 3:
    case 402: return vorlagen(Art);
    case 5: return {Format("Kostenstelle", "General Number")};
    case 401:
    case 706: return kontenliste(Art);
    case 911: return sammelbeleg();
    default: return {};
    }
}

// Works without a recordset: field types come from a callback, which may be empty, and formats and
// the connection kind are parameters. Targets that are not a grid skip the hiding, the show-all
// option and the empty cell setting.
void GridSpaltenEinrichten(int16_t Art, const std::function<std::optional<int>(const QString&)>& feldtyp,
                           Spaltenziel& Grid, const QString& SortFeld, const QString& SortRichtung,
                           bool AlleSpaltenZeigen, bool TabelleVerbergen, const QStringList& zahlenformate,
                           bool direktverbindung) {
    const bool grid = Grid.istGrid();
    const QString liste = SpaltenFeldliste(Art);
    // Hides the table while the first pass changes its columns. It is shown again before the sort
    // heading and the steps are applied, whatever its state was before the call.
    if (grid && TabelleVerbergen) Grid.setVisible(false);
    for (int i = 0; i < Grid.Spaltenanzahl(); ++i) {
        const QString feld = Grid.DataField(i);
        // A column without a field name must be excluded first, since an empty text is contained
        // in any string.
        bool sichtbar = !feld.isEmpty() && liste.contains(feld, Qt::CaseInsensitive);
        // Showing all columns works just for lists that have no field list; where one exists, it
        // decides. Without this option a list such as 911 would keep its columns hidden.
        if (grid && AlleSpaltenZeigen && liste.isEmpty()) sichtbar = true;
        Grid.SpalteSetzen(i, SE::Visible, sichtbar);
        Grid.SpalteSetzen(i, SE::HeadingStyle, QStringLiteral("Heading"));
        // A column of unknown type gets no type format, and a missing callback skips the step for
        // all columns.
        if (feldtyp)
            if (const std::optional<int> typ = feldtyp(feld)) typformat(Grid, i, *typ, zahlenformate);
        if (grid) Grid.SpalteSetzen(i, SE::ConvertEmptyCell, 1);
    }
    if (grid && TabelleVerbergen) Grid.setVisible(true);

    if (const int s = spalteNamens(Grid, SortFeld); s >= 0)
        Grid.SpalteSetzen(s, SE::HeadingStyle,
                          SortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend") : QStringLiteral("Absteigend"));

    // Read once before the steps, so that the shares refer to the same total even while columns
    // change their widths.
    const double breite = Grid.Breite();
    // Negative until a NeueSpalte step has run, which makes earlier "#neu" steps fall through the
    // test below.
    int neu = -1;
    for (const Spaltenschritt& s : Spaltenschritte(Art, direktverbindung)) {
        // Inside the switch, continue goes on to the next step. Just the two kinds that need a
        // column break out and reach the lookup below.
        switch (s.art) {
        case Spaltenschritt::Steuerung: Grid.SteuerungSetzen(s.steuerung, s.wert); continue;
        case Spaltenschritt::AlleSpalten:
            for (int i = 0; i < Grid.Spaltenanzahl(); ++i) Grid.SpalteSetzen(i, s.eigenschaft, s.wert);
            continue;
        case Spaltenschritt::NeueSpalte: neu = Grid.SpalteAnhaengen(); continue;
        case Spaltenschritt::Neubinden: Grid.FelderHaltenNeuBinden(); continue;
        case Spaltenschritt::Zellstil:
        case Spaltenschritt::Spalte: break;
        }
        const int i = s.spalte == QLatin1String("#neu") ? neu : spalteNamens(Grid, s.spalte);
        // A table may name columns that the current query does not deliver; their steps are
        // dropped here without a message.
        if (i < 0) continue;
        // The order of the tests matters: a value item also carries the Translate property and a
        // format entry carries NumberFormat with an empty value, so both must be caught before the
        // general case.
        if (s.art == Spaltenschritt::Zellstil) Grid.Zellstil(i, s.anzeige, s.wert.toInt());
        else if (s.wertItem) Grid.WertHinzufuegen(i, s.wert.toString(), s.anzeige);
        else if (s.zahlenformat >= 0) Grid.SpalteSetzen(i, SE::NumberFormat, zahlenformate.value(s.zahlenformat));
        else if (s.eigenschaft == SE::Width) Grid.SpalteSetzen(i, SE::Width, s.wert.toDouble() * breite);
        else Grid.SpalteSetzen(i, s.eigenschaft, s.wert);
    }
}

// Fills in what the other overload needs: field types from the recordset, formats and connection
// kind from the active Mandant.
void GridSpaltenEinrichten(int16_t Art, const dao::Recordset& Datenquelle, Spaltenziel& Grid, const QString& SortFeld,
                           const QString& SortRichtung, bool AlleSpaltenZeigen, bool TabelleVerbergen) {
    // Holds the recordset by reference, which is enough as the callback is used just during the
    // call below. A field the recordset cannot supply raises an exception; it is turned into "no
    // type", so one unknown column does not stop the setup of the others.
    auto feldtyp = [&Datenquelle](const QString& name) -> std::optional<int> {
        if (name.isEmpty()) return std::nullopt;
        try {
            return Datenquelle.Fields(name).Type();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const MandantZustand& m = AktiverMandant();
    QStringList formate;
    // Keeps the order of the entries, since the tables address the formats by index.
    for (const QString& f : m.Zahlenformate) formate << f;
    GridSpaltenEinrichten(Art, feldtyp, Grid, SortFeld, SortRichtung, AlleSpaltenZeigen, TabelleVerbergen, formate,
                          m.Direktverbindung);
}
