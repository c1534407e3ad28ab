/*
 * Runs DatenbankReparierenKomprimieren on real client databases in a test directory and judges it
 * by what it leaves behind: file size, journal rows, temporary and saved copies, and the messages,
 * help texts and mouse pointer recorded by the test surface. The fixture fills a journal and
 * empties most of it again. The tests then cover a successful run, failures on the way, and repair
 * of sound, damaged, foreign and missing files. Helpers open the database in a workspace of their
 * own and close it before the next run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Mandant.h"
#include "core/Reparatur.h"
#include "core/Testumgebung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Format.h"

namespace {

using vb::Variant;

class Komprimierung : public ::testing::Test {
protected:
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    QString pfad;

    // Leaves client 1 with exactly 10 journal rows in a file that once held 3000. The tests rely
    // on both: the 10 as the count that must survive, the freed space as the reason the file can
    // shrink.
    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        pfad = daten.mandantPfad(1);
        // Rows in, most of them out again: room for the compaction to free.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad);
        // One transaction around the loop; without it SQLite would commit each of the 3000 inserts
        // separately, which is slow.
        ws.BeginTrans();
        for (int i = 1; i <= 3000; ++i)
            db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Buchungstext) VALUES (?, ?)",
                                {Variant(int32_t(i)), Variant(QString("Buchung %1 mit etwas Text").arg(i))});
        ws.CommitTrans();
        db.SqliteAusfuehren("DELETE FROM Journal WHERE LfdNr > 10");
        db.Close();
        ws.Close();
        // Setting up the client may have left help texts; hilfe() is compared as a whole list, so
        // it has to start empty.
        oberflaeche.hilfetexte.clear();
    }
    QByteArray inhalt() {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens read-only, so counting does not alter the file under test. The result stays -1 if the
    // query yields no row, which no expectation here accepts as a count.
    int64_t buchungen() {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad, false, true);
        int64_t n = -1;
        {
            // The statement lives in its own block so that it is finished before the database it
            // reads from is closed.
            dao::Anweisung a(db, "SELECT count(*) FROM Journal");
            if (a.Schritt()) n = a.Spalte(0).ganzWert();
        }
        db.Close();
        ws.Close();
        return n;
    }
    std::vector<std::string> hilfe() {
        std::vector<std::string> s;
        for (const QString& h : oberflaeche.hilfetexte) s.push_back(h.toStdString());
        return s;
    }
    QString temp() const { return QFileInfo(pfad).absolutePath() + "/TempTLDN001.MDB"; }
};

TEST_F(Komprimierung, ErfolgMitGroessen) {
    const qint64 alt = QFileInfo(pfad).size();
    // Starts from a value other than 0, so the 0 expected at the end proves that the run resets
    // the pointer.
    oberflaeche.mauszeiger = 11;
    ASSERT_TRUE(DatenbankReparierenKomprimieren("TLDN001.MDB", false, false, true));
    const qint64 neu = QFileInfo(pfad).size();
    EXPECT_LT(neu, alt);
    EXPECT_EQ(buchungen(), 10);
    EXPECT_FALSE(QFileInfo::exists(temp()));

    ASSERT_EQ(oberflaeche.meldungen.size(), 1u);
    const QString maske = "###,###,###,###,###";
    EXPECT_EQ(oberflaeche.meldungen[0].text.toStdString(),
              ("Die Komprimierung wurde erfolgreich beendet!\r\rAlte Größe: " + vb::Format(Variant(double(alt)), maske) +
               " Bytes\rNeue Größe: " + vb::Format(Variant(double(neu)), maske) + " Bytes")
                  .toStdString());
    // The empty last entry is the help line being cleared after the work.
    EXPECT_EQ(hilfe(), (std::vector<std::string>{"Komprimierung von: " + pfad.toStdString(), ""}));
    EXPECT_EQ(oberflaeche.mauszeiger, 0);

    // Without the report a successful run shows nothing; a copy left by an
    // earlier run is replaced without a failure.
    oberflaeche.meldungen.clear();
    QFile rest(temp());
    ASSERT_TRUE(rest.open(QIODevice::WriteOnly));
    rest.write("Rest eines abgebrochenen Laufs");
    rest.close();
    EXPECT_TRUE(DatenbankReparierenKomprimieren("TLDN001.MDB", false, false, false));
    EXPECT_TRUE(oberflaeche.meldungen.empty());
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_EQ(buchungen(), 10);
}

// A compaction that fails on the way leaves the original as it was.
TEST_F(Komprimierung, FehlerLaesstOriginalStehen) {
    // The whole content is kept, not just size or row count, so a single changed byte in the
    // original would show.
    const QByteArray vorher = inhalt();
    struct Fall { const char* wie; std::function<void()> vorbereiten; std::function<void()> aufraeumen; };
    // Declared outside the cases because the registration has to outlast vorbereiten: it stays
    // held during the run and is dropped by aufraeumen.
    std::unique_ptr<dao::mehrplatz::Anmeldung> andere;
    // Two ways to fail. In the first, a folder takes the temporary file's name, and its subfolder
    // "belegt" keeps it from being removed as an empty folder. In the second, a shared
    // registration on the same file stands for another user.
    const Fall faelle[] = {
        {"temporary name blocked", [&] { ASSERT_TRUE(QDir().mkpath(temp() + "/belegt")); },
         [&] { QDir(temp()).removeRecursively(); }},
        {"open on another station",
         [&] { andere = dao::mehrplatz::Anmeldung::Anmelden(pfad, dao::mehrplatz::Zugriff::Gemeinsam); },
         [&] { andere.reset(); }},
    };
    for (const Fall& f : faelle) {
        oberflaeche.meldungen.clear();
        oberflaeche.hilfetexte.clear();
        f.vorbereiten();
        EXPECT_FALSE(DatenbankReparierenKomprimieren("TLDN001.MDB", false, false, true)) << f.wie;
        f.aufraeumen();
        EXPECT_EQ(inhalt(), vorher) << f.wie;
        ASSERT_EQ(oberflaeche.meldungen.size(), 1u) << f.wie;
        // The expected text stops after "Fehler: ", since the two cases need not end in the same
        // error.
        EXPECT_TRUE(oberflaeche.gemeldet("Fehler beim Komprimieren der Datenbank!\r\rDatenbank: " + pfad + "\rFehler: "))
            << f.wie << ": " << oberflaeche.meldungen[0].text.toStdString();
        EXPECT_EQ(hilfe().back(), "") << f.wie;
        EXPECT_EQ(oberflaeche.mauszeiger, 0);
    }
    EXPECT_EQ(buchungen(), 10);
}

// The stages build on one another: a sound file, the same file with destroyed pages, a file that
// is no database, and a file that does not exist.
TEST_F(Komprimierung, Reparatur) {
    // A sound file: repaired (nothing to do) and compacted, without a word.
    ASSERT_TRUE(DatenbankReparierenKomprimieren("TLDN001.MDB", true, false, false));
    EXPECT_TRUE(oberflaeche.meldungen.empty());
    EXPECT_EQ(hilfe(), (std::vector<std::string>{"Reparatur von: " + pfad.toStdString(),
                                                 "Komprimierung von: " + pfad.toStdString(), ""}));
    EXPECT_EQ(buchungen(), 10);

    // Damaged pages: what could be saved is kept, the loss is reported and the
    // damaged original stays beside the file.
    {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad);
        ws.BeginTrans();
        // Puts rows 11 to 3000 back next to the 10 that remain, so the journal again spans enough
        // pages to damage.
        for (int i = 11; i <= 3000; ++i)
            db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Buchungstext) VALUES (?, ?)",
                                {Variant(int32_t(i)), Variant(QString("Buchung %1 mit etwas Text").arg(i))});
        ws.CommitTrans();
        // The middle third of the journal's pages, wherever the file keeps
        // them (the catalogue's share of the file varies).
        std::vector<int64_t> seiten;
        int64_t groesse = 0;
        {
            dao::Anweisung g(db, "PRAGMA page_size");
            if (g.Schritt()) groesse = g.Spalte(0).ganzWert();
            // SQLite's dbstat table lists the pages of each table. Taking leaf pages hits the rows
            // themselves and spares the inner pages that lead to them.
            dao::Anweisung a(db, "SELECT pageno FROM dbstat WHERE name = 'Journal' AND pagetype = 'leaf' ORDER BY pageno");
            while (a.Schritt()) seiten.push_back(a.Spalte(0).ganzWert());
        }
        db.Close();
        ws.Close();
        ASSERT_GT(groesse, 0);
        // With 6 pages the loop below runs from 6/3 = 2 up to, but not including, 12/3 = 4, so at
        // least two pages are overwritten and sound ones remain on both sides.
        ASSERT_GE(seiten.size(), 6u);
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (size_t i = seiten.size() / 3; i < 2 * seiten.size() / 3; ++i) {
            // SQLite counts pages from 1: with 4096 bytes a page, page 3 starts at 8192.
            f.seek((seiten[i] - 1) * groesse);
            f.write(QByteArray(int(groesse), char(0xA5)));
        }
        f.close();
    }
    oberflaeche.meldungen.clear();
    EXPECT_TRUE(DatenbankReparierenKomprimieren("TLDN001.MDB", true, false, false));
    ASSERT_EQ(oberflaeche.meldungen.size(), 1u);
    EXPECT_TRUE(oberflaeche.gemeldet("Die Datenbank war beschädigt und wurde repariert."))
        << oberflaeche.meldungen[0].text.toStdString();
    // How many rows are lost depends on the page layout, so the test asks just for fewer than
    // before.
    EXPECT_LT(buchungen(), 3000);
    EXPECT_FALSE(QDir(daten.pfad()).entryList({"TLDN001.MDB.defekt-*"}).isEmpty());

    // No database at all: the repair fails, no compaction is tried.
    QFile kaputt(daten.pfad("TLDN002.MDB"));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write(QByteArray(5000, 'x'));
    kaputt.close();
    oberflaeche.meldungen.clear();
    oberflaeche.hilfetexte.clear();
    EXPECT_FALSE(DatenbankReparierenKomprimieren("TLDN002.MDB", true, false, true));
    ASSERT_EQ(oberflaeche.meldungen.size(), 1u);
    EXPECT_TRUE(oberflaeche.gemeldet("Fehler bei der Reparatur der Datenbank!\r\rDatenbank: " + daten.pfad("TLDN002.MDB") +
                                     "\rFehler: 3049\rBeschreibung: "))
        << oberflaeche.meldungen[0].text.toStdString();
    // The repair's line and the clearing one; a compaction attempt would have added a third.
    EXPECT_EQ(hilfe().size(), 2u);
    EXPECT_EQ(QFileInfo(daten.pfad("TLDN002.MDB")).size(), 5000);

    // A missing file: the repair's message with repair on, the compaction's without.
    struct Fall { bool reparieren; const char* kopf; };
    for (const Fall& f : {Fall{true, "Fehler bei der Reparatur der Datenbank!"},
                          Fall{false, "Fehler beim Komprimieren der Datenbank!"}}) {
        oberflaeche.meldungen.clear();
        EXPECT_FALSE(DatenbankReparierenKomprimieren("TLDN009.MDB", f.reparieren, false, true));
        ASSERT_EQ(oberflaeche.meldungen.size(), 1u);
        EXPECT_TRUE(oberflaeche.meldungen[0].text.startsWith(f.kopf)) << oberflaeche.meldungen[0].text.toStdString();
    }
    // SQLite can create a missing database on opening; a failed run must not leave such an empty
    // file.
    EXPECT_FALSE(QFileInfo::exists(daten.pfad("TLDN009.MDB")));
}

}  // namespace
