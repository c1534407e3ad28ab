/*
 * Opens client databases in a test directory and checks the global state, the messages and the
 * files that result. The usual path is to create a client with daten.mandantAnlegen, open it with
 * daten.mandantOeffnen or again with MandantDatenbankOeffnen, and then read the shared
 * MandantZustand through m. For a linked database a second file is built, its path is stored as a
 * setting of the open client, and the client is opened once more, because the link is taken up
 * during opening. TearDown closes the client and workspace 0, so the next test starts with nothing
 * open.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Schema.h"
#include "core/Strukturstand.h"
#include "core/Testumgebung.h"

namespace {

// Decodes a literal as UTF-8, which the umlauts in expected messages and column names need.
QString U(const char* s) { return QString::fromUtf8(s); }

// One column for tabelle(). groesse is the width of a text column, such as 10 for KontoNr, and 0
// for dates and numbers, whose size follows from typ.
struct Feld {
    const char* name;
    int typ;
    long groesse;
};

// m refers to the same state the opening code fills, so a check after a reopen sees the new values
// without fetching the state again. Messages collect in anzeige.meldungen until a test clears
// them.
class MandantOeffnen : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    MandantZustand& m = AktiverMandant();

    // Runs even when an ASSERT has ended the test early. The client is closed before the workspace
    // that holds its database.
    void TearDown() override {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }

    // Collects fields and index in the definition and appends the finished definition to the
    // database last. primaer is both the name of the primary index and the choice of its columns;
    // null gives a table without an index.
    static void tabelle(dao::Database& db, const QString& name, std::initializer_list<Feld> felder,
                        const char* primaer = nullptr) {
        dao::TableDef td = db.CreateTableDef(name);
        for (const Feld& f : felder) td.Fields().Append(td.CreateField(U(f.name), f.typ, f.groesse));
        if (primaer) {
            dao::Index ix = td.CreateIndex(U(primaer));
            // "Buchen" keys on account and year, so one account can have a row for 2025 and
            // another for 2026. Any other name keys on the account alone.
            ix.SetFields(U(primaer) == "Buchen" ? "+KontoNr;+Buchungsjahr" : "+KontoNr");
            ix.SetPrimary(true);
            td.Indexes().Append(ix);
        }
        db.TableDefs().Append(td);
    }

    // A linked database with the tables the program relies on; its journal's
    // cost centre is an Integer, its only account 9999.
    QString verknuepfteDatenbank(const char* name = "MORBEK.MDB", bool mitIndex = true) {
        const QString pfad = daten.pfad(name);
        // A workspace of its own keeps this file out of Workspaces(0), whose DatabaseCount the
        // tests compare.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.CreateDatabase(pfad);
        tabelle(db, "Journal", {{"Belegdatum", dao::dbDate, 0}, {"Belegnummer", dao::dbText, 10}, {"LfdNr", dao::dbLong, 0},
                                {"Kostenstelle", dao::dbInteger, 0}});
        // Without the index the journal accepts rows with equal keys. One test needs that to
        // insert duplicates, another to see the index added on opening.
        if (mitIndex) {
            dao::TableDef td = db.TableDefs("Journal");
            dao::Index ix = td.CreateIndex("Belegdatum");
            ix.SetFields("+Belegdatum;+Belegnummer;+LfdNr");
            ix.SetUnique(true);
            td.Indexes().Append(ix);
        }
        // The index names matter: the account recordsets are expected to run on PrimaryKey and
        // Buchen, whichever database they come from.
        tabelle(db, "Konten", {{"KontoNr", dao::dbText, 10}, {"Bezeichnung", dao::dbText, 40}}, "PrimaryKey");
        tabelle(db, "Kontenwerte", {{"KontoNr", dao::dbText, 10}, {"Buchungsjahr", dao::dbInteger, 0}}, "Buchen");
        // Account 9999 is the marker for the linked database. A new client does not have it, so
        // finding it shows that the account recordset reads from the link.
        db.SqliteAusfuehren("INSERT INTO Konten(KontoNr, Bezeichnung) VALUES('9999', 'Morbek')");
        db.Close();
        ws.Close();
        return pfad;
    }

    // The setting goes into the client that is open, so the client is opened first. The link takes
    // effect at the next MandantDatenbankOeffnen, which the caller has to make. Messages are
    // cleared last because this first opening may already report a broken link left by an earlier
    // round.
    void linkSetzen(int16_t nummer, const QString& pfad) {
        ASSERT_TRUE(daten.mandantOeffnen(nummer));
        ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", pfad));
        anzeige.meldungen.clear();
    }

    // Seeks on the recordset's current index, which must be the one on KontoNr. A miss sets
    // NoMatch. The call moves the record position of the shared recordset.
    bool kontoVorhanden(const char* konto) {
        m.KontenRecordset.Seek("=", std::vector<vb::Variant>{vb::Variant(U(konto))});
        return !m.KontenRecordset.NoMatch();
    }
};

TEST_F(MandantOeffnen, SetztDieGlobalenDesMandanten) {
    ASSERT_TRUE(daten.mandantAnlegen(4));
    ASSERT_TRUE(daten.mandantOeffnen(4));
    // Settings can be written only while a client is open, and the state picks them up on opening.
    // Hence the second mandantOeffnen below, after which "2" appears as the number 2 and "-1" as
    // true.
    ASSERT_TRUE(EinstellungSchreiben("GoBDProtokoll", "2"));
    ASSERT_TRUE(EinstellungSchreiben("GoBDmitOptionspasswort", "-1"));
    ASSERT_TRUE(daten.mandantOeffnen(4));

    EXPECT_TRUE(m.MandantDatenbank.istOffen());
    EXPECT_TRUE(m.MandantDatenbank.Updatable());
    EXPECT_FALSE(m.MandantDatenbank.Exklusiv());
    EXPECT_EQ(m.EinstellungenRecordset.Index(), "PrimaryKey");
    EXPECT_EQ(m.KontenRecordset.Index(), "PrimaryKey");
    EXPECT_EQ(m.KontenwerteRecordset.Index(), "Buchen");
    EXPECT_EQ(m.KontenRecordset.Name(), "Konten");
    EXPECT_FALSE(m.Direktverbindung);
    EXPECT_EQ(m.DirektDatenbankPfad, "");
    EXPECT_FALSE(m.DirektDatenbank.istOffen());
    // Six digits belong to the journal of a newly created client; an Integer cost centre gives
    // four, as a later test shows.
    EXPECT_EQ(m.KostenstelleStellen, 6);
    EXPECT_EQ(m.GoBDProtokoll, 2);
    EXPECT_TRUE(m.GoBDmitOptionspasswort);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(MandantOeffnen, ZweiterAufrufSchliesstZuerstUndEndetGleich) {
    ASSERT_TRUE(daten.mandantAnlegen(4));
    ASSERT_TRUE(daten.mandantOeffnen(4));
    // Keeps a handle on the first database, so the test can see that it was really closed and not
    // just replaced in the state. The count of 1 further down confirms that no second database
    // stays open.
    dao::Database erste = m.MandantDatenbank;
    ASSERT_TRUE(MandantDatenbankOeffnen());
    EXPECT_FALSE(erste.istOffen());
    EXPECT_TRUE(m.MandantDatenbank.istOffen());
    EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 1);
    EXPECT_TRUE(m.KontenwerteRecordset.istOffen());
}

TEST_F(MandantOeffnen, FehlgeschlagenesOeffnenWirdGemeldetUndZurueckgegeben) {
    // datei says whether a file is put in place beforehand and is also the expected existence
    // afterwards: a failed opening neither creates a missing file nor removes a damaged one.
    // nummer is the error number expected in the message.
    struct Fall { const char* beschreibung; QByteArray inhalt; bool datei; long nummer; };
    const Fall faelle[] = {
        {"Datei fehlt", {}, false, 3024},
        {"Datei beschaedigt", QByteArray(4096, 'x'), true, 3049},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        anzeige.meldungen.clear();
        // d goes out of scope at the end of this block, which flushes and closes the file before
        // the opening reads it.
        if (f.datei) {
            QFile d(daten.mandantPfad(6));
            ASSERT_TRUE(d.open(QIODevice::WriteOnly));
            d.write(f.inhalt);
        }
        EXPECT_FALSE(daten.mandantOeffnen(6));
        // ASSERT is needed here and for the line count, since the checks that follow index into
        // both. The message is one text split by carriage returns into heading, path, number,
        // description and advice.
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        const QStringList zeilen = anzeige.meldungen[0].text.split(u'\r');
        ASSERT_EQ(zeilen.size(), 5) << anzeige.meldungen[0].text.toStdString();
        EXPECT_EQ(zeilen[0], U("Fehler beim Öffnen der Hauptdatenbank: "));
        EXPECT_EQ(zeilen[1], daten.pfad("TLDN006.MDB"));
        EXPECT_EQ(zeilen[2], QStringLiteral("Nr: %1").arg(f.nummer));
        EXPECT_TRUE(zeilen[3].startsWith("Beschreibung: "));
        EXPECT_EQ(zeilen[4], "Abbruch des Programms wird empfohlen!");
        EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbOKOnly);
        EXPECT_FALSE(m.MandantDatenbank.kern());
        EXPECT_FALSE(m.EinstellungenRecordset.istOffen());
        EXPECT_EQ(QFile::exists(daten.mandantPfad(6)), f.datei);
    }
}

// A release rolled back to must not write into a file a newer one upgraded.
TEST_F(MandantOeffnen, StrukturstandEinerNeuerenVersionWirdAbgelehnt) {
    // A stand of -1 means that the property is not written at all, which stands for a file without
    // any level.
    struct Fall { const char* beschreibung; int stand; bool oeffnet; };
    const Fall faelle[] = {
        {"ohne Stand", -1, true},
        {"niedriger", ProgrammStrukturstand - 1, true},
        {"gleich", ProgrammStrukturstand, true},
        {"eine Stufe hoeher", ProgrammStrukturstand + 1, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        // Each round starts from a new file, so the level written in the round before cannot carry
        // over.
        QFile::remove(daten.mandantPfad(7));
        ASSERT_TRUE(daten.mandantAnlegen(7));
        if (f.stand >= 0) {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database db = ws.OpenDatabase(daten.mandantPfad(7));
            db.EigenschaftSchreiben("Strukturstand", QString::number(f.stand));
            db.Close();
            ws.Close();
        }
        // The snapshot is taken after the level has been written and that database closed. Any
        // later difference therefore comes from the opening under test.
        QFile vorher(daten.mandantPfad(7));
        ASSERT_TRUE(vorher.open(QIODevice::ReadOnly));
        const QByteArray bytes = vorher.readAll();
        vorher.close();
        anzeige.meldungen.clear();

        EXPECT_EQ(daten.mandantOeffnen(7), f.oeffnet);
        if (f.oeffnet) {
            EXPECT_TRUE(anzeige.meldungen.empty());
            // An accepted file ends at the program's own level. With no level the maximum of -1
            // and ProgrammStrukturstand is ProgrammStrukturstand, and a file one step lower is
            // raised to it.
            EXPECT_EQ(StrukturstandLesen(m.MandantDatenbank), std::max(f.stand, ProgrammStrukturstand));
            // The next round removes and recreates this file, so it must not stay open.
            daten.mandantSchliessen();
            continue;
        }
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_EQ(anzeige.meldungen[0].text,
                  U("Die Mandanten-Datenbank ") + daten.mandantPfad(7) +
                      U(" wurde von einer neueren Programmversion umgestellt und kann mit dieser Version nicht "
                        "geöffnet werden.\rSie benötigt eine Programmversion für den Strukturstand ") +
                      QString::number(f.stand) + U(" oder höher (diese Version: ") + QString::number(ProgrammStrukturstand) +
                      U(").\rMandanten, die die neue Version schon umgestellt hat, öffnet die bisherige nicht; sie "
                        "bleiben unverändert."));
        EXPECT_FALSE(m.MandantDatenbank.kern());
        EXPECT_FALSE(m.KontenRecordset.istOffen());
        QFile nachher(daten.mandantPfad(7));
        ASSERT_TRUE(nachher.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole file.
        EXPECT_TRUE(nachher.readAll() == bytes) << "Datei verändert";
    }
}

TEST_F(MandantOeffnen, DateinameOhneRuecksichtAufGrossUndKleinschreibung) {
    ASSERT_TRUE(daten.mandantAnlegen(9));
    // The program asks for TLDN009.MDB. Where the file system tells case apart, that name no
    // longer exists, so the opening has to find the file by comparing names without regard to
    // case.
    ASSERT_TRUE(QFile::rename(daten.mandantPfad(9), daten.pfad("tldn009.mdb")));
    EXPECT_TRUE(daten.mandantOeffnen(9));
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(MandantOeffnen, KostenstelleStellenNachDemFeldDesJournals) {
    ASSERT_TRUE(daten.mandantAnlegen(5));
    {
        // The standard journal would give 6, so it is replaced by one whose cost centre is an
        // Integer. An Integer ends at 32767: 9999 fits, 99999 does not, which agrees with the 4
        // expected below.
        dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(5));
        db.TableDefs().Delete("Journal");
        tabelle(db, "Journal", {{"Belegdatum", dao::dbDate, 0}, {"LfdNr", dao::dbLong, 0}, {"Kostenstelle", dao::dbInteger, 0},
                                {"Festschreibungsdatum", dao::dbDate, 0}});
        db.Close();
    }
    ASSERT_TRUE(daten.mandantOeffnen(5));
    EXPECT_EQ(m.KostenstelleStellen, 4);
}

TEST_F(MandantOeffnen, DirektverbindungArbeitetAufDerVerknuepftenDatenbank) {
    ASSERT_TRUE(daten.mandantAnlegen(1));
    const QString morbek = verknuepfteDatenbank();
    linkSetzen(1, morbek);
    ASSERT_TRUE(MandantDatenbankOeffnen());

    EXPECT_TRUE(anzeige.meldungen.empty());
    EXPECT_TRUE(m.Direktverbindung);
    EXPECT_FALSE(DirektDatenbankNurLesen);
    EXPECT_EQ(m.DirektDatenbankPfad, morbek);
    ASSERT_TRUE(m.DirektDatenbank.istOffen());
    EXPECT_TRUE(m.DirektDatenbank.Updatable());
    // verknuepfteDatenbank() creates neither this field nor the table JournalHistorie, so both
    // must have been added while the link was opened.
    EXPECT_TRUE(m.DirektDatenbank.TableDefs("Journal").Fields().Enthaelt("TaldrinBuchung"));
    EXPECT_TRUE(m.DirektDatenbank.TableDefs().Enthaelt("JournalHistorie"));
    EXPECT_TRUE(kontoVorhanden("9999"));
    // Four digits show that the linked journal decides, as the client's own would give 6.
    EXPECT_EQ(m.KostenstelleStellen, 4);
    // The settings stay with the client.
    EXPECT_EQ(EinstellungLesen("MorbekDirektverbindung"), morbek);

    // Closing closes both.
    ASSERT_TRUE(MandantSchliessen());
    EXPECT_FALSE(m.DirektDatenbank.kern());
    EXPECT_FALSE(m.MandantDatenbank.kern());
    EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 0);
}

TEST_F(MandantOeffnen, VerknuepfterJournalOhneIndexBekommtIhn) {
    ASSERT_TRUE(daten.mandantAnlegen(1));
    linkSetzen(1, verknuepfteDatenbank("OHNE.MDB", false));
    ASSERT_TRUE(MandantDatenbankOeffnen());
    EXPECT_TRUE(anzeige.meldungen.empty());
    EXPECT_TRUE(m.Direktverbindung);
    // The journal was built without any index, so this one was added on opening, with the same
    // columns in the same order as in a journal that already has it.
    EXPECT_EQ(m.DirektDatenbank.TableDefs("Journal").Indexes("Belegdatum").FeldText(), "+Belegdatum;+Belegnummer;+LfdNr");
}

TEST_F(MandantOeffnen, GescheiterteDirektverbindungLaesstDenMandantenNutzbar) {
    struct Fall { const char* beschreibung; int art; };  // 0 missing file, 1 duplicates, 2 no accounts
    const Fall faelle[] = {{"Datei fehlt", 0}, {"doppelte Buchungen", 1}, {"ohne Konten", 2}};
    ASSERT_TRUE(daten.mandantAnlegen(1));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        QString pfad = daten.pfad("FEHLT.MDB");
        if (f.art > 0) {
            // The duplicates case asks for a journal without the unique index, because the index
            // would refuse the second row.
            pfad = verknuepfteDatenbank(f.art == 1 ? "DOPPELT.MDB" : "OHNEKONTEN.MDB", f.art != 1);
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database db = ws.OpenDatabase(pfad);
            // 'a' and 'A' differ in bytes but count as the same Belegnummer here, so the unique
            // index cannot be built over these two rows and the link fails.
            if (f.art == 1)
                db.SqliteAusfuehren("INSERT INTO Journal(Belegdatum, Belegnummer, LfdNr) VALUES(1, 'a', 1), (1, 'A', 1)");
            else
                db.TableDefs().Delete("Konten");
            db.Close();
            ws.Close();
        }
        linkSetzen(1, pfad);
        // Still true: a failed link is reported, but the client itself has opened.
        ASSERT_TRUE(MandantDatenbankOeffnen());
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        const QStringList zeilen = anzeige.meldungen[0].text.split(u'\r');
        ASSERT_EQ(zeilen.size(), 5);
        EXPECT_EQ(zeilen[0], U("Fehler beim Öffnen der Morbek-Datenbank: "));
        EXPECT_EQ(zeilen[1], pfad);
        EXPECT_TRUE(zeilen[2].startsWith("Nr: "));
        EXPECT_EQ(zeilen[4], "Die Direktverbindung nach Morbek wird daher geschlossen!");
        EXPECT_FALSE(m.Direktverbindung);
        EXPECT_FALSE(m.DirektDatenbank.kern());
        EXPECT_TRUE(m.KontenRecordset.istOffen());
        // Account 9999 missing and six digits for the cost centre both show that the state has
        // gone back to the client's own tables.
        EXPECT_FALSE(kontoVorhanden("9999"));
        EXPECT_EQ(m.KostenstelleStellen, 6);
        // The setting stays, so the next open tries again.
        EXPECT_EQ(EinstellungLesen("MorbekDirektverbindung"), pfad);
        EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 1);
    }
}

TEST_F(MandantOeffnen, FremdeJetDateiWirdNurGelesen) {
    const QString nwind = QStringLiteral(TALDRIN_FIXTURES_DIR) + "/jet/nwind.mdb";
    if (!QFile::exists(nwind)) GTEST_SKIP() << "fixture missing";
    const QByteArray vorher = [&] {
        QFile f(nwind);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(daten.mandantAnlegen(1));
    linkSetzen(1, nwind);
    ASSERT_TRUE(MandantDatenbankOeffnen());
    // At least one message is due in either outcome: the link is refused, or it is made and
    // announced as read-only. The wording is checked only in the second case.
    ASSERT_FALSE(anzeige.meldungen.empty());
    if (anzeige.gemeldet(U("Die Morbek-Datenbank: "))) {
        EXPECT_TRUE(anzeige.meldungen[0].text.contains("kann nur gelesen werden"));
    }
    // Whatever the link could do, the client works and the file is unchanged.
    EXPECT_TRUE(m.MandantDatenbank.istOffen());
    EXPECT_TRUE(m.KontenRecordset.istOffen());
    QFile f(nwind);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), vorher);
}

}  // namespace
