#pragma once

// The fixture of the input-field, window-helper and wrapper tests: a
// program folder of its own, a screen that records the status texts, 15
// twips per pixel.

#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "FrameworkUmgebung.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Masse.h"

class EingabeTest : public ::testing::Test {
protected:
    void SetUp() override { ui::TwipsProPixelFestlegen(15); }
    void TearDown() override {
        dao::DBEngine::Workspaces(0).Close();
        ui::TwipsProPixelFestlegen(0);
    }
    QString pfad(const QString& name) const { return m_ordner.pfad(name); }

    Programmordner m_ordner;
    TestOberflaeche m_oberflaeche;
};
