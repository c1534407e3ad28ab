// Column widths at the window's size: dates, amounts and headings are never
// cut while the grid has width to spare, the spare width goes to the text,
// a narrow window shows the set widths and scrolls, and a width the user
// dragged stays (with the layout too).

#include "common/Testanwendung.h"
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/dao/Dao.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"

using namespace ui;

namespace {

// The margin a cell's text keeps from its column's edges (both sides and the grid line).
constexpr int Rand = 7;

class GridBreiten : public ::testing::Test {
protected:
    QTemporaryDir dir;
    dao::Database db;
    dao::Recordset rs;
    std::unique_ptr<QWidget> fenster;
    TDBGrid* g = nullptr;

    void SetUp() override {
        testApp();
        db = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("breiten.mdb")));
        db.Execute(QStringLiteral("CREATE TABLE Journal (LfdNr LONG, Belegdatum DATETIME, Belegnummer TEXT(10), "
                                  "Buchungstext TEXT(50), Brutto CURRENCY, Gegenkonto TEXT(8))"));
        db.SqliteAusfuehren(
            "WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 2000) "
            "INSERT INTO Journal SELECT i, 46027 + i % 300, 'B-' || i, 'Buchung Nummer ' || i, "
            "CASE WHEN i = 3 THEN 99999999900 WHEN i = 4 THEN -12345600 ELSE i * 10000 END, '4400' FROM z");
        rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        fenster = std::make_unique<QWidget>();
        g = new TDBGrid(fenster.get());
        g->setDataSource(rs);
        // The widths the program set for its designed font: 1200 twips each.
        g->Columns(1).setNumberFormat(QStringLiteral("dd.mm.yyyy"));
        g->Columns(4).setNumberFormat(QStringLiteral("#,##0.00"));
        g->Columns(1).setCaption(QStringLiteral("Belegdatum"));
        g->Columns(4).setCaption(QStringLiteral("Bruttobetrag"));
        g->Columns(4).setHeadingStyle(QStringLiteral("Aufsteigend"));
        g->Styles().Add(QStringLiteral("Aufsteigend")).Parent = QStringLiteral("Heading");
        g->setAllowUpdate(false);
    }
    void TearDown() override {
        fenster.reset();
        rs = dao::Recordset();
        db = dao::Database();
        dao::DBEngine::Workspaces(0).Close();
    }

    void zeigen(int breite) {
        fenster->resize(breite, 360);
        g->setGeometry(0, 0, breite, 360);
        if (!fenster->isVisible()) {
            fenster->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
        }
        DoEvents();
    }
    QHeaderView* kopf() const { return g->ansicht()->horizontalHeader(); }
    int px(int col) const { return kopf()->sectionSize(col); }
    int summe() const {
        int n = 0;
        for (int c = 0; c < g->Columns().Count(); ++c)
            if (!kopf()->isSectionHidden(c)) n += px(c);
        return n;
    }
    int sichtbar() const { return g->ansicht()->viewport()->width(); }
    // The grid's own horizontal scroll bar, below the footer row.
    bool rollt() const {
        for (QScrollBar* b : g->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == Qt::Horizontal) return b->isVisible();
        return false;
    }
    int gesetzt(int col) const { return TwipsZuPixelX(g->Columns(col).Width()); }

    // Every heading fits; the dates and amounts of the rows on screen fit.
    void nichtsAbgeschnitten() {
        const QFontMetrics fm(g->ansicht()->font());
        for (int c = 0; c < g->Columns().Count(); ++c) {
            // A helper column set to almost nothing is meant to stay so.
            if (g->Columns(c).Width() < 300) continue;
            const QString titel = g->Columns(c).Caption();
            EXPECT_LE(fm.horizontalAdvance(titel) + 6, px(c)) << titel.toStdString();
        }
        // The ascending mark at the right of "Bruttobetrag" does not cover it.
        EXPECT_LE(fm.horizontalAdvance(QStringLiteral("Bruttobetrag")) + 6 + 2 * 12, px(4));
        for (long z = 0; z < 12; ++z)
            for (int c : {1, 4}) {
                const QString t = g->Zelltext(z, c);
                EXPECT_LE(fm.horizontalAdvance(t), px(c) - Rand) << t.toStdString();
            }
        EXPECT_EQ(g->Zelltext(2, 4), QStringLiteral("9.999.999,99"));
        // The widest value the formats allow fits as well, on screen or not.
        EXPECT_LE(fm.horizontalAdvance(QStringLiteral("-9.999.999,99")), px(4) - Rand);
        EXPECT_LE(fm.horizontalAdvance(QStringLiteral("28.12.2088")), px(1) - Rand);
    }
};

}  // namespace

// Wide enough: nothing is cut, the widths fill the grid, the text takes the
// rest; narrower than that: the set widths, scrolled; in between: what there is.
TEST_F(GridBreiten, SpaltenFuellenDasFensterOhneZuSchneiden) {
    struct Fall {
        const char* name;
        int breite;
        bool rollt;
    };
    const Fall faelle[] = {
        {"breit", 1100, false},
        {"schmal", 420, true},
        {"üblich", 760, false},
        {"wieder schmal", 420, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        zeigen(f.breite);
        EXPECT_EQ(rollt(), f.rollt);
        for (int c = 0; c < g->Columns().Count(); ++c) EXPECT_DOUBLE_EQ(g->Columns(c).Width(), 1200) << c;
        if (f.rollt) {
            for (int c = 0; c < g->Columns().Count(); ++c) EXPECT_EQ(px(c), gesetzt(c)) << c;
            continue;
        }
        EXPECT_EQ(summe(), sichtbar());
        nichtsAbgeschnitten();
        // The text column gets more than the number and date columns need.
        EXPECT_GT(px(3), px(0));
        EXPECT_GE(px(3), QFontMetrics(g->ansicht()->font()).horizontalAdvance(g->Zelltext(1999, 3)) + Rand);
    }
}

// A wider font than the one the widths were set for: still nothing cut.
TEST_F(GridBreiten, GroessereSchriftBrauchtBreitereSpalten) {
    zeigen(1000);
    const int vorher = px(1);
    QFont gross = g->font();
    gross.setPointSizeF(gross.pointSizeF() * 1.5);
    g->setFont(gross);
    DoEvents();
    EXPECT_GT(px(1), vorher);
    EXPECT_EQ(summe(), sichtbar());
    nichtsAbgeschnitten();
}

// The user drags the text column's border: it keeps that width through a
// resize and in the saved layout; the others fit around it.
TEST_F(GridBreiten, VonHandGezogeneBreiteBleibt) {
    zeigen(1000);
    GridKopf* k = g->ansicht()->kopf();
    const int alt = px(3);
    const QPoint rand(k->sectionViewportPosition(3) + px(3) - 1, k->beschriftungshoehe() / 2);
    QTest::mousePress(k->viewport(), Qt::LeftButton, {}, rand);
    for (int d = 10; d <= 60; d += 10) QTest::mouseMove(k->viewport(), rand - QPoint(d, 0));
    QTest::mouseRelease(k->viewport(), Qt::LeftButton, {}, rand - QPoint(60, 0));
    DoEvents();
    const int gezogen = px(3);
    ASSERT_EQ(gezogen, alt - 60);
    EXPECT_TRUE(g->Columns(3).BreiteVonHand());
    EXPECT_FALSE(g->Columns(1).BreiteVonHand());
    EXPECT_DOUBLE_EQ(g->Columns(3).Width(), PixelZuTwipsX(gezogen));
    EXPECT_EQ(summe(), sichtbar());
    nichtsAbgeschnitten();

    for (int breite : {1200, 800}) {
        SCOPED_TRACE(breite);
        zeigen(breite);
        EXPECT_EQ(px(3), gezogen);
        EXPECT_EQ(summe(), sichtbar());
    }

    // Saved and loaded into another grid: dragged by hand still.
    g->setLayoutFileName(dir.filePath(QStringLiteral("TaldrinTabellenLayout.GRD")));
    ASSERT_TRUE(g->Layouts().Add(QStringLiteral("Liste")));
    TDBGrid zweites;
    zweites.setLayoutFileName(g->LayoutFileName());
    zweites.setLayoutName(QStringLiteral("Liste"));
    ASSERT_TRUE(zweites.LoadLayout());
    EXPECT_TRUE(zweites.Columns(3).BreiteVonHand());
    EXPECT_DOUBLE_EQ(zweites.Columns(3).Width(), PixelZuTwipsX(gezogen));
    EXPECT_FALSE(zweites.Columns(1).BreiteVonHand());
    // A width the program sets again is its own again.
    g->Columns(3).setWidth(1500);
    EXPECT_FALSE(g->Columns(3).BreiteVonHand());
}

// Where the spare width goes without a text column, and what stays as set.
TEST_F(GridBreiten, RestbreiteUndFesteSpalten) {
    struct Fall {
        const char* name;
        bool letzteFuellt;
        bool entwurf;
    };
    const Fall faelle[] = {{"Text nimmt den Rest", false, false},
                           {"letzte Spalte füllt", true, false},
                           {"Tabellenentwurf", false, true}};
    // A helper column set to almost nothing stays so.
    g->Columns(5).setWidth(90);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        g->Splits()(0).ExtendRightColumn = f.letzteFuellt;
        g->Splits().Anwenden();
        g->setDesignModus(f.entwurf);
        zeigen(1000);
        const int letzte = kopf()->logicalIndex(kopf()->count() - 1);
        ASSERT_EQ(letzte, 5);
        if (f.entwurf) {
            // The designer shows the widths the user sets there.
            for (int c = 0; c < 6; ++c) EXPECT_EQ(px(c), gesetzt(c)) << c;
            continue;
        }
        EXPECT_EQ(summe(), sichtbar());
        nichtsAbgeschnitten();
        if (f.letzteFuellt) {
            EXPECT_GT(px(5), gesetzt(5));
            EXPECT_LT(px(3), 400);
        } else {
            EXPECT_EQ(px(5), gesetzt(5));
            EXPECT_GT(px(3), 400);
        }
    }
}
