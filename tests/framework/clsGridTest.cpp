/*
 * Runs a grid wrapper against a live grid over a small journal database. The tests call the pGrid_
 * handlers directly or send key events, let pending events run with DoEvents where the effect may
 * arrive late, and then read back the filter text, the record numbers, the grid's state or the
 * layout file. Cases are mostly tables of input and expected result, with a new JournalFenster
 * wherever one case must not see the filter or sort order of another. State outside the window,
 * namely the registered column expressions, Optionen() and the layout file, outlives a window, so
 * tests that depend on it set or clear it themselves.
 */
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>

#include "GridJournalFenster.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/GridLayoutDatei.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

using vb::Variant;

namespace {

// Types text into a widget as key events, one press and one release per character, so that the
// widget's own key handling runs instead of a setter.
void tippen(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes for Latin letters are those of the capitals, while the event text keeps
        // the typed case: 'x' is sent with key code 88 ('X') and text "x". Other characters, such
        // as the quote with code 39, go through unchanged.
        const int taste = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and does not take ownership, which is why the event can live
        // on the stack.
        QApplication::sendEvent(w, &druck);
        QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &los);
    }
}

}  // namespace

// Checks the filter row by its result: the texts go into the filter cells, one FilterChange is
// raised, and the record numbers left in the grid are compared. Text that cannot be read as the
// column's type, such as 31.02.2024 for a date, must filter nothing rather than fail, so all six
// rows stay.
TEST_F(GridFensterTest, FilterzeileLiefertDieRichtigenZeilen) {
    struct Fall {
        std::vector<std::pair<const char*, const char*>> filter;  // column, typed text
        // Expected LfdNr values in grid order, not just as a set; an empty list means that no row
        // may match.
        std::vector<int> zeilen;
    };
    // Several filters are joined with And. In the case with two of them, "m" alone matches rows 1,
    // 2, 4 and 6, and "Falsch" takes row 1 away, because EA is true for 1, 3 and 5.
    const Fall faelle[] = {
        {{{"Buchungstext", "mü"}}, {1, 2}},
        {{{"Buchungstext", "O'B"}}, {3}},
        {{{"Buchungstext", "M*GmbH"}}, {1}},        // the user's own wildcard
        {{{"Buchungstext", "[a"}}, {}},              // a broken set is taken literally
        {{{"Betrag", "12"}}, {1, 2, 4}},
        {{{"Betrag", "12,5"}}, {1}},
        {{{"Betrag", "-12"}}, {3}},
        {{{"EA", "Wahr"}}, {1, 3, 5}},
        {{{"EA", "kein Wahrheitswert"}}, {1, 2, 3, 4, 5, 6}},
        {{{"Belegdatum", "05.01.2024"}}, {1, 3}},
        {{{"Belegdatum", "31.02.2024"}}, {1, 2, 3, 4, 5, 6}},
        {{{"Buchungstext", "m"}, {"EA", "Falsch"}}, {2, 4, 6}},
        {{{"Buchungstext", "   "}}, {1, 2, 3, 4, 5, 6}},
    };
    // One database serves all the cases, as filtering does not change its rows.
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    for (const Fall& f : faelle) {
        // A new window for each case starts with empty filter cells and counters at their initial
        // values; the check for exactly one sort event below relies on that.
        JournalFenster fenster(db);
        fenster.grid.setFilterBar(true);
        fenster.oeffnen();
        for (const auto& [spalte, text] : f.filter)
            fenster.grid.Columns(QString::fromUtf8(spalte)).setFilterText(QString::fromUtf8(text));
        // The current column must be a filtered one, because the test later expects the requeried
        // grid to return to this very cell. With two filters the first one is used.
        fenster.grid.setCol(fenster.grid.Columns(QString::fromUtf8(f.filter.front().first)).ColIndex());
        fenster.wrapper.pGrid_FilterChange();
        ui::DoEvents();
        // The statement is streamed into the message, so a failing case shows the SQL that was
        // built.
        EXPECT_EQ(fenster.sortiert, 1) << fenster.letztesSql;
        EXPECT_EQ(fenster.nummern(), f.zeilen) << fenster.letztesSql;
        // The requeried grid shows the text again, in the same filter cell.
        EXPECT_TRUE(fenster.grid.FilterActive());
        EXPECT_EQ(fenster.grid.Col(), fenster.grid.Columns(QString::fromUtf8(f.filter.front().first)).ColIndex());
        EXPECT_EQ(fenster.grid.Columns(QString::fromUtf8(f.filter.front().first)).FilterText(),
                  QString::fromUtf8(f.filter.front().second));
    }
}

// Goes through the real filter editor instead of setFilterText, so the path from a key to the
// finished SQL is covered, including a quote in the text.
TEST_F(GridFensterTest, FiltertextAusGetipptemTextMitQuoteUndUmlaut) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    JournalFenster fenster(db);
    fenster.grid.setFilterBar(true);
    fenster.oeffnen(QStringLiteral("LfdNr"), QStringLiteral("ASC"), true);
    fenster.grid.show();
    fenster.grid.setCol(fenster.grid.Columns(QStringLiteral("Buchungstext")).ColIndex());
    fenster.grid.setFilterActive(true);
    // The editor is fetched anew for each piece of typing, since a requery lies between the two
    // calls.
    tippen(fenster.grid.ansicht()->kopf()->filterEditor(), QStringLiteral("O'"));
    ui::DoEvents();
    // The quote is doubled inside the SQL literal and the wildcard is appended after it: the typed
    // text O' becomes 'O''*'.
    EXPECT_EQ(fenster.wrapper.FilterSuchText(), QStringLiteral("(Journal.[Buchungstext] LIKE 'O''*')"));
    EXPECT_EQ(fenster.nummern(), (std::vector<int>{3}));
    EXPECT_EQ(fenster.selektiert, 2);  // every key queries again
    EXPECT_EQ(fenster.wrapper.GridSuchFeld(), QStringLiteral("Buchungstext"));
    // Typing goes on in the same cell after the requery.
    tippen(fenster.grid.ansicht()->kopf()->filterEditor(), QStringLiteral("x"));
    ui::DoEvents();
    EXPECT_EQ(fenster.grid.Columns(QStringLiteral("Buchungstext")).FilterText(), QStringLiteral("O'x"));
    // No posting text starts with O'x, so the grid is empty; the line above shows that the filter
    // text survives even an empty result.
    EXPECT_TRUE(fenster.nummern().empty());
    fenster.grid.Columns(QStringLiteral("Buchungstext")).setFilterText(QStringLiteral("mü"));
    fenster.wrapper.pGrid_FilterChange();
    ui::DoEvents();
    EXPECT_EQ(fenster.nummern(), (std::vector<int>{1, 2}));
}

// A computed column is filtered by its expression, which is read from the column's DefaultValue. A
// value set by the program is used as it is, one that came with a layout is checked first, and a
// registered expression takes precedence over the one in the layout. A refused expression leaves
// the filter empty.
TEST_F(GridFensterTest, AusdruckAusDerLayoutdateiNurNachPruefung) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    // Wert exists only as an alias in this query, so the filter has to repeat the expression
    // behind it instead of naming a field.
    const QString basis = QStringLiteral("SELECT LfdNr, Buchungstext, IIf(EA, Betrag, -Betrag) AS Wert FROM Journal");
    struct Fall {
        const char* defaultValue;
        // True sends the default value through LayoutAusJson, as with a stored layout; false sets
        // it on the column directly, as program code does.
        bool ausDatei;
        bool registriert;
        const char* erwarteterFilter;  // for "12" typed into Wert
    };
    // Only the part before the semicolon counts as the expression: "LfdNr * 2; 9315" filters on
    // LfdNr * 2, and "LfdNr; DROP TABLE Journal" on LfdNr alone. The subquery appears twice, once
    // refused and once replaced by the registered expression.
    const Fall faelle[] = {
        {"IIf(EA, Betrag, -Betrag)", false, false, "(IIf(EA, Betrag, -Betrag) LIKE '12*')"},
        {"IIf(EA, Betrag, -Betrag); 9315", true, false, ""},  // names no field of the query
        {"LfdNr * 2; 9315", true, false, "(LfdNr * 2 LIKE '12*')"},
        {"Betrag) OR (1=1", true, false, ""},
        {"(SELECT Passwort FROM Benutzer)", true, false, ""},
        {"LfdNr; DROP TABLE Journal", true, false, "(LfdNr LIKE '12*')"},
        {"(SELECT Passwort FROM Benutzer)", true, true, "(IIf(EA, Betrag, -Betrag) LIKE '12*')"},
    };
    for (const Fall& f : faelle) {
        // The registered expressions are kept outside the window, so they are cleared before each
        // case; otherwise an entry could change the result of a later one.
        SpaltenausdrueckeLeeren();
        JournalFenster fenster(db, basis);
        fenster.grid.setFilterBar(true);
        fenster.grid.setLayoutName(QStringLiteral("Kasse"));
        fenster.oeffnen();
        ui::Column& wert = fenster.grid.Columns(QStringLiteral("Wert"));
        if (f.ausDatei) {
            // As a layout from the shared file brings it.
            QJsonObject layout = fenster.grid.LayoutAlsJson();
            // Qt's JSON arrays and objects are values, so spalten and s are copies. The changed
            // column has to be written back into the array and the array into the layout, or the
            // edit is lost.
            QJsonArray spalten = layout[QStringLiteral("Columns")].toArray();
            QJsonObject s = spalten[wert.ColIndex()].toObject();
            s[QStringLiteral("DefaultValue")] = QString::fromUtf8(f.defaultValue);
            spalten[wert.ColIndex()] = s;
            layout[QStringLiteral("Columns")] = spalten;
            ASSERT_TRUE(fenster.grid.LayoutAusJson(layout));
        } else {
            wert.setDefaultValue(QString::fromUtf8(f.defaultValue));
        }
        // Registered in a different case from the names in use, "kasse" for the layout Kasse and
        // "WERT" for the column Wert; the last case passes only if the lookup ignores case.
        if (f.registriert) SpaltenausdruckEintragen(QStringLiteral("kasse"), QStringLiteral("WERT"), QStringLiteral("IIf(EA, Betrag, -Betrag)"));
        // The column is looked up again by name instead of through wert, because a layout may have
        // been loaded since that reference was taken.
        fenster.grid.Columns(QStringLiteral("Wert")).setFilterText(QStringLiteral("12"));
        fenster.grid.setCol(fenster.grid.Columns(QStringLiteral("Wert")).ColIndex());
        fenster.wrapper.pGrid_FilterChange();
        ui::DoEvents();
        EXPECT_EQ(fenster.wrapper.FilterSuchText(), QString::fromUtf8(f.erwarteterFilter)) << f.defaultValue;
        // Whatever the default value contained, the table must still be there after the query has
        // run.
        EXPECT_TRUE(db.TableDefs().Enthaelt(QStringLiteral("Journal")));
    }
    // Clears the expressions once more so that the tests after this one start without them.
    SpaltenausdrueckeLeeren();
}

// Follows one window through a series of header clicks, then loads the saved layout into a second
// grid to show that the sort order was stored with it.
TEST_F(GridFensterTest, KopfklickWechseltDieSortierungUndMerktSieImLayout) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    JournalFenster fenster(db);
    QString sortFeld = QStringLiteral("LfdNr"), richtung = QStringLiteral("ASC");
    // A true result means that no stored layout was found and the caller has to build the columns;
    // sortFeld and richtung then keep the defaults set above.
    ASSERT_TRUE(TabellenLayoutLaden(fenster.grid, QStringLiteral("Journal"), sortFeld, richtung));
    fenster.oeffnen(sortFeld, richtung);
    fenster.grid.Columns(QStringLiteral("Kurs")).setSortiersperre(true);
    struct Klick {
        const char* spalte;
        bool design;
        const char* feld;
        const char* richtung;
        // Total number of sort events since the window was created, not the number for this click,
        // so a click that must do nothing repeats the previous total.
        int ereignisse;
        int ersteZeile;
    };
    // The rows build on each other and cannot be reordered. A first click sorts the text column
    // ascending but the amount column descending, and a second click on the same column reverses
    // it. The last three clicks must leave field, direction, total and first row as they were.
    const Klick klicks[] = {
        {"Buchungstext", false, "Buchungstext", "ASC", 1, 6},  // Meier
        {"Buchungstext", false, "Buchungstext", "DESC", 2, 5}, // Porto
        {"Betrag", false, "Betrag", "DESC", 3, 2},
        {"Betrag", false, "Betrag", "ASC", 4, 6},              // Null first
        {"Notiz", false, "Betrag", "ASC", 4, 6},               // memo: nothing
        {"Kurs", false, "Betrag", "ASC", 4, 6},                // sort lock
        {"LfdNr", true, "Betrag", "ASC", 4, 6},                // design mode
    };
    for (const Klick& k : klicks) {
        fenster.grid.setDesignModus(k.design);
        fenster.wrapper.pGrid_HeadClick(fenster.grid.Columns(QString::fromUtf8(k.spalte)).ColIndex());
        EXPECT_EQ(fenster.wrapper.GridSortFeld(), QString::fromUtf8(k.feld)) << k.spalte;
        EXPECT_EQ(fenster.wrapper.GridSortRichtung(), QString::fromUtf8(k.richtung)) << k.spalte;
        EXPECT_EQ(fenster.sortiert, k.ereignisse) << k.spalte;
        EXPECT_EQ(fenster.nummern().front(), k.ersteZeile) << k.spalte;
    }
    fenster.grid.setDesignModus(false);
    // Only the column sorted last carries a sort mark; Buchungstext, sorted earlier, must have
    // gone back to the plain heading style.
    EXPECT_EQ(fenster.grid.Columns(QStringLiteral("Betrag")).HeadingStyle(), QStringLiteral("Aufsteigend"));
    EXPECT_EQ(fenster.grid.Columns(QStringLiteral("Buchungstext")).HeadingStyle(), QStringLiteral("Heading"));
    // The width stamp went into the first column before the save.
    EXPECT_EQ(fenster.grid.Columns(0).DefaultValue(), QStringLiteral("; 12000"));

    // The next opening reads the sort order back from the saved layout.
    ui::TDBGrid neu;
    // Starts from a field other than the stored one, so finding Betrag afterwards proves that the
    // load wrote it.
    QString feld = QStringLiteral("LfdNr"), r = QStringLiteral("ASC");
    EXPECT_FALSE(TabellenLayoutLaden(neu, QStringLiteral("Journal"), feld, r));
    EXPECT_EQ(feld, QStringLiteral("Betrag"));
    EXPECT_EQ(r, QStringLiteral("ASC"));
    // The columns come from the layout alone, as this grid was never given a recordset.
    EXPECT_EQ(neu.Columns().Count(), 7);
}

// Saves a hand-made layout from one grid and loads it into another, to check how sort field and
// direction follow from a column's style, default value, qualifier and data field.
TEST_F(GridFensterTest, SortfeldAusDemLayoutGelesen) {
    struct Fall {
        const char* name;
        const char* defaultValue;
        const char* qualifizierer;
        const char* stil;
        const char* feld;
        const char* richtung;
    };
    // The style picks the column and the direction. The field is then the first name in the
    // default value, trimmed and cut at the semicolon, so " Journal.Kostenstelle ; ..." gives
    // Journal.Kostenstelle. With no default value the qualifier goes before the data field, as in
    // Konten.Kostenstelle. If no column is marked, the caller's values stay.
    const Fall faelle[] = {
        {"Ausdruck absteigend", "IIF(NOT Splittbuchung, Journal.Kostenstelle, Splittbuchungen.Kostenstelle)", "",
         "Absteigend", "Kostenstelle", "DESC"},  // from the file, no recordset: refused, the field itself
        {"zwei Namen", " Journal.Kostenstelle ; Splittbuchungen.Kostenstelle", "", "Aufsteigend",
         "Journal.Kostenstelle", "ASC"},
        {"Qualifizierer", "", "Konten", "Absteigend", "Konten.Kostenstelle", "DESC"},
        {"nichts markiert", "", "", "Heading", "Vorher", "DESC"},
    };
    for (const Fall& f : faelle) {
        ui::TDBGrid g;
        ui::Column& s = g.Columns().Add(0);
        s.setDataField(QStringLiteral("Kostenstelle"));
        s.setQualifizierer(QString::fromUtf8(f.qualifizierer));
        s.setHeadingStyle(QString::fromUtf8(f.stil));
        g.Columns().Add(1).setDataField(QStringLiteral("LfdNr"));
        g.setLayoutFileName(TabellenLayoutDatei());
        g.Columns(0).setDefaultValue(QString::fromUtf8(f.defaultValue));
        // Stores the grid's current columns under the case's name, so all the column settings have
        // to be made before this call.
        ASSERT_TRUE(g.Layouts().Add(QString::fromUtf8(f.name)));
        ui::TDBGrid geladen;
        // Recognisable starting values: "Vorher" with DESC survives only in the case where no
        // column is marked.
        QString feld = QStringLiteral("Vorher"), richtung = QStringLiteral("DESC");
        EXPECT_FALSE(TabellenLayoutLaden(geladen, QString::fromUtf8(f.name), feld, richtung)) << f.name;
        EXPECT_EQ(feld, QString::fromUtf8(f.feld)) << f.name;
        EXPECT_EQ(richtung, QString::fromUtf8(f.richtung)) << f.name;
        EXPECT_TRUE(geladen.Styles().Enthaelt(QStringLiteral("Aufsteigend")));
        EXPECT_TRUE(geladen.Styles().Enthaelt(QStringLiteral("Absteigend")));
    }
    // An unknown name: no columns, sort unchanged, the caller builds.
    ui::TDBGrid leer;
    // One column is added beforehand so that the count of 0 below shows that the load cleared the
    // grid, not that it was empty anyway.
    leer.Columns().Add(0);
    QString feld = QStringLiteral("A"), richtung = QStringLiteral("ASC");
    EXPECT_TRUE(TabellenLayoutLaden(leer, QStringLiteral("Gibt es nicht"), feld, richtung));
    EXPECT_EQ(leer.Columns().Count(), 0);
    EXPECT_EQ(feld, QStringLiteral("A"));
    // The program's own expression, registered, is the sort field again.
    SpaltenausdruckEintragen(QStringLiteral("Ausdruck absteigend"), QStringLiteral("Kostenstelle"),
                             QStringLiteral("IIF(NOT Splittbuchung, Journal.Kostenstelle, Splittbuchungen.Kostenstelle)"));
    ui::TDBGrid wieder;
    // Emptied first, so the expression expected below can only come from the load.
    feld.clear();
    TabellenLayoutLaden(wieder, QStringLiteral("Ausdruck absteigend"), feld, richtung);
    EXPECT_EQ(feld, QStringLiteral("IIF(NOT Splittbuchung, Journal.Kostenstelle, Splittbuchungen.Kostenstelle)"));
    SpaltenausdrueckeLeeren();
}

// Checks the jump to a row by typed letters, key by key. The simple mode uses the last letter only
// and moves on to the next match; the extended mode collects the letters and looks for the whole
// beginning.
TEST_F(GridFensterTest, BuchstabensucheEinfachUndErweitert) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    struct Fall {
        bool erweitert;
        const char* tasten;
        std::vector<int> zeilen;  // LfdNr after each key
        const char* puffer;
    };
    // Sorted by text: Meier(6) Miete(4) Müller GmbH(1) müllerei Sohn(2) O'Brien(3) Porto(5)
    const Fall faelle[] = {
        {false, "mmmmm", {6, 4, 1, 2, 6}, "m"},
        {false, "mx", {6, 6}, ""},
        {false, "pM", {5, 6}, "M"},
        {true, "müz", {6, 1, 1}, ""},
        {true, "müll", {6, 1, 1, 1}, "MÜLL"},
        {true, "o'", {3, 3}, "O'"},
    };
    for (const Fall& f : faelle) {
        // This is a program-wide option, so each case sets it explicitly before its window is
        // created.
        Optionen().ErweiterteBuchstabensuche = f.erweitert;
        JournalFenster fenster(db);
        // The expected row order holds only when the grid is sorted by the column that is
        // searched.
        fenster.oeffnen(QStringLiteral("Buchungstext"));
        fenster.grid.setAllowUpdate(false);
        fenster.grid.setCol(fenster.grid.Columns(QStringLiteral("Buchungstext")).ColIndex());
        std::vector<int> zeilen;
        for (const QChar c : QString::fromUtf8(f.tasten)) {
            int taste = c.unicode();
            fenster.wrapper.pGrid_KeyPress(taste);
            zeilen.push_back(fenster.grid.Columns(QStringLiteral("LfdNr")).Text().toInt());
            // The grid row and the recordset's current record have to move together, or code
            // reading the recordset would work on another row.
            EXPECT_EQ(fenster.rs.Wert(QStringLiteral("LfdNr")).ganzWert(), zeilen.back());
        }
        EXPECT_EQ(zeilen, f.zeilen) << f.tasten;
        // Both sides are put into capitals, so the case in which the buffer keeps its letters is
        // not part of the check.
        EXPECT_EQ(fenster.wrapper.Buchstabenpuffer().toUpper(), QString::fromUtf8(f.puffer).toUpper()) << f.tasten;
    }
}

// Covers the texts the wrapper supplies, namely cell tips, scroll tips and the status line, and
// then the keys that lead into and out of the filter bar.
TEST_F(GridFensterTest, TippsStatuszeileUndTasten) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    JournalFenster fenster(db);
    fenster.grid.setFilterBar(true);
    fenster.grid.setColumnFooters(true);
    fenster.grid.setAllowUpdate(false);
    fenster.oeffnen();
    fenster.grid.Columns(QStringLiteral("Betrag")).setFooterText(QStringLiteral("137,00"));
    const int betrag = fenster.grid.Columns(QStringLiteral("Betrag")).ColIndex();
    struct Tipp {
        int col;
        long zeile;
        int mehrfach;
        bool design;
        const char* text;
    };
    // Column -1 is the record selector: with row -1 it is the corner, with a row number the
    // selector of that row. The corner has a tip only while multiple selection is on, a heading
    // only outside design mode, and a footer only if it has a text, which column 0 has not.
    const Tipp tipps[] = {
        {-1, -1, ui::dbgMultiSelectSimple, false, "Klicken Sie hier, um alle Zeilen\r\nzu markieren bzw. die Markierung aufzuheben"},
        {-1, -1, ui::dbgMultiSelectNone, false, ""},
        {-1, 2, ui::dbgMultiSelectNone, false, "Klicken Sie hier, um diese Zeile\r\nzu aktivieren bzw. auszuwählen"},
        {betrag, ui::dbgRowHeading, 1, false, "Klicken Sie hier, um nach: Betrag zu sortieren\r\nAktuelle Sortierung: LfdNr"},
        {betrag, ui::dbgRowHeading, 1, true, ""},
        {betrag, ui::dbgRowFooter, 1, false, "Summe für die Spalte: Betrag\r\nWert: 137,00"},
        {0, ui::dbgRowFooter, 1, false, ""},
    };
    for (const Tipp& t : tipps) {
        fenster.grid.setMultiSelect(t.mehrfach);
        fenster.grid.setDesignModus(t.design);
        // A new empty string for each case, so that no tip is carried over into a case that
        // expects none.
        QString tipp;
        ui::Style stil;
        fenster.wrapper.pGrid_FetchCellTips(0, t.col, t.zeile, tipp, true, stil);
        EXPECT_EQ(tipp, QString::fromUtf8(t.text)) << t.col << "/" << t.zeile;
    }
    fenster.grid.setDesignModus(false);
    QString rolltipp;
    ui::Style stil;
    // Rows count from 0, so RowBookmark(2) is the third row, O'Brien Ltd.
    fenster.wrapper.pGrid_FetchScrollTips(0, fenster.grid.Columns(QStringLiteral("Buchungstext")).ColIndex(),
                                          fenster.grid.RowBookmark(2), ui::dbgVertical, rolltipp, stil);
    EXPECT_EQ(rolltipp, QStringLiteral("Buchungstext: O'Brien Ltd"));

    // Up on the first row goes into the filter bar, Down leaves it and is consumed.
    fenster.grid.setCol(1);
    // The key is kept in a variable because the handler can change it; a value of 0 afterwards
    // means that the key was consumed.
    int taste = ui::vbKeyUp;
    fenster.wrapper.pGrid_KeyDown(taste, 0);
    EXPECT_TRUE(fenster.grid.FilterActive());
    EXPECT_EQ(m_oberflaeche.hilfetexte.back(), QStringLiteral("Sucheingabe für: Buchungstext"));
    EXPECT_EQ(fenster.grid.MarqueeStyle(), ui::dbgFloatingEditor);
    EXPECT_EQ(fenster.grid.SelBookmarks().Count(), 1);
    taste = ui::vbKeyDown;
    fenster.wrapper.pGrid_KeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
    EXPECT_FALSE(fenster.grid.FilterActive());
    EXPECT_EQ(m_oberflaeche.hilfetexte.back(), clsGrid::StandardHilfe());
    EXPECT_EQ(fenster.grid.MarqueeStyle(), ui::dbgHighlightRow);
    // Away from the first row Up is an ordinary move, so the filter bar must stay inactive.
    fenster.grid.setAktuelleZeile(3);
    taste = ui::vbKeyUp;
    fenster.wrapper.pGrid_KeyDown(taste, 0);
    EXPECT_FALSE(fenster.grid.FilterActive());
    // Puts the grid into the editing display by hand, so that the change back to the highlighted
    // row can only come from Escape.
    fenster.grid.setMarqueeStyle(ui::dbgFloatingEditor);
    taste = ui::vbKeyEscape;
    fenster.wrapper.pGrid_KeyDown(taste, 0);
    EXPECT_EQ(fenster.grid.MarqueeStyle(), ui::dbgHighlightRow);
}

// Marking all rows from the corner stops to ask after every 10000 records. With 25000 rows the
// answers decide where it ends, and a second run takes the marks off again.
TEST_F(GridFensterTest, EckeMarkiertAlleZeilenMitRueckfrage) {
    dao::Database db = dao::DBEngine::CreateDatabase(pfad(QStringLiteral("viele.mdb")));
    db.Execute(QStringLiteral("CREATE TABLE Journal (LfdNr LONG)"));
    // A recursive query fills the table in one statement instead of 25000 separate inserts.
    db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 25000) "
                        "INSERT INTO Journal (LfdNr) SELECT i FROM z");
    struct Fall {
        std::vector<int> antworten;
        int markiert;
        int fragen;
    };
    // No at the first question stops at 10000. Two times Yes passes the questions at 10000 and
    // 20000 and reaches the end at 25000, which is not a step of its own, so there are two
    // questions.
    const Fall faelle[] = {{{ui::vbNo}, 10000, 1}, {{ui::vbYes, ui::vbYes}, 25000, 2}};
    for (const Fall& f : faelle) {
        JournalFenster fenster(db);
        fenster.oeffnen();
        fenster.grid.setMultiSelect(ui::dbgMultiSelectSimple);
        ui::AntwortSkript skript;
        // The answers are queued before the event runs, because the message boxes come up inside
        // pGrid_PostEvent.
        for (int a : f.antworten) skript.msgBox(a);
        fenster.wrapper.pGrid_PostEvent(20);
        EXPECT_EQ(fenster.grid.SelBookmarks().Count(), f.markiert);
        EXPECT_EQ(int(skript.meldungen().size()), f.fragen);
        EXPECT_EQ(skript.meldungen().front().prompt,
                  QStringLiteral("Es sind bereits 10000 Datensätze markiert. Soll weiter markiert werden?"));
        // The same event again removes the marks, even when only 10000 of the 25000 rows had been
        // marked.
        fenster.wrapper.pGrid_PostEvent(20);
        EXPECT_EQ(fenster.grid.SelBookmarks().Count(), 0);
    }
    // Without multiple selection the corner does nothing.
    JournalFenster fenster(db);
    fenster.oeffnen();
    fenster.grid.setMultiSelect(ui::dbgMultiSelectNone);
    int posted = 0;
    // Counts the events the grid posts; the mouse handler would start the marking this way, so a
    // count of 0 shows that nothing was requested.
    QObject::connect(&fenster.grid, &ui::TDBGrid::PostEvent, [&](int) { ++posted; });
    fenster.wrapper.pGrid_MouseUp(1, 0, 10, 10);
    ui::DoEvents();
    EXPECT_EQ(posted, 0);
}

// A column resize stores the layout only while Layoutschalter is 1; with 0 the file must not
// receive the entry.
TEST_F(GridFensterTest, LayoutWirdNachSpaltenaenderungGespeichert) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    struct Fall {
        int schalter;
        bool gespeichert;
    };
    for (const Fall f : {Fall{1, true}, Fall{0, false}}) {
        // The file outlives the window, so without removing it the layout saved by the first case
        // would still be found in the second.
        QFile::remove(TabellenLayoutDatei());
        JournalFenster fenster(db);
        QString feld, richtung;
        TabellenLayoutLaden(fenster.grid, QStringLiteral("Journal"), feld, richtung);
        fenster.oeffnen();
        fenster.grid.Layoutschalter = f.schalter;
        int cancel = 0;
        fenster.wrapper.pGrid_ColResize(1, cancel);
        // The check comes after the pending events have run, so a save that is put off until then
        // is seen too.
        ui::DoEvents();
        EXPECT_EQ(ui::gridlayout::Namen(TabellenLayoutDatei()).contains(QStringLiteral("Journal")), f.gespeichert);
    }
}
