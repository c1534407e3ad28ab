/*
 * Works on client files in a test directory: how they are named, created, found and read into the
 * client list. MandantenEinlesen fills the global Mandantenliste, notes unreadable files in
 * DefekteMandanten and clears MandantenlisteVeraltet; MandantenlisteEintragen then changes a row
 * in place or marks the list as stale. Those globals outlive a test, so SetUp resets them. The
 * table type behind the list is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "tests/common/Dateihilfen.h"

#include <QDir>
#include <QFile>

#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Testumgebung.h"
#include "platform/vb/Konvertierung.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class Mandantendatei : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    // An ASSERT that fails here keeps the test body from running, so nothing is written without a
    // usable directory.
    void SetUp() override {
        ASSERT_TRUE(daten.gueltig());
        Mandantenliste = MandantenTabelle();
        DefekteMandanten.clear();
        MandantenlisteVeraltet = false;
    }
    void TearDown() override { dao::DBEngine::Workspaces(0).Close(); }

    // Reads one field of the client row straight from the file and expects exactly one row. The
    // database is closed again before returning, so repeated calls leave nothing open.
    vb::Variant mandantWert(int16_t nummer, const char* feld) {
        dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(nummer), false, true);
        dao::Recordset rs = db.OpenRecordset("Mandant", dao::dbOpenTable);
        EXPECT_EQ(rs.RecordCount(), 1);
        vb::Variant w = rs.Wert(U(feld));
        rs.Close();
        db.Close();
        return w;
    }
};

TEST_F(Mandantendatei, DateinameUndNummer) {
    struct Fall { int nummer; const char* name; };
    // Numbers are padded to three digits and longer ones are kept whole: 7 gives TLDN007.MDB, 1234
    // gives TLDN1234.MDB. Both directions are checked with the same pairs.
    const Fall faelle[] = {{0, "TLDN000.MDB"}, {7, "TLDN007.MDB"}, {42, "TLDN042.MDB"}, {999, "TLDN999.MDB"}, {1234, "TLDN1234.MDB"}};
    for (const Fall& f : faelle) {
        EXPECT_EQ(MandantDateiname(f.nummer), U(f.name));
        EXPECT_EQ(MandantNummerAusDateiname(U(f.name)), f.nummer);
    }
    EXPECT_EQ(MandantNummerAusDateiname("tldn012.mdb"), 12);
}

TEST_F(Mandantendatei, AnlegenSchreibtDenMandantensatzUndLaesstNichtsOffen) {
    bool erfolg = false;
    MandantAnlegen(5, 2026, "EUR", 2, erfolg, QString());
    EXPECT_TRUE(erfolg);
    EXPECT_TRUE(QFile::exists(daten.pfad("TLDN005.MDB")));
    // Checked before the first mandantWert call, which opens databases itself.
    EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 0);
    EXPECT_EQ(mandantWert(5, "MandantNr").ganzWert(), 5);
    EXPECT_EQ(mandantWert(5, "Suchname").textWert(), "Neuer Mandant");
    EXPECT_EQ(mandantWert(5, "Buchungsjahr").ganzWert(), 2026);
    EXPECT_EQ(mandantWert(5, "Hauptwährung").textWert(), "EUR");
    EXPECT_EQ(mandantWert(5, "HauptwährungNachkomma").ganzWert(), 2);
    // The first booking year stays Null in a new client, not 0 and not the year passed in.
    EXPECT_TRUE(mandantWert(5, "ErstesBuchungsjahr").istNull());
    EXPECT_TRUE(anzeige.meldungen.empty());

    // 0 is a valid client number, and -1 decimal places are stored as given.
    MandantAnlegen(0, 2025, "CHF", -1, erfolg, U("Müller & Söhne"));
    EXPECT_TRUE(erfolg);
    EXPECT_EQ(mandantWert(0, "Suchname").textWert(), U("Müller & Söhne"));
    EXPECT_EQ(mandantWert(0, "HauptwährungNachkomma").ganzWert(), -1);
}

TEST_F(Mandantendatei, VorhandeneDateiWirdNieUeberschrieben) {
    struct Fall { const char* datei; int antwort; };
    // The name in small letters matters where the file system tells case apart: a plain existence
    // check would miss it and a second file for client 3 would appear.
    const Fall faelle[] = {{"TLDN003.MDB", knopf::vbNo}, {"tldn003.mdb", knopf::vbNo}, {"TLDN003.MDB", knopf::vbYes}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        QDir(daten.pfad()).removeRecursively();
        QDir().mkpath(daten.pfad());
        const QByteArray inhalt(5000, 'x');
        schreiben(daten.pfad(f.datei), inhalt);
        anzeige.meldungen.clear();
        anzeige.hilfetexte.clear();
        // Sets the answer to the coming question beforehand.
        anzeige.antworte(f.antwort);
        // Starts as true so that the test notices if the call does not set it to false.
        bool erfolg = true;
        MandantAnlegen(3, 2026, "EUR", 2, erfolg, "X");
        EXPECT_FALSE(erfolg);
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        // The message shows the name in its standard spelling, even when the file on disk is
        // written in small letters.
        EXPECT_EQ(anzeige.meldungen[0].text, U("Die Datenbank\r") + daten.pfad("TLDN003.MDB") +
                                                 U("\rexistiert bereits! Soll ein Reparaturversuch gemacht werden?"));
        EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbCritical + knopf::vbDefaultButton2);
        // QDir matches name filters without regard to case by default, so either spelling is
        // counted and a second file would show.
        EXPECT_EQ(QDir(daten.pfad()).entryList({"*.MDB"}, QDir::Files).size(), 1);
        if (f.antwort == knopf::vbNo) {
            EXPECT_EQ(lesen(daten.pfad(f.datei)), inhalt);
            EXPECT_TRUE(anzeige.hilfetexte.empty());
        } else {
            // The repair shows a waiting text and then clears it with an empty one. The file is
            // 5000 times 'x' and no database, so erfolg is false here as well.
            ASSERT_EQ(anzeige.hilfetexte.size(), 2u);
            EXPECT_EQ(anzeige.hilfetexte[0], U("Bitte warten! Datenbank wird repariert..."));
            EXPECT_EQ(anzeige.hilfetexte[1], QString());
        }
    }
}

TEST_F(Mandantendatei, FehlgeschlageneAnlageWirdGemeldetUndHinterlaesstKeineDatei) {
    struct Fall { const char* beschreibung; const char* verzeichnis; const char* waehrung; long nummer; };
    // The two cases fail at different points. Without the directory no file can be created; the
    // overlong currency fails when the client row is written, so the file already begun has to be
    // removed again.
    const Fall faelle[] = {
        {"Datenverzeichnis fehlt", "fehlt/", "EUR", 3044},
        {"Waehrung zu lang fuer ihr Feld", "", "EURO12", 3163},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        // The new file goes to the directory in the shared state, so the case redirects it there.
        // It is set back after the loop.
        AktiverMandant().Datenverzeichnis = daten.pfad(f.verzeichnis);
        anzeige.meldungen.clear();
        bool erfolg = true;
        MandantAnlegen(8, 2026, f.waehrung, 2, erfolg, "X");
        EXPECT_FALSE(erfolg);
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(
            U("Fehler bei der Neuanlage der Mandanten-Datenbank!\r\rNr: %1\rBeschreibung: ").arg(f.nummer)))
            << anzeige.meldungen[0].text.toStdString();
        EXPECT_FALSE(QFile::exists(daten.pfad(f.verzeichnis) + "TLDN008.MDB"));
        EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 0);
    }
    AktiverMandant().Datenverzeichnis = daten.pfad();
}

TEST_F(Mandantendatei, ErstenMandantSuchen) {
    ASSERT_TRUE(daten.mandantAnlegen(3));
    ASSERT_TRUE(daten.mandantAnlegen(1));
    // The content is no database, yet client 2 is found below: the search goes by the file name.
    schreiben(daten.pfad("tldn002.mdb"), "beliebig");
    schreiben(daten.pfad("TLDN12.MDB"), "zu kurz");  // 10 characters: no client file
    schreiben(daten.pfad("TLDN004.BAK"), "keine Datenbank");
    struct Fall { int16_t uebergehen; int16_t ergebnis; };
    // The argument is the number to pass over and returns the lowest other one. -1 passes over
    // nothing and gives 1, while 1 gives 2, and 12 matches no client file and gives 1.
    const Fall faelle[] = {{-1, 1}, {1, 2}, {2, 1}, {12, 1}};
    for (const Fall& f : faelle) {
        int16_t n = f.uebergehen;
        ErstenMandantSuchen(n);
        EXPECT_EQ(n, f.ergebnis) << f.uebergehen;
    }

    QDir(daten.pfad()).removeRecursively();
    QDir().mkpath(daten.pfad());
    ASSERT_TRUE(daten.mandantAnlegen(0));
    // Client 0 is the only file and is passed over, so -1 reports that none is left. Passing over
    // 5 instead returns 0, which is a real client here and not a sign of failure.
    int16_t n = 0;
    ErstenMandantSuchen(n);
    EXPECT_EQ(n, -1);
    n = 5;
    ErstenMandantSuchen(n);
    EXPECT_EQ(n, 0);
}

TEST_F(Mandantendatei, EinlesenListetLesbareUndSammeltBeschaedigte) {
    ASSERT_TRUE(daten.mandantAnlegen(2, 2025, "EUR", 2, U("Bäckerei")));
    ASSERT_TRUE(daten.mandantAnlegen(7, 2026, "CHF", 2, "Zweiter"));
    schreiben(daten.pfad("TLDN003.MDB"), QByteArray(4096, 'k'));   // damaged
    schreiben(daten.pfad("tldn012.mdb"), QByteArray(100, '\1'));   // damaged, name in small letters
    schreiben(daten.pfad("TLDN12.MDB"), QByteArray(4096, 'k'));    // too short a name: not looked at
    {
        // A database without a client row table: neither listed nor damaged.
        dao::Database db = dao::DBEngine::CreateDatabase(daten.pfad("TLDN009.MDB"));
        db.Close();
    }
    {
        // An empty client row table: listed with empty values.
        ASSERT_TRUE(daten.mandantAnlegen(11));
        dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(11));
        db.SqliteAusfuehren("DELETE FROM Mandant");
        db.Close();
    }
    // Set to true so that the check below proves that reading resets it.
    MandantenlisteVeraltet = true;
    anzeige.hilfetexte.clear();
    MandantenEinlesen();

    EXPECT_FALSE(MandantenlisteVeraltet);
    // The damaged files are listed by number without padding, whatever the case of their names.
    EXPECT_EQ(DefekteMandanten, "3, 12");
    ASSERT_EQ(Mandantenliste.Zeilen(), 3);
    struct Zeile { int nummer; const char* suchname; int jahr; const char* waehrung; };
    // Client 11 has lost its row, so its number can come only from the file name, while the other
    // columns read as "" and 0. Client 9 has no such table and is missing here.
    const Zeile soll[] = {{2, "Bäckerei", 2025, "EUR"}, {7, "Zweiter", 2026, "CHF"}, {11, "", 0, ""}};
    // Rows count from 1 and columns from 0: number, search name, year, currency.
    for (int z = 1; z <= 3; ++z) {
        const Zeile& s = soll[z - 1];
        EXPECT_EQ(Mandantenliste.Wert(z, 0).ganzWert(), s.nummer);
        EXPECT_EQ(Mandantenliste.Wert(z, 1).textWert(), U(s.suchname));
        EXPECT_EQ(Mandantenliste.Wert(z, 2).ganzWert(), s.jahr);
        EXPECT_EQ(Mandantenliste.Wert(z, 3).textWert(), U(s.waehrung));
    }
    EXPECT_EQ(dao::DBEngine::Workspaces(0).DatabaseCount(), 0);
    EXPECT_EQ(anzeige.hilfetexte.front(), U("Die vorhandenen Mandanten werden eingelesen..."));
    EXPECT_EQ(anzeige.hilfetexte.back(), QString());

    // No readable client: one row of empty values.
    QDir(daten.pfad()).removeRecursively();
    QDir().mkpath(daten.pfad());
    MandantenEinlesen();
    EXPECT_EQ(Mandantenliste.Zeilen(), 1);
    // Empty, not 0, since 0 would be a valid client number.
    EXPECT_TRUE(Mandantenliste.Wert(1, 0).istEmpty());
    EXPECT_EQ(DefekteMandanten, "");
}

TEST_F(Mandantendatei, ListeneintragAendern) {
    ASSERT_TRUE(daten.mandantAnlegen(4, 2025, "EUR", 2, "Vier"));
    ASSERT_TRUE(daten.mandantAnlegen(6, 2025, "EUR", 2, "Sechs"));
    MandantenEinlesen();

    struct Fall { int32_t nummer; const char* such; int16_t jahr; const char* waehrung; const char* sollSuch; int sollJahr; const char* sollWaehrung; bool veraltet; };
    // The cases build on each other, as they change the same list in turn. A year of 0 or below
    // counts as no value, just like an empty text: -3 keeps 2027 while "USD" is taken over. Once
    // client 5 has made the list stale, the last case changes nothing.
    const Fall faelle[] = {
        {6, "Neu", 2027, "CHF", "Neu", 2027, "CHF", false},
        {6, "", 0, "", "Neu", 2027, "CHF", false},      // empty values keep the columns
        {6, "", -3, "USD", "Neu", 2027, "USD", false},
        {5, "Fehlt", 2030, "GBP", "Neu", 2027, "USD", true},  // not listed: the list is stale
        {6, "Spaeter", 2031, "", "Neu", 2027, "USD", true},   // stale lists are left alone
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.nummer);
        MandantenlisteEintragen(f.nummer, U(f.such), f.jahr, U(f.waehrung));
        EXPECT_EQ(MandantenlisteVeraltet, f.veraltet);
        EXPECT_EQ(Mandantenliste.Wert(2, 1).textWert(), U(f.sollSuch));
        EXPECT_EQ(Mandantenliste.Wert(2, 2).ganzWert(), f.sollJahr);
        EXPECT_EQ(Mandantenliste.Wert(2, 3).textWert(), U(f.sollWaehrung));
        // Row 1 is client 4 and must stay untouched by changes to client 6.
        EXPECT_EQ(Mandantenliste.Wert(1, 1).textWert(), "Vier");
        EXPECT_EQ(Mandantenliste.Zeilen(), 2);
    }
}

}  // namespace

namespace {

// Sorting, appending and deleting rows of the client list.
TEST(Mandantentabelle, SortierenStabilNachSpaltentypHinzufuegenLoeschen) {
    MandantenTabelle t;
    // An empty table still has one row of empty values. Mandanten() does not count it, Zeilen()
    // does, as the end of this test shows.
    EXPECT_TRUE(t.Leer());
    EXPECT_EQ(t.Mandanten(), 0);
    const struct {
        int nr;
        const char* name;
        int jahr;
    } zeilen[] = {{10, "beta", 2024}, {9, "Alpha", 2023}, {100, "Äpfel", 2024}, {2, "alpha", 2024}};
    for (const auto& z : zeilen) {
        const int r = t.ZeileHinzufuegen();
        t.WertSetzen(r, 0, vb::Variant(int32_t(z.nr)));
        t.WertSetzen(r, 1, vb::Variant(QString::fromUtf8(z.name)));
        t.WertSetzen(r, 2, vb::Variant(int16_t(z.jahr)));
    }
    EXPECT_EQ(t.Mandanten(), 4);
    // Reads a column from top to bottom as texts, so an order can be compared with a list of
    // strings.
    auto spalte = [&](int s) {
        QStringList l;
        for (int z = 1; z <= t.Mandanten(); ++z) l << vb::CStr(t.Wert(z, s));
        return l;
    };
    // Each sort starts from the order the one before left. Before the sort by name it is 100, 10,
    // 9, 2, so "Alpha" (9) stays ahead of "alpha" (2), followed by "Äpfel" and "beta". By year, 9
    // comes first with 2023, and the three rows of 2024 keep their order 2, 100, 10.
    const struct {
        int spalte;
        bool auf;
        QStringList nummern;
    } faelle[] = {
        {0, true, {"2", "9", "10", "100"}},      // numbers as numbers: 10 after 9
        {0, false, {"100", "10", "9", "2"}},
        {1, true, {"9", "2", "100", "10"}},      // texts without regard to case; equal ones keep their order
        {2, true, {"9", "2", "100", "10"}},      // stable on the order before
    };
    for (const auto& f : faelle) {
        t.Sortieren(f.spalte, f.auf);
        EXPECT_EQ(spalte(0), f.nummern) << f.spalte << f.auf;
    }
    // Row 2 holds client 2 after the last sort.
    t.ZeileLoeschen(2);
    EXPECT_EQ(spalte(0), (QStringList{"9", "100", "10"}));
    // Later rows move up after a deletion, so removing row 1 three times empties the table.
    for (int i = 0; i < 3; ++i) t.ZeileLoeschen(1);
    EXPECT_TRUE(t.Leer());
    EXPECT_EQ(t.Zeilen(), 1);
    // The first row added to an empty table takes the place of the empty one, so the result is 1
    // and not 2.
    EXPECT_EQ(t.ZeileHinzufuegen(), 1);
}

}  // namespace
