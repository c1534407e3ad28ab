/*
 * Exercises file helpers against real files in temporary folders that vanish when their test ends.
 * Pattern matching is checked first on bare strings, then as a semicolon-separated list, then
 * through the folder listing that applies such a list to names on disk. The second half concerns
 * atomic writing, where a failed call must leave existing data alone and explain itself through a
 * Schreibfehler.
 */
#include <gtest/gtest.h>

#include "common/Dateihilfen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/files/Platzhalter.h"
#include "platform/files/Textdatei.h"

TEST(Platzhalter, Muster) {
    struct Fall { const char *name, *muster; bool passt; };
    const Fall faelle[] = {
        {"a.sta", "*.STA", true},
        {"B.Txt", "*.txt", true},
        {"c.txt.bak", "*.txt", false},
        {"Übersicht.TXT", "ü*.txt", true},   // umlauts without regard to case
        {"K1.mdb", "K#.MDB", true},
        {"KA.mdb", "K#.MDB", false},
        {"K12.mdb", "K#.MDB", false},       // "#" is one digit
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"b1", "[a-c]#", true},
        {"d1", "[a-c]#", false},
        {"d1", "[!a-c]#", true},
        {"B1", "[a-c]#", true},
        {"[x", "[x", true},                  // an unclosed bracket is a plain character
        {"", "*", true},
        {"", "?", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    // The last pattern has many stars and no c to find, so a matcher that tries each way of
    // splitting the run of a's would take extremely long here.
    for (const Fall& f : faelle)
        EXPECT_EQ(dateien::PlatzhalterPasst(QString::fromUtf8(f.name), QString::fromUtf8(f.muster)), f.passt)
            << f.name << " ~ " << f.muster;
}

TEST(Platzhalter, Musterliste) {
    EXPECT_TRUE(dateien::MusterlistePasst("a.sta", "*.TXT;*.STA"));
    EXPECT_TRUE(dateien::MusterlistePasst("B.Txt", "*.TXT; *.STA"));
    EXPECT_FALSE(dateien::MusterlistePasst("c.txt.bak", "*.TXT;*.STA"));
    // In a list, *.* also covers names without a dot, and the empty list below accepts a name
    // instead of refusing it.
    EXPECT_TRUE(dateien::MusterlistePasst("ohnepunkt", "*.*"));
    EXPECT_TRUE(dateien::MusterlistePasst("x", ""));
}

TEST(Platzhalter, OrdnerAuflisten) {
    QTemporaryDir tmp;
    const QString o = tmp.path();
    for (const char* n : {"a.sta", "B.Txt", "c.txt.bak", ".versteckt.txt", "d.TXT"}) schreiben(o + u'/' + QString::fromUtf8(n), "x");
    QDir(o).mkdir("ordner.txt");  // folders are no files
    ASSERT_EQ(QFile::link(o + "/d.TXT", o + "/verweis.txt"), true);
    // The order ignores case: by byte value B.Txt would come before a.sta. The hidden file fits
    // *.TXT yet stays out, while the link to d.TXT is listed like a file.
    EXPECT_EQ(dateien::DateienAuflisten(o, "*.TXT;*.STA"),
              (QStringList{"a.sta", "B.Txt", "d.TXT", "verweis.txt"}));
    EXPECT_EQ(dateien::OrdnerAuflisten(o), QStringList{"ordner.txt"});
    EXPECT_TRUE(dateien::DateienAuflisten(o + "/fehlt", "*.*").isEmpty());
}

TEST(Textdatei, AtomarSchreiben) {
    QTemporaryDir tmp;
    const QString datei = tmp.path() + "/tabelle.txt";
    ASSERT_TRUE(dateien::AtomarSchreiben(datei, "alt"));
    ASSERT_TRUE(dateien::AtomarSchreiben(datei, "neu\r\n"));
    EXPECT_EQ(lesen(datei), "neu\r\n");
    // A folder in the file's place: the write fails with a reason, nothing changes.
    const QString ordner = tmp.path() + "/belegt.txt";
    QDir(tmp.path()).mkdir("belegt.txt");
    schreiben(ordner + "/innen", "bleibt");
    dateien::Schreibfehler f;
    EXPECT_FALSE(dateien::AtomarSchreiben(ordner, "x", &f));
    EXPECT_NE(f.Nummer, 0);
    EXPECT_FALSE(f.Beschreibung.isEmpty());
    EXPECT_EQ(lesen(ordner + "/innen"), "bleibt");
    // A folder that is gone: no stray temporary file, an error.
    EXPECT_FALSE(dateien::AtomarSchreiben(tmp.path() + "/fehlt/x.txt", "x", &f));
    // Hidden entries are included so that a leftover temporary file with a leading dot would show
    // up too.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"tabelle.txt"}));
}
