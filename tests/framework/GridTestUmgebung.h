/*
 * Gives a window test its own surroundings: SetUp saves the global program folder and options,
 * then points the folder at a temporary directory and resets the options, and TearDown puts both
 * saved values back so that one test does not change the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Masse.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A program folder of its own (INI file, layout file), fresh options, a
// screen that records the status texts, 15 twips per pixel.
class GridFensterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt keeps using argc and argv for as long as the application object lives, hence the
        // statics.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_framework";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        m_vorherVerzeichnis = Programmverzeichnis;
        m_vorherOptionen = Optionen();
        Programmverzeichnis = m_dir.path() + QStringLiteral("/");
        Optionen() = ProgrammOptionen{};
        ui::TwipsProPixelFestlegen(15);
    }
    void TearDown() override {
        // The database workspace closes while its folder still exists; m_dir is destroyed after
        // TearDown.
        dao::DBEngine::Workspaces(0).Close();
        Programmverzeichnis = m_vorherVerzeichnis;
        Optionen() = m_vorherOptionen;
        ui::TwipsProPixelFestlegen(0);
    }
    QString pfad(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TestOberflaeche m_oberflaeche;
    QString m_vorherVerzeichnis;
    ProgrammOptionen m_vorherOptionen;
};
