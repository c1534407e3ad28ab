// The main window as the user sees it, drawn offscreen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "AppUmgebung.h"
#include "app/MDIForm1.h"
#include "platform/ui/Ereignisse.h"

TEST(HauptfensterBild, MenueleisteMitIhrenSiebenMenues) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    f.resize(1100, 700);
    f.show();
    // The events queued by show() are worked off first, so layout and visibility are settled
    // before they are read.
    ui::DoEvents();
    QMenuBar* mb = f.menuBar();
    ASSERT_EQ(mb, f.ActiveBar21->menueleiste());
    QStringList menues;
    for (QAction* a : mb->actions()) {
        // Separators, hidden entries and actions without a submenu are left out, so the comparison
        // covers only the visible menus, in their order.
        if (a->isVisible() && !a->isSeparator() && a->menu()) menues << a->text();
    }
    EXPECT_EQ(menues, (QStringList{QStringLiteral("&Buchen"), QStringLiteral("Fa&ktura"), QStringLiteral("&Auswerten"),
                                   QStringLiteral("&Stammdaten"), QStringLiteral("&Optionen"), QStringLiteral("Fenster"),
                                   QStringLiteral("?")}));
    // Opening a menu fills it from its band.
    QMenu* buchen = mb->actions().first()->menu();
    // The signal is sent by hand because nobody opens the menu here, and its entries are read
    // right after.
    emit buchen->aboutToShow();
    EXPECT_EQ(buchen->actions().first()->text(), QStringLiteral("Bearbeiten"));
    QToolBar* tb = f.ActiveBar21->symbolleiste(QStringLiteral("mtbHauptleiste"));
    ASSERT_NE(tb, nullptr);
    EXPECT_TRUE(tb->isVisible());
    EXPECT_TRUE(f.statusBar()->isVisible());
    EXPECT_EQ(f.statusBar()->findChildren<QLabel*>(QStringLiteral("Statusfeld")).size(), 6);
    const QImage bild = f.grab().toImage();
    // grab() delivers device pixels, so this equality and the cut-out below hold only at a scale
    // factor of 1.
    EXPECT_EQ(bild.width(), f.width());
    // The menu bar is drawn: not one flat colour.
    const QImage leiste = bild.copy(mb->geometry());
    QSet<QRgb> farben;
    // Every third pixel of the middle row is sampled. Two colours are not enough to pass; a third
    // must occur.
    for (int x = 0; x < leiste.width(); x += 3) farben.insert(leiste.pixel(x, leiste.height() / 2));
    EXPECT_GT(farben.size(), 2);
    const QByteArray ziel = qgetenv("TALDRIN_BILDSCHIRMFOTO");
    if (!ziel.isEmpty()) bild.save(QString::fromLocal8Bit(ziel));
}
