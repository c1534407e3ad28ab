#include "DaoTestHilfe.h"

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
