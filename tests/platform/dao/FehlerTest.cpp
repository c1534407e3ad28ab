/*
 * Checks that the DAO engine reports mistakes with Jet's error numbers and German texts, and that
 * write locks and read-only opening behave as callers expect. SetUp runs before each test and
 * builds one table with a single row, plus two files that are no databases. The tests then provoke
 * errors through the shared db and rs. The big table of cases runs on one recordset in order, so
 * position and pending edits carry over from case to case unless the loop clears them.
 */
#include "DaoTestHilfe.h"

#include <QFile>

using namespace daotest;

namespace {

class DaoFehler : public DaoTest {
protected:
    void SetUp() override {
        db = neu();
        // The primary key on KontoNr is what the duplicate cases run into; KontoNr is also the
        // field that cannot be deleted because an index uses it. LfdNr is the counter that refuses
        // a value.
        tabelleAnlegen(db, QStringLiteral("Konten"), QStringLiteral("KontoNr,10,10;Bezeichnung,10,40;LfdNr,4,0,16"),
                       QStringLiteral("PrimaryKey,+KontoNr,-1,-1"));
        rs = db.OpenRecordset(QStringLiteral("Konten"), dbOpenTable);
        rs.AddNew();
        // Lower case with an umlaut on purpose: "Müller" and 'MÜLLER' must later collide with this
        // row, so the key comparison has to fold ü and Ü too.
        rs.Fields(QStringLiteral("KontoNr")).SetValue(Variant("müller"));
        rs.Update();
        QFile kaputt(pfad(QStringLiteral("kaputt.mdb")));
        kaputt.open(QIODevice::WriteOnly);
        // The text has zero bytes inside, so the write takes sizeof; a length found by strlen
        // would stop after the 15 characters of "Standard Jet DB".
        const char inhalt[] = "Standard Jet DB\0\0\0 this is not what we store";
        kaputt.write(inhalt, sizeof inhalt);
        kaputt.close();
        // Opening for writing and closing at once leaves a file of 0 bytes, which must give the
        // same 3049 as the one with wrong content.
        QFile leer(pfad(QStringLiteral("leer.mdb")));
        leer.open(QIODevice::WriteOnly);
        leer.close();
    }
    Database db;
    Recordset rs;
};

}  // namespace

TEST_F(DaoFehler, JetsNummern) {
    struct Fall {
        const char* was;
        std::function<void()> tun;
        long nummer;
    };
    // The lambdas capture by reference and run only in the loop below, so each one sees what the
    // cases before it left behind.
    const Fall faelle[] = {
        {"Datei fehlt", [&] { DBEngine::OpenDatabase(pfad(QStringLiteral("fehlt.mdb"))); }, 3024},
        {"Ordner fehlt", [&] { DBEngine::OpenDatabase(pfad(QStringLiteral("kein/ordner.mdb"))); }, 3044},
        {"keine Datenbank", [&] { DBEngine::OpenDatabase(pfad(QStringLiteral("kaputt.mdb"))); }, 3049},
        {"leere Datei", [&] { DBEngine::OpenDatabase(pfad(QStringLiteral("leer.mdb"))); }, 3049},
        {"Datei vorhanden", [&] { DBEngine::CreateDatabase(pfad(QStringLiteral("test.mdb"))); }, 3204},
        {"Tabelle fehlt", [&] { db.OpenRecordset(QStringLiteral("Kunden"), dbOpenTable); }, 3078},
        {"Tabelle vorhanden", [&] { tabelleAnlegen(db, QStringLiteral("KONTEN"), QStringLiteral("X,4,0")); }, 3010},
        {"Feld fehlt", [&] { rs.Fields(QStringLiteral("Saldo")); }, 3265},
        {"TableDef fehlt", [&] { db.TableDefs(QStringLiteral("Saldo")); }, 3265},
        {"Index fehlt", [&] { db.TableDefs(QStringLiteral("Konten")).Indexes(QStringLiteral("Saldo")); }, 3265},
        {"Feld doppelt", [&] {
             // Differs from KontoNr only in case, and still counts as the same field name.
             TableDef td = db.TableDefs(QStringLiteral("Konten"));
             td.Fields().Append(td.CreateField(QStringLiteral("kontonr"), dbText, 5));
         }, 3191},
        {"Indexfeld loeschen", [&] { db.TableDefs(QStringLiteral("Konten")).Fields().Delete(QStringLiteral("KontoNr")); }, 3280},
        {"Update ohne Edit", [&] { rs.Update(); }, 3020},
        {"Wert ohne Edit", [&] { rs.Fields(QStringLiteral("Bezeichnung")).SetValue(Variant("x")); }, 3020},
        {"Zaehler setzen", [&] {
             // AddNew comes first so that the refusal is about the counter field; without it the
             // missing edit would give 3020, as in the case above.
             rs.AddNew();
             rs.Fields(QStringLiteral("LfdNr")).SetValue(Variant(7));
         }, 3164},
        {"doppelter Schluessel", [&] {
             rs.AddNew();
             rs.Fields(QStringLiteral("KontoNr")).SetValue(Variant("Müller"));  // equal without regard to case
             rs.Update();
         }, 3022},
        {"Seek ohne Index", [&] {
             // A fresh recordset on which no index was chosen, since Seek has nothing to search by
             // until then.
             Recordset r = db.OpenRecordset(QStringLiteral("Konten"));
             r.Seek(QStringLiteral("="), {Variant("x")});
         }, 3019},
        {"unbekannter Index", [&] { rs.Index(QStringLiteral("Saldo")); }, 3015},
        {"kein aktueller Satz", [&] {
             // With one row, MoveLast and MoveNext leave rs behind the end. The next case, "Edit
             // am Ende", relies on that position and does not move itself.
             rs.MoveLast();
             rs.MoveNext();
             rs.Fields(QStringLiteral("KontoNr")).Value();
         }, 3021},
        {"Edit am Ende", [&] { rs.Edit(); }, 3021},
        {"SQL doppelt", [&] {
             db.Execute(QStringLiteral("INSERT INTO Konten(KontoNr) VALUES('MÜLLER')"), dbFailOnError);
         }, 3022},
        {"Auswahl ausfuehren", [&] { db.Execute(QStringLiteral("SELECT * FROM Konten")); }, 3065},
        {"zwei Anweisungen", [&] { db.Execute(QStringLiteral("DELETE FROM Konten; DROP TABLE Konten")); }, 3142},
        {"ungueltiger Name", [&] { tabelleAnlegen(db, QStringLiteral("Kon.ten"), QStringLiteral("X,4,0")); }, 3125},
        {"geschlossen", [&] {
             // A recordset of its own is closed here, because rs is still needed after the loop.
             Recordset r = db.OpenRecordset(QStringLiteral("Konten"));
             r.Close();
             r.MoveFirst();
         }, 3420},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(fehlerNr(f.tun), f.nummer) << f.was;
        // A case that throws between AddNew and Update can leave its edit open; it is dropped here
        // so that the next case starts without one.
        if (rs.EditMode() != dbEditNone) rs.CancelUpdate();
    }
    // The row is still there and alone.
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(DaoFehler, DeutscheTexteUndFehlerliste) {
    try {
        DBEngine::OpenDatabase(pfad(QStringLiteral("fehlt.mdb")));
        // FAIL returns from the test, so a call that throws nothing cannot slip past the checks in
        // the handler.
        FAIL();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.Beschreibung(), QStringLiteral("Datei '%1' nicht gefunden.").arg(pfad(QStringLiteral("fehlt.mdb"))));
        // ASSERT rather than EXPECT, since the next line reads element 0 and must not run on an
        // empty list.
        ASSERT_EQ(DBEngine::Errors().size(), 1u);
        EXPECT_EQ(DBEngine::Errors()[0].Nummer(), 3024);
    }
    try {
        rs.MoveLast();
        rs.MoveNext();
        rs.Edit();
        FAIL();
    } catch (const DaoError& e) {
        EXPECT_EQ(e.Beschreibung(), QStringLiteral("Kein aktueller Datensatz."));
    }
    EXPECT_EQ(JetFehlerText(3315, QStringLiteral("Wert")), QStringLiteral("Feld 'Wert' darf keine Zeichenfolge der Länge Null sein."));
    // The argument carries two values split at the bar, computer first and user second, while the
    // text names them the other way round.
    EXPECT_EQ(JetFehlerText(3260, QStringLiteral("KASSE2|Anna")),
              QStringLiteral("Aktualisieren nicht möglich; gegenwärtig durch Benutzer 'Anna' auf Computer 'KASSE2' gesperrt."));
}

// Without dbFailOnError a row that breaks a key is left out silently, as Jet does.
TEST_F(DaoFehler, OhneFailOnErrorKeinFehler) {
    db.Execute(QStringLiteral("INSERT INTO Konten(KontoNr) VALUES('MÜLLER')"));
    EXPECT_EQ(db.RecordsAffected(), 0);
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(DaoFehler, NurLesenUndSperre) {
    db.Close();
    Database lesend = DBEngine::OpenDatabase(pfad(QStringLiteral("test.mdb")), false, true);
    Recordset r = lesend.OpenRecordset(QStringLiteral("Konten"));
    EXPECT_FALSE(r.Updatable());
    EXPECT_EQ(fehlerNr([&] { r.AddNew(); }), 3027);
    EXPECT_EQ(fehlerNr([&] { lesend.Execute(QStringLiteral("DELETE FROM Konten")); }), 3027);
    lesend.Close();

    // Another session holds a write lock: after the busy wait the write fails
    // with Jet's lock error, and works once the lock is gone.
    const int vorher = DBEngine::BusyTimeout();
    DBEngine::SetBusyTimeout(50);
    // A second workspace has a transaction of its own; its uncommitted UPDATE holds the lock that
    // the write through hier runs into.
    Workspace andere = DBEngine::CreateWorkspace();
    Database dort = andere.OpenDatabase(pfad(QStringLiteral("test.mdb")));
    Database hier = DBEngine::OpenDatabase(pfad(QStringLiteral("test.mdb")));
    andere.BeginTrans();
    dort.Execute(QStringLiteral("UPDATE Konten SET Bezeichnung = 'dort'"), dbFailOnError);
    Recordset r2 = hier.OpenRecordset(QStringLiteral("Konten"));
    // Opening and editing beside the foreign lock is expected to work; only Update has to write,
    // and so only it fails with 3218.
    r2.Edit();
    r2.Fields(QStringLiteral("Bezeichnung")).SetValue(Variant("hier"));
    EXPECT_EQ(fehlerNr([&] { r2.Update(); }), 3218);
    // Rolling back frees the lock and discards 'dort', so the row is again as r2 read it.
    andere.Rollback();
    r2.Update();  // the edit is still pending and goes through now
    andere.Close();
    DBEngine::SetBusyTimeout(vorher);
    EXPECT_EQ(r2.Fields(QStringLiteral("Bezeichnung")).Value().textWert(), QStringLiteral("hier"));
}
