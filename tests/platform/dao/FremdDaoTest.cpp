// Jet files of other programs through the engine: read only, with their
// tables and Jet types, for table recordsets, snapshots and queries.

#include "DaoTestHilfe.h"
#include "platform/dao/fremd/FremdDatenbank.h"

using namespace daotest;

namespace {

const QString nwind = QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/nwind.mdb");
const QString datumstest = QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/DateTestDatabase.mdb");

}  // namespace

TEST_F(DaoTest, FremdeJetDateiNurLesend) {
    Database db = DBEngine::OpenDatabase(nwind);
    EXPECT_FALSE(db.Updatable());
    ASSERT_TRUE(db.TableDefs().Enthaelt(QStringLiteral("umsätze")));
    TableDef umsaetze = db.TableDefs(QStringLiteral("Umsätze"));
    EXPECT_EQ(umsaetze.Name(), QStringLiteral("Umsätze"));
    EXPECT_EQ(umsaetze.Fields(QStringLiteral("Freight")).Type(), dbCurrency);
    EXPECT_EQ(umsaetze.Fields(QStringLiteral("CustomerID")).Size(), 5);
    EXPECT_EQ(umsaetze.Fields(QStringLiteral("OrderDate")).Type(), dbDate);

    // A table recordset and a query see the same exact amounts.
    Recordset rs = db.OpenRecordset(QStringLiteral("Umsätze"));
    EXPECT_EQ(rs.Type(), dbOpenTable);
    EXPECT_FALSE(rs.Updatable());
    int64_t summe = 0;
    long n = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n) {
        const Variant f = rs.Wert(QStringLiteral("Freight"));
        if (!f.istNull()) summe += f.currencyWert().roh();
    }
    EXPECT_GT(n, 100);
    Recordset s = db.OpenRecordset(QStringLiteral("SELECT Sum(Freight) AS S, Count(*) AS N FROM Umsätze"), dbOpenSnapshot);
    EXPECT_TRUE(s.Wert(0).identisch(Variant(vb::Currency::ausRoh(summe))));
    EXPECT_EQ(s.Wert(1).ganzWert(), n);
    Recordset eine = db.OpenRecordset(QStringLiteral("SELECT Freight, OrderDate FROM [Umsätze] WHERE OrderID = 10330"));
    EXPECT_TRUE(eine.Wert(0).identisch(Variant(vb::Currency::ausRoh(127500))));

    // Every change is refused with Jet's read-only error.
    struct Fall {
        const char* was;
        std::function<void()> tun;
    } faelle[] = {
        {"AddNew", [&] { rs.AddNew(); }},
        {"Edit", [&] { rs.MoveFirst(); rs.Edit(); }},
        {"Delete", [&] { rs.MoveFirst(); rs.Delete(); }},
        {"Execute", [&] { db.Execute(QStringLiteral("DELETE FROM Umsätze"), dbFailOnError); }},
        {"neue Tabelle", [&] { tabelleAnlegen(db, QStringLiteral("Neu"), QStringLiteral("A,4,0")); }},
        {"Dynaset", [&] {
             Recordset d = db.OpenRecordset(QStringLiteral("SELECT * FROM Umsätze"), dbOpenDynaset);
             d.Edit();
         }},
    };
    for (const Fall& f : faelle) EXPECT_EQ(fehlerNr(f.tun), 3027) << f.was;
    EXPECT_EQ(DBEngine::Errors().back().Beschreibung(),
              QStringLiteral("Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."));
    db.Close();
}

// Beside an open client file the foreign file is one more database of the
// workspace; closing it leaves the client file working.
TEST_F(DaoTest, FremdeJetDateiNebenEigenerDatei) {
    Database eigene = neu();
    tabelleAnlegen(eigene, QStringLiteral("T"), QStringLiteral("Nr,4,0"));
    Database fremd = DBEngine::OpenDatabase(datumstest);
    ASSERT_EQ(fremd.TableDefs().Count(), 1);
    EXPECT_EQ(fremd.TableDefs()(0).Name(), QStringLiteral("DateTest"));
    Recordset rs = fremd.OpenRecordset(QStringLiteral("SELECT IDCol, DateTimeCol FROM DateTest ORDER BY IDCol"), dbOpenSnapshot);
    EXPECT_GT(rs.RecordCount(), 0);
    EXPECT_EQ(rs.Fields(1).Type(), dbDate);
    fremd.Close();
    eigene.Execute(QStringLiteral("INSERT INTO T (Nr) VALUES (1)"), dbFailOnError);
    EXPECT_EQ(eigene.RecordsAffected(), 1);
}

// A damaged property blob of one object (a record of length 0) once kept the
// catalogue read looping and eating memory; the properties are not needed,
// so the file opens with the tables of the undamaged one.
TEST_F(DaoTest, FremdeJetDateiMitKaputtenEigenschaften) {
    const QString kaputt = QStringLiteral(TALDRIN_SOURCE_DIR "/fuzz/fremdjet_seeds/eigenschaften_endlos.mdb");
    auto heil = dao::fremd::FremdDatenbank::Oeffnen(datumstest);
    auto db = dao::fremd::FremdDatenbank::Oeffnen(kaputt);
    ASSERT_FALSE(heil->Tabellen().isEmpty());
    EXPECT_EQ(db->Tabellen(), heil->Tabellen());
    for (const QString& t : db->Tabellen()) {
        auto tabelle = db->TabelleOeffnen(t);
        EXPECT_EQ(tabelle->Felder().size(), heil->Felder(t).size()) << t.toStdString();
        while (tabelle->Naechste()) {
        }
    }
}
