// The plan-figures window, the budget value dialog and the global change of
// plan figures, on a client with expense and revenue accounts.

#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include "StammUmgebung.h"
#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "masterdata/Budgetwerte.h"
#include "masterdata/Planzahlen.h"
#include "masterdata/PlanzahlenDaten.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/Kontenwerte.h"

namespace {

using vb::Currency;
using vb::Variant;

// Shortens the expected amounts in the tests.
Currency eur(double d) { return Currency::ausDouble(d); }

// Fills the client with a small set of accounts and year rows and offers helpers to read
// Kontenwerte directly, so that a test can compare what the window shows with what was stored.
class PlanTest : public StammTest {
protected:
    void SetUp() override {
        StammTest::SetUp();
        // 4100 plans 2025 by months, 4200 only its year, 8400 has no rows,
        // 1000 is a balance account the window leaves out.
        for (const char* k : {"'1000', 'Kasse', 'B'", "'4100', 'Miete', 'A'", "'4200', 'Strom', 'A'",
                              "'8400', 'Erlöse', 'E'"})
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES (%1)").arg(QString::fromUtf8(k)));
        // Twelve months of 100 make up the annual 1200, so sum and annual value agree at the
        // start.
        zeile(QStringLiteral("4100"), 2025, QStringLiteral("1200"), 100, 12);
        // January has 300 Soll and 50 Haben, which gives an actual value of 250 for 2024.
        zeile(QStringLiteral("4100"), 2024, QStringLiteral("1000"), 0, 0, 300, 50);
        zeile(QStringLiteral("4200"), 2025, QStringLiteral("500"), 0, 0);
        // With 70 Haben and no Soll the actual value is negative, -70.
        zeile(QStringLiteral("4200"), 2024, QStringLiteral("800"), 0, 0, 0, 70);
    }

    // A Kontenwerte row: Budget, the first `monate` month budgets set to
    // `monat`, Soll and Haben of January.
    void zeile(const QString& konto, int jahr, const QString& budget, double monat, int monate, double soll = 0,
               double haben = 0) {
        // Columns and values grow side by side, so each month added to one must be added to the
        // other. Months beyond monate are not named in the INSERT and stay Null, which the tests
        // tell apart from 0.
        QString spalten = QStringLiteral("KontoNr, Buchungsjahr, Budget, Monat01Soll, Monat01Haben");
        QString werte = QStringLiteral("'%1', %2, %3, %4, %5").arg(konto).arg(jahr).arg(budget).arg(soll).arg(haben);
        for (int m = 1; m <= monate; ++m) {
            // Pads the month to two digits, so month 5 becomes BudgetMonat05.
            spalten += QStringLiteral(", BudgetMonat%1").arg(m, 2, 10, QChar(u'0'));
            werte += QStringLiteral(", %1").arg(monat);
        }
        sql(QStringLiteral("INSERT INTO Kontenwerte (%1) VALUES (%2)").arg(spalten, werte));
    }

    // Returns the raw value so that Null stays visible; the text "<keine Zeile>" marks a year
    // without a row.
    Variant feld(const QString& konto, int jahr, const QString& name) {
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT %1 FROM Kontenwerte WHERE KontoNr = '%2' AND Buchungsjahr = %3")
                .arg(name, konto)
                .arg(jahr),
            dao::dbOpenSnapshot);
        return rs.Eof() ? Variant(QStringLiteral("<keine Zeile>")) : rs.Wert(name);
    }
    // Counts Null as 0. Where the difference between Null and 0 matters, the tests use feld
    // instead.
    Currency betrag(const QString& konto, int jahr, const QString& name) {
        const Variant v = feld(konto, jahr, name);
        return v.istNull() ? Currency() : vb::CCur(v);
    }

    // The window loaded and activated; the test body runs while it is shown
    // modally, then it closes.
    template <class F>
    void imFenster(F&& tun, int vergleichsjahre = 1) {
        // Written before the window is built, because the window takes its number of comparison
        // years from this setting.
        EinstellungSchreiben(QStringLiteral("PlanzahlenVergleichsjahre"), QString::number(vergleichsjahre));
        Planzahlen f;
        f.resize(1000, 600);
        // 2024 is the booking year; planning starts one year later, in 2025.
        f.Daten(QApplication::font(), 2024);
        // Queued before ZeigenModal blocks. The close after tun ends the modal loop; a failed
        // ASSERT inside tun returns to this lambda, so the window closes then too.
        QTimer::singleShot(0, &f, [&] {
            tun(f);
            f.close();
        });
        f.ZeigenModal();
    }
    // Finds an account's row in the window's table. The result is -1 for an account that is not
    // listed, such as 1000.
    static long zeileVon(const Planzahlen& f, const QString& konto) {
        for (long z = 0; z < f.PlanTabelle.Count(1); ++z)
            if (vb::CStr(f.PlanTabelle.Value(z, 0)) == konto) return z;
        return -1;
    }
};

// The grid has two fixed columns, account and name, and then a plan and an actual column per year.
// With n comparison years that makes 4 + 2n columns: 4 for none, 8 for two. The table behind it
// has one column more, which holds the plan of the year before the last one shown.
TEST_F(PlanTest, GridHaeltPlanUndIstJeJahrUndDasVorjahrInSpalteVier) {
    imFenster(
        [&](Planzahlen& f) {
            ASSERT_EQ(f.PlanTabelle.Count(1), 3);  // 4100, 4200, 8400
            EXPECT_EQ(f.Startjahr, 2025);
            EXPECT_EQ(f.TDBGrid1->Columns().Count(), 4);
            EXPECT_EQ(f.PlanTabelle.Count(2), 5);
            EXPECT_EQ(f.TDBGrid1->Columns(2).Caption(), QStringLiteral("Planwert \r\n2025"));
            const long z = zeileVon(f, QStringLiteral("4100"));
            EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(z, 2)), eur(1200));
            EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(z, 4)), eur(1000));  // the year before, not shown
            EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(zeileVon(f, QStringLiteral("4200")), 3)), eur(0));
            // No rows at all: plan and actual 0.
            EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(zeileVon(f, QStringLiteral("8400")), 2)), eur(0));

            // Changing the field rebuilds the columns at once. The accounts keep their rows, so z
            // is still valid below.
            f.TDBNumber1->setValue(Variant(2.0));
            EXPECT_EQ(f.TDBGrid1->Columns().Count(), 8);
            EXPECT_EQ(f.PlanTabelle.Count(2), 9);
            // Columns 2 and 3 belong to 2025, 4 and 5 to 2024, 6 and 7 to 2023.
            EXPECT_EQ(f.TDBGrid1->Columns(5).Caption(), QStringLiteral("Ist-Wert \r\n2024"));
            EXPECT_EQ(f.TDBGrid1->Columns(6).Caption(), QStringLiteral("Planwert \r\n2023"));
            // Soll minus Haben of the months, without the opening balance.
            EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(z, 5)), eur(250));
            EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(zeileVon(f, QStringLiteral("4200")), 5)), eur(-70));
            // Actual values come from the postings and cannot be typed over; a plan cell has a
            // button.
            EXPECT_TRUE(f.TDBGrid1->Columns(5).Locked());
            EXPECT_TRUE(f.TDBGrid1->Columns(4).Button());
        },
        0);
}

TEST_F(PlanTest, ZelleingabenSchreibenJahresbudget) {
    // One entry typed into the 2025 plan column and the budget expected in the database
    // afterwards. With gespeichert false the cell must also show its old amount again.
    struct Fall {
        const char* konto;
        const char* eingabe;
        bool gespeichert;
        Variant budget;  // Null: stored as Null
    };
    // The comma is the decimal sign and amounts are rounded to cents, so "7,456" is stored as
    // 7.46. An emptied cell stores Null and not 0, and text that is no number is refused.
    const Fall faelle[] = {
        {"4200", "abc", false, Variant(eur(500))},
        {"4200", "7,456", true, Variant(eur(7.46))},
        {"4100", "", true, Variant::Null()},
        {"8400", "250", true, Variant(eur(250))},  // no row: created
    };
    imFenster([&](Planzahlen& f) {
        for (const Fall& fall : faelle) {
            SCOPED_TRACE(fall.eingabe);
            const QString konto = QString::fromUtf8(fall.konto);
            const long z = zeileVon(f, konto);
            // Kept from before the entry, to compare with the cell after a refused one.
            const Variant vorher = f.PlanTabelle.Value(z, 2);
            f.TDBGrid1->setAktuelleZeile(z);
            f.TDBGrid1->setCol(2);
            // Puts the text into the cell as if typed; Update then completes the row and triggers
            // the writing.
            f.TDBGrid1->zellwertSetzen(z, 2, Variant(QString::fromUtf8(fall.eingabe)));
            f.TDBGrid1->Update();
            const Variant b = feld(konto, 2025, QStringLiteral("Budget"));
            if (fall.budget.istNull()) {
                EXPECT_TRUE(b.istNull());
            } else {
                EXPECT_EQ(vb::CCur(b), vb::CCur(fall.budget));
            }
            if (!fall.gespeichert) {
                EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(z, 2)), planzahlen::Zellbetrag(vorher));
            }
        }
        // The annual value typed over month values leaves the months.
        EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("BudgetMonat05")), eur(100));
    });
}

TEST_F(PlanTest, StartjahrUndBetragsfelderUndEinstellungen) {
    imFenster([&](Planzahlen& f) {
        // Moving the start year shifts the compared years with it: column 2 becomes 2030 and
        // column 4 becomes 2029.
        f.TDBNumber2->setValue(Variant(2030.0));
        EXPECT_EQ(f.Startjahr, 2030);
        EXPECT_EQ(f.TDBGrid1->Columns(2).Caption(), QStringLiteral("Planwert \r\n2030"));
        EXPECT_EQ(f.TDBGrid1->Columns(4).Caption(), QStringLiteral("Planwert \r\n2029"));
        EXPECT_EQ(f.SSDBOptSet1Beschriftung->text(), QStringLiteral("Globales Ändern für: 2030"));

        // Percentage and fixed amount exclude each other. Entering 5 in the first field sets the
        // 100 in the second to 0, and entering 20 in the second clears the 5.
        f.TDBNumber3[1]->setValue(Variant(100.0));
        f.TDBNumber3[0]->setValue(Variant(5.0));
        EXPECT_EQ(f.TDBNumber3[1]->ValueDouble(), 0);
        f.TDBNumber3[1]->setValue(Variant(20.0));
        EXPECT_EQ(f.TDBNumber3[0]->ValueDouble(), 0);

        // Neither value is saved explicitly here. The settings are read after the window has
        // closed, which must have stored them.
        f.TDBNumber1->setValue(Variant(3.0));
        f.VorhandeneWerte->setValue(1);
    });
    EXPECT_EQ(EinstellungLesen(QStringLiteral("PlanzahlenVergleichsjahre")), QStringLiteral("3"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("PlanzahlenVorhandeneWerte")), QStringLiteral("1"));
    // Built by hand because imFenster would first overwrite the stored number of comparison years
    // with its own argument.
    Planzahlen f;
    f.Daten(QApplication::font(), 2024);
    QTimer::singleShot(0, &f, [&] {
        EXPECT_EQ(f.TDBNumber1->ValueDouble(), 3);
        EXPECT_EQ(f.VorhandeneWerte->Value(), 1);
        EXPECT_EQ(f.Startjahr, 2025);  // always the year after the booking year
        f.close();
    });
    f.ZeigenModal();
}

// Whenever the layout has arranged the check box, its check square is half
// the box's height, also after the window changed its size.
TEST_F(PlanTest, KontrollquadratHalbSoHochWieDasKaestchen) {
    imFenster([&](Planzahlen& f) {
        for (const QSize groesse : {QSize(1000, 600), QSize(700, 400), QSize(1400, 900)}) {
            f.resize(groesse);
            QFont schrift = f.VorhandeneWerte->font();
            // The font grows with the window, 15 points at a height of 600 and 22.5 at 900, so the
            // check box gets a different height each time.
            schrift.setPointSizeF(groesse.height() / 40.0);
            f.VorhandeneWerte->setFont(schrift);
            // The layout is done in the event loop; before that the box would still have its old
            // height.
            QApplication::processEvents();
            QStyleOptionButton opt;
            opt.initFrom(f.VorhandeneWerte);
            const QRect quadrat = f.VorhandeneWerte->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, f.VorhandeneWerte);
            // Half the height, but at least 6 pixels. In the default rounding mode nearbyint takes
            // ties to the even number, so a height of 25 gives 12 and not 13.
            const int erwartet = std::max(6, int(std::nearbyint(f.VorhandeneWerte->height() / 2.0)));
            EXPECT_EQ(quadrat.height(), erwartet) << groesse.width();
            EXPECT_EQ(quadrat.width(), erwartet) << groesse.width();
        }
    });
}

TEST_F(PlanTest, BildZeigtGelbeIstWerte) {
    imFenster([&](Planzahlen& f) {
        QApplication::processEvents();
        const QImage bild = f.grab().toImage();
        // The picture goes to the build folder on each run. The copy in the documentation is
        // replaced only when the environment variable is set, so a normal run leaves the source
        // tree alone.
        EXPECT_TRUE(bild.save(QStringLiteral(TALDRIN_BINARY_DIR "/planzahlen.png")));
        if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
            bild.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/planzahlen.png"));
        // The locked actual-value columns are drawn yellow.
        const QRect r(f.TDBGrid1->mapTo(&f, QPoint(0, 0)), f.TDBGrid1->size());
        // Samples every second pixel in both directions, about a quarter of the area. More than 50
        // hits therefore stand for roughly 200 yellow pixels, too many for a stray line.
        int gelb = 0;
        for (int y = r.top(); y < r.bottom(); y += 2)
            for (int x = r.left(); x < r.right(); x += 2)
                if (bild.pixelColor(x, y) == QColor(255, 255, 0)) ++gelb;
        EXPECT_GT(gelb, 50);
    });
}

// Account number and name stand in a fixed left split a third of the
// grid wide; the year columns scroll beside them, on the same rows.
TEST_F(PlanTest, KontoUndBezeichnungBleibenLinksStehen) {
    // Runs with four comparison years: twelve columns, enough to make the year part scroll.
    imFenster(
        [&](Planzahlen& f) {
            QApplication::processEvents();
            ui::GridAnsicht* links = f.TDBGrid1->linkeAnsicht();
            ui::GridAnsicht* jahre = f.TDBGrid1->ansicht();
            ASSERT_NE(links, nullptr);
            EXPECT_EQ(f.TDBGrid1->Splits()(0).Caption, QStringLiteral("Allgemeine Angaben"));
            EXPECT_EQ(f.TDBGrid1->Splits()(1).Caption, QStringLiteral("Kontenjahreswerte"));
            // A third for the left part means the right one is twice as wide, for example 300
            // beside 600. Two pixels of tolerance allow for rounding.
            EXPECT_NEAR(links->width() * 2, jahre->width(), 2);
            // Both views know all columns and each hides the other's, so column numbers mean the
            // same on either side.
            for (int c = 0; c < f.TDBGrid1->Columns().Count(); ++c) {
                EXPECT_EQ(links->isColumnHidden(c), c >= 2) << c;
                EXPECT_EQ(jahre->isColumnHidden(c), c < 2) << c;
            }
            const QRect linkerTeil(links->mapTo(&f, QPoint(0, 0)), links->size());
            // Taken before scrolling, as the reference for the left part.
            const QImage vorher = f.grab().toImage();
            jahre->horizontalScrollBar()->setValue(jahre->horizontalScrollBar()->maximum());
            QApplication::processEvents();
            // The first year column has left the right view's edge, which proves that it really
            // scrolled.
            EXPECT_GT(jahre->columnAt(0), 2);
            EXPECT_EQ(links->columnAt(0), 0);
            // Compares the left part pixel by pixel, so any shift or repaint with other content
            // would show.
            EXPECT_EQ(f.grab().toImage().copy(linkerTeil), vorher.copy(linkerTeil));

            // One current row for both; a plan cell still edits and writes.
            const long z = zeileVon(f, QStringLiteral("4200"));
            f.TDBGrid1->setAktuelleZeile(z);
            f.TDBGrid1->setCol(2);
            // The row was set on the grid and must arrive in the left view as well.
            EXPECT_EQ(links->currentIndex().row(), z);
            EXPECT_EQ(f.TDBGrid1->Columns(1).Text(), QStringLiteral("Strom"));
            f.TDBGrid1->zellwertSetzen(z, 2, Variant(QStringLiteral("640")));
            f.TDBGrid1->Update();
            EXPECT_EQ(betrag(QStringLiteral("4200"), 2025, QStringLiteral("Budget")), eur(640));
            // Printing keeps every column.
            EXPECT_TRUE(f.TDBGrid1->Columns(0).Visible());
        },
        4);
}

// --- budget value dialog

TEST_F(PlanTest, BudgetdialogAbbruchFlaggeUndRueckwerte) {
    // The three ways out of the dialog: the cancel button, closing the frame, and the save button.
    enum Weg { Abbruch, Rahmen, Speichern };
    for (Weg weg : {Abbruch, Rahmen, Speichern}) {
        SCOPED_TRACE(int(weg));
        Budgetwerte d;
        // The annual value passed in, 999, differs on purpose from the stored months, which add up
        // to 1200. That shows which of the two the dialog displays at first.
        d.Daten(QApplication::font(), QStringLiteral("4100"), QStringLiteral("Miete"), eur(999), 2025);
        QTimer::singleShot(0, &d, [&] {
            EXPECT_EQ(d.TDBNumber1[0]->ValueDouble(), 999);  // as passed in, not the sum
            EXPECT_EQ(d.TDBNumber1[3]->ValueDouble(), 100);
            // Changing a month replaces the annual value with the sum of the months: 1200 - 100 +
            // 160 = 1260.
            d.TDBNumber1[3]->setValue(Variant(160.0));
            EXPECT_EQ(d.TDBNumber1[0]->ValueDouble(), 1260);
            d.TDBNumber1[4]->setValue(Variant::Null());  // emptied
            // An annual value typed last stands, even though it does not match the months.
            d.TDBNumber1[0]->setValue(Variant(5000.0));  // typed after the last month
            // Setting the button's value acts like a click and ends the dialog.
            if (weg == Abbruch) d.Command1[0]->setValue(true);
            if (weg == Rahmen) d.close();
            if (weg == Speichern) d.Command1[1]->setValue(true);
        });
        d.ZeigenModal();
        std::array<Currency, 13> w{};
        // Index 0 is the annual value, 1 to 12 are the months. April is filled in beforehand to
        // show that Rückwerte skips an emptied month and does not write 0.
        w[4] = eur(7);
        bool abbruch = false;
        // The values are handed over after a cancel too, so a caller has to look at abbruch before
        // using them.
        d.Rückwerte(w, abbruch);
        EXPECT_EQ(abbruch, weg != Speichern);
        EXPECT_EQ(w[0], eur(5000));
        EXPECT_EQ(w[3], eur(160));
        EXPECT_EQ(w[4], eur(7));  // left unchanged
    }
}

TEST_F(PlanTest, BudgetdialogAusDemGridSpeichertMonateUndNullen) {
    imFenster([&](Planzahlen& f) {
        const long z = zeileVon(f, QStringLiteral("4100"));
        f.TDBGrid1->setAktuelleZeile(z);
        f.TDBGrid1->setCol(2);
        // BudgetwerteBearbeiten opens a modal dialog and returns when that ends, so the input is
        // queued first. The dialog is found as the active modal widget, on top of the plan window.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Budgetwerte*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->TDBNumber1[1]->setValue(Variant(0.0));
            d->TDBNumber1[2]->setValue(Variant(250.0));
            d->Command1[1]->setValue(true);
        });
        f.BudgetwerteBearbeiten();
        // A month entered as 0 is stored as Null.
        EXPECT_TRUE(feld(QStringLiteral("4100"), 2025, QStringLiteral("BudgetMonat01")).istNull());
        EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("BudgetMonat02")), eur(250));
        // The sum of the months: 0 for January, 250 for February and ten times 100, which is 1250.
        EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("Budget")), eur(1250));
        EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(z, 2)), eur(1250));
    });
}

// --- global change

struct GlobalFall {
    // One global change to account 4100: the rows before it, the order to carry out and the values
    // expected after it.
    const char* name;
    planzahlen::Globalauftrag auftrag;
    // The start year's row before: Budget (empty text: none), monthly value, months set.
    const char* budget;
    double monat;
    int monate;
    const char* vorjahrBudget;  // the year before (empty: no row)
    double vorjahrMonat;
    int vorjahrMonate;
    // As with the months, -1 means Null here, so no case can expect an amount of -1.
    double erwartetBudget;
    double erwartetMonat1;  // -1: Null
    double erwartetMonat12;
};

// Calls the global change directly on a table, mostly without a window.
class GlobalTest : public PlanTest {
protected:
    // Does the same as zeileVon for a table that belongs to no window.
    static long tabellenzeile(const ui::TabellenArray& t, const QString& konto) {
        for (long z = 0; z < t.Count(1); ++z)
            if (vb::CStr(t.Value(z, 0)) == konto) return z;
        return -1;
    }
};

TEST_F(GlobalTest, OperationJeKontoform) {
    using planzahlen::Globalauftrag;
    // Builds an order from its kind, percentage, fixed amount and the switch to keep existing
    // values. In the cases below, kind 0 deletes, 1 raises, 2 lowers and 3 takes over the year
    // before.
    auto auftrag = [](int art, double p, double a, bool vorhanden = false) {
        Globalauftrag g;
        g.art = art;
        g.prozent = p;
        g.betrag = eur(a);
        g.vorhandeneWerte = vorhanden;
        return g;
    };
    // A fixed amount is spread over the months that are set: 120 over six is 20 each, 200 to 220.
    // For 100 over three, each gets 33.33 and the last takes the remainder, so 133.33 + 133.33 +
    // 133.34 = 400. A reduction of 150 % may go below zero: 1000 - 1500 = -500. A transfer takes
    // the months the year before has and keeps the others, 6 * 75 + 6 * 40 = 690, and that sum,
    // not the old 900, becomes the budget.
    const GlobalFall faelle[] = {
        {"10 % auf 12 Monate", auftrag(1, 10, 0), "1200", 100, 12, "", 0, 0, 1320, 110, 110},
        {"+120 auf 6 Monate", auftrag(1, 0, 120), "1200", 200, 6, "", 0, 0, 1320, 220, -1},
        {"+100 auf 3 Monate, Rest im letzten", auftrag(1, 0, 100), "300", 100, 3, "", 0, 0, 400, 133.33, -1},
        {"10 % ohne Monate", auftrag(1, 10, 0), "1000", 0, 0, "", 0, 0, 1100, -1, -1},
        {"-150 %", auftrag(2, 150, 0), "1000", 0, 0, "", 0, 0, -500, -1, -1},
        {"-60 auf 6 Monate", auftrag(2, 0, 60), "1200", 200, 6, "", 0, 0, 1140, 190, -1},
        {"Löschen mit Monaten", auftrag(0, 0, 0), "1200", 100, 12, "", 0, 0, -1, -1, -1},
        {"Löschen: Jahr 0, Monate gesetzt", auftrag(0, 0, 0), "0", 100, 2, "", 0, 0, -1, -1, -1},
        {"Übertrag ohne Vorjahresmonate", auftrag(3, 0, 0), "500", 40, 12, "900", 0, 0, 900, 40, 40},
        {"Übertrag mit Vorjahresmonaten", auftrag(3, 0, 0), "500", 40, 12, "900", 75, 6, 6 * 75 + 6 * 40, 75, 40},
        {"Übertrag, vorhandene Werte bleiben", auftrag(3, 0, 0, true), "500", 0, 0, "900", 0, 0, 500, -1, -1},
        {"Übertrag in leeres Jahr mit vorhandenen Werten", auftrag(3, 0, 0, true), "", 0, 0, "900", 0, 0, 900, -1, -1},
    };
    for (const GlobalFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Removes the rows from SetUp and from the case before, so that only this case's rows
        // count.
        sql(QStringLiteral("DELETE FROM Kontenwerte"));
        // An empty text means that the year gets no row at all, which is not the same as a budget
        // of 0.
        if (*fall.budget) zeile(QStringLiteral("4100"), 2025, QString::fromUtf8(fall.budget), fall.monat, fall.monate);
        if (*fall.vorjahrBudget)
            zeile(QStringLiteral("4100"), 2024, QString::fromUtf8(fall.vorjahrBudget), fall.vorjahrMonat,
                  fall.vorjahrMonate);
        ui::TabellenArray t;
        // The accounts come first, then the figures for 2025 without comparison years; the global
        // change works on this filled table.
        planzahlen::KontenLaden(t);
        planzahlen::TabelleFuellen(t, 2025, 0);
        ASSERT_NO_THROW(planzahlen::GlobalAendern(t, 2025, fall.auftrag));
        auto pruefen = [&](const QString& name, double erwartet) {
            const Variant v = feld(QStringLiteral("4100"), 2025, name);
            if (erwartet == -1) {
                EXPECT_TRUE(v.istNull()) << name.toStdString();
            } else {
                EXPECT_EQ(vb::CCur(v), eur(erwartet)) << name.toStdString();
            }
        };
        if (fall.erwartetBudget == -1) {
            EXPECT_TRUE(feld(QStringLiteral("4100"), 2025, QStringLiteral("Budget")).istNull());
        } else {
            EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("Budget")), eur(fall.erwartetBudget));
            // The table in memory must follow the database, because the window shows it without
            // reading again.
            EXPECT_EQ(planzahlen::Zellbetrag(t.Value(tabellenzeile(t, QStringLiteral("4100")), 2)), eur(fall.erwartetBudget));
        }
        pruefen(QStringLiteral("BudgetMonat01"), fall.erwartetMonat1);
        pruefen(QStringLiteral("BudgetMonat12"), fall.erwartetMonat12);
    }
}

TEST_F(GlobalTest, FehlerInEinerZeileNimmtDenGanzenLaufZurueck) {
    // The third account's write fails.
    zeile(QStringLiteral("8400"), 2025, QStringLiteral("50"), 0, 0);
    // Two triggers, one for UPDATE and one for INSERT, so the write to 8400 fails whichever of the
    // two is used.
    db().SqliteAusfuehren(QByteArrayLiteral("CREATE TRIGGER kaputt BEFORE UPDATE ON Kontenwerte WHEN NEW.KontoNr = '8400' "
                                            "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    db().SqliteAusfuehren(QByteArrayLiteral("CREATE TRIGGER kaputt2 BEFORE INSERT ON Kontenwerte WHEN NEW.KontoNr = '8400' "
                                            "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    ui::TabellenArray t;
    planzahlen::KontenLaden(t);
    planzahlen::TabelleFuellen(t, 2025, 0);
    planzahlen::Globalauftrag a;
    a.art = planzahlen::Erhoehen;
    a.prozent = 10;
    EXPECT_THROW(planzahlen::GlobalAendern(t, 2025, a), vb::Fehler);
    // 4100 and 4200 come before 8400 and were already changed when the error struck. Without the
    // rollback they would stand at 1320 and 550, and January at 110.
    EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("Budget")), eur(1200));
    EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("BudgetMonat01")), eur(100));
    EXPECT_EQ(betrag(QStringLiteral("4200"), 2025, QStringLiteral("Budget")), eur(500));

    // The window reports it and shows the table again.
    imFenster([&](Planzahlen& f) {
        // The triggers are still in place, so the same change fails again, this time started from
        // the window.
        f.SSDBOptSet1->setValue(planzahlen::Erhoehen);
        f.TDBNumber3[0]->setValue(Variant(10.0));
        // Answers the confirmation, without which the change would not start.
        schirm->antworte(knopf::vbOK);
        f.GlobalesAendern();
        EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Fehler beim Speichern der Daten!")));
        // Back at 1200; the 1320 of the failed run must not remain on the screen.
        EXPECT_EQ(planzahlen::Zellbetrag(f.PlanTabelle.Value(zeileVon(f, QStringLiteral("4100")), 2)), eur(1200));
    });
}

TEST_F(GlobalTest, BestaetigungUndFehlenderBetrag) {
    imFenster([&](Planzahlen& f) {
        f.SSDBOptSet1->setValue(planzahlen::Loeschen);
        // Cancels the confirmation, so the budgets have to stay as they are.
        schirm->antworte(knopf::vbCancel);
        f.GlobalesAendern();
        // Must hold before back() is called, which is undefined on an empty container.
        ASSERT_FALSE(schirm->meldungen.empty());
        EXPECT_EQ(schirm->meldungen.back().text,
                  QStringLiteral("Bitte bestätigen Sie die folgende Aktion:\r\rLöschen aller vorhandenen "
                                 "Budgetwerte\rGeändert werden die Budgetwerte des Jahres: 2025"));
        EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("Budget")), eur(1200));

        // Both amount fields are still 0, so there is nothing to raise by. The window asks for an
        // amount and changes nothing.
        f.SSDBOptSet1->setValue(planzahlen::Erhoehen);
        f.GlobalesAendern();
        EXPECT_EQ(schirm->meldungen.back().text,
                  QStringLiteral("Bitte geben Sie entweder einen Prozentsatz oder\reinen Festwert zum Ändern an."));
        EXPECT_EQ(betrag(QStringLiteral("4100"), 2025, QStringLiteral("Budget")), eur(1200));
    });
}

}  // namespace
