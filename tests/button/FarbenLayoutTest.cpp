// The colour operations, the colour set of each scheme, the layout of
// caption and picture, and the pixel work on pictures.

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include "KnopfUmgebung.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Mauszeiger.h"

using namespace knopftest;
using B = QXXPButton;

TEST(KnopfFarben, SchattierenUndAufhellen) {
    testApp();
    B b;
    struct Fall {
        int32_t farbe;
        int menge;
        bool proportional;
        int32_t ergebnis;
    };
    const Fall faelle[] = {
        {rgb(255, 255, 255), 47, false, rgb(255, 255, 255)},  // capped
        {rgb(10, 10, 10), -64, false, 0},                      // floored
        {rgb(12, 34, 56), 0, false, rgb(12, 34, 56)},
        {rgb(255, 255, 255), -104, true, rgb(151, 151, 117)},  // blue in proportion
        {rgb(0, 0, 0), 48, true, rgb(48, 48, 0)},              // no blue stays no blue
        {rgb(192, 192, 192), -64, false, rgb(128, 128, 128)},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(b.ShadeColor(f.farbe, f.menge, f.proportional), f.ergebnis) << f.farbe << " " << f.menge;
    // Soft bevel halves every amount, truncated toward zero.
    b.setSoftBevel(true);
    EXPECT_EQ(b.ShadeColor(rgb(100, 100, 100), 31), rgb(115, 115, 115));
    EXPECT_EQ(b.ShadeColor(rgb(100, 100, 100), -5), rgb(98, 98, 98));
    EXPECT_EQ(B::TintColor(rgb(0, 0, 128), 176), rgb(176, 176, 215));
    EXPECT_EQ(B::TintColor(rgb(1, 2, 3), 0), rgb(1, 2, 3));
    EXPECT_EQ(B::TintColor(rgb(1, 2, 3), 255), rgb(255, 255, 255));
}

TEST(KnopfFarben, FarbsatzJeSchema) {
    testApp();
    const QPalette p = QGuiApplication::palette();
    auto vb = [](const QColor& c) { return rgb(c.red(), c.green(), c.blue()); };
    QWidget behaelter;
    QPalette eigene = behaelter.palette();
    eigene.setColor(QPalette::Window, QColor(10, 120, 200));
    eigene.setColor(QPalette::WindowText, QColor(250, 250, 0));
    behaelter.setPalette(eigene);
    B b(&behaelter);
    behaelter.show();  // the colour set is computed when the button is shown

    const B::Farbsatz& f = b.Palette();
    EXPECT_EQ(f.FaceColor, vb(p.color(QPalette::Button)));
    EXPECT_EQ(f.ShadowColor, vb(p.color(QPalette::Mid)));
    EXPECT_EQ(f.LightColor, vb(p.color(QPalette::Midlight)));
    EXPECT_EQ(f.HighlightColor, vb(p.color(QPalette::Light)));
    EXPECT_EQ(f.DarkShadowColor, vb(p.color(QPalette::Shadow)));
    EXPECT_EQ(f.TextColor, vb(p.color(QPalette::ButtonText)));
    EXPECT_EQ(f.TextOverColor, f.TextColor);
    EXPECT_EQ(f.SelectColor, vb(p.color(QPalette::Highlight)));
    EXPECT_EQ(f.SelectLightColor, B::TintColor(f.SelectColor, 176));
    EXPECT_EQ(f.XPFaceColor, schattiert(f.FaceColor, 48, true));
    EXPECT_EQ(f.MaskRGB, rgb(255, 255, 255));
    // A newly placed button: white with blue hover text, the system's text colour.
    EXPECT_EQ(b.BackColor(), rgb(255, 255, 255));
    EXPECT_EQ(b.BackOver(), rgb(255, 255, 255));
    EXPECT_EQ(b.ForeOver(), rgb(0, 0, 255));
    EXPECT_EQ(b.ForeColor(), f.TextColor);

    b.setBackColor(rgb(200, 100, 50));
    b.setForeColor(rgb(1, 2, 3));
    b.setForeOver(rgb(4, 5, 6));
    b.setColorScheme(B::Custom);
    EXPECT_EQ(f.FaceColor, rgb(200, 100, 50));
    EXPECT_EQ(f.ShadowColor, rgb(136, 36, 0));
    EXPECT_EQ(f.LightColor, rgb(231, 131, 81));
    EXPECT_EQ(f.HighlightColor, rgb(247, 147, 97));
    EXPECT_EQ(f.DarkShadowColor, rgb(8, 0, 0));
    EXPECT_EQ(f.SelectColor, rgb(72, 0, 0));
    EXPECT_EQ(f.SelectLightColor, f.FaceColor);
    EXPECT_EQ(f.TextColor, rgb(1, 2, 3));
    EXPECT_EQ(f.TextOverColor, rgb(4, 5, 6));
    b.setSoftBevel(true);
    EXPECT_EQ(f.ShadowColor, schattiert(f.FaceColor, -32));
    EXPECT_EQ(f.XPFaceColor, schattiert(f.FaceColor, 24, true));
    b.setSoftBevel(false);

    b.setColorScheme(B::ForceStandard);
    EXPECT_EQ(f.FaceColor, rgb(192, 192, 192));
    EXPECT_EQ(f.ShadowColor, rgb(128, 128, 128));
    EXPECT_EQ(f.LightColor, rgb(223, 223, 223));
    EXPECT_EQ(f.DarkShadowColor, 0);
    EXPECT_EQ(f.SelectColor, rgb(0, 0, 128));
    EXPECT_EQ(f.SelectLightColor, rgb(173, 173, 209));
    EXPECT_EQ(f.TextColor, 0);

    b.setColorScheme(B::UseContainer);
    EXPECT_EQ(f.FaceColor, rgb(10, 120, 200));
    EXPECT_EQ(f.TextColor, rgb(250, 250, 0));
    EXPECT_EQ(f.TextOverColor, f.TextColor);
    EXPECT_EQ(f.ShadowColor, schattiert(f.FaceColor, -64));
    EXPECT_EQ(f.SelectColor, vb(p.color(QPalette::Highlight)));

    // An unknown scheme works as "Use Windows"; a system colour as mask is its value.
    b.setColorScheme(static_cast<B::ColorTypes>(9));
    EXPECT_EQ(f.FaceColor, vb(p.color(QPalette::Button)));
    b.setMaskColor(int32_t(0x8000000Fu));
    EXPECT_EQ(f.MaskRGB, vb(p.color(QPalette::Button)));
    EXPECT_EQ(b.TranslateColor(int32_t(0x80000063u)), 0);  // no such system colour
}

TEST(KnopfLayout, BeschriftungUndBild) {
    testApp();
    QWidget fenster;
    fenster.resize(300, 100);
    B b(&fenster);
    b.setGeometry(0, 0, 100, 40);
    fenster.show();
    QImage bild(32, 32, QImage::Format_RGB32);
    bild.fill(QColor(255, 0, 0));
    b.setPictureNormal(bild);
    b.setPicturePosition(B::cbRight);
    b.setCaption(QStringLiteral("Daten sichern und beenden"));
    // The working rectangle reaches from 1 to 66: the caption wraps at 65 pixels.
    EXPECT_LE(b.TextWidth(), 65);
    EXPECT_GT(b.TextHeight(), QFontMetrics(b.font()).height());
    EXPECT_EQ(b.PicX(), b.TextRect().right + 4);
    EXPECT_EQ(b.PicY(), (40 - 32) / 2);
    EXPECT_EQ(b.TextRectDown().left, b.TextRect().left + 1);

    b.setPicturePosition(B::cbLeft);
    EXPECT_EQ(b.PicX(), b.TextRect().left - 32 - 4);
    b.setPicturePosition(B::cbTop);
    EXPECT_EQ(b.PicY(), b.TextRect().top - 32 - 2);
    // A blank caption centres the picture.
    b.setPicturePosition(B::cbLeft);
    b.setCaption(QStringLiteral("   "));
    EXPECT_EQ(b.PicX(), 34);
    EXPECT_EQ(b.PicY(), 4);
    // A picture wider than the button lies left of it.
    QImage breit(150, 10, QImage::Format_RGB32);
    breit.fill(Qt::blue);
    b.setPictureNormal(breit);
    EXPECT_EQ(b.PicX(), -25);
    EXPECT_EQ(b.PicY(), 15);
    // An unknown position leaves the caption where it was.
    b.setCaption(QStringLiteral("OK"));
    const B::Rechteck vorher = b.TextRect();
    b.setPicturePosition(static_cast<B::PicPositions>(7));
    EXPECT_EQ(b.TextRect().left, vorher.left);
    EXPECT_EQ(b.TextRect().top, vorher.top);
}

namespace {

// A button that shows a picture on a plain face without edges over it.
struct MitAnwendung {
    MitAnwendung() { testApp(); }
};

struct Bildknopf : MitAnwendung {
    QWidget fenster;
    B* b;
    Bildknopf() {
        fenster.resize(200, 80);
        b = new B(&fenster);
        b->setButtonType(B::Windows32Bit);
        b->setGeometry(10, 10, 120, 40);
        b->setCaption(QString());
        fenster.show();
    }
    QColor bei(int i, int j, int versatz = 0) const {
        return b->Bild().pixelColor(b->PicX() + i + versatz, b->PicY() + j + versatz);
    }
};

}  // namespace

TEST(KnopfBilder, PixelDerBilder) {
    testApp();
    {
        // 15 pixels wide: each row lies where it belongs.
        Bildknopf k;
        QImage bild(15, 9, QImage::Format_RGB888);
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 15; ++i) bild.setPixelColor(i, j, QColor(i * 16, j * 25, 100));
        k.b->setPictureNormal(bild);
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 15; ++i) ASSERT_EQ(k.bei(i, j), QColor(i * 16, j * 25, 100)) << i << "," << j;
    }
    {
        // The mask colour exactly is transparent, one unit off is drawn.
        Bildknopf k;
        k.b->setMaskColor(rgb(10, 20, 30));
        QImage bild(2, 1, QImage::Format_RGB32);
        bild.setPixelColor(0, 0, QColor(10, 20, 30));
        bild.setPixelColor(1, 0, QColor(10, 20, 31));
        k.b->setPictureNormal(bild);
        const int32_t flaeche = k.b->Palette().FaceColor;
        EXPECT_EQ(pixel(k.b->Bild(), k.b->PicX(), k.b->PicY()), flaeche);
        EXPECT_EQ(pixel(k.b->Bild(), k.b->PicX() + 1, k.b->PicY()), rgb(10, 20, 31));
        // Without the mask colour the bitmap is drawn whole.
        k.b->setUseMaskColor(false);
        EXPECT_EQ(pixel(k.b->Bild(), k.b->PicX(), k.b->PicY()), rgb(10, 20, 30));
    }
    {
        // An icon's transparent area shows the mask colour when the mask is off.
        Bildknopf k;
        QImage symbol(4, 4, QImage::Format_ARGB32);
        symbol.fill(Qt::transparent);
        symbol.setPixelColor(1, 1, QColor(0, 128, 0));
        k.b->setPictureNormal(symbol);
        EXPECT_EQ(k.bei(0, 0), QColor::fromRgb(k.b->Bild().pixel(2, 2)));  // the face
        EXPECT_EQ(k.bei(1, 1), QColor(0, 128, 0));
        k.b->setUseMaskColor(false);
        EXPECT_EQ(k.bei(0, 0), QColor(255, 255, 255));
    }
    {
        // Silhouettes of the disabled look: a white picture leaves none, a black one its shape.
        Bildknopf k;
        k.b->setButtonType(B::SimpleFlat);
        k.b->setMaskColor(rgb(255, 0, 255));
        k.b->setEnabled(false);
        const B::Farbsatz& f = k.b->Palette();
        QImage weiss(6, 6, QImage::Format_RGB32);
        weiss.fill(Qt::white);
        k.b->setPictureNormal(weiss);
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 7; ++i) ASSERT_EQ(pixel(k.b->Bild(), k.b->PicX() + i, k.b->PicY() + j), f.FaceColor);
        QImage schwarz(6, 6, QImage::Format_RGB32);
        schwarz.fill(Qt::black);
        k.b->setPictureNormal(schwarz);
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i) ASSERT_EQ(pixel(k.b->Bild(), k.b->PicX() + i, k.b->PicY() + j), f.ShadowColor);
        EXPECT_EQ(pixel(k.b->Bild(), k.b->PicX() + 6, k.b->PicY() + 6), f.HighlightColor);
    }
    {
        // Grey only in the plain up look; hot and pressed show the colours.
        Bildknopf k;
        QImage rot(4, 4, QImage::Format_RGB32);
        rot.fill(QColor(255, 0, 0));
        k.b->setPictureNormal(rot);
        k.b->setUseGreyscale(true);
        EXPECT_EQ(k.bei(1, 1), QColor(76, 76, 76));
        QEnterEvent rein(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(k.b, &rein);
        EXPECT_EQ(k.bei(1, 1), QColor(255, 0, 0));
        QMouseEvent druck(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(k.b, &druck);
        EXPECT_EQ(k.bei(0, 0, 2), QColor(255, 0, 0));  // moved by 2 pixels
        EXPECT_NE(k.bei(0, 0, 0), QColor(255, 0, 0));
        // Disabled "Windows XP": grey, one pixel right and down.
        k.b->setButtonType(B::WindowsXP);
        k.b->setEnabled(false);
        EXPECT_EQ(k.bei(0, 0, 1), QColor(76, 76, 76));
    }
}

TEST(KnopfBilder, BilderUndZeigerAusDateien) {
    testApp();
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    QImage symbol(16, 16, QImage::Format_ARGB32);
    symbol.fill(Qt::transparent);
    symbol.setPixelColor(8, 8, QColor(0, 0, 255));
    const QString ico = ordner.filePath(QStringLiteral("Hand.ico"));
    ASSERT_TRUE(symbol.save(ico, "ICO"));
    QImage bitmap(15, 7, QImage::Format_RGB32);
    bitmap.fill(QColor(0, 128, 0));
    const QString bmp = ordner.filePath(QStringLiteral("Konten.bmp"));
    ASSERT_TRUE(bitmap.save(bmp, "BMP"));

    B b;
    b.setPictureNormal(ui::BildLaden(ico));
    EXPECT_EQ(b.PicWidth(), 16);
    EXPECT_TRUE(b.PictureNormal().hasAlphaChannel());  // an icon
    b.setPictureNormal(ui::BildLaden(bmp));
    EXPECT_EQ(b.PicWidth(), 15);
    EXPECT_EQ(b.PicHeight(), 7);
    EXPECT_FALSE(b.PictureNormal().hasAlphaChannel());  // a bitmap

    // The hand pointer of the hosts: 99 with a picture.
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
    b.setMousePointer(ui::vbCustom);
    b.setMouseIcon(ui::ZeigerLaden(ico));
    EXPECT_EQ(b.cursor().shape(), Qt::BitmapCursor);
    b.setMousePointer(ui::vbIbeam);
    EXPECT_EQ(b.cursor().shape(), Qt::IBeamCursor);
    b.setMousePointer(ui::vbDefault);
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
}
