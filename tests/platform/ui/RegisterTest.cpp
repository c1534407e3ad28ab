/*
 * Drives the tab control and the elastic container with simulated clicks, keys and resizes. On the
 * tab control a click first asks BeforeClick, which can cancel, and a completed change is then
 * reported through Click. The container remembers a design size and scales its children, their
 * fonts and their captions from it. Testformular creates the controls, and the form is shown
 * before input is sent or geometry is read.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "EingabefeldTesthilfe.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Register.h"

using namespace ui;

TEST(Register, WechselAbbrechenUndGesperrteSeiten) {
    Testformular f;
    auto* r = f.neu<Register>();
    for (const char* t : {"&Allgemein", "&Konten", "&Drucken"}) r->TabHinzufuegen(new QLabel(QString::fromUtf8(t)), QString::fromUtf8(t));
    f.zeigen();
    std::vector<int> gefragt, gewechselt;
    // Captured by reference, so changing the flag later changes what the handler answers.
    bool abbrechen = true;
    // Receives the page being asked for, whereas Click below receives the page that was left.
    r->BeforeClick = [&](int neu, bool& cancel) {
        gefragt.push_back(neu);
        cancel = abbrechen;
    };
    r->Click = [&](int vorher) { gewechselt.push_back(vorher); };
    QTest::mouseClick(r->leiste(), Qt::LeftButton, {}, r->leiste()->tabRect(1).center());
    // The question was asked for page 1 and cancelled: no Click follows, and both the control and
    // its tab bar still stand on page 0.
    EXPECT_EQ(gefragt, std::vector<int>{1});
    EXPECT_TRUE(gewechselt.empty());
    EXPECT_EQ(r->Tab(), 0);
    EXPECT_EQ(r->leiste()->currentIndex(), 0);
    abbrechen = false;
    QTest::mouseClick(r->leiste(), Qt::LeftButton, {}, r->leiste()->tabRect(1).center());
    EXPECT_EQ(r->Tab(), 1);
    EXPECT_EQ(gewechselt, std::vector<int>{0});
    EXPECT_TRUE(r->Seite(1)->isVisible());
    // A disabled page cannot be chosen; from code no question is asked.
    r->setTabEnabled(2, false);
    QTest::mouseClick(r->leiste(), Qt::LeftButton, {}, r->leiste()->tabRect(2).center());
    EXPECT_EQ(r->Tab(), 1);
    r->setTabEnabled(2, true);
    abbrechen = true;
    // The handler would cancel now, yet the change from code goes through because it is not
    // consulted.
    r->setTab(2);
    EXPECT_EQ(r->Tab(), 2);
    // Only the two mouse clicks on page 1 were asked about; neither the disabled page nor setTab
    // added a question.
    EXPECT_EQ(gefragt.size(), 2u);
    // Click is still reported for a change made from code, with page 1 as the one that was left.
    EXPECT_EQ(gewechselt.back(), 1);
}

TEST(ElastischesFeld, KinderBehaltenIhrenAnteil) {
    Testformular f;
    auto* e = f.neu<ElastischesFeld>();
    f.zeigen();
    e->setMinimumSize(0, 0);
    // Taken out of the layout, which would otherwise set the geometry itself and override the
    // sizes given here.
    f.layout->removeWidget(e);
    e->setGeometry(0, 0, 200, 100);
    auto* links = new QLabel(QStringLiteral("Links"), e);
    links->setGeometry(10, 10, 80, 40);
    auto* rechts = new QLabel(QStringLiteral("Rechts"), e);
    QFont klein = rechts->font();
    klein.setPointSize(10);
    rechts->setFont(klein);
    // The rectangle holds shares of the container, not pixels: at 400 x 200 a half each way gives
    // (200, 100, 200, 100).
    e->Anordnen(rechts, QRectF(0.5, 0.5, 0.5, 0.5));
    // Takes the present 200 x 100 and the children's places as the base for scaling, so it has to
    // come before the first resize.
    e->EntwurfMerken();
    e->setSchriftSkalieren(true);
    int groessen = 0;
    e->Resize = [&] { ++groessen; };
    e->resize(400, 200);
    // Doubling the container doubles position and size: (10, 10, 80, 40) becomes (20, 20, 160,
    // 80), and the other label's 10 point font becomes 20.
    EXPECT_EQ(links->geometry(), QRect(20, 20, 160, 80));
    EXPECT_EQ(rechts->geometry(), QRect(200, 100, 200, 100));
    EXPECT_EQ(rechts->font().pointSize(), 20);
    EXPECT_EQ(groessen, 1);
    // Moved by the window: that is its place from then on.
    links->move(0, 0);
    e->resize(200, 100);
    // The new corner is kept while the size goes on scaling: the width returns from 160 to 80.
    EXPECT_EQ(links->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(links->width(), 80);
    e->setResizeChildren(false);
    e->resize(600, 300);
    EXPECT_EQ(links->width(), 80);

    e->setCaption(QStringLiteral("Zeile 1\r\nZeile 2\rZeile 3"));
    EXPECT_EQ(e->CaptionZeilen(), (QStringList{QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"), QStringLiteral("Zeile 3")}));
    // The last value, 140, is above the range and is held at 100; negative values are stored as
    // -1, as the check after this shows.
    for (int p : {-5, 0, 55, 100, 140}) e->setFloodPercent(p);
    EXPECT_EQ(e->FloodPercent(), 100);
    e->setFloodPercent(-5);
    EXPECT_EQ(e->FloodPercent(), -1);
}

// Child captions beside, above, right of and below their child, aligned
// within their cell; the marked letter moves the focus to the child.
TEST(ElastischesFeld, KindbeschriftungenJePositionUndAusrichtung) {
    Testformular f;
    auto* e = f.neu<ElastischesFeld>();
    f.zeigen();
    f.layout->removeWidget(e);
    e->setGeometry(0, 0, 400, 200);
    auto* kind = new QLineEdit(e);
    kind->setGeometry(150, 80, 100, 30);
    kind->show();
    // Without a caption there is no cell.
    EXPECT_TRUE(e->KindBeschriftungsRechteck(kind).isEmpty());
    e->setKindBeschriftung(kind, QStringLiteral("&Datum"));
    const QRect g = kind->geometry();
    // Position 0 is left of the child, 1 above, 2 right and 3 below. Beside the child the cell
    // takes over its top and height, above or below it its left edge and width.
    struct Fall {
        int16_t position;
        bool waagrecht;  // beside the child
    };
    for (const Fall& fall : {Fall{0, true}, Fall{1, false}, Fall{2, true}, Fall{3, false}}) {
        e->setBeschriftungPosition(fall.position);
        const QRect r = e->KindBeschriftungsRechteck(kind);
        ASSERT_FALSE(r.isEmpty()) << fall.position;
        if (fall.waagrecht) {
            EXPECT_EQ(r.top(), g.top());
            EXPECT_EQ(r.height(), g.height());
        } else {
            EXPECT_EQ(r.left(), g.left());
            EXPECT_EQ(r.width(), g.width());
        }
        switch (fall.position) {
        // QRect's right() and bottom() name the last pixel inside, so strict comparisons mean that
        // cell and child do not overlap.
        case 0: EXPECT_LT(r.right(), g.left()); break;
        case 1: EXPECT_LT(r.bottom(), g.top()); break;
        case 2: EXPECT_GT(r.left(), g.right()); break;
        default: EXPECT_GT(r.top(), g.bottom()); break;
        }
    }
    // Above the child: left-aligned text starts at the cell's left, right-aligned ends at its right.
    e->setBeschriftungPosition(1);
    const QRect zelle = e->KindBeschriftungsRechteck(kind);
    // Draws the container with the given alignment and returns the leftmost and rightmost column
    // in the cell that differs from the background.
    const auto tinte = [&](int16_t ausrichtung) {
        e->setBeschriftungAusrichtung(ausrichtung);
        const QImage bild = e->grab().toImage();
        // The limits start swapped so that the first differing pixel sets both of them.
        int links = zelle.right(), rechts = zelle.left();
        // The background is sampled two rows above the cell, where the caption's text cannot
        // reach.
        const QRgb grund = bild.pixel(zelle.left() + 1, zelle.top() - 2);
        for (int y = zelle.top(); y <= zelle.bottom(); ++y)
            for (int x = zelle.left(); x <= zelle.right(); ++x)
                if (bild.pixel(x, y) != grund) {
                    links = std::min(links, x);
                    rechts = std::max(rechts, x);
                }
        return std::pair{links, rechts};
    };
    const auto [l0, r0] = tinte(0);
    const auto [l6, r6] = tinte(6);
    EXPECT_LE(l0, zelle.left() + 4);
    EXPECT_GE(r6, zelle.right() - 4);
    // Both alignments could meet the edge checks if the text filled the cell; the shift of more
    // than 20 pixels shows that it really moved.
    EXPECT_GT(l6, l0 + 20);
    EXPECT_EQ(e->BeschriftungAusrichtung(), 6);
    // Values above the range are held at 7.
    e->setBeschriftungAusrichtung(12);
    EXPECT_EQ(e->BeschriftungAusrichtung(), 7);
    // Alt and the marked letter.
    auto* anderes = new QLineEdit(e);
    anderes->setGeometry(10, 10, 50, 20);
    anderes->show();
    f.fenster.activateWindow();
    anderes->setFocus();
    // The letter comes from the & in "&Datum"; the key goes to the other field, so the focus has
    // to travel.
    QTest::keyClick(anderes, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(kind->hasFocus());
    // With the fonts scaled the captions grow along.
    const int hoehe = e->KindBeschriftungsRechteck(kind).height();
    e->EntwurfMerken();
    e->setSchriftSkalieren(true);
    e->resize(800, 400);
    // The container doubles in size; asking for more than one and a half times the height leaves
    // room for font rounding.
    EXPECT_GT(e->KindBeschriftungsRechteck(kind).height(), hoehe * 3 / 2);
    e->setSchriftSkalieren(false);
    kind->hide();
    // A hidden child has no caption cell, although its caption is still set.
    EXPECT_TRUE(e->KindBeschriftungsRechteck(kind).isEmpty());
    e->setAutoSizeChildren(0);
    EXPECT_FALSE(e->ResizeChildren());
    e->setAutoSizeChildren(7);
    EXPECT_EQ(e->AutoSizeChildren(), 7);
}
