/*
 * Checks that a Zeilenstand read before an edit notices what has happened to its row since. The
 * state is taken with Lesen, a child process changes the file through its own connection, and
 * Pruefen must then throw the matching DaoError, while Unveraendert gives the same verdict as a
 * bool. A second test does this within one connection, with quotation marks in the schema and
 * table names.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/common/Kindprozess.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/mehrplatz/Zeilenstand.h"

using dao::mehrplatz::Zeilenstand;

namespace {

void ausfuehren(sqlite3* db, const std::string& sql) {
    char* fehler = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &fehler), SQLITE_OK) << (fehler ? fehler : "");
}

// Pruefen reports a changed or deleted row by throwing; 0 means that it returned normally.
long fehlerVon(const Zeilenstand& z, sqlite3* db) {
    try {
        z.Pruefen(db);
        return 0;
    } catch (const dao::DaoError& e) {
        return e.Nummer();
    }
}

}  // namespace

TEST(Zeilenstand, AenderungEinesAnderenProzessesWirdErkannt) {
    QTemporaryDir dir;
    const std::string pfad = dir.filePath(QStringLiteral("TLDN001.MDB")).toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(pfad.c_str(), &db), SQLITE_OK);
    // The child writes to the same file, so a statement here waits up to five seconds for a lock
    // instead of failing at once.
    sqlite3_busy_timeout(db, 5000);

    struct Fall {
        const char* aenderung;  // what the other station does after the edit began
        long fehler;
    } faelle[] = {
        {"", 0},
        {"UPDATE Journal SET Betrag = Betrag, Text = Text WHERE LfdNr = 1", 0},  // written, but the same
        {"UPDATE Journal SET Text = 'x' WHERE LfdNr = 2", 0},                   // another row
        {"UPDATE Journal SET Text = 'MÜLLER' WHERE LfdNr = 1", 3197},  // case only: the column ignores it, we not
        {"UPDATE Journal SET Betrag = Betrag + 1 WHERE LfdNr = 1", 3197},
        {"UPDATE Journal SET Betrag = 1.25 WHERE LfdNr = 1", 3197},  // another storage class
        {"UPDATE Journal SET Datum = NULL WHERE LfdNr = 1", 3197},
        {"UPDATE Journal SET Bild = x'0001' WHERE LfdNr = 1", 3197},
        {"DELETE FROM Journal WHERE LfdNr = 1", 3167},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.aenderung);
        // Built again for each case, so that no earlier change or delete carries over. Row 2
        // exists for the case that changes another row.
        ausfuehren(db,
                   "DROP TABLE IF EXISTS Journal;"
                   "CREATE TABLE Journal (LfdNr INTEGER PRIMARY KEY, Text TEXT COLLATE NOCASE, Betrag INTEGER,"
                   " Datum REAL, Bild BLOB);"
                   "INSERT INTO Journal VALUES (1, 'Müller', 12500, 45000.5, x'0000'), (2, 'b', 1, 2, NULL);");
        Zeilenstand z = Zeilenstand::Lesen(db, QStringLiteral("Journal"), 1);
        ASSERT_TRUE(z.Vorhanden());

        const std::string sql = f.aenderung;
        Kindprozess anderer([&](const Kindprozess::Kanal&) {
            sqlite3* zweite = nullptr;
            // The exit code tells the failures apart: 1 for opening, 2 for the statement. _exit
            // skips destructors and exit handlers in the child.
            if (sqlite3_open(pfad.c_str(), &zweite) != SQLITE_OK) ::_exit(1);
            ::_exit(sqlite3_exec(zweite, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 2);
        });
        // The change must be complete before the check begins.
        ASSERT_EQ(anderer.beenden(), 0);

        // From here to the ROLLBACK no other connection can write, so both checks see the same
        // row.
        ausfuehren(db, "BEGIN IMMEDIATE");
        EXPECT_EQ(fehlerVon(z, db), f.fehler);
        EXPECT_EQ(z.Unveraendert(db), f.fehler == 0);
        ausfuehren(db, "ROLLBACK");
    }
    sqlite3_close(db);
}

TEST(Zeilenstand, NamenMitAnfuehrungszeichenUndSchema) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // A doubled quotation mark stands for one inside a quoted name, so the schema is called
    // Mor"bek. The table has no key of its own; the 1 given to Lesen is the rowid of its only row.
    ausfuehren(db,
               "ATTACH ':memory:' AS \"Mor\"\"bek\";"
               "CREATE TABLE \"Mor\"\"bek\".\"Split\"\"buchungen\" (a);"
               "INSERT INTO \"Mor\"\"bek\".\"Split\"\"buchungen\" VALUES (1);");
    // The names are passed as they are, without doubled marks, so quoting them is left to
    // Zeilenstand.
    Zeilenstand z = Zeilenstand::Lesen(db, QStringLiteral("Split\"buchungen"), 1, QStringLiteral("Mor\"bek"));
    EXPECT_TRUE(z.Vorhanden());
    EXPECT_EQ(fehlerVon(z, db), 0);
    ausfuehren(db, "UPDATE \"Mor\"\"bek\".\"Split\"\"buchungen\" SET a = 2");
    EXPECT_EQ(fehlerVon(z, db), 3197);
    sqlite3_close(db);
}
