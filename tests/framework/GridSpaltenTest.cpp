/*
 * Runs GridSpaltenEinrichten, which sets up the columns of a grid or combo for a numbered view,
 * and compares the outcome with expected properties. Testgrid takes the place of the control: it
 * stores what is set per column, moves display positions and counts hiding and rebinding. A test
 * builds a Testgrid from field names, runs the setup on it, and then reads stored values by field
 * name or the visible fields in display order. Most tests go through einrichten; the invoice views
 * at the end call the setup directly, with their own format list and no field type lookup.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "framework/GridSpalten.h"
#include "platform/dao/JetTypen.h"

namespace {

using SE = Spalteneigenschaft;
using ST = Steuereigenschaft;

// A control that keeps what was set, with the display positions shifting
// as the grid's do.
struct Testgrid : Spaltenziel {
    // A property missing from werte was not set. value() then returns an invalid QVariant, so
    // tests that must tell "not set" from "set to nothing" ask contains() instead.
    struct Spalte {
        QString feld;
        QMap<SE, QVariant> werte;
        QList<std::pair<QString, QString>> items;
        std::pair<QString, int> zellstil;
    };
    bool grid = true;
    bool sichtbar = true;
    // Counts the calls that hide the control. sichtbar holds only the last state, so a control
    // hidden during setup and shown again can be recognised by this counter alone.
    int verborgenGesetzt = 0;
    std::vector<Spalte> spalten;
    // Holds each column index once. Only this list is rearranged; spalten keeps its order, so an
    // index handed out earlier still means the same column after a move.
    std::vector<int> ordnung;  // display position -> column
    QMap<ST, QVariant> steuerung;

    Testgrid(std::initializer_list<const char*> felder, bool istGrid = true) : grid(istGrid) {
        for (const char* f : felder) {
            ordnung.push_back(int(spalten.size()));
            spalten.push_back({QString::fromUtf8(f), {}, {}, {}});
        }
    }
    bool istGrid() const override { return grid; }
    int Spaltenanzahl() const override { return int(spalten.size()); }
    QString DataField(int i) const override { return spalten[i].feld; }
    double Breite() const override { return 10000; }
    void setVisible(bool v) override {
        sichtbar = v;
        if (!v) ++verborgenGesetzt;
    }
    // Order moves the column in ordnung and closes the gap it leaves. With {0, 1, 2}, setting
    // column 2 to position 0 first leaves {0, 1} and then gives {2, 0, 1}. The size is taken after
    // the removal, so a position past the end puts the column last; a negative one turns into a
    // huge size_t and does the same. The index itself is not checked.
    bool SpalteSetzen(int i, SE e, const QVariant& w) override {
        if (e == SE::Order) {
            std::erase(ordnung, i);
            ordnung.insert(ordnung.begin() + std::min<size_t>(w.toInt(), ordnung.size()), i);
        }
        spalten[i].werte[e] = w;
        return true;
    }
    // Entries are appended without a look for duplicates, so filling the same list twice shows up
    // as doubled items.
    bool WertHinzufuegen(int i, const QString& v, const QString& d) override {
        spalten[i].items.append({v, d});
        return true;
    }
    // A combo has no footer row: the two footer properties are refused and leave no entry in
    // steuerung. Other properties are recorded for both kinds of control.
    bool SteuerungSetzen(ST e, const QVariant& w) override {
        if (!grid && (e == ST::ColumnFooters || e == ST::FooterBackColor)) return false;
        steuerung[e] = w;
        return true;
    }
    // The new column gets the old size as its index, an empty field name and the last display
    // position. Both vectors must grow together, or ordnung would point past spalten. Growing
    // spalten can move its elements, so references to a Spalte taken before this call may no
    // longer be valid.
    int SpalteAnhaengen() override {
        ordnung.push_back(int(spalten.size()));
        spalten.push_back({QString(), {}, {}, {}});
        return int(spalten.size()) - 1;
    }
    bool Zellstil(int i, const QString& muster, int farbe) override {
        spalten[i].zellstil = {muster, farbe};
        return true;
    }
    // Only counts the calls; columns and their properties stay as they are.
    void FelderHaltenNeuBinden() override { ++neuGebunden; }
    int neuGebunden = 0;
    // Compares the field name exactly, with case, and returns the first match. A misspelt name
    // throws, so the test fails instead of comparing against an empty column. The appended column
    // has no field name and is reached through spalten.back() instead.
    const Spalte& operator[](const char* f) const {
        for (const Spalte& s : spalten)
            if (s.feld == QString::fromUtf8(f)) return s;
        throw std::out_of_range(f);
    }
    // Follows ordnung, so comparing the result checks the sequence as well as the visibility. A
    // column whose Visible was not set counts as hidden, because an invalid QVariant converts to
    // false.
    QStringList sichtbare() const {
        QStringList r;
        for (int i : ordnung)
            if (spalten[i].werte.value(SE::Visible).toBool()) r << spalten[i].feld;
        return r;
    }
};

// The tests expect entry 0 for plain currency, entry 1 for opening and closing balances and entry
// 2 for the amounts of the journal list, so the order of the entries matters.
const QStringList kFormate = {QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00 S;#,##0.00 H"), QStringLiteral("#,##0.00;-#,##0.00;#")};

// The defaults apply only to arguments left off at the end. A {} passed for richtung is an empty
// string and not "ASC", which makes no difference as long as sortFeld is empty too.
void einrichten(int16_t art, Testgrid& g, QMap<QString, int> typen = {}, const QString& sortFeld = {},
                const QString& richtung = QStringLiteral("ASC"), bool alle = false, bool verbergen = false,
                bool direkt = false) {
    // A field missing from typen yields nullopt, meaning its type is unknown, which stays distinct
    // from any type number. The map is copied into the lambda.
    GridSpaltenEinrichten(
        art,
        [typen](const QString& f) -> std::optional<int> {
            if (typen.contains(f)) return typen.value(f);
            return std::nullopt;
        },
        g, sortFeld, richtung, alle, verbergen, kFormate, direkt);
}

TEST(GridSpalten, VisibilityByFieldList) {
    struct Fall {
        const char* was;
        int16_t art;
        bool grid, alle;
        QStringList sichtbar;
    };
    // The field names are near misses on purpose: "BuchungText" and "Buchungstext" differ by one s
    // and a capital, so each list must pick the right one. View 709 appears three times with the
    // same fields, and only the grid with alle set shows them.
    const Fall faelle[] = {
        {"journal list, substring without case", 404, true, false, {"BuchungText", "Sollbetrag"}},
        {"empty list hides all", 709, true, false, {}},
        {"empty list, all shown", 709, true, true, {"BuchungText", "Buchungstext", "RgNr", "Sollbetrag", "Netto"}},
        {"combo never shows all", 709, false, true, {}},
        {"article invoices hide what the substring would show", 3002, true, false, {}},
        {"booking list: no \"s\", no match", 2, true, false, {"Buchungstext", "Netto"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Testgrid g({"BuchungText", "Buchungstext", "RgNr", "Sollbetrag", "Netto"}, f.grid);
        // No sort field is passed, which is why each column is expected to carry the plain
        // "Heading" style below.
        einrichten(f.art, g, {}, {}, {}, f.alle);
        EXPECT_EQ(g.sichtbare(), f.sichtbar) << g.sichtbare().join(u',').toStdString();
        for (const auto& s : g.spalten) {
            EXPECT_EQ(s.werte.value(SE::HeadingStyle).toString(), QStringLiteral("Heading"));
            // ConvertEmptyCell must be present for a grid and absent for a combo, so contains() is
            // compared with the grid flag.
            EXPECT_EQ(s.werte.contains(SE::ConvertEmptyCell), f.grid);
        }
    }
}

// Uses a view without a field list of its own, so the formats come from the field types alone. H
// is left out of the type map and must end up like the text column G, with no format at all.
TEST(GridSpalten, FormatsByFieldType) {
    Testgrid g({"A", "B", "C", "D", "E", "F", "G", "H"});
    einrichten(709, g,
               {{"A", dao::dbInteger}, {"B", dao::dbLong}, {"C", dao::dbCurrency}, {"D", dao::dbDouble},
                {"E", dao::dbBoolean}, {"F", dao::dbDate}, {"G", dao::dbText}});
    // An empty QVariant here stands for a property that was not set, matching what value() returns
    // for a missing key.
    struct Fall { const char* spalte; QVariant format, ausrichtung, darstellung; };
    const Fall faelle[] = {
        {"A", "General Number", {}, {}}, {"B", "General Number", {}, {}}, {"C", kFormate[0], {}, {}},
        {"D", "Standard", {}, {}},       {"E", {}, 2, 4},                 {"F", "Short Date", 0, {}},
        {"G", {}, {}, {}},               {"H", {}, {}, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.spalte);
        const auto& w = g[f.spalte].werte;
        EXPECT_EQ(w.value(SE::NumberFormat), f.format);
        EXPECT_EQ(w.value(SE::Alignment), f.ausrichtung);
        EXPECT_EQ(w.value(SE::Presentation), f.darstellung);
    }
    EXPECT_EQ(g["E"].werte.value(SE::VerticalAlignment), QVariant(2));
}

TEST(GridSpalten, SortColumnHeading) {
    // The field name is matched without case, "kontonr" finding KontoNr, but the direction is not:
    // only the exact "ASC" gives the ascending style, while "asc" and an empty direction give the
    // descending one.
    for (auto [richtung, stil] : {std::pair{"ASC", "Aufsteigend"}, {"asc", "Absteigend"}, {"DESC", "Absteigend"},
                                  {"", "Absteigend"}}) {
        Testgrid g({"KontoNr", "Bezeichnung"});
        einrichten(1, g, {}, QStringLiteral("kontonr"), QString::fromUtf8(richtung));
        EXPECT_EQ(g["KontoNr"].werte.value(SE::HeadingStyle).toString(), QString::fromUtf8(stil)) << richtung;
        EXPECT_EQ(g["Bezeichnung"].werte.value(SE::HeadingStyle).toString(), QStringLiteral("Heading"));
    }
    Testgrid g({"KontoNr", "USTProzent"});
    // A sort field that no column carries must not stop the setup; the caption of the other column
    // shows that it still ran through.
    einrichten(1, g, {}, QStringLiteral("Fehlt"));
    EXPECT_EQ(g["USTProzent"].werte.value(SE::Caption).toString(), QStringLiteral("USt%"));
}

TEST(GridSpalten, AccountsAndTemplates) {
    struct Fall { int16_t art; const char* spalte; SE e; QVariant wert; };
    // The view's own settings win over those from the field type. EA is Boolean yet shows text in
    // view 3, and Kostenstelle is a text field yet gets a number format in view 5. In the EA
    // format the backslash makes each following letter literal, so its two sections read Einnahme
    // and Ausgabe.
    const Fall faelle[] = {
        {1, "USTProzent", SE::Caption, "USt%"},
        {1, "USTProzent", SE::NumberFormat, "#0.00##"},
        {1, "AutomatikUST", SE::Caption, "Auto-USt"},
        {1, "Kontoart", SE::Translate, true},
        {3, "EA", SE::NumberFormat, "\\E\\i\\n\\n\\a\\h\\m\\e;\\A\\u\\s\\g\\a\\b\\e"},
        {3, "EA", SE::Presentation, 0},  // text, not the check box of a flag
        {3, "EA", SE::Alignment, 0},
        {402, "Ausgangskonto", SE::Caption, "AusgKto"},
        {402, "Gegenkonto", SE::Caption, "GegKto"},
        {402, "UStKonto", SE::Caption, "UStKto"},
        {402, "USTProzent", SE::NumberFormat, "##0.00##"},
        {5, "Kostenstelle", SE::NumberFormat, "General Number"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.art << " " << f.spalte);
        Testgrid g({"KontoNr", "Kontoart", "USTProzent", "AutomatikUST", "EA", "Ausgangskonto", "Gegenkonto", "UStKonto",
                    "Kostenstelle"});
        // The same columns and types serve all cases, so a difference in the result comes from the
        // view number alone.
        einrichten(f.art, g, {{"EA", dao::dbBoolean}, {"Kostenstelle", dao::dbText}});
        EXPECT_EQ(g[f.spalte].werte.value(f.e), f.wert);
    }
    Testgrid combo({"KontoNr", "Kontoart"}, false);
    einrichten(1, combo);
    // The comparison covers the order of the entries and their number, and it uses a combo to show
    // that the value list is not limited to grids.
    const QList<std::pair<QString, QString>> items = {{"B", "Bestand"}, {"A", "Aufwand"}, {"E", "Erlös"},
                                                      {"V", "Vorsteuer"}, {"M", "Mehrwertsteuer"}, {"S", "Sonstiges"}};
    EXPECT_EQ(combo["Kontoart"].items, items);
}

TEST(GridSpalten, ChartOfAccountsAndTrialBalance) {
    // Both views get the same fields, so the differences below come from the view.
    // "Konten.KontoNr" has a table prefix and must still be recognised as the account number.
    const std::initializer_list<const char*> felder = {"Konten.KontoNr", "Bezeichnung", "Kontoart", "KontoartText",
                                                        "AutomatikUST", "USTProzent", "Vorsaldo", "Soll", "Haben",
                                                        "Endsaldo"};
    Testgrid liste(felder);
    einrichten(401, liste);
    EXPECT_EQ(liste.sichtbare(), (QStringList{"Konten.KontoNr", "Bezeichnung", "KontoartText", "AutomatikUST", "USTProzent"}));
    // The text column takes over the caption of Kontoart, which itself stays hidden in this view.
    EXPECT_EQ(liste["KontoartText"].werte.value(SE::Caption).toString(), QStringLiteral("Kontoart"));
    EXPECT_EQ(liste["AutomatikUST"].werte.value(SE::Caption).toString(), QStringLiteral("Auto USt-Konto"));
    EXPECT_EQ(liste["USTProzent"].werte.value(SE::Caption).toString(), QStringLiteral("USt %"));
    EXPECT_TRUE(liste["KontoartText"].werte.value(SE::DefaultValue).toString().startsWith(QLatin1String("IIF(ISNULL(Kontoart)")));
    EXPECT_FALSE(liste.steuerung.contains(ST::ColumnFooters));

    Testgrid saldo(felder);
    einrichten(706, saldo);
    EXPECT_EQ(saldo.sichtbare(), (QStringList{"Konten.KontoNr", "Bezeichnung", "Vorsaldo", "Soll", "Haben", "Endsaldo"}));
    // format refers to an element of kFormate and copies nothing; that list outlives the loop.
    struct Betrag { const char* spalte; const QString& format; double breite; };
    for (const Betrag& b : {Betrag{"Vorsaldo", kFormate[1], 1300}, Betrag{"Soll", kFormate[0], 1300},
                            Betrag{"Haben", kFormate[0], 1300}, Betrag{"Endsaldo", kFormate[1], 1000}}) {
        SCOPED_TRACE(b.spalte);
        EXPECT_EQ(saldo[b.spalte].werte.value(SE::NumberFormat).toString(), b.format);
        EXPECT_DOUBLE_EQ(saldo[b.spalte].werte.value(SE::Width).toDouble(), b.breite);
        EXPECT_TRUE(saldo[b.spalte].werte.value(SE::Locked).toBool());
    }
    EXPECT_DOUBLE_EQ(saldo["Bezeichnung"].werte.value(SE::Width).toDouble(), 3100);
    EXPECT_EQ(saldo.steuerung.value(ST::SpringMode), QVariant(true));
    EXPECT_EQ(saldo.steuerung.value(ST::ColumnFooters), QVariant(true));
    EXPECT_EQ(saldo.steuerung.value(ST::FooterBackColor), QVariant(0x00FFFF));
}

TEST(GridSpalten, CollectiveVoucherWithAllColumns) {
    // The fields are given in the reverse of the expected order, so the test passes only if the
    // setup really moves the columns and does not merely show them.
    Testgrid g({"Haben", "Soll", "Bezeichnung", "Gegenkonto", "Ausgangskonto"});
    einrichten(911, g, {}, {}, {}, true, true);
    EXPECT_EQ(g.sichtbare(), (QStringList{"Ausgangskonto", "Gegenkonto", "Bezeichnung", "Soll", "Haben"}));
    // With verbergen set, the control is hidden exactly once during the setup and must be visible
    // again at the end.
    EXPECT_EQ(g.verborgenGesetzt, 1);
    EXPECT_TRUE(g.sichtbar);
    EXPECT_EQ(g["Ausgangskonto"].werte.value(SE::Merge), QVariant(1));
    EXPECT_FALSE(g["Gegenkonto"].werte.contains(SE::Merge));
    EXPECT_DOUBLE_EQ(g["Bezeichnung"].werte.value(SE::Width).toDouble(), 3800);
    EXPECT_EQ(g.steuerung.value(ST::ExtendRightColumn), QVariant(true));
}

// An initializer_list only refers to its array. Being initialised here, at namespace scope, the
// array lives as long as the program, so the tests can use the list freely.
const std::initializer_list<const char*> kJournal = {
    "Belegdatum", "Belegnummer", "Identnummer", "BuchungText", "SollKto", "Sollbetrag", "HabenKto", "Habenbetrag",
    "UmsatzsteuerKto", "UmsatzsteuerBetrag", "EA", "Splittbuchung", "Soll", "Haben", "Journal.Buchungstext",
    "Splittbuchungen.Buchungstext", "Rechenart", "Gegenkonten"};

// The direkt flag changes only the expressions, so the columns, captions and formats below are
// checked for both values. With it, a booking that is not split takes Netto if EA is true and
// Brutto if not, while a split one takes Soll; without it, the check for Splittbuchung drops out.
TEST(GridSpalten, JournalListColumnsAndExpressionsByLink) {
    struct Fall { bool direkt; const char* spalte; const char* ausdruck; };
    const Fall faelle[] = {
        {false, "Sollbetrag", "IIF(EA, Netto, Brutto)"},
        {true, "Sollbetrag", "IIF(NOT Splittbuchung, IIF(EA, Netto, Brutto), Soll)"},
        {false, "BuchungText", "Journal.Buchungstext"},
        {true, "UmsatzsteuerKto", "IIF(NOT Splittbuchung, UStKonto, '')"},
        {false, "UmsatzsteuerBetrag", "IIF(NOT ISNULL(UStBetrag) AND UStBetrag <> 0, UStBetrag, 0)"},
        {true, "HabenKto", "IIF(NOT Splittbuchung, IIF(NOT EA, Gegenkonto, Ausgangskonto), IIF(NOT ISNULL(Haben) AND Haben <> 0, KontoNr, ''))"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.spalte << " " << f.direkt);
        Testgrid g(kJournal);
        einrichten(404, g, {{"EA", dao::dbBoolean}}, {}, {}, true, false, f.direkt);
        EXPECT_EQ(g[f.spalte].werte.value(SE::DefaultValue).toString(), QString::fromUtf8(f.ausdruck));
        // Although alle is set, only ten of the eighteen fields show. The remaining ones, such as
        // EA and Splittbuchung, stay hidden in this view.
        EXPECT_EQ(g.sichtbare(), (QStringList{"Belegdatum", "Belegnummer", "Identnummer", "BuchungText", "SollKto",
                                              "Sollbetrag", "HabenKto", "Habenbetrag", "UmsatzsteuerKto",
                                              "UmsatzsteuerBetrag"}));
        // The caption holds a line break, which is why HeadLines must be 2 further down.
        EXPECT_EQ(g["Belegnummer"].werte.value(SE::Caption).toString(), QStringLiteral("Beleg\r\nNr"));
        EXPECT_EQ(g["Habenbetrag"].werte.value(SE::NumberFormat).toString(), kFormate[2]);
        EXPECT_DOUBLE_EQ(g["BuchungText"].werte.value(SE::Width).toDouble(), 2000);
        EXPECT_EQ(g.steuerung.value(ST::HeadLines), QVariant(2));
        EXPECT_EQ(g.steuerung.value(ST::FooterBackColor), QVariant(0x00FFFF));
    }
}

TEST(GridSpalten, SideFlagShowsAsWordsInBookingList) {
    Testgrid g(kJournal);
    // The field type would give EA a Presentation of 4 and an Alignment of 2, as
    // FormatsByFieldType expects; this view must replace both with 0.
    einrichten(2, g, {{"EA", dao::dbBoolean}});
    EXPECT_EQ(g["EA"].werte.value(SE::Presentation), QVariant(0));
    EXPECT_EQ(g["EA"].werte.value(SE::Alignment), QVariant(0));
    EXPECT_EQ(g["EA"].werte.value(SE::NumberFormat).toString(), QStringLiteral("\\E\\i\\n\\n\\a\\h\\m\\e;\\A\\u\\s\\g\\a\\b\\e"));
    EXPECT_EQ(g["Rechenart"].items.size(), 4);
    EXPECT_EQ(g["Rechenart"].items[2], (std::pair<QString, QString>{"U", "Br + USt"}));
}

TEST(GridSpalten, CashBookHasRunningBalanceColumn) {
    Testgrid konto(kJournal), kasse(kJournal);
    einrichten(901, konto, {}, {}, {}, true);
    einrichten(913, kasse, {}, {}, {}, true);
    // Stops the test if no column was added, since spalten.back() would then be an ordinary
    // journal column and the checks after it would mean nothing. The reference taken next stays
    // valid because nothing is appended afterwards.
    ASSERT_EQ(kasse.Spaltenanzahl(), konto.Spaltenanzahl() + 1);
    const auto& bestand = kasse.spalten.back();
    EXPECT_EQ(bestand.werte.value(SE::Caption).toString(), QStringLiteral("Bestand"));
    EXPECT_EQ(bestand.werte.value(SE::NumberFormat).toString(), kFormate[0]);
    EXPECT_EQ(bestand.zellstil, (std::pair<QString, int>{"-", 255}));
    // The added column has no field name, so it appears in the list as an empty string.
    EXPECT_EQ(kasse.sichtbare().last(), QString());  // shown last
    EXPECT_EQ(kasse.sichtbare().size(), 7);
    // Only the view that appends a column has to bind the fields again, and it does so once.
    EXPECT_EQ(kasse.neuGebunden, 1);
    EXPECT_EQ(konto.neuGebunden, 0);
    EXPECT_EQ(kasse["Sollbetrag"].werte.value(SE::Caption).toString(), QStringLiteral("Einnahme"));
    // The same field is 100 wide in one view and 1100 in the other, so the width depends on the
    // view and not on the field.
    EXPECT_DOUBLE_EQ(konto["Habenbetrag"].werte.value(SE::Width).toDouble(), 100);
    EXPECT_DOUBLE_EQ(kasse["Habenbetrag"].werte.value(SE::Width).toDouble(), 1100);
}

TEST(GridSpalten, CostCentreViews) {
    const std::initializer_list<const char*> felder = {"KostenNr", "Kostenbezeichnung", "KostenKonto", "Kontenbezeichnung",
                                                        "Monat", "Jahr", "Sollbetrag", "Habenbetrag", "Belegdatum"};
    // Three views over the same fields; only 501 is set up with direkt, which brings the
    // Splittbuchung check into its expression.
    Testgrid g503(felder), g505(felder), g501(felder);
    einrichten(503, g503, {}, {}, {}, true);
    einrichten(505, g505, {}, {}, {}, true);
    einrichten(501, g501, {}, {}, {}, true, false, true);
    EXPECT_TRUE(g503["KostenKonto"].werte.value(SE::Caption).isNull());
    EXPECT_FALSE(g503["Kontenbezeichnung"].werte.contains(SE::Merge));
    EXPECT_DOUBLE_EQ(g503["Kostenbezeichnung"].werte.value(SE::Width).toDouble(), 4800);
    // One side only: a row with EA true gives Netto, any other gives 0. View 501 sums the same
    // expression over its group.
    EXPECT_EQ(g505["Sollbetrag"].werte.value(SE::DefaultValue).toString(), QStringLiteral("IIF(EA, Netto, 0)"));
    EXPECT_FALSE(g505["Kontenbezeichnung"].werte.value(SE::Visible).toBool());
    EXPECT_EQ(g501["Sollbetrag"].werte.value(SE::DefaultValue).toString(),
              QStringLiteral("SUM(IIF(NOT Splittbuchung, IIF(EA, Netto, 0), Soll))"));
    EXPECT_EQ(g501["Monat"].werte.value(SE::DefaultValue).toString(), QStringLiteral("Month(Belegdatum)"));
    EXPECT_EQ(g501["KostenKonto"].werte.value(SE::Caption).toString(), QStringLiteral("Kosten\r\nKonto"));
}

TEST(GridSpalten, DeletedBookingsLeadWithTheirDeletionNumber) {
    Testgrid g({"LfdNr", "LfdNrLöschung", "Löschungsdatum", "Änderungsdatum", "Belegdatum", "Belegnummer", "Buchungstext",
                "Sollbetrag"});
    einrichten(7003, g, {}, {}, {}, false, false, true);
    // Only the first two places are compared; the order of the columns behind them is left open.
    EXPECT_EQ(g.sichtbare().mid(0, 2), (QStringList{"LfdNrLöschung", "Löschungsdatum"}));
    EXPECT_FALSE(g.sichtbare().contains(QStringLiteral("LfdNr")));
    // The deletion number takes the caption of LfdNr, which is hidden, so the heading does not
    // appear twice.
    EXPECT_EQ(g["LfdNrLöschung"].werte.value(SE::Caption).toString(), QStringLiteral("LfdNr"));
    // direkt is set here as well, but unlike in view 404 the expression has no Splittbuchung
    // branch.
    EXPECT_EQ(g["Sollbetrag"].werte.value(SE::DefaultValue).toString(), QStringLiteral("IIF(EA, Netto, Brutto)"));
    // Merging and the sort lock apply to hidden columns too, so the loop runs over spalten and not
    // over the visible fields.
    for (const auto& s : g.spalten) {
        EXPECT_EQ(s.werte.value(SE::Merge), QVariant(1));
        EXPECT_EQ(s.werte.value(SE::SortSperre), QVariant(true));
    }
    EXPECT_EQ(g.steuerung.value(ST::RecordSelectors), QVariant(false));
}

}  // namespace

namespace {

// The entries are distinct words instead of real formats, so an expected value such as "Preis" or
// "Menge" tells which entry the setup picked.
const QStringList kRechnungsformate = {"a0", "a1", "a2", "a3", "a4", "Betrag", "Preis", "Menge"};

TEST(GridSpalten, InvoiceListsBySearchListAndListWindow) {
    struct Fall { int16_t art; QStringList sichtbar; };
    const Fall faelle[] = {
        {2003, {"KdNr", "Suchname", "RgNrText", "Datum", "Netto"}},
        {3001, {"KdNr", "Suchname", "RgNrText", "Datum", "Netto"}},
        {3300, {"RgNrText", "KdNr", "Suchname", "Datum", "Betreff", "Netto", "Verbucht", "Zahlungsart", "Zahlungsziel"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        Testgrid g({"RgNr", "RgNrText", "KdNr", "Suchname", "Datum", "Netto", "Brutto", "Währung", "Verbucht",
                    "Zahlungsart", "Betreff", "Zahlungsziel"});
        // Passes nullptr for the type lookup, so the setup has to manage these views without field
        // types.
        GridSpaltenEinrichten(f.art, nullptr, g, {}, {}, false, false, kRechnungsformate, false);
        EXPECT_EQ(g.sichtbare(), f.sichtbar);
        EXPECT_EQ(g["Netto"].werte.value(SE::NumberFormat).toString(), QStringLiteral("Preis"));
        // value(2) returns an empty pair if the list is too short, so the comparison fails without
        // reading past the end.
        EXPECT_EQ(g["Zahlungsart"].items.value(2), (std::pair<QString, QString>{"K", "Kreditkarte"}));
        EXPECT_EQ(g.steuerung.contains(ST::ColumnFooters), f.art == 3300);
    }
}

TEST(GridSpalten, ArticlesCustomersAndSums) {
    Testgrid artikel({"Nr", "Suchname", "Text", "Bestand", "Mengeneinheit", "Netto", "Brutto", "Umsatz",
                      "LetztesUmsatzdatum", "Warengruppe", "BarcodeText", "UStKuerzel"});
    GridSpaltenEinrichten(3200, nullptr, artikel, {}, {}, true, false, kRechnungsformate, false);
    // Mengeneinheit has to move ahead of Bestand, and UStKuerzel from the last place to the one
    // before Netto. Only eleven of the twelve fields are compared; BarcodeText is left open.
    EXPECT_EQ(artikel.sichtbare().mid(0, 11),
              (QStringList{"Nr", "Suchname", "Text", "Mengeneinheit", "Bestand", "UStKuerzel", "Netto", "Brutto", "Umsatz",
                           "LetztesUmsatzdatum", "Warengruppe"}));
    EXPECT_EQ(artikel["Bestand"].werte.value(SE::NumberFormat).toString(), QStringLiteral("Menge"));
    EXPECT_EQ(artikel["LetztesUmsatzdatum"].werte.value(SE::Caption).toString(), QStringLiteral("Letzter Umsatz"));

    Testgrid einzeln({"RgNr", "Text", "Brutto", "Netto", "ArtikelNr", "KdNr", "Suchname", "RgNrText", "Datum", "Menge",
                      "EinzelPreisNetto", "EinzelPreisBrutto"});
    GridSpaltenEinrichten(3002, nullptr, einzeln, {}, {}, false, false, kRechnungsformate, false);
    // Of the two unit prices only the net one shows, and the plain Netto and Brutto fields stay
    // hidden.
    EXPECT_EQ(einzeln.sichtbare(), (QStringList{"KdNr", "Suchname", "RgNrText", "Datum", "Menge", "EinzelPreisNetto"}));

    // The fields are given out of order, so the expected list also proves that the columns were
    // moved.
    Testgrid kunden({"BTX", "Umsatz", "Telefon1", "Adresse5", "Suchname", "Nr"});
    GridSpaltenEinrichten(2001, nullptr, kunden, {}, {}, false, false, kRechnungsformate, false);
    EXPECT_EQ(kunden.sichtbare(), (QStringList{"Nr", "Suchname", "Adresse5", "Telefon1", "Umsatz", "BTX"}));
    EXPECT_EQ(kunden["BTX"].werte.value(SE::Caption).toString(), QStringLiteral("Email"));

    Testgrid monate({"Jahr", "Monat", "Währung", "SummeNetto", "SummeBrutto"});
    GridSpaltenEinrichten(3302, nullptr, monate, {}, {}, true, false, kRechnungsformate, false);
    // The year is not a stored field here but is computed from the invoice date.
    EXPECT_EQ(monate["Jahr"].werte.value(SE::DefaultValue).toString(), QStringLiteral("Year(Datum)"));
    EXPECT_DOUBLE_EQ(monate["Monat"].werte.value(SE::Width).toDouble(), 3200);

    Testgrid kasse({"Währung", "Zeitraum", "B", "Z", "K", "S", "Gesamt"}, false);  // a combo: no footer row
    GridSpaltenEinrichten(3400, nullptr, kasse, {}, {}, true, false, kRechnungsformate, false);
    EXPECT_EQ(kasse["K"].werte.value(SE::Caption).toString(), QStringLiteral("Kreditkarte"));
    EXPECT_EQ(kasse["Gesamt"].werte.value(SE::NumberFormat).toString(), QStringLiteral("FormatText Event"));
    EXPECT_EQ(kasse["Gesamt"].werte.value(SE::BackColor), QVariant(0x00FFFF));
    // Testgrid refuses a combo only the two footer properties, so this one must still have been
    // set and recorded.
    EXPECT_EQ(kasse.steuerung.value(ST::ExtendRightColumn), QVariant(true));
}

}  // namespace
