// Each public class comes from the library by its name; without the library
// there is no object and no crash.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DialogUmgebung.h"

using namespace dialogtest;

TEST(Bibliothek, JedeKlasseNachIhremNamen) {
    testApp();
    EXPECT_TRUE(erzeugen<corvexa::ColorViewDLG>("ColorViewDLG")) << objekte::LetzterLadefehler().toStdString();
    EXPECT_TRUE(erzeugen<corvexa::FontViewDLG>("FontViewDLG"));
    EXPECT_TRUE(erzeugen<corvexa::OpenSaveDLG>("OpenSaveDLG"));
    EXPECT_TRUE(erzeugen<corvexa::mBrowseDialog>("mBrowseDialog"));
    EXPECT_TRUE(erzeugen<corvexa::clsTooltip>("clsTooltip"));
    // One object per creation.
    auto a = erzeugen<corvexa::ColorViewDLG>("ColorViewDLG");
    auto b = erzeugen<corvexa::ColorViewDLG>("ColorViewDLG");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // A name of another class's interface, or an unknown one, gives nothing.
    EXPECT_FALSE(erzeugen<corvexa::FontViewDLG>("ColorViewDLG"));
    EXPECT_FALSE(erzeugen<corvexa::ColorViewDLG>("Module1"));
    EXPECT_FALSE(erzeugen<corvexa::ColorViewDLG>("GibtEsNicht"));
}

TEST(Bibliothek, OhneBibliothekImProgrammordnerKeinObjekt) {
    testApp();
    QTemporaryDir programmordner;
    objekte::BibliotheksordnerSetzen({programmordner.path()});
    EXPECT_FALSE(corvexa::Erzeugen<corvexa::ColorViewDLG>(QStringLiteral("ColorViewDLG")));
    EXPECT_FALSE(corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG")));
    objekte::BibliotheksordnerSetzen({});
}
