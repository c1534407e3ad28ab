/*
 * Exercises the copies of journal rows kept in JournalHistorie, and the log written by
 * AktionProtokollieren, under a fixed clock. Bookings are inserted by plain SQL, changed or
 * deleted through a recordset around JournalHistorieSpeichern, and the copies are read back in
 * number order. The calling order matters: for a change the old values are collected before the
 * edit and the history is kept after the update, while for a deletion the history is kept before
 * the row goes.
 */
#include <QDateTime>

#include "Verknuepfung.h"
#include "posting/Historie.h"

namespace {

using vb::Variant;

// One row of JournalHistorie as the readers see it.
struct Kopie {
    int32_t nummer = 0;
    // Variants, because Null carries meaning here: after a deletion the copies have a Null lfdNr,
    // and before one loeschung and loeschNummer are Null.
    Variant lfdNr, aenderung, loeschung, loeschNummer, text;
};

class Historie : public PostingTest {
protected:
    const double heute = D(2024, 6, 10);
    const double erfasst = D(2024, 2, 1);

    void SetUp() override {
        PostingTest::SetUp();
        // The fixed time of day is 9:30, yet the tests compare the copies' dates with heute, which
        // has no time part. So a copy must carry the bare date.
        vb::UhrSetzen([] { return QDateTime(QDate(2024, 6, 10), QTime(9, 30)); });
        m.GoBDProtokoll = 2;
    }
    void TearDown() override {
        // The clock is set through a free function and not held by the fixture, so a fixed one
        // would outlast the test.
        vb::UhrSetzen({});
        PostingTest::TearDown();
    }

    // Writes the row past the posting code, with HistorieVorhanden at 0. The entry date differs
    // from the document date and from heute, so a test can tell which of them a copy took.
    void buchung(int32_t nr, const char* text = "Miete", bool festgeschrieben = false) {
        db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Belegdatum, Buchungstext, Brutto, Erfassungsdatum, "
                              "Festschreibungsdatum, HistorieVorhanden, Neubuchung, Buchungsart) "
                              "VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, 0, 'X')",
                              {Variant(nr), Variant::Datum(D(2024, 3, 1)), Variant(U(text)), Variant(C("10")),
                               Variant::Datum(erfasst), festgeschrieben ? Variant::Datum(D(2024, 4, 1)) : Variant::Null()});
    }

    // Uses EXPECT since a gtest ASSERT cannot return from a function with a result. On a miss the
    // test fails, but the caller still gets the recordset.
    dao::Recordset auf(int32_t nr) {
        dao::Recordset rs = journal();
        rs.Seek("=", Variant(nr));
        EXPECT_FALSE(rs.NoMatch());
        return rs;
    }

    // Changes one field of the stored booking, then keeps the history.
    bool aendern(int32_t nr, const char* feld, const Variant& wert) {
        dao::Recordset rs = auf(nr);
        // Has to happen before Edit: after Update the recordset shows only the new values, and
        // there would be nothing left to compare with.
        const std::vector<Variant> alt = FeldwerteMerken(rs);
        rs.Edit();
        rs.SetzeWert(U(feld), wert);
        rs.Update();
        return JournalHistorieSpeichern(alt, rs, false);
    }

    // Keeps the history of a deletion and deletes when that succeeded.
    bool loeschen(int32_t nr) {
        dao::Recordset rs = auf(nr);
        // Passes no old values, and true for a deletion. The copy is taken from the current row,
        // so this must precede Delete.
        if (!JournalHistorieSpeichern({}, rs, true)) return false;
        rs.Delete();
        return true;
    }

    std::vector<Kopie> kopien() {
        std::vector<Kopie> k;
        dao::Anweisung a(db(), "SELECT LfdNrHistorie, LfdNr, \"Änderungsdatum\", \"Löschungsdatum\", \"LfdNrLöschung\", "
                               "Buchungstext FROM JournalHistorie ORDER BY LfdNrHistorie");
        while (a.Schritt())
            k.push_back({vb::CLng(a.Spalte(0)), a.Spalte(1), a.Spalte(2, dao::dbDate), a.Spalte(3, dao::dbDate),
                         a.Spalte(4), a.Spalte(5)});
        return k;
    }

    bool markiert(int32_t nr) { return vb::CBool(auf(nr).Wert("HistorieVorhanden")); }
};

TEST_F(Historie, ErsteAenderungSchreibtAltenUndNeuenStandDannNurDenNeuen) {
    buchung(1);
    ASSERT_TRUE(aendern(1, "Buchungstext", Variant(U("Miete März"))));
    std::vector<Kopie> k = kopien();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].nummer, 1);
    EXPECT_EQ(vb::CStr(k[0].text), "Miete");
    // The first copy keeps the state before the change and bears the entry date, not the day of
    // the change.
    EXPECT_EQ(vb::CDate(k[0].aenderung), erfasst);
    EXPECT_EQ(k[1].nummer, 2);
    EXPECT_EQ(vb::CStr(k[1].text), U("Miete März"));
    EXPECT_EQ(vb::CDate(k[1].aenderung), heute);
    for (const Kopie& c : k) {
        EXPECT_EQ(vb::CLng(c.lfdNr), 1);
        EXPECT_TRUE(c.loeschung.istNull());
        EXPECT_TRUE(c.loeschNummer.istNull());
    }
    EXPECT_TRUE(markiert(1));

    ASSERT_TRUE(aendern(1, "Buchungstext", Variant(U("Miete April"))));
    k = kopien();
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[2].nummer, 3);
    EXPECT_EQ(vb::CStr(k[2].text), U("Miete April"));
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// Which edits count as a change: Null against a value does.
TEST_F(Historie, AenderungErkanntAuchZwischenNullUndWert) {
    struct Fall {
        const char* name;
        const char* feld;
        Variant vorher, nachher;
        size_t kopien;
    };
    const Fall faelle[] = {
        {"gleicher Text", "Buchungstext", Variant("Miete"), Variant("Miete"), 0},
        {"Null bleibt Null", "UStIdNr", Variant::Null(), Variant::Null(), 0},
        {"Null wird Wert", "UStIdNr", Variant::Null(), Variant("DE123"), 2},
        {"Wert wird Null", "Brutto", Variant(C("10")), Variant::Null(), 2},
        {"nur Gross- und Kleinschreibung", "Buchungstext", Variant("Miete"), Variant("MIETE"), 2},
        {"gleicher Betrag", "Brutto", Variant(C("10")), Variant(C("10")), 0},
    };
    int32_t nr = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Copies are cleared for each case but the Journal rows stay, which is why every case
        // books under a new number.
        db().SqliteAusfuehren("DELETE FROM JournalHistorie");
        buchung(++nr);
        dao::Recordset rs = auf(nr);
        rs.Edit();
        rs.SetzeWert(U(f.feld), f.vorher);
        rs.Update();
        // True means no failure, not that a copy was written: the cases with 0 copies expect it
        // too.
        ASSERT_TRUE(aendern(nr, f.feld, f.nachher));
        EXPECT_EQ(kopien().size(), f.kopien);
        EXPECT_EQ(markiert(nr), f.kopien > 0);
    }
}

TEST_F(Historie, LoeschungKennzeichnetAlleKopienDerBuchung) {
    buchung(1);
    buchung(2, "Strom");
    ASSERT_TRUE(aendern(1, "Buchungstext", Variant("Miete neu")));
    ASSERT_TRUE(aendern(2, "Buchungstext", Variant("Strom neu")));
    ASSERT_TRUE(loeschen(1));

    // Copies 1 and 2 belong to booking 1, 3 and 4 to booking 2, and the deletion adds number 5.
    // Copies 1, 2 and 5 then have no LfdNr and point to 5 through LfdNrLöschung, which still ties
    // them together once the journal number is gone.
    const std::vector<Kopie> k = kopien();
    ASSERT_EQ(k.size(), 5u);
    const Kopie& weg = k[4];
    EXPECT_EQ(weg.nummer, 5);
    EXPECT_TRUE(weg.lfdNr.istNull());
    EXPECT_EQ(vb::CLng(weg.loeschNummer), 5);
    EXPECT_EQ(vb::CDate(weg.loeschung), heute);
    EXPECT_EQ(vb::CStr(weg.text), "Miete neu");
    for (int i : {0, 1}) {
        EXPECT_TRUE(k[i].lfdNr.istNull()) << i;
        EXPECT_EQ(vb::CLng(k[i].loeschNummer), 5) << i;
        EXPECT_EQ(vb::CDate(k[i].loeschung), heute) << i;
    }
    // The other booking's copies are not touched.
    for (int i : {2, 3}) {
        EXPECT_EQ(vb::CLng(k[i].lfdNr), 2) << i;
        EXPECT_TRUE(k[i].loeschNummer.istNull()) << i;
    }
    EXPECT_EQ(journalZeilen(), 1);
}

// Which modes keep copies, and what a deletion does to the older ones.
TEST_F(Historie, ModusUndFestschreibungEntscheiden) {
    struct Fall {
        const char* name;
        int16_t modus;
        bool festgeschrieben;
        size_t nachAenderung;  // copies after one change
        size_t nachLoeschung;  // copies of the booking after deleting it
    };
    // Where copies are kept, 4 is the leftover copy 100, two from the change and one from the
    // deletion. In the cases with 0, deleting the booking also removes copy 100.
    const Fall faelle[] = {
        {"ohne Protokoll", 0, true, 0, 0},
        {"nach Festschreibung, offen", 1, false, 0, 0},
        {"nach Festschreibung, festgeschrieben", 1, true, 2, 4},
        {"permanent", 2, false, 2, 4},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        db().SqliteAusfuehren("DELETE FROM JournalHistorie");
        db().SqliteAusfuehren("DELETE FROM Journal");
        buchung(1, "Miete", f.festgeschrieben);
        buchung(2, "Strom");
        // Copies that an earlier mode left behind.
        db().SqliteAusfuehren("INSERT INTO JournalHistorie(LfdNrHistorie, LfdNr, Buchungstext) VALUES(100, 1, 'alt'), "
                              "(101, 2, 'fremd')");
        m.GoBDProtokoll = f.modus;
        ASSERT_TRUE(aendern(1, "Buchungstext", Variant("neu")));
        // The 2 stands for the leftover copies 100 and 101. Where copies are kept, copy 100 does
        // not spare the old state from being written: the change still adds two.
        EXPECT_EQ(kopien().size(), 2 + f.nachAenderung);
        ASSERT_TRUE(loeschen(1));
        const std::vector<Kopie> k = kopien();
        size_t eigene = 0;
        for (const Kopie& c : k) {
            if (vb::CStr(c.text) == "fremd") {
                EXPECT_EQ(vb::CLng(c.lfdNr), 2);
                continue;
            }
            ++eigene;
            EXPECT_TRUE(c.lfdNr.istNull());
        }
        EXPECT_EQ(eigene, f.nachLoeschung);
        // Without kept copies the last row left is the foreign 101, so the number is checked only
        // where copies were kept. There the change took 102 and 103 and the deletion 104.
        if (!k.empty() && f.nachLoeschung) {
            EXPECT_EQ(k.back().nummer, 104);  // after the highest number in use
        }
    }
}

TEST_F(Historie, ZusatzfelderDesJournalsWerdenNichtKopiert) {
    buchung(1);
    ASSERT_TRUE(db().TableDefs("Journal").Fields().Enthaelt("Neubuchung"));
    ASSERT_TRUE(loeschen(1));
    EXPECT_EQ(kopien().size(), 1u);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// A copy that cannot be stored leaves nothing behind and stops the deletion.
TEST_F(Historie, FehlgeschlageneKopieMarkiertNichtUndVerhindertLoeschung) {
    buchung(1);
    // RAISE(ABORT) makes each insert into JournalHistorie fail, so both the change and the
    // deletion meet a history that cannot be written.
    db().SqliteAusfuehren(
        "CREATE TRIGGER voll BEFORE INSERT ON JournalHistorie BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END");
    // The helper has already updated the row by then, so false speaks for the history alone; the
    // flag checked below must stay off.
    EXPECT_FALSE(aendern(1, "Buchungstext", Variant("neu")));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.gemeldet(U("Fehler beim Speichern der Ursprungsbuchung für die Journalhistorie!\r\rFehler: ")));
    EXPECT_TRUE(anzeige.meldungen[0].text.contains("\rBeschreibung: "));
    EXPECT_FALSE(markiert(1));

    anzeige.meldungen.clear();
    EXPECT_FALSE(loeschen(1));
    EXPECT_TRUE(anzeige.gemeldet(U("Fehler beim Speichern der Tabellendaten für die Journalhistorie!\r\rFehler: ")));
    EXPECT_EQ(journalZeilen(), 1);
    db().SqliteAusfuehren("DROP TRIGGER voll");
    EXPECT_TRUE(kopien().empty());
}

TEST_F(Historie, BeiDirektverbindungInDerHistorieDesVerknuepftenJournals) {
    ASSERT_TRUE(DirektverbindungEinrichten(daten));
    m.GoBDProtokoll = 2;
    dao::Database& direkt = m.DirektDatenbank;
    const QByteArray schema = "\"" + direkt.schemaName().toUtf8() + "\".";
    direkt.SqliteAusfuehren("INSERT INTO " + schema + "Journal(LfdNr, Buchungstext) VALUES(5, 'verknüpft')");
    dao::Recordset rs = direkt.OpenRecordset("Journal", dao::dbOpenTable);
    rs.Index("PrimaryKey");
    rs.Seek("=", Variant(int32_t(5)));
    ASSERT_FALSE(rs.NoMatch());
    // The copy must land beside the row it came from, in the linked database, and leave the
    // client's own history empty.
    ASSERT_TRUE(JournalHistorieSpeichern({}, rs, true));
    dao::Anweisung a(direkt, "SELECT Buchungstext FROM " + schema + "JournalHistorie");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(a.Spalte(0).textWert(), U("verknüpft"));
    a.Zuruecksetzen();
    EXPECT_TRUE(kopien().empty());
}

TEST_F(Historie, AktionsprotokollSpeichertTexteUnveraendertUndKuerztUeberlange) {
    struct Fall {
        QString aktion, hinweis;
        QString aktionGespeichert, hinweisGespeichert;
    };
    const QString lang(300, u'x');
    // Aktion is cut at 50 characters and Hinweis at 255, so texts of 60 and 300 come back
    // shortened; quotes must arrive as they were given.
    const Fall faelle[] = {
        {U("Änderung Sachkonto-Nummer"), "Konto-Nr alt: O'Brien Konto-Nr neu: 1'2", U("Änderung Sachkonto-Nummer"),
         "Konto-Nr alt: O'Brien Konto-Nr neu: 1'2"},
        {U("Optionspasswort geändert"), "", U("Optionspasswort geändert"), ""},
        {QString(60, u'a'), lang, QString(50, u'a'), lang.left(255)},
    };
    for (const Fall& f : faelle) EXPECT_TRUE(AktionProtokollieren(f.aktion, f.hinweis));
    dao::Anweisung a(db(), "SELECT Aktionsdatum, Aktion, Hinweis FROM Aktionsprotokoll ORDER BY LfdNr");
    for (const Fall& f : faelle) {
        ASSERT_TRUE(a.Schritt());
        EXPECT_EQ(vb::CDate(a.Spalte(0, dao::dbDate)), vb::DateSerial(2024, 6, 10) + vb::TimeSerial(9, 30, 0));
        EXPECT_EQ(a.Spalte(1).textWert(), f.aktionGespeichert);
        EXPECT_EQ(a.Spalte(2).textWert(), f.hinweisGespeichert);
    }
    EXPECT_FALSE(a.Schritt());
}

}  // namespace
