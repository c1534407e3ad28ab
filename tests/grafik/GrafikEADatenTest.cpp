/*
 * Checks the figures behind the four charts of GrafikEA against bookings written to the test
 * database, by comparing the chart models as plain text. The fixture books accounts and month
 * values and opens one window; bauen() then sets period and switches, builds, and turns the charts
 * into text through modelltext(). One test asks GrafikEAWerteErmitteln() directly instead. The
 * order in VtChart1 is fixed: revenue, expense, result, split by months. A changed booking shifts
 * the expected texts of several tests at once.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>

#include "GrafikUmgebung.h"
#include "reports/GrafikEA.h"
#include "reports/GrafikEADaten.h"

namespace {

// Revenue, expense, VAT and a cash account of 2024 and 2023; opening
// balances that must never count as revenue or expense.
class EADaten : public GrafikTest {
protected:
    // Created in SetUp and not as a plain member, because a QWidget needs the application object
    // and the base SetUp calls testApp() first.
    std::unique_ptr<QMdiArea> bereichHalter;
    QMdiArea& bereich() { return *bereichHalter; }
    GrafikEA* fenster = nullptr;

    void SetUp() override {
        GrafikTest::SetUp();
        konto(U("1000"), "B", "Kasse");
        konto(U("1576"), "V", "Vorsteuer 19 %");
        konto(U("1776"), "M", "Umsatzsteuer 19 %");
        konto(U("4100"), "A", "Miete");
        konto(U("4200"), "A", "Porto");
        konto(U("4300"), "A", "Werbung");
        konto(U("8400"), "E", "Erlöse 19 %");
        konto(U("8500"), "E", "Provisionen");
        konto(U("8600"), "E", "Erlösschmälerung");
        // The pairs are debit, credit. Account 1000 is of kind B and turns up in none of the
        // expected charts.
        werte("1000", 2024, {{0, {"5000", nullptr}}, {1, {"1000", "400"}}});
        werte("1576", 2024, {{1, {"76", nullptr}}});
        werte("1776", 2024, {{1, {nullptr, "190"}}});
        werte("4100", 2024, {{0, {"9999", nullptr}}, {1, {"400", nullptr}}, {4, {"400", nullptr}}, {5, {"400", nullptr}}});
        werte("4200", 2023, {{1, {"70", nullptr}}});
        werte("4300", 2024, {{2, {"120", nullptr}}});
        // Revenue is credit minus debit: 1000 + 500 - 50 = 1450 for 2024, with March lowering the
        // sum.
        werte("8400", 2024, {{0, {nullptr, "99999"}}, {1, {nullptr, "1000"}}, {2, {nullptr, "500"}}, {3, {"50", nullptr}}});
        werte("8400", 2023, {{1, {nullptr, "800"}}});
        werte("8500", 2024, {{3, {nullptr, "300"}}});
        // 50 - 200 = -150, so a revenue account can run negative and lower the total, in January
        // to 1000 - 150 = 850.
        werte("8600", 2024, {{1, {"200", "50"}}});
        bereichHalter = std::make_unique<QMdiArea>();
        bereich().resize(1200, 800);
        fenster = new GrafikEA;
        fenster->Zeigen(&bereich());
    }
    // The window goes while its area still stands and before the base class puts back services,
    // options and program folder.
    void TearDown() override {
        delete fenster;
        GrafikTest::TearDown();
    }
    // Sets all three inputs on each call, so nothing carries over from the case before. Labels are
    // switched on because modelltext() needs them to name the amounts. The build is called by
    // hand, since setCurrentIndex() does not send the activated signal.
    QStringList bauen(int zeitraum, bool ust, bool vorjahr) {
        fenster->Combo1[0]->setCurrentIndex(zeitraum);
        fenster->SchalterUSt->setValue(ust ? 1 : 0);
        fenster->SchalterVorjahr->setValue(vorjahr ? 1 : 0);
        fenster->SchalterLabel->setValue(1);
        fenster->GrafikAufbauen();
        QStringList r;
        for (ui::Diagramm* d : fenster->VtChart1) r << modelltext(*d);
        return r;
    }
};

// Neither year has bookings after June, so this tail ends every row of the month chart.
const QString monateOhneWert = U(" Jul=0.00 Aug=0.00 Sep=0.00 Okt=0.00 Nov=0.00 Dez=0.00");

TEST_F(EADaten, VierGrafikenJeFall) {
    // zeitraum is the index in the period combo: 0 the year, 1 to 12 the months, 13 to 16 the
    // quarters, hence 14 for April to June. soll follows the order of VtChart1.
    struct Fall {
        const char* name;
        int zeitraum;
        bool ust, vorjahr;
        QStringList soll;
    };
    // The month chart covers the whole year whatever the period is. With the VAT accounts January
    // gives 1000 - 150 + 190 = 1040 revenue less 400 + 76 = 476 expense, so 564 in place of 450.
    const Fall faelle[] = {
        // 8500 is booked in March only: no column in January, but in the months
        {"Januar, ein Erlöskonto negativ", 1, false, false,
         {U("Erlös Januar 2024\nJanuar 2024: Erlöse 19 %=1000.00 Erlösschmälerung=-150.00"),
          U("Aufwand Januar 2024\nJanuar 2024: Miete=400.00"),
          U("Ergebnis Januar 2024\nJanuar 2024: Erlös=850.00 Aufwand=400.00 Ergebnis=450.00"),
          U("Jahresaufteilung 2024\n2024: Jan=450.00 Feb=380.00 Mär=250.00 Apr=-400.00 Mai=-400.00 Jun=0.00") +
              monateOhneWert}},
        {"Jahr mit USt-Konten", 0, true, false,
         {U("Erlös Jahr 2024\nJahr 2024: Umsatzsteuer 19 %=190.00 Erlöse 19 %=1450.00 Provisionen=300.00 "
            "Erlösschmälerung=-150.00"),
          U("Aufwand Jahr 2024\nJahr 2024: Vorsteuer 19 %=76.00 Miete=1200.00 Werbung=120.00"),
          U("Ergebnis Jahr 2024\nJahr 2024: Erlös=1790.00 Aufwand=1396.00 Ergebnis=394.00"),
          U("Jahresaufteilung 2024\n2024: Jan=564.00 Feb=380.00 Mär=250.00 Apr=-400.00 Mai=-400.00 Jun=0.00") +
              monateOhneWert}},
        // Porto has a value in 2023 only: its column shows 0 for 2024
        {"Jahr mit Vorjahr", 0, false, true,
         {U("Erlös Jahr 2024\nJahr 2024: Erlöse 19 %=1450.00 Provisionen=300.00 Erlösschmälerung=-150.00"
            "\nJahr 2023: Erlöse 19 %=800.00 Provisionen=0.00 Erlösschmälerung=0.00"),
          U("Aufwand Jahr 2024\nJahr 2024: Miete=1200.00 Porto=0.00 Werbung=120.00"
            "\nJahr 2023: Miete=0.00 Porto=70.00 Werbung=0.00"),
          U("Ergebnis Jahr 2024\nJahr 2024: Erlös=1600.00 Aufwand=1320.00 Ergebnis=280.00"
            "\nJahr 2023: Erlös=800.00 Aufwand=70.00 Ergebnis=730.00"),
          U("Jahresaufteilung 2024\n2024: Jan=450.00 Feb=380.00 Mär=250.00 Apr=-400.00 Mai=-400.00 Jun=0.00") +
              monateOhneWert + U("\n2023: Jan=730.00 Feb=0.00 Mär=0.00 Apr=0.00 Mai=0.00 Jun=0.00") + monateOhneWert}},
        // no revenue in April to June: no revenue column, revenue 0 in the overview
        {"2. Quartal", 14, false, false,
         {U("Erlös 2. Quartal 2024\n2. Quartal 2024:"), U("Aufwand 2. Quartal 2024\n2. Quartal 2024: Miete=800.00"),
          U("Ergebnis 2. Quartal 2024\n2. Quartal 2024: Erlös=0.00 Aufwand=800.00 Ergebnis=-800.00"),
          U("Jahresaufteilung 2024\n2024: Jan=450.00 Feb=380.00 Mär=250.00 Apr=-400.00 Mai=-400.00 Jun=0.00") +
              monateOhneWert}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const QStringList ist = bauen(f.zeitraum, f.ust, f.vorjahr);
        // value(i) yields an empty string past the end, so a missing chart fails the comparison
        // instead of reading out of range.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ist.value(i), f.soll.value(i)) << i;
        EXPECT_TRUE(anzeige.meldungen.empty());
    }
}

// A period of -1 falls back to months 1 to 12. With month 0 included, revenue would be 1600 +
// 99999 = 101599 and expense 1320 + 9999 = 11319.
TEST_F(EADaten, OhneZeitraumZaehltDasJahrNichtDieEroeffnung) {
    GrafikEAAuswahl a;
    a.Auswertungsjahr = 2024;
    a.Zeitraum = -1;
    const GrafikEAWerte w = GrafikEAWerteErmitteln(a);
    EXPECT_EQ(w.VonMonat, 1);
    EXPECT_EQ(w.BisMonat, 12);
    EXPECT_EQ(w.Periodentext, U("Jahr 2024"));
    EXPECT_EQ(w.Erloes, C("1600"));
    EXPECT_EQ(w.Aufwand, C("1320"));
}

// Chart 2 is the result chart and its third column the result, 1600 - 1320 = 280: the amount stays
// in the model while the labels are blank.
TEST_F(EADaten, OhneLabelBleibenBeschriftungenLeer) {
    fenster->SchalterLabel->setValue(0);
    fenster->GrafikAufbauen();
    const ui::Diagrammmodell& mo = fenster->VtChart1[2]->modell();
    EXPECT_EQ(mo.zeilenbeschriftung(1), QString());
    EXPECT_EQ(mo.spaltenbeschriftung(1), QString());
    EXPECT_EQ(mo.betrag(1, 3), 280.0);
    EXPECT_FALSE(mo.Legende);
}

TEST_F(EADaten, KaputteKontenGebenMeldungUndKeineWerte) {
    bauen(0, false, false);
    // Proves that there were columns before, so the empty charts further down show that old values
    // are cleared and not just missing from the start.
    ASSERT_GT(fenster->VtChart1[0]->modell().Spalten, 0);
    db().SqliteAusfuehren("ALTER TABLE Konten RENAME TO KontenAlt");
    const QStringList ist = bauen(0, false, false);
    // One message for the whole build, although four charts depend on the query; it ends with the
    // SQL text that failed, the one for the revenue accounts.
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    const QString text = anzeige.meldungen[0].text;
    EXPECT_TRUE(text.startsWith(GrafikwerteFehler + U("\rNr: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("\rBeschreibung: ")));
    EXPECT_TRUE(text.endsWith(U("\r\rSELECT KontoNr, Bezeichnung FROM Konten WHERE Kontoart IN('E') ORDER BY KontoNr")));
    // Titles and row labels survive the failure, only the columns are gone.
    EXPECT_EQ(ist, (QStringList{U("Erlös Jahr 2024\nJahr 2024:"), U("Aufwand Jahr 2024\nJahr 2024:"),
                                U("Ergebnis Jahr 2024\nJahr 2024:"), U("Jahresaufteilung 2024\n2024:")}));
    // the wait text went, the read locks were let go
    EXPECT_EQ(anzeige.hilfetexte.back(), QString());
}

}  // namespace
