// The file search of the backup sets over a real folder, and the archive
// flag that the list ".Sicherungsstand" stands in for.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Dateihilfen.h"
#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"

using namespace corvexa;

namespace {

QStringList namen(const ui::TabellenArray& liste, long ab = 0) {
    QStringList n;
    for (long z = ab; z <= liste.UpperBound(1); ++z) n << liste.Value(z, 1).textWert();
    return n;
}

QStringList suchen(const QString& ordner, const char* muster, const char* maske) {
    ui::TabellenArray liste;
    DateienSuchen(ordner, QString::fromUtf8(muster), liste, QString::fromUtf8(maske), 1);
    return namen(liste);
}

}  // namespace

TEST(DateienSuchen, MusterUndSpalten) {
    QTemporaryDir tmp;
    const QString ordner = tmp.path() + u'/';
    for (const char* n : {"TLDN001.MDB", "tldn002.mdb", "TLDNX01.MDB", "TLDN0000001.MDB", "TLDN001 - Kopie.MDB",
                          "a1.txt", "ab.txt", "b2.txt", "c.dat", ".versteckt.MDB", "ohne"})
        schreiben(ordner + QString::fromUtf8(n), "x");
    ASSERT_TRUE(QDir(ordner).mkdir(QStringLiteral("Unter.MDB")));

    struct Fall {
        const char *muster, *maske;
        QStringList erwartet;
    };
    const Fall faelle[] = {
        // The category's name pattern: three digits, seven refused, a copy name refused.
        {"*.MDB", "Mandant|TLDN###*.MDB", {"TLDN001.MDB", "tldn002.mdb"}},
        // Without "|" every file of the search; folders and hidden files never.
        {"*.MDB", "Mandant", {"TLDN0000001.MDB", "TLDN001 - Kopie.MDB", "TLDN001.MDB", "tldn002.mdb", "TLDNX01.MDB"}},
        {"*.txt", "Text|?1.txt", {"a1.txt"}},
        {"*.txt", "Text|a*.txt", {"a1.txt", "ab.txt"}},
        {"*.txt", "Text|[ab]?.txt", {"a1.txt", "ab.txt", "b2.txt"}},
        {"*.txt", "Text|[!a]?.txt", {"b2.txt"}},
        {"*.txt", "Text|?#.TXT", {"a1.txt", "b2.txt"}},
        {"?.DAT", "Daten", {"c.dat"}},
        {"*.*", "Alles", {"a1.txt", "ab.txt", "b2.txt", "c.dat", "ohne", "TLDN0000001.MDB", "TLDN001 - Kopie.MDB",
                          "TLDN001.MDB", "tldn002.mdb", "TLDNX01.MDB"}},
        {"*.xyz", "Nichts", {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.muster) + " " + f.maske);
        EXPECT_EQ(suchen(ordner, f.muster, f.maske), f.erwartet);
    }
    EXPECT_TRUE(suchen(tmp.filePath(QStringLiteral("fehlt")) + u'/', "*", "x").isEmpty());

    // Rows are appended after the last one, with every column.
    ui::TabellenArray liste(0, 0, 0, 6);
    liste.SetValue(0, 1, vb::Variant(QStringLiteral("vorher")));
    DateienSuchen(ordner, QStringLiteral("*.MDB"), liste, QStringLiteral("Mandant|TLDN###*.MDB"), 3);
    ASSERT_EQ(liste.UpperBound(1), 2);
    EXPECT_EQ(liste.Value(0, 1).textWert(), QStringLiteral("vorher"));
    EXPECT_EQ(liste.Value(1, 1).textWert(), QStringLiteral("TLDN001.MDB"));
    EXPECT_TRUE(liste.Value(1, 2).identisch(vb::Variant(true)));  // never backed up
    EXPECT_TRUE(liste.Value(1, 3).identisch(vb::Variant(1.0)));
    EXPECT_EQ(liste.Value(1, 4).textWert(), QStringLiteral("Mandant"));
    EXPECT_EQ(liste.Value(1, 5).textWert(), ordner);
    EXPECT_TRUE(liste.Value(1, 6).identisch(vb::Variant(int16_t(3))));
}

TEST(DateienSuchen, DreiGiBZeigenIhreWahreGroesse) {
    QTemporaryDir tmp;
    QFile f(tmp.filePath(QStringLiteral("gross.zip")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (!f.resize(3221225472LL)) GTEST_SKIP() << "Dateisystem ohne Dateien mit Lücken";
    f.close();
    ui::TabellenArray liste;
    DateienSuchen(tmp.path() + u'/', QStringLiteral("*.zip"), liste, QStringLiteral("Zusatz"), 1);
    ASSERT_EQ(liste.Count(1), 1);
    EXPECT_TRUE(liste.Value(0, 3).identisch(vb::Variant(3221225472.0)));
}

TEST(DateiVorhanden, NurNormaleDateien) {
    QTemporaryDir tmp;
    schreiben(tmp.filePath(QStringLiteral("jour2024.mdb")), "x");
    schreiben(tmp.filePath(QStringLiteral(".versteckt")), "x");
    QDir(tmp.path()).mkdir(QStringLiteral("ordner"));
    EXPECT_TRUE(DateiVorhanden(tmp.filePath(QStringLiteral("jour2024.mdb"))));
    EXPECT_TRUE(DateiVorhanden(tmp.filePath(QStringLiteral("JOUR*.MDB"))));
    EXPECT_TRUE(DateiVorhanden(tmp.filePath(QStringLiteral("jour20??.mdb"))));
    EXPECT_FALSE(DateiVorhanden(tmp.filePath(QStringLiteral("ordner"))));
    EXPECT_FALSE(DateiVorhanden(tmp.filePath(QStringLiteral(".versteckt"))));
    EXPECT_FALSE(DateiVorhanden(tmp.filePath(QStringLiteral("fehlt.mdb"))));
    EXPECT_FALSE(DateiVorhanden(QString()));
}

TEST(Archivattribut, SetzenZuruecksetzenUndWiederSetzen) {
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("TLDN001.MDB"));
    const QString nur = tmp.filePath(QStringLiteral("nurlesen.MDB"));
    schreiben(datei, "1234");
    schreiben(nur, "abc");
    ASSERT_EQ(::chmod(QFile::encodeName(nur).constData(), 0444), 0);

    EXPECT_TRUE(ArchivAttributGesetzt(datei));  // new
    EXPECT_TRUE(ArchivAttributZuruecksetzen(datei));
    EXPECT_FALSE(ArchivAttributGesetzt(datei));
    EXPECT_TRUE(ArchivAttributGesetzt(nur));    // its own entry
    EXPECT_TRUE(ArchivAttributZuruecksetzen(nur));
    EXPECT_FALSE(ArchivAttributGesetzt(nur));
    EXPECT_FALSE(ArchivAttributGesetzt(datei));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(nur).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);  // the read-only bit stays

    // The list is hidden: the search never lists it, and reads the flags from it.
    ui::TabellenArray liste;
    DateienSuchen(tmp.path() + u'/', QStringLiteral("*"), liste, QStringLiteral("Alles"), 1);
    ASSERT_EQ(liste.Count(1), 2);
    EXPECT_TRUE(liste.Value(0, 2).istEmpty());
    EXPECT_TRUE(liste.Value(1, 2).istEmpty());

    // Touching sets it again, and so does growing (same time).
    struct timespec jetzt[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    usleep(2000);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(datei).constData(), jetzt, 0), 0);
    EXPECT_TRUE(ArchivAttributGesetzt(datei));
    ASSERT_TRUE(ArchivAttributZuruecksetzen(datei));
    ASSERT_EQ(::stat(QFile::encodeName(datei).constData(), &st), 0);
    {
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("5");
    }
    struct timespec alt[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(datei).constData(), alt, 0), 0);
    EXPECT_TRUE(ArchivAttributGesetzt(datei));
    // A file that is gone counts as changed.
    EXPECT_TRUE(ArchivAttributGesetzt(tmp.filePath(QStringLiteral("fehlt.MDB"))));
}

TEST(Archivattribut, NichtSchreibbareListeLaesstDasZeichenStehen) {
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("a.MDB"));
    schreiben(datei, "x");
    // The run cannot write: a failed write leaves the old list.
    testhilfe::ListeSchreibenScheitert = true;
    EXPECT_FALSE(ArchivAttributZuruecksetzen(datei));
    testhilfe::ListeSchreibenScheitert = false;
    EXPECT_TRUE(ArchivAttributGesetzt(datei));
    // A folder in the place of the list: nothing can be read or written there.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(Sicherungsstanddatei));
    EXPECT_FALSE(ArchivAttributZuruecksetzen(datei));
    EXPECT_TRUE(ArchivAttributGesetzt(datei));
}

TEST(Archivattribut, DefekteListeSetztJedesZeichen) {
    struct Fall {
        const char* name;
        QByteArray inhalt;
    };
    QTemporaryDir vorlage;
    schreiben(vorlage.filePath(QStringLiteral("a.MDB")), "x");
    ASSERT_TRUE(ArchivAttributZuruecksetzen(vorlage.filePath(QStringLiteral("a.MDB"))));
    const QByteArray gut = lesen(vorlage.filePath(Sicherungsstanddatei));
    const Fall faelle[] = {
        // Cut inside the first entry: half of the whole could end right
        // after the heading, which is a sound empty list.
        {"abgeschnitten", gut.left(gut.indexOf('\n') + 1 + (gut.size() - gut.indexOf('\n') - 1) / 2)},
        {"keine Liste", "[Sicherung]\nDatei=a.MDB\n"},
        {"fremdes JSON", "{\"Datei\":\"Layout\",\"Dateien\":[]}"},
        {"falscher Eintrag", gut.left(gut.indexOf('\n') + 1) + "12\tx\t3\ta.MDB\n"},
        {"leerer Name", gut.left(gut.indexOf('\n') + 1) + "1\t2\t3\t\n"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QTemporaryDir tmp;
        const QString a = tmp.filePath(QStringLiteral("a.MDB")), b = tmp.filePath(QStringLiteral("b.MDB"));
        schreiben(a, "x");
        schreiben(b, "y");
        ASSERT_TRUE(ArchivAttributeZuruecksetzen(tmp.path(), {QStringLiteral("a.MDB"), QStringLiteral("b.MDB")}));
        EXPECT_FALSE(ArchivAttributGesetzt(a));
        const QString liste = tmp.filePath(Sicherungsstanddatei);
        schreiben(liste, f.inhalt);
        EXPECT_TRUE(ArchivAttributGesetzt(a));
        EXPECT_TRUE(ArchivAttributGesetzt(b));
        // The next reset keeps the damaged list aside and writes a sound one.
        EXPECT_TRUE(ArchivAttributZuruecksetzen(a));
        EXPECT_EQ(lesen(liste + QStringLiteral(".defekt")), f.inhalt);
        EXPECT_FALSE(ArchivAttributGesetzt(a));
        EXPECT_TRUE(ArchivAttributGesetzt(b));
    }
}

// The state read before the backup is what the list records: a file
// changed after it was read keeps its flag, even when it changed between
// the packing and the reset; an unchanged one loses it.
TEST(Archivattribut, GelesenerStandWirdVermerkt) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.MDB"));
    const QString b = dir.filePath(QStringLiteral("b.MDB"));
    schreiben(a, "eins");
    schreiben(b, "zwei");
    QHash<QString, Dateistand> staende;
    for (const QString& p : {a, b}) {
        Dateistand s;
        ASSERT_TRUE(DateistandLesen(p, s));
        staende.insert(QFileInfo(p).fileName(), s);
    }
    // changed during the run: same size, another time
    schreiben(b, "ZWEI");
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_TRUE(ArchivAttributeZuruecksetzen(dir.path(), staende));
    EXPECT_FALSE(ArchivAttributGesetzt(a));
    EXPECT_TRUE(ArchivAttributGesetzt(b));
    // a file gone from the folder leaves the list
    QFile::remove(a);
    schreiben(a, "neu und laenger");
    EXPECT_TRUE(ArchivAttributGesetzt(a));
}
