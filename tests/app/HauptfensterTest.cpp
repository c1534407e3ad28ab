#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include "app/Hauptfenster.h"

TEST(Hauptfenster, TitelUndArbeitsbereich) {
    int argc = 1;
    char name[] = "test_app";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Hauptfenster f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Taldrin 13 Zuvodideruzori"));
    EXPECT_NE(f.arbeitsbereich(), nullptr);
}
