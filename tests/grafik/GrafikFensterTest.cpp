/*
 * Drives the two chart windows, Grafik1 and GrafikEA, through opening, building, zooming, options,
 * printing, closing and their entry in the program's window registry. The fixture replaces the
 * services in GrafikdiensteAktuell() with lambdas that count calls, give prepared answers and
 * record what reaches the report output. Tests open a window with wertgrafik() or eagrafik(), send
 * it commands and end it with schliessen(), which also makes it write its settings. What one
 * window stores in the INI file is what the next one starts with, so the order of closing matters.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include "GrafikUmgebung.h"
#include "app/Einrichtung.h"
#include "app/Programmteile.h"
#include "core/Einstellungen.h"
#include "framework/Hauptfensterdienste.h"
#include "platform/report/Wert.h"
#include "reports/Grafik1.h"
#include "reports/GrafikAufruf.h"
#include "reports/GrafikEA.h"
#include "reports/ReportDaten.h"
#include "reports/ReportVariablen.h"

namespace {

// What the recording report output saw of one call.
struct Ausgabe {
    // Names of the report variables in the order they were passed, starting with index 1.
    QStringList namen;
    std::vector<QSize> bilder;  // device-independent sizes of the pictures
    // The date variable as text, empty if none was passed.
    QString datum;
    QString mandant;
};

// The lambdas set in SetUp capture this fixture, so they must not outlive it; the base TearDown
// puts the former services back.
class Grafikfenster : public GrafikTest {
protected:
    std::unique_ptr<QMdiArea> bereichHalter;
    QMdiArea& bereich() { return *bereichHalter; }
    int optionenAufrufe = 0;
    bool optionenBestaetigen = false;
    std::vector<bool> wiederholen;  // one per report choice
    int auswahlAufrufe = 0;
    std::vector<Ausgabe> ausgaben;
    std::function<void()> beimAusgeben;

    void SetUp() override {
        GrafikTest::SetUp();
        konto(U("8400"), "E", "Erlöse");
        werte("8400", 2024, {{1, {nullptr, "1000"}}});
        bereichHalter = std::make_unique<QMdiArea>();
        bereich().resize(1300, 900);
        bereich().show();
        // The area is shown and exposed before any window opens, because the tests depend on
        // subwindow activation. If this fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bereich()));
        Grafikdienste& d = GrafikdiensteAktuell();
        // On cancel the settings are left untouched. On confirm they get fixed values that the
        // tests find again in the chart models.
        d.OptionenZeigen = [this](Grafikvorgaben& v) {
            ++optionenAufrufe;
            if (optionenBestaetigen) v = {0x0000FF, 10, 20, true, 0x00FF00};
            return optionenBestaetigen;
        };
        // Answers from the list wiederholen and cancels once it is used up. An empty list
        // therefore cancels the first choice, while {true, false} leads to two outputs.
        d.ReportAuswahl = [this](const QString&, bool& abbruch, const QFont&) {
            abbruch = size_t(auswahlAufrufe) >= wiederholen.size();
            if (!abbruch) ReportEinstellung.Wiederholen = wiederholen[size_t(auswahlAufrufe)];
            ++auswahlAufrufe;
        };
        d.ReportAusgeben = [this](dao::Recordset& rs, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&,
                                  int32_t&, ReportVariablen& v, int16_t&, QWidget*, ui::TDBGrid*, QString&) {
            Ausgabe a;
            // Counting starts at 1; element 0 is passed over.
            for (size_t i = 1; i < v.size(); ++i) {
                a.namen << v[i].Name;
                // The variable carries a picture handle as a number, so the picture is looked up
                // and measured during the call. The size is divided by the pixel ratio: 800 x 600
                // pixels at ratio 2 count as 400 x 300, which can be compared with a widget's
                // size.
                if (uint32_t(v[i].Typ) == report::TypBild) {
                    auto bild = report::BildZuHandle(vb::CLng(v[i].Wert));
                    EXPECT_TRUE(bild && !bild->isNull());
                    if (bild) a.bilder.push_back(bild->deviceIndependentSize().toSize());
                }
                if (v[i].Name == U("Allgemeines.AusgabeReportDatum")) {
                    EXPECT_EQ(uint32_t(v[i].Typ), report::TypDatum);
                    a.datum = vb::CStr(v[i].Wert);
                }
            }
            a.mandant = vb::CStr(rs.Fields(U("MandantNr")).Value());
            ausgaben.push_back(a);
            if (beimAusgeben) beimAusgeben();
        };
        // Plays back the last recorded help text as the current one. The first-start test relies
        // on it when it expects the earlier text to return after the wait text.
        d.Statustext = [this] { return anzeige.hilfetexte.empty() ? QString() : anzeige.hilfetexte.back(); };
    }

    // The area goes first, so whatever it still holds is taken down while this fixture's services
    // and program folder are in force.
    void TearDown() override {
        bereichHalter.reset();
        GrafikTest::TearDown();
    }

    // Row 0 holds the series names and column 0 the row labels, so amounts start at (1, 1). Each
    // amount tells its place: row 2, column 3 is 2 * 1000 + 3 * 100 = 2300, under "Jahr 2024" and
    // "Budget".
    ui::TabellenArray tabelle() {
        ui::TabellenArray t(0, 2, 0, 3);
        const char* reihen[] = {"Soll", "Haben", "Budget"};
        for (long c = 1; c <= 3; ++c) t.SetValue(0, c, vb::Variant(U(reihen[c - 1])));
        for (long r = 1; r <= 2; ++r) {
            t.SetValue(r, 0, vb::Variant(QStringLiteral("Jahr %1").arg(2022 + r)));
            for (long c = 1; c <= 3; ++c) t.SetValue(r, c, vb::Variant(double(r * 1000 + c * 100)));
        }
        return t;
    }
    // Daten() comes before Zeigen(), since the window builds from this table when it is first
    // activated; processEvents() lets that happen. schluessel is the INI key its settings are
    // stored under.
    Grafik1* wertgrafik(const QString& schluessel = U("Konto8400"), bool auswahl = true) {
        auto* f = new Grafik1;
        f->Daten(tabelle(), schluessel, auswahl, U("Alle;Soll;Haben;Budget"), U("Konto 8400 Erlöse"));
        f->Zeigen(&bereich());
        QCoreApplication::processEvents();
        return f;
    }
    GrafikEA* eagrafik() {
        auto* f = new GrafikEA;
        f->Zeigen(&bereich());
        QCoreApplication::processEvents();
        return f;
    }
    // Deferred deletes are not carried out by processEvents() here, so they are sent explicitly.
    // Afterwards f is gone and must not be used again.
    static void schliessen(ui::Arbeitsfenster* f) {
        f->Entladen();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The fallback text tells a missing entry from an empty one.
    QString ini(const char* schluessel) { return IniLesen({}, GrafikAbschnitt, U(schluessel), U("<fehlt>")); }
};

TEST_F(Grafikfenster, WertgrafikLaedtOhneAufbauUndBautBeimErstenAktivierenEinmal) {
    // Stored before the window exists, so that it loads them: chart kind first, then the value
    // display, then the other two switches.
    ASSERT_TRUE(IniSchreiben({}, GrafikAbschnitt, U("Konto8400"), vb::Variant(U("30;1;0;0"))));
    auto* f = new Grafik1;
    f->Daten(tabelle(), U("Konto8400"), true, U("Alle;Soll;Haben;Budget"), U("Konto 8400 Erlöse"));
    // -1 stands for no activation yet, so later activations leave the recorded values alone.
    int aufbauten = -1;
    QString titelBeimLaden;
    // the caption while loading is the title; nothing is built yet
    QObject::connect(&bereich(), &QMdiArea::subWindowActivated, f, [&] {
        if (aufbauten < 0) {
            aufbauten = f->Aufbauten;
            titelBeimLaden = f->Caption();
        }
    });
    // Showing triggers the activation, so the handler has to be connected by now.
    f->Zeigen(&bereich());
    QCoreApplication::processEvents();
    EXPECT_EQ(titelBeimLaden, U("Konto 8400 Erlöse"));
    EXPECT_EQ(f->Aufbauten, 1);
    EXPECT_TRUE(f->Aufgebaut);
    EXPECT_EQ(f->Caption(), U("Grafik: Konto 8400 Erlöse"));
    // the kind 30 does not exist: the first stays, the switches are taken
    EXPECT_EQ(f->Combo1[1]->currentIndex(), 0);
    EXPECT_EQ(f->SchalterWertanzeige->Value(), 1);
    EXPECT_EQ(f->SchalterLabel->Value(), 0);
    EXPECT_EQ(f->SchalterLegend->Value(), 0);
    // The semicolon list passed to Daten() gives one combo entry per part, with "Alle" at index 0.
    ASSERT_EQ(f->Combo1[0]->count(), 4);
    EXPECT_EQ(f->Combo1[0]->itemText(0), U("Alle"));
    EXPECT_EQ(f->Combo1[0]->currentIndex(), 0);
    EXPECT_FALSE(f->Combo1[0]->isHidden());
    EXPECT_EQ(f->VtChart1->modell().Zeilen, 2);
    // the settings panel sits in the toolbar's tool
    ui::Tool* t = f->Werkzeugband->ToolNamens(U("Einstellungen"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ControlType(), int(ui::ToolSteuerelement));
    EXPECT_EQ(t->Custom(), f->VideoSoftElastic1);

    // activated again: no build; a combo or switch rebuilds
    auto* zweite = wertgrafik(U("Andere"), false);
    // Opened with auswahl false, a window neither shows nor fills the selection combo.
    EXPECT_TRUE(zweite->Combo1[0]->isHidden());
    EXPECT_EQ(zweite->Combo1[0]->count(), 0);
    bereich().setActiveSubWindow(f->unterfenster());
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Aufbauten, 1);
    f->Combo1[0]->setCurrentIndex(2);
    // Qt sends activated only for a choice made by the user, so the test emits it after setting
    // the index. Picking "Haben" brings the model from 2 rows down to 1.
    emit f->Combo1[0]->activated(2);
    EXPECT_EQ(f->Aufbauten, 2);
    EXPECT_EQ(f->VtChart1->modell().Zeilen, 1);
    schliessen(zweite);
    schliessen(f);
}

TEST_F(Grafikfenster, OptionenAbgebrochenOhneUndBestaetigtMitEinemAufbau) {
    Grafik1* w = wertgrafik();
    GrafikEA* e = eagrafik();
    EXPECT_EQ(w->Aufbauten, 1);
    EXPECT_EQ(e->Aufbauten, 1);
    // Cancel has to come first: the counts are expected to stay at 1 and then go to 2. Two windows
    // in two rounds make the 4 calls checked below.
    for (bool bestaetigt : {false, true}) {
        SCOPED_TRACE(bestaetigt);
        optionenBestaetigen = bestaetigt;
        w->Befehl(U("Optionen"));
        e->Befehl(U("Optionen"));
        EXPECT_EQ(w->Aufbauten, bestaetigt ? 2 : 1);
        EXPECT_EQ(e->Aufbauten, bestaetigt ? 2 : 1);
        EXPECT_TRUE(w->Aufgebaut);
        EXPECT_TRUE(e->Aufgebaut);
    }
    EXPECT_EQ(optionenAufrufe, 4);
    // the confirmed backdrop reaches every chart
    EXPECT_EQ(w->VtChart1->modell().Fuellstil, ui::FuellungVerlauf);
    // The lowest byte of the colour number is red, so 0x0000FF arrives as (255, 0, 0).
    EXPECT_EQ(e->VtChart1[3]->modell().Verlaufvon, QColor(255, 0, 0));
    EXPECT_EQ(e->VtChart1[3]->modell().Elevation, 10);
    // without the options window the tool stays disabled
    GrafikdiensteAktuell().OptionenZeigen = nullptr;
    // Opened after the service was taken away. Sending the command directly goes past the disabled
    // tool, and the count still has to stay at 4.
    GrafikEA* ohne = eagrafik();
    EXPECT_FALSE(ohne->Werkzeugband->ToolNamens(U("Optionen"))->Enabled());
    ohne->Befehl(U("Optionen"));
    EXPECT_EQ(optionenAufrufe, 4);
    // The element type is spelled out because the pointers are of two different classes.
    for (ui::Arbeitsfenster* f : std::initializer_list<ui::Arbeitsfenster*>{ohne, e, w}) schliessen(f);
}

TEST_F(Grafikfenster, EAGrafikErsterStartZoomUndJahre) {
    GrafikEA* f = eagrafik();
    EXPECT_EQ(f->Aufbauten, 1);
    EXPECT_EQ(f->Combo1[1]->currentIndex(), 0);
    EXPECT_EQ(f->SchalterLabel->Value(), 1);
    // One entry for the year, 12 months and 4 quarters, which puts the first quarter at index 13.
    EXPECT_EQ(f->Combo1[0]->count(), 17);
    EXPECT_EQ(f->Combo1[0]->itemText(0), U("Jahr 2024"));
    EXPECT_EQ(f->Combo1[0]->itemText(13), U("1. Quartal"));
    EXPECT_EQ(f->Caption(), U("Grafische Gesamtübersicht 2024"));
    // the wait text while building, then back to what the chart click showed
    const auto warten = std::find(anzeige.hilfetexte.begin(), anzeige.hilfetexte.end(), U("Werte werden ermittelt. Bitte warten ..."));
    ASSERT_NE(warten, anzeige.hilfetexte.end());
    // The neighbours of the wait text are read next, so it must be neither the first entry nor, as
    // checked further down, the last.
    ASSERT_NE(warten, anzeige.hilfetexte.begin());
    EXPECT_EQ(*(warten - 1), U("Aktuelle Grafik 1"));
    ASSERT_NE(warten + 1, anzeige.hilfetexte.end());
    EXPECT_EQ(*(warten + 1), U("Aktuelle Grafik 1"));
    ui::Tool* zoom = f->Werkzeugband->ToolNamens(U("Zoom"));
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->Caption(), U("&Zoom(1) ein"));

    // chart 3 enlarged and back into its cell
    f->VtChart1_Click(3);
    const QRect zelle = f->VtChart1[3]->geometry();
    f->Befehl(U("Zoom"));
    EXPECT_TRUE(f->Zoomansicht);
    EXPECT_EQ(zoom->Caption(), U("&Zoom(4) aus"));
    EXPECT_GT(f->VtChart1[3]->width(), zelle.width() * 3 / 2);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f->VtChart1[size_t(i)]->isHidden());
    f->Befehl(U("Zoom"));
    EXPECT_FALSE(f->Zoomansicht);
    EXPECT_EQ(f->VtChart1[3]->geometry(), zelle);
    // The charts form a grid of two by two: chart 3 shares its left edge with chart 2 and its top
    // edge with chart 1.
    EXPECT_EQ(f->VtChart1[3]->x(), f->VtChart1[2]->x());
    EXPECT_EQ(f->VtChart1[3]->y(), f->VtChart1[1]->y());
    for (ui::Diagramm* d : f->VtChart1) EXPECT_FALSE(d->isHidden());
    EXPECT_EQ(zoom->Caption(), U("&Zoom(4) ein"));
    // Zooming only moves and hides widgets, so the build count stays as it was.
    EXPECT_EQ(f->Aufbauten, 1);

    // the year tools rebuild at once and keep the month
    f->Combo1[0]->setCurrentIndex(1);
    f->Befehl(U("Jahr - 1"));
    EXPECT_EQ(f->Aufbauten, 2);
    EXPECT_EQ(f->Auswertungsjahr, 2023);
    EXPECT_EQ(f->Combo1[0]->itemText(0), U("Jahr 2023"));
    EXPECT_EQ(f->Combo1[0]->currentIndex(), 1);
    EXPECT_EQ(f->VtChart1[0]->TitleText(), U("Erlös Januar 2023"));
    // The fixture books account 8400 for 2024 only, so January 2023 has no revenue column.
    EXPECT_EQ(f->VtChart1[0]->modell().Spalten, 0);
    f->Befehl(U("Jahr + 1"));
    EXPECT_EQ(f->VtChart1[0]->TitleText(), U("Erlös Januar 2024"));
    EXPECT_EQ(f->VtChart1[0]->modell().betrag(1, 1), 1000.0);
    schliessen(f);
}

TEST_F(Grafikfenster, EinstellungenNachDemSchliessenUndDasLetzteFensterEntscheidet) {
    EXPECT_EQ(ini("Konto8400"), U("<fehlt>"));
    Grafik1* w = wertgrafik();
    GrafikEA* e = eagrafik();
    // The two windows get different backdrops, so the shared entry "Vorgaben" shows which one
    // wrote last.
    w->Vorgaben = {0x0000FF, 45, 90, false, 0};
    e->Vorgaben = {0x00FF00, 22.5f, 180, true, 0x808080};
    w->Combo1[1]->setCurrentIndex(3);
    e->Combo1[1]->setCurrentIndex(14);
    e->SchalterUSt->setValue(1);
    schliessen(e);
    EXPECT_EQ(ini("GesamtÜbersicht"), U("14;0;1;0;1"));
    // Colours are stored as decimal numbers, 0x00FF00 as 65280 and 0x808080 as 8421504; fractions
    // and truth values are stored in German notation.
    EXPECT_EQ(ini("Vorgaben"), U("65280;22,5;180;Wahr;8421504"));
    // Closed second, this window overwrites "Vorgaben" but not the other window's own entry.
    schliessen(w);
    EXPECT_EQ(ini("Konto8400"), U("3;0;1;1"));
    EXPECT_EQ(ini("Vorgaben"), U("255;45;90;Falsch;0"));
    EXPECT_TRUE(QFile::exists(Programmverzeichnis + U("MenuGrafik.cb2")));
    EXPECT_TRUE(QFile::exists(Programmverzeichnis + U("MenuGrafikEA.cb2")));
    // the next window of either kind starts with what was closed last
    GrafikEA* neu = eagrafik();
    // The backdrop comes from the value chart closed last, while kind 14 and the VAT switch come
    // from this window's own entry.
    EXPECT_TRUE(neu->Vorgaben == (Grafikvorgaben{255, 45, 90, false, 0}));
    EXPECT_EQ(neu->Combo1[1]->currentIndex(), 14);
    EXPECT_EQ(neu->SchalterUSt->Value(), 1);
    schliessen(neu);
    // a second value chart finds its tool "Einstellungen" in the stored layout
    Grafik1* w2 = wertgrafik();
    EXPECT_EQ(w2->Combo1[1]->currentIndex(), 3);
    ui::Tool* t = w2->Werkzeugband->ToolNamens(U("Einstellungen"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Custom(), w2->VideoSoftElastic1);
    schliessen(w2);
}

TEST_F(Grafikfenster, DruckenUebergibtBilderDatumUndWiederholt) {
    AusgabeReportDatum = QDate(2024, 12, 31);
    Grafik1* w = wertgrafik();
    // The first choice asks for another round and the second does not, which makes two choices and
    // two outputs.
    wiederholen = {true, false};
    w->Befehl(U("Drucken"));
    EXPECT_EQ(auswahlAufrufe, 2);  // once more after the designer
    ASSERT_EQ(ausgaben.size(), 2u);
    for (const Ausgabe& a : ausgaben) {
        EXPECT_EQ(a.namen, (QStringList{U("GrafikAllgemein.Grafik"), U("Allgemeines.AusgabeReportDatum")}));
        ASSERT_EQ(a.bilder.size(), 1u);
        EXPECT_EQ(a.bilder[0], w->VtChart1->size());
        // 45657 is the day number of 31 December 2024, counted from 30 December 1899.
        EXPECT_EQ(a.datum, ReportTageszahl(45657));
        EXPECT_EQ(a.mandant, U("1"));
    }
    EXPECT_EQ(ReportEinstellung.VorgabeTyp, 3);
    EXPECT_FALSE(ReportEinstellung.AlleTypen);

    // zoomed: the enlarged chart at its enlarged size, the hidden ones at their cells
    GrafikEA* e = eagrafik();
    e->VtChart1_Click(1);
    // Taken before zooming, while all four charts still have the size of a cell.
    const QSize zelle = e->VtChart1[0]->size();
    e->Befehl(U("Zoom"));
    ausgaben.clear();
    // The counter is the index into wiederholen. Left at 2, it would lie past the new one-element
    // list and cancel the print.
    auswahlAufrufe = 0;
    wiederholen = {false};
    e->Befehl(U("Drucken"));
    ASSERT_EQ(ausgaben.size(), 1u);
    EXPECT_EQ(ausgaben[0].namen, (QStringList{U("GrafikAllgemein.Grafik1"), U("GrafikAllgemein.Grafik2"),
                                              U("GrafikAllgemein.Grafik3"), U("GrafikAllgemein.Grafik4"),
                                              U("Allgemeines.AusgabeReportDatum")}));
    ASSERT_EQ(ausgaben[0].bilder.size(), 4u);
    EXPECT_EQ(ausgaben[0].bilder[1], e->VtChart1[1]->size());
    EXPECT_GT(ausgaben[0].bilder[1].width(), zelle.width());
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(ausgaben[0].bilder[i], zelle) << i;
    EXPECT_EQ(anzeige.hilfetexte.back(), QString());
    schliessen(e);
    schliessen(w);
}

TEST_F(Grafikfenster, KontextmenueBlendetDieLeisteAusUndEin) {
    Grafik1* w = wertgrafik();
    QStringList gezeigt;
    int16_t antwort = 2;
    // This global is not put back by the fixture, and the lambda refers to local variables. It
    // must be restored before the test returns, so only checks that do not leave the function
    // belong in between.
    auto vorher = PopupAuswahlZeigen;
    PopupAuswahlZeigen = [&](const QStringList& e, bool, QWidget*, const QString&, int, int) {
        gezeigt << e.value(1);
        return antwort;
    };
    w->Kontextmenue();
    EXPECT_FALSE(w->Werkzeugband->Visible());
    w->Kontextmenue();
    EXPECT_TRUE(w->Werkzeugband->Visible());
    // The last field is the tick: 0 while the bar is visible, 1 once it is hidden. The menu is put
    // together before the bar is switched, so the first call still reports 0.
    EXPECT_EQ(gezeigt, (QStringList{U("Symbolleiste ausblenden;;;0"), U("Symbolleiste ausblenden;;;1")}));
    wiederholen = {false};
    // Answers count from 1: 2 was the toolbar entry recorded above, 1 is printing.
    antwort = 1;
    w->Kontextmenue();
    EXPECT_EQ(ausgaben.size(), 1u);
    PopupAuswahlZeigen = vorher;
    schliessen(w);
}

TEST_F(Grafikfenster, EscSchliesstUndSpeichert) {
    GrafikEA* e = eagrafik();
    // A QPointer turns null when its object is deleted, which makes the closing visible without
    // touching freed memory.
    QPointer<QMdiSubWindow> unter = e->unterfenster();
    int taste = 27;
    e->Form_KeyDown(taste, 0);
    // The key is passed by reference, and 0 marks it as used up.
    EXPECT_EQ(taste, 0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unter.isNull());
    // Nothing was changed in the window, so these are the defaults: only the label switch is on.
    EXPECT_EQ(ini("GesamtÜbersicht"), U("0;0;1;0;0"));
}

TEST_F(Grafikfenster, DasProgrammKenntBeideFenster) {
    // The registry is global, so it is emptied before and after to keep the tests independent of
    // each other.
    ProgrammteileLeeren();
    ProgrammteileEinrichten();
    EXPECT_TRUE(ProgrammteilVorhanden(U("GrafikEA")));
    // Both windows are alive at the same time, so different addresses prove that the factory makes
    // a new one per call. They are never shown and can be deleted directly.
    ui::Arbeitsfenster* a = FensterfabrikVon(U("GrafikEA"))(0);
    ui::Arbeitsfenster* b = FensterfabrikVon(U("GrafikEA"))(0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(dynamic_cast<GrafikEA*>(a));
    EXPECT_TRUE(bool(GrafikfensterOeffnen));
    delete a;
    delete b;
    ProgrammteileLeeren();
}

}  // namespace
