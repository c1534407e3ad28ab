/*
 * Runs dao::CompactDatabase and dao::RepairDatabase on real SQLite files in a temporary folder.
 * The fixture builds a new database for each test; the tests then damage it, hold it open from a
 * child process or limit the file size, and compare error numbers, file hashes and folder listings
 * from before and after. SQLite is also opened directly, past the dao layer, to prepare data and
 * read results. These setup connections sit in blocks of their own, so that they are closed before
 * the file is hashed or handed to the function under test.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <set>

#include "tests/common/Kindprozess.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Textvergleich.h"

namespace {

// Turns the outcome of a step into a number, so that success (0) and an expected DaoError can be
// compared in the same way. An exception of another type is not caught here and passes on to the
// caller.
template <class F>
long fehlerVon(F&& schritt) {
    try {
        schritt();
        return 0;
    } catch (const dao::DaoError& e) {
        return e.Nummer();
    }
}

// SQLite hands over both texts with their lengths in bytes and no promise of a terminating zero,
// so the lengths must go on to the comparison. The first parameter is the user pointer, null in
// the registration below.
int kollation(void*, int la, const void* a, int lb, const void* b) {
    return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

// Direct connection for setup and checks. The schema uses COLLATE JETTEXT, which SQLite does not
// know by itself, so each connection has to register it; otherwise a statement that compares those
// columns ends in an error.
struct Db {
    sqlite3* db = nullptr;
    explicit Db(const QString& pfad) {
        sqlite3_open(QFile::encodeName(pfad).constData(), &db);
        sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, kollation);
    }
    ~Db() { sqlite3_close(db); }
    // Takes several statements separated by semicolons. ASSERT_EQ leaves only this method, so the
    // calling test runs on after a failure, with the failure recorded.
    void exec(const std::string& sql) const {
        char* f = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &f), SQLITE_OK) << (f ? f : "") << " in " << sql;
    }
    // Gives the first column of the first row. A statement that cannot be prepared or has no row
    // gives -999, which no count can be.
    int64_t zahl(const std::string& sql) const {
        sqlite3_stmt* s = nullptr;
        int64_t w = -999;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            w = sqlite3_column_int64(s, 0);
        // Also reached when prepare failed; sqlite3_finalize accepts the null statement.
        sqlite3_finalize(s);
        return w;
    }
    std::string text(const std::string& sql) const {
        sqlite3_stmt* s = nullptr;
        std::string w = "<fehler>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            w = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return w;
    }
};

// The text follows from the number alone, so a test can recompute it for a row it finds after a
// repair. The tail has 120 to 169 characters: number 1 gives 121, number 49 gives 169, number 50
// gives 120 again.
std::string buchungstext(int64_t nr) {
    return "Buchung " + std::to_string(nr) + " Müller " + std::string(120 + nr % 50, 'x');
}

// The rows come to roughly 500 KB. That spreads the table over many pages, so one can be lost
// while most rows survive, and it is well above the file size limit in the disk-full case.
constexpr int kZeilen = 3000;

// A client-like file: a journal with counter, text index and unique index, a
// small second table, a view, a trigger and a schema version.
void anlegen(const QString& pfad) {
    Db d(pfad);
    // A new file has user_version 0, so a 7 found later proves that the value was carried over.
    // The final BEGIN opens a transaction for the inserts below; without it each of the 3000 would
    // be committed by itself.
    d.exec("PRAGMA user_version = 7;"
           "CREATE TABLE Journal (LfdNr INTEGER PRIMARY KEY AUTOINCREMENT, Text TEXT COLLATE JETTEXT,"
           " Betrag INTEGER NOT NULL, Datum REAL);"
           "CREATE INDEX Journal_Text ON Journal (Text);"
           "CREATE UNIQUE INDEX Journal_Betrag ON Journal (Betrag);"
           "CREATE TABLE Konten (KontoNr TEXT COLLATE JETTEXT PRIMARY KEY, Bezeichnung TEXT);"
           "INSERT INTO Konten VALUES ('1000', 'Kasse'), ('1200', 'Bank'), ('4400', 'Erlöse');"
           "CREATE TABLE Protokoll (Nr INTEGER PRIMARY KEY, Aktion TEXT);"
           "CREATE TRIGGER Journal_neu AFTER INSERT ON Journal BEGIN"
           " INSERT INTO Protokoll (Aktion) VALUES ('neu ' || new.LfdNr); END;"
           "CREATE VIEW Kasse AS SELECT * FROM Journal WHERE Betrag < 0;"
           "BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(d.db, "INSERT INTO Journal (Text, Betrag, Datum) VALUES (?, ?, ?)", -1, &s, nullptr);
    for (int64_t i = 1; i <= kZeilen; ++i) {
        const std::string t = buchungstext(i);
        // SQLITE_TRANSIENT makes SQLite take its own copy, because t is destroyed at the end of
        // each pass while the binding survives the reset.
        sqlite3_bind_text(s, 1, t.c_str(), -1, SQLITE_TRANSIENT);
        // Different for each row, as the unique index demands, and computable from the row number.
        // Row 1 gets -4990000 and row 500 gets 0, so the view Kasse shows the first 499 rows.
        sqlite3_bind_int64(s, 2, i * 10000 - 5000000);
        sqlite3_bind_double(s, 3, 45000.0 + static_cast<double>(i) / 8);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // The trigger has written one Protokoll row per insert. Emptying the table lets the repair
    // test recognise a single later insert by a count of 1.
    d.exec("COMMIT; DELETE FROM Protokoll;");
}

// Stands for the content of a file in comparisons. A file that cannot be opened gives "<fehlt>",
// which cannot equal a 32-byte hash, so a missing file can be compared before and after as well.
QByteArray inhalt(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return "<fehlt>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden and system entries are included, so that a journal or temporary file left beside the
// database is noticed. Subfolders are not listed.
std::set<QString> dateien(const QString& ordner) {
    std::set<QString> s;
    for (const QString& n : QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System)) s.insert(n);
    return s;
}

// Overwrites a page of the file in the middle of an object's pages.
int64_t seiteZerstoeren(const QString& pfad, const std::string& objekt) {
    int64_t seite, groesse;
    {
        // The block closes the connection before the file is written, so SQLite holds no lock and
        // no cached page by then.
        Db d(pfad);
        // dbstat lists the pages of each table and index. Only leaf pages are taken: overwriting
        // an interior page would cut off all the leaves below it, far more than one page of rows.
        const std::string liste = "FROM dbstat WHERE name = '" + objekt + "' AND pagetype = 'leaf'";
        const int64_t anzahl = d.zahl("SELECT count(*) " + liste);
        // Takes the middle leaf by page number: with 121 leaves the offset is 60, which is the
        // 61st.
        seite = d.zahl("SELECT pageno " + liste + " ORDER BY pageno LIMIT 1 OFFSET " + std::to_string(anzahl / 2));
        groesse = d.zahl("PRAGMA page_size");
    }
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    // Page numbers start at 1, so page 5 of a file with 4096-byte pages begins at byte 16384.
    f.seek((seite - 1) * groesse);
    // 0xA5 is not a valid type byte for a b-tree page, so SQLite reports corruption when it reads
    // the page instead of returning wrong rows.
    f.write(QByteArray(static_cast<int>(groesse), char(0xA5)));
    return seite;
}

// Each test has its own folder with a freshly built database, so it may damage or replace the file
// without affecting another test. The folder goes away with m_dir.
class WartungTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ordner = m_dir.path();
        m_db = m_dir.filePath(QStringLiteral("TLDN001.MDB"));
        anlegen(m_db);
    }
    QTemporaryDir m_dir;
    QString m_ordner;
    QString m_db;
};

}  // namespace

// --- compact ------------------------------------------------------------------

TEST_F(WartungTest, KomprimierenKopiertAllesUndLaesstDieQuelle) {
    {
        Db d(m_db);
        // Keeps 1000 of the 3000 rows. The space of the others stays in the file as free pages,
        // which gives the copy something to save.
        d.exec("DELETE FROM Journal WHERE LfdNr % 3 <> 0");
    }
    const QByteArray vorher = inhalt(m_db);
    const QString ziel = m_dir.filePath(QStringLiteral("TLDN001.TMP"));
    dao::CompactDatabase(m_db, ziel);

    EXPECT_EQ(inhalt(m_db), vorher);
    EXPECT_LT(QFileInfo(ziel).size(), QFileInfo(m_db).size());
    EXPECT_EQ(dateien(m_ordner), (std::set<QString>{QStringLiteral("TLDN001.MDB"), QStringLiteral("TLDN001.TMP")}));
    // Opened only now, so that the hash and the folder listing above show what CompactDatabase
    // itself left behind.
    Db q(m_db), z(ziel);
    EXPECT_EQ(z.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(z.zahl("PRAGMA user_version"), 7);
    // The same query runs on both files, so no expected values are kept here. sqlite_sequence
    // holds the AUTOINCREMENT counter, and the count over sqlite_master covers tables, indexes,
    // trigger and view.
    for (const char* sql : {"SELECT count(*) FROM Journal", "SELECT sum(Betrag) FROM Journal",
                            "SELECT total(length(Text)) FROM Journal", "SELECT count(*) FROM Konten",
                            "SELECT seq FROM sqlite_sequence WHERE name = 'Journal'",
                            "SELECT count(*) FROM sqlite_master"})
        EXPECT_EQ(z.zahl(sql), q.zahl(sql)) << sql;
}

TEST_F(WartungTest, KomprimierenAbgewiesen) {
    QFile kein(m_dir.filePath(QStringLiteral("kein.MDB")));
    ASSERT_TRUE(kein.open(QIODevice::WriteOnly));
    // Has content, but not the header of an SQLite file.
    kein.write(QByteArray(8192, 'k'));
    kein.close();
    // Only has to exist; the temporary QFile creates it empty and closes it at the end of the
    // statement.
    QFile(m_dir.filePath(QStringLiteral("da.MDB"))).open(QIODevice::WriteOnly);

    struct Fall {
        const char* name;
        QString quelle;
        QString ziel;
        long fehler;
    } faelle[] = {
        {"Quelle fehlt", m_dir.filePath(QStringLiteral("fehlt.MDB")), m_dir.filePath(QStringLiteral("a.TMP")), 3024},
        {"Ziel vorhanden", m_db, m_dir.filePath(QStringLiteral("da.MDB")), 3204},
        {"Ziel ist die Quelle", m_db, m_db, 3204},
        {"Zielordner fehlt", m_db, m_dir.filePath(QStringLiteral("nirgends/a.TMP")), 3044},
        {"keine Datenbank", m_dir.filePath(QStringLiteral("kein.MDB")), m_dir.filePath(QStringLiteral("b.TMP")), 3049},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto vorher = dateien(m_ordner);
        // For the missing source both hashes are "<fehlt>", so the comparison below also shows
        // that the attempt did not create the file.
        const QByteArray quelle = inhalt(f.quelle);
        EXPECT_EQ(fehlerVon([&] { dao::CompactDatabase(f.quelle, f.ziel); }), f.fehler);
        EXPECT_EQ(dateien(m_ordner), vorher);
        EXPECT_EQ(inhalt(f.quelle), quelle);
    }
}

TEST_F(WartungTest, KomprimierenWaehrendEinAndererDieDateiOffenHat) {
    // The login is held by another process, and the object a stays in scope while the child waits.
    // The database name is captured by value.
    Kindprozess kind([db = m_db](const Kindprozess::Kanal& k) {
        auto a = dao::mehrplatz::Anmeldung::Anmelden(db, dao::mehrplatz::Zugriff::Gemeinsam);
        k.melden("offen");
        k.warten();
    });
    // Waiting for the message makes sure that Anmelden has returned in the child before the calls
    // below are tried.
    ASSERT_EQ(kind.hoeren(), "offen");
    const QString ziel = m_dir.filePath(QStringLiteral("TLDN001.TMP"));
    EXPECT_EQ(fehlerVon([&] { dao::CompactDatabase(m_db, ziel); }), 3045);
    EXPECT_EQ(fehlerVon([&] { dao::RepairDatabase(m_db); }), 3045);
    EXPECT_FALSE(QFile::exists(ziel));
    kind.toeten();
    // The same call that gave 3045 goes through once the child has ended, with no cleanup by the
    // test in between.
    EXPECT_EQ(fehlerVon([&] { dao::CompactDatabase(m_db, ziel); }), 0);
}

TEST_F(WartungTest, KomprimierenScheitertMittendrin) {
    // Failures after the copy has begun: the disk fills up (a file size limit
    // in a child process), or a damaged page of the source stops the copy.
    struct Fall {
        const char* name;
        bool volleFestplatte;
        long fehler;
    } faelle[] = {{"Festplatte voll", true, 3026}, {"Quelle beschädigt", false, 3049}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The order of the cases matters: the disk case needs the sound file, and this damage
        // stays, as the file is not built again between the cases. The hash below is taken after
        // the damage, so the damaged bytes are what must remain.
        if (!f.volleFestplatte) seiteZerstoeren(m_db, "Journal");
        const QByteArray vorher = inhalt(m_db);
        const auto dateienVorher = dateien(m_ordner);
        const QString ziel = m_dir.filePath(QStringLiteral("TLDN001.TMP"));
        const QString db = m_db;
        Kindprozess kind([&](const Kindprozess::Kanal& k) {
            if (f.volleFestplatte) {
                // A write beyond the limit raises SIGXFSZ, which would end the child. With the
                // signal ignored the write fails with an error instead, as it does on a full disk.
                std::signal(SIGXFSZ, SIG_IGN);
                // 204800 bytes, less than half of what the copy needs. The limit is set in the
                // child, so the test process can go on writing files of any size.
                rlimit grenze{200 * 1024, 200 * 1024};
                setrlimit(RLIMIT_FSIZE, &grenze);
            }
            k.melden(std::to_string(fehlerVon([&] { dao::CompactDatabase(db, ziel); })));
        });
        EXPECT_EQ(kind.hoeren(), std::to_string(f.fehler));
        EXPECT_EQ(kind.beenden(), 0);
        EXPECT_EQ(inhalt(m_db), vorher);
        EXPECT_EQ(dateien(m_ordner), dateienVorher);  // no half copy, no temporary file
    }
}

// --- repair --------------------------------------------------------------------

TEST_F(WartungTest, ReparaturLaesstGesundeDateiInRuhe) {
    const QByteArray vorher = inhalt(m_db);
    // For a healthy file the report says undamaged and names no copy, and the unchanged hash shows
    // that the file was not rewritten either.
    const dao::Reparaturbericht b = dao::RepairDatabase(m_db);
    EXPECT_FALSE(b.beschaedigt);
    EXPECT_TRUE(b.defekteKopie.isEmpty());
    EXPECT_EQ(inhalt(m_db), vorher);
    EXPECT_EQ(dateien(m_ordner), std::set<QString>{QStringLiteral("TLDN001.MDB")});
}

// Damages in turn the table and each of its two indexes. Rows live in the pages of the table, so
// only the first case loses some; an index can be built again from the table.
TEST_F(WartungTest, ReparaturRettetDieLesbarenZeilen) {
    struct Fall {
        const char* objekt;  // whose page is overwritten
        bool zeilenVerloren;
    } faelle[] = {{"Journal", true}, {"Journal_Text", false}, {"Journal_Betrag", false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.objekt);
        // The previous pass left a repaired file under this name, so each case starts from a new
        // one.
        QFile::remove(m_db);
        anlegen(m_db);
        seiteZerstoeren(m_db, f.objekt);
        const QByteArray beschaedigt = inhalt(m_db);

        const dao::Reparaturbericht b = dao::RepairDatabase(m_db);
        ASSERT_TRUE(b.beschaedigt);
        EXPECT_FALSE(b.befunde.isEmpty());
        EXPECT_TRUE(b.verloreneObjekte.isEmpty()) << b.verloreneObjekte.join(u',').toStdString();
        // Stops here on an empty name, because the checks below read and finally delete that file.
        ASSERT_FALSE(b.defekteKopie.isEmpty());
        EXPECT_EQ(inhalt(b.defekteKopie), beschaedigt);  // the damaged original is kept as it was
        EXPECT_TRUE(QFileInfo(b.defekteKopie).fileName().startsWith(QStringLiteral("TLDN001.MDB.defekt-")));

        Db d(m_db);
        EXPECT_EQ(d.text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(d.zahl("PRAGMA user_version"), 7);
        EXPECT_EQ(d.zahl("SELECT count(*) FROM Konten"), 3);
        EXPECT_EQ(d.zahl("SELECT count(*) FROM sqlite_master WHERE name IN "
                         "('Journal_Text', 'Journal_Betrag', 'Journal_neu', 'Kasse')"),
                  4);

        // Every kept row is the row that was written; the lost ones are one
        // run of numbers, the rows of the overwritten page.
        const int64_t gerettet = d.zahl("SELECT count(*) FROM Journal");
        // Journal, Konten and Protokoll; the view and the internal sqlite_sequence are not
        // expected in the report.
        ASSERT_EQ(b.tabellen.size(), 3u);
        const auto& journal = *std::find_if(b.tabellen.begin(), b.tabellen.end(),
                                            [](const auto& t) { return t.name == QLatin1String("Journal"); });
        EXPECT_EQ(journal.gerettet, gerettet);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(d.db, "SELECT LfdNr, Text, Betrag FROM Journal ORDER BY LfdNr", -1, &s, nullptr);
        // luecken counts jumps, not missing rows: if 15 follows 10, that is one gap, and 16 is
        // expected next. A missing start counts too, since the first expected number is 1.
        int64_t erwartet = 1, luecken = 0, falsch = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const int64_t nr = sqlite3_column_int64(s, 0);
            if (nr != erwartet) ++luecken;
            erwartet = nr + 1;
            // The right side is a std::string, so this compares the characters and not the
            // pointers.
            if (reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) != buchungstext(nr) ||
                sqlite3_column_int64(s, 2) != nr * 10000 - 5000000)
                ++falsch;
        }
        sqlite3_finalize(s);
        EXPECT_EQ(falsch, 0);
        if (f.zeilenVerloren) {
            // With 4096-byte pages one leaf holds about 20 of these rows, so 100 leaves ample room
            // for the loss of a single page.
            EXPECT_GT(gerettet, kZeilen - 100);
            EXPECT_LT(gerettet, kZeilen);
            EXPECT_LE(luecken, 1);
            EXPECT_FALSE(journal.vollstaendig);
            EXPECT_EQ(journal.verloren, kZeilen - gerettet);  // counted through the intact index
            EXPECT_NE(b.Text().indexOf(QStringLiteral("Journal")), -1);
        } else {
            EXPECT_EQ(gerettet, kZeilen);
            EXPECT_EQ(journal.verloren, 0);
        }
        // Counters do not go back, and the trigger works again.
        d.exec("INSERT INTO Journal (Text, Betrag) VALUES ('neu', 1)");
        EXPECT_EQ(d.zahl("SELECT max(LfdNr) FROM Journal"), kZeilen + 1);
        // Exactly 1 also means that the repair did not fire the trigger while it restored the
        // rows; otherwise Protokoll would hold thousands of entries.
        EXPECT_EQ(d.zahl("SELECT count(*) FROM Protokoll"), 1);
        QFile::remove(b.defekteKopie);
    }
}

TEST_F(WartungTest, ReparaturOhneLesbareErsteSeite) {
    QFile f(m_db);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The rest of the file, with all its rows, stays intact, yet without its header SQLite does
    // not accept the file as a database.
    f.write(QByteArray(100, 'Z'));  // the file header
    // QFile buffers what is written, so the file must be closed before it is hashed.
    f.close();
    const QByteArray vorher = inhalt(m_db);
    // Unlike a damaged page further back, this ends in an error and not in a report. The file
    // stays in place unchanged, and no copy of it is set aside.
    EXPECT_EQ(fehlerVon([&] { dao::RepairDatabase(m_db); }), 3049);
    EXPECT_EQ(inhalt(m_db), vorher);
    EXPECT_EQ(dateien(m_ordner), std::set<QString>{QStringLiteral("TLDN001.MDB")});
}
