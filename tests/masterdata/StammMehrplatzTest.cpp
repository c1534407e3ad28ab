/*
 * Drives the master data window for accounts while a second process works on the same client
 * database, and checks what the user is told when both want one account. The fixture starts that
 * process, which takes one text command at a time and answers it, so a test decides exactly when
 * the other side acts. The window is steered by tool clicks and by values put in its bound fields.
 * Afterwards the messages, the edit flag and the stored row are compared, the row being read past
 * the window, straight from the database.
 */
#include "StammUmgebung.h"

#include "platform/ui/Textfeld.h"
#include "tests/common/Kindprozess.h"

namespace {

// A second workstation on the same client file: a real process of its own.
class StammMehrplatz : public StammTest {
protected:
    // Hands the tool found by name straight to the window's click handler. The fatal assertion
    // leaves just this helper, so the calling test runs on after an unknown name.
    void klick(StammMaske* f, const char* name) {
        ui::Tool* t = f->Werkzeug(QString::fromUtf8(name));
        ASSERT_TRUE(t) << name;
        f->ActiveBar21_ToolClick(*t);
    }
    // Stands in for typing: the value goes into the bound field first, then the changed flag is
    // set by hand, so nothing done while showing the value can have the last word on the flag.
    static void tippen(QWidget* w, const vb::Variant& v) {
        ui::GebundenenWertZeigen(w, v);
        ui::GebundenGeaendertSetzen(w, true);
    }
    QString name(const QString& nr) {
        dao::Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT Bezeichnung FROM Konten WHERE KontoNr = '%1'").arg(nr), dao::dbOpenSnapshot);
        return rs.Eof() ? QStringLiteral("<keine>") : vb::CStr(rs.Wert(0));
    }
    // The other station: "halte <nr>" keeps the account in edit until
    // "los"; "neu <nr>" adds it; "aendere <nr> <name>" saves a new name.
    Kindprozess station() {
        // The lambda captures this string by value and nothing of the fixture; the child opens its
        // own workspace and database from the path.
        const QString pfad = daten->mandantPfad(1);
        return Kindprozess([pfad](const Kindprozess::Kanal& k) {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database d = ws.OpenDatabase(pfad);
            k.melden("bereit");
            for (std::string z; !(z = k.warten()).empty() && z != "ende";) {
                // Parts are split at single blanks, so a new name must be one word: "aendere 1001
                // Dort" gives the number 1001 and the name Dort.
                const QStringList teile = QString::fromStdString(z).split(u' ');
                const QString sql = QStringLiteral("SELECT * FROM Konten WHERE KontoNr = '%1'").arg(teile.value(1));
                if (teile[0] == QLatin1String("halte")) {
                    dao::Recordset rs = d.OpenRecordset(sql, dao::dbOpenDynaset, 0, dao::dbPessimistic);
                    // Pessimistic locking takes the lock at Edit, so "gehalten" may be reported
                    // only after this call.
                    rs.Edit();
                    k.melden("gehalten");
                    k.warten();
                    rs.CancelUpdate();
                    k.melden("frei");
                } else if (teile[0] == QLatin1String("neu")) {
                    d.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('%1', 'Dort')").arg(teile[1]),
                              dao::dbFailOnError);
                    k.melden("ok");
                } else if (teile[0] == QLatin1String("aendere")) {
                    dao::Recordset rs = d.OpenRecordset(sql, dao::dbOpenDynaset, 0, dao::dbOptimistic);
                    rs.Edit();
                    rs.SetzeWert(QStringLiteral("Bezeichnung"), vb::Variant(teile[2]));
                    rs.Update();
                    k.melden("ok");
                }
            }
        });
    }
    StammMaske* aufKonto(const QString& nr) {
        StammMaske* f = oeffnen(1);
        dao::Recordset rs = f->Data1->Recordset().Clone();
        rs.FindFirst(QStringLiteral("KontoNr = '%1'").arg(nr));
        EXPECT_FALSE(rs.NoMatch());
        // The search ran on a clone, which leaves the window's own position alone until this
        // bookmark moves it to the account.
        f->Data1->BookmarkSetzen(rs.Bookmark());
        return f;
    }
};

// An account the other station holds: "Ändern" says so and the window stays browsing.
TEST_F(StammMehrplatz, GehaltenerSatz) {
    konten(3);
    Kindprozess kind = station();
    ASSERT_EQ(kind.hoeren(), "bereit");
    kind.sagen("halte 1002");
    ASSERT_EQ(kind.hoeren(), "gehalten");
    StammMaske* f = aufKonto(QStringLiteral("1002"));
    klick(f, "Ändern");
    EXPECT_FALSE(f->Bearbeitung);
    ASSERT_FALSE(schirm->meldungen.empty());
    const QString t = schirm->meldungen.back().text;
    EXPECT_TRUE(t.startsWith(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!\r\rNr: 3260\rBeschreibung: ")))
        << t.toStdString();
    // The lock message names the machine that holds the record; both processes run on this host,
    // so its own name must appear.
    EXPECT_TRUE(t.contains(QSysInfo::machineHostName())) << t.toStdString();
    kind.sagen("los");
    // Waiting for the answer makes sure CancelUpdate has run; a click sent earlier could still
    // meet the lock.
    EXPECT_EQ(kind.hoeren(), "frei");
    // Once it is free, editing works.
    schirm->meldungen.clear();
    klick(f, "Ändern");
    EXPECT_TRUE(f->Bearbeitung);
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
}

// The other station saves the number we were offered: our save is refused
// with the duplicate message and our input stays.
TEST_F(StammMehrplatz, VorschlagVonAndererStationBelegt) {
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('1299', 'Letztes')"));
    StammMaske* f = aufKonto(QStringLiteral("1299"));
    klick(f, "Neu");
    ASSERT_TRUE(f->NeuerDatensatz);
    ASSERT_EQ(vb::CStr(ui::GebundenerWert(f->TDBText1[0])), QStringLiteral("1300"));
    tippen(f->TDBText1[1], vb::Variant(QStringLiteral("Hier")));
    Kindprozess kind = station();
    ASSERT_EQ(kind.hoeren(), "bereit");
    kind.sagen("neu 1300");
    ASSERT_EQ(kind.hoeren(), "ok");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    // In edit mode the tool "Neu" saves, so this click writes the input and does not begin another
    // record.
    klick(f, "Neu");
    EXPECT_TRUE(f->Bearbeitung);
    ASSERT_FALSE(schirm->meldungen.empty());
    EXPECT_TRUE(schirm->meldungen.back().text.startsWith(QStringLiteral("Die angegebene Konto-Nr ist bereits vorhanden!")));
    EXPECT_EQ(vb::CStr(ui::GebundenerWert(f->TDBText1[1])), QStringLiteral("Hier"));
    EXPECT_EQ(name(QStringLiteral("1300")), QStringLiteral("Dort"));
    // Another number saves the input.
    tippen(f->TDBText1[0], vb::Variant(QStringLiteral("1301")));
    klick(f, "Neu");
    EXPECT_FALSE(f->Bearbeitung);
    EXPECT_EQ(name(QStringLiteral("1301")), QStringLiteral("Hier"));
}

// Optimistic locking (NOSATZSPERRE): both stations edit; the second save is
// refused and keeps its input.
TEST_F(StammMehrplatz, OptimistischZweiterSpeichertNicht) {
    konten(2);
    // Set before the window opens and edits: a pessimistic edit would hold account 1001, and the
    // station's change below could not go through.
    AktiverMandant().Satzsperre = dao::dbOptimistic;
    StammMaske* f = aufKonto(QStringLiteral("1001"));
    klick(f, "Ändern");
    ASSERT_TRUE(f->Bearbeitung);
    tippen(f->TDBText1[1], vb::Variant(QStringLiteral("Hier")));
    Kindprozess kind = station();
    ASSERT_EQ(kind.hoeren(), "bereit");
    kind.sagen("aendere 1001 Dort");
    ASSERT_EQ(kind.hoeren(), "ok");
    kind.sagen("ende");
    EXPECT_EQ(kind.beenden(), 0);
    klick(f, "Neu");
    EXPECT_TRUE(f->Bearbeitung);
    ASSERT_FALSE(schirm->meldungen.empty());
    EXPECT_TRUE(schirm->meldungen.back().text.startsWith(QStringLiteral("Fehler beim Speichern der Daten!\rNr: ")))
        << schirm->meldungen.back().text.toStdString();
    // Neither side loses its text: the row keeps the station's "Dort", the field still shows
    // "Hier".
    EXPECT_EQ(name(QStringLiteral("1001")), QStringLiteral("Dort"));
    EXPECT_EQ(vb::CStr(ui::GebundenerWert(f->TDBText1[1])), QStringLiteral("Hier"));
}

}  // namespace
