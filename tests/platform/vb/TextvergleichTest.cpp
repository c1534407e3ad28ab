/*
 * Pins the sign of the German text comparison in both directions, for QString and for UTF-8 input,
 * and demands that two sort keys are equal exactly when the comparison gives 0.
 */
#include <gtest/gtest.h>

#include "platform/vb/Textvergleich.h"

TEST(Textvergleich, DeutscheReihenfolgeOhneGrossKlein) {
    struct Fall { const char* a; const char* b; int erwartet; };
    // "ß" counts as "ss" first and differs only as a tie-break: it follows "STRASSE" but precedes
    // "Strasse1", whose extra character decides earlier. Digits compare as text, so "1000"
    // precedes "999".
    const Fall faelle[] = {
        {"müller", "Müller", 0}, {"MÜLLER", "müller", 0}, {"abc", "ABC", 0},
        {"Muller", "Müller", -1},  // same primary, plain letter first
        {"Äpfel", "Apfel", 1},     {"Äpfel", "Aq", -1},   // Ä sorts with A
        {"Straße", "STRASSE", 1},  {"Straße", "Strasse1", -1},
        {"a", "b", -1},            {"", "a", -1},         {"Zebra", "Öl", 1},
        {"1000", "999", -1},
    };
    for (const auto& f : faelle) {
        QString a = QString::fromUtf8(f.a), b = QString::fromUtf8(f.b);
        auto sgn = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sgn(vb::TextVergleichen(a, b)), f.erwartet) << f.a << " / " << f.b;
        EXPECT_EQ(sgn(vb::TextVergleichen(b, a)), -f.erwartet) << f.b << " / " << f.a;
        QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(sgn(vb::TextVergleichenUtf8(ua.data(), ua.size(), ub.data(), ub.size())), f.erwartet) << f.a << " / " << f.b;
        EXPECT_EQ(vb::TextSchluessel(a) == vb::TextSchluessel(b), f.erwartet == 0) << f.a << " / " << f.b;
    }
}

TEST(Textvergleich, SchluesselZeichenFuerZeichen) {
    // Stored fingerprints are made from these keys: the form must not move.
    const QChar einzeln(char16_t(0xD800));
    // The \x01 keeps "ß" apart from a written-out "ss".
    EXPECT_EQ(vb::TextSchluessel(QString::fromUtf8("aß\xF0\x9F\x98\x80ä")), QString::fromUtf8("ASS\x01\xF0\x9F\x98\x80\xC3\x84"));
    // A lone surrogate is copied unchanged and must not swallow the "x" after it.
    EXPECT_EQ(vb::TextSchluessel(QString(einzeln) + u'x'), QString(einzeln) + u'X');
    EXPECT_EQ(vb::TextSchluessel(QString()), QString());
}
