/*
 * Checks the general grid helpers on real grids, fed from a journal database, a value array or
 * columns built by hand. Covered are the function menu, red negative values, column sums in the
 * footer, printing with a stored page setup, and column widths kept as shares of the grid width.
 * Menu choices and the print preview are replaced by scripted answers and a callback, so nothing
 * waits for a user. The width helpers work in two steps: a first call records shares, a later one
 * applies them to the grid's current width.
 */
#include <QPrinter>

#include "GridJournalFenster.h"
#include "core/Einstellungen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpaltenbreiten.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Datum.h"

using vb::Variant;

TEST_F(GridFensterTest, TabellenFunktionenEintraegeUndWahl) {
    struct Fall {
        bool mitDruck, marke;
        int16_t design;
        bool sperren, option;
        QStringList eintraege;
    };
    // Entries are parts joined by semicolons: text, picture, lock, tick. A "1" in the third part
    // locks an entry, the fourth carries the tick, as for design mode with -1 giving "1" and 0
    // giving "0". Without printing, the print and search entries are both missing.
    const Fall faelle[] = {
        {true, true, -1, false, false,
         {"Tabellen-Designer aufrufen;Generator;", "Design-Modus;Gestalten;;1", "Tabelle ausdrucken;Drucken",
          "Erweiterte Buchstabensuche;Suchen;;", "", "Abbruch;Ende"}},
        {true, false, -1, true, true,
         {"Tabellen-Designer aufrufen;Generator;1", "Design-Modus;Gestalten;1;", "Tabelle ausdrucken;Drucken",
          "Erweiterte Buchstabensuche;Suchen;;1", "", "Abbruch;Ende"}},
        {false, true, 0, false, false,
         {"Tabellen-Designer aufrufen;Generator;", "Design-Modus;Gestalten;;0", "", "Abbruch;Ende"}},
    };
    for (const Fall& f : faelle) {
        Optionen().ErweiterteBuchstabensuche = f.option;
        EXPECT_EQ(TabellenFunktionenEintraege(f.mitDruck, f.marke, f.design, f.sperren), f.eintraege);
    }
    // Positions count separators; a locked designer cannot be chosen.
    struct Wahl {
        bool mitDruck, sperren;
        int antwort;  // among the choosable entries, -1 none
        int16_t ergebnis;
    };
    // With printing the entries are designer 1, design mode 2, print 3, search 4, separator 5,
    // cancel 6. The fifth choosable one (answer 4) is therefore 6. When locked, 1 and 2 drop out,
    // so answer 0 gives 3. No choice gives 0.
    const Wahl wahlen[] = {{true, false, 4, 6}, {true, false, 3, 4}, {false, false, 2, 4}, {true, true, 0, 3}, {true, false, -1, 0}};
    for (const Wahl& w : wahlen) {
        ui::AntwortSkript skript;
        skript.popup(w.antwort);
        EXPECT_EQ(TabellenFunktionenMenue(nullptr, w.mitDruck, true, 0, w.sperren), w.ergebnis) << w.antwort;
        ASSERT_EQ(skript.popups().size(), 1u);
    }
}

TEST_F(GridFensterTest, NegativWerteRotNurBeiZahlenfeldern) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    // One column per data type, so that the decision by type can be checked in a single row.
    db.Execute(QStringLiteral("CREATE TABLE Typen (Ja BIT, Klein BYTE, Ganz SHORT, Lang LONG, Betrag CURRENCY, "
                              "Einfach SINGLE, Doppelt DOUBLE, Datum DATETIME, Text TEXT(10))"));
    // The text '-7' looks negative and still must not turn red, because the field type decides and
    // not the content.
    db.Execute(QStringLiteral("INSERT INTO Typen VALUES (True, 1, -2, -3, -4, -5, -6, #01-02-2024#, '-7')"));
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Typen"), dao::dbOpenDynaset);
    ui::TDBGrid g;
    g.setDataSource(rs);
    // A column whose field is missing from the recordset must be passed over without an error.
    g.Columns().Add(g.Columns().Count()).setDataField(QStringLiteral("GibtEsNicht"));
    NegativWerteRot(g, rs);
    NegativWerteRot(g, rs);  // twice: still one style per column
    const std::map<QString, bool> rot = {{"Ja", false},     {"Klein", false},  {"Ganz", true},
                                         {"Lang", true},    {"Betrag", true},  {"Einfach", true},
                                         {"Doppelt", true}, {"Datum", false},  {"Text", false},
                                         {"GibtEsNicht", false}};
    for (const auto& [feld, erwartet] : rot) {
        const ui::Column& s = g.Columns(feld);
        // The number of styles shows whether the rule was attached at all, the colour below
        // whether it takes effect on the value in row 0.
        EXPECT_EQ(s.RegexZellstile().size(), erwartet ? 1u : 0u) << feld;
        EXPECT_EQ(g.Zellstil(0, s.ColIndex()).ForeColor == QColor(255, 0, 0), erwartet) << feld;
    }
}

TEST_F(GridFensterTest, SpaltensummenAusRecordsetUndArray) {
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    db.Execute(QStringLiteral("CREATE TABLE Leer (Betrag CURRENCY, Kurs DOUBLE)"));
    // Null and 0 add up to zero, and a zero sum is shown as an empty footer rather than "0,00".
    db.Execute(QStringLiteral("INSERT INTO Leer VALUES (Null, 2.5)"));
    db.Execute(QStringLiteral("INSERT INTO Leer VALUES (0, 2.5)"));
    struct Fall {
        const char* sql;
        const char* betrag;
    };
    const Fall faelle[] = {
        {"SELECT * FROM Journal", "136,95"},
        {"SELECT * FROM Journal WHERE LfdNr IN (1, 3)", "-0,05"},
        {"SELECT * FROM Leer", ""},
        {"SELECT * FROM Journal WHERE LfdNr = 0", ""},
    };
    for (const Fall& f : faelle) {
        dao::Recordset rs = db.OpenRecordset(QString::fromUtf8(f.sql), dao::dbOpenDynaset);
        ui::TDBGrid g;
        g.setDataSource(rs);
        g.setColumnFooters(true);
        g.Columns(QStringLiteral("Betrag")).setNumberFormat(QStringLiteral("#,##0.00"));
        // An old text in the footer shows that columns which are not summed are cleared.
        g.Columns(QStringLiteral("Kurs")).setFooterText(QStringLiteral("alt"));
        // The sums need a pass over the records; starting from the last one shows that the
        // position is restored afterwards. An empty recordset has no bookmark to compare.
        if (!rs.Eof()) rs.MoveLast();
        const dao::Lesezeichen vorher = rs.Eof() ? dao::Lesezeichen() : rs.Bookmark();
        SpaltenSummenAnzeigen(rs, g);
        EXPECT_EQ(g.Columns(QStringLiteral("Betrag")).FooterText(), QString::fromUtf8(f.betrag)) << f.sql;
        EXPECT_EQ(g.Columns(QStringLiteral("Kurs")).FooterText(), QString()) << f.sql;  // never summed
        if (!vorher.isEmpty()) {
            EXPECT_EQ(rs.Bookmark(), vorher) << f.sql;
        }
    }
    // Without a footer row nothing is touched.
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal"), dao::dbOpenDynaset);
    ui::TDBGrid ohne;
    ohne.setDataSource(rs);
    ohne.Columns(QStringLiteral("Betrag")).setFooterText(QStringLiteral("bleibt"));
    SpaltenSummenAnzeigen(rs, ohne);
    EXPECT_EQ(ohne.Columns(QStringLiteral("Betrag")).FooterText(), QStringLiteral("bleibt"));

    // Rows run from 1 to 3, columns from 0 to 2. Columns 1 and 2 are declared as currency, and
    // column 2 stays without values.
    ui::TabellenArray a(1, 3, 0, 2);
    a.SetDefaultColumnType(1, ui::XTYPE_CURRENCY);
    a.SetDefaultColumnType(2, ui::XTYPE_CURRENCY);
    // A raw currency value counts ten-thousandths, so 12345 is 1.2345. With the Null skipped and
    // -1 added the sum is 0.2345, shown as "0,23".
    a.SetValue(1, 1, Variant(vb::Currency::ausRoh(12345)));
    a.SetValue(2, 1, Variant::Null());
    a.SetValue(3, 1, Variant(vb::Currency::ausGanzzahl(-1)));
    // Column 0 holds a number but has no currency type, so it gets no sum and its old footer is
    // cleared.
    a.SetValue(1, 0, Variant(int32_t(7)));
    struct ArrayFall {
        bool marke;
        const char* summe;
        const char* null;
    };
    // The flag decides how a zero sum appears: empty without it, "0,00" on a green background with
    // it.
    for (const ArrayFall f : {ArrayFall{false, "0,23", ""}, ArrayFall{true, "0,23", "0,00"}}) {
        ui::TDBGrid g;
        for (int i = 0; i < 3; ++i) g.Columns().Add(i).setNumberFormat(QStringLiteral("#,##0.00"));
        g.setArray(&a);
        g.setColumnFooters(true);
        g.Columns(0).setFooterText(QStringLiteral("x"));
        SpaltenSummenArray(a, g, f.marke);
        EXPECT_EQ(g.Columns(0).FooterText(), QString());
        EXPECT_EQ(g.Columns(1).FooterText(), QString::fromUtf8(f.summe));
        EXPECT_EQ(g.Columns(2).FooterText(), QString::fromUtf8(f.null));
        EXPECT_EQ(g.Styles().Wirksam(g.Columns(2).FooterStyle()).BackColor == QColor(0, 255, 0), f.marke);
    }
}

TEST_F(GridFensterTest, TabelleDruckenMitGespeichertemSeitenaufbau) {
    struct Fall {
        const char* gespeichert;  // "" none
        double links, rechts, oben, unten;
        int ausrichtung;
        const char* nachher;
    };
    // Stored are the left, right, top and bottom margins, the orientation and the printer, joined
    // by semicolons. Without a stored value the margins are 1000 and the orientation 1. In a
    // shortened value the missing parts are read as 0, yet the orientation is written back as 1.
    // An unknown printer name is kept.
    const Fall faelle[] = {
        {"", 1000, 1000, 1000, 1000, 1, "1000;1000;1000;1000;1;"},
        {"500;600", 500, 600, 0, 0, 0, "500;600;0;0;1;"},
        {"720;720;1440;1440;2;Kein Drucker", 720, 720, 1440, 1440, 2, "720;720;1440;1440;2;Kein Drucker"},
    };
    dao::Database db = JournalAnlegen(pfad(QStringLiteral("journal.mdb")));
    // A fixed date makes the page header predictable.
    Gridumgebung().AusgabeReportDatum = [] { return vb::DateSerial(2024, 12, 24); };
    for (const Fall& f : faelle) {
        IniSchreiben(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("TabellenDruckSeitenaufbau"),
                     Variant(QString::fromUtf8(f.gespeichert)));
        JournalFenster fenster(db);
        fenster.oeffnen();
        int seiten = 0;
        ui::GridPrintInfo& d = fenster.grid.PrintInfo();
        // Stands in for the preview window: by now the stored setup has been loaded, so it is
        // compared here, before the pages are drawn into a PDF file.
        ui::GridPrintInfo::VorschauErsetzen([&](QPrinter& drucker, const std::function<int(QPrinter&)>& zeichnen) {
            EXPECT_EQ(d.SettingsMarginLeft, f.links) << f.gespeichert;
            EXPECT_EQ(d.SettingsMarginRight, f.rechts) << f.gespeichert;
            EXPECT_EQ(d.SettingsMarginTop, f.oben) << f.gespeichert;
            EXPECT_EQ(d.SettingsMarginBottom, f.unten) << f.gespeichert;
            EXPECT_EQ(d.SettingsOrientation, f.ausrichtung) << f.gespeichert;
            drucker.setOutputFormat(QPrinter::PdfFormat);
            drucker.setOutputFileName(pfad(QStringLiteral("druck.pdf")));
            seiten = zeichnen(drucker);
        });
        TabelleDrucken(fenster.grid, QStringLiteral("Journal 2024"));
        // The callback refers to locals of this pass and is removed before they go out of scope.
        ui::GridPrintInfo::VorschauErsetzen({});
        EXPECT_EQ(seiten, 1);
        EXPECT_EQ(d.PreviewCaption, QStringLiteral("Journal 2024"));
        EXPECT_EQ(d.PreviewPageOf, QStringLiteral("Seite \\p von \\P"));
        EXPECT_EQ(d.PageHeader, QStringLiteral("Journal 2024\\t\\t24.12.2024 Seite:\\p"));
        EXPECT_EQ(d.MenuText(30), QStringLiteral("Seite einrichten"));
        const QString nachher =
            IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("TabellenDruckSeitenaufbau"), QString());
        EXPECT_EQ(nachher, QString::fromUtf8(f.nachher)) << f.gespeichert;
        // Five separators mean six parts, even when the printer name is empty.
        EXPECT_EQ(nachher.count(QLatin1Char(';')), 5);
    }
    Gridumgebung().AusgabeReportDatum = nullptr;
}

TEST_F(GridFensterTest, SpaltenbreitenNachGespeicherterUndAktuellerBreite) {
    ui::TDBGrid g;
    g.Columns().Add(0).setWidth(2000);
    g.Columns().Add(1).setWidth(6000);
    g.resize(800, 200);  // 12000 twips
    // Arbitrary start values that reveal whether a call has written to the vector.
    std::vector<float> breiten{7.0f, 7.0f};
    GridSpaltenAnpassen(g, breiten, true);  // no stamp: nothing
    EXPECT_EQ(breiten, (std::vector<float>{7.0f, 7.0f}));
    g.Columns(0).setDefaultValue(QStringLiteral("IIF(EA, Netto, Brutto)"));
    GridSpaltenAnpassen(g, breiten, true);  // an expression but no stamp
    EXPECT_EQ(breiten, (std::vector<float>{7.0f, 7.0f}));
    // The number after the semicolon is the stamp that was missing before. It equals the sum of
    // both widths, so 2000 and 6000 of 8000 give shares of 25 and 75 percent.
    g.Columns(0).setDefaultValue(QStringLiteral("IIF(EA, Netto, Brutto); 8000"));
    GridSpaltenAnpassen(g, breiten, true);
    EXPECT_EQ(breiten, (std::vector<float>{25.0f, 75.0f}));
    // Applies the shares to the current 12000 twips, giving 3000 and 9000, and then leaves a
    // single 0 in the vector as the sign that nothing is pending. The later resize therefore
    // changes no width.
    GridSpaltenAnpassen(g, breiten, false);
    EXPECT_EQ(g.Columns(0).Width(), 3000);
    EXPECT_EQ(g.Columns(1).Width(), 9000);
    EXPECT_EQ(breiten, (std::vector<float>{0.0f}));
    g.resize(400, 200);
    GridSpaltenAnpassen(g, breiten, false);  // nothing pending
    EXPECT_EQ(g.Columns(1).Width(), 9000);

    ui::TwipsProPixelFestlegen(10);  // the widths below in whole pixels
    ui::TDBGrid h;
    for (int i = 0; i < 4; ++i) h.Columns().Add(i);
    h.Columns(0).setWidth(2500);
    h.Columns(1).setWidth(1234);
    // A hidden column takes no part: the three visible ones add up to 10000, the full grid width
    // at 10 twips per pixel.
    h.Columns(1).setVisible(false);
    h.Columns(2).setWidth(5000);
    h.Columns(3).setWidth(2500);
    h.resize(1000, 200);
    std::vector<float> leer;
    GridEinstellungAnwenden(h, leer, false);  // never recorded: unchanged
    EXPECT_EQ(h.Columns(2).Width(), 5000);
    std::vector<float> anteile;
    GridEinstellungAnwenden(h, anteile, true);
    // Shares are stored from index 1 on and cover only the visible columns, so index 2 belongs to
    // column 2 but index 1 to column 0.
    ASSERT_EQ(anteile.size(), 4u);
    EXPECT_FLOAT_EQ(anteile[1], 25);
    EXPECT_FLOAT_EQ(anteile[2], 50);
    EXPECT_FLOAT_EQ(anteile[3], 25);
    h.resize(800, 200);
    // Applying does not use up the shares here, so a second run at 8000 twips must give the same
    // 2000, 4000 and 2000.
    for (int mal = 0; mal < 2; ++mal) {
        GridEinstellungAnwenden(h, anteile, false);
        EXPECT_NEAR(h.Columns(0).Width(), 2000, 0.5);
        EXPECT_NEAR(h.Columns(2).Width(), 4000, 0.5);
        EXPECT_NEAR(h.Columns(3).Width(), 2000, 0.5);
        EXPECT_EQ(h.Columns(1).Width(), 1234);
    }

    QString filter = QStringLiteral("(A LIKE 'x*')");
    h.Columns(0).setFilterText(QStringLiteral("x"));
    h.Columns(3).setFilterText(QStringLiteral("y"));
    // Empties the filter expression passed in together with the filter texts of the columns, so
    // that both stay in step.
    GridSpaltenLeeren(filter, h);
    EXPECT_TRUE(filter.isEmpty());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(h.Columns(i).FilterText().isEmpty());
}
