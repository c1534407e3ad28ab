// The stored text form of the mask layout: writing, reading back, fallback.

#include <gtest/gtest.h>

#include <map>

#include "entry/MaskenlayoutText.h"

namespace {

// The layout of the moment as key -> text.
std::map<QString, QString> schreiben() {
    // Takes the global layout as it is at the moment of the call, so the layout wanted must be
    // loaded first.
    std::map<QString, QString> t;
    for (int i = 1; i <= MaskenElementAnzahl; ++i)
        t[MaskenelementSchluessel(i)] = MaskenelementText(MaskenLayout[static_cast<size_t>(i)]);
    t[QStringLiteral("Allgemein")] = MaskenAllgemeinText(MaskenLayoutAllgemein);
    return t;
}

// A key that is not in the map is answered with an empty text, which is how a test plays a missing
// entry. form goes in as the wanted mask and comes back as the one really loaded.
void lesen(int16_t& form, const std::map<QString, QString>& t) {
    MaskenlayoutAusTexten(form, [&t](const QString& k) {
        const auto it = t.find(k);
        return it == t.end() ? QString() : it->second;
    });
}

}  // namespace

TEST(MaskenlayoutText, StandardmaskenUeberstehenDieRundreise) {
    for (int16_t form = 0; form <= 3; ++form) {
        // The call gets a copy, so nothing it does to its argument can disturb the loop.
        int16_t f = form;
        MaskenlayoutVorgeben(f);
        // Real copies, because lesen writes into the same globals.
        const auto vorher = MaskenLayout;
        const auto allgemein = MaskenLayoutAllgemein;
        const auto texte = schreiben();
        int16_t benutzer = Benutzermaske;
        lesen(benutzer, texte);
        EXPECT_EQ(benutzer, Benutzermaske) << form;
        for (int i = 1; i <= MaskenElementAnzahl; ++i)
            EXPECT_EQ(MaskenLayout[static_cast<size_t>(i)], vorher[static_cast<size_t>(i)]) << form << " " << i;
        EXPECT_EQ(MaskenLayoutAllgemein, allgemein) << form;
    }
}

TEST(MaskenlayoutText, TextformJeWert) {
    MaskenFeldLayout e;
    e.Links = 8.079848f;
    e.Oben = 45.3125f;
    e.Breite = 16.82509f;
    e.Hoehe = 5.255682f;
    e.Textfarbe = -2147483640;
    e.Hintergrundfarbe = -2147483643;
    // A positive number or zero has a blank where the minus sign would stand. The two semicolons
    // at the end enclose an empty caption and are followed by an empty help text.
    EXPECT_EQ(MaskenelementText(e), QStringLiteral(" 8.079848; 45.3125; 16.82509; 5.255682;False;-2147483640;-2147483643;;"));
    e.Links = 0.6653993f;
    e.Oben = 0;
    e.Breite = 1.5e-9f;
    e.Hoehe = -2.5f;
    e.Ausgeblendet = true;
    e.Beschriftung = QStringLiteral("Bel&eg");
    e.Hilfstext = QStringLiteral("Hilfe");
    const QString t = MaskenelementText(e);
    // A fraction below 1 has no zero before the point, and a very small one is written with an
    // exponent: 1.5e-9 becomes 1.5E-09.
    EXPECT_TRUE(t.startsWith(QStringLiteral(" .6653993; 0; 1.5E-09;-2.5;True;"))) << t.toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral(";Bel&eg;Hilfe")));
    EXPECT_EQ(MaskenelementSchluessel(7), QStringLiteral("Element07"));
    EXPECT_EQ(MaskenelementSchluessel(33), QStringLiteral("Element33"));
}

TEST(MaskenlayoutText, FehlendesElementGibtForm0) {
    int16_t f = 2;
    MaskenlayoutVorgeben(f);
    auto texte = schreiben();
    // One missing element is enough to give up the whole stored layout; the other elements are not
    // kept.
    texte.erase(MaskenelementSchluessel(17));
    int16_t benutzer = Benutzermaske;
    lesen(benutzer, texte);
    EXPECT_EQ(benutzer, 0);
    // Kept aside, because loading form 0 for the comparison overwrites MaskenLayout.
    const auto geladen = MaskenLayout;
    int16_t null = 0;
    MaskenlayoutVorgeben(null);
    for (int i = 1; i <= MaskenElementAnzahl; ++i) EXPECT_EQ(geladen[static_cast<size_t>(i)], MaskenLayout[static_cast<size_t>(i)]) << i;
}
