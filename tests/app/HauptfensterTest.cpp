/*
 * Checks that the main window, shown without Laden(), carries its title and has a work area.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include "AppUmgebung.h"

#include "app/MDIForm1.h"

TEST(Hauptfenster, TitelUndArbeitsbereich) {
    Programmordner programm;
    MDIForm1 f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Taldrin 13 Zuvodideruzori"));
    EXPECT_NE(f.arbeitsbereich(), nullptr);
}
