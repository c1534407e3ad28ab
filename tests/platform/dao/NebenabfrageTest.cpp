// A query read on a connection of its own beside the program's: the same
// rows and types as the program's own read, the file's committed state, and
// no read where the program's connection sees more than the file holds.

#include "DaoTestHilfe.h"

#include "platform/dao/Nebenabfrage.h"
#include "platform/vb/Konvertierung.h"

#include <chrono>
#include <thread>

using namespace daotest;

namespace {

class Nebenabfragen : public DaoTest {
protected:
    Database db;

    void SetUp() override {
        db = neu();
        tabelleAnlegen(db, QStringLiteral("Journal"),
                       QStringLiteral("LfdNr,4,0;Konto,10,10;Betrag,5,0;EA,1,0;Text,10,50"));
        db.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Konto, Betrag, EA, Text) VALUES (1, '1000', 12.34, True, 'ä')"));
        db.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Konto, Betrag, EA, Text) VALUES (2, '1000', 0.01, False, 'b')"));
        db.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Konto, Betrag, EA, Text) VALUES (3, '1200', 100, False, Null)"));
    }

    static Nebenabfrage::Zeilen lesen(Nebenabfrage& n) {
        EXPECT_TRUE(n.gestartet());
        return n.Ergebnis().value_or(Nebenabfrage::Zeilen{});
    }
};

// The same values, typed as the program's own read types them: an exact
// Currency sum, a computed amount with a plain 0 branch, a Boolean, a Null.
TEST_F(Nebenabfragen, GleicheZeilenWieDieEigeneLesung) {
    const QString sql = QStringLiteral(
        "SELECT LfdNr, IIF(EA, -Betrag, 0) AS B, EA, Text, Konto FROM Journal WHERE Konto = '1000' OR LfdNr = 3 "
        "ORDER BY LfdNr");
    Nebenabfrage n(db, sql);
    const auto zeilen = lesen(n);
    Recordset rs = db.OpenRecordset(sql, dbOpenSnapshot);
    size_t i = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++i) {
        ASSERT_LT(i, zeilen.size());
        ASSERT_EQ(zeilen[i].size(), 5u);
        for (int c = 0; c < 5; ++c) EXPECT_TRUE(zeilen[i][size_t(c)].identisch(rs.Fields(c).Value())) << i << ' ' << c;
    }
    EXPECT_EQ(i, zeilen.size());
    EXPECT_EQ(zeilen[0][1].typ(), vb::VarType::Currency);
    EXPECT_EQ(zeilen[0][1].currencyWert(), vb::CCur(Variant(-12.34)));
    EXPECT_EQ(zeilen[1][1].currencyWert(), vb::Currency());

    Nebenabfrage summe(db, QStringLiteral("SELECT Count(*) AS N, Sum(Betrag) AS S FROM Journal WHERE Konto = '1000'"));
    const auto s = lesen(summe);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(vb::CLng(s[0][0]), 2);
    EXPECT_TRUE(s[0][1].identisch(Variant(vb::CCur(Variant(12.35)))));
    EXPECT_FALSE(summe.Ergebnis()) << "a second call has nothing left";
}

// A second file of the workspace is attached under an alias of its own: its
// table is read, not the first file's of the same name.
TEST_F(Nebenabfragen, ZweiteDateiUnterIhremAlias) {
    Database zweite = neu(QStringLiteral("zweite.mdb"));
    ASSERT_NE(zweite.schemaName(), QStringLiteral("main"));
    tabelleAnlegen(zweite, QStringLiteral("Journal"), QStringLiteral("LfdNr,4,0;Konto,10,10;Betrag,5,0;EA,1,0;Text,10,50"));
    zweite.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Konto, Betrag) VALUES (7, '1000', 1)"));
    Nebenabfrage n(zweite, QStringLiteral("SELECT LfdNr FROM Journal"));
    const auto zeilen = lesen(n);
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(vb::CLng(zeilen[0][0]), 7);
}

// What was committed before it starts is read, by this connection or
// another station's; inside a transaction, where the program sees changes
// the file does not hold yet, it does not start.
TEST_F(Nebenabfragen, LiestDenFestgeschriebenenStand) {
    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    dort.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Konto, Betrag) VALUES (4, '1000', 5)"), dbFailOnError);
    db.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr = 1"), dbFailOnError);
    Nebenabfrage n(db, QStringLiteral("SELECT Sum(LfdNr) AS S FROM Journal"));
    const auto zeilen = lesen(n);
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(vb::CLng(zeilen[0][0]), 2 + 3 + 4);
    ws.Close();

    Workspace eigene = DBEngine::Workspaces(0);
    eigene.BeginTrans();
    db.Execute(QStringLiteral("DELETE FROM Journal"), dbFailOnError);
    Nebenabfrage drinnen(db, QStringLiteral("SELECT Count(*) AS N FROM Journal"));
    EXPECT_FALSE(drinnen.gestartet());
    EXPECT_FALSE(drinnen.Ergebnis());
    eigene.Rollback();
}

// What it does not start for, and a read that fails: nothing, no message,
// nothing changed; the caller reads it itself.
TEST_F(Nebenabfragen, NichtsWoEsNichtGeht) {
    const struct {
        const char* sql;
        bool gestartet;
    } faelle[] = {
        {"DELETE FROM Journal", false},
        {"SELECT * FROM Fehlt", false},
        {"SELECT Betrag FROM Journal IN 'woanders.mdb'", false},
        {"SELECT CDate(Text) AS D FROM Journal", true},  // fails in the row
    };
    for (const auto& f : faelle) {
        Nebenabfrage n(db, QString::fromUtf8(f.sql));
        EXPECT_EQ(n.gestartet(), f.gestartet) << f.sql;
        EXPECT_FALSE(n.Ergebnis()) << f.sql;
    }
    EXPECT_EQ(vb::CLng(sqlWert(db, "SELECT count(*) FROM Journal")), 3);
}

// Dropped while it still reads a long query: it stops, and the program
// goes on writing to the file.
TEST_F(Nebenabfragen, AbbruchBeimVerwerfen) {
    db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                        "INSERT INTO Journal (LfdNr, Konto, Betrag) SELECT i, '1000', i FROM n");
    for (int i = 0; i < 3; ++i) {
        Nebenabfrage n(db, QStringLiteral("SELECT Count(*) AS N FROM Journal AS a, Journal AS b WHERE a.LfdNr < b.LfdNr"));
        EXPECT_TRUE(n.gestartet());
        // Before it opens its connection, and well inside the read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * i));
    }
    db.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr >= 10"), dbFailOnError);
    EXPECT_EQ(vb::CLng(sqlWert(db, "SELECT count(*) FROM Journal")), 3);
}

}  // namespace
