#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/Dateihilfen.h"
#include "core/Programmverzeichnis.h"

namespace {

// The user's copy of a read-only installation over three starts: a default
// project deleted by the user stays deleted, one changed keeps the change,
// one new in a later build arrives.
TEST(Seeden, GeloeschtBleibtGeloeschtNeuesKommtAn) {
    QTemporaryDir dir;
    const QString share = dir.filePath("usr/share/taldrin/"), benutzer = dir.filePath("home/.local/share/Taldrin/");
    QDir().mkpath(share);
    schreiben(share + "Journal1.LST", "journal");
    schreiben(share + "Konto1.LST", "konto");
    auto start = [&] { ProgrammordnerSeeden(share, benutzer); };

    start();
    EXPECT_EQ(lesen(benutzer + "Journal1.LST"), "journal");
    EXPECT_EQ(lesen(benutzer + "Konto1.LST"), "konto");

    ASSERT_TRUE(QFile::remove(benutzer + "Journal1.LST"));  // deleted in the report dialog
    schreiben(benutzer + "Konto1.LST", "geändert");
    schreiben(share + "RG1.LST", "rechnung");  // a later build ships a new default project
    start();
    EXPECT_FALSE(QFile::exists(benutzer + "Journal1.LST"));
    EXPECT_EQ(lesen(benutzer + "Konto1.LST"), QByteArray("geändert"));
    EXPECT_EQ(lesen(benutzer + "RG1.LST"), "rechnung");

    // The list itself is never taken for a project of the installation.
    start();
    EXPECT_FALSE(QFile::exists(benutzer + "Journal1.LST"));
    EXPECT_EQ(lesen(benutzer + QLatin1String(Seedliste)).split('\n').count("RG1.LST"), 1);
}

}  // namespace
