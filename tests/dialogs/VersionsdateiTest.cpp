// The version file of the web update: its keys, variants, the offer and the
// notes of newer releases.

#include <gtest/gtest.h>

#include "dialogs/Versionsdatei.h"
#include "platform/vb/Cp1252.h"

using namespace corvexa;

// Each row is parsed by VersionsdateiLesen, and the parsed release and file name then go into
// UpdateAngeboten together with the installed release. A missing or rejected value comes back as
// an empty string, so one bad line doesn't spoil the others. An offer needs both a higher release
// number and a usable file name. The second test covers the steps around the parser: decoding the
// bytes, cutting the notes down to the newer releases and checking a file name.
TEST(Versionsdatei, LesenAlsTabelle) {
    struct Fall {
        const char* name;
        QString text;
        bool varianten;
        int installiert;
        QString version, release, datei;
        bool angeboten;
        QString hinweise;
        int anzahlVarianten;
    };
    const QString kopf = QStringLiteral("Version: 13\r\nRelease: 07\r\n");
    // Keys match in either case, and "07" becomes "7". A file name counts only when a line break
    // closes it, and notes only when their end mark follows. The offer compares releases alone:
    // release 3 of version 14 is not offered to an installed release 5. With variants, the first
    // one left supplies the file, so B.zip moves up when a/b.zip is dropped.
    const std::vector<Fall> faelle = {
        {"5 gegen 07", kopf + "ReleaseDatei: TaldrinV13R7.zip\r\n", false, 5, "13", "7", "TaldrinV13R7.zip", true, {}, 0},
        {"7 gegen 07", kopf + "ReleaseDatei: TaldrinV13R7.zip\r\n", false, 7, "13", "7", "TaldrinV13R7.zip", false, {}, 0},
        {"neuere Version, älteres Release", "Version: 14\r\nRelease: 03\r\nReleaseDatei: T.zip\r\n", false, 5, "14",
         "3", "T.zip", false, {}, 0},
        {"ReleaseDatei ohne Zeilenende", kopf + "ReleaseDatei: T.zip", false, 5, "13", "7", "", false, {}, 0},
        {"ohne Hinweisende", kopf + "ReleaseHinweiseStart:\r\nRelease 7\r\n", false, 5, "13", "7", "", false, {}, 0},
        {"Hinweise", kopf + "ReleaseHinweiseStart:\r\nRelease 7: neu\r\nReleaseHinweiseEnde:\r\n", false, 5, "13", "7",
         "", false, "Release 7: neu\r\n", 0},
        {"kleine Schlüssel", "version: 13\r\nrelease: 08\r\nreleasedatei: T.zip\r\n", false, 5, "13", "8", "T.zip", true,
         {}, 0},
        {"zwei Varianten", kopf + "ReleaseDatei: A.zip;Normales Update|B.zip;Mit Vorlagen\r\n", true, 5, "13", "7",
         "A.zip", true, {}, 2},
        {"Ordner", kopf + "ReleaseDatei: ../T.zip\r\n", false, 5, "13", "7", "", false, {}, 0},
        {"Platzhalter", kopf + "ReleaseDatei: T*.zip\r\n", false, 5, "13", "7", "", false, {}, 0},
        {"Variante mit Ordner fällt weg", kopf + "ReleaseDatei: a/b.zip;Weg|B.zip;Bleibt\r\n", true, 5, "13", "7",
         "B.zip", true, {}, 1},
        {"keine Zahl", "Version: xy\r\nRelease: 0a\r\nReleaseDatei: T.zip\r\n", false, 5, "", "", "T.zip", false, {}, 0},
    };
    for (const Fall& f : faelle) {
        const Versionsangaben a = VersionsdateiLesen(f.text, f.varianten);
        EXPECT_EQ(a.version, f.version) << f.name;
        EXPECT_EQ(a.release, f.release) << f.name;
        EXPECT_EQ(a.datei, f.datei) << f.name;
        EXPECT_EQ(UpdateAngeboten(a.release, f.installiert, a.datei), f.angeboten) << f.name;
        EXPECT_EQ(a.hinweise, f.hinweise) << f.name;
        EXPECT_EQ(a.varianten.size(), f.anzahlVarianten) << f.name;
    }
    // The index picks the row "zwei Varianten" by position, so a row inserted before it would
    // break these checks.
    const Versionsangaben zwei = VersionsdateiLesen(faelle[7].text, true);
    EXPECT_EQ(zwei.varianten[1].datei, QStringLiteral("B.zip"));
    EXPECT_EQ(zwei.varianten[1].beschreibung, QStringLiteral("Mit Vorlagen"));
    EXPECT_TRUE(VersionsdateiLesen(QStringLiteral("Folgeversion: ja\r\nSetupNeu:\r\n"), false).folgeversion);
    EXPECT_FALSE(VersionsdateiLesen(QStringLiteral("Version: 13\r\n"), false).folgeversion);
}

TEST(Versionsdatei, KodierungUndNeuereHinweise) {
    const QString text = QStringLiteral("ReleaseHinweiseStart:\r\nÄnderungen für Prüfer\r\nReleaseHinweiseEnde:");
    // The umlauts matter here: their single Cp1252 bytes don't form valid UTF-8 in this text, so
    // the two encodings can be told apart. Plain ASCII would pass either way.
    EXPECT_EQ(VersionstextDekodieren(vb::Cp1252Kodieren(text)), text);
    EXPECT_EQ(VersionstextDekodieren(text.toUtf8()), text);

    const QString hinweise = QStringLiteral("Release 9: C\r\nRelease 8: B\r\nRelease 5: A\r\nFennrick GmbH\r\n");
    QString t;
    // With release 5 installed, its own section is cut out, while sections 9 and 8 and the closing
    // line, which belongs to no release, stay.
    ASSERT_TRUE(NeuereHinweise(hinweise, QStringLiteral("13"), QStringLiteral("9"), 5, &t));
    EXPECT_EQ(t, QStringLiteral("Release 9: C\r\nRelease 8: B\r\nFennrick GmbH\r\n"));
    // no section of the installed release: the notes stay as they are
    EXPECT_FALSE(NeuereHinweise(hinweise, QStringLiteral("13"), QStringLiteral("9"), 4, &t));
    // The section for release 5 is present in both calls, so it is the version "1" and the empty
    // release that lead to false.
    EXPECT_FALSE(NeuereHinweise(hinweise, QStringLiteral("1"), QStringLiteral("9"), 5, &t));
    EXPECT_FALSE(NeuereHinweise(hinweise, QStringLiteral("13"), QString(), 5, &t));

    // Path separators, the drive colon, wildcards, quotes, a control character, the two dot names
    // and the empty name are all refused. Hyphens and underscores must pass, as the release
    // archives use them.
    for (const char* schlecht : {"", ".", "..", "a/b", "a\\b", "c:x", "a?", "a*", "a\"b", "a<b", "a>b", "a|b", "a\tb"})
        EXPECT_FALSE(SchlichterDateiname(QString::fromUtf8(schlecht))) << schlecht;
    EXPECT_TRUE(SchlichterDateiname(QStringLiteral("TaldrinV13R8-linux-x86_64.zip")));
}
