/*
 * Checks reading and writing of the client's settings and of the last invoice number kept among
 * them. The functions under test take no database: they work on the recordset in the global
 * AktiverMandant(), which the fixture points at a small table built for each test. Rows are
 * prepared and verified by SQL on the same database, past those functions, so blanks and Null can
 * be told apart from what the reader makes of them. TearDown empties the global again, since it
 * outlives the test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Einstellungen.h"
#include "core/Mandant.h"

namespace {

using vb::Variant;

QString U(const char* s) { return QString::fromUtf8(s); }

class Einstellungstabelle : public ::testing::Test {
protected:
    // Declared before db and therefore destroyed after it, so the folder is removed once the
    // database handle is gone.
    QTemporaryDir dir;
    dao::Database db;

    void SetUp() override {
        db = dao::DBEngine::CreateDatabase(dir.filePath("TLDN001.MDB"));
        dao::TableDef td = db.CreateTableDef("Einstellungen");
        // The size of 255 for Wert is the limit that ZuLangerWertWirdGemeldet tests on both sides;
        // Memowert has none.
        for (auto [name, typ, groesse] : {std::tuple{"Einstellung", dao::dbText, 255}, {"Wert", dao::dbText, 255},
                                          {"Memowert", dao::dbMemo, 0}}) {
            dao::Field f = td.CreateField(name, typ, groesse);
            // Without this DAO refuses an empty string, and the row "Leer" could not be stored as
            // something other than Null.
            f.SetAllowZeroLength(true);
            td.Fields().Append(f);
        }
        dao::Index ix = td.CreateIndex("PrimaryKey");
        ix.SetFields("+Einstellung");
        ix.SetPrimary(true);
        ix.SetUnique(true);
        td.Indexes().Append(ix);
        db.TableDefs().Append(td);
        auto& m = AktiverMandant();
        m.MandantDatenbank = db;
        // Only a table-type recordset can be given an index, and the index is what finds a setting
        // by its key.
        m.EinstellungenRecordset = db.OpenRecordset("Einstellungen", dao::dbOpenTable);
        m.EinstellungenRecordset.Index("PrimaryKey");
    }
    void TearDown() override {
        // From the inside out: the recordset before its database, the database before the
        // workspace. The global handles are replaced by empty ones so that the next test does not
        // meet closed ones.
        AktiverMandant().EinstellungenRecordset.Close();
        AktiverMandant().EinstellungenRecordset = dao::Recordset();
        AktiverMandant().MandantDatenbank = dao::Database();
        db.Close();
        dao::DBEngine::Workspaces(0).Close();
    }
    void zeile(const char* schluessel, const Variant& wert, const Variant& memo) {
        db.SqliteAusfuehren("INSERT INTO Einstellungen(Einstellung, Wert, Memowert) VALUES(?, ?, ?)",
                            {Variant(U(schluessel)), wert, memo});
    }
    Variant sql(const char* abfrage, const QString& schluessel = {}) {
        // Gives the first column of the first row. Null means either that no row was found or that
        // the value is Null, so a check for Null needs other proof that the row exists.
        dao::Anweisung a(db, abfrage);
        if (!schluessel.isEmpty()) a.Binden(1, Variant(schluessel));
        return a.Schritt() ? a.Spalte(0) : Variant::Null();
    }
    int64_t zeilen() { return sql("SELECT COUNT(*) FROM Einstellungen").ganzWert(); }
};

TEST_F(Einstellungstabelle, Lesen) {
    zeile("Zwölf", Variant("  12 "), Variant::Null());
    zeile("Blanks", Variant("   "), Variant::Null());
    zeile("Leer", Variant(""), Variant::Null());
    zeile("Null", Variant::Null(), Variant::Null());
    zeile("NurMemo", Variant::Null(), Variant(" langer Text "));
    zeile("Beides", Variant("kurz"), Variant("lang"));

    struct Fall { const char* schluessel; Variant vorgabe; bool memo; bool blanks; QString erwartet; };
    // Wert is trimmed unless blanks are kept, and the default steps in when nothing remains: three
    // blanks with default "d" give "d", but with blanks kept they give the three blanks. Null
    // gives the default either way. A default comes back as text, 2.5 with a decimal comma.
    const Fall faelle[] = {
        {"zwölf", {}, false, false, "12"},                // case and umlaut ignored
        {"ZWÖLF", {}, false, true, "  12 "},
        {"Blanks", Variant("d"), false, false, "d"},
        {"Blanks", Variant("d"), false, true, "   "},
        {"Null", Variant("d"), false, true, "d"},
        {"Leer", Variant("d"), false, false, "d"},
        {"Fehlt", {}, false, false, ""},
        {"Fehlt", Variant(int16_t(0)), false, false, "0"},
        {"Fehlt", Variant(2.5), false, false, "2,5"},
        {"Fehlt", Variant::Null(), false, false, ""},
        {"NurMemo", {}, true, false, "langer Text"},
        {"NurMemo", {}, true, true, "langer Text"},       // keep-blanks has no effect on the memo
        {"Zwölf", Variant("x"), true, false, "x"},        // memo only: Wert does not count
        {"Beides", {}, true, false, "lang"},
        {"Beides", {}, false, false, "kurz"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(EinstellungLesen(U(f.schluessel), f.vorgabe, f.memo, f.blanks), f.erwartet)
            << f.schluessel << " memo=" << f.memo << " blanks=" << f.blanks;
}

TEST_F(Einstellungstabelle, Schreiben) {
    EXPECT_TRUE(EinstellungSchreiben("MonatSperre2024", "101"));
    EXPECT_EQ(zeilen(), 1);
    EXPECT_TRUE(EinstellungSchreiben("MONATSPERRE2024", " 111 "));   // the same row, unchanged value
    EXPECT_EQ(zeilen(), 1);
    // The blanks are stored as given; the reader is what trims them, hence "111" two lines below.
    EXPECT_EQ(sql("SELECT Wert FROM Einstellungen").textWert(), " 111 ");
    // Writes the memo of the same row and must leave Wert alone, as the two reads after it show.
    EXPECT_TRUE(EinstellungSchreiben("MonatSperre2024", "lang", true));
    EXPECT_EQ(EinstellungLesen("MonatSperre2024"), "111");
    EXPECT_EQ(EinstellungLesen("MonatSperre2024", {}, true), "lang");
    EXPECT_EQ(zeilen(), 1);
    EXPECT_TRUE(EinstellungSchreiben("NurMemo", QString(5000, u'm'), true));
    EXPECT_EQ(EinstellungLesen("NurMemo", {}, true).size(), 5000);
    // The row exists, as the read above found its 5000 characters, so Null here means that Wert
    // was never filled.
    EXPECT_TRUE(sql("SELECT Wert FROM Einstellungen WHERE Einstellung = ?", "NurMemo").istNull());
}

// A value that does not fit used to vanish without a word; now the caller
// learns of it and nothing half-written stays.
TEST_F(Einstellungstabelle, ZuLangerWertWirdGemeldet) {
    ASSERT_TRUE(EinstellungSchreiben("LetzteRgNr:", "4711"));
    vb::ErrObjekt fehler;
    EXPECT_FALSE(EinstellungSchreiben("LetzteRgNr:", QString(256, u'9'), false, &fehler));
    EXPECT_NE(fehler.Number, 0);
    EXPECT_FALSE(fehler.Description.isEmpty());
    EXPECT_EQ(EinstellungLesen("LetzteRgNr:"), "4711");
    // The key is new, so a failed write must not leave an empty row behind: the count stays at 1.
    EXPECT_FALSE(EinstellungSchreiben("Neu", QString(256, u'x'), false, &fehler));
    EXPECT_EQ(zeilen(), 1);
    EXPECT_TRUE(EinstellungSchreiben("Neu", QString(255, u'x'), false, &fehler));  // exactly fits
    // The same error object still held the failure from before, so success has to reset it.
    EXPECT_EQ(fehler.Number, 0);
    EXPECT_EQ(zeilen(), 2);
}

TEST_F(Einstellungstabelle, GesperrteZeileWirdGemeldet) {
    ASSERT_TRUE(EinstellungSchreiben("MonatSperre2024", "000000000000"));
    const int vorher = dao::DBEngine::BusyTimeout();
    // Keeps the wait for the lock short. The checks up to the reset are EXPECT, which carry on
    // after a failure, so the old timeout is put back in any case.
    dao::DBEngine::SetBusyTimeout(50);
    dao::Workspace andere = dao::DBEngine::CreateWorkspace();
    dao::Database dort = andere.OpenDatabase(db.Name());
    andere.BeginTrans();
    // The open transaction holds the write lock until the rollback. It changes Memowert alone, so
    // Wert can be compared afterwards without its interference.
    dort.Execute("UPDATE Einstellungen SET Memowert = 'dort'", dao::dbFailOnError);
    vb::ErrObjekt fehler;
    EXPECT_FALSE(EinstellungSchreiben("MonatSperre2024", "111111111111", false, &fehler));
    EXPECT_NE(fehler.Number, 0);
    andere.Rollback();
    andere.Close();
    dao::DBEngine::SetBusyTimeout(vorher);
    EXPECT_EQ(EinstellungLesen("MonatSperre2024"), "000000000000");
    EXPECT_TRUE(EinstellungSchreiben("MonatSperre2024", "111111111111"));   // the recordset is usable again
    EXPECT_EQ(EinstellungLesen("MonatSperre2024"), "111111111111");
}

TEST_F(Einstellungstabelle, OhneAktivenMandanten) {
    // A closed recordset stands for no open client: reading falls back to the default, writing
    // reports an error. db stays open, so the rows can still be counted.
    AktiverMandant().EinstellungenRecordset.Close();
    EXPECT_EQ(EinstellungLesen("x", Variant(int16_t(0))), "0");
    EXPECT_EQ(EinstellungLesen("x"), "");
    vb::ErrObjekt fehler;
    EXPECT_FALSE(EinstellungSchreiben("x", "1", false, &fehler));
    EXPECT_NE(fehler.Number, 0);
    EXPECT_EQ(zeilen(), 0);
}

TEST_F(Einstellungstabelle, LetzteRechnungsnummer) {
    // False reads the number into the global LetzteRgNr, true writes it from there. With no row in
    // the fresh table the result is ten zeros.
    ASSERT_TRUE(LetzteRechnungsnummer(false));
    EXPECT_EQ(LetzteRgNr.text(), "0000000000");
    LetzteRgNr = "4711";
    EXPECT_EQ(LetzteRgNr.text(), "4711      ");
    ASSERT_TRUE(LetzteRechnungsnummer(true));
    EXPECT_EQ(sql("SELECT Wert FROM Einstellungen WHERE Einstellung = ?", "LetzteRgNr:").textWert(), "4711      ");
    // LetzteRgNr holds exactly ten characters: "4711" is padded with six blanks, and of these
    // fourteen digits the last four are cut off. The cut value is not written, so the next read
    // brings 4711 back.
    LetzteRgNr = "12345678901234";
    EXPECT_EQ(LetzteRgNr.text(), "1234567890");
    ASSERT_TRUE(LetzteRechnungsnummer(false));
    EXPECT_EQ(LetzteRgNr.text(), "4711      ");
}

}  // namespace
