// New rows typed by keys: the row below the last is clicked, a value typed,
// and Down saves the row and goes on to the next new row, so that row after
// row can be entered without the mouse.

#include <gtest/gtest.h>

#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"

using namespace ui;
using vb::Variant;

namespace {

// The array starts without rows, so the grid shows only its new row, and the tests fill it through
// key events. Events are processed after each step because the grid may finish its work only in
// the event loop.
class GridNeueZeileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An upper bound of -1 below a lower bound of 0 gives no rows and two columns; the model's
        // row count of 1 at the start of the first test is then the new row alone.
        tabelle.ReDim(0, -1, 0, 1);
        grid = f.neu<TDBGrid>();
        grid->Columns().Add(0).setCaption(QStringLiteral("Wort"));
        grid->Columns().Add(1).setCaption(QStringLiteral("Konto"));
        grid->setAllowAddNew(true);
        grid->setArray(&tabelle);
        f.zeigen();
        QApplication::processEvents();
    }
    // The grid holds a pointer to tabelle, so it is detached while both still exist.
    void TearDown() override { grid->setArray(nullptr); }

    GridAnsicht* ansicht() const { return grid->ansicht(); }
    void klicken(long zeile, int col) {
        QTest::mouseClick(ansicht()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          ansicht()->visualRect(ansicht()->model()->index(int(zeile), col)).center());
        QApplication::processEvents();
    }
    // F2, the text, Enter: as a user fills a cell.
    void zelle(const QString& text) {
        // F2 opens the editor, which takes the focus; the check that it lies inside the view keeps
        // the text from going to some other widget. An ASSERT here leaves only this helper, which
        // is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
        QTest::keyClick(ansicht(), Qt::Key_F2);
        QWidget* e = QApplication::focusWidget();
        ASSERT_TRUE(e && ansicht()->isAncestorOf(e));
        tippen(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    void runter() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QApplication::processEvents();
    }

    TabellenArray tabelle;
    Testformular f;
    TDBGrid* grid = nullptr;
};

TEST_F(GridNeueZeileTest, RunterSpeichertDieNeueZeileUndOeffnetDieNaechste) {
    ASSERT_EQ(ansicht()->model()->rowCount(), 1);  // the new row only
    klicken(0, 0);
    const struct {
        const char* wort;
        const char* konto;
    } zeilen[] = {{"Miete", "4210"}, {"Porto", "4910"}, {"Strom", "4240"}};
    for (const auto& z : zeilen) {
        SCOPED_TRACE(z.wort);
        // Rows count from 0, so the number of stored rows is also the index of the new row: with 2
        // rows stored, the new one is row 2.
        const long vorher = grid->Zeilenzahl();
        ASSERT_EQ(grid->AktuelleZeile(), vorher) << "on the new row";
        ASSERT_NO_FATAL_FAILURE(zelle(QString::fromUtf8(z.wort)));
        QTest::keyClick(ansicht(), Qt::Key_Right);
        ASSERT_NO_FATAL_FAILURE(zelle(QString::fromUtf8(z.konto)));
        EXPECT_TRUE(grid->DataChanged());
        runter();
        EXPECT_FALSE(grid->DataChanged());
        ASSERT_EQ(grid->Zeilenzahl(), vorher + 1);
        // The saved row was appended at the end of the array, so its upper bound in the first
        // dimension is the row just typed.
        EXPECT_EQ(vb::CStr(tabelle.Value(tabelle.UpperBound(1), 0)), QString::fromUtf8(z.wort));
        EXPECT_EQ(vb::CStr(tabelle.Value(tabelle.UpperBound(1), 1)), QString::fromUtf8(z.konto));
        EXPECT_EQ(grid->AktuelleZeile(), grid->Zeilenzahl()) << "the next new row";
        EXPECT_EQ(ansicht()->model()->rowCount(), grid->Zeilenzahl() + 1);
        // Down keeps the column, so the cell is still in column 1; Left goes back to column 0,
        // where the next pass types its first value.
        QTest::keyClick(ansicht(), Qt::Key_Left);
    }
    // Down on the new row with nothing typed adds nothing.
    runter();
    EXPECT_EQ(grid->Zeilenzahl(), 3);
}

TEST_F(GridNeueZeileTest, EineAbgelehnteZeileBleibtMitIhrerEingabeStehen) {
    // The handler captures this by reference, so setting it to 0 later lets the same pending row
    // through without typing it again.
    int abbrechen = 1;
    QObject::connect(grid, &TDBGrid::BeforeUpdate, [&](int& cancel) { cancel = abbrechen; });
    klicken(0, 0);
    ASSERT_NO_FATAL_FAILURE(zelle(QStringLiteral("Miete")));
    runter();
    EXPECT_EQ(grid->Zeilenzahl(), 0) << "refused: nothing written";
    EXPECT_TRUE(grid->DataChanged()) << "the typed value kept";
    EXPECT_EQ(grid->AktuelleZeile(), 0);
    abbrechen = 0;
    runter();
    EXPECT_EQ(grid->Zeilenzahl(), 1);
    EXPECT_EQ(vb::CStr(tabelle.Value(tabelle.UpperBound(1), 0)), QStringLiteral("Miete"));
}

}  // namespace
