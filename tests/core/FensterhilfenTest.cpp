/*
 * Checks three window helpers against real Qt widgets: where a popup goes beside a control, which
 * window gets the focus after a given one, and how the text of a status band is set. The fixture
 * first makes sure a QApplication exists and then fixes the ratio at 15 twips per pixel, so
 * expected positions are plain multiples of pixel sums. Each test builds its widgets, calls the
 * helper and reads the result back from the widgets or the output arguments.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <memory>

#include "core/Fensterhilfen.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"

namespace {

// Creates the one QApplication on first use and leaves it alive until the process ends. The
// arguments are static because Qt needs them to stay valid as long as the application does. If no
// platform is set, offscreen is chosen, so no display is needed.
void anwendung() {
    if (!qApp) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_core";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class Fensterhilfen : public ::testing::Test {
protected:
    void SetUp() override {
        anwendung();
        ui::TwipsProPixelFestlegen(15);
    }
    void TearDown() override { ui::TwipsProPixelFestlegen(0); }
};

TEST_F(Fensterhilfen, PopupPosition) {
    QWidget fenster;
    fenster.setGeometry(100, 200, 600, 400);
    auto* knopf = new QPushButton("Neu", &fenster);
    knopf->setGeometry(80, 20, 100, 25);  // 1200 / 300 twips, 375 high
    auto* rahmen = new QFrame(&fenster);
    rahmen->setGeometry(10, 100, 300, 200);
    auto* innerer = new QPushButton("Innen", rahmen);
    innerer->setGeometry(20, 30, 50, 20);
    fenster.show();
    QApplication::processEvents();
    // Read after showing, because the window's position and frame may change when it appears.
    const QPoint ursprung = fenster.mapToGlobal(QPoint(0, 0));
    const QSize aussen = fenster.frameGeometry().size();

    struct Fall { const char* wie; QWidget* steuerelement; bool innen; QWidget* behaelter; int x; int y; };
    // Pixels on the screen times 15. Below the button gives y = 20 + 25 = 45; in the frame the
    // offsets add up to x = 10 + 20 = 30 and y = 100 + 30 + 20 = 150. With a container given, the
    // frame's own offset is left out, which gives 20 and 50.
    const Fall faelle[] = {
        {"below the button", knopf, false, nullptr, (ursprung.x() + 80) * 15, (ursprung.y() + 45) * 15},
        {"inside", knopf, true, nullptr, int(std::lround((ursprung.x() + 80) * 15 + aussen.width() * 15 / 2.5)),
         int(std::lround((ursprung.y() + 20) * 15 + aussen.height() * 15 / 2.5))},
        {"in a frame", innerer, false, nullptr, (ursprung.x() + 30) * 15, (ursprung.y() + 150) * 15},
        {"container given", innerer, false, &fenster, (ursprung.x() + 20) * 15, (ursprung.y() + 50) * 15},
    };
    for (const Fall& f : faelle) {
        int32_t x = 0, y = 0;
        PopupPositionErmitteln(&fenster, f.steuerelement, x, y, f.innen, f.behaelter);
        EXPECT_EQ(x, f.x) << f.wie;
        EXPECT_EQ(y, f.y) << f.wie;
    }
    // Without a control there is no position, so the caller's values must survive.
    int32_t x = 7, y = 9;
    PopupPositionErmitteln(&fenster, nullptr, x, y, false);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(Fensterhilfen, NaechstesFenster) {
    QMainWindow haupt;
    auto* bereich = new QMdiArea;
    haupt.setCentralWidget(bereich);
    ui::Fensterliste::Anmelden(&haupt, true);
    haupt.show();
    std::vector<std::unique_ptr<QWidget>> fenster;
    const auto oeffnen = [&] {
        fenster.push_back(std::make_unique<QWidget>());
        ui::Fensterliste::Anmelden(fenster.back().get());
        bereich->addSubWindow(fenster.back().get())->show();
        return fenster.back().get();
    };
    const auto aktiv = [&] { return bereich->activeSubWindow() ? bereich->activeSubWindow()->widget() : nullptr; };

    QWidget* a = oeffnen();
    // Cleared first, so that an active window afterwards can only come from the call.
    bereich->setActiveSubWindow(nullptr);
    NaechstesFensterAktivieren(a);
    EXPECT_EQ(aktiv(), a);  // a single window gets the focus again

    QWidget* b = oeffnen();
    QWidget* c = oeffnen();
    struct Fall { QWidget* von; QWidget* nach; };
    // The order is that of opening and wraps from the last window to the first; from the main
    // window it starts at the first.
    for (const Fall& f : {Fall{a, b}, Fall{b, c}, Fall{c, a}, Fall{&haupt, a}}) {
        bereich->setActiveSubWindow(nullptr);
        NaechstesFensterAktivieren(f.von);
        EXPECT_EQ(aktiv(), f.nach);
    }
    // A hidden window does not take the focus.
    c->parentWidget()->hide();
    bereich->setActiveSubWindow(a->parentWidget() ? qobject_cast<QMdiSubWindow*>(a->parentWidget()) : nullptr);
    // After b the hidden c would be next, so the search has to go on to a.
    NaechstesFensterAktivieren(b);
    EXPECT_EQ(aktiv(), a);
    for (auto& f : fenster) ui::Fensterliste::Abmelden(f.get());
    ui::Fensterliste::Abmelden(&haupt);
}

TEST_F(Fensterhilfen, Statusband) {
    QMainWindow haupt;
    ui::Befehlsleiste leiste(&haupt);
    ui::Band* band = leiste.BandHinzufuegen("Status");
    band->setType(ui::Bandart::Statusleiste);
    StatusbandTextSetzen(band, "ohne Tools");  // nothing to write into
    EXPECT_EQ(band->ToolAnzahl(), 0);
    band->ToolHinzufuegen(1, "Text")->setCaption("Bereit");
    band->ToolHinzufuegen(2, "Zweites")->setCaption("bleibt");
    // The text is taken with its blanks, and an empty one clears the caption. Only the first tool
    // is written.
    for (const char* text : {"  Hilfe zur Spalte  ", ""}) {
        StatusbandTextSetzen(band, text);
        EXPECT_EQ(band->ToolAt(0)->Caption().toStdString(), text);
        EXPECT_EQ(band->ToolAt(1)->Caption().toStdString(), "bleibt");
    }
    StatusbandTextSetzen(nullptr, "x");
}

}  // namespace
