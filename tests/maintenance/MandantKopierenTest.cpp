// The copy of the active client into a new number.
#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "WartungUmgebung.h"
#include "common/Kindprozess.h"
#include "core/MandantOeffnen.h"
#include "maintenance/MandantKopieren.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"
#include "posting/Rohsql.h"

namespace {

// Runs MandantKopieren against real client files and judges it from outside, by the active client,
// the messages shown, the folder listing and the rows of the files. SetUp fills the active client,
// the source numbered 1, with accounts, bookings and settings. A test takes its baseline with
// inhalt and dateien, calls kopieren with the number to be typed in, and then compares. Locks and
// competing bookings come from child processes that are steered by short text messages, so the
// order of sagen and hoeren matters. The table hook and the engine's busy timeout outlive a single
// test, which is why TearDown puts both back.
class Kopieren : public WartungTest {
protected:
    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{1, "Quelle"}, {2, "Andere"}});
        fuellen(AktiverMandant().MandantDatenbank, 50);
    }
    void TearDown() override {
        // A hook set by a test may capture that test's locals by reference. Left in place, it
        // would be called by the next test's copy after those locals are gone.
        MandantKopierenNachTabelle = nullptr;
        dao::DBEngine::SetBusyTimeout(wartezeitVorher);
        WartungTest::TearDown();
    }
    // Read while the fixture is constructed, so before a test body can shorten the timeout.
    // TearDown relies on this order to restore the real value.
    const int wartezeitVorher = dao::DBEngine::BusyTimeout();
    // dbFailOnError turns a statement that fails into an error, so a broken fixture row stops the
    // test instead of quietly going missing.
    static void sql(dao::Database& db, const QString& text) { db.Execute(text, dao::dbFailOnError); }
    // A second station that holds the file's write lock, as in the middle of
    // its commit: taken at once or when told (aufZuruf), released after
    // haltenMs or when told (haltenMs < 0).
    static Kindprozess sperrendeStation(const QString& pfad, int haltenMs, bool aufZuruf = false) {
        // Path and times are captured by value, so the child's work does not depend on the
        // caller's locals.
        return Kindprozess([pfad, haltenMs, aufZuruf](const Kindprozess::Kanal& k) {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database d = ws.OpenDatabase(pfad);
            // On call, the file is already open when "offen" is reported and just the lock is
            // still to come. The caller can thus place the lock at a chosen moment of the copy.
            if (aufZuruf) {
                k.melden("offen");
                k.warten();
            }
            sqlite3* roh = nullptr;
            // Without SQLITE_OPEN_CREATE a wrong path fails instead of creating an empty file.
            // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
            // access.
            const bool gesperrt = sqlite3_open_v2(QFile::encodeName(pfad).constData(), &roh, SQLITE_OPEN_READWRITE,
                                                  nullptr) == SQLITE_OK &&
                                  sqlite3_exec(roh, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            // The outcome goes to the parent as text, and the parent asserts on it. A lock that
            // was not obtained therefore fails the test there and does not pass as a copy without
            // any obstacle.
            k.melden(gesperrt ? "gesperrt" : "nicht gesperrt");
            if (haltenMs < 0) {
                k.warten();
            } else {
                ::usleep(useconds_t(haltenMs) * 1000);
            }
            // Nothing was written, so the rollback merely gives up the lock. "frei" follows after
            // both handles are closed, so a parent that has heard it can count on the file being
            // released.
            sqlite3_exec(roh, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(roh);
            d.Close();
            ws.Close();
            k.melden("frei");
        });
    }
    // Accounts, bookings, settings, month locks and voucher cycles.
    static void fuellen(dao::Database& db, int buchungen) {
        sql(db, QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B')"));
        sql(db, QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('4400', 'Erlöse', 'E')"));
        sql(db, QStringLiteral("INSERT INTO Kostenstellen (Kostenstelle, Text) VALUES (5, 'Lager')"));
        // The day 1 + i % 28 stays within 1 to 28 and is valid in any month: booking 27 falls on
        // March 28, booking 28 on March 1, and booking 50 on March 23 with an amount of 500.
        for (int i = 1; i <= buchungen; ++i)
            sql(db, QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, Brutto, "
                                   "Netto, EA, Buchungstext) VALUES (%1, #03-%2-2024#, '%1', '1000', '4400', %3, %3, True, "
                                   "'Verkauf %1')")
                        .arg(i)
                        .arg(1 + i % 28)
                        .arg(i * 10));
        // The new client may already hold this setting; deleting it first leaves exactly one row
        // with the value below.
        sql(db, QStringLiteral("DELETE * FROM Einstellungen WHERE Einstellung = 'MonatSperre2024'"));
        // One flag per month, twelve in all. The first two are set, so after activation
        // Monatssperren[0] and [1] must be true and [2] false.
        sql(db, QStringLiteral("INSERT INTO Einstellungen (Einstellung, Wert) VALUES ('MonatSperre2024', "
                               "'1;1;0;0;0;0;0;0;0;0;0;0;')"));
        sql(db, QStringLiteral("INSERT INTO Einstellungen (Einstellung, Wert) VALUES ('BelegKreislauf2024', 'R-17')"));
    }
    // Every row of every table of a file, as text, the client number left out.
    // System tables (the journal's change record) are no data of the client.
    static std::map<QString, QStringList> inhalt(const QString& pfad) {
        std::map<QString, QStringList> t;
        // A workspace of its own and a read-only open keep this reading apart from the active
        // client's handle, so it works whether or not the file is open as the active client.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(pfad, false, true);
        const dao::Tabellendefinitionen tabellen = db.TableDefs();
        for (int i = 0; i < tabellen.Count(); ++i) {
            if (tabellen(i).Attributes() & dao::dbSystemObject) continue;
            const QString name = tabellen(i).Name();
            dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(name), dao::dbOpenSnapshot);
            QStringList zeilen;
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList z;
                for (int f = 0; f < rs.Fields().Count(); ++f) {
                    const QString feld = rs.Fields()(f).Name();
                    if (feld.compare(QStringLiteral("MandantNr"), Qt::CaseInsensitive) == 0) continue;
                    const vb::Variant v = rs.Fields()(f).Value();
                    // Null gets a text of its own, so a Null that the copy turned into an empty
                    // text would show up as a difference.
                    z << feld + u'=' + (v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v));
                }
                zeilen << z.join(u'|');
            }
            // Sorting makes the comparison independent of the order in which rows are stored,
            // while duplicate rows still count. The order of the fields within a row does matter.
            zeilen.sort();
            t[name] = zeilen;
        }
        db.Close();
        ws.Close();
        return t;
    }
    void kopieren(const QString& antwort, std::initializer_list<int> meldungen = {}) {
        // The answers have to be queued before the call, because MandantKopieren asks its
        // questions while it runs. The script lives until the copy has returned.
        ui::AntwortSkript skript;
        skript.inputBox(antwort);
        for (int a : meldungen) skript.msgBox(a);
        MandantKopieren();
    }
    static bool offen(int16_t nr) {
        const MandantZustand& m = AktiverMandant();
        // The number alone is not enough: after a failed copy it could be right while the handle
        // is closed or belongs to another client's file.
        return m.AktiveMandantNr == nr && m.MandantDatenbank.istOffen() &&
               m.MandantDatenbank.Name().endsWith(MandantDateiname(nr));
    }
    // The messages shown, for a failure's output.
    std::string meldungen() const {
        std::string t;
        for (const auto& m : schirm->meldungen) t += m.text.toStdString() + '\n';
        return t;
    }
    // Takes in whatever files lie in the data folder, not just client databases, so leftover
    // partial copies or snapshots change the result too.
    QStringList dateien() const {
        QStringList l = QDir(daten->pfad()).entryList(QDir::Files);
        l.sort();
        return l;
    }
};

TEST_F(Kopieren, AntwortenOhneGueltigeFreieNummerAendernNichts) {
    const QStringList vorher = dateien();
    // The first five are no usable client number and end the copy without a message. "2" is a
    // valid number but taken, and is the one case that must be reported.
    for (const char* antwort : {"-1", "10000", "12.5", "abc", "", "2"}) {
        SCOPED_TRACE(antwort);
        // Cleared for each answer, so that the checks below see this round's messages and not
        // those of an earlier one.
        schirm->meldungen.clear();
        kopieren(QString::fromUtf8(antwort));
        EXPECT_EQ(dateien(), vorher);
        EXPECT_TRUE(offen(1));
        // The QByteArray makes this a comparison of the text; two const char pointers would be
        // compared by address.
        if (QByteArray(antwort) == "2") {
            EXPECT_TRUE(gemeldet(QStringLiteral("Die Mandant-Nr ist bereits vorhanden!")));
        } else {
            EXPECT_TRUE(schirm->meldungen.empty());
        }
    }
}

TEST_F(Kopieren, OhneAktivenMandantenOderOhneAktivierungSagtSieWarum) {
    // The finished copy is not activated (its password, the source's, is
    // cancelled): said so, the copy kept, the source active again.
    passwortSetzen(1, QStringLiteral("geheim"));
    // Two prompts are expected in this order: the cancelled one belongs to activating the copy,
    // the answered one to reopening the source, which now has the same password.
    prompt->passwoerter = {std::nullopt, QStringLiteral("geheim")};
    kopieren(QStringLiteral("3"));
    EXPECT_TRUE(gemeldet(QStringLiteral("Der neue Mandant 3 wurde angelegt und umkopiert, aber nicht aktiviert.")))
        << meldungen();
    EXPECT_TRUE(offen(1));
    EXPECT_TRUE(QFile::exists(daten->mandantPfad(3)));

    // No client active: said so before anything is asked.
    MandantSchliessen();
    AktiverMandant().AktiveMandantNr = -1;
    schirm->meldungen.clear();
    ui::AntwortSkript skript;
    MandantKopieren();
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    EXPECT_EQ(schirm->meldungen.front().text, QStringLiteral("Es ist kein Mandant aktiv, dessen Daten umkopiert werden könnten."));
    EXPECT_TRUE(skript.meldungen().empty());
}

TEST_F(Kopieren, JedeTabelleZeileFuerZeileMitFeldUeberschussUndFehlendemFeld) {
    dao::Database& db = AktiverMandant().MandantDatenbank;
    // The source has a field the structure lacks, and lacks one it has.
    {
        dao::TableDef journal = db.TableDefs(QStringLiteral("Journal"));
        dao::Field extra = journal.CreateField(QStringLiteral("AlteNotiz"), dao::dbText, 30);
        journal.Fields().Append(extra);
        // The structure of the new file still has this field, so the copy must fill it with Null.
        // That is checked and stripped from the rows further down.
        journal.Fields().Delete(QStringLiteral("Identnummer"));
    }
    sql(db, QStringLiteral("UPDATE Journal SET AlteNotiz = 'Notiz ' & LfdNr"));
    // Closing a client stores its settings and activating one completes its
    // defaults; the copy does both, so the comparison starts from a source
    // that has been through them once.
    sql(db, QStringLiteral("UPDATE Mandant SET EinzelpreisNachkomma = 2"));
    sql(db, QStringLiteral("INSERT INTO Wechselkurse (Einheit, [Währung], Kurs, [Hauptwährung], Von, Nachkommastellen) "
                           "VALUES (1, 'EUR', 1, 'EUR', #01-01-1900#, -1)"));
    MandantSchliessen();
    ASSERT_TRUE(daten->mandantOeffnen(1));
    const QString quelle = daten->mandantPfad(1);
    const auto vorher = inhalt(quelle);
    kopieren(QStringLiteral("3"));
    EXPECT_TRUE(gemeldet(QStringLiteral("Der neue Mandant wurde angelegt, aktiviert und umkopiert.")));
    ASSERT_TRUE(offen(3));
    // The source unchanged, no snapshot left behind.
    EXPECT_EQ(inhalt(quelle), vorher);
    EXPECT_EQ(dateien().filter(QStringLiteral("Umkopieren")), QStringList());
    // Every table as in the source, but the field the structure added.
    MandantSchliessen();
    auto kopie = inhalt(daten->mandantPfad(3));
    // Equal sizes, together with at() below throwing on an unknown name, prove that both files
    // hold the same set of tables.
    ASSERT_EQ(kopie.size(), vorher.size());
    for (auto& [name, zeilen] : kopie) {
        if (name == QLatin1String("Journal")) {
            for (QString& z : zeilen) {
                EXPECT_TRUE(z.contains(QStringLiteral("Identnummer=<Null>"))) << z.toStdString();
                // The source lacks this field, so its rows can match only once the segment is
                // gone. The leading bar belongs to it, as the field is not the first of its row.
                z.remove(QStringLiteral("|Identnummer=<Null>"));
            }
        }
        EXPECT_EQ(zeilen, vorher.at(name)) << name.toStdString();
    }
    EXPECT_TRUE(kopie.at(QStringLiteral("Journal")).front().contains(QStringLiteral("AlteNotiz=Notiz ")));
    ASSERT_TRUE(daten->mandantOeffnen(3));
    // inhalt leaves out the client number, so it is checked here: it must be the new one, while
    // the name stays the source's and no second row has appeared.
    dao::Recordset mandant = AktiverMandant().MandantDatenbank.OpenRecordset(
        QStringLiteral("SELECT MandantNr, Suchname FROM Mandant"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CStr(mandant.Wert(0)), QStringLiteral("3"));
    EXPECT_EQ(vb::CStr(mandant.Wert(1)), QStringLiteral("Quelle"));
    mandant.MoveNext();
    EXPECT_TRUE(mandant.Eof());
    mandant.Close();
    // The copied settings are in force after the activation.
    bool erfolg = false;
    // With -1 as the active number, client 3 does not count as active already when it is activated
    // again.
    AktiverMandant().AktiveMandantNr = -1;
    MandantAktivieren(3, erfolg, true);
    ASSERT_TRUE(erfolg);
    EXPECT_TRUE(AktiverMandant().Monatssperren[0]);
    EXPECT_TRUE(AktiverMandant().Monatssperren[1]);
    EXPECT_FALSE(AktiverMandant().Monatssperren[2]);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("BelegKreislauf2024")), QStringLiteral("R-17"));
    EXPECT_EQ(AktiverMandant().KostenstelleStellen, 6);
}

TEST_F(Kopieren, EinFehlerUnterwegsLaesstKeineNeueDateiUndDieQuelleAktiv) {
    const QString quelle = daten->mandantPfad(1);
    const auto vorher = inhalt(quelle);
    const QStringList dateienVorher = dateien();
    // A failure after the third table.
    MandantKopierenNachTabelle = [](const QString&, int k) {
        // Thrown from the hook, this stands in for a disk that fills up in mid-copy. Three tables
        // are written by then, so there is a partial file to clear away.
        if (k == 3) throw vb::Fehler(3026, QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger."));
    };
    kopieren(QStringLiteral("3"));
    EXPECT_TRUE(gemeldet(QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!")));
    EXPECT_EQ(dateien(), dateienVorher);
    EXPECT_TRUE(offen(1));
    EXPECT_EQ(inhalt(quelle), vorher);
    // Otherwise the second copy would fail through the hook again and never reach the duplicate
    // rows.
    MandantKopierenNachTabelle = nullptr;

    // Rows of the source that break a unique index of the current structure.
    dao::Database& db = AktiverMandant().MandantDatenbank;
    // Without its primary key the source accepts a second account 1000. The new file has the key,
    // so the copy must fail on that row.
    db.TableDefs(QStringLiteral("Konten")).Indexes().Delete(QStringLiteral("PrimaryKey"));
    sql(db, QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Doppelt', 'B')"));
    // A new baseline is needed, since the source now holds the duplicate account.
    const auto vorher2 = inhalt(quelle);
    schirm->meldungen.clear();
    kopieren(QStringLiteral("3"));
    ASSERT_TRUE(gemeldet(QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!")));
    // The message has to name the table whose rows were refused. back() may be used because the
    // assertion before has shown that a message exists.
    EXPECT_TRUE(schirm->meldungen.back().text.contains(QStringLiteral("Konten"))) << schirm->meldungen.back().text.toStdString();
    EXPECT_EQ(dateien(), dateienVorher);
    EXPECT_TRUE(offen(1));
    EXPECT_EQ(inhalt(quelle), vorher2);
}

TEST_F(Kopieren, DatenordnerMitHochkomma) {
    // An apostrophe ends a text literal in SQL, so a path placed unescaped in a statement would
    // break at this folder name.
    const QString ordner = daten->pfad(QStringLiteral("O'Brien's Daten/"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    MandantSchliessen();
    // Changed while no client is open, so that clients 4 and 5 are both created in the new folder.
    AktiverMandant().Datenverzeichnis = ordner;
    bool erfolg = false;
    MandantAnlegen(4, 2024, QStringLiteral("EUR"), 2, erfolg, QStringLiteral("Irisch"));
    ASSERT_TRUE(erfolg);
    AktiverMandant().AktiveMandantNr = -1;
    MandantAktivieren(4, erfolg, false);
    ASSERT_TRUE(erfolg);
    fuellen(AktiverMandant().MandantDatenbank, 5);
    kopieren(QStringLiteral("5"));
    ASSERT_TRUE(offen(5));
    EXPECT_TRUE(QFile::exists(ordner + QStringLiteral("TLDN005.MDB")));
    dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("SELECT count(*) FROM Journal"),
                                                                         dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CLng(rs.Wert(0)), 5);
}

TEST_F(Kopieren, EinAndererArbeitsplatzBuchtWaehrendDerKopie) {
    // Enough rows that the copy takes its steps.
    dao::Database& db = AktiverMandant().MandantDatenbank;
    // Adds the numbers 51 to 20050, that is 20000 rows on top of the 50 from SetUp. The last check
    // of this test expects the sum, 20050.
    db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 51 UNION ALL SELECT i + 1 FROM z WHERE i < 20050) INSERT INTO " +
                        rohsql::Tabelle(db, QStringLiteral("Journal")) +
                        " (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, Brutto, Netto, EA, Buchungstext)"
                        " SELECT i, 45352.0, '1000', '4400', i * 10000, i * 10000, -1, 'Masse ' || i FROM z");
    const QString pfad = daten->mandantPfad(1);
    Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        k.melden("bereit");
        // A station meeting the file held answers the program's "Wiederholen"
        // a few times; a save counts as refused only after that.
        int fehler = 0, n = 0;
        // Each booking is a transaction of its own, with a short pause after it, so the commits
        // spread over the copy's run and do not arrive as one block.
        for (; n < 400; ++n) {
            bool gespeichert = false;
            for (int versuch = 0; versuch < 5 && !gespeichert; ++versuch) {
                try {
                    ws.BeginTrans();
                    d.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, Brutto, "
                                             "Netto, EA) VALUES (%1, #04-01-2024#, '1000', '4400', 1, 1, True)")
                                  .arg(100000 + n),
                              dao::dbFailOnError);
                    ws.CommitTrans();
                    gespeichert = true;
                } catch (const vb::Fehler& e) {
                    // BeginTrans itself may have been the call that failed. A rollback without an
                    // open transaction can raise an error too, which must not end the child.
                    try {
                        ws.Rollback();
                    } catch (...) {
                    }
                    // 3218 is the DAO error for a locked record and is worth another attempt. Any
                    // other error ends the attempts at once and counts as a refused save.
                    if (e.Nummer() != 3218) break;
                    ::usleep(50000);
                }
            }
            if (!gespeichert) ++fehler;
            ::usleep(2000);
        }
        d.Close();
        ws.Close();
        k.melden(std::to_string(fehler));
    });
    // The copy starts only after the other station has the file open, so that the two really do
    // overlap.
    ASSERT_EQ(kind.hoeren(), "bereit");
    kopieren(QStringLiteral("3"));
    ASSERT_TRUE(offen(3)) << meldungen();
    EXPECT_EQ(kind.hoeren(), "0");  // no save of the other station was refused
    EXPECT_EQ(kind.beenden(), 0);
    // One committed state: the other station's bookings from its first on,
    // without a gap.
    dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
        QStringLiteral("SELECT count(*), Max(LfdNr) FROM Journal WHERE LfdNr >= 100000"), dao::dbOpenSnapshot);
    const long anzahl = vb::CLng(rs.Wert(0));
    // How many bookings the copy caught depends on timing, and none is a valid result; Max would
    // then be Null. With 120 rows the highest number must be 100119. Had one in between been lost,
    // 119 rows would still reach 100119 instead of 100118.
    if (anzahl > 0) {
        EXPECT_EQ(vb::CLng(rs.Wert(1)), 100000 + anzahl - 1);
    }
    rs.Close();
    dao::Recordset alle = AktiverMandant().MandantDatenbank.OpenRecordset(
        QStringLiteral("SELECT count(*) FROM Journal WHERE LfdNr < 100000"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CLng(alle.Wert(0)), 20050);
}

TEST_F(Kopieren, EineKurzeSperreWirdAbgewartetEineLangeLaesstNichtsZurueck) {
    // The engine's own wait shortened (the client opened afresh takes it), so
    // that the waits of the copy stay short in the test.
    dao::DBEngine::SetBusyTimeout(250);
    MandantSchliessen();
    ASSERT_TRUE(daten->mandantOeffnen(1));
    const QString quelle = daten->mandantPfad(1);
    const auto vorher = inhalt(quelle);
    const QStringList dateienVorher = dateien();

    // Held longer than the copy waits: it gives up, says why and who, and
    // leaves neither a file nor a list entry; the source stays as it was.
    {
        // A negative time holds the lock until "los" is sent, which happens after kopieren has
        // returned. The lock thus outlasts the copy's wait however long that is.
        Kindprozess kind = sperrendeStation(quelle, -1);
        ASSERT_EQ(kind.hoeren(), "gesperrt");
        kopieren(QStringLiteral("3"));
        kind.sagen("los");
        // Waiting for "frei" is necessary, because the checks below read the source again and
        // would otherwise meet the lock themselves.
        ASSERT_EQ(kind.hoeren(), "frei");
        EXPECT_EQ(kind.beenden(), 0);
    }
    ASSERT_EQ(schirm->meldungen.size(), 1u);
    const QString text = schirm->meldungen.front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Öffnen der Quell-Datenbank!"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("an einem anderen Arbeitsplatz gesperrt"))) << text.toStdString();
    // The child runs on the same computer, so the station named as holding the lock carries this
    // machine's own name.
    EXPECT_TRUE(text.contains(dao::mehrplatz::EigeneStation().rechner)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Es wurde kein neuer Mandant angelegt."))) << text.toStdString();
    EXPECT_EQ(dateien(), dateienVorher);
    EXPECT_TRUE(offen(1));
    // The list is read anew, so an entry for client 3 that was left behind would show up.
    MandantenEinlesen();
    EXPECT_EQ(listennummern(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(inhalt(quelle), vorher);

    // Held for a moment: the copy waits for it and goes through.
    schirm->meldungen.clear();
    {
        // 1500 ms is six times the engine's shortened wait of 250 ms, so one wait of the engine is
        // not enough and the copy has to keep trying.
        Kindprozess kind = sperrendeStation(quelle, 1500);
        ASSERT_EQ(kind.hoeren(), "gesperrt");
        kopieren(QStringLiteral("3"));
        // No "los" is sent this time; the child lets go by itself once its time is up.
        EXPECT_EQ(kind.hoeren(), "frei");
        EXPECT_EQ(kind.beenden(), 0);
    }
    EXPECT_TRUE(gemeldet(QStringLiteral("Der neue Mandant wurde angelegt, aktiviert und umkopiert.")));
    ASSERT_TRUE(offen(3));
    MandantSchliessen();
    EXPECT_EQ(inhalt(daten->mandantPfad(3)).at(QStringLiteral("Journal")), vorher.at(QStringLiteral("Journal")));
}

TEST_F(Kopieren, DieArbeitseinstellungenDerQuelleWartenAufEineKurzeSperre) {
    dao::DBEngine::SetBusyTimeout(250);
    MandantSchliessen();
    ASSERT_TRUE(daten->mandantOeffnen(1));
    const QString quelle = daten->mandantPfad(1);
    // A working setting changed since the open: closing the source for the
    // copy stores it, while the other station holds the file for a moment.
    AktiverMandant().AktuellerZeitraum = 7;
    // Started on call: the child opens the file now and takes the lock when the hook below tells
    // it to.
    Kindprozess kind = sperrendeStation(quelle, 1500, true);
    ASSERT_EQ(kind.hoeren(), "offen");
    MandantKopierenNachTabelle = [&](const QString&, int k) {
        // The lock is wanted once, after the first table. By then the copy is under way, and the
        // source's settings are still to be stored.
        if (k != 1) return;
        kind.sagen("los");
        // The hook returns only when the lock is in place, so the copy cannot run ahead of it. A
        // failed assertion here leaves just the lambda, not the test.
        ASSERT_EQ(kind.hoeren(), "gesperrt");
    };
    kopieren(QStringLiteral("3"));
    EXPECT_EQ(kind.hoeren(), "frei");
    EXPECT_EQ(kind.beenden(), 0);
    ASSERT_EQ(schirm->meldungen.size(), 1u) << meldungen();
    EXPECT_TRUE(gemeldet(QStringLiteral("Der neue Mandant wurde angelegt, aktiviert und umkopiert.")));
    ASSERT_TRUE(offen(3));
    MandantSchliessen();
    // Read from the source and not from the copy, since the changed setting belongs to the client
    // that was closed.
    const auto einstellungen = inhalt(quelle).at(QStringLiteral("Einstellungen"));
    // contains on a string list compares whole entries, so the complete row has to match,
    // including the order of its fields and the Null at its end.
    EXPECT_TRUE(einstellungen.contains(QStringLiteral("Einstellung=AktuellerZeitraum|Wert=7|Memowert=<Null>")))
        << einstellungen.join(u'\n').toStdString();
}

}  // namespace
