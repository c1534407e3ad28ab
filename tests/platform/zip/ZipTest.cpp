/*
 * Packs single files into zip archives through the ziparchiv functions, then checks, lists and
 * extracts them, comparing the bytes and the folder contents with what is expected. Broken
 * archives are made from a good one by cutting it short or changing one byte, and entries with
 * dangerous names are written with libzip directly. The tests look at error codes and also at what
 * is left on disk after a failure. They share no state, since gtest builds a fresh fixture with
 * its own temporary folder for each test.
 */
#include <gtest/gtest.h>

#include "ZipTesthilfen.h"
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/zip/Zip.h"

namespace {

// An archive built directly with libzip, for names our packer refuses to write.
void rohesArchiv(const QString& pfad, const char* name, const QByteArray& daten) {
    // The ASSERT macros leave only this function on failure; the calling test goes on.
    int e = 0;
    // ZIP_TRUNCATE empties an existing archive, so a loop can reuse one path and find just the
    // latest entry in it.
    zip_t* za = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    ASSERT_NE(za, nullptr);
    // The last argument 0 leaves the buffer with the caller. libzip reads it during zip_close, so
    // daten must stay alive until then.
    zip_source_t* s = zip_source_buffer(za, daten.constData(), static_cast<zip_uint64_t>(daten.size()), 0);
    ASSERT_GE(zip_file_add(za, name, s, 0), 0);
    ASSERT_EQ(zip_close(za), 0);
}

// QTemporaryDir deletes its folder when the fixture is destroyed, so names like a.zip can be
// reused between tests.
class Zip : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pfad(const QString& n) const { return dir.filePath(n); }
};

TEST_F(Zip, PackenPruefenEntpackenErgibtDieselbenBytes) {
    const QByteArray daten = inhalt(300000);
    schreiben(pfad("TLDN001.MDB"), daten);
    ASSERT_TRUE(ziparchiv::DateiPacken(pfad("TLDN001_20261217.BAK"), pfad("TLDN001.MDB")).ok());
    EXPECT_TRUE(ziparchiv::ArchivPruefen(pfad("TLDN001_20261217.BAK")).ok());
    EXPECT_EQ(ziparchiv::Eintraege(pfad("TLDN001_20261217.BAK")), QStringList{"TLDN001.MDB"});
    EXPECT_LT(QFileInfo(pfad("TLDN001_20261217.BAK")).size(), daten.size());

    QDir(dir.path()).mkdir("ziel");
    // The entry was stored as TLDN001.MDB and is asked for in lower case: the lookup ignores case,
    // and the file gets the requested spelling.
    ASSERT_TRUE(ziparchiv::EintragEntpacken(pfad("TLDN001_20261217.BAK"), "tldn001.mdb", pfad("ziel")).ok());
    EXPECT_EQ(lesen(pfad("ziel/tldn001.mdb")), daten);
    // Nothing but the one file is left in the target folder.
    EXPECT_EQ(QDir(pfad("ziel")).entryList(QDir::Files | QDir::Hidden), QStringList{"tldn001.mdb"});
}

TEST_F(Zip, PackenErsetztEinVorhandenesArchivGanz) {
    schreiben(pfad("a.txt"), "eins");
    schreiben(pfad("b.txt"), "zwei");
    ASSERT_TRUE(ziparchiv::DateiPacken(pfad("x.zip"), pfad("a.txt")).ok());
    ASSERT_TRUE(ziparchiv::DateiPacken(pfad("x.zip"), pfad("b.txt")).ok());
    EXPECT_EQ(ziparchiv::Eintraege(pfad("x.zip")), QStringList{"b.txt"});
    // A plain file under the archive's name is replaced as well.
    schreiben(pfad("y.zip"), "kein Archiv");
    ASSERT_TRUE(ziparchiv::DateiPacken(pfad("y.zip"), pfad("a.txt")).ok());
    EXPECT_TRUE(ziparchiv::ArchivPruefen(pfad("y.zip")).ok());
}

TEST_F(Zip, FehlgeschlagenesPackenHinterlaesstKeinArchiv) {
    // A nummer of -1 means that the failure is required but its code is not compared.
    struct Fall { const char* archiv; const char* datei; int nummer; };
    schreiben(pfad("da.txt"), "x");
    const Fall faelle[] = {
        {"a.zip", "fehlt.txt", ziparchiv::ZipQuelleFehlt},
        {"kein/ordner/b.zip", "da.txt", -1},
    };
    for (const auto& f : faelle) {
        ziparchiv::ZipErgebnis e = ziparchiv::DateiPacken(pfad(f.archiv), pfad(f.datei));
        EXPECT_FALSE(e.ok()) << f.archiv;
        if (f.nummer >= 0) {
            EXPECT_EQ(e.Nummer, f.nummer) << f.archiv;
        }
        EXPECT_FALSE(e.Beschreibung.isEmpty());
        EXPECT_FALSE(QFile::exists(pfad(f.archiv))) << f.archiv;
    }
    // Hidden files are listed too, so a leftover temporary file would also fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"da.txt"});
}

TEST_F(Zip, PruefenErkenntUnbrauchbareArchive) {
    const QByteArray daten = inhalt(50000);
    schreiben(pfad("db.mdb"), daten);
    ASSERT_TRUE(ziparchiv::DateiPacken(pfad("gut.zip"), pfad("db.mdb")).ok());
    const QByteArray gut = lesen(pfad("gut.zip"));

    QByteArray gekippt = gut;
    // XOR with a nonzero value is certain to change the byte.
    gekippt[gut.size() / 2] = static_cast<char>(gekippt[gut.size() / 2] ^ 0x55);  // inside the compressed data
    struct Fall { const char* name; QByteArray bytes; };
    const Fall faelle[] = {
        {"kopie.bak", daten},                  // a plain copy of the database
        {"leer.bak", QByteArray()},
        {"halb.bak", gut.left(gut.size() / 2)},
        {"gekippt.bak", gekippt},
    };
    for (const auto& f : faelle) {
        schreiben(pfad(f.name), f.bytes);
        EXPECT_FALSE(ziparchiv::ArchivPruefen(pfad(f.name)).ok()) << f.name;
    }
    EXPECT_FALSE(ziparchiv::ArchivPruefen(pfad("gibtsnicht.bak")).ok());
}

TEST_F(Zip, EntpackenVerweigertUnsichereNamen) {
    // gespeichert is the name inside the archive, verlangt the one passed to EintragEntpacken.
    // They differ in the last case, where a harmless entry x is stored and the empty requested
    // name alone has to cause the refusal.
    struct Fall { const char* gespeichert; const char* verlangt; };
    const Fall faelle[] = {
        {"../boese.mdb", "../boese.mdb"},
        {"/tmp/boese.mdb", "/tmp/boese.mdb"},
        {"sub/boese.mdb", "sub/boese.mdb"},
        {"..\\boese.mdb", "..\\boese.mdb"},
        {"C:boese.mdb", "C:boese.mdb"},
        {"..", ".."},
        {"x", ""},
    };
    QDir(dir.path()).mkdir("ziel");
    for (const auto& f : faelle) {
        rohesArchiv(pfad("boese.zip"), f.gespeichert, "inhalt");
        ziparchiv::ZipErgebnis e = ziparchiv::EintragEntpacken(pfad("boese.zip"), QString::fromUtf8(f.verlangt), pfad("ziel"));
        EXPECT_EQ(e.Nummer, ziparchiv::ZipUnsichererName) << f.gespeichert;
        EXPECT_TRUE(QDir(pfad("ziel")).isEmpty()) << f.gespeichert;
    }
    // From ziel, ../boese.mdb would land here, one folder up.
    EXPECT_FALSE(QFile::exists(pfad("boese.mdb")));
    EXPECT_FALSE(QFile::exists(pfad("sub")));
}

TEST_F(Zip, FehlgeschlagenesEntpackenLaesstDieVorhandeneDateiStehen) {
    schreiben(pfad("db.mdb"), inhalt(80000));
    ASSERT_TRUE(ziparchiv::DateiPacken(pfad("k.zip"), pfad("db.mdb")).ok());
    QByteArray kaputt = lesen(pfad("k.zip"));
    // The flipped byte lies in the entry's data, so the archive's directory stays readable and the
    // missing name below still yields ZipEintragFehlt.
    kaputt[kaputt.size() / 2] = static_cast<char>(kaputt[kaputt.size() / 2] ^ 0x55);
    schreiben(pfad("k.zip"), kaputt);

    QDir(dir.path()).mkdir("ziel");
    schreiben(pfad("ziel/db.mdb"), "alter Stand");
    ziparchiv::ZipErgebnis e = ziparchiv::EintragEntpacken(pfad("k.zip"), "db.mdb", pfad("ziel"));
    EXPECT_FALSE(e.ok());
    // The old content must survive although the damage shows up only while the entry's data is
    // being read.
    EXPECT_EQ(lesen(pfad("ziel/db.mdb")), QByteArray("alter Stand"));
    EXPECT_EQ(QDir(pfad("ziel")).entryList(QDir::Files | QDir::Hidden), QStringList{"db.mdb"});

    EXPECT_EQ(ziparchiv::EintragEntpacken(pfad("k.zip"), "anderer.mdb", pfad("ziel")).Nummer, ziparchiv::ZipEintragFehlt);
    // db.mdb is plain letters without any zip structure.
    EXPECT_EQ(ziparchiv::EintragEntpacken(pfad("db.mdb"), "db.mdb", pfad("ziel")).Nummer, ziparchiv::ZipKeinArchiv);
}

}  // namespace
