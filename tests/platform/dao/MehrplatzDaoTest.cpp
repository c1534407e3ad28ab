// Several workstations through the engine: record locks of both modes,
// exclusive open and the station identity, each time with a second real
// process.

#include "DaoTestHilfe.h"
#include "tests/common/Kindprozess.h"
#include "platform/dao/SqlLauf.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"

#include <sstream>

using namespace daotest;

namespace {

const char* modusName(int modus) { return modus == dbOptimistic ? "optimistisch" : "pessimistisch"; }

// Moves a recordset of the table Konten to the row with Nr = n.
void aufZeile(Recordset& rs, int n) {
    if (rs.Type() == dbOpenTable) {
        rs.Index(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), n);
    } else {
        rs.FindFirst(QStringLiteral("Nr = %1").arg(n));
    }
    if (rs.NoMatch()) JetFehler(3021);
}

std::string ergebnis(const std::function<void()>& f) {
    const long nr = fehlerNr(f);
    return nr ? std::to_string(nr) : "ok";
}

class DaoMehrplatz : public DaoTest {
protected:
    void SetUp() override {
        Database db = neu(QStringLiteral("MANDANT.MDB"));
        tabelleAnlegen(db, QStringLiteral("Konten"), QStringLiteral("Nr,4,0;Name,10,30"), QStringLiteral("PrimaryKey,+Nr,-1,-1"));
        for (int i = 1; i <= 3; ++i)
            db.Execute(QStringLiteral("INSERT INTO Konten (Nr, Name) VALUES (%1, 'Konto %1')").arg(i), dbFailOnError);
        db.Close();
        datei = pfad(QStringLiteral("MANDANT.MDB"));
    }

    // A second station: opens the file in a session of its own and runs the
    // parent's commands ("oeffne <typ> <sperre>", "edit <n>", "setze <text>",
    // "update", "abbrechen", "weiter", "schliessen", "id"; "beginne" a writing
    // transaction, "hinzu <nr>" an account, "lesen" in a read-only transaction,
    // "festschreiben", "spaeter": commit
    // after 200 ms), answering "ok",
    // an error number or the asked value.
    Kindprozess station(bool exklusiv = false) {
        const QString p = datei;
        return Kindprozess([p, exklusiv](const Kindprozess::Kanal& k) {
            Workspace ws = DBEngine::CreateWorkspace();
            Database db;
            Recordset rs;
            k.melden(ergebnis([&] { db = ws.OpenDatabase(p, exklusiv); }));
            for (std::string zeile; !(zeile = k.warten()).empty() && zeile != "ende";) {
                std::istringstream in(zeile);
                std::string befehl, arg1, arg2;
                in >> befehl >> arg1 >> arg2;
                if (befehl == "id") {
                    k.melden(Database::StationsId().toStdString());
                    continue;
                }
                k.melden(ergebnis([&] {
                    if (befehl == "oeffne") {
                        rs = std::stoi(arg1) == dbOpenTable ? db.OpenRecordset(QStringLiteral("Konten"), dbOpenTable, 0, std::stoi(arg2))
                                                            : db.OpenRecordset(QStringLiteral("SELECT * FROM Konten ORDER BY Nr"),
                                                                               std::stoi(arg1), 0, std::stoi(arg2));
                    } else if (befehl == "edit") {
                        aufZeile(rs, std::stoi(arg1));
                        rs.Edit();
                    } else if (befehl == "setze") {
                        rs.SetzeWert(QStringLiteral("Name"), Variant(QString::fromStdString(arg1)));
                    } else if (befehl == "update") {
                        rs.Update();
                    } else if (befehl == "abbrechen") {
                        rs.CancelUpdate();
                    } else if (befehl == "weiter") {
                        rs.MoveNext();
                    } else if (befehl == "schliessen") {
                        rs.Close();
                    } else if (befehl == "beginne") {
                        SchreibendBeginnen(ws);
                    } else if (befehl == "hinzu") {
                        db.Execute(QStringLiteral("INSERT INTO Konten (Nr, Name) VALUES (%1, 'dort')").arg(std::stoi(arg1)),
                                   dbFailOnError);
                    } else if (befehl == "lesen") {
                        ws.BeginTrans();
                        Recordset r = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM Konten"), dbOpenSnapshot);
                        r.Close();
                    } else if (befehl == "festschreiben") {
                        ws.CommitTrans();
                    } else if (befehl == "spaeter") {
                        ::usleep(200000);
                        ws.CommitTrans();
                    } else {
                        JetFehler(3001);
                    }
                }));
            }
        });
    }

    QString datei;
};

// The kinds of recordset that edit rows.
const int arten[] = {dbOpenTable, dbOpenDynaset};

Recordset oeffnenAls(Database& db, int art, int sperre) {
    if (art == dbOpenTable) return db.OpenRecordset(QStringLiteral("Konten"), dbOpenTable, 0, sperre);
    return db.OpenRecordset(QStringLiteral("SELECT * FROM Konten ORDER BY Nr"), art, 0, sperre);
}

}  // namespace

// Pessimistic: another station's Edit of the row fails at once with 3260,
// naming its user and computer, until the holder updates, cancels, moves on
// or closes; other rows stay free.
TEST_F(DaoMehrplatz, PessimistischGesperrtBisZurFreigabe) {
    const char* freigaben[] = {"update", "abbrechen", "weiter", "schliessen"};
    for (int art : arten) {
        for (const char* freigabe : freigaben) {
            SCOPED_TRACE(std::string(freigabe) + " Art " + std::to_string(art));
            Kindprozess kind = station();
            ASSERT_EQ(kind.hoeren(), "ok");
            kind.sagen("oeffne " + std::to_string(art) + " " + std::to_string(dbPessimistic));
            ASSERT_EQ(kind.hoeren(), "ok");
            kind.sagen("edit 1");
            ASSERT_EQ(kind.hoeren(), "ok");

            Database db = DBEngine::OpenDatabase(datei);
            Recordset rs = oeffnenAls(db, art, dbPessimistic);
            aufZeile(rs, 1);
            try {
                rs.Edit();
                ADD_FAILURE() << "Edit einer gesperrten Zeile gelang";
            } catch (const DaoError& e) {
                EXPECT_EQ(e.Nummer(), 3260);
                EXPECT_TRUE(e.Beschreibung().contains(dao::mehrplatz::EigeneStation().benutzer)) << e.Beschreibung();
            }
            EXPECT_EQ(rs.EditMode(), dbEditNone);
            aufZeile(rs, 2);
            rs.Edit();  // another row is free
            rs.CancelUpdate();

            kind.sagen(freigabe);
            ASSERT_EQ(kind.hoeren(), "ok");
            aufZeile(rs, 1);
            rs.Edit();
            rs.SetzeWert(QStringLiteral("Name"), Variant("hier"));
            rs.Update();
            db.Close();
            kind.sagen("ende");
            EXPECT_EQ(kind.beenden(), 0);
        }
    }
}

// Optimistic: the row is not locked while it is edited, but an Update of a
// row that another station changed since Edit read it fails with 3197, and
// one that another station is editing pessimistically with 3186.
TEST_F(DaoMehrplatz, OptimistischErkenntAenderungUndSperreAnderer) {
    for (int art : arten) {
        SCOPED_TRACE(art);
        Kindprozess kind = station();
        ASSERT_EQ(kind.hoeren(), "ok");
        kind.sagen("oeffne " + std::to_string(art) + " " + std::to_string(dbPessimistic));
        ASSERT_EQ(kind.hoeren(), "ok");

        Database db = DBEngine::OpenDatabase(datei);
        Recordset rs = oeffnenAls(db, art, dbOptimistic);
        aufZeile(rs, 1);
        rs.Edit();
        rs.SetzeWert(QStringLiteral("Name"), Variant("hier"));
        kind.sagen("edit 1");
        EXPECT_EQ(kind.hoeren(), "ok");  // no lock held by the optimistic edit
        const std::string dort = "dort" + std::to_string(art);
        kind.sagen("setze " + dort);
        EXPECT_EQ(kind.hoeren(), "ok");
        kind.sagen("update");
        EXPECT_EQ(kind.hoeren(), "ok");
        EXPECT_EQ(fehlerNr([&] { rs.Update(); }), 3197);
        EXPECT_EQ(rs.EditMode(), dbEditInProgress);  // the caller decides
        rs.CancelUpdate();
        EXPECT_EQ(rs.Wert(QStringLiteral("Name")).textWert(), QString::fromStdString(dort));

        kind.sagen("edit 2");
        EXPECT_EQ(kind.hoeren(), "ok");
        aufZeile(rs, 2);
        rs.Edit();
        rs.SetzeWert(QStringLiteral("Name"), Variant("hier"));
        EXPECT_EQ(fehlerNr([&] { rs.Update(); }), 3186);
        kind.sagen("abbrechen");
        EXPECT_EQ(kind.hoeren(), "ok");
        rs.Update();  // the edit stayed pending and goes through now
        EXPECT_EQ(sqlWert(db, "SELECT Name FROM Konten WHERE Nr = 2").textWert(), QStringLiteral("hier"));
        db.Close();
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
    }
}

// Inside a transaction a row stays locked after its Update until the
// transaction ends, in both modes, as with Jet; commit and rollback free it.
TEST_F(DaoMehrplatz, SperreInDerTransaktionBisZuIhremEnde) {
    for (int sperre : {dbPessimistic, dbOptimistic}) {
        for (bool festschreiben : {true, false}) {
            SCOPED_TRACE(std::string(modusName(sperre)) + (festschreiben ? " Commit" : " Rollback"));
            Kindprozess kind = station();
            ASSERT_EQ(kind.hoeren(), "ok");
            kind.sagen("oeffne " + std::to_string(dbOpenTable) + " " + std::to_string(dbPessimistic));
            ASSERT_EQ(kind.hoeren(), "ok");

            Database db = DBEngine::OpenDatabase(datei);
            Workspace ws = DBEngine::Workspaces(0);
            Recordset rs = oeffnenAls(db, dbOpenTable, sperre);
            const QString vorher = sqlWert(db, "SELECT Name FROM Konten WHERE Nr = 1").textWert();
            ws.BeginTrans();
            for (const char* name : {"eins", "zwei"}) {  // the second edit takes the held lock back
                aufZeile(rs, 1);
                rs.Edit();
                rs.SetzeWert(QStringLiteral("Name"), Variant(name));
                rs.Update();
            }
            kind.sagen("edit 1");
            EXPECT_EQ(kind.hoeren(), "3260");
            kind.sagen("edit 2");
            EXPECT_EQ(kind.hoeren(), "ok");  // other rows stay free
            kind.sagen("abbrechen");
            EXPECT_EQ(kind.hoeren(), "ok");
            if (festschreiben) ws.CommitTrans();
            else ws.Rollback();
            kind.sagen("edit 1");
            EXPECT_EQ(kind.hoeren(), "ok");
            kind.sagen("abbrechen");
            EXPECT_EQ(kind.hoeren(), "ok");
            EXPECT_EQ(sqlWert(db, "SELECT Name FROM Konten WHERE Nr = 1").textWert(),
                      festschreiben ? QStringLiteral("zwei") : vorher);
            rs.Close();
            db.Close();
            kind.sagen("ende");
            EXPECT_EQ(kind.beenden(), 0);
        }
    }
}

// A station that dies while it holds a lock blocks nobody, and is no longer
// reported alive.
TEST_F(DaoMehrplatz, GetoeteteStationBlockiertNicht) {
    for (int sperre : {dbPessimistic, dbOptimistic}) {
        SCOPED_TRACE(modusName(sperre));
        Kindprozess kind = station();
        ASSERT_EQ(kind.hoeren(), "ok");
        kind.sagen("oeffne " + std::to_string(dbOpenDynaset) + " " + std::to_string(dbPessimistic));
        ASSERT_EQ(kind.hoeren(), "ok");
        kind.sagen("id");
        const QString id = QString::fromStdString(kind.hoeren());
        kind.sagen("edit 3");
        ASSERT_EQ(kind.hoeren(), "ok");

        Database db = DBEngine::OpenDatabase(datei);
        EXPECT_NE(id, Database::StationsId());
        EXPECT_TRUE(db.StationLebt(id));
        EXPECT_TRUE(db.StationLebt(Database::StationsId()));
        kind.toeten();
        EXPECT_FALSE(db.StationLebt(id));

        Recordset rs = oeffnenAls(db, dbOpenDynaset, sperre);
        aufZeile(rs, 3);
        rs.Edit();
        rs.SetzeWert(QStringLiteral("Name"), Variant("nach dem Absturz"));
        rs.Update();
        db.Close();
    }
}

// Exclusive open is refused while another station has the file open (3045),
// shared and read-only open while another has it exclusively (3356); once the
// other station is gone the file is free.
TEST_F(DaoMehrplatz, ExklusivesOeffnen) {
    struct Fall {
        bool dortExklusiv;
        bool hierExklusiv;
        bool hierNurLesen;
        long fehler;
    } faelle[] = {
        {false, true, false, 3045},
        {true, false, false, 3356},
        {true, false, true, 3356},
        {true, true, false, 3356},
        {false, false, false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.dortExklusiv) + std::to_string(f.hierExklusiv) + std::to_string(f.hierNurLesen));
        Kindprozess kind = station(f.dortExklusiv);
        ASSERT_EQ(kind.hoeren(), "ok");
        EXPECT_EQ(fehlerNr([&] { DBEngine::OpenDatabase(datei, f.hierExklusiv, f.hierNurLesen).Close(); }), f.fehler);
        EXPECT_EQ(DBEngine::Workspaces(0).DatabaseCount(), 0);  // a refusal leaves nothing open
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
        Database db = DBEngine::OpenDatabase(datei, true);
        EXPECT_TRUE(db.Exklusiv());
        db.Close();
    }
    // Within one process a second opener counts as well.
    Database a = DBEngine::OpenDatabase(datei);
    EXPECT_EQ(fehlerNr([&] { DBEngine::CreateWorkspace().OpenDatabase(datei, true); }), 3045);
    a.Close();
}

TEST_F(DaoMehrplatz, OffeneDatenbankExklusivUndWiederGemeinsam) {
    Database db = DBEngine::OpenDatabase(datei);
    // Another station open: refused, and the handle stays shared.
    {
        Kindprozess kind = station();
        ASSERT_EQ(kind.hoeren(), "ok");
        EXPECT_EQ(fehlerNr([&] { db.ExklusivMachen(); }), 3045);
        EXPECT_FALSE(db.Exklusiv());
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
    }
    // A second handle of this process counts as well.
    {
        Database zweite = DBEngine::CreateWorkspace().OpenDatabase(datei, false, true);
        EXPECT_EQ(fehlerNr([&] { db.ExklusivMachen(); }), 3045);
        zweite.Close();
    }
    // Alone: exclusive; the open handle keeps working, a new station is refused
    // naming this one, and gets in once it is shared again.
    ASSERT_EQ(fehlerNr([&] { db.ExklusivMachen(); }), 0);
    EXPECT_TRUE(db.Exklusiv());
    db.Execute(QStringLiteral("UPDATE Konten SET Name = 'gehalten' WHERE Nr = 1"), dbFailOnError);
    {
        Kindprozess kind = station();
        EXPECT_EQ(kind.hoeren(), "3356");
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
    }
    const auto stationen = mehrplatz::LebendeStationen(datei);
    ASSERT_EQ(stationen.size(), 1u);
    EXPECT_TRUE(stationen[0].exklusiv);
    db.GemeinsamMachen();
    EXPECT_FALSE(db.Exklusiv());
    {
        Kindprozess kind = station();
        EXPECT_EQ(kind.hoeren(), "ok");
        kind.sagen("ende");
        EXPECT_EQ(kind.beenden(), 0);
    }
    db.Close();
    // Read only: never exclusive.
    Database lesen = DBEngine::OpenDatabase(datei, false, true);
    EXPECT_EQ(fehlerNr([&] { lesen.ExklusivMachen(); }), 3027);
    lesen.Close();
}

// A transaction that writes, begun as the writer, waits for another
// station's writer and then reads what that one committed, instead of
// failing at its first write; a deferred one that read first fails there at
// once. A read-only transaction holds no write lock: the other station
// writes meanwhile.
TEST_F(DaoMehrplatz, SchreibendeTransaktionWartetAufDenAnderenSchreiber) {
    Kindprozess kind = station();
    ASSERT_EQ(kind.hoeren(), "ok");
    Database db = DBEngine::OpenDatabase(datei);
    Workspace ws = DBEngine::Workspaces(0);
    const auto anzahl = [&] {
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM Konten"), dbOpenSnapshot);
        return rs.Fields(0).Value().ganzWert();
    };
    const auto hinzu = [&](int nr) {
        return ergebnis([&] {
            db.Execute(QStringLiteral("INSERT INTO Konten (Nr, Name) VALUES (%1, 'hier')").arg(nr), dbFailOnError);
        });
    };
    kind.sagen("beginne");
    ASSERT_EQ(kind.hoeren(), "ok");
    kind.sagen("hinzu 10");
    ASSERT_EQ(kind.hoeren(), "ok");

    ws.BeginTrans();
    EXPECT_EQ(anzahl(), 3);
    EXPECT_EQ(hinzu(20), "3218");
    ws.Rollback();

    kind.sagen("spaeter");
    SchreibendBeginnen(ws);
    EXPECT_EQ(anzahl(), 4);
    EXPECT_EQ(hinzu(20), "ok");
    ws.CommitTrans();
    EXPECT_EQ(kind.hoeren(), "ok");

    ws.BeginTrans();
    EXPECT_EQ(anzahl(), 5);
    kind.sagen("beginne");
    EXPECT_EQ(kind.hoeren(), "ok");
    kind.sagen("hinzu 11");
    EXPECT_EQ(kind.hoeren(), "ok");
    ws.CommitTrans();
    kind.sagen("festschreiben");
    EXPECT_EQ(kind.hoeren(), "ok");
    EXPECT_EQ(anzahl(), 6);

    // The writer's commit while the other station still reads fails after
    // the lock wait and keeps its work, to be committed once the reader is done.
    kind.sagen("lesen");
    ASSERT_EQ(kind.hoeren(), "ok");
    SchreibendBeginnen(ws);
    EXPECT_EQ(hinzu(21), "ok");
    EXPECT_EQ(ergebnis([&] { ws.CommitTrans(); }), "3218");
    EXPECT_EQ(ws.Transaktionstiefe(), 1);
    kind.sagen("festschreiben");
    EXPECT_EQ(kind.hoeren(), "ok");
    ws.CommitTrans();
    EXPECT_EQ(ws.Transaktionstiefe(), 0);
    EXPECT_EQ(anzahl(), 7);
    db.Close();
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
}
