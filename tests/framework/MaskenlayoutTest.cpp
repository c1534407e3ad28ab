/*
 * Checks how MaskenlayoutVorgeben fills the two globals MaskenLayout and MaskenLayoutAllgemein
 * from a form code. Codes 0 to 3 give built-in layouts, while negative codes read a mask that the
 * fixture Benutzermaske writes into an INI file in a temporary program folder. The code goes in by
 * reference, because a faulty user mask changes it. The globals keep their content from one call
 * to the next, so several tests fill them beforehand to tell a written value from a kept one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "Programmordner.h"
#include "framework/Maskenlayout.h"

namespace {

// The hexadecimal values lie above the int32_t range and become negative through the cast:
// 0x8000000F is -2147483633, the number the user mask below stores as a background colour.
constexpr int32_t Fensterhintergrund = int32_t(0x80000005u);
constexpr int32_t FensterText = int32_t(0x80000008u);
constexpr int32_t Schaltflaeche = int32_t(0x8000000Fu);

TEST(Maskenlayout, StandardFormsPlaceHideAndColourTheElements) {
    struct Fall {
        int16_t form;
        int element;
        float links, oben, breite, hoehe;
        bool ausgeblendet;
        int32_t hintergrund;
    };
    // Each row samples one element of one form. Four zeros together with the hidden flag stand for
    // an element the form does not place at all.
    const Fall faelle[] = {
        {0, 1, 8.079848f, 45.3125f, 16.82509f, 5.255682f, false, Fensterhintergrund},
        {0, 3, 0, 0, 0, 0, true, Fensterhintergrund},
        {0, 33, 0.6653993f, 0.9943182f, 98.47909f, 30.11364f, false, Fensterhintergrund},
        {1, 3, 53.327f, 45.3125f, 8.365019f, 5.539773f, false, Fensterhintergrund},
        {1, 32, 67.3588f, 78.20513f, 31.14618f, 19.80057f, true, Schaltflaeche},  // placed, yet hidden
        {1, 31, 67.3588f, 57.54986f, 31.14618f, 19.80057f, false, Schaltflaeche},
        {2, 21, 61.31179f, 59.65909f, 11.69202f, 5.397727f, false, Schaltflaeche},
        {2, 29, 86.21673f, 72.01704f, 11.88213f, 5.397727f, false, Schaltflaeche},
        {2, 31, 67.3588f, 57.54986f, 31.14618f, 19.80057f, true, Schaltflaeche},
        {2, 12, 51.50114f, 72.01704f, 9.60076f, 5.397727f, false, Schaltflaeche},
        {3, 33, 55.95238f, 1.663202f, 42.85714f, 85.96674f, false, Fensterhintergrund},
        {3, 30, 0.8145363f, 69.99792f, 54.32331f, 7.588357f, false, 0xFF0000},
        {3, 16, 0, 0, 0, 0, true, Fensterhintergrund},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "form " << f.form << " element " << f.element);
        int16_t code = f.form;
        MaskenlayoutVorgeben(code);
        // A standard form leaves the code as it was; it changes when a user mask is given up, as
        // tested further down.
        EXPECT_EQ(code, f.form);
        const MaskenFeldLayout& e = MaskenLayout[f.element];
        EXPECT_FLOAT_EQ(e.Links, f.links);
        EXPECT_FLOAT_EQ(e.Oben, f.oben);
        EXPECT_FLOAT_EQ(e.Breite, f.breite);
        EXPECT_FLOAT_EQ(e.Hoehe, f.hoehe);
        EXPECT_EQ(e.Ausgeblendet, f.ausgeblendet);
        EXPECT_EQ(e.Hintergrundfarbe, f.hintergrund);
        // Element 30 appears in the table with form 3 alone, so its differing text colour is
        // checked for that form and no other.
        EXPECT_EQ(e.Textfarbe, f.element == 30 ? int32_t(0x80000009u) : FensterText);
        EXPECT_TRUE(e.Beschriftung.isEmpty());
    }
}

TEST(Maskenlayout, MaskWideValuesByForm) {
    struct Fall { int16_t form; int16_t position, ausrichtung; QString reihenfolge; };
    // An order that no form uses, so the first case shows that a standard form overwrites the
    // entry order.
    MaskenLayoutAllgemein.Eingabereihenfolge = QStringLiteral("9,");
    for (const Fall& f : {Fall{0, 0, 7, "1,2,3,4,5,6,7,8,9,10,11,12,13,"}, Fall{2, 0, 7, "1,2,3,4,5,6,7,8,9,10,11,12,13,"},
                          Fall{3, 1, 2, "1,2,3,4,5,6,7,8,9,10,11,12,13,"}}) {
        SCOPED_TRACE(f.form);
        int16_t code = f.form;
        MaskenlayoutVorgeben(code);
        EXPECT_EQ(MaskenLayoutAllgemein.BeschriftungPosition, f.position);
        EXPECT_EQ(MaskenLayoutAllgemein.BeschriftungAusrichtung, f.ausrichtung);
        EXPECT_EQ(MaskenLayoutAllgemein.Textfarbe, FensterText);
        EXPECT_EQ(MaskenLayoutAllgemein.Hintergrundfarbe, Schaltflaeche);
        EXPECT_EQ(MaskenLayoutAllgemein.Eingabehintergrund, Fensterhintergrund);
        EXPECT_EQ(MaskenLayoutAllgemein.Eingabereihenfolge, f.reihenfolge);
    }
}

TEST(Maskenlayout, UnknownCodeKeepsPresetsAndEntryOrder) {
    MaskenLayoutAllgemein.Eingabereihenfolge = QStringLiteral("2,1,");
    // The first code after the forms 0 to 3. The call still resets the elements to their presets,
    // so widths are 0 and thirteen elements are hidden, but it places nothing and leaves the entry
    // order alone.
    int16_t code = 4;
    MaskenlayoutVorgeben(code);
    EXPECT_EQ(code, 4);
    for (int n = 1; n <= MaskenElementAnzahl; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MaskenLayout[n].Breite, 0.0f);
        EXPECT_EQ(MaskenLayout[n].Ausgeblendet, n == 3 || n == 4 || n == 15 || n == 16 || (n >= 21 && n <= 29));
    }
    EXPECT_EQ(MaskenLayoutAllgemein.BeschriftungAusrichtung, 7);
    EXPECT_EQ(MaskenLayoutAllgemein.Eingabereihenfolge, QStringLiteral("2,1,"));
}

struct Benutzermaske : ::testing::Test {
    Programmordner ordner;
    QMap<QString, QString> werte;
    Benutzermaske() {
        // For n = 9 this stores under Element09 the parts left 9, top 2.5, width 0.75, height 10,
        // not hidden, text colour 255, background, caption "Feld 9" and help text "Hilfe 9".
        // Leading blanks, a missing zero before the point and the exponent are there to be read
        // correctly.
        for (int n = 1; n <= MaskenElementAnzahl; ++n)
            werte[QStringLiteral("Element%1").arg(n, 2, 10, QLatin1Char('0'))] =
                QStringLiteral(" %1; 2.5; .75; 1E+01;False;255;-2147483633;Feld %1;Hilfe %1").arg(n);
        // The parts are caption position, caption alignment, text colour, background, entry order
        // and entry background. The entry order contains commas itself, so the semicolon has to
        // separate the parts.
        werte[QStringLiteral("Allgemein")] = QStringLiteral("3;8;255;65280;2,1,;16711680");
    }
    // Must return void because ASSERT_TRUE leaves the function on failure. Opening with WriteOnly
    // replaces the earlier file, so a test may call this repeatedly with a changed werte.
    void schreiben() {
        QFile f(ordner.pfad(QStringLiteral("Taldrin.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BuchungsmaskeV9]\r\nMaskenform=-1\r\n");
        for (auto it = werte.cbegin(); it != werte.cend(); ++it) f.write((it.key() + "=" + it.value() + "\r\n").toUtf8());
    }
};

TEST_F(Benutzermaske, CompleteUserMaskIsReadAsStored) {
    werte[QStringLiteral("Element05")] = QStringLiteral("1;2;;4;True;-2147483640;x;Richtung;");  // no width: no place
    werte[QStringLiteral("Element06")] = QStringLiteral("abc;1,5;3;4;vielleicht;;7");           // bad parts keep presets
    werte[QStringLiteral("Element07")] = QStringLiteral("1E+400;2;3;4;1;;");                      // overflow: not taken
    schreiben();
    int16_t code = -1;
    MaskenlayoutVorgeben(code);
    EXPECT_EQ(code, -1);
    const MaskenFeldLayout& e9 = MaskenLayout[9];
    EXPECT_FLOAT_EQ(e9.Links, 9);
    EXPECT_FLOAT_EQ(e9.Oben, 2.5f);
    EXPECT_FLOAT_EQ(e9.Breite, 0.75f);
    EXPECT_FLOAT_EQ(e9.Hoehe, 10);
    EXPECT_FALSE(e9.Ausgeblendet);
    EXPECT_EQ(e9.Textfarbe, 255);
    EXPECT_EQ(e9.Hintergrundfarbe, Schaltflaeche);
    EXPECT_EQ(e9.Beschriftung, QStringLiteral("Feld 9"));
    EXPECT_EQ(e9.Hilfstext, QStringLiteral("Hilfe 9"));
    EXPECT_FALSE(MaskenLayout[3].Ausgeblendet);  // the user showed the preset-hidden ident number

    const MaskenFeldLayout& e5 = MaskenLayout[5];
    // The left edge 1 was given, but the empty width discards the whole place. The other parts
    // still count: hidden and caption are taken, and the unreadable background "x" leaves the
    // preset.
    EXPECT_EQ(e5.Links, 0.0f);
    EXPECT_EQ(e5.Breite, 0.0f);
    EXPECT_TRUE(e5.Ausgeblendet);
    EXPECT_EQ(e5.Textfarbe, FensterText);
    EXPECT_EQ(e5.Hintergrundfarbe, Fensterhintergrund);
    EXPECT_EQ(e5.Beschriftung, QStringLiteral("Richtung"));

    const MaskenFeldLayout& e6 = MaskenLayout[6];
    EXPECT_FLOAT_EQ(e6.Links, 0);
    EXPECT_FLOAT_EQ(e6.Oben, 1);  // leading number only: "1,5" is 1
    // "vielleicht" is no truth value, so the preset "visible" remains. The text has just seven
    // parts; the seventh, 7, is still taken as the background.
    EXPECT_FALSE(e6.Ausgeblendet);
    EXPECT_EQ(e6.Textfarbe, FensterText);
    EXPECT_EQ(e6.Hintergrundfarbe, 7);

    // Unlike the missing width of element 5, an overflowing left edge costs that one value: the
    // top 2 is taken, and "1" counts as true for hidden.
    EXPECT_EQ(MaskenLayout[7].Links, 0.0f);
    EXPECT_FLOAT_EQ(MaskenLayout[7].Oben, 2);
    EXPECT_TRUE(MaskenLayout[7].Ausgeblendet);

    EXPECT_EQ(MaskenLayoutAllgemein.BeschriftungPosition, 3);
    EXPECT_EQ(MaskenLayoutAllgemein.BeschriftungAusrichtung, 8);
    EXPECT_EQ(MaskenLayoutAllgemein.Textfarbe, 255);
    EXPECT_EQ(MaskenLayoutAllgemein.Hintergrundfarbe, 65280);
    EXPECT_EQ(MaskenLayoutAllgemein.Eingabereihenfolge, QStringLiteral("2,1,"));
    EXPECT_EQ(MaskenLayoutAllgemein.Eingabehintergrund, 16711680);
}

TEST_F(Benutzermaske, IncompleteUserMaskFallsBackToFirstStandardMask) {
    int16_t null = 0;
    MaskenlayoutVorgeben(null);
    // Copies, because the following calls overwrite the globals that serve as the yardstick here.
    const auto standard = MaskenLayout;
    const auto standardAllgemein = MaskenLayoutAllgemein;
    // The gap lies in the middle, at the start and at element 33, so the fallback must work
    // however much was read before it.
    for (const char* fehlt : {"Element17", "Element01", "Element33"}) {
        SCOPED_TRACE(fehlt);
        auto kopie = werte;
        // The key stays in the file with nothing after the equals sign; that already makes the
        // mask incomplete.
        kopie[QString::fromLatin1(fehlt)] = QString();
        // schreiben writes werte, so the damaged copy is swapped in for the moment of writing. The
        // second swap restores the complete mask, and each pass has exactly one gap.
        std::swap(kopie, werte);
        schreiben();
        std::swap(kopie, werte);
        int16_t code = -1;
        MaskenlayoutVorgeben(code);
        EXPECT_EQ(code, 0);
        // Comparing the whole layout shows that nothing already read survives: with Element17
        // empty, the valid entries 1 to 16 must not show through.
        EXPECT_TRUE(MaskenLayout == standard);
        EXPECT_TRUE(MaskenLayoutAllgemein == standardAllgemein);
    }
}

TEST_F(Benutzermaske, OtherNegativeCodeStopsAtMissingElementWithoutFallback) {
    werte.remove(QStringLiteral("Element05"));
    schreiben();
    int16_t code = -2;
    MaskenlayoutVorgeben(code);
    // The fallback to form 0 belongs to code -1. With -2 the elements before the gap keep the
    // user's values, reading of elements ends at number 5, and the general values are still taken
    // from the file.
    EXPECT_EQ(code, -2);
    EXPECT_EQ(MaskenLayout[4].Beschriftung, QStringLiteral("Feld 4"));
    EXPECT_TRUE(MaskenLayout[5].Beschriftung.isEmpty());
    EXPECT_EQ(MaskenLayout[5].Breite, 0.0f);
    EXPECT_EQ(MaskenLayoutAllgemein.BeschriftungPosition, 3);
}

}  // namespace
