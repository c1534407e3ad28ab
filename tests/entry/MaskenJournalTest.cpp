// The period journal of the booking mask: query text, safe sort, opening.

#include "MaskenUmgebung.h"
#include "entry/MaskenJournal.h"
#include "platform/vb/Datum.h"

namespace {
// The sort fields the query accepts. The spelling here is also the one written out: the case that
// asks for "belegdatum" expects "Belegdatum" in the query.
const QStringList Felder = {QStringLiteral("LfdNr"), QStringLiteral("Belegdatum"), QStringLiteral("Belegnummer"),
                            QStringLiteral("Buchungstext"), QStringLiteral("Brutto")};
}

// Each case expects the conditions joined by AND in a fixed order: period first, then the search
// condition, then the filter, and the sort last. An empty part leaves no stray AND behind.
TEST(MaskenJournal, AbfragetextJeFall) {
    const double jan1 = D(2024, 1, 1), jan31 = D(2024, 1, 31), dez31 = D(2024, 12, 31);
    // Access date literals put the month first, so 31 December is #12-31-2024#.
    const QString jahr = QStringLiteral(" WHERE (Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#)");
    struct Fall {
        double beginn, ende;
        // When set, the query is narrowed by (TaldrinBuchung = True) right after the period.
        bool direkt;
        const char *such, *filter, *feld, *richtung;
        QString erwartet;
    };
    // Sorting by Belegdatum pulls in Belegnummer and LfdNr as tie-breakers, all in the same
    // direction, and a lower-case "asc" comes out as ASC. Field and direction stand or fall
    // together: "Brutto" is a known field, but with the direction "ASC, 1" the whole sort falls
    // back to LfdNr ASC, not to Brutto ASC.
    const Fall faelle[] = {
        {jan1, dez31, false, "", "", "LfdNr", "ASC", QStringLiteral("SELECT * FROM Journal") + jahr + QStringLiteral(" ORDER BY LfdNr ASC")},
        {jan1, jan31, false, "", "", "LfdNr", "DESC",
         QStringLiteral("SELECT * FROM Journal WHERE (Belegdatum BETWEEN #01-01-2024# AND #01-31-2024#) ORDER BY LfdNr DESC")},
        {jan1, dez31, false, "(Brutto > 5)", "", "Brutto", "ASC",
         QStringLiteral("SELECT * FROM Journal") + jahr + QStringLiteral(" AND (Brutto > 5) ORDER BY Brutto ASC")},
        {jan1, dez31, false, "(Brutto > 5)", "(Buchungstext LIKE 'A*')", "LfdNr", "ASC",
         QStringLiteral("SELECT * FROM Journal") + jahr +
             QStringLiteral(" AND (Brutto > 5) AND (Buchungstext LIKE 'A*') ORDER BY LfdNr ASC")},
        {jan1, dez31, false, "", "(Brutto < 0)", "belegdatum", "DESC",
         QStringLiteral("SELECT * FROM Journal") + jahr +
             QStringLiteral(" AND (Brutto < 0) ORDER BY Belegdatum DESC, Belegnummer DESC, LfdNr DESC")},
        {jan1, dez31, true, "", "", "Belegdatum", "asc",
         QStringLiteral("SELECT * FROM Journal") + jahr +
             QStringLiteral(" AND (TaldrinBuchung = True) ORDER BY Belegdatum ASC, Belegnummer ASC, LfdNr ASC")},
        // What the layout file may hold but must not reach the query.
        {jan1, dez31, false, "", "", "LfdNr; DELETE FROM Journal", "ASC",
         QStringLiteral("SELECT * FROM Journal") + jahr + QStringLiteral(" ORDER BY LfdNr ASC")},
        {jan1, dez31, false, "", "", "Brutto", "ASC, 1", QStringLiteral("SELECT * FROM Journal") + jahr + QStringLiteral(" ORDER BY LfdNr ASC")},
        {jan1, dez31, false, "", "", "Unbekannt", "ASC", QStringLiteral("SELECT * FROM Journal") + jahr + QStringLiteral(" ORDER BY LfdNr ASC")},
    };
    for (const Fall& f : faelle) {
        // Built anew for each case, so no condition carries over from the one before.
        MaskenJournalTeile t;
        t.beginn = f.beginn;
        t.ende = f.ende;
        t.direktverbindung = f.direkt;
        t.suchbedingung = QString::fromUtf8(f.such);
        t.filterbedingung = QString::fromUtf8(f.filter);
        t.sortierfeld = QString::fromUtf8(f.feld);
        t.sortierrichtung = QString::fromUtf8(f.richtung);
        EXPECT_EQ(MaskenJournalSql(t, Felder), f.erwartet) << f.feld << " " << f.richtung;
    }
}

TEST(MaskenJournal, RegistrierterAusdruckSortiert) {
    // An expression is no field name, so it sorts only when the caller passes the identical text
    // in the fourth argument.
    EXPECT_EQ(MaskenSortierung(QStringLiteral("IIf(EA, -Brutto, Brutto)"), QStringLiteral("DESC"), Felder,
                               {QStringLiteral("IIf(EA, -Brutto, Brutto)")}),
              QStringLiteral(" ORDER BY IIf(EA, -Brutto, Brutto) DESC"));
    // The same expression without that registration loses its DESC too: the fallback is LfdNr ASC,
    // not LfdNr DESC.
    EXPECT_EQ(MaskenSortierung(QStringLiteral("IIf(EA, -Brutto, Brutto)"), QStringLiteral("DESC"), Felder),
              QStringLiteral(" ORDER BY LfdNr ASC"));
}

TEST_F(MaskenTest, OeffnetAufDemZeitraum) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(buchen("1000", "4900", true, "20", D(2024, 3, 7)));
    ASSERT_TRUE(buchen("1000", "4400", false, "30", D(2024, 3, 9)));
    struct Fall {
        int16_t zeitraum;
        long erwarteteZeilen;
        long ersteLfdNr;
    };
    // Period 0 is the whole year, 1 to 12 a month. March holds the bookings of the 7th and 9th, so
    // two rows starting at LfdNr 2; February has none, and the current number is then 0.
    for (const Fall& f : {Fall{0, 3, 1}, Fall{1, 1, 1}, Fall{3, 2, 2}, Fall{2, 0, 0}}) {
        ASSERT_TRUE(oeffnen(f.zeitraum));
        EXPECT_EQ(zeilen(), f.erwarteteZeilen) << f.zeitraum;
        EXPECT_EQ(aktuelleLfdNr(), f.ersteLfdNr) << f.zeitraum;
        EXPECT_TRUE(fenster->JournalSqlText.startsWith(QStringLiteral("SELECT * FROM Journal WHERE (Belegdatum BETWEEN ")));
        EXPECT_TRUE(fenster->JournalSqlText.endsWith(QStringLiteral(" ORDER BY LfdNr ASC")));
        schliessen();
    }
    // A stored free range opens on the year, a negative value on today's month.
    ASSERT_TRUE(oeffnen(17));
    EXPECT_EQ(fenster->MaskenZeitraum, 0);
    schliessen();
    ASSERT_TRUE(oeffnen(-1));
    // Taken from the clock, because the month expected depends on the day of the run.
    EXPECT_EQ(fenster->MaskenZeitraum, vb::Month(vb::Date()));
}

TEST_F(MaskenTest, DatenZeigtDieBuchungOderDieErste) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(buchen("1000", "4400", false, "20", D(2024, 1, 6)));
    ASSERT_TRUE(buchen("1000", "4400", false, "30", D(2024, 2, 6)));
    // The second argument is the LfdNr to stand on; booking 2 lies in January, so it is shown
    // instead of the first row.
    ASSERT_TRUE(oeffnen(1, 2));
    EXPECT_EQ(aktuelleLfdNr(), 2);
    schliessen();
    // A booking of another period: the first one of the period shows.
    ASSERT_TRUE(oeffnen(1, 3));
    EXPECT_EQ(aktuelleLfdNr(), 1);
    schliessen();
    // 0 asks for no particular booking.
    ASSERT_TRUE(oeffnen(1, 0));
    EXPECT_EQ(aktuelleLfdNr(), 1);
}

TEST_F(MaskenTest, OhneRechtNullWirdNichtsGeoeffnet) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    m.BenutzerverwaltungAktiv = true;
    m.AktuellerBenutzer.Rechte.fill(false);
    auto* f = new Buchungsmaske();
    // The refused mask may delete itself while events run. The QPointer turns null then, so the
    // checks below never touch a dead window.
    QPointer<Buchungsmaske> p = f;
    f->Daten(0);
    bereich = std::make_unique<QMdiArea>();
    bereich->show();
    f->Zeigen(bereich.get());
    QApplication::processEvents();
    if (p) {
        EXPECT_FALSE(p->RechtErteilt);
        EXPECT_FALSE(p->Data1->Recordset().istOffen());
        EXPECT_TRUE(p->JournalSqlText.isEmpty());
    }
    // Must hold before back() is called, which is undefined on an empty list.
    ASSERT_FALSE(anzeige.meldungen.empty());
    EXPECT_TRUE(anzeige.meldungen.back().text.startsWith(QStringLiteral("Diese Aktion ist über die Benutzerverwaltung")));
    // Carries out a pending deleteLater() now. Only a mask that is still alive afterwards is
    // deleted by hand, so it is never freed twice.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (p) delete p.data();
}

TEST_F(MaskenTest, FehlerhafteAbfrageBleibtImZeitraum) {
    ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
    ASSERT_TRUE(buchen("1000", "4400", false, "20", D(2024, 2, 6)));
    ASSERT_TRUE(oeffnen(1));
    // Drops what came up earlier, so that the count of one below belongs to JournalLaden alone.
    anzeige.meldungen.clear();
    // The journal has no such field, so the query fails when it is opened, not when its text is
    // built.
    fenster->Suchbedingung = QStringLiteral("(GibtEsNicht = 1)");
    fenster->JournalLaden();
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(QStringLiteral("Fehler bei der Datenermittlung!\r\rFehler: ")));
    // Only January's booking, not the whole journal.
    EXPECT_EQ(zeilen(), 1);
    // The failing search condition is gone from the stored text, while the period and the sort
    // remain.
    EXPECT_EQ(fenster->JournalSqlText,
              QStringLiteral("SELECT * FROM Journal WHERE (Belegdatum BETWEEN #01-01-2024# AND #01-31-2024#) ORDER BY LfdNr ASC"));
}
