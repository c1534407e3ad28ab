/*
 * Checks how clsMenuBar turns a definition string into the tools of the band "mitb" and keeps them
 * in line with the global options. The usual path is to set the options, call theBar with the bar,
 * a layout file name and the definition, and then call the pToolbar_ handlers directly, as the
 * toolbar would on a user action. Several tests change a tool by hand in between, to see whether a
 * handler puts it back. The fixture supplies a temporary program folder with a few icon files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "Programmordner.h"
#include "framework/MenuBar.h"
#include "platform/ui/MsgBox.h"

namespace {

struct MenuBarTest : ::testing::Test {
    // Must stay the first member: its constructor creates the QApplication, without which the
    // QWidget below cannot be built.
    Programmordner ordner;
    QWidget fenster;
    ui::Befehlsleiste leiste{&fenster, QStringLiteral("mToolbar")};
    clsMenuBar bar;

    void SetUp() override {
        QDir().mkpath(ordner.pfad(QStringLiteral("Grafik")));
        QImage bild(4, 4, QImage::Format_ARGB32);
        bild.fill(Qt::red);
        // The files hold PNG data under an .ICO name, so the format is passed explicitly;
        // otherwise Qt would choose it from the suffix. Only Drucken exists in both sizes, and
        // Suchen has no file on purpose.
        for (const char* n : {"Drucken16", "Drucken32", "Optionen32", "Löschen32"})
            bild.save(ordner.pfad(QStringLiteral("Grafik/%1.ICO").arg(QString::fromUtf8(n))), "PNG");
    }
    ui::Band& mitb() { return *leiste.BandNamens(QStringLiteral("mitb")); }
    ui::Tool& tool(const char* name) { return *mitb().ToolNamens(QString::fromUtf8(name)); }
};

TEST_F(MenuBarTest, DefinitionStringBecomesToolsInOrder) {
    Optionen().IconFensterToolbarKlein = true;
    Optionen().IconFensterToolbarTextanzeige = 4;
    // A bar separates the tools, a semicolon their parts: name, caption, icon, tip, shortcuts. A
    // missing caption or icon falls back to the name, as with Suchen. A blank name makes a
    // separator whatever follows it, so " ;x;y " is one, and the two closing bars add two empty
    // entries, which gives seven tools.
    bar.theBar(&leiste, QStringLiteral("MenuTest.cb2"),
               QStringLiteral("Drucken;&Drucken;;Daten drucken;Alt+D|Listen;Lis&ten;Drucken;Aktuelle Daten als Liste "
                              "ausdrucken;Alt+T| ;x;y |Suchen;;;;Alt+B, F8|Schließen||"));
    struct Erwartet {
        const char* name;
        int id;
        const char* caption;
        const char* icon;
        const char* tip;
        QStringList keys;
        bool trenner;
    };
    const Erwartet fall[] = {
        {"Drucken", 1, "&Drucken", "Drucken", "Daten drucken", {"Alt+D"}, false},
        {"Listen", 2, "Lis&ten", "Drucken", "Aktuelle Daten als Liste ausdrucken", {"Alt+T"}, false},
        {"Trennlinie", 3, "", "", "", {}, true},
        {"Suchen", 4, "Suchen", "Suchen", "", {"Alt+B", "F8"}, false},
        {"Schließen", 5, "Schließen", "Schließen", "", {}, false},
        {"Trennlinie", 6, "", "", "", {}, true},
        {"Trennlinie", 7, "", "", "", {}, true},
    };
    // Must be an ASSERT, since the loop below uses the tool index to read fall.
    ASSERT_EQ(mitb().ToolAnzahl(), int(std::size(fall)));
    for (int i = 0; i < mitb().ToolAnzahl(); ++i) {
        SCOPED_TRACE(i);
        const ui::Tool& t = *mitb().ToolAt(i);
        EXPECT_EQ(t.Name(), QString::fromUtf8(fall[i].name));
        EXPECT_EQ(t.ID(), fall[i].id);
        EXPECT_EQ(t.ControlType() == ui::ToolTrennlinie, fall[i].trenner);
        // A separator is checked for name, number and type; the remaining columns of its row are
        // fillers.
        if (fall[i].trenner) continue;
        EXPECT_EQ(t.Caption(), QString::fromUtf8(fall[i].caption));
        EXPECT_EQ(t.Tag(), QString::fromUtf8(fall[i].icon));
        EXPECT_EQ(t.ToolTipText(), QString::fromUtf8(fall[i].tip));
        EXPECT_EQ(t.Shortcuts(), fall[i].keys);
        EXPECT_EQ(t.CaptionPosition(), 4);
        EXPECT_EQ(t.Style(), ui::StilBildUndText);
    }
    // Small icons: the list tool shows the print tool's 16-pixel picture.
    EXPECT_EQ(tool("Listen").Bilddatei(), ordner.pfad(QStringLiteral("Grafik/Drucken16.ICO")));
    EXPECT_FALSE(tool("Listen").Picture().isNull());
    EXPECT_TRUE(tool("Suchen").Picture().isNull());  // no such file: no picture
    EXPECT_EQ(leiste.Dialogtext(0), QStringLiteral("Anpassen"));
}

TEST_F(MenuBarTest, EmptyStringGivesOneSeparator) {
    // An empty definition still splits into one entry, and its blank name makes it a separator.
    bar.theBar(&leiste, QString(), QString());
    ASSERT_EQ(mitb().ToolAnzahl(), 1);
    EXPECT_EQ(mitb().ToolAt(0)->ControlType(), ui::ToolTrennlinie);
    EXPECT_EQ(mitb().ToolAt(0)->Style(), ui::StilNurBild);  // text display 0 by default
}

TEST_F(MenuBarTest, SavedLayoutReadUnlessFixedCompletely) {
    {
        QWidget w;
        ui::Befehlsleiste gespeichert(&w);
        clsMenuBar b;
        // Saves a layout whose caption differs from the later definition, so the caption tells
        // which source was used.
        b.theBar(&gespeichert, QString(), QStringLiteral("Drucken;Gespeichert"));
        ASSERT_TRUE(gespeichert.LayoutSpeichern(ordner.pfad(QStringLiteral("MenuTest.cb2"))));
    }
    for (bool fixiert : {false, true}) {
        SCOPED_TRACE(fixiert);
        // With the option set, the definition wins over the saved file; without it, the saved
        // caption "Gespeichert" comes back although the definition says "Neu".
        Optionen().IconFensterFixierenKomplett = fixiert;
        QWidget w;
        ui::Befehlsleiste l(&w);
        clsMenuBar b;
        b.theBar(&l, QStringLiteral("MenuTest.cb2"), QStringLiteral("Drucken;Neu"));
        EXPECT_EQ(l.BandNamens(QStringLiteral("mitb"))->ToolAt(0)->Caption(),
                  fixiert ? QStringLiteral("Neu") : QStringLiteral("Gespeichert"));
    }
}

TEST_F(MenuBarTest, DeleteLockHidesLoeschenAfterBuildResetAndAllToolsPopup) {
    Optionen().LöschsperreStammdaten = true;
    bar.theBar(&leiste, QString(), QStringLiteral("Löschen|Korrektur|Drucken"));
    EXPECT_FALSE(tool("Löschen").Visible());
    tool("Löschen").setVisible(true);  // the user ticks it in the all-tools list
    ui::Band* alle = leiste.BandHinzufuegen(QStringLiteral("DDpopupAllToolsDD"));
    // Closing this band is the moment at which the user's tick could have brought the tool back,
    // so the lock is applied again here, just as it is after a reset below.
    bar.pToolbar_BandClose(*alle);
    EXPECT_FALSE(tool("Löschen").Visible());
    tool("Löschen").setVisible(true);
    bar.pToolbar_Reset(QStringLiteral("mitb"));
    EXPECT_FALSE(tool("Löschen").Visible());
    // The counter-check: the lock for deleting leaves the neighbouring tool visible.
    EXPECT_TRUE(tool("Korrektur").Visible());

    // The delete command itself refuses, with a message.
    ui::AntwortSkript skript;
    // The refusal produces one message. After the lock is lifted the count stays at 1, so a
    // permitted deletion asks and reports nothing.
    EXPECT_FALSE(StammdatenLöschenErlaubt());
    ASSERT_EQ(skript.meldungen().size(), 1u);
    Optionen().LöschsperreStammdaten = false;
    EXPECT_TRUE(StammdatenLöschenErlaubt());
    EXPECT_EQ(skript.meldungen().size(), 1u);
}

TEST_F(MenuBarTest, KorrekturLockDecidesVisibilityAfterReset) {
    for (bool sperre : {true, false}) {
        SCOPED_TRACE(sperre);
        QWidget w;
        ui::Befehlsleiste l(&w);
        clsMenuBar b;
        b.theBar(&l, QString(), QStringLiteral("Korrektur|Drucken"));
        b.setKorrekturSperre(sperre);
        // Hidden by hand first, so a visible tool afterwards can only be the work of the reset:
        // with true it is shown again, with false it ends up hidden.
        l.BandNamens(QStringLiteral("mitb"))->ToolAt(0)->setVisible(false);
        b.pToolbar_Reset(QStringLiteral("mitb"));
        EXPECT_EQ(l.BandNamens(QStringLiteral("mitb"))->ToolAt(0)->Visible(), sperre);
    }
}

TEST_F(MenuBarTest, CustomisePopupsAndTheirCommands) {
    Optionen().IconFensterToolbarKlein = true;
    Optionen().IconFensterToolbarTextanzeige = 2;
    bar.theBar(&leiste, QString(), QStringLiteral("Drucken|Optionen"));

    ui::Band* anpassen = leiste.BandHinzufuegen(QStringLiteral("SysCustomize"));
    // Stands for an entry the band already has; opening the band must hide it and add the
    // program's own entries instead.
    anpassen->ToolHinzufuegen(1, QStringLiteral("eigener"));
    bool abbrechen = false;
    bar.pToolbar_BandOpen(*anpassen, abbrechen);
    EXPECT_FALSE(abbrechen);
    EXPECT_FALSE(anpassen->ToolAt(0)->Visible());
    ASSERT_NE(anpassen->ToolNamens(QStringLiteral("Textanzeige")), nullptr);
    EXPECT_EQ(anpassen->ToolNamens(QStringLiteral("Textanzeige"))->SubBand(), QStringLiteral("mpAnpassenText"));
    EXPECT_EQ(anpassen->ToolNamens(QStringLiteral("mTextanpassen"))->Caption(), QStringLiteral("Texte ändern..."));
    ui::Band* text = leiste.BandNamens(QStringLiteral("mpAnpassenText"));
    // The text display option is 2, so exactly the entry with index 2 carries the check mark.
    for (int i = 0; i < text->ToolAnzahl(); ++i) EXPECT_EQ(text->ToolAt(i)->Checked(), i == 2) << i;

    // "Groß" shows 32-pixel pictures until the next reset.
    bar.pToolbar_ToolClick(*leiste.BandNamens(QStringLiteral("mpAnpassenGröße"))->ToolNamens(QStringLiteral("mpgross")));
    EXPECT_EQ(tool("Drucken").Bilddatei(), ordner.pfad(QStringLiteral("Grafik/Drucken32.ICO")));
    // The click changes the tools on show but not the option: the caption position goes to 0 and
    // the reset brings back 2. The picture size behaves the same way, from 32 pixels back to 16.
    bar.pToolbar_ToolClick(*text->ToolNamens(QStringLiteral("mpTextaus")));
    EXPECT_EQ(tool("Optionen").CaptionPosition(), 0);
    EXPECT_EQ(tool("Optionen").Style(), ui::StilNurBild);
    bar.pToolbar_Reset(QStringLiteral("mitb"));
    EXPECT_EQ(tool("Drucken").Bilddatei(), ordner.pfad(QStringLiteral("Grafik/Drucken16.ICO")));
    EXPECT_EQ(tool("Optionen").CaptionPosition(), 2);

    bar.setÄndernSperre(true);
    bar.pToolbar_BandOpen(*anpassen, abbrechen);
    // The lock works through the reference parameter: the handler sets it to true, and the band is
    // not to open.
    EXPECT_TRUE(abbrechen);
}

TEST_F(MenuBarTest, BandFlagsFollowOptionsAndKeepOtherBits) {
    struct Fall { bool entfernbar, schliessbar; int erwartet; };
    for (const Fall& f : {Fall{false, false, 0x3}, Fall{true, false, 0x23}, Fall{false, true, 0x1043},
                          Fall{true, true, 0x1063}}) {
        QWidget w;
        ui::Befehlsleiste l(&w);
        clsMenuBar::BaenderAnlegen(l);
        // All the bits start set, so the cases show what is cleared. Without "entfernbar" 0x20
        // goes, without "schliessbar" both 0x40 and 0x1000 go, and 0x3 stays: 0x1063 becomes 0x23
        // when only the first option is on.
        l.BandNamens(QStringLiteral("mitb"))->setFlags(0x3 | 0x20 | 0x40 | 0x1000);
        Optionen().IconFensterBefehleEntfernbar = f.entfernbar;
        Optionen().IconFensterLeisteSchliessbar = f.schliessbar;
        clsMenuBar b;
        b.theBar(&l, QString(), QStringLiteral("Drucken"));
        EXPECT_EQ(l.BandNamens(QStringLiteral("mitb"))->Flags(), f.erwartet);
    }
}

TEST_F(MenuBarTest, WindowHandlerStillReceivesClicks) {
    QString gesehen;
    // Assigned before theBar, so the test fails if building the bar replaces the handler without
    // passing clicks on.
    leiste.ToolClick = [&](ui::Tool& t) { gesehen = t.Name(); };
    bar.theBar(&leiste, QString(), QStringLiteral("Drucken"));
    leiste.ToolClick(tool("Drucken"));
    EXPECT_EQ(gesehen, QStringLiteral("Drucken"));
}

}  // namespace
