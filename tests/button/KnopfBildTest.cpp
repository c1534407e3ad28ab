// The sheet of all styles in every look, written as a picture, and the
// window shapes of the styles.

#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "KnopfUmgebung.h"

using namespace knopftest;

namespace {

using B = QXXPButton;

// The row number of each style is also its first index into knopf, and the checks below use the
// literals 0, 1, 2, 8, 9 and 11 for it. A new style therefore goes at the end; inserted earlier,
// it would shift those checks onto other styles.
struct Stil {
    B::ButtonTypes typ;
    const char* name;
};
const Stil stile[] = {
    {B::Windows16Bit, "Windows 16-bit"}, {B::Windows32Bit, "Windows 32-bit"}, {B::WindowsXP, "Windows XP"},
    {B::Mac, "Mac"},                     {B::JavaMetal, "Java metal"},        {B::Netscape6, "Netscape 6"},
    {B::SimpleFlat, "Simple Flat"},      {B::FlatHighlight, "Flat Highlight"}, {B::OfficeXP, "Office XP"},
    {B::Transparent, "Transparent"},     {B::Hover3D, "3D Hover"},            {B::OvalFlat, "Oval Flat"},
    {B::KDE2, "KDE 2"},
};
// aussehenAnzahl stays last so that it equals the number of looks, and aussehenNamen must keep the
// same order because both are indexed together.
enum Aussehen { oben, heiss, unten, gesperrt, fokus, standard, aussehenAnzahl };
const char* const aussehenNamen[] = {"oben", "heiß", "gedrückt", "gesperrt", "Fokus", "Standard"};

constexpr int W = 120, H = 32;

}  // namespace

// Builds one button per style and look, brings the looks about through properties or events, saves
// the sheet, then probes single pixels. Each probe is relative to its button's own picture, so
// moving the grid does not disturb them, while changing W or H does.
TEST(KnopfBild, AlleStileInAllenZustaenden) {
    testApp();
    QWidget blatt;
    blatt.setWindowTitle(QStringLiteral("Plessor - alle Stile"));
    const int links = 110, spalte = W + 10, zeile = H + 8, kopf = 24;
    // With 13 styles and 6 looks this gives 110 + 6 * 130 + 10 = 900 by 24 + 13 * 40 + 10 = 554
    // pixels.
    blatt.resize(links + aussehenAnzahl * spalte + 10, kopf + int(std::size(stile)) * zeile + 10);
    for (int a = 0; a < aussehenAnzahl; ++a) {
        auto* l = new QLabel(QString::fromUtf8(aussehenNamen[a]), &blatt);
        l->setGeometry(links + a * spalte, 4, W, 18);
        l->setAlignment(Qt::AlignCenter);
    }
    // Plain pointers are enough here: each button has blatt as its parent and is deleted with it.
    B* knopf[std::size(stile)][aussehenAnzahl];
    for (size_t s = 0; s < std::size(stile); ++s) {
        auto* l = new QLabel(QString::fromUtf8(stile[s].name), &blatt);
        l->setGeometry(6, kopf + int(s) * zeile, links - 10, H);
        for (int a = 0; a < aussehenAnzahl; ++a) {
            B* b = new B(&blatt);
            b->setButtonType(stile[s].typ);
            b->setCaption(QStringLiteral("&Speichern"));
            b->setGeometry(links + a * spalte, kopf + int(s) * zeile, W, H);
            // Disabled and default are properties and can be set before showing; hot, pressed and
            // focused need events and follow once the window is exposed.
            if (a == gesperrt) b->setEnabled(false);
            if (a == standard) b->setDefault(true);
            b->setFocusPolicy(Qt::NoFocus);  // the focused look comes from the focus event below
            knopf[s][a] = b;
        }
    }
    blatt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blatt));
    // The looks that need input, given to every button at once.
    for (size_t s = 0; s < std::size(stile); ++s) {
        // The events go straight to each button, so several can be hot, pressed or focused at
        // once, which a real pointer and keyboard focus would not allow. The point (60, 16) is the
        // middle of a 120 by 32 button.
        QEnterEvent rein(QPointF(60, 16), QPointF(60, 16), QPointF(60, 16));
        QApplication::sendEvent(knopf[s][heiss], &rein);
        QMouseEvent druck(QEvent::MouseButtonPress, QPointF(60, 16), QPointF(60, 16), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(knopf[s][unten], &druck);
        QFocusEvent fokusEin(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(knopf[s][fokus], &fokusEin);
    }
    QApplication::processEvents();
    const QImage sheet = blatt.grab().toImage();
    EXPECT_TRUE(sheet.save(QStringLiteral(TALDRIN_BINARY_DIR "/knoepfe.png")));
    if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
        sheet.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/knoepfe.png"));

    // One colour set serves for all buttons, as none of them changes its scheme or colours in this
    // test.
    const B::Farbsatz& f = knopf[0][oben]->Palette();
    const int32_t text = f.TextColor;
    for (size_t s = 0; s < std::size(stile); ++s) {
        for (int a = 0; a < aussehenAnzahl; ++a) {
            SCOPED_TRACE(std::string(stile[s].name) + " / " + aussehenNamen[a]);
            const B* b = knopf[s][a];
            ASSERT_EQ(b->Bild().size(), QSize(W, H));
            // Only the pressed button reports 2; hot, disabled, focused and default ones all count
            // as up and report 0.
            EXPECT_EQ(b->DrawnState(), a == unten ? 2 : 0);
            // The caption is there in the text colour wherever the look draws it so.
            if (a != unten && a != gesperrt) {
                // Searched with the default tolerance of 48 per channel, because smoothed glyph
                // edges need not hit the text colour exactly.
                EXPECT_TRUE(hatFarbe(b->Bild(), b->TextRect(), text));
            }
        }
    }

    // "Windows XP" is drawn on a lightened face: a face of (192, 192, 192) becomes (240, 240,
    // 240), since the blue share is 192 * 48 / 192 = 48.
    const int xp = 2;
    const int32_t xpFlaeche = schattiert(f.FaceColor, 48, true);
    for (int a : {oben, heiss, unten, fokus, standard}) {
        SCOPED_TRACE(aussehenNamen[a]);
        const QImage& bild = knopf[xp][a]->Bild();
        // Points are taken in opposite pairs: (5, 0) with (114, 31) and (1, 1) with (118, 30), so
        // a frame drawn short on the right or at the bottom is noticed.
        EXPECT_EQ(pixel(bild, 5, 0), rgb(0, 60, 115));
        EXPECT_EQ(pixel(bild, W - 6, H - 1), rgb(0, 60, 115));
        EXPECT_EQ(pixel(bild, 1, 1), rgb(16, 77, 123));
        EXPECT_EQ(pixel(bild, W - 2, H - 2), rgb(16, 77, 123));
    }
    // Column 1 at half height lies just inside the frame. Hot has a colour of its own there, focus
    // and default share one, and the plain look shows only the face darkened by 5.
    EXPECT_EQ(pixel(knopf[xp][heiss]->Bild(), 1, H / 2), rgb(255, 178, 49));
    EXPECT_EQ(pixel(knopf[xp][fokus]->Bild(), 1, H / 2), rgb(140, 174, 231));
    EXPECT_EQ(pixel(knopf[xp][standard]->Bild(), 1, H / 2), rgb(140, 174, 231));
    EXPECT_EQ(pixel(knopf[xp][oben]->Bild(), 1, H / 2), schattiert(xpFlaeche, -5, true));
    // The gradient: light at the top when up, at the bottom when down.
    EXPECT_GT(helligkeit(knopf[xp][oben]->Bild(), 8, 4), helligkeit(knopf[xp][oben]->Bild(), 8, H - 5));
    EXPECT_LT(helligkeit(knopf[xp][unten]->Bild(), 8, 4), helligkeit(knopf[xp][unten]->Bild(), 8, H - 5));
    EXPECT_EQ(pixel(knopf[xp][gesperrt]->Bild(), 5, 0), schattiert(xpFlaeche, -84, true));
    EXPECT_EQ(pixel(knopf[xp][gesperrt]->Bild(), 1, 1), schattiert(xpFlaeche, -72, true));
    // The tolerance is halved to 24 so that the match stays closer to the grey of the disabled
    // caption.
    EXPECT_TRUE(hatFarbe(knopf[xp][gesperrt]->Bild(), knopf[xp][gesperrt]->TextRect(),
                         schattiert(xpFlaeche, -104, true), 24));

    // "Office XP": no frame while up and not hot; the selection frame when hot.
    const int office = 8;
    EXPECT_EQ(pixel(knopf[office][oben]->Bild(), 5, 0), f.FaceColor);
    EXPECT_EQ(pixel(knopf[office][oben]->Bild(), 0, H / 2), f.FaceColor);
    EXPECT_EQ(pixel(knopf[office][heiss]->Bild(), 5, 0), f.SelectColor);
    // The point (5, 5) lies inside the frame and checks the fill of the hot face, not its edge.
    EXPECT_EQ(pixel(knopf[office][heiss]->Bild(), 5, 5), f.SelectLightColor);

    // "Oval Flat": the outline in the shadow when hot, none when disabled.
    const int oval = 11;
    // The top middle pixel is where the oval touches the upper edge; the corners would lie outside
    // its shape.
    EXPECT_EQ(pixel(knopf[oval][heiss]->Bild(), W / 2, 0), f.ShadowColor);
    EXPECT_EQ(pixel(knopf[oval][unten]->Bild(), W / 2, 0), f.DarkShadowColor);
    EXPECT_EQ(pixel(knopf[oval][gesperrt]->Bild(), W / 2, 0), f.FaceColor);
    EXPECT_EQ(pixel(knopf[oval][gesperrt]->Bild(), W / 2, 1), f.FaceColor);

    // "Windows 32-bit" focused but not the default button: no dotted rectangle.
    EXPECT_EQ(knopf[1][fokus]->Bild(), knopf[1][oben]->Bild());
    // The counterpart to the check before: the same focus event does change the picture of
    // "Windows 16-bit", so equal pictures there are not due to focus never being drawn.
    EXPECT_NE(knopf[0][fokus]->Bild(), knopf[0][oben]->Bild());
    // Disabled looks show no focus even with the focus.
    QFocusEvent fokusEin(QEvent::FocusIn, Qt::TabFocusReason);
    // The picture is kept from before the event, because the comparison needs the same button
    // without focus.
    const QImage vorher = knopf[0][gesperrt]->Bild();
    QApplication::sendEvent(knopf[0][gesperrt], &fokusEin);
    EXPECT_EQ(knopf[0][gesperrt]->Bild(), vorher);
    // "Transparent" leaves the container's pixels under its face.
    const QPoint ecke = knopf[9][oben]->mapTo(&blatt, QPoint(3, 3));
    // The button starts at x = 110, so the two points are x = 113 on its face and x = 107 in the
    // gap; the row's label ends at 105. Both must show the sheet's background.
    EXPECT_EQ(sheet.pixel(ecke), sheet.pixel(ecke - QPoint(6, 0)));
}

// Counts the pixels of an 80 by 24 button that its mask leaves out, then checks for one shape
// which pixels these are.
TEST(KnopfBild, FormDerStile) {
    testApp();
    struct Fall {
        B::ButtonTypes typ;
        int abgeschnitten;
    };
    // The 12 of "Windows XP" are three pixels at each of four corners, as the points tested at the
    // end show for two of them.
    const Fall faelle[] = {{B::WindowsXP, 12}, {B::Mac, 12}, {B::JavaMetal, 2},     {B::Windows16Bit, 4},
                           {B::KDE2, 4},       {B::Windows32Bit, 0}, {B::OfficeXP, 0}, {B::Transparent, 0}};
    QWidget fenster;
    fenster.resize(100, 40);
    fenster.show();
    for (const Fall& fall : faelle) {
        B b(&fenster);
        b.setButtonType(fall.typ);
        b.resize(80, 24);
        b.show();
        const QRegion form = b.mask();
        // Qt returns an empty region for a widget without a mask. Styles that cut nothing must
        // still set the full rectangle, otherwise the count would be all 1920 pixels instead of 0.
        ASSERT_FALSE(form.isEmpty()) << fall.typ;
        int weg = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x) weg += form.contains(QPoint(x, y)) ? 0 : 1;
        EXPECT_EQ(weg, fall.abgeschnitten) << fall.typ;
    }
    // No style is set here: the check relies on a new button starting with the "Windows XP" shape.
    B xp(&fenster);
    xp.resize(80, 24);
    xp.show();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(78, 23), QPoint(79, 22)})
        EXPECT_FALSE(xp.mask().contains(p)) << p.x() << "," << p.y();
    EXPECT_TRUE(xp.mask().contains(QPoint(1, 1)));
}

namespace {

// Stands in for the container and counts the presses that reach it instead of the button.
class Behaelter : public QWidget {
public:
    int gedrueckt = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++gedrueckt; }
};

}  // namespace

TEST(KnopfBild, OvalerKnopfLaesstDieEckenDemBehaelter) {
    testApp();
    Behaelter fenster;
    fenster.resize(120, 60);
    B* b = new B(&fenster);
    b->setButtonType(B::OvalFlat);
    b->setGeometry(20, 20, 60, 20);
    int klicks = 0;
    b->Click = [&] { ++klicks; };
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    // The click goes to the window, not to a widget, so that Qt picks the receiver and respects
    // the button's mask. In the button this point is (1, 1), inside its rectangle but outside the
    // oval.
    QTest::mouseClick(fenster.windowHandle(), Qt::LeftButton, {}, QPoint(21, 21));
    EXPECT_EQ(fenster.gedrueckt, 1);
    EXPECT_EQ(klicks, 0);
    QTest::mouseClick(fenster.windowHandle(), Qt::LeftButton, {}, QPoint(50, 30));
    // The centre of the button takes the click itself: the container's count stays at 1 from the
    // first click.
    EXPECT_EQ(fenster.gedrueckt, 1);
    EXPECT_EQ(klicks, 1);
}
