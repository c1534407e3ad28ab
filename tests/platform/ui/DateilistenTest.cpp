/*
 * Checks the drive, file and folder lists against the real file system, using temporary folders.
 * Each test sets a path or drive, reads the entries back and counts the callbacks, and two of them
 * delete a listed folder to see what Refresh makes of it.
 */
#include "common/Dateihilfen.h"
#include "common/Testanwendung.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ui/Dateilisten.h"

TEST(Dateilisten, Laufwerke) {
    testApp();
    ui::Laufwerksliste l;
    ASSERT_GE(l.ListCount(), 1);
    // The root file system is always among them and holds every path.
    bool wurzel = false;
    for (int i = 0; i < l.ListCount(); ++i) wurzel = wurzel || l.Wurzel(i) == "/";
    EXPECT_TRUE(wurzel);
    int wechsel = 0;
    l.Change = [&] { ++wechsel; };
    QTemporaryDir tmp;
    l.setDrive(tmp.path());
    EXPECT_TRUE(tmp.path().startsWith(l.Drive()));
    l.setDrive("/");
    EXPECT_EQ(l.Drive(), "/");
    // At most one Change for each setDrive; there may be fewer if a call selects the drive that is
    // already current.
    EXPECT_LE(wechsel, 2);
}

TEST(Dateilisten, DateienNachMuster) {
    testApp();
    QTemporaryDir tmp;
    for (const char* n : {"a.sta", "B.Txt", "c.txt.bak", "d.csv"}) schreiben(tmp.path() + u'/' + n, "x");
    ui::Dateiliste f;
    int klicks = 0, pfade = 0;
    f.Click = [&] { ++klicks; };
    f.PathChange = [&] { ++pfade; };
    // Patterns ignore case and must fit the whole name, so "B.Txt" is listed and "c.txt.bak" is
    // not.
    f.setPattern("*.TXT;*.STA");
    f.setPath(tmp.path() + "/");
    EXPECT_EQ(pfade, 1);
    ASSERT_EQ(f.ListCount(), 2);
    EXPECT_EQ(f.List(0), "a.sta");
    EXPECT_EQ(f.List(1), "B.Txt");
    EXPECT_EQ(f.FileName(), "");
    EXPECT_EQ(klicks, 0);  // filling the list is no click
    f.setListIndex(1);
    EXPECT_EQ(f.FileName(), "B.Txt");
    EXPECT_EQ(klicks, 1);
    // The name is also found without regard to case, and selecting it this way counts as a click.
    f.setFileName("A.STA");
    EXPECT_EQ(f.ListIndex(), 0);
    EXPECT_EQ(klicks, 2);
    // The folder removed while listed: the list empties, nothing breaks.
    ASSERT_TRUE(QDir(tmp.path()).removeRecursively());
    f.Refresh();
    EXPECT_EQ(f.ListCount(), 0);
    EXPECT_EQ(f.FileName(), "");
}

TEST(Dateilisten, Ordner) {
    testApp();
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("eins/zwei");
    QDir(tmp.path()).mkpath("drei");
    ui::Ordnerliste o;
    int wechsel = 0;
    o.Change = [&] { ++wechsel; };
    o.setPath(tmp.path());
    EXPECT_EQ(o.Path(), tmp.path());
    ASSERT_GE(o.ListCount(), 3);
    EXPECT_EQ(o.List(0), "/");
    // The folders leading to the path come first, from the root down, then its subfolders by name.
    EXPECT_EQ(o.List(o.ListCount() - 2), tmp.path() + "/drei");
    EXPECT_EQ(o.List(o.ListCount() - 1), tmp.path() + "/eins");
    // Enter opens the current entry, a double click the clicked one.
    o.setListIndex(o.ListCount() - 1);
    QTest::keyClick(&o, Qt::Key_Return);
    EXPECT_EQ(o.Path(), tmp.path() + "/eins");
    EXPECT_EQ(o.List(o.ListCount() - 1), tmp.path() + "/eins/zwei");
    // Removed while listed: the nearest folder that still stands.
    ASSERT_TRUE(QDir(tmp.path() + "/eins").removeRecursively());
    o.Refresh();
    EXPECT_EQ(o.Path(), tmp.path());
    // One change each for setPath, Enter and the fallback during Refresh.
    EXPECT_EQ(wechsel, 3);
    o.setPath("C:\\gibt\\es\\nicht");
    EXPECT_EQ(o.Path(), "/");
}
