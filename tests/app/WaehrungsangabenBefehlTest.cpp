// The exchange-rate window from the main window: the menu command and the
// status-band panel "Hauptwährung" through the program's own registration,
// behind right 34 and the question to close the working windows.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "StartUmgebung.h"
#include "app/Einrichtung.h"
#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "options/Waehrungsangaben.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/MsgBox.h"

namespace {

class Leerfenster : public ui::Arbeitsfenster {
public:
    Leerfenster() : ui::Arbeitsfenster(QStringLiteral("Leerfenster")) { setCaption(QStringLiteral("Offen")); }
};

struct WaehrungsangabenBefehl : ::testing::Test {
    Programmordner programm;
    Benutzerzustand zustand;
    MDIForm1 f;
    Hauptfensteranbindung anbindung{f};
    int geoeffnet = 0;

    void SetUp() override {
        f.Laden();
        f.show();
        ProgrammteileEinrichten();
    }
    void TearDown() override {
        f.arbeitsbereich()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgrammteileLeeren();
    }
    // Clicks the tool; a window that opens is counted and closed.
    void klick(const QString& name) {
        QTimer::singleShot(0, &f, [this] { schliessenWennOffen(); });
        ui::Tool* t = f.ActiveBar21->BibliothekNamens(name);
        if (!t) {
            // The status field, as a tool of that name in a band of its own.
            ui::Band* b = f.ActiveBar21->BandNamens(QStringLiteral("Probe"));
            if (!b) {
                b = f.ActiveBar21->BandHinzufuegen(QStringLiteral("Probe"));
                b->setType(ui::Bandart::Popup);
            }
            t = b->ToolNamens(name);
            if (!t) t = b->ToolHinzufuegen(9999, name);
        }
        ASSERT_NE(t, nullptr) << name.toStdString();
        laeuft = true;
        f.ActiveBar21_ToolClick(*t);
        laeuft = false;
        ui::DoEvents();
    }
    bool laeuft = false;
    void schliessenWennOffen() {
        if (auto* w = qobject_cast<Währungsangaben*>(QApplication::activeModalWidget())) {
            ++geoeffnet;
            w->close();
            return;
        }
        // Until the click has returned: the window may still come.
        if (laeuft) QTimer::singleShot(10, &f, [this] { schliessenWennOffen(); });
    }
};

TEST_F(WaehrungsangabenBefehl, RechtUndSchliessfrageVorDemFenster) {
    EXPECT_TRUE(f.BefehlErlaubt(QStringLiteral("OptionenWährungsangaben")));
    EXPECT_TRUE(f.BefehlErlaubt(QStringLiteral("Hauptwährung")));
    // Without right 34: the rights message and nothing opens, by menu and panel.
    for (const char* befehl : {"OptionenWährungsangaben", "Hauptwährung"}) {
        SCOPED_TRACE(befehl);
        zustand.nurRechte({});
        ui::AntwortSkript skript;
        klick(QString::fromUtf8(befehl));
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
            QStringLiteral("Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt.")));
        EXPECT_EQ(geoeffnet, 0);
    }
    // With it and a working window open: the closing question comes first.
    zustand.nurRechte({34});
    auto* offen = new Leerfenster;
    f.ArbeitsfensterZeigen(offen);
    {
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbNo);
        klick(QStringLiteral("OptionenWährungsangaben"));
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Die aktuelle Aktion kann nur durchgeführt werden,")));
        EXPECT_EQ(geoeffnet, 0);
    }
    {
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbYes);
        klick(QStringLiteral("Hauptwährung"));
        EXPECT_EQ(geoeffnet, 1);
    }
}

// The keyboard way: Alt+O opens the options menu, the entry's letter takes
// it; behind the same right as the menu entry and the panel.
TEST_F(WaehrungsangabenBefehl, TastaturwegUeberDasMenue) {
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const auto tastaturweg = [this] {
        QTest::keyClick(&f, Qt::Key_O, Qt::AltModifier);
        ui::DoEvents();
        auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menue, nullptr) << "Alt+O opens the options menu";
        EXPECT_EQ(menue->title(), QStringLiteral("&Optionen"));
        QTimer::singleShot(0, &f, [this] { schliessenWennOffen(); });
        laeuft = true;
        QTest::keyClick(menue, Qt::Key_W);
        ui::DoEvents();
        laeuft = false;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the entry's letter closes the menu";
    };
    {
        zustand.nurRechte({});
        ui::AntwortSkript skript;
        ASSERT_NO_FATAL_FAILURE(tastaturweg());
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(
            QStringLiteral("Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt.")));
        EXPECT_EQ(geoeffnet, 0);
    }
    zustand.nurRechte({34});
    f.activateWindow();
    ui::DoEvents();
    ASSERT_NO_FATAL_FAILURE(tastaturweg());
    EXPECT_EQ(geoeffnet, 1);
}

}  // namespace
