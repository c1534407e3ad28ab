// Compacting and repairing client files through the engine: the copies keep
// the Jet types and the text rules, and nothing runs while the file is open.

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "DaoTestHilfe.h"

using namespace daotest;

namespace {

class DaoWartung : public DaoTest {
protected:
    void SetUp() override {
        Database db = neu(QStringLiteral("TLDN001.MDB"));
        tabelleAnlegen(db, QStringLiteral("Konten"), QStringLiteral("KontoNr,10,10;Name,10,200;Saldo,5,0"),
                       QStringLiteral("PrimaryKey,+KontoNr,-1,-1"));
        Workspace ws = DBEngine::Workspaces(0);
        ws.BeginTrans();
        for (int i = 1; i <= zeilen; ++i)
            db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('K%1', '%2', %3)").arg(i).arg(name(i)).arg(i * 0.01),
                       dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('müller', 'Umlaut', 1)"), dbFailOnError);
        ws.CommitTrans();
        db.Close();
        datei = pfad(QStringLiteral("TLDN001.MDB"));
    }
    static QString name(int i) { return QStringLiteral("Konto %1 ").arg(i).leftJustified(150, u'x'); }

    static constexpr int zeilen = 3000;
    QString datei;
};

}  // namespace

// The copy opens with the same Jet types, amounts and the unique index
// without regard to case; the original stays as it was.
TEST_F(DaoWartung, KomprimierteKopieBehaeltJetRegeln) {
    const QString ziel = pfad(QStringLiteral("kopie.mdb"));
    Database offen = DBEngine::OpenDatabase(datei);
    EXPECT_EQ(fehlerNr([&] { DBEngine::CompactDatabase(datei, ziel); }), 3045);  // not while the file is open
    EXPECT_FALSE(QFileInfo::exists(ziel));
    offen.Close();

    DBEngine::CompactDatabase(datei, ziel);
    EXPECT_EQ(fehlerNr([&] { DBEngine::CompactDatabase(datei, ziel); }), 3204);
    Database db = DBEngine::OpenDatabase(ziel);
    EXPECT_EQ(db.TableDefs(QStringLiteral("Konten")).Fields(QStringLiteral("Saldo")).Type(), dbCurrency);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Sum(Saldo) AS S, Count(*) AS N FROM Konten"), dbOpenSnapshot);
    EXPECT_TRUE(rs.Wert(0).identisch(Variant(vb::Currency::ausRoh((int64_t(zeilen) * (zeilen + 1) / 2) * 100 + 10000))));
    EXPECT_EQ(rs.Wert(1).ganzWert(), zeilen + 1);
    EXPECT_EQ(fehlerNr([&] { db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr) VALUES ('MÜLLER')"), dbFailOnError); }), 3022);
    db.Close();
    Database quelle = DBEngine::OpenDatabase(datei);
    EXPECT_EQ(sqlWert(quelle, "SELECT count(*) FROM Konten").ganzWert(), zeilen + 1);
}

// A file with a damaged page is reported and repaired: the damaged original
// is kept beside it, every row read back is a row that was written, and the
// repaired file works through the engine again.
TEST_F(DaoWartung, BeschaedigteDateiWirdRepariert) {
    int64_t seite = 0, groesse = 0;
    {
        Database db = DBEngine::OpenDatabase(datei);
        const Variant anzahl = sqlWert(db, "SELECT count(*) FROM dbstat WHERE name = 'Konten' AND pagetype = 'leaf'");
        Anweisung a(db, "SELECT pageno FROM dbstat WHERE name = 'Konten' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET ?1");
        a.Binden(1, Variant(static_cast<int32_t>(anzahl.ganzWert() / 2)));
        ASSERT_TRUE(a.Schritt());
        seite = a.Spalte(0).ganzWert();
        a.Zuruecksetzen();
        groesse = sqlWert(db, "PRAGMA page_size").ganzWert();
        db.Close();
    }
    {
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((seite - 1) * groesse);
        f.write(QByteArray(static_cast<int>(groesse), char(0xA5)));
    }
    const Reparaturbericht b = DBEngine::RepairDatabase(datei);
    EXPECT_TRUE(b.beschaedigt);
    EXPECT_TRUE(QFileInfo::exists(b.defekteKopie));
    EXPECT_TRUE(b.Text().contains(QStringLiteral("Tabelle Konten")));
    auto konten = std::find_if(b.tabellen.begin(), b.tabellen.end(), [](const auto& t) { return t.name == QLatin1String("Konten"); });
    ASSERT_NE(konten, b.tabellen.end());
    EXPECT_GT(konten->gerettet, zeilen / 2);
    EXPECT_GT(konten->verloren, 0);

    Database db = DBEngine::OpenDatabase(datei);
    EXPECT_EQ(sqlWert(db, "PRAGMA integrity_check").textWert(), QStringLiteral("ok"));
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT KontoNr, Name, Saldo FROM Konten WHERE KontoNr LIKE 'K*'"));
    long gelesen = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++gelesen) {
        const int i = rs.Wert(0).textWert().mid(1).toInt();
        EXPECT_EQ(rs.Wert(1).textWert(), name(i));
        EXPECT_TRUE(rs.Wert(2).identisch(Variant(vb::Currency::ausRoh(int64_t(i) * 100))));
    }
    EXPECT_EQ(gelesen + 1, konten->gerettet);
    EXPECT_EQ(fehlerNr([&] { db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr) VALUES ('MÜLLER')"), dbFailOnError); }), 3022);
    EXPECT_EQ(fehlerNr([&] { DBEngine::RepairDatabase(datei); }), 3045);  // not while the file is open
    db.Close();
    EXPECT_FALSE(DBEngine::RepairDatabase(datei).beschaedigt);
}
