/*
 * Runs Jet SQL against real database files and checks the rows, column types and error numbers
 * that come out. Most tests build a small journal with mandant, pass Jet text to jet::Ausfuehren
 * or to the database's own Execute and OpenRecordset, and read the result back through zeilen as
 * one line of text. Refusals are compared by number through fehlerNr. The translation cache, the
 * export hook and the workspace outlive a single test, so the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "JetTestDb.h"
#include "platform/dao/Dao.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"
#include "platform/vb/Currency.h"

using namespace dao;

namespace {

// Jet statements on the engine's own databases.
class JetAusfuehrung : public ::testing::Test {
protected:
    // The cache is not part of the fixture, so a translation made by an earlier test could still
    // be in it; each test starts with an empty one.
    void SetUp() override { jet::UebersetzungsCacheLeeren(); }
    void TearDown() override {
        // A hook set by a test may hold references to that test's local variables, which are gone
        // by now, so it must not stay installed.
        jet::ExportHakenSetzen({});
        // Closes the databases before m_dir is destroyed and removes its files; an open file could
        // not be deleted on Windows.
        DBEngine::Workspaces(0).Close();
    }

    // Creates a file with the table Journal and three rows and returns it open. The fields must be
    // appended before the table definition is, since that last step creates the table. Expected
    // results throughout the tests rest on these rows, so a change here affects nearly all of
    // them.
    Database mandant(const QString& name) {
        Database db = DBEngine::CreateDatabase(m_dir.filePath(name));
        TableDef td = db.CreateTableDef(QStringLiteral("Journal"));
        const struct { const char* n; int t; long g; } felder[] = {
            {"LfdNr", dbLong, 0}, {"Belegdatum", dbDate, 0}, {"Buchungstext", dbText, 60}, {"EA", dbBoolean, 0},
            {"Brutto", dbCurrency, 0}, {"Kostenstelle", dbInteger, 0},
        };
        for (const auto& f : felder) {
            Field x = td.CreateField(QString::fromUtf8(f.n), f.t, f.g);
            if (f.t == dbText) x.SetAllowZeroLength(true);
            td.Fields().Append(x);
        }
        db.TableDefs().Append(td);
        Recordset rs = db.OpenRecordset(QStringLiteral("Journal"));
        // The dates are 31.12.2019, 1.1.2020 and 1.2.2020, so the rows fall on both sides of a new
        // year. The amounts are raw: 119, 0.0001 (the smallest Currency step) and 50.5. "Bank's"
        // brings an apostrophe into the data.
        const struct { int nr; double datum; const char* text; bool ea; int64_t roh; int ks; } zeilen[] = {
            {1, 43830.0, "Müller", true, 1190000, 10}, {2, 43831.0, "Bank's", false, 1, 0}, {3, 43862.0, "Kasse", true, 505000, 10},
        };
        for (const auto& z : zeilen) {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("LfdNr"), vb::Variant(static_cast<int32_t>(z.nr)));
            rs.SetzeWert(QStringLiteral("Belegdatum"), vb::Variant::Datum(z.datum));
            rs.SetzeWert(QStringLiteral("Buchungstext"), vb::Variant(z.text));
            rs.SetzeWert(QStringLiteral("EA"), vb::Variant(z.ea));
            rs.SetzeWert(QStringLiteral("Brutto"), vb::Variant(vb::Currency::ausRoh(z.roh)));
            rs.SetzeWert(QStringLiteral("Kostenstelle"), vb::Variant(static_cast<int16_t>(z.ks)));
            rs.Update();
        }
        rs.Close();
        return db;
    }

    // The rows of a Jet SELECT, read back by the column types the translator gives.
    static QString zeilen(Database& db, const QString& sql) {
        // The translation supplies both the SQL and the Jet type of each column. Without the types
        // an amount would show its stored integer, 1190000 instead of 119. Columns are joined by
        // "|" and rows by "; ", and a result without rows gives an empty text.
        jet::Uebersetzung u = jet::FuerDatenbank(db, sql);
        Anweisung a(db, u.sql);
        QStringList z;
        while (a.Schritt()) {
            QStringList w;
            for (int i = 0; i < a.Spalten(); ++i) w << jettest::JetDb::wertText(a.handle(), i, u.spalten[i]);
            z << w.join(u'|');
        }
        return z.join(QStringLiteral("; "));
    }

    // Returns 0 when nothing is thrown, so a statement that wrongly succeeds shows up as 0 against
    // the expected number. DAO numbers such as 3010 and VB numbers such as 13 both arrive as
    // vb::Fehler; any other exception passes through and fails the test.
    static long fehlerNr(const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::Fehler& e) {
            return e.Nummer();
        }
        return 0;
    }

    // Each test gets a directory of its own, which is why the tests can reuse names such as a.mdb.
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(JetAusfuehrung, AktionsabfragenAufDerDatenbank) {
    Database db = mandant(QStringLiteral("a.mdb"));
    jet::Ausfuehren(db, QStringLiteral("UPDATE Journal SET Brutto = Brutto + 0.01, Buchungstext = UCase(Buchungstext) WHERE EA = True"), 0);
    // The pattern is in lower case but matches "Bank's": LIKE ignores case. The UPDATE before left
    // this row alone because its EA is False.
    jet::Ausfuehren(db, QStringLiteral("DELETE * FROM Journal WHERE Buchungstext LIKE 'bank*'"), dbFailOnError);
    EXPECT_EQ(db.RecordsAffected(), 1);
    EXPECT_EQ(zeilen(db, QStringLiteral("SELECT LfdNr, Buchungstext, Brutto FROM Journal ORDER BY LfdNr")),
              QStringLiteral("1|MÜLLER|119.01; 3|KASSE|50.51"));
    // the engine reads the stored values back exactly
    Recordset rs = db.OpenRecordset(QStringLiteral("Journal"));
    // 119 + 0.01 is raw 1190100. Comparing the raw Currency shows that the addition in SQL worked
    // on exact units and left no floating-point remainder.
    EXPECT_TRUE(rs.Wert(QStringLiteral("Brutto")).identisch(vb::Variant(vb::Currency::ausRoh(1190100))));
}

TEST_F(JetAusfuehrung, SelectIntoUndCreateTableLegenTabellenMitJetTypenAn) {
    Database db = mandant(QStringLiteral("a.mdb"));
    // Kostenstelle 10 collects rows 1 and 3, 119 + 50.5 = 169.5, and both have EA True, hence
    // Wahr. The new table must take its field types from the translated columns, as SQLite's own
    // result types do not tell a Currency or a Boolean from an integer.
    jet::Ausfuehren(db, QStringLiteral("SELECT Kostenstelle, Sum(Brutto) AS Summe, Max(Buchungstext) AS Text, Min(EA) AS Ja "
                                       "INTO Kostensummen FROM Journal GROUP BY Kostenstelle"), 0);
    TableDef td = db.TableDefs(QStringLiteral("Kostensummen"));
    EXPECT_EQ(td.Fields(QStringLiteral("Summe")).Type(), dbCurrency);
    EXPECT_EQ(td.Fields(QStringLiteral("Kostenstelle")).Type(), dbInteger);
    EXPECT_EQ(td.Fields(QStringLiteral("Text")).Type(), dbText);
    EXPECT_EQ(td.Fields(QStringLiteral("Text")).Size(), 255);  // a computed text gets the full size
    EXPECT_EQ(td.Fields(QStringLiteral("Ja")).Type(), dbBoolean);
    EXPECT_EQ(zeilen(db, QStringLiteral("SELECT * FROM Kostensummen ORDER BY Kostenstelle")),
              QStringLiteral("0|0.0001|Bank's|Falsch; 10|169.5|Müller|Wahr"));
    // a second SELECT ... INTO on the same name fails and leaves the table
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("SELECT * INTO Kostensummen FROM Journal"), 0); }), 3010);
    EXPECT_TRUE(db.TableDefs().Enthaelt(QStringLiteral("Kostensummen")));
    // a failing row leaves no half-filled table behind
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("SELECT CDate(Buchungstext) AS D INTO Kaputt FROM Journal"), 0); }), 13);
    EXPECT_FALSE(db.TableDefs().Enthaelt(QStringLiteral("Kaputt")));

    jet::Ausfuehren(db, QStringLiteral("CREATE TABLE Blatt (Nr Counter, Konto Text(10), Datum DateTime, Saldo Currency)"), 0);
    TableDef b = db.TableDefs(QStringLiteral("Blatt"));
    // Masked, because Attributes is a set of bits and others may be set as well.
    EXPECT_EQ(b.Fields(QStringLiteral("Nr")).Attributes() & dbAutoIncrField, dbAutoIncrField);
    EXPECT_EQ(b.Fields(QStringLiteral("Konto")).Size(), 10);
    // Nr is left out and comes from the counter as 1. The date literal has the month first,
    // whereas the text read back is in German order.
    jet::Ausfuehren(db, QStringLiteral("INSERT INTO Blatt (Konto, Datum, Saldo) VALUES ('1000', #12-31-2019#, 12.5)"), dbFailOnError);
    EXPECT_EQ(zeilen(db, QStringLiteral("SELECT Nr, Konto, Datum, Saldo FROM Blatt")), QStringLiteral("1|1000|31.12.2019|12.5"));
    jet::Ausfuehren(db, QStringLiteral("DROP TABLE Blatt"), 0);
    EXPECT_FALSE(db.TableDefs().Enthaelt(QStringLiteral("Blatt")));
}

TEST_F(JetAusfuehrung, ZweiteDatenbankDesArbeitsbereichsUndFremdeDatei) {
    Database a = mandant(QStringLiteral("a.mdb"));
    Database b = mandant(QStringLiteral("b.mdb"));
    // The premise of this test. SQLite looks up an unqualified table name in main before attached
    // databases, so a statement on b that lost its schema name would silently hit the Journal of
    // a.
    ASSERT_NE(b.schemaName(), QStringLiteral("main"));
    // the statement on b touches b's Journal only
    jet::Ausfuehren(b, QStringLiteral("DELETE FROM Journal WHERE LfdNr > 1"), dbFailOnError);
    EXPECT_EQ(zeilen(b, QStringLiteral("SELECT Count(*) FROM Journal")), QStringLiteral("1"));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT Count(*) FROM Journal")), QStringLiteral("3"));
    jet::Ausfuehren(b, QStringLiteral("UPDATE Journal SET Buchungstext = 'b'"), 0);
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT Count(*) FROM Journal WHERE Buchungstext = 'b'")), QStringLiteral("0"));

    // another client's file, named by path: its rows come over by column name
    Database c = mandant(QStringLiteral("Mandant's c.mdb"));
    // The path is taken while the file is open; after Close the file is reached by this path
    // alone.
    const QString pfad = c.Name();
    c.Close();
    // The path goes into a quoted SQL literal, so the apostrophe in the file name has to be
    // doubled.
    QString in = QString(pfad).replace(u'\'', QStringLiteral("''"));
    // WHERE EA picks rows 1 and 3 of the other file, which become 101 and 103. EA itself is not
    // selected, so it stays Null in the new rows instead of taking the source's True.
    jet::Ausfuehren(a, QStringLiteral("INSERT INTO Journal SELECT LfdNr + 100 AS LfdNr, Buchungstext, Brutto FROM Journal IN '%1' "
                                      "WHERE EA").arg(in), dbFailOnError);
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNr, Buchungstext, Brutto, EA FROM Journal WHERE LfdNr > 100 ORDER BY LfdNr")),
              QStringLiteral("101|Müller|119|Null; 103|Kasse|50.5|Null"));
}

TEST_F(JetAusfuehrung, AbgelehnteAnweisungen) {
    Database db = mandant(QStringLiteral("a.mdb"));
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("SELECT * FROM Journal"), 0); }), 3065);
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("PARAMETERS x Long; DELETE FROM Journal WHERE LfdNr = x"), 0); }), 3061);
    // No export hook is set yet, and the export ends with 3170. The statement at the end of this
    // test runs with a hook in place and reaches it.
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("SELECT * INTO [X.TXT] IN 'C:\\' 'TEXT;' FROM Journal"), 0); }), 3170);
    // The first half would be valid by itself. It must not run before the rest is refused, which
    // the count of three rows below confirms.
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("DELETE FROM Journal WHERE LfdNr = 1; DROP TABLE Journal"), 0); }), 3142);
    EXPECT_EQ(fehlerNr([&] { jet::Ausfuehren(db, QStringLiteral("UPDATE Journal SET LfdNr = 1 \\ 0"), 0); }), 11);
    EXPECT_EQ(zeilen(db, QStringLiteral("SELECT Count(*) FROM Journal")), QStringLiteral("3"));

    QString typ;
    size_t spalten = 0;
    // The hook receives the translation instead of a finished file. exportZiel is set for an
    // export statement, so it can be read here without a test; the captured locals are released
    // from use by TearDown.
    jet::ExportHakenSetzen([&](Database&, const jet::Uebersetzung& u) {
        typ = u.exportZiel->typ;
        spalten = u.spalten.size();
    });
    jet::Ausfuehren(db, QStringLiteral("SELECT LfdNr, Brutto INTO [EXPORT.HTML] IN 'C:\\Daten' 'HTML EXPORT;' FROM Journal"), 0);
    EXPECT_EQ(typ, QStringLiteral("HTML EXPORT;"));
    EXPECT_EQ(spalten, 2u);
}

TEST_F(JetAusfuehrung, SchreibenInEineAndereDatei) {
    Database a = mandant(QStringLiteral("a.mdb"));
    Database c = mandant(QStringLiteral("Archiv 2019.mdb"));
    const QString pfad = c.Name();
    c.Close();
    // Here IN follows the target table, so the source is the Journal of a and the rows go to the
    // closed archive. NOT EA leaves only row 2, which arrives there as 12.
    jet::Ausfuehren(a, QStringLiteral("INSERT INTO Journal IN '%1' SELECT LfdNr + 10 AS LfdNr, Buchungstext FROM Journal WHERE NOT EA").arg(pfad),
                    dbFailOnError);
    jet::Ausfuehren(a, QStringLiteral("SELECT Kostenstelle, Sum(Brutto) AS Summe INTO Summen IN '%1' FROM Journal GROUP BY Kostenstelle").arg(pfad),
                    dbFailOnError);
    // Opened afresh by its path, so the checks see what was really stored in the other file,
    // including the Currency type of the new table.
    Database z = DBEngine::OpenDatabase(pfad);
    EXPECT_EQ(zeilen(z, QStringLiteral("SELECT LfdNr, Buchungstext FROM Journal WHERE LfdNr > 10")), QStringLiteral("12|Bank's"));
    EXPECT_EQ(z.TableDefs(QStringLiteral("Summen")).Fields(QStringLiteral("Summe")).Type(), dbCurrency);
    EXPECT_EQ(zeilen(z, QStringLiteral("SELECT * FROM Summen ORDER BY Kostenstelle")), QStringLiteral("0|0.0001; 10|169.5"));
}

// The engine's own entry points run Jet SQL.
TEST_F(JetAusfuehrung, ExecuteUndOpenRecordsetSprechenJet) {
    Database db = mandant(QStringLiteral("a.mdb"));
    db.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = Buchungstext & ' (' & Format(Belegdatum, 'yyyy') & ')' WHERE EA = True"),
               dbFailOnError);
    // BETWEEN includes both ends, and rows 1 and 3 lie exactly on them, so all three rows count.
    // Kostenstelle 0 comes first with 0.0001, then 10 with raw 1190000 + 505000 = 1695000.
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Kostenstelle, Sum(Brutto) AS Summe, First(Buchungstext) AS T, "
                                                   "IIf(Min(EA), True, False) AS Ja FROM Journal WHERE Belegdatum BETWEEN "
                                                   "#12-31-2019# AND #02-01-2020# GROUP BY Kostenstelle ORDER BY Kostenstelle"),
                                    dbOpenSnapshot);
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.Wert(QStringLiteral("Summe")).identisch(vb::Variant(vb::Currency::ausRoh(1)))) << static_cast<int>(rs.Wert(1).typ());
    EXPECT_EQ(rs.Fields(QStringLiteral("Ja")).Type(), dbBoolean);
    rs.MoveNext();
    EXPECT_TRUE(rs.Wert(QStringLiteral("Summe")).identisch(vb::Variant(vb::Currency::ausRoh(1695000))));
    EXPECT_EQ(rs.Wert(QStringLiteral("T")).textWert(), QStringLiteral("Müller (2019)"));
    EXPECT_TRUE(rs.Wert(QStringLiteral("Ja")).identisch(vb::Variant(true)));
    EXPECT_EQ(rs.Fields(QStringLiteral("Summe")).Type(), dbCurrency);
    rs.Close();
    EXPECT_EQ(fehlerNr([&] { db.OpenRecordset(QStringLiteral("SELECT Foo(1) FROM Journal"), dbOpenSnapshot); }), 3085);
    // The conversion fails on the content of a row, yet the error already comes from opening; a
    // caller need not wait for it until MoveNext.
    EXPECT_EQ(fehlerNr([&] { db.OpenRecordset(QStringLiteral("SELECT CDate(Buchungstext) FROM Journal"), dbOpenSnapshot); }), 13);
    EXPECT_EQ(fehlerNr([&] { db.Execute(QStringLiteral("DELETE FROM Journal WHERE Buchungstext = 'x"), 0); }), 3075);
}

// A crosstab without IN list takes its columns from the data, in ascending order.
TEST_F(JetAusfuehrung, KreuztabelleOhneWerteliste) {
    Database db = mandant(QStringLiteral("a.mdb"));
    const QString sql = QStringLiteral("TRANSFORM Sum(Brutto) AS S SELECT Kostenstelle FROM Journal GROUP BY Kostenstelle "
                                       "ORDER BY Kostenstelle PIVOT Format(Belegdatum, 'yyyy')");
    Recordset rs = db.OpenRecordset(sql, dbOpenSnapshot);
    // One column for Kostenstelle and one for each year found. Kostenstelle 0 has no entry in
    // 2019, so that cell is Null and not 0.
    ASSERT_EQ(rs.Fields().Count(), 3);
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("2019"));
    EXPECT_EQ(rs.Fields(2).Name(), QStringLiteral("2020"));
    EXPECT_TRUE(rs.Wert(1).istNull());
    EXPECT_TRUE(rs.Wert(2).identisch(vb::Variant(vb::Currency::ausRoh(1))));
    rs.MoveNext();
    EXPECT_TRUE(rs.Wert(1).identisch(vb::Variant(vb::Currency::ausRoh(1190000))));
    rs.Close();
    // a new year in the data is a new column at once: the text is not reused from the cache
    db.Execute(QStringLiteral("UPDATE Journal SET Belegdatum = #01-05-2021# WHERE LfdNr = 3"), dbFailOnError);
    // The SQL text is the same as before; only the data differ. Row 3 has moved to 2021, while row
    // 2 still keeps the column 2020 alive.
    rs = db.OpenRecordset(sql, dbOpenSnapshot);
    ASSERT_EQ(rs.Fields().Count(), 4);
    EXPECT_EQ(rs.Fields(3).Name(), QStringLiteral("2021"));
    // The columns are Kostenstelle 0 and 10. The two True rows both belong to 10 and the False row
    // to 0; an empty cell is Null even for Count.
    EXPECT_EQ(zeilen(db, QStringLiteral("TRANSFORM Count(*) SELECT EA FROM Journal GROUP BY EA PIVOT Kostenstelle")),
              QStringLiteral("Wahr|Null|2; Falsch|1|Null"));
}
