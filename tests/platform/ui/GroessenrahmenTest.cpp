/*
 * Checks a frame laid over a widget in the same container, from its placement and handles to its
 * mouse handling. The frame takes the widget's place and keeps its own position in twips, while
 * the screen geometry is in pixels. A mouse drag moves or sizes both together, whereas a move from
 * code shifts the frame alone until the widget is told to follow. The fixture builds container,
 * label and frame anew for each test and records the index handed to the two callbacks, so a test
 * can compare geometry and events after a drag. The last test does without the fixture and looks
 * at a right click reaching the parent.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "UiUmgebung.h"
#include "platform/ui/Groessenrahmen.h"
#include "platform/ui/Masse.h"

using namespace ui;

namespace {

// A container with one label under a frame of index 3.
class Rahmen : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        // Fixed at 15 twips per pixel, so the expected numbers do not depend on the screen's
        // resolution.
        TwipsProPixelFestlegen(15);
        halter = std::make_unique<QWidget>();
        QWidget& container = *halter;
        container.resize(400, 300);
        container.show();
        fenster = new QLabel(QStringLiteral("Feld"), &container);
        fenster->setGeometry(30, 40, 100, 20);
        fenster->show();
        rahmen = new Groessenrahmen(&container, 3);
        rahmen->GotFocus = [this](int i) { fokus.push_back(i); };
        rahmen->Resize = [this](int i) { groesse.push_back(i); };
        rahmen->setFenster(fenster);
        rahmen->show();
        container.activateWindow();
        // Qt delivers focus events only within the active window, so the focus checks need this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
        QApplication::processEvents();
    }
    void TearDown() override {
        // Deletes the label and the frame as children of the container. This happens while the two
        // lists still exist, because the frame's callbacks write to them and members declared
        // later are destroyed first.
        halter.reset();
        TwipsProPixelFestlegen(0);
    }

    // A drag with the left button from a point of the frame by a distance.
    void ziehen(QPoint von, QPoint um) {
        // Kept in global coordinates because the frame may move under the mouse. Each later point
        // is mapped back to the frame's position at that moment; a fixed local point would add the
        // frame's own movement to the distance.
        const QPoint start = rahmen->mapToGlobal(von);
        QTest::mousePress(rahmen, Qt::LeftButton, {}, von);
        QTest::mouseMove(rahmen, rahmen->mapFromGlobal(start + um / 2));
        QTest::mouseMove(rahmen, rahmen->mapFromGlobal(start + um));
        QTest::mouseRelease(rahmen, Qt::LeftButton, {}, rahmen->mapFromGlobal(start + um));
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> halter;
    QLabel* fenster = nullptr;
    Groessenrahmen* rahmen = nullptr;
    std::vector<int> fokus, groesse;
};

TEST_F(Rahmen, NimmtDenPlatzDesFenstersUndTwipsVomCode) {
    EXPECT_EQ(rahmen->geometry(), QRect(30, 40, 100, 20));
    // 30, 40, 100 and 20 pixels times 15.
    EXPECT_DOUBLE_EQ(rahmen->Left(), 450);
    EXPECT_DOUBLE_EQ(rahmen->Top(), 600);
    EXPECT_DOUBLE_EQ(rahmen->Width(), 1500);
    EXPECT_DOUBLE_EQ(rahmen->Height(), 300);

    // Twips that fall between pixels stay as given; only the screen rounds.
    rahmen->Move(1234, 567, 2000, 301);
    EXPECT_DOUBLE_EQ(rahmen->Left(), 1234);
    EXPECT_DOUBLE_EQ(rahmen->Top(), 567);
    EXPECT_DOUBLE_EQ(rahmen->Width(), 2000);
    EXPECT_DOUBLE_EQ(rahmen->Height(), 301);
    // 1234 / 15 = 82.27 gives 82, 567 / 15 = 37.8 gives 38, 2000 / 15 = 133.3 gives 133 and 301 /
    // 15 = 20.07 gives 20.
    EXPECT_EQ(rahmen->geometry(), QRect(82, 38, 133, 20));
    // Setting one value must not round the others: Top stays 567 and does not become 38 * 15 =
    // 570.
    rahmen->setLeft(1240);
    rahmen->setHeight(302);
    EXPECT_DOUBLE_EQ(rahmen->Left(), 1240);
    EXPECT_DOUBLE_EQ(rahmen->Top(), 567);
    EXPECT_DOUBLE_EQ(rahmen->Height(), 302);
    // From code only the frame moves, the window follows when asked; no event.
    EXPECT_EQ(fenster->geometry(), QRect(30, 40, 100, 20));
    rahmen->FensterAusrichten();
    EXPECT_EQ(fenster->geometry(), QRect(83, 38, 133, 20));
    EXPECT_TRUE(groesse.empty());

    // Placed by its container the frame takes the new place as its own.
    rahmen->setGeometry(10, 20, 30, 40);
    EXPECT_DOUBLE_EQ(rahmen->Left(), 150);
    EXPECT_DOUBLE_EQ(rahmen->Height(), 600);

    rahmen->setFenster(nullptr);
    EXPECT_EQ(rahmen->Fenster(), nullptr);
    EXPECT_DOUBLE_EQ(rahmen->Left(), 150);
}

// Handles count clockwise from the top left corner: odd numbers are corners, even ones edge
// middles. 0 is the inside and -1 a point outside; with a width of 100 the last column is 99, so x
// = 100 is already out.
TEST_F(Rahmen, AchtGriffeUndWoSieLiegen) {
    const int g = Groessenrahmen::Griffgroesse;
    struct Fall {
        int griff;
        QPoint punkt;
    };
    // The frame is 100 x 20.
    const std::vector<Fall> faelle = {
        {1, {0, 0}},        {2, {50, 1}},     {3, {99, 0}},  {4, {99, 10}}, {5, {99, 19}},
        {6, {50, 19}},      {7, {0, 19}},     {8, {1, 10}},  {0, {30, 10}}, {0, {70, 4}},
        {-1, {100, 10}},    {-1, {-1, 0}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(rahmen->GriffBei(f.punkt), f.griff) << f.punkt.x() << "," << f.punkt.y();
    for (int griff = 1; griff <= 8; ++griff) {
        const QRect r = rahmen->GriffRechteck(griff);
        EXPECT_EQ(r.size(), QSize(g, g)) << griff;
        EXPECT_TRUE(rahmen->rect().contains(r)) << griff;
    }
    // Each handle is drawn: its black edge, and the focus fills it.
    const QImage bild = rahmen->grab().toImage();
    for (int griff = 1; griff <= 8; ++griff) {
        const QRect r = rahmen->GriffRechteck(griff);
        // Samples the left edge halfway down the handle, then its centre, which is white as long
        // as the frame lacks the focus.
        EXPECT_EQ(bild.pixelColor(r.topLeft() + QPoint(0, g / 2)), QColor(Qt::black)) << griff;
        EXPECT_EQ(bild.pixelColor(r.center()), QColor(Qt::white)) << griff;
    }
    rahmen->setFocus();
    QApplication::processEvents();
    const QImage mitFokus = rahmen->grab().toImage();
    EXPECT_EQ(mitFokus.pixelColor(rahmen->GriffRechteck(5).center()), rahmen->palette().color(QPalette::Highlight));
}

TEST_F(Rahmen, ZiehenMitDerMausBewegtRahmenUndFensterZusammen) {
    struct Fall {
        const char* name;
        int griff;  // 0: inside
        QPoint um;
        QRect danach;
    };
    const QRect vorher(30, 40, 100, 20);
    const std::vector<Fall> faelle = {
        {"verschieben", 0, {20, 10}, QRect(50, 50, 100, 20)},
        {"unten rechts", 5, {15, 5}, QRect(30, 40, 115, 25)},
        {"oben links", 1, {-10, -10}, QRect(20, 30, 110, 30)},
        {"oben, nur senkrecht", 2, {25, -6}, QRect(30, 34, 100, 26)},
        {"rechts, nur waagrecht", 4, {-30, 9}, QRect(30, 40, 70, 20)},
        {"links über den rechten Rand hinaus", 8, {200, 0}, QRect(126, 40, 4, 20)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        rahmen->setGeometry(vorher);
        fenster->setGeometry(vorher);
        fokus.clear();
        groesse.clear();
        // Takes the focus away from the frame, which still holds it from the previous case;
        // otherwise the next press would bring no new GotFocus.
        halter->setFocus();
        QApplication::processEvents();
        const QPoint punkt = f.griff == 0 ? QPoint(40, 10) : rahmen->GriffRechteck(f.griff).center();
        ziehen(punkt, f.um);
        EXPECT_EQ(rahmen->geometry(), f.danach);
        EXPECT_EQ(fenster->geometry(), f.danach);
        EXPECT_DOUBLE_EQ(rahmen->Left(), f.danach.x() * 15.0);
        EXPECT_DOUBLE_EQ(rahmen->Width(), f.danach.width() * 15.0);
        EXPECT_EQ(fokus, std::vector<int>{3});
        // One report per drag, although the mouse moved in two steps.
        EXPECT_EQ(groesse, std::vector<int>{3});
    }
    // A click without a move changes nothing and reports no resize.
    groesse.clear();
    ziehen(QPoint(40, 10), QPoint(0, 0));
    EXPECT_TRUE(groesse.empty());
}

// The right button belongs to the container (its context menu).
class Aufnehmer : public QWidget {
public:
    int rechts = 0;

protected:
    // Counts a right press only if the child lets it through: Qt passes a mouse event on to the
    // parent when the widget under the mouse ignores it.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) ++rechts;
    }
};

TEST(GroessenrahmenMaus, RechteTasteGehtAnDenContainer) {
    testApp();
    Aufnehmer c;
    c.resize(200, 100);
    c.show();
    auto* r = new Groessenrahmen(&c, 1);
    r->setGeometry(10, 10, 80, 30);
    r->show();
    QApplication::processEvents();
    QTest::mouseClick(r, Qt::RightButton, {}, QPoint(40, 15));
    EXPECT_EQ(c.rechts, 1);
    EXPECT_EQ(r->geometry(), QRect(10, 10, 80, 30));
}

}  // namespace
