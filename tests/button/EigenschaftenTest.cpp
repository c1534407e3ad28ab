// The stored properties: what a host saves of a button and loads again.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QPixmap>

#include "KnopfUmgebung.h"

using namespace knopftest;
using B = QXXPButton;

namespace {

// Returns the keys in the order Eigenschaften() yields them. The first test compares that list as
// a whole, so moving a key in the stored set fails there just as dropping one does.
QStringList schluessel(const B& b) {
    QStringList l;
    for (const auto& [k, v] : b.Eigenschaften()) l << k;
    return l;
}

}  // namespace

// Sets button a away from its defaults, saves it as text, loads the text into a fresh button b and
// compares the two. A new property belongs in the setters here, in the key list and in the checks
// on b.
TEST(KnopfEigenschaften, SpeichernUndLaden) {
    testApp();
    B a;
    a.setButtonType(B::OfficeXP);
    a.setCaption(QStringLiteral("&Drucken"));
    a.setEnabled(false);
    QFont f(QStringLiteral("Tahoma"));
    // A fractional size serves two checks: the stored text has to keep 9.75, while FontSize()
    // reads it rounded as 10.
    f.setPointSizeF(9.75);
    f.setItalic(true);
    a.setFont(f);
    a.setColorScheme(B::Custom);
    a.setShowFocusRect(false);
    a.setBackColor(rgb(1, 2, 3));
    a.setBackOver(rgb(4, 5, 6));
    // The top bit is set, so the cast gives a negative number, -2147483630, which has to come back
    // from the text unchanged.
    a.setForeColor(int32_t(0x80000012u));
    a.setForeOver(rgb(7, 8, 9));
    a.setMaskColor(rgb(255, 0, 255));
    a.setMousePointer(99);
    QPixmap hand(16, 16);
    hand.fill(Qt::red);
    a.setMouseIcon(QCursor(hand, 3, 4));
    QImage bild(16, 16, QImage::Format_ARGB32);
    bild.fill(QColor(0, 0, 255, 255));
    // One transparent pixel gives this picture an alpha channel that is really used. The hover
    // picture below has none, and loading must keep that difference.
    bild.setPixelColor(0, 0, Qt::transparent);
    a.setPictureNormal(bild);
    QImage ueber(16, 16, QImage::Format_RGB32);
    ueber.fill(Qt::green);
    a.setPictureOver(ueber);
    a.setUseMaskColor(false);
    a.setSoftBevel(true);
    a.setPicturePosition(B::cbTop);
    a.setUseGreyscale(true);
    a.setSpecialEffect(B::cbEngraved);
    a.setCheckBoxBehaviour(true);
    a.setValue(true);
    a.setUrl(QStringLiteral("https://www.taldrin.example"));
    a.setImageIndex(7);
    const QByteArray text = a.EigenschaftenSpeichern();
    EXPECT_EQ(schluessel(a), (QStringList{"BTYPE", "TX",   "ENAB",  "FONT",  "COLTYPE", "FOCUSR", "BCOL",
                                          "BCOLO", "FCOL", "FCOLO", "MCOL",  "MPTR",    "MICON",  "PICN",
                                          "PICH",  "UMCOL", "SOFT", "PICPOS", "NGREY",  "FX",     "HAND",
                                          "CHECK", "VALUE", "URL",  "ImageIndex"}));
    // The text keeps the keys in that order.
    EXPECT_LT(text.indexOf("\"BTYPE\""), text.indexOf("\"TX\""));
    EXPECT_LT(text.indexOf("\"URL\""), text.indexOf("\"ImageIndex\""));

    B b;
    int klicks = 0;
    // The counter is attached before loading. Setting Value by hand raises Click, whereas loading
    // a stored VALUE of true must not, or opening a window would trigger its buttons.
    b.Click = [&] { ++klicks; };
    b.EigenschaftenLaden(text);
    EXPECT_EQ(klicks, 0);
    // Saving b again must give the same bytes. This also covers the properties that have no check
    // of their own below, such as MCOL, PICPOS and FX.
    EXPECT_EQ(b.EigenschaftenSpeichern(), text);
    EXPECT_EQ(b.ButtonType(), B::OfficeXP);
    EXPECT_EQ(b.Caption(), QStringLiteral("&Drucken"));
    // The access key is not among the stored keys; it has to be derived again from the loaded
    // caption, in lower case.
    EXPECT_EQ(b.Zugriffstaste(), QChar(u'd'));
    EXPECT_FALSE(b.Enabled());
    EXPECT_FALSE(b.isEnabled());
    EXPECT_EQ(b.FontName(), QStringLiteral("Tahoma"));
    EXPECT_EQ(b.FontSize(), 10);
    EXPECT_TRUE(b.FontItalic());
    EXPECT_EQ(b.ForeColor(), int32_t(0x80000012u));
    EXPECT_EQ(b.MousePointer(), 99);
    // The hot spot (3, 4) differs from the centre (8, 8) that Qt would choose for a 16 x 16
    // pixmap, so it shows that the position was stored. The next check shows that the widget
    // really uses this cursor.
    EXPECT_EQ(b.MouseIcon().hotSpot(), QPoint(3, 4));
    EXPECT_EQ(b.cursor().hotSpot(), QPoint(3, 4));
    EXPECT_EQ(b.PictureNormal(), a.PictureNormal());
    EXPECT_TRUE(b.PictureNormal().hasAlphaChannel());
    EXPECT_FALSE(b.PictureOver().hasAlphaChannel());
    EXPECT_EQ(b.PicWidth(), 16);
    EXPECT_TRUE(b.Value());
    EXPECT_EQ(b.ImageIndex(), 7);
    EXPECT_EQ(b.Url(), QStringLiteral("https://www.taldrin.example"));
}

TEST(KnopfEigenschaften, FehlendeSchluesselGebenDieVorgaben) {
    testApp();
    B b;
    // Caption and image index are moved off their defaults first, so that loading an empty set has
    // something to reset.
    b.setCaption(QStringLiteral("Alt"));
    b.setImageIndex(3);
    b.EigenschaftenLaden(QJsonObject());
    EXPECT_EQ(b.ButtonType(), B::Windows32Bit);  // an old stored button, not a new one
    EXPECT_EQ(b.Caption(), QString());
    EXPECT_EQ(b.BackColor(), int32_t(0x8000000Fu));
    EXPECT_EQ(b.BackOver(), b.BackColor());
    EXPECT_EQ(b.ForeColor(), int32_t(0x80000012u));
    EXPECT_EQ(b.ForeOver(), b.ForeColor());
    EXPECT_EQ(b.MaskColor(), rgb(192, 192, 192));
    EXPECT_EQ(b.ColorScheme(), B::UseWindows);
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_TRUE(b.UseMaskColor());
    EXPECT_TRUE(b.Enabled());
    EXPECT_EQ(b.ImageIndex(), 0);
    // A missing BCOLO or FCOLO takes the colour read just before.
    b.EigenschaftenLaden(QByteArray(R"({"BCOL": 255, "FCOL": 65280, "FCOLO": 16711680})"));
    // Without BCOLO the hover colour follows BCOL, hence 255. FCOLO is present, so 16711680 wins
    // over the 65280 of FCOL.
    EXPECT_EQ(b.BackOver(), 255);
    EXPECT_EQ(b.ForeOver(), 16711680);
    // Keys in lower case, as the hosts' stored windows have them.
    b.EigenschaftenLaden(QByteArray(R"({"btype": 5, "tx": "&Ende", "imageindex": 4, "value": -1})"));
    EXPECT_EQ(b.ButtonType(), B::JavaMetal);
    EXPECT_EQ(b.Caption(), QStringLiteral("&Ende"));
    EXPECT_EQ(b.ImageIndex(), 4);
    // The stored -1 counts as true.
    EXPECT_TRUE(b.Value());
    // ImageIndex 0 is left out, HAND is written but not read.
    b.setImageIndex(0);
    EXPECT_FALSE(schluessel(b).contains(QStringLiteral("ImageIndex")));
    EXPECT_FALSE(schluessel(b).contains(QStringLiteral("PICN")));
    EXPECT_TRUE(schluessel(b).contains(QStringLiteral("HAND")));
    b.EigenschaftenLaden(QByteArray(R"({"HAND": false})"));
    EXPECT_TRUE(b.HandCursor());
}

TEST(KnopfEigenschaften, NeuerKnopfHeisstWieSeinName) {
    testApp();
    B b;
    // As long as no caption has been set, the object name serves as the caption. Once one is set,
    // as further down, renaming the button leaves it alone.
    b.setObjectName(QStringLiteral("Command1"));
    EXPECT_EQ(b.Caption(), QStringLiteral("Command1"));
    EXPECT_EQ(b.FontName(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(b.ButtonType(), B::WindowsXP);
    EXPECT_TRUE(b.HandCursor());
    EXPECT_EQ(B::Version(), QStringLiteral("2.0.6"));
    b.setCaption(QStringLiteral("&Ende"));
    b.setObjectName(QStringLiteral("Command2"));
    EXPECT_EQ(b.Caption(), QStringLiteral("&Ende"));
}

TEST(KnopfEigenschaften, SchriftgroesseGerundet) {
    testApp();
    struct Fall {
        double groesse;
        int liest;
    };
    // Halves go to the even neighbour: 8.5 reads as 8, but 9.5 as 10. Rounding halves up would
    // turn 8.5 into 9.
    for (const Fall f : {Fall{9.75, 10}, Fall{8.5, 8}, Fall{8.25, 8}, Fall{9.5, 10}, Fall{12, 12}}) {
        B b;
        QFont s = b.font();
        s.setPointSizeF(f.groesse);
        b.setFont(s);
        EXPECT_EQ(b.FontSize(), f.liest) << f.groesse;
    }
    B b;
    QFont s = b.font();
    s.setPointSizeF(9.75);
    b.setFont(s);
    // The whole number has to replace the fraction. If 9.75 stayed in the font, the size would
    // still read as 10.
    b.setFontSize(9);
    EXPECT_EQ(b.FontSize(), 9);
    EXPECT_FALSE(b.setMousePointer(40000));  // outside 16 bits: refused
    EXPECT_EQ(b.MousePointer(), 0);
}

TEST(KnopfEigenschaften, UnlesbareWerteLassenDieEigenschaft) {
    testApp();
    B b;
    // These values differ from what a missing key would give, so the checks can tell "left as it
    // was" from "reset to the default".
    b.setButtonType(B::OfficeXP);
    b.setBackColor(rgb(9, 9, 9));
    b.setCaption(QStringLiteral("Bleibt"));
    b.setSoftBevel(true);
    const QFont vorher = b.font();
    // The first six entries have the wrong type or unreadable content. MPTR has the right type but
    // exceeds 16 bits.
    b.EigenschaftenLaden(QByteArray(
        R"({"BTYPE": "x", "BCOL": "&H00FF00&", "TX": 12, "SOFT": "ja", "FONT": "Arial", "PICN": "kein Bild",)"
        R"( "MPTR": 70000, "BCOLO": 4294967295, "FX": 9, "PICPOS": 7})"));
    EXPECT_EQ(b.ButtonType(), B::OfficeXP);
    EXPECT_EQ(b.BackColor(), rgb(9, 9, 9));
    EXPECT_EQ(b.Caption(), QStringLiteral("Bleibt"));
    EXPECT_TRUE(b.SoftBevel());
    EXPECT_EQ(b.font(), vorher);
    EXPECT_TRUE(b.PictureNormal().isNull());
    // Cutting 70000 down to 16 bits would give 4464; the value is dropped instead.
    EXPECT_EQ(b.MousePointer(), 0);
    EXPECT_EQ(b.BackOver(), -1);  // written unsigned, read as the 32-bit value
    // Values outside the enumerations are kept as given.
    EXPECT_EQ(int(b.SpecialEffect()), 9);
    EXPECT_EQ(int(b.PicturePosition()), 7);
    // A broken text loads as a set without keys.
    b.EigenschaftenLaden(QByteArray("{kaputt"));
    EXPECT_EQ(b.ButtonType(), B::Windows32Bit);

    // A style outside the thirteen paints the face only, without a caption.
    QWidget fenster;
    fenster.resize(200, 60);
    B* zehn = new B(&fenster);
    zehn->setGeometry(0, 0, 120, 32);
    // The caption is loaded so that there is text that could show up. The pixel loop below then
    // rules out text, frame and focus mark alike.
    zehn->EigenschaftenLaden(QByteArray(R"({"BTYPE": 10, "TX": "Zehn"})"));
    fenster.show();
    EXPECT_EQ(int(zehn->ButtonType()), 10);
    const QImage& bild = zehn->Bild();
    ASSERT_FALSE(bild.isNull());
    const int32_t flaeche = zehn->Palette().FaceColor;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) ASSERT_EQ(pixel(bild, x, y), flaeche) << x << "," << y;
}
