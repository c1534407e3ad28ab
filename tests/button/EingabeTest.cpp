// Mouse, keys, hover, access key and the paint gate, driven through the
// window as the user's input arrives.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTest>
#include <functional>

#include "KnopfUmgebung.h"

using namespace knopftest;
using B = QXXPButton;

namespace {

// Base classes are constructed before members, so testApp() runs before the QWidget member of the
// derived struct is built. Qt does not allow a widget without an application object.
struct MitAnwendung {
    MitAnwendung() { testApp(); }
};

// A window with one button at (40, 20), 120 x 32, whose events are logged.
struct Aufbau : MitAnwendung {
    QWidget fenster;
    // Both buttons are children of the window, which deletes them; the fixture must not.
    B* b;
    B* nachbar;
    QStringList log;
    int klicks = 0;

    Aufbau() {
        fenster.resize(240, 80);
        nachbar = new B(&fenster);
        nachbar->setGeometry(170, 20, 60, 32);
        b = new B(&fenster);
        b->setGeometry(40, 20, 120, 32);
        b->setCaption(QStringLiteral("&Weiter"));
        // Builds a handler that logs name, button, shift state and position. The position is
        // relative to the button: a click at (100, 36) in the window appears as "60 16", because
        // the button sits at (40, 20).
        auto maus = [this](const char* name) {
            return [this, name](int& knopf, int& shift, float& x, float& y) {
                log << QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(name)).arg(knopf).arg(shift).arg(int(x)).arg(int(y));
            };
        };
        b->MouseDown = maus("Down");
        b->MouseUp = maus("Up");
        b->Click = [this] { log << QStringLiteral("Click"); };
        b->MouseOver = [this] { log << QStringLiteral("Over"); };
        b->MOUSEOUT = [this] { log << QStringLiteral("Out"); };
        b->KeyDown = [this](int& k, int& s) { log << QStringLiteral("KeyDown %1 %2").arg(k).arg(s); };
        b->KeyUp = [this](int& k, int& s) { log << QStringLiteral("KeyUp %1 %2").arg(k).arg(s); };
        b->KeyPress = [this](int& k) { log << QStringLiteral("KeyPress %1").arg(k); };
        // Counts Qt's own signal apart from the Click handler, so that a test can check that the
        // two agree.
        QObject::connect(b, &QAbstractButton::clicked, b, [this] { ++klicks; });
        fenster.show();
        // These are EXPECT and not ASSERT because a fatal assertion returns from the function,
        // which a constructor does not permit.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenster));
        fenster.activateWindow();
        QApplication::setActiveWindow(&fenster);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&fenster));
        b->setFocus();
        // Puts the pointer at a known place outside the button. Clearing the log afterwards drops
        // whatever showing, focusing and this move have logged, so each test starts with an empty
        // list.
        QTest::mouseMove(w(), aussen);
        log.clear();
    }
    // Mouse events go to the native window and not to the button, so Qt itself finds the widget
    // under the pointer and produces enter and leave. Positions are therefore window coordinates.
    QWindow* w() { return fenster.windowHandle(); }
    const QPoint mitte{100, 36};
    const QPoint aussen{5, 5};
};

}  // namespace

// Runs each input sequence on a fresh window and compares the complete log, so an extra, missing
// or swapped event fails the case.
TEST(KnopfEingabe, Ereignisfolgen) {
    struct Fall {
        const char* name;
        std::function<void(Aufbau&)> vorher;
        std::function<void(Aufbau&)> tun;
        QStringList erwartet;
    };
    // The loop calls vorher for each case, and an empty std::function would throw, so cases
    // without preparation use this one.
    const std::function<void(Aufbau&)> nichts = [](Aufbau&) {};
    // Mouse cases begin with "Over" because the pointer starts outside. In the double click the
    // second press logs Down at 0 0 and is followed by Up, but not by a second Click.
    const Fall faelle[] = {
        {"Rechtsklick", nichts, [](Aufbau& a) { QTest::mouseClick(a.w(), Qt::RightButton, {}, a.mitte); },
         {"Over", "Down 2 0 60 16", "Up 2 0 60 16"}},
        {"Mittelklick", nichts, [](Aufbau& a) { QTest::mouseClick(a.w(), Qt::MiddleButton, {}, a.mitte); },
         {"Over", "Down 4 0 60 16", "Up 4 0 60 16"}},
        {"Umschalt und Klick", nichts,
         [](Aufbau& a) { QTest::mouseClick(a.w(), Qt::LeftButton, Qt::ShiftModifier, a.mitte); },
         {"Over", "Down 1 1 60 16", "Up 1 1 60 16", "Click"}},
        {"Doppelklick", nichts, [](Aufbau& a) { QTest::mouseDClick(a.w(), Qt::LeftButton, {}, a.mitte); },
         {"Over", "Down 1 0 60 16", "Up 1 0 60 16", "Click", "Down 1 0 0 0", "Up 1 0 60 16"}},
        {"Drücken, wegziehen, loslassen", nichts,
         [](Aufbau& a) {
             QTest::mouseMove(a.w(), a.mitte);
             QTest::mousePress(a.w(), Qt::LeftButton, {}, a.mitte);
             QTest::mouseMove(a.w(), a.aussen);
             // Releasing outside still reports Up to the button, at (5 - 40, 5 - 20) = (-35, -15),
             // but there is no Click.
             QTest::mouseRelease(a.w(), Qt::LeftButton, {}, a.aussen);
         },
         {"Over", "Down 1 0 60 16", "Out", "Up 1 0 -35 -15"}},
        {"Leertaste", nichts,
         [](Aufbau& a) { QTest::keyClick(a.b, Qt::Key_Space); }, {"KeyDown 32 0", "KeyPress 32", "KeyUp 32 0", "Click"}},
        {"Leertaste losgelassen nach anderer Taste", nichts,
         [](Aufbau& a) {
             QTest::keyPress(a.b, Qt::Key_Space);
             // Another key pressed while Space is held cancels the pending click, so the log ends
             // with "KeyUp 32 0". KeyDown reports the key as 65, KeyPress the character as 97.
             QTest::keyClick(a.b, Qt::Key_A);
             QTest::keyRelease(a.b, Qt::Key_Space);
         },
         {"KeyDown 32 0", "KeyPress 32", "KeyDown 65 0", "KeyPress 97", "KeyUp 65 0", "KeyUp 32 0"}},
        {"Zugriffstaste", nichts, [](Aufbau& a) { QTest::keyClick(&a.fenster, Qt::Key_W, Qt::AltModifier); },
         {"Click"}},
        {"Zugriffstaste gesperrt", [](Aufbau& a) { a.b->setEnabled(false); },
         [](Aufbau& a) { QTest::keyClick(&a.fenster, Qt::Key_W, Qt::AltModifier); }, {}},
        {"Value zweimal", nichts,
         [](Aufbau& a) {
             // Setting true a second time raises Click again, although the value does not change.
             a.b->setValue(true);
             a.b->setValue(true);
         },
         {"Click", "Click"}},
        {"VALUE geladen", nichts, [](Aufbau& a) { a.b->EigenschaftenLaden(QByteArray(R"({"VALUE": true})")); }, {}},
        {"Hover", nichts,
         [](Aufbau& a) {
             QTest::mouseMove(a.w(), a.mitte);
             // Moves within the button log nothing further: three positions inside and two outside
             // give one Over and one Out.
             QTest::mouseMove(a.w(), a.mitte + QPoint(5, 1));
             QTest::mouseMove(a.w(), a.mitte + QPoint(-5, 2));
             QTest::mouseMove(a.w(), a.aussen);
             QTest::mouseMove(a.w(), a.aussen + QPoint(1, 1));
         },
         {"Over", "Out"}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.vorher(a);
        fall.tun(a);
        EXPECT_EQ(a.log, fall.erwartet);
        // The clicked signal has to fire exactly as often as Click is logged, for example twice
        // for "Value zweimal" and not at all for a right click.
        EXPECT_EQ(a.klicks, int(fall.erwartet.count(QStringLiteral("Click"))));
        EXPECT_EQ(a.b->DrawnState(), 0);  // every sequence ends up
    }
}

TEST(KnopfEingabe, KippschalterUndLink) {
    Aufbau a;
    Linkfaenger faenger;
    // Sends https links to the catcher instead of a browser. Qt looks up the slot by its name at
    // run time, so renaming oeffnen means changing this string too.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &faenger, "oeffnen");
    a.b->setUrl(QStringLiteral("https://www.taldrin.example/hilfe"));
    a.b->setCheckBoxBehaviour(true);
    QTest::keyClick(a.b, Qt::Key_Space);
    EXPECT_TRUE(a.b->Value());
    EXPECT_EQ(a.b->DrawnState(), 2);  // stays down while on
    // Space has switched the value without opening the link. The double click below opens it, and
    // only once despite two presses.
    EXPECT_TRUE(faenger.geoeffnet.isEmpty());
    QTest::mouseDClick(a.w(), Qt::LeftButton, {}, a.mitte);
    EXPECT_FALSE(a.b->Value());  // a double click toggles once
    ASSERT_EQ(faenger.geoeffnet.size(), 1);
    EXPECT_EQ(faenger.geoeffnet[0], QUrl(QStringLiteral("https://www.taldrin.example/hilfe")));
    // The handler is registered for the whole process, so it is taken back for the tests that
    // follow.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// With two buttons the keys simply swap the focus between them: Right and Down lead to the
// neighbour, Up and Left back.
TEST(KnopfEingabe, PfeiltastenBewegenDenFokus) {
    Aufbau a;
    a.b->setFocus();
    QTest::keyClick(a.b, Qt::Key_Right);
    EXPECT_TRUE(a.nachbar->hasFocus());
    QTest::keyClick(a.nachbar, Qt::Key_Up);
    EXPECT_TRUE(a.b->hasFocus());
    QTest::keyClick(a.b, Qt::Key_Down);
    EXPECT_TRUE(a.nachbar->hasFocus());
    QTest::keyClick(a.nachbar, Qt::Key_Left);
    EXPECT_TRUE(a.b->hasFocus());
}

TEST(KnopfEingabe, Zugriffstasten) {
    testApp();
    struct Fall {
        const char* caption;
        char16_t taste;
    };
    // A 0 means no access key. Pairs of && are used up from the left as a literal ampersand: in
    // "&&&x" the first two form one and the third marks x. A lone & at the end marks nothing.
    const Fall faelle[] = {
        {"&Update herunterladen", u'u'}, {"&&Kunden bearbeiten", 0}, {"Müller && Söhne", 0},
        {"A && B &Cde", u'c'},           {"Ende&", 0},                 {"X", 0},
        {"&&a &&b &c", 0},               {"&Übernehmen", u'ü'},        {"&&&x", u'x'},
    };
    for (const Fall& f : faelle) {
        B b;
        b.setCaption(QString::fromUtf8(f.caption));
        EXPECT_EQ(b.Zugriffstaste(), QChar(f.taste)) << f.caption;
        // Qt's shortcut must agree with the parsed key: it is empty exactly when there is none.
        EXPECT_EQ(b.shortcut().isEmpty(), f.taste == 0) << f.caption;
    }
}

TEST(KnopfMalen, NurWennSichEtwasAendert) {
    Aufbau a;
    QTest::mouseMove(a.w(), a.mitte);
    // The first move into the button may repaint it, so the count is taken afterwards. The five
    // moves that follow stay inside and must not add to it.
    const int nachHover = a.b->Malvorgaenge();
    for (int i = 1; i <= 5; ++i) QTest::mouseMove(a.w(), a.mitte + QPoint(i, i % 3));
    EXPECT_EQ(a.b->Malvorgaenge(), nachHover);

    a.b->DisableRefresh();
    a.b->setCaption(QStringLiteral("Ende"));
    a.b->setBackColor(rgb(1, 2, 3));
    a.b->setButtonType(B::Mac);
    a.b->setSoftBevel(true);
    a.b->setFontBold(true);
    EXPECT_EQ(a.b->Malvorgaenge(), nachHover);
    // The five changes above were held back and now cost a single paint. No events are processed
    // before the count is read, so Refresh() has to paint before it returns.
    a.b->Refresh();
    EXPECT_EQ(a.b->Malvorgaenge(), nachHover + 1);
    EXPECT_EQ(pixel(a.b->Bild(), 0, 0), a.b->Palette().DarkShadowColor);  // the Mac frame

    // A "Custom" button keeps its colours when the container's change.
    B* eigen = new B(&a.fenster);
    eigen->setGeometry(0, 60, 40, 20);
    eigen->setColorScheme(B::Custom);
    // A child added to a window that is already visible stays hidden until shown. The counts are
    // read after this, so the first paint does not distort them.
    eigen->show();
    const int eigenVorher = eigen->Malvorgaenge();
    const int vorher = a.nachbar->Malvorgaenge();
    QPalette p = a.fenster.palette();
    p.setColor(QPalette::Button, QColor(200, 10, 10));
    // Qt passes the window's palette on to its children. The neighbour, which has no custom
    // scheme, must repaint exactly once.
    a.fenster.setPalette(p);
    EXPECT_EQ(eigen->Malvorgaenge(), eigenVorher);
    EXPECT_EQ(a.nachbar->Malvorgaenge(), vorher + 1);
}

TEST(KnopfMalen, HoeheNullMaltNie) {
    testApp();
    QWidget fenster;
    fenster.resize(200, 60);
    B* b = new B(&fenster);
    b->setGeometry(0, 0, 120, 0);
    fenster.show();
    // The window has to be on screen first, so that the count of 0 below is due to the height and
    // not to a hidden window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    b->setCaption(QStringLiteral("Neu"));
    b->Refresh();
    EXPECT_EQ(b->Malvorgaenge(), 0);
    // Gaining a height brings the first paint, and just one, although the caption was changed and
    // Refresh() called before.
    b->resize(120, 30);
    EXPECT_EQ(b->Malvorgaenge(), 1);
    // Before the first showing nothing paints either.
    B versteckt;
    versteckt.setCaption(QStringLiteral("Neu"));
    versteckt.setBackColor(0);
    EXPECT_EQ(versteckt.Malvorgaenge(), 0);
}

TEST(KnopfMalen, EigeneFarbenUndWeicheKanten) {
    Aufbau a;
    a.b->setButtonType(B::SimpleFlat);
    a.b->setColorScheme(B::Custom);
    a.b->setBackColor(rgb(200, 0, 0));
    a.b->setBackOver(rgb(0, 200, 0));
    QTest::mouseMove(a.w(), a.mitte);
    ASSERT_TRUE(a.b->MouseIsOver());
    // The hot face and its edges come from BackOver; BackColor keeps its own.
    EXPECT_EQ(pixel(a.b->Bild(), 10, 10), rgb(0, 200, 0));
    // The point (0, 10) lies on the left edge, (10, 10) on the face. The edge must be shaded from
    // the hover colour, not from BackColor.
    EXPECT_EQ(pixel(a.b->Bild(), 0, 10), schattiert(rgb(0, 200, 0), 47));
    EXPECT_EQ(a.b->BackColor(), rgb(200, 0, 0));
    EXPECT_EQ(a.b->Palette().FaceColor, rgb(200, 0, 0));
    QTest::mouseMove(a.w(), a.aussen);
    EXPECT_EQ(pixel(a.b->Bild(), 10, 10), rgb(200, 0, 0));

    // Soft edges halve the shading; the fixed ring colours of "Windows XP" stay.
    a.b->setButtonType(B::WindowsXP);
    a.b->setColorScheme(B::UseWindows);
    a.b->setSoftBevel(true);
    a.nachbar->setFocus();  // no blue ring over the edges
    const int32_t xp = a.b->Palette().XPFaceColor;
    // The face of this style is itself a shade of FaceColor, so the edge check below starts from
    // xp. Both pass true to schattiert for the soft variant, which the hard edge above leaves out.
    EXPECT_EQ(xp, schattiert(a.b->Palette().FaceColor, 24, true));
    EXPECT_EQ(pixel(a.b->Bild(), 5, 0), rgb(0, 60, 115));
    EXPECT_EQ(pixel(a.b->Bild(), 1, 10), schattiert(xp, -2, true));
    // A toggled button stays down while hot and after the release.
    a.b->setCheckBoxBehaviour(true);
    QTest::mouseClick(a.w(), Qt::LeftButton, {}, a.mitte);
    EXPECT_TRUE(a.b->Value());
    EXPECT_EQ(a.b->DrawnState(), 2);
    QTest::mouseMove(a.w(), a.mitte + QPoint(3, 0));
    EXPECT_EQ(a.b->DrawnState(), 2);
}
