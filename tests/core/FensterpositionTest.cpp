/*
 * Checks how window placements are stored in an ini file and found again. The first two tests work
 * on the bare functions with numbers in twips: one saves a state and a placement and reads the
 * keys back, the other writes the keys and checks the placement worked out from them. The last
 * test goes the whole way with real widgets, saving, moving and restoring them. The fixture points
 * the program directory at a temporary folder, so each test starts without stored values, and it
 * resets the global option that the cases switch.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/ini/Profildatei.h"
#include "platform/ui/Masse.h"

namespace {

class Fensterposition : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        Programmverzeichnis = dir.path() + "/";
        Optionen().ModaleFensterPositionen = false;
    }
    void TearDown() override { Optionen().ModaleFensterPositionen = false; }
    // The fallback text tells a missing key from one that holds an empty text.
    static QString lesen(const char* schluessel) { return IniLesen("", "Test", schluessel, "<fehlt>"); }
    static void setzen(const char* schluessel, const char* wert) { IniSchreiben("", "Test", schluessel, vb::Variant(wert)); }
};

TEST_F(Fensterposition, Speichern) {
    struct Fall { int zustand; Fensterplatz platz; const char* position; const char* state; };
    // The cases run in this order on the same section and build on each other: the maximised one
    // finds the position of the first still there. The minimised one must leave empty texts in
    // place of what the third case wrote.
    const Fall faelle[] = {
        {0, {1200, 900, 6000, 4000}, "1200;900;6000;4000", "0"},
        {2, {1, 2, 3, 4}, "1200;900;6000;4000", "2"},        // maximised: the normal placement stays
        {0, {1200.5f, -15, 6000, 4000}, "1200,5;-15;6000;4000", "0"},
        {1, {1, 2, 3, 4}, "", ""},                           // minimised: nothing stored
    };
    for (const auto& f : faelle) {
        FensterpositionSpeichern("Test", f.zustand, f.platz);
        EXPECT_EQ(lesen("Position"), f.position) << f.zustand;
        EXPECT_EQ(lesen("State"), f.state) << f.zustand;
    }
}

TEST_F(Fensterposition, Wiederherstellen) {
    const Fensterplatz haupt{1000, 500, 12000, 9000};
    const Fensterplatz entwurf{0, 0, 6000, 4000};
    struct Fall {
        const char* state; const char* position; int prozent; bool schmal; bool niedrig; bool option;
        bool verschieben; Fensterplatz platz; bool zustandSetzen; int zustand;
    };
    // Centring uses half of the spare room: left = 1000 + (12000 - 6000) / 2 = 4000, top = 500 +
    // (9000 - 4000) / 2 = 3000. At 85 percent with niedrig set, the width is 10200 and the height
    // 9000 * 0.85 / 1.3 = 5884.6; schmal divides the width by 1.3 instead, so 75 percent gives
    // 9000 / 1.3 = 6923.1. Stored states outside the known range become 1, and a word becomes 0.
    const Fall faelle[] = {
        // nothing stored: designed size, centred on the main window
        {nullptr, nullptr, 0, false, false, false, true, {4000, 3000, 6000, 4000}, false, 0},
        {"", "1;2;3;4", 0, false, false, false, true, {4000, 3000, 6000, 4000}, false, 0},
        // sized by percentage of the main window
        {nullptr, nullptr, 85, false, true, false, true, {1900, 2057.6923f, 10200, 5884.6154f}, false, 0},
        {nullptr, nullptr, 75, true, false, false, true, {3538.4615f, 1625, 6923.0769f, 6750}, false, 0},
        {nullptr, nullptr, 50, false, false, false, true, {4000, 2750, 6000, 4500}, false, 0},
        // a window with a percentage ignores what is stored unless the option is on
        {"0", "100;200;3000;2000", 85, false, true, false, true, {1900, 2057.6923f, 10200, 5884.6154f}, false, 0},
        {"0", "100;200;3000;2000", 85, false, true, true, true, {100, 200, 3000, 2000}, true, 0},
        {"0", "100,5;200;3000;2000", 0, false, false, false, true, {100.5f, 200, 3000, 2000}, true, 0},
        {"2", "100;200;3000;2000", 0, false, false, false, true, {100, 200, 3000, 2000}, true, 2},
        {"5", "100;200;3000;2000", 0, false, false, false, true, {100, 200, 3000, 2000}, true, 1},
        {"-1", "", 0, false, false, false, false, {}, true, 1},
        {"Wort", "", 0, false, false, false, false, {}, true, 0},
        // a placement that does not read whole leaves the window where it is
        {"2", "100;200", 0, false, false, false, false, {}, true, 2},
        {"0", "a;b;c;d", 0, false, false, false, false, {}, true, 0},
    };
    for (const auto& f : faelle) {
        // Clears what the previous case stored. A null pointer in the table then means a missing
        // key, unlike an empty text.
        ini::ProfilAbschnittLoeschen(IniDateipfad(), "Test");
        if (f.state) setzen("State", f.state);
        if (f.position) setzen("Position", f.position);
        Optionen().ModaleFensterPositionen = f.option;
        const Fensterwiederherstellung r = FensterpositionErmitteln("Test", f.prozent, f.schmal, f.niedrig, haupt, entwurf);
        const std::string name = std::string(f.state ? f.state : "-") + " / " + (f.position ? f.position : "-") +
                                 " / " + std::to_string(f.prozent);
        EXPECT_EQ(r.verschieben, f.verschieben) << name;
        // Without a move the placement has no meaning and is not compared.
        if (f.verschieben) {
            // The tolerance covers the float results of the division by 1.3.
            EXPECT_NEAR(r.platz.links, f.platz.links, 0.01) << name;
            EXPECT_NEAR(r.platz.oben, f.platz.oben, 0.01) << name;
            EXPECT_NEAR(r.platz.breite, f.platz.breite, 0.01) << name;
            EXPECT_NEAR(r.platz.hoehe, f.platz.hoehe, 0.01) << name;
        }
        EXPECT_EQ(r.zustandSetzen, f.zustandSetzen) << name;
        EXPECT_EQ(r.zustand, f.zustand) << name;
    }
}

// Returns the running application or creates it on first use. The static arguments must outlive
// it, as Qt goes on using them.
QApplication* anwendung() {
    if (!qApp) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_core";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(qApp);
}

// A window closed somewhere comes back there; lists kept by caption keep one
// place per caption.
TEST_F(Fensterposition, FensterKommtZurueck) {
    ASSERT_TRUE(anwendung());
    ui::TwipsProPixelFestlegen(15);
    QMainWindow haupt;
    haupt.setGeometry(100, 100, 800, 600);
    haupt.show();

    QWidget rechner;
    rechner.setObjectName("Rechner");
    rechner.resize(200, 100);
    // The second argument chooses the direction: false restores, true saves. Nothing is stored
    // yet, so the window is only centred on the main window and keeps its size.
    FensterpositionVerwalten(&rechner, false);
    const QRect h = haupt.frameGeometry();
    EXPECT_EQ(rechner.frameGeometry().center().x(), h.center().x());
    EXPECT_EQ(rechner.size(), QSize(200, 100));

    // From here the window is saved at one place, moved to another and restored, so the final
    // comparison cannot succeed by chance.
    rechner.setGeometry(30, 40, 250, 150);
    rechner.show();
    const QRect gespeichert = rechner.frameGeometry();
    FensterpositionVerwalten(&rechner, true);
    // The section is named after the object name, since the third argument is left out.
    EXPECT_EQ(IniLesen("", "Rechner", "State", ""), "0");
    rechner.setGeometry(300, 300, 90, 90);
    FensterpositionVerwalten(&rechner, false);
    EXPECT_EQ(rechner.frameGeometry(), gespeichert);

    QMdiArea bereich;
    bereich.resize(600, 400);
    QWidget liste1, liste2;
    liste1.setWindowTitle("Suche Konten");
    liste2.setWindowTitle("Suche Kunden");
    QMdiSubWindow* s1 = bereich.addSubWindow(&liste1);
    QMdiSubWindow* s2 = bereich.addSubWindow(&liste2);
    s1->setGeometry(10, 20, 300, 200);
    s2->setGeometry(50, 60, 200, 100);
    // With the third argument set, the window title names the section, so two lists can keep
    // separate places.
    FensterpositionVerwalten(&liste1, true, true);
    FensterpositionVerwalten(&liste2, true, true);
    // Pixels times 15: 10, 20, 300 and 200 become 150, 300, 4500 and 3000. For a widget in an MDI
    // area it is the geometry of the subwindow that counts.
    EXPECT_EQ(IniLesen("", "Suche Konten", "Position", ""), "150;300;4500;3000");
    EXPECT_EQ(IniLesen("", "Suche Kunden", "Position", ""), "750;900;3000;1500");
    s1->setGeometry(0, 0, 100, 100);
    FensterpositionVerwalten(&liste1, false, true);
    EXPECT_EQ(s1->geometry(), QRect(10, 20, 300, 200));
    // Takes the lists, which live on the stack, out of their subwindows, so that no parent owns
    // them when the area goes.
    bereich.removeSubWindow(&liste1);
    bereich.removeSubWindow(&liste2);
    ui::TwipsProPixelFestlegen(0);
}

}  // namespace
