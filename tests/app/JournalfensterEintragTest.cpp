// The journal window is made known at start, so that the command
// BuchenTabelle has its part; one instance at a time.
#include <gtest/gtest.h>

#include "StartUmgebung.h"
#include "app/Einrichtung.h"
#include "app/Programmteile.h"
#include "journal/BuchungsTabelle.h"

TEST(Journalfenster, NachDemEinrichtenBekanntAlsEineInstanz) {
    testApp();
    ProgrammteileLeeren();
    EXPECT_FALSE(ProgrammteilVorhanden(QStringLiteral("BuchungsTabelle")));
    ProgrammteileEinrichten();
    ASSERT_TRUE(ProgrammteilVorhanden(QStringLiteral("BuchungsTabelle")));
    Fensterfabrik fabrik = FensterfabrikVon(QStringLiteral("BuchungsTabelle"));
    ui::Arbeitsfenster* erstes = fabrik(0);
    ASSERT_NE(erstes, nullptr);
    EXPECT_EQ(erstes->Name(), QStringLiteral("BuchungsTabelle"));
    EXPECT_EQ(fabrik(0), erstes);
    delete erstes;
    EXPECT_EQ(BuchungsTabelle::offeneInstanz(), nullptr);
    ProgrammteileLeeren();
}
