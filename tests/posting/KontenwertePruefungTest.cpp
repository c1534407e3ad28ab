/*
 * Checks that KontenwertePruefen finds differences between the monthly amounts in Kontenwerte and
 * the sums of the Journal. Posting two bookings through neu leaves both in agreement; a test then
 * alters one side and reads the text the check returns, which is empty when they match. With
 * anzeigen set the result also goes to the user as a message.
 */
#include "PostingUmgebung.h"
#include "posting/KontenwertePruefung.h"

namespace {

class Pruefung : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        ASSERT_TRUE(neu({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)}));
        ASSERT_TRUE(neu({2, false, V("20"), V("20"), V(nullptr), K("1000"), K("O'Brien"), K(nullptr), D(2024, 12, 31)}));
        anzeige.meldungen.clear();
    }

    // Moves the shared KontenwerteRecordset and overwrites one amount, adding the row if the
    // account has none for that year.
    void setzen(const char* konto, int jahr, const char* spalte, const char* betrag) {
        dao::Recordset& rs = m.KontenwerteRecordset;
        rs.Seek("=", K(konto), vb::Variant(static_cast<int16_t>(jahr)));
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.SetzeWert("KontoNr", K(konto));
            rs.SetzeWert("Buchungsjahr", vb::Variant(static_cast<int16_t>(jahr)));
        } else {
            rs.Edit();
        }
        rs.SetzeWert(U(spalte), V(betrag));
        rs.Update();
    }

    QString pruefen(const char* konto, int jahr, bool anzeigen = false) {
        // Preset, so an empty result shows that the check cleared the text.
        QString fehler = "alt";
        KontenwertePruefen(U(konto), static_cast<int16_t>(jahr), anzeigen, fehler);
        return fehler;
    }
};

TEST_F(Pruefung, GebuchteKontenStimmen) {
    for (const char* k : {"1000", "4930", "1576", "O'Brien"}) EXPECT_EQ(pruefen(k, 2024), "") << k;
    // Next year's 1 January does not count in this year.
    ASSERT_TRUE(neu({3, false, V("5"), V("5"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2025, 1, 1)}));
    // Booking 2 on 31 December 2024 still counts here, booking 3 one day later does not.
    EXPECT_EQ(pruefen("1000", 2024), "");
    EXPECT_EQ(pruefen("1000", 2025), "");
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(Pruefung, AbweichungImMaerzGibtGenauEineZeile) {
    setzen("4930", 2024, "Monat03Soll", "200");
    // The journal has 100 net on this account in March, so the 200 just stored is the one
    // difference.
    EXPECT_EQ(pruefen("4930", 2024, true),
              U("Fehler beim Sollwert im 3.Geschäftsmonat!   Kontowert:200,00  Journalwert: 100,00\r"));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text,
              U("Prüfung für Konto-Nr: 4930  für das Jahr: 2024\r\r"
                "Fehler beim Sollwert im 3.Geschäftsmonat!   Kontowert:200,00  Journalwert: 100,00\r"
                "\r\rEine Buchungs-Reorganisation wird dringend empfohlen!"));
    EXPECT_EQ(anzeige.mauszeiger, zeiger::vbDefault);
    ASSERT_FALSE(anzeige.hilfetexte.empty());
    EXPECT_EQ(anzeige.hilfetexte.front(), U("Bitte warten! Buchungen werden geprüft..."));
    EXPECT_EQ(anzeige.hilfetexte.back(), U("Bereit"));
}

TEST_F(Pruefung, OhneZeileWirdGegenNullVerglichen) {
    // A missing row counts as all zeros, so each month with bookings differs: 119 credit in March,
    // 20 debit in December.
    db().SqliteAusfuehren("DELETE FROM Kontenwerte WHERE KontoNr = '1000'");
    EXPECT_EQ(pruefen("1000", 2024),
              U("Fehler beim Habenwert im 3.Geschäftsmonat!   Kontowert:0,00  Journalwert: 119,00\r"
                "Fehler beim Sollwert im 12.Geschäftsmonat!   Kontowert:0,00  Journalwert: 20,00\r"));
}

TEST_F(Pruefung, KontoOhneBuchungenBestaetigt) {
    // Creates a row with 0 for an account never booked, so both sides are zero and the check has
    // to confirm agreement.
    setzen("9999", 2024, "Monat05Soll", "0");
    EXPECT_EQ(pruefen("9999", 2024, true), "");
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text,
              U("Prüfung für Konto-Nr: 9999  für das Jahr: 2024\r\rEs wurden keine Fehler festgestellt!\r"
                "Die Konten-Monatswerte stimmen mit den Monatswerten der Buchungen überein!"));
}

TEST_F(Pruefung, NichtLesbaresJournalIstKeineAbweichung) {
    // Renaming the column makes the journal unreadable for the check. That has to come back as a
    // failed check, not as a difference that would suggest a reorganisation.
    db().SqliteAusfuehren("ALTER TABLE Journal RENAME COLUMN UStKonto TO Steuerkonto");
    dao::DBEngine::Idle(dao::dbRefreshCache);
    const QString fehler = pruefen("1000", 2024, true);
    EXPECT_TRUE(fehler.startsWith(U("Die Prüfung der Kontenwerte war nicht möglich!\rNr: "))) << fehler.toStdString();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_FALSE(anzeige.meldungen[0].text.contains("Reorganisation"));
    EXPECT_FALSE(anzeige.meldungen[0].text.contains("Fehler beim"));
}

}  // namespace
