// Saved queries: the Jet text kept with the file, parameters, and the view
// that a reader without the engine's collation and functions can open.

#include <sqlite3.h>

#include "DaoTestHilfe.h"
#include "platform/vb/Konvertierung.h"

using namespace daotest;

namespace {

class DaoAbfrage : public DaoTest {
protected:
    void SetUp() override {
        Database db = neu();
        tabelleAnlegen(db, QStringLiteral("Konten"), QStringLiteral("KontoNr,10,10;Bezeichnung,10,50;Betrag,5,0"),
                       QStringLiteral("PrimaryKey,+KontoNr,-1,-1"));
        db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('1000', 'Kasse', 1.5)"), dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('1200', 'Bank', 2.25)"), dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('4000', 'Erlöse', 3)"), dbFailOnError);
        db.Close();
    }
    // The rows of a statement on a bare SQLite connection: no collation or
    // function of ours registered.
    QStringList roh(const char* sql) {
        sqlite3* h = nullptr;
        QStringList z;
        sqlite3_open_v2(pfad(QStringLiteral("test.mdb")).toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
            z << QStringLiteral("Fehler: ") + QString::fromUtf8(sqlite3_errmsg(h));
        } else {
            while (sqlite3_step(s) == SQLITE_ROW) {
                QStringList zelle;
                for (int i = 0; i < sqlite3_column_count(s); ++i)
                    zelle << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
                z << zelle.join(u'|');
            }
        }
        sqlite3_finalize(s);
        sqlite3_close(h);
        return z;
    }
};

TEST_F(DaoAbfrage, GespeichertUndAlsSichtLesbar) {
    Database db = oeffnen();
    QueryDef qd = db.CreateQueryDef(QStringLiteral("AbfrageGross"),
                                    QStringLiteral("SELECT KontoNr, IIF(Betrag > 2, 'viel', 'wenig') AS Art, Betrag FROM "
                                                   "Konten WHERE Bezeichnung <> 'kasse' ORDER BY KontoNr DESC"));
    EXPECT_EQ(qd.ParameterCount(), 0);
    // as a recordset by its name, case-insensitive text compare as Jet's
    Recordset rs = db.OpenRecordset(QStringLiteral("AbfrageGross"), dbOpenSnapshot);
    QStringList z;
    for (; !rs.Eof(); rs.MoveNext()) z << vb::CStr(rs.Wert(0)) + u'|' + vb::CStr(rs.Wert(1)) + u'|' + vb::CStr(rs.Wert(2));
    rs.Close();
    EXPECT_EQ(z, (QStringList{QStringLiteral("4000|viel|3"), QStringLiteral("1200|viel|2,25")}));
    EXPECT_FALSE(db.TableDefs().Enthaelt(QStringLiteral("MSysDaoAbfragen")));
    db.Close();
    // kept with the file
    db = oeffnen();
    EXPECT_TRUE(db.QueryDefVorhanden(QStringLiteral("abfragegross")));
    EXPECT_EQ(db.QueryDefs(QStringLiteral("AbfrageGross")).SQL().left(16), QStringLiteral("SELECT KontoNr, "));
    // a second object of that name
    try {
        db.CreateQueryDef(QStringLiteral("Konten"), QStringLiteral("SELECT * FROM Konten"));
        ADD_FAILURE();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.Nummer(), 3012);
    }
    db.Close();
    // a reader without the engine: the amounts in their stored form
    EXPECT_EQ(roh("SELECT * FROM AbfrageGross"), (QStringList{QStringLiteral("4000|viel|30000"), QStringLiteral("1200|viel|22500")}));
}

TEST_F(DaoAbfrage, ParameterUndSichtUeberAlleWerte) {
    Database db = oeffnen();
    db.CreateQueryDef(QStringLiteral("AbfrageEin"),
                      QStringLiteral("PARAMETERS Suchkonto Text; SELECT Bezeichnung FROM Konten WHERE KontoNr = Suchkonto"),
                      QStringLiteral("SELECT KontoNr AS Suchkonto, Bezeichnung FROM Konten"));
    QueryDef qd = db.QueryDefs(QStringLiteral("AbfrageEin"));
    ASSERT_EQ(qd.ParameterCount(), 1);
    EXPECT_EQ(qd.Parameters(0).Name(), QStringLiteral("Suchkonto"));
    for (const auto& [wert, erwartet] : std::vector<std::pair<QString, QString>>{{"1200", "Bank"}, {"4000", "Erlöse"}, {"9", ""}}) {
        qd.Parameters(QStringLiteral("suchkonto")).SetValue(vb::Variant(wert));
        Recordset rs = qd.OpenRecordset();
        EXPECT_EQ(rs.Eof() ? QString() : vb::CStr(rs.Wert(0)), erwartet);
        rs.Close();
    }
    // without a value the parameter is Null: no row
    QueryDef frisch = db.QueryDefs(QStringLiteral("AbfrageEin"));
    Recordset leer = frisch.OpenRecordset();
    EXPECT_TRUE(leer.Eof());
    leer.Close();
    // a parameter query without a view form has no view
    db.CreateQueryDef(QStringLiteral("AbfrageZwei"), QStringLiteral("PARAMETERS x Long; SELECT * FROM Konten WHERE Betrag > x"));
    db.Close();
    EXPECT_EQ(roh("SELECT Bezeichnung FROM AbfrageEin WHERE Suchkonto = '1000'"), QStringList{QStringLiteral("Kasse")});
    EXPECT_EQ(roh("SELECT count(*) FROM sqlite_master WHERE name = 'AbfrageZwei'"), QStringList{QStringLiteral("0")});
}

}  // namespace
