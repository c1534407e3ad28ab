/*
 * Checks the dated backup copy that is packed when a client is opened, and the removal of copies
 * that have grown too old. The fixture sets the program's clock to a fixed day, so names such as
 * TLDN001_20261217.BAK are known in advance, and switches the options that control the copying.
 * Most tests open a client and compare the .BAK files in its directory; naming and tidying up are
 * also called directly.
 */
#include <gtest/gtest.h>

#include "tests/common/Dateihilfen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Schema.h"
#include "core/Sicherheitskopie.h"
#include "core/Testumgebung.h"
#include "platform/vb/Datum.h"
#include "platform/zip/Zip.h"

namespace {

class Sicherheitskopie : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QDate heute{2026, 12, 17};
    // Taken before a test changes anything. The options are shared by the whole program, so
    // TearDown writes this copy back.
    ProgrammOptionen vorher = Optionen();

    void SetUp() override { tagSetzen(heute); }
    // The client is closed before the workspace. Clock and options outlive the test, so without
    // the reset later tests would run with this day and these settings.
    void TearDown() override {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        vb::UhrSetzen({});
        Optionen() = vorher;
    }
    // Moves the field and the clock together, so that both name the same day. The lambda holds its
    // own copy of the day, as it is called long after this method has returned.
    void tagSetzen(const QDate& tag) {
        heute = tag;
        vb::UhrSetzen([tag] { return QDateTime(tag, QTime(9, 30)); });
    }
    // Lists files but no folders, which the tests with a folder under the copy's name depend on.
    QStringList kopien() {
        QStringList l = QDir(daten.pfad()).entryList({"*.BAK"}, QDir::Files);
        l.sort();
        return l;
    }
};

TEST_F(Sicherheitskopie, Pfad) {
    EXPECT_EQ(SicherheitskopiePfad("/d/TLDN001.MDB", QDate(2026, 12, 17)), "/d/TLDN001_20261217.BAK");
    // Just the ending of the file name is replaced, not the ".MDB" in the folder's name; month and
    // day are padded to two digits.
    EXPECT_EQ(SicherheitskopiePfad("/a.MDB/TLDN012.MDB", QDate(2027, 1, 2)), "/a.MDB/TLDN012_20270102.BAK");
}

TEST_F(Sicherheitskopie, EinmalAmTagVorDemOeffnen) {
    Optionen().ErweitertesSicherheitskonzept = true;
    Optionen().SicherheitskopieTage = 30;
    ASSERT_TRUE(daten.mandantAnlegen(1));

    ASSERT_TRUE(daten.mandantOeffnen(1));
    ASSERT_EQ(kopien(), QStringList{"TLDN001_20261217.BAK"});
    const QString kopie = daten.pfad("TLDN001_20261217.BAK");
    EXPECT_TRUE(ziparchiv::ArchivPruefen(kopie).ok());
    EXPECT_EQ(ziparchiv::Eintraege(kopie), QStringList{"TLDN001.MDB"});
    // The image the copy was packed from is gone again.
    EXPECT_TRUE(QDir(daten.pfad()).entryList(QDir::Files | QDir::Hidden).filter(".TLDN").isEmpty());
    // The copy is the still closed file: a database that opens with its tables.
    QDir(daten.pfad()).mkdir("aus");
    // Unpacked into a folder of its own, since the entry has the same name as the client's file.
    ASSERT_TRUE(ziparchiv::EintragEntpacken(kopie, "TLDN001.MDB", daten.pfad("aus")).ok());
    {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(daten.pfad("aus/TLDN001.MDB"), false, true);
        EXPECT_EQ(db.TableDefs().Count(), AnzahlTabellen);
        EXPECT_FALSE(db.TableDefs("Konten").Fields().Enthaelt("Bemerkung"));  // not yet upgraded
        db.Close();
        ws.Close();
    }

    // Further openings of the day neither pack nor delete.
    schreiben(kopie, "schon da");
    // The copy now holds "schon da"; packing again would overwrite that text, deleting would
    // remove the file.
    ASSERT_TRUE(daten.mandantOeffnen(1));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_EQ(lesen(kopie), QByteArray("schon da"));
    EXPECT_EQ(kopien().size(), 1);

    // The next day gets its own.
    tagSetzen(QDate(2026, 12, 18));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    // Yesterday's copy stays, as 30 days are allowed.
    EXPECT_EQ(kopien(), (QStringList{"TLDN001_20261217.BAK", "TLDN001_20261218.BAK"}));
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(Sicherheitskopie, OhneOptionKeineKopie) {
    Optionen().ErweitertesSicherheitskonzept = false;
    ASSERT_TRUE(daten.mandantAnlegen(1));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_TRUE(kopien().isEmpty());
}

TEST_F(Sicherheitskopie, AlteKopienNachTagen) {
    struct Fall { int tage; QStringList bleiben; };
    // Copies of client 1 from 31, 30, 1 and 0 days ago, one of client 10 and a foreign name.
    const QStringList alle = {"TLDN001_20261116.BAK", "TLDN001_20261117.BAK", "TLDN001_20261216.BAK",
                              "TLDN001_20261217.BAK", "TLDN001_2026111.BAK", "TLDN010_20200101.BAK"};
    // With 30 days, counted from 17 December, the copy of 17 November is exactly 30 days old and
    // stays, while that of 16 November goes. 0 and negative values delete nothing. The name with a
    // seven-digit date and the copy of client 10 stay in each case.
    const Fall faelle[] = {
        {30, {"TLDN001_20261117.BAK", "TLDN001_20261216.BAK", "TLDN001_20261217.BAK", "TLDN001_2026111.BAK",
              "TLDN010_20200101.BAK"}},
        {1, {"TLDN001_20261216.BAK", "TLDN001_20261217.BAK", "TLDN001_2026111.BAK", "TLDN010_20200101.BAK"}},
        {0, alle},
        {-5, alle},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tage);
        // Each case starts from the same six files, so what the previous one left is removed
        // first.
        for (const QString& k : kopien()) QFile::remove(daten.pfad(k));
        for (const QString& k : alle) schreiben(daten.pfad(k), "x");
        SicherheitskopienAufraeumen(daten.pfad("TLDN001.MDB"), f.tage, heute);
        QStringList soll = f.bleiben;
        soll.sort();
        EXPECT_EQ(kopien(), soll);
    }
    for (const QString& k : kopien()) QFile::remove(daten.pfad(k));
    // Names in small letters are found too.
    schreiben(daten.pfad("tldn001_20200101.bak"), "x");
    // The return value is the number of copies deleted.
    EXPECT_EQ(SicherheitskopienAufraeumen(daten.pfad("TLDN001.MDB"), 30, heute), 1);
    EXPECT_FALSE(QFile::exists(daten.pfad("tldn001_20200101.bak")));
}

TEST_F(Sicherheitskopie, AufraeumenBeimOeffnen) {
    Optionen().ErweitertesSicherheitskonzept = true;
    // With one day allowed, the copy of the 15th is two days old and goes, that of the 16th stays,
    // and the opening adds the 17th.
    Optionen().SicherheitskopieTage = 1;
    ASSERT_TRUE(daten.mandantAnlegen(1));
    schreiben(daten.pfad("TLDN001_20261215.BAK"), "x");
    schreiben(daten.pfad("TLDN001_20261216.BAK"), "x");
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_EQ(kopien(), (QStringList{"TLDN001_20261216.BAK", "TLDN001_20261217.BAK"}));
}

TEST_F(Sicherheitskopie, FehlgeschlagenesPackenWirdGemeldetUndHinterlaesstKeineKopie) {
    Optionen().ErweitertesSicherheitskonzept = true;
    Optionen().SicherheitskopieTage = 0;
    ASSERT_TRUE(daten.mandantAnlegen(1));
    // A folder under the copy's name: the archive cannot be written.
    ASSERT_TRUE(QDir(daten.pfad()).mkdir("TLDN001_20261217.BAK"));
    ASSERT_TRUE(daten.mandantOeffnen(1));  // the opening goes on
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(QString::fromUtf8(
        "Fehler beim Packen der aktuellen Datenbank in die Sicherheitskopie(.BAK). Die Datei könnte beschädigt "
        "sein.\r\rFehler-Nr: ")))
        << anzeige.meldungen[0].text.toStdString();
    // The blocking folder is still there but is not counted, because kopien() lists files.
    EXPECT_TRUE(kopien().isEmpty());
    // The image made for packing has to be removed after a failure too.
    EXPECT_EQ(QDir(daten.pfad()).entryList(QDir::Files | QDir::Hidden).filter(".TLDN").size(), 0);

    // Once the way is free, the next opening of the day makes the copy.
    ASSERT_TRUE(QDir(daten.pfad()).rmdir("TLDN001_20261217.BAK"));
    anzeige.meldungen.clear();
    // The failed attempt does not count as the day's copy, so this opening tries again.
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_EQ(kopien(), QStringList{"TLDN001_20261217.BAK"});
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(Sicherheitskopie, FehlendeDateiWirdNichtGepackt) {
    Optionen().ErweitertesSicherheitskonzept = true;
    // Client 7 was never created, so there is nothing to pack.
    EXPECT_FALSE(daten.mandantOeffnen(7));
    EXPECT_TRUE(kopien().isEmpty());
    ASSERT_EQ(anzeige.meldungen.size(), 1u);  // only the failed opening
}

}  // namespace

TEST_F(Sicherheitskopie, FehlgeschlagenesPackenLoeschtKeineAlteKopie) {
    Optionen().ErweitertesSicherheitskonzept = true;
    // At one day the copy of 1 December, 16 days old, would be due for removal. As today's packing
    // fails, it has to stay: it is the last copy there is.
    Optionen().SicherheitskopieTage = 1;
    ASSERT_TRUE(daten.mandantAnlegen(1));
    schreiben(daten.pfad("TLDN001_20261201.BAK"), "x");
    ASSERT_TRUE(QDir(daten.pfad()).mkdir("TLDN001_20261217.BAK"));
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(kopien(), QStringList{"TLDN001_20261201.BAK"});
}
