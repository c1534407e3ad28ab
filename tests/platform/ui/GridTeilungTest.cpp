// A grid with two splits: the left columns stay where they are while the
// right ones scroll, the two share the width by their sizes, rows scroll
// together, and the current cell and the keys cross between the splits.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"

using namespace ui;
using vb::Variant;

namespace {

constexpr int Zeilen = 60;
constexpr int Spalten = 16;  // 0 and 1 left, the others right

class GridTeilungTest : public ::testing::Test {
protected:
    void SetUp() override {
        tabelle.ReDim(0, Zeilen - 1, 0, Spalten - 1);
        for (long z = 0; z < Zeilen; ++z)
            for (int c = 0; c < Spalten; ++c)
                tabelle.SetValue(z, c, Variant(c < 2 ? QStringLiteral("K%1-%2").arg(z).arg(c)
                                                     : QString::number(z * 100 + c)));
        f.fenster.resize(900, 420);
        grid = f.neu<TDBGrid>();
        grid->setHeadLines(2);
        for (int c = 0; c < Spalten; ++c) {
            Column& s = grid->Columns().Add(c);
            s.setCaption(c == 0 ? QStringLiteral("Konto\r\nNr") : QStringLiteral("Spalte\r\n%1").arg(c));
            s.setWidth(c < 2 ? 1500 : 1400);
        }
        teilen(*grid);
        grid->HoldFields();
        grid->setArray(&tabelle);
        f.zeigen();
        grid->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { grid->setArray(nullptr); }

    // The plan-figures set-up: 0 and 1 fixed on the left, 1 : 2.
    static void teilen(TDBGrid& g) {
        Split& links = g.Splits()(0);
        links.Caption = QStringLiteral("Allgemeine Angaben");
        links.AllowSizing = false;
        for (int c = 2; c < Spalten; ++c) links.setColumnVisible(c, false);
        Split& rechts = g.Splits().Add(1);
        rechts.Caption = QStringLiteral("Kontenjahreswerte");
        rechts.Size = 2;
        rechts.setColumnVisible(0, false);
        rechts.setColumnVisible(1, false);
    }

    GridAnsicht* links() const { return grid->linkeAnsicht(); }
    GridAnsicht* rechts() const { return grid->ansicht(); }
    QWidget* fokus() const { return QApplication::focusWidget(); }

    TabellenArray tabelle;
    Testformular f;
    TDBGrid* grid = nullptr;
};

TEST_F(GridTeilungTest, LinkeSpaltenBleibenBeimRollenUndTeilenDieBreiteEinsZuZwei) {
    ASSERT_NE(links(), nullptr);
    // The share in pixels: the two views side by side fill the grid 1 : 2.
    const int l = links()->width(), r = rechts()->width();
    EXPECT_NEAR(l * 2, r, 2) << l << " : " << r;
    EXPECT_NEAR(l + r, grid->width(), 1);
    EXPECT_LT(links()->mapTo(grid, QPoint(0, 0)).x(), rechts()->mapTo(grid, QPoint(0, 0)).x());
    for (int c = 0; c < Spalten; ++c) {
        EXPECT_EQ(links()->isColumnHidden(c), c >= 2) << c;
        EXPECT_EQ(rechts()->isColumnHidden(c), c < 2) << c;
    }
    EXPECT_FALSE(rechts()->verticalHeader()->isVisible());  // the selectors stand left of the left split
    EXPECT_TRUE(links()->verticalHeader()->isVisible());
    // Headings of the same height, so the rows of both stand level.
    EXPECT_TRUE(links()->horizontalHeader()->isVisible());
    EXPECT_EQ(links()->viewport()->mapTo(grid, QPoint(0, 0)).y(), rechts()->viewport()->mapTo(grid, QPoint(0, 0)).y());
    EXPECT_EQ(links()->viewport()->height(), rechts()->viewport()->height());

    const QRect linkerTeil(links()->mapTo(&f.fenster, QPoint(0, 0)), links()->size());
    const QImage vorher = f.fenster.grab().toImage();
    EXPECT_EQ(rechts()->columnAt(0), 2);
    rechts()->horizontalScrollBar()->setValue(rechts()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    const QImage nachher = f.fenster.grab().toImage();
    EXPECT_TRUE(nachher.save(QStringLiteral(TALDRIN_BINARY_DIR "/grid_teilung.png")));
    if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
        nachher.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/grid_teilung.png"));

    // The right split scrolled, the left one is the same to the pixel.
    EXPECT_GT(rechts()->columnAt(0), 2);
    EXPECT_EQ(links()->columnAt(0), 0);
    EXPECT_EQ(vorher.copy(linkerTeil), nachher.copy(linkerTeil));
    const QRect rechterTeil(rechts()->mapTo(&f.fenster, QPoint(0, 0)), rechts()->size());
    EXPECT_NE(vorher.copy(rechterTeil), nachher.copy(rechterTeil));
}

TEST_F(GridTeilungTest, ZeilenRollenGemeinsamUndDieAktuelleZeileGiltInBeiden) {
    grid->setCol(3);
    grid->setAktuelleZeile(45);
    QApplication::processEvents();
    EXPECT_GT(rechts()->rowAt(0), 0);
    EXPECT_EQ(links()->rowAt(0), rechts()->rowAt(0));
    EXPECT_EQ(links()->currentIndex().row(), 45);

    // Rolling the left split rolls the right one, and back.
    links()->verticalScrollBar()->setValue(10);
    EXPECT_EQ(rechts()->verticalScrollBar()->value(), 10);
    rechts()->verticalScrollBar()->setValue(20);
    EXPECT_EQ(links()->verticalScrollBar()->value(), 20);

    // A click into the left split makes its row the current one for both.
    const QModelIndex ziel = links()->model()->index(24, 1);
    QTest::mouseClick(links()->viewport(), Qt::LeftButton, {}, links()->visualRect(ziel).center());
    EXPECT_EQ(grid->AktuelleZeile(), 24);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(rechts()->currentIndex(), links()->currentIndex());
    EXPECT_EQ(grid->SplitIndex(), 0);
    EXPECT_EQ(fokus(), links());
    EXPECT_EQ(grid->Columns(0).Text(), QStringLiteral("K24-0"));

    // The focus coming back to the grid goes to the split of the current cell.
    f.weg();
    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(fokus(), links());

    // A current row out of sight in the fixed columns scrolls both.
    grid->setAktuelleZeile(2);
    QApplication::processEvents();
    EXPECT_EQ(links()->rowAt(0), rechts()->rowAt(0));
    EXPECT_LE(links()->rowAt(0), 2);
}

TEST_F(GridTeilungTest, TastenWechselnUeberDieGrenzeDerSplits) {
    grid->setAktuelleZeile(5);
    grid->setCol(2);
    rechts()->setFocus();
    QApplication::processEvents();
    struct Schritt {
        Qt::Key taste;
        Qt::KeyboardModifiers umschalt;
        int zeile, col;
        bool links;
    };
    const Schritt schritte[] = {
        {Qt::Key_Left, {}, 5, 1, true},     // out of the right split into the left one
        {Qt::Key_Left, {}, 5, 0, true},
        {Qt::Key_Left, {}, 5, 0, true},     // the first column: stays
        {Qt::Key_Right, {}, 5, 1, true},
        {Qt::Key_Right, {}, 5, 2, false},   // back into the right split
        {Qt::Key_Down, {}, 6, 2, false},
        {Qt::Key_Backtab, Qt::ShiftModifier, 6, 1, true},
        {Qt::Key_Tab, {}, 6, 2, false},
        {Qt::Key_End, {}, 6, Spalten - 1, false},
        {Qt::Key_Tab, {}, 7, 0, true},      // past the row's end: the next row's first cell
        {Qt::Key_Backtab, Qt::ShiftModifier, 6, Spalten - 1, false},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(QKeySequence(s.taste).toString().toStdString());
        QTest::keyClick(fokus(), s.taste, s.umschalt);
        QApplication::processEvents();
        EXPECT_EQ(grid->AktuelleZeile(), s.zeile);
        EXPECT_EQ(grid->Col(), s.col);
        EXPECT_EQ(fokus(), s.links ? static_cast<QWidget*>(links()) : static_cast<QWidget*>(rechts()));
        EXPECT_EQ(links()->currentIndex(), rechts()->currentIndex());
    }
    // The right split shows its current cell after the keys.
    EXPECT_FALSE(rechts()->visualRect(rechts()->currentIndex()).isEmpty());
}

TEST_F(GridTeilungTest, ZelleDerLinkenSplitBearbeitenUndSchreiben) {
    grid->setAktuelleZeile(3);
    grid->setCol(1);
    grid->setEditActive(true);
    QApplication::processEvents();
    QLineEdit* e = grid->ansicht()->zelle()->editor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(links()->viewport()->isAncestorOf(e));
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("Miete"));
    EXPECT_TRUE(grid->Update());
    EXPECT_FALSE(grid->EditActive());
    EXPECT_EQ(vb::CStr(tabelle.Value(3, 1)), QStringLiteral("Miete"));
}

TEST_F(GridTeilungTest, LayoutBehaeltDieSplitsUndEineSplitGibtEineAnsicht) {
    const QJsonObject layout = grid->LayoutAlsJson();
    TDBGrid zweites(&f.fenster);
    ASSERT_TRUE(zweites.LayoutAusJson(layout));
    zweites.HoldFields();
    zweites.setArray(&tabelle);
    ASSERT_NE(zweites.linkeAnsicht(), nullptr);
    EXPECT_EQ(zweites.Splits()(1).Size, 2);
    EXPECT_FALSE(zweites.Splits()(0).AllowSizing);
    EXPECT_TRUE(zweites.linkeAnsicht()->isColumnHidden(5));
    EXPECT_TRUE(zweites.ansicht()->isColumnHidden(1));
    zweites.setArray(nullptr);

    // Back to one split: one view with every column, the grid's own bar.
    grid->Splits().Remove(1);
    grid->Splits()(0).Ausgeblendet.clear();
    grid->Splits().Anwenden();
    QApplication::processEvents();
    EXPECT_EQ(grid->linkeAnsicht(), nullptr);
    for (int c = 0; c < Spalten; ++c) EXPECT_FALSE(rechts()->isColumnHidden(c)) << c;
    EXPECT_TRUE(rechts()->verticalHeader()->isVisible());
    EXPECT_EQ(rechts()->width(), grid->width());
}

}  // namespace
