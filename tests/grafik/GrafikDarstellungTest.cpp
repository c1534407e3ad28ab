/*
 * Tests the chart settings and the building of a value chart from a table. The first part writes
 * INI texts and checks what GrafikvorgabenLaden makes of them, and that saved settings come back
 * unchanged. The second part fills a Grafikdarstellung, passes it with a table to
 * WerteGrafikAufbauen and inspects the model inside the ui::Diagramm, so no picture is compared.
 */
#include <gtest/gtest.h>

#include "GrafikUmgebung.h"
#include "core/Einstellungen.h"
#include "reports/GrafikDarstellung.h"
#include "reports/Grafikvorgaben.h"

namespace {

class Vorgaben : public GrafikTest {};

TEST_F(Vorgaben, LadenAusDemIniText) {
    struct Fall {
        const char* name;
        const char* text;  // nullptr: no key
        Grafikvorgaben soll;
    };
    // Each part is judged on its own, and a bad one falls back to its default:
    // "abc;45;9x;Wahr;65280" keeps background 0xFFFFFF and rotation 60 but takes 45, true and
    // 65280. A negative background is refused, whereas the negative gradient colour is kept. With
    // only three parts the gradient colour becomes 0, not the 0x808080 used for a missing or empty
    // value. -1 reads as true, and a sixth part is ignored.
    const Fall faelle[] = {
        {"ohne Schlüssel", nullptr, {0xFFFFFF, 30, 60, false, 0x808080}},
        {"drei Teile", "255;45;90", {255, 45, 90, false, 0}},
        {"ein Teil ist keine Zahl", "abc;45;9x;Wahr;65280", {0xFFFFFF, 45, 60, true, 65280}},
        {"Winkel und Farbe außerhalb", "-7;120;400;Falsch;-2147483633", {0xFFFFFF, 30, 60, false, -2147483633}},
        {"sechs Teile", "1;2;3;-1;5;6", {1, 2, 3, true, 5}},
        {"leerer Wert", "", {0xFFFFFF, 30, 60, false, 0x808080}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Removes the key written by the case before. The case without a key would otherwise
        // depend on the order of the table.
        QFile::remove(Programmverzeichnis + QStringLiteral("Taldrin.INI"));
        if (f.text) {
            ASSERT_TRUE(IniSchreiben({}, GrafikAbschnitt, U("Vorgaben"), vb::Variant(U(f.text))));
        }
        const Grafikvorgaben v = GrafikvorgabenLaden();
        EXPECT_EQ(v.Hintergrundfarbe, f.soll.Hintergrundfarbe);
        EXPECT_EQ(v.Blickwinkel, f.soll.Blickwinkel);
        EXPECT_EQ(v.Rotation, f.soll.Rotation);
        EXPECT_EQ(v.Farbverlauf, f.soll.Farbverlauf);
        EXPECT_EQ(v.Verlaufsfarbe, f.soll.Verlaufsfarbe);
    }
}

TEST_F(Vorgaben, SpeichernUndWiederLesenMitVerlaufUndHalbenGraden) {
    // Colours are stored as decimal numbers, 0x336699 as 3368601, and angles with a decimal comma.
    // Both half degrees are exact in a float, so the loaded settings can be compared with ==.
    const Grafikvorgaben v{0x336699, 22.5f, 337.5f, true, 0x102030};
    GrafikvorgabenSpeichern(v);
    EXPECT_EQ(IniLesen({}, GrafikAbschnitt, U("Vorgaben"), {}), U("3368601;22,5;337,5;Wahr;1056816"));
    EXPECT_TRUE(GrafikvorgabenLaden() == v);
}

// The value table of the tests: 3 rows of 4 series.
ui::TabellenArray tabelle(long zeilen = 3) {
    // Row 0 and column 0 are headings, so tabelle(0) has series names but no values. Each value
    // tells its own cell: row 2, column 3 holds 203.25.
    ui::TabellenArray t(0, zeilen, 0, 4);
    const char* reihen[] = {"Soll", "Haben", "Budget", "Vorjahr"};
    for (long c = 1; c <= 4; ++c) t.SetValue(0, c, vb::Variant(U(reihen[c - 1])));
    for (long r = 1; r <= zeilen; ++r) {
        t.SetValue(r, 0, vb::Variant(QStringLiteral("Monat %1").arg(r)));
        for (long c = 1; c <= 4; ++c) t.SetValue(r, c, vb::Variant(vb::Currency::ausDouble(r * 100.0 + c + 0.25)));
    }
    return t;
}

class WerteGrafik : public GrafikTest {
protected:
    std::unique_ptr<ui::Diagramm> diagramm;
    Grafikdarstellung g;
    void SetUp() override {
        GrafikTest::SetUp();
        diagramm = std::make_unique<ui::Diagramm>();
        // Runs after the base SetUp because the presets include the number format of the client m.
        GrafikdarstellungVorbelegen(g);
        g.Art = 1;
    }
    void TearDown() override {
        // The chart is released before the base class clears up; left to the destructor it would
        // outlive TearDown.
        diagramm.reset();
        GrafikTest::TearDown();
    }
    ui::Diagramm& d() { return *diagramm; }
};

TEST_F(WerteGrafik, SchriftenUndFormatAusProgrammUndMandant) {
    EXPECT_EQ(g.Schrift, 10);
    EXPECT_EQ(g.Wertformat, m.Zahlenformate[0]);
    EXPECT_TRUE(g.Wertformat.startsWith(U("###,###,##0")));
    // The counter is compared with its earlier state, as only the redraws of this one build
    // matter.
    const int vorher = d().Neuzeichnungen();
    WerteGrafikAufbauen(d(), tabelle(), U("Konto 8400"), 0, g);
    // drawn once per build, not once per cell
    EXPECT_EQ(d().Neuzeichnungen() - vorher, 1);
    const ui::Diagrammmodell& mo = d().modell();
    // With a base size of 10 the title gets 15, the legend 8 and all four axes 10.
    EXPECT_EQ(mo.Titelschrift, 15);
    EXPECT_EQ(mo.Legendenschrift, 8);
    EXPECT_EQ(mo.Achsenschrift, (std::array<double, 4>{10, 10, 10, 10}));
    EXPECT_FALSE(mo.ReihenInZeilen);
    EXPECT_TRUE(d().Repaint());
}

TEST_F(WerteGrafik, BeschriftungWerteUndWertauswahl) {
    struct Fall {
        const char* name;
        bool label, werte, legende;
        int auswahl;
        QString inhalt;
    };
    // The model as text: the title, then one line per row with its label and series=value pairs.
    const QString alle = U("Konto 8400\nMonat 1: Soll=101.25 Haben=102.25 Budget=103.25 Vorjahr=104.25"
                           "\nMonat 2: Soll=201.25 Haben=202.25 Budget=203.25 Vorjahr=204.25"
                           "\nMonat 3: Soll=301.25 Haben=302.25 Budget=303.25 Vorjahr=304.25");
    // Selection 0 takes all rows, and 2 only the second. Without labels the row and series names
    // become empty while the values stay.
    const Fall faelle[] = {
        {"Label an, Werte aus", true, false, true, 0, alle},
        {"Label aus", false, true, false, 0,
         U("Konto 8400\n: =101.25 =102.25 =103.25 =104.25\n: =201.25 =202.25 =203.25 =204.25"
           "\n: =301.25 =302.25 =303.25 =304.25")},
        {"Eintrag 2", true, true, true, 2, U("Konto 8400\nMonat 2: Soll=201.25 Haben=202.25 Budget=203.25 Vorjahr=204.25")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // All three switches are set anew in every case, since g is shared by them. The chart is a
        // new local one and hides the fixture's d().
        g.Label = f.label;
        g.Werte = f.werte;
        g.Legende = f.legende;
        ui::Diagramm d;
        WerteGrafikAufbauen(d, tabelle(), U("Konto 8400"), f.auswahl, g);
        EXPECT_EQ(modelltext(d), f.inhalt);
        EXPECT_EQ(d.ShowLegend(), f.legende);
        const ui::Diagrammmodell& mo = d.modell();
        for (int r = 1; r <= mo.Zeilen; ++r)
            for (int c = 1; c <= mo.Spalten; ++c) {
                const ui::Wertbeschriftung& b = mo.zelle(r, c)->Beschriftung;
                // Switching the values off changes only the position and format of the cell
                // labels; the values stay in the model and the font size is still set.
                EXPECT_EQ(b.LocationType, f.werte ? 1 : 0);
                EXPECT_EQ(b.ValueFormat, f.werte ? m.Zahlenformate[0] : QString());
                EXPECT_EQ(b.Schriftgroesse, 10);
            }
    }
}

TEST_F(WerteGrafik, TabelleOhneZeilenSetztNurTitelLegendeUndHintergrund) {
    g.Legende = false;
    // The red part sits in the lowest byte of a colour number, so 0x0000FF must arrive as
    // QColor(255, 0, 0).
    g.Vorgaben = {0x0000FF, 45, 90, false, 0};
    WerteGrafikAufbauen(d(), tabelle(0), U("Leer"), 0, g);
    const ui::Diagrammmodell& mo = d().modell();
    EXPECT_EQ(mo.Titel, U("Leer"));
    EXPECT_EQ(mo.Zeilen, 0);
    EXPECT_TRUE(mo.Zellen.empty());
    EXPECT_FALSE(mo.Legende);
    EXPECT_EQ(mo.Fuellstil, ui::FuellungFarbe);
    EXPECT_EQ(mo.Fuellfarbe, QColor(255, 0, 0));
    EXPECT_EQ(mo.Elevation, 45);
    EXPECT_EQ(mo.Rotation, 90);
}

TEST_F(WerteGrafik, AufgebautLaesstHintergrundUndAnsichtStehen) {
    // With Farbverlauf set, the fill runs from the background colour to the gradient colour, here
    // from white to 128 in each channel.
    g.Vorgaben = {0xFFFFFF, 20, 40, true, 0x808080};
    WerteGrafikAufbauen(d(), tabelle(), U("Erst"), 0, g);
    EXPECT_EQ(d().modell().Fuellstil, ui::FuellungVerlauf);
    EXPECT_EQ(d().modell().Verlaufbis, QColor(128, 128, 128));
    // Marks the chart as already built. The second call then takes over the new type and title,
    // while the gradient, elevation 20 and rotation 40 of the first call remain despite the new
    // settings.
    g.Aufgebaut = true;
    g.Vorgaben = {0x00FF00, 80, 300, false, 0};
    g.Art = 3;
    WerteGrafikAufbauen(d(), tabelle(), U("Zweit"), 0, g);
    const ui::Diagrammmodell& mo = d().modell();
    EXPECT_EQ(mo.Art, 3);
    EXPECT_EQ(mo.Titel, U("Zweit"));
    EXPECT_EQ(mo.Fuellstil, ui::FuellungVerlauf);
    EXPECT_EQ(mo.Verlaufvon, QColor(255, 255, 255));
    EXPECT_EQ(mo.Elevation, 20);
    EXPECT_EQ(mo.Rotation, 40);
}

}  // namespace
