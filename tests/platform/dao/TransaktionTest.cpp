#include "DaoTestHilfe.h"

#include <QFile>
#include <QFileInfo>
#include <set>

using namespace daotest;

namespace {

std::vector<int64_t> nummern(Database& db) {
    std::vector<int64_t> n;
    Recordset rs = db.OpenRecordset(QStringLiteral("T"), dbOpenTable);
    for (; !rs.Eof(); rs.MoveNext()) n.push_back(rs.Fields(QStringLiteral("Nr")).Value().ganzWert());
    std::sort(n.begin(), n.end());
    return n;
}

void hinzu(Recordset& rs, int nr) {
    rs.AddNew();
    rs.Fields(QStringLiteral("Nr")).SetValue(Variant(nr));
    rs.Update();
}

}  // namespace

TEST_F(DaoTest, InnereRuecknahmeNimmtNurInnereArbeit) {
    Database db = neu();
    tabelleAnlegen(db, QStringLiteral("T"), QStringLiteral("Nr,4,0"));
    Workspace ws = DBEngine::Workspaces(0);
    Recordset rs = db.OpenRecordset(QStringLiteral("T"));
    ws.BeginTrans();
    hinzu(rs, 1);
    ws.BeginTrans();
    hinzu(rs, 2);
    ws.BeginTrans();
    hinzu(rs, 3);
    ws.CommitTrans();  // 3 now belongs to the level of 2
    ws.Rollback();     // takes 2 and 3
    hinzu(rs, 4);
    ws.CommitTrans();
    EXPECT_EQ(ws.Transaktionstiefe(), 0);
    EXPECT_EQ(nummern(db), (std::vector<int64_t>{1, 4}));
    ws.BeginTrans();
    db.Execute(QStringLiteral("DELETE FROM T"));
    ws.Rollback();
    EXPECT_EQ(nummern(db), (std::vector<int64_t>{1, 4}));
    EXPECT_EQ(fehlerNr([&] { ws.CommitTrans(); }), 3034);
    EXPECT_EQ(fehlerNr([&] { ws.Rollback(); }), 3034);
}

TEST_F(DaoTest, TransaktionUeberZweiDateien) {
    Database a = neu(QStringLiteral("a.mdb"));
    Database b = neu(QStringLiteral("b.mdb"));
    tabelleAnlegen(a, QStringLiteral("T"), QStringLiteral("Nr,4,0"));
    tabelleAnlegen(b, QStringLiteral("T"), QStringLiteral("Nr,4,0"));
    EXPECT_NE(a.schemaName(), b.schemaName());
    Workspace ws = DBEngine::Workspaces(0);
    Recordset ra = a.OpenRecordset(QStringLiteral("T"));
    Recordset rb = b.OpenRecordset(QStringLiteral("T"));

    ws.BeginTrans();
    hinzu(ra, 1);
    hinzu(rb, 1);
    ws.Rollback();
    EXPECT_TRUE(nummern(a).empty());
    EXPECT_TRUE(nummern(b).empty());

    ws.BeginTrans();
    hinzu(ra, 2);
    ws.BeginTrans();
    hinzu(rb, 3);
    ws.Rollback();
    hinzu(rb, 4);
    ws.CommitTrans();

    // Closing a database inside a transaction keeps its pending work.
    ws.BeginTrans();
    hinzu(rb, 5);
    rb.Close();
    b.Close();
    ws.CommitTrans();

    a.Close();
    Database a2 = oeffnen(QStringLiteral("a.mdb"));
    Database b2 = oeffnen(QStringLiteral("b.mdb"));
    EXPECT_EQ(nummern(a2), (std::vector<int64_t>{2}));
    EXPECT_EQ(nummern(b2), (std::vector<int64_t>{4, 5}));
}

// The multi-station layer's hook sees every open and keeps its token as long
// as the database stays open; a refusal leaves nothing open.
TEST_F(DaoTest, OeffnungsHakenUndFremdeDatei) {
    {
        Database d = neu(QStringLiteral("Mandant ? #1 Ä.mdb"));
        tabelleAnlegen(d, QStringLiteral("T"), QStringLiteral("Nr,4,0"));
        d.Execute(QStringLiteral("INSERT INTO T(Nr) VALUES(7)"), dbFailOnError);
    }
    neu(QStringLiteral("gesperrt.mdb")).Close();
    struct HakenWeg {
        ~HakenWeg() { DBEngine::SetOeffnungsHaken({}); }
    } weg;
    std::vector<std::pair<QString, bool>> gesehen;
    auto token = std::make_shared<int>(0);
    DBEngine::SetOeffnungsHaken([&](const QString& pfad, bool exklusiv, bool) -> std::shared_ptr<void> {
        if (pfad.endsWith(QLatin1String("gesperrt.mdb"))) JetFehler(3356, QStringLiteral("KASSE2|Anna"));
        gesehen.emplace_back(QFileInfo(pfad).fileName(), exklusiv);
        return token;
    });
    Database a = DBEngine::OpenDatabase(pfad(QStringLiteral("Mandant ? #1 Ä.mdb")), true);
    EXPECT_TRUE(a.Exklusiv());
    EXPECT_EQ(token.use_count(), 2);  // ours and the open database's
    EXPECT_EQ(fehlerNr([&] { DBEngine::OpenDatabase(pfad(QStringLiteral("gesperrt.mdb"))); }), 3356);
    a.Close();
    EXPECT_EQ(token.use_count(), 1);
    ASSERT_FALSE(gesehen.empty());
    EXPECT_EQ(gesehen.back(), std::make_pair(QStringLiteral("Mandant ? #1 Ä.mdb"), true));

    // A file reached through its bound path, under an alias of its own.
    Database b = neu(QStringLiteral("b.mdb"));
    const QString alias = b.FremdeDatenbank(pfad(QStringLiteral("Mandant ? #1 Ä.mdb")));
    EXPECT_NE(alias, b.schemaName());
    EXPECT_EQ(sqlWert(b, ("SELECT Nr FROM \"" + alias.toUtf8() + "\".T").constData()).ganzWert(), 7);
    EXPECT_EQ(b.FremdeDatenbank(pfad(QStringLiteral("Mandant ? #1 Ä.mdb"))), alias);
    std::vector<FeldInfo> felder;
    ASSERT_TRUE(b.tabellenFelder(alias, QStringLiteral("t"), felder));
    ASSERT_EQ(felder.size(), 1u);
    EXPECT_EQ(felder[0].typ, dbLong);
    EXPECT_FALSE(b.tabellenFelder({}, QStringLiteral("T"), felder));
}

// Inside a transaction the engine trusts a row it read as long as it holds
// the write lock and has written nothing since; any own write (a recordset,
// an SQL statement, a rolled back level) makes it read the row again.
TEST_F(DaoTest, ZeileInDerTransaktionNachEigenerAenderungNeuGelesen) {
    Database db = neu();
    tabelleAnlegen(db, QStringLiteral("T"), QStringLiteral("Nr,4,0;Name,10,20"), QStringLiteral("PrimaryKey,+Nr,-1,-1"));
    db.Execute(QStringLiteral("INSERT INTO T (Nr, Name) VALUES (1, 'alt')"), dbFailOnError);
    db.Execute(QStringLiteral("INSERT INTO T (Nr, Name) VALUES (2, 'zwei')"), dbFailOnError);
    Workspace ws = DBEngine::Workspaces(0);
    for (const auto& fall : {std::pair{dbOpenTable, dbPessimistic}, std::pair{dbOpenTable, dbOptimistic},
                             std::pair{dbOpenDynaset, dbPessimistic}, std::pair{dbOpenDynaset, dbOptimistic}}) {
        const auto art = fall.first;  // no structured binding: clang 14 cannot capture one
        const auto sperre = fall.second;
        SCOPED_TRACE(std::to_string(art) + " " + std::to_string(sperre));
        Recordset rs = art == dbOpenTable ? db.OpenRecordset(QStringLiteral("T"), dbOpenTable, 0, sperre)
                                          : db.OpenRecordset(QStringLiteral("SELECT * FROM T"), dbOpenDynaset, 0, sperre);
        if (art == dbOpenTable) rs.Index(QStringLiteral("PrimaryKey"));
        const auto auf = [&](int nr) {
            if (art == dbOpenTable) rs.Seek(QStringLiteral("="), nr);
            else rs.FindFirst(QStringLiteral("Nr = %1").arg(nr));
            ASSERT_FALSE(rs.NoMatch());
        };
        ws.BeginTrans();
        db.Execute(QStringLiteral("UPDATE T SET Name = 'x' WHERE Nr = 2"), dbFailOnError);  // holds the write lock

        // A statement between the seek and the edit: the edit sees its value.
        auf(1);
        db.Execute(QStringLiteral("UPDATE T SET Name = 'sql' WHERE Nr = 1"), dbFailOnError);
        rs.Edit();
        EXPECT_EQ(rs.Wert(QStringLiteral("Name")).textWert(), QStringLiteral("sql"));
        rs.CancelUpdate();

        // A statement between the edit and the update: refused.
        auf(1);
        rs.Edit();
        db.Execute(QStringLiteral("UPDATE T SET Name = 'sql2' WHERE Nr = 1"), dbFailOnError);
        rs.SetzeWert(QStringLiteral("Name"), Variant("rs"));
        EXPECT_EQ(fehlerNr([&] { rs.Update(); }), 3197);
        rs.CancelUpdate();

        // A rolled back level under the edit: refused as well.
        ws.BeginTrans();
        db.Execute(QStringLiteral("UPDATE T SET Name = 'innen' WHERE Nr = 1"), dbFailOnError);
        auf(1);
        rs.Edit();
        ws.Rollback();
        rs.SetzeWert(QStringLiteral("Name"), Variant("rs"));
        EXPECT_EQ(fehlerNr([&] { rs.Update(); }), 3197);
        rs.CancelUpdate();

        // Nothing in between: the edit goes through, twice on the same row.
        for (const char* name : {"eins", "zwei"}) {
            auf(1);
            rs.Edit();
            rs.SetzeWert(QStringLiteral("Name"), Variant(name));
            rs.Update();
        }
        ws.CommitTrans();
        EXPECT_EQ(sqlWert(db, "SELECT Name FROM T WHERE Nr = 1").textWert(), QStringLiteral("zwei"));
        rs.Close();
    }
}

// A whole journal in one unit of work that is taken back: both files are as
// they were, byte for byte, and no journal file is left, however far the
// work outgrew the page cache.
TEST_F(DaoTest, GrosseTransaktionZurueckgenommenLaesstDieDateienWieSieWaren) {
    constexpr int kZeilen = 200000;
    Database a = neu(QStringLiteral("a.mdb"));
    Database b = neu(QStringLiteral("b.mdb"));
    const QString felder = QStringLiteral("Nr,4,0;Datum,8,0;Beleg,10,10;Text,10,50;Betrag,5,0");
    const QString indizes = QStringLiteral("PrimaryKey,+Nr,-1,-1/Datum,+Datum;+Beleg;+Nr,-1,0/Beleg,+Beleg,0,0");
    tabelleAnlegen(a, QStringLiteral("Journal"), felder, indizes);
    tabelleAnlegen(b, QStringLiteral("Journal"), felder, indizes);
    // both files sit on one connection: each statement names its file
    const auto fuellen = [&](Database& db, int von, int bis) {
        Anweisung s(db, "INSERT INTO \"" + db.schemaName().toUtf8() +
                            "\".Journal (Nr, Datum, Beleg, Text, Betrag) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (int i = von; i < bis; ++i) {
            s.Binden(1, Variant(int32_t(i)));
            s.Binden(2, Variant::Datum(45000 + (int64_t(i) * 7919) % 3650));
            s.Binden(3, Variant(QString::number((int64_t(i) * 104729) % 100000)));
            s.Binden(4, Variant(QStringLiteral("Buchung %1 mit etwas Text").arg(i)));
            s.Binden(5, Variant(vb::Currency::ausRoh(int64_t(i) * 137)));
            s.Schritt();
            s.Zuruecksetzen();
        }
    };
    fuellen(a, 0, 1000);
    fuellen(b, 0, 10);
    a.Close();
    b.Close();
    const auto inhalt = [&](const char* name) {
        QFile f(pfad(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray vorherA = inhalt("a.mdb"), vorherB = inhalt("b.mdb");
    ASSERT_FALSE(vorherA.isEmpty());

    a = oeffnen(QStringLiteral("a.mdb"));
    b = oeffnen(QStringLiteral("b.mdb"));
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    fuellen(a, 1000, 1000 + kZeilen);
    fuellen(b, 10, 20);
    const auto zeilen = [&](Database& db) {
        return sqlWert(db, ("SELECT count(*) FROM \"" + db.schemaName().toUtf8() + "\".Journal").constData()).ganzWert();
    };
    EXPECT_EQ(zeilen(a), 1000 + kZeilen);
    EXPECT_EQ(zeilen(b), 20);
    ws.Rollback();
    EXPECT_EQ(zeilen(a), 1000);
    EXPECT_EQ(zeilen(b), 10);
    EXPECT_TRUE(inhalt("a.mdb") == vorherA);
    EXPECT_TRUE(inhalt("b.mdb") == vorherB);
    // small work afterwards is kept as usual
    ws.BeginTrans();
    fuellen(b, 10, 20);
    ws.CommitTrans();
    EXPECT_EQ(zeilen(b), 20);
    ws.Close();
    EXPECT_TRUE(inhalt("a.mdb") == vorherA);
    EXPECT_FALSE(QFileInfo::exists(pfad(QStringLiteral("a.mdb-journal"))));
    EXPECT_FALSE(QFileInfo::exists(pfad(QStringLiteral("b.mdb-journal"))));
}

// A kept statement is taken again by the next one of the same text, with
// nothing bound and no row left over; two at once each have their own; after
// the database closes, nothing of the old connection is used.
TEST_F(DaoTest, BehalteneAnweisungWirdWiederverwendet) {
    Database db = neu();
    tabelleAnlegen(db, QStringLiteral("T"), QStringLiteral("Nr,4,0"));
    db.SqliteAusfuehren("INSERT INTO T (Nr) VALUES (1), (2), (3)");
    const QByteArray sql = "SELECT count(*), ?1 FROM T WHERE Nr >= coalesce(?1, 0)";
    std::set<sqlite3_stmt*> vorbereitet;
    {
        Anweisung a(db, sql, true);
        a.Binden(1, Variant(int32_t(2)));
        ASSERT_TRUE(a.Schritt());
        EXPECT_EQ(a.Spalte(0).ganzWert(), 2);
        Anweisung zweite(db, sql, true);
        EXPECT_NE(zweite.handle(), a.handle());
        vorbereitet = {a.handle(), zweite.handle()};
    }
    {
        Anweisung a(db, sql, true);
        EXPECT_TRUE(vorbereitet.count(a.handle()));
        ASSERT_TRUE(a.Schritt());
        EXPECT_EQ(a.Spalte(0).ganzWert(), 3);
        EXPECT_TRUE(a.Spalte(1).istNull());
    }
    db.Close();
    db = oeffnen();
    Anweisung a(db, sql, true);
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(a.Spalte(0).ganzWert(), 3);
}
