/*
 * Checks BuchungsjahrLoeschen, which asks for confirmation and then removes the current year's
 * bookings and account totals. The fixture writes rows straight into the tables by SQL, and each
 * test queues an answer in anzeige before the call, because the question is answered from that
 * queue. Afterwards the tests read the tables back and compare the recorded messages. The covered
 * outcomes are a refusal by the user, a deletion, a refusal because of locked data, the handling
 * of history copies and an error halfway. The year 2024 is expected throughout but is not set in
 * this fixture.
 */
#include "PostingUmgebung.h"
#include "core/Einstellungen.h"
#include "posting/Buchungsjahr.h"

namespace {

using vb::Variant;

class BuchungsjahrLoeschen_ : public PostingTest {
protected:
    // The question text names client 1, so the number is fixed here. History mode 0 is the
    // starting point; the tests about history and errors set other modes themselves.
    void SetUp() override {
        PostingTest::SetUp();
        m.AktiveMandantNr = 1;
        m.GoBDProtokoll = 0;
    }

    // Amounts are stored in ten-thousandths, so 10000 is 1.00. A locked booking gets 31 December
    // 2024 as its lock date whatever its own date is; the others get Null there.
    void buchung(int32_t nr, double datum, bool festgeschrieben = false) {
        db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Belegdatum, Brutto, Festschreibungsdatum) VALUES(?1, ?2, 10000, ?3)",
                              {Variant(nr), Variant::Datum(datum),
                               festgeschrieben ? Variant::Datum(D(2024, 12, 31)) : Variant::Null()});
    }
    // A row of Kontenwerte with one month posted and one other column set.
    void werte(const char* konto, int16_t jahr, const char* spalte = nullptr, const Variant& wert = Variant()) {
        // 50000 is 5.00 in ten-thousandths, which is why the tests read the March debit back as
        // C("5").
        db().SqliteAusfuehren("INSERT INTO Kontenwerte(KontoNr, Buchungsjahr, Monat03Soll) VALUES(?1, ?2, 50000)",
                              {Variant(U(konto)), Variant(jahr)});
        // A column name cannot be a bound parameter, so it goes into the SQL text while the value
        // is bound. The condition names the account without the year, so an account given an extra
        // column here should have a row in one year alone.
        if (spalte)
            db().SqliteAusfuehren("UPDATE Kontenwerte SET " + QByteArray(spalte) + " = ?1 WHERE KontoNr = ?2",
                                  {wert, Variant(U(konto))});
    }
    std::vector<int32_t> buchungen() {
        std::vector<int32_t> n;
        dao::Anweisung a(db(), "SELECT LfdNr FROM Journal ORDER BY LfdNr");
        while (a.Schritt()) n.push_back(vb::CLng(a.Spalte(0)));
        return n;
    }
    // Meant for queries that surely give a row, such as COUNT(*), since the result of Schritt is
    // not looked at. The value is read before the statement is reset.
    int64_t zahl(const QByteArray& sql) {
        dao::Anweisung a(db(), sql);
        a.Schritt();
        const int64_t n = a.Spalte(0).ganzWert();
        a.Zuruecksetzen();
        return n;
    }
};

TEST_F(BuchungsjahrLoeschen_, NeinAendertNichts) {
    buchung(1, D(2024, 5, 5));
    werte("1000", 2024);
    anzeige.antworte(knopf::vbNo);
    EXPECT_FALSE(BuchungsjahrLoeschen());
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text,
              U("Möchten Sie\r\rdas aktuelle Buchungsjahr: 2024\rbeim aktuellen Mandanten: 1\r\rjetzt löschen?"));
    // With Yes and No as the buttons, the second one is No, so pressing Enter by mistake does not
    // delete the year.
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2);
    EXPECT_EQ(anzeige.meldungen[0].titel, U("Buchungsjahr löschen"));
    EXPECT_EQ(buchungen(), std::vector<int32_t>{1});
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Kontenwerte"), 1);
}

TEST_F(BuchungsjahrLoeschen_, LoeschtDasJahrUndBehaeltEingegebeneWerte) {
    buchung(1, D(2023, 12, 31));
    buchung(2, D(2024, 1, 1));
    // 0.75 of a day is 18:00. An upper limit of midnight on 31 December would miss this booking,
    // though it belongs to 2024.
    buchung(3, D(2024, 12, 31) + 0.75);  // with a time of day
    buchung(4, D(2025, 1, 1));
    // One account row and whether it must survive. Opening balances, budgets and the manual flag
    // keep a row; an opening balance of 0 does not, so the mere presence of a value is not enough.
    struct Zeile {
        const char* konto;
        const char* spalte;
        Variant wert;
        bool bleibt;
    };
    const Zeile zeilen[] = {
        {"gebucht", nullptr, Variant(), false},
        {"AB Soll", "ABSoll", Variant(C("1")), true},
        {"AB Haben", "ABHaben", Variant(C("1")), true},
        {"Budget", "Budget", Variant(C("100")), true},
        {"Monatsbudg", "BudgetMonat05", Variant(C("10")), true},
        {"manuell", "ManuellerABWert", Variant(true), true},
        {"AB Null", "ABSoll", Variant(C("0")), false},
    };
    for (const Zeile& z : zeilen) werte(z.konto, 2024, z.spalte, z.wert);
    werte("Vorjahr", 2023);
    anzeige.antworte(knopf::vbYes);
    ASSERT_TRUE(BuchungsjahrLoeschen());

    EXPECT_EQ(buchungen(), (std::vector<int32_t>{1, 4}));
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.konto);
        const auto soll = wert(U(z.konto), 2024, "Monat03Soll");
        ASSERT_EQ(soll.has_value(), z.bleibt);
        // A row that is gone has nothing more to read, and the entry "gebucht" has a null column
        // name that must not reach the check after the loop.
        if (!z.bleibt) continue;
        // All 24 monthly columns are read, although werte filled the March debit alone: a
        // surviving row keeps its entered value while its postings go to zero.
        for (int16_t mo = 1; mo <= 12; ++mo) {
            EXPECT_TRUE(wert(U(z.konto), 2024, SollSpalte(mo))->identisch(Variant(vb::Currency())));
            EXPECT_TRUE(wert(U(z.konto), 2024, HabenSpalte(mo))->identisch(Variant(vb::Currency())));
        }
        EXPECT_FALSE(wert(U(z.konto), 2024, z.spalte)->istNull());
    }
    EXPECT_EQ(vb::CCur(*wert("Vorjahr", 2023, "Monat03Soll")), C("5"));
    EXPECT_EQ(anzeige.hilfetexte, (std::vector<QString>{"Bitte warten! Das Jahr wird gelöscht...", ""}));
    EXPECT_EQ(anzeige.mauszeiger, 0);
    // The one message is the question itself, so a successful deletion reports nothing further.
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
}

TEST_F(BuchungsjahrLoeschen_, FestgeschriebeneBuchungenOderGesperrteMonateVerhindernDasLoeschen) {
    struct Fall {
        const char* name;
        bool festgeschrieben;
        // Twelve flags, one for each month in order. With the third and the twelfth set, the
        // message must name März and Dezember.
        const char* sperre;
        const char* meldung;
    };
    const Fall faelle[] = {
        {"festgeschrieben", true, nullptr,
         "Das Buchungsjahr 2024 enthält 1 festgeschriebene Buchungen und kann daher nicht gelöscht werden!"},
        {"gesperrt", false, "0;0;1;0;0;0;0;0;0;0;0;1;",
         "Im Buchungsjahr 2024 sind Monate abgeschlossen (März, Dezember). Das Jahr kann daher nicht gelöscht werden!"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Both cases share one database, so bookings and totals of the previous case are cleared,
        // and the lock setting is written even for the case without locked months.
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        ASSERT_TRUE(EinstellungSchreiben("MonatSperre2024", f.sperre ? U(f.sperre) : QString()));
        // At most the first of the two bookings is locked, so the message must count 1 and not 2.
        buchung(1, D(2024, 3, 3), f.festgeschrieben);
        buchung(2, D(2024, 4, 4));
        werte("1000", 2024);
        anzeige.meldungen.clear();
        anzeige.antworte(knopf::vbYes);
        EXPECT_FALSE(BuchungsjahrLoeschen());
        // A single message that is the refusal means the question was never shown. The queued Yes
        // is therefore left over and is cleared at the end of the round, so that it cannot answer
        // a later question.
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_EQ(anzeige.meldungen[0].text, U(f.meldung));
        EXPECT_EQ(buchungen(), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(vb::CCur(*wert("1000", 2024, "Monat03Soll")), C("5"));
        anzeige.antworten.clear();
    }
}

TEST_F(BuchungsjahrLoeschen_, HistorieNachEinstellung) {
    struct Fall {
        int16_t modus;
        int64_t kopien;       // copies of deleted bookings afterwards
        int64_t fremdeKopien; // copies of the booking of another year
    };
    // In mode 2 the count of 3 is the two deleted bookings plus the earlier copy of booking 1, now
    // without its LfdNr. The copy of booking 3, which belongs to 2025, stays linked in all modes.
    for (const Fall f : {Fall{0, 0, 1}, Fall{1, 0, 1}, Fall{2, 3, 1}}) {
        SCOPED_TRACE(f.modus);
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM JournalHistorie");
        buchung(1, D(2024, 2, 2));
        buchung(2, D(2024, 3, 3));
        buchung(3, D(2025, 3, 3));
        db().SqliteAusfuehren("INSERT INTO JournalHistorie(LfdNrHistorie, LfdNr) VALUES(1, 1), (2, 3)");
        m.GoBDProtokoll = f.modus;
        anzeige.antworte(knopf::vbYes);
        ASSERT_TRUE(BuchungsjahrLoeschen());
        EXPECT_EQ(zahl("SELECT COUNT(*) FROM JournalHistorie WHERE LfdNr IS NULL AND \"LfdNrLöschung\" > 0"), f.kopien);
        EXPECT_EQ(zahl("SELECT COUNT(*) FROM JournalHistorie WHERE LfdNr = 3"), f.fremdeKopien);
        EXPECT_EQ(buchungen(), std::vector<int32_t>{3});
    }
}

TEST_F(BuchungsjahrLoeschen_, FehlerLaesstAllesStehen) {
    buchung(1, D(2024, 2, 2));
    buchung(2, D(2024, 3, 3));
    werte("1000", 2024);
    werte("1200", 2024, "ABSoll", Variant(C("3")));
    // SQLite fires this trigger per deleted row, so a row that would really be deleted is needed:
    // 1000 has no entered value and provides it. Account 1200 would be kept with its months
    // zeroed, so its unchanged 5.00 shows that the updates were undone too.
    db().SqliteAusfuehren("CREATE TRIGGER gesperrt BEFORE DELETE ON Kontenwerte BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    // The second round works on the same rows, which is possible because the first must leave them
    // all in place. Mode 2 also shows that no history copies remain after the error.
    for (int16_t modus : {0, 2}) {
        SCOPED_TRACE(modus);
        m.GoBDProtokoll = modus;
        anzeige.meldungen.clear();
        anzeige.antworte(knopf::vbYes);
        EXPECT_FALSE(BuchungsjahrLoeschen());
        EXPECT_TRUE(anzeige.gemeldet(U("Fehler beim Löschen des Buchungsjahres! Es wurde nichts gelöscht.\r\rNr: ")));
        EXPECT_EQ(buchungen(), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(vb::CCur(*wert("1200", 2024, "Monat03Soll")), C("5"));
        EXPECT_EQ(zahl("SELECT COUNT(*) FROM JournalHistorie"), 0);
        EXPECT_EQ(anzeige.mauszeiger, 0);
    }
}

}  // namespace
