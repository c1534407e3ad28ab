/*
 * Tests the wrapper that gives an array-backed grid its own sorting, letter search, filter text,
 * cell tips and mark-all command. Each test fills a small evaluation, connects it through theGrid
 * and then calls the event handlers directly, as the grid would. Results are read from the array,
 * whose rows are really reordered by sorting. The sort column and direction go to the INI file, so
 * a second evaluation in the same test starts with the order the first one left.
 */
#include <QFile>

#include "GridTestUmgebung.h"
#include "core/Einstellungen.h"
#include "framework/clsGridArray.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"

using vb::Variant;

namespace {

// An evaluation of the list window: account, name, amount.
struct Auswertung {
    // The grid points to the array and the wrapper works on the grid, so this order lets them be
    // destroyed from the wrapper back to the array.
    ui::TabellenArray a;
    ui::TDBGrid grid;
    clsGridArray wrapper;

    explicit Auswertung(bool sortVorgabe = false, bool sortSperre = false) {
        const std::vector<std::tuple<int, const char*, int>> zeilen = {
            {4400, "Erlöse", 300}, {1200, "Bank", -50}, {8400, "erlöse 19 %", 120}, {1000, "Kasse", 75}};
        // Rows run from 1 to 4 but columns from 0 to 2, which is why filling starts at row 1.
        a.ReDim(1, static_cast<long>(zeilen.size()), 0, 2);
        a.SetDefaultColumnType(0, ui::XTYPE_NUMBER);
        // Ignoring case puts "Erlöse" directly before "erlöse 19 %" when sorting.
        a.SetDefaultColumnType(1, ui::XTYPE_STRINGCASELESS);
        a.SetDefaultColumnType(2, ui::XTYPE_CURRENCY);
        long z = 1;
        for (const auto& [konto, name, betrag] : zeilen) {
            a.SetValue(z, 0, Variant(int32_t(konto)));
            a.SetValue(z, 1, Variant(QString::fromUtf8(name)));
            a.SetValue(z, 2, Variant(vb::Currency::ausGanzzahl(betrag)));
            ++z;
        }
        const char* titel[] = {"Konto", "Bezeich-\r\nnung", "Betrag"};
        for (int i = 0; i < 3; ++i) grid.Columns().Add(i).setCaption(QString::fromUtf8(titel[i]));
        grid.setArray(&a);
        grid.setAllowUpdate(false);
        // Comes last because connecting already sorts: captions, column types and rows must be in
        // place by then.
        wrapper.theGrid(&grid, QStringLiteral("Liste"), QStringLiteral("Budget"), QStringLiteral("Budget"),
                        QStringLiteral("Ermittelte Werte"), sortVorgabe, sortSperre);
    }
    std::vector<int> konten() const {
        std::vector<int> k;
        for (long z = a.LowerBound(1); z <= a.UpperBound(1); ++z) k.push_back(vb::CLng(a.Value(z, 0)));
        return k;
    }
};

}  // namespace

TEST_F(GridFensterTest, ArrayGridSortiertSelbstUndMerktDieSortierung) {
    {
        Auswertung w;  // nothing stored: ascending by the first column
        EXPECT_EQ(w.konten(), (std::vector<int>{1000, 1200, 4400, 8400}));
        EXPECT_EQ(w.grid.Columns(0).HeadingStyle(), QStringLiteral("Aufsteigend"));
        w.wrapper.pGrid_HeadClick(1);
        EXPECT_EQ(w.konten(), (std::vector<int>{1200, 4400, 8400, 1000}));  // Bank, Erlöse, erlöse 19 %, Kasse
        // A second click on the same column reverses the direction.
        w.wrapper.pGrid_HeadClick(1);
        EXPECT_EQ(w.konten(), (std::vector<int>{1000, 8400, 4400, 1200}));
        EXPECT_EQ(w.grid.Columns(1).HeadingStyle(), QStringLiteral("Absteigend"));
        EXPECT_EQ(w.grid.Columns(0).HeadingStyle(), QStringLiteral("Heading"));
    }
    // The caption with its line break went into the INI file as "<crlf>".
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("Liste"), QStringLiteral("SortfeldBudget"), QString()),
              QStringLiteral("Bezeich-<crlf>nung"));
    // The direction is stored under a key without the suffix that the sort field has.
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("Liste"), QStringLiteral("SortRichtung"), QString()), QStringLiteral("DESC"));
    {
        Auswertung w;  // reopened: the stored order again
        EXPECT_EQ(w.konten(), (std::vector<int>{1000, 8400, 4400, 1200}));
        EXPECT_EQ(w.wrapper.Sortierspalte(), QStringLiteral("Bezeich-\r\nnung"));
        w.wrapper.pGrid_HeadClick(2);  // another column: direction stays
        // Still descending, now by amount: 300, 120, 75, -50.
        EXPECT_EQ(w.konten(), (std::vector<int>{4400, 8400, 1000, 1200}));
    }
    {
        Auswertung w(true, true);  // preset order, sorting locked
        // The rows keep the order in which they were filled, although a sort order is stored in
        // the INI file.
        EXPECT_EQ(w.konten(), (std::vector<int>{4400, 1200, 8400, 1000}));
        w.wrapper.pGrid_HeadClick(0);
        EXPECT_EQ(w.konten(), (std::vector<int>{4400, 1200, 8400, 1000}));
        QString tipp;
        ui::Style stil;
        w.wrapper.pGrid_FetchCellTips(0, 0, ui::dbgRowHeading, tipp, true, stil);
        EXPECT_TRUE(tipp.isEmpty());
        w.grid.Columns(2).setFooterText(QStringLiteral("445,00"));
        w.wrapper.pGrid_FetchCellTips(0, 2, ui::dbgRowFooter, tipp, true, stil);
        EXPECT_EQ(tipp, QStringLiteral("Summe für die Spalte: Betrag\r\nWert: 445,00"));
    }
    {
        Auswertung w(true);
        // Here sorting is allowed in general and only this column is locked, so the click must
        // still change nothing.
        w.grid.Columns(0).setSortiersperre(true);
        w.wrapper.pGrid_HeadClick(0);
        EXPECT_EQ(w.konten(), (std::vector<int>{4400, 1200, 8400, 1000}));
    }
}

TEST_F(GridFensterTest, ArrayGridBuchstabensucheFilterUndAlleMarkieren) {
    struct Fall {
        bool erweitert;
        const char* tasten;
        std::vector<int> konten;
    };
    // Order by account: 1000 Kasse, 1200 Bank, 4400 Erlöse, 8400 erlöse 19 %
    const Fall faelle[] = {
        {false, "eee", {4400, 8400, 4400}},
        {false, "kx", {1000, 1000}},
        {true, "erl", {4400, 4400, 4400}},
        {true, "erlöse 1", {4400, 4400, 4400, 4400, 4400, 4400, 8400, 8400}},
    };
    for (const Fall& f : faelle) {
        Optionen().ErweiterteBuchstabensuche = f.erweitert;
        // A fresh evaluation for each case, so that letters collected earlier do not carry over.
        Auswertung w;
        w.grid.setCol(1);
        std::vector<int> konten;
        for (const QChar c : QString::fromUtf8(f.tasten)) {
            int taste = c.unicode();
            w.wrapper.pGrid_KeyPress(taste);
            konten.push_back(vb::CLng(w.grid.Zellwert(w.grid.AktuelleZeile(), 0)));
        }
        EXPECT_EQ(konten, f.konten) << f.tasten;
    }

    Auswertung w;
    w.grid.setFilterBar(true);
    // The default value supplies the field name for the filter expression.
    w.grid.Columns(0).setDefaultValue(QStringLiteral("KontoNr"));
    w.grid.Columns(1).setDefaultValue(QStringLiteral("Bezeichnung"));
    w.grid.Columns(0).setFilterText(QStringLiteral("4"));
    w.grid.Columns(1).setFilterText(QStringLiteral("O'B"));
    w.grid.Columns(2).setFilterText(QStringLiteral("5"));  // no expression: ignored
    int neu = 0;
    QObject::connect(&w.wrapper, &clsGridArray::GridNeuSelektieren, [&] { ++neu; });
    w.grid.setCol(1);
    w.wrapper.pGrid_FilterChange();
    // Lets queued events run before counting: three filled filter cells must lead to exactly one
    // new selection.
    ui::DoEvents();
    EXPECT_EQ(neu, 1);
    // Each text becomes a prefix search with its apostrophe doubled, and the parts are joined with
    // AND inside brackets.
    EXPECT_EQ(w.wrapper.FilterSuchText(), QStringLiteral("(KontoNr LIKE '4*' AND Bezeichnung LIKE 'O''B*')"));
    EXPECT_EQ(w.grid.Col(), 1);
    EXPECT_EQ(w.grid.Columns(1).FilterText(), QStringLiteral("O'B"));

    w.grid.setMultiSelect(ui::dbgMultiSelectSimple);
    w.wrapper.pGrid_PostEvent(20);
    ASSERT_EQ(w.grid.SelBookmarks().Count(), 4);
    // Marks start at array row 1, the lower bound set by ReDim.
    EXPECT_EQ(w.grid.SelBookmarks().Item(0), ui::ArrayLesezeichen(1));
    // The same command again clears the marks when all rows are marked.
    w.wrapper.pGrid_PostEvent(20);
    EXPECT_EQ(w.grid.SelBookmarks().Count(), 0);
}
