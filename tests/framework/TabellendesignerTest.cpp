/*
 * Tests the table designer against an in-memory table that keeps its settings and column values in
 * maps and logs each write. The designer loads the table with EigenschaftenLaden, lets its rows be
 * edited as a separate copy, and writes them back in Speichern. The write log therefore shows both
 * what saving touches and that editing alone touches nothing. Further tests cover the differences
 * between grid, drop-down and combo, the return to the default layout, the colour dialog and the
 * window that drives the same data.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "Programmordner.h"
#include "framework/Tabellendesigner.h"
#include "framework/TabellenDesignerFenster.h"
#include "platform/objects/Objekte.h"
#include "platform/ui/MsgBox.h"

namespace {

using TE = Tabelleneinstellung;

// Columns are stored in a different order from their display positions, so a row number is not a
// column index: row 0 shows column 1 (Saldo), row 1 column 2 (Belegnummer) and row 2 column 0
// (Belegdatum). Keep this mapping in mind when reading the expectations below.
struct Testtabelle : Designziel {
    Art typ;
    std::map<TE, QVariant> einstellungen;
    struct Spalte { QString feld; std::map<int, QVariant> werte; };
    std::vector<Spalte> spalten;
    std::vector<std::pair<int, int>> geschrieben;  // column, field
    std::vector<TE> allgemeinGeschrieben;
    QStringList hinzugefuegt, entfernt;
    QString layout = QStringLiteral("Journal");

    explicit Testtabelle(Art a) : typ(a) {
        auto spalte = [&](const char* feld, const char* caption, int order, int merge) {
            spalten.push_back({QString::fromUtf8(feld),
                               {{FeldOrder, order}, {FeldCaption, QString::fromUtf8(caption)}, {FeldMerge, merge},
                                {FeldBackColor, 255}, {FeldVisible, true}}});
        };
        spalte("Belegdatum", "Datum", 2, 1);
        spalte("", "Saldo", 0, 2);  // unbound: found by its caption
        spalte("Belegnummer", "Beleg\r\nNr", 1, 0);
        // Only the highlight colours are preset. The selected colours stay unset, so a value found
        // there after saving must have been derived.
        einstellungen[TE::HighlightBack] = 7;
        einstellungen[TE::HighlightFore] = 8;
    }
    Art art() const override { return typ; }
    // A setting that was never given yields an invalid QVariant instead of a default.
    QVariant Einstellung(TE e) const override {
        const auto it = einstellungen.find(e);
        return it == einstellungen.end() ? QVariant() : it->second;
    }
    // Logs the write even if the value is unchanged, which lets tests tell a rewritten setting
    // from an untouched one.
    void setEinstellung(TE e, const QVariant& w) override {
        einstellungen[e] = w;
        allgemeinGeschrieben.push_back(e);
    }
    int Spaltenanzahl() const override { return int(spalten.size()); }
    QString DataField(int i) const override { return spalten[i].feld; }
    QVariant Spaltenwert(int i, Spaltenfeld f) const override {
        const auto it = spalten[i].werte.find(f);
        return it == spalten[i].werte.end() ? QVariant() : it->second;
    }
    // Field names are searched through all columns before captions, so a caption that equals
    // another column's field name cannot win. The caption is compared with its raw line break, and
    // -1 means no match.
    int SpalteNachSchluessel(const QString& s) const override {
        for (int i = 0; i < int(spalten.size()); ++i)
            if (spalten[i].feld == s) return i;
        for (int i = 0; i < int(spalten.size()); ++i)
            if (spalten[i].werte.at(FeldCaption).toString() == s) return i;
        return -1;
    }
    void setSpaltenwert(int i, Spaltenfeld f, const QVariant& w) override {
        spalten[i].werte[f] = w;
        geschrieben.push_back({i, f});
    }
    QString LayoutName() const override { return layout; }
    // Adding and removing layouts is only recorded, so the tests can check the name and the number
    // of calls.
    void LayoutHinzufuegen(const QString& n) override { hinzugefuegt << n; }
    void LayoutEntfernen(const QString& n) override { entfernt << n; }
};

QStringList schluessel(const TabellenDesignerDaten& d) {
    QStringList r;
    for (const auto& z : d.Spaltentabelle) r << z[FeldSchluessel].toString();
    return r;
}

TEST(Tabellendesigner, RowsByDisplayPositionAndMoves) {
    Testtabelle t(Designziel::Grid);
    TabellenDesignerDaten d(t);
    d.EigenschaftenLaden();
    // The display positions 2, 0 and 1 are sorted to 0, 1 and 2, and the unbound column is
    // identified by its caption.
    EXPECT_EQ(schluessel(d), (QStringList{"Saldo", "Belegnummer", "Belegdatum"}));
    EXPECT_FALSE(d.Spaltentabelle[0][FeldMerge].toBool());  // Merge 2 is not 1
    // The line break is shown as one visible mark, so the title can be edited in a single-line
    // field.
    EXPECT_EQ(d.Spaltentitel(1), QStringLiteral("Beleg<CR>Nr"));

    struct Zug { int zeile; bool hoch; int danach; QStringList reihe; };
    // The moves build on each other. The first two run against the top and bottom edge and change
    // nothing; the third swaps rows 2 and 1; the fourth then swaps Saldo with Belegdatum. The
    // return value is the row's new position, or the old one at an edge.
    const Zug zuege[] = {
        {0, true, 0, {"Saldo", "Belegnummer", "Belegdatum"}},
        {2, false, 2, {"Saldo", "Belegnummer", "Belegdatum"}},
        {2, true, 1, {"Saldo", "Belegdatum", "Belegnummer"}},
        {0, false, 1, {"Belegdatum", "Saldo", "Belegnummer"}},
    };
    for (const Zug& z : zuege) {
        SCOPED_TRACE(z.zeile);
        EXPECT_EQ(d.Verschieben(z.zeile, z.hoch), z.danach);
        EXPECT_EQ(schluessel(d), z.reihe);
    }
    EXPECT_TRUE(t.geschrieben.empty());  // the control changes only when saving
}

TEST(Tabellendesigner, SavingWritesEverythingAndStoresTheLayout) {
    struct Fall { Designziel::Art art; bool datenfarben, springMode, selected; };
    for (const Fall& f : {Fall{Designziel::Grid, true, true, true}, Fall{Designziel::DropDown, true, false, true},
                          Fall{Designziel::Combo, false, false, false}}) {
        SCOPED_TRACE(int(f.art));
        Testtabelle t(f.art);
        // Set for all three kinds, so that a missing write is due to the kind of control and not
        // to a missing value.
        t.einstellungen[TE::SpringMode] = true;
        TabellenDesignerDaten d(t);
        d.EigenschaftenLaden();
        d.setSpaltentitel(0, QStringLiteral("End<CR>saldo"));
        d.Spaltentabelle[0][FeldMerge] = true;
        d.Speichern();
        // Row 0 belongs to column 1, and the visible mark has been turned back into a real line
        // break.
        EXPECT_EQ(t.spalten[1].werte[FeldCaption].toString(), QStringLiteral("End\r\nsaldo"));
        // Merging is written back as 1 or 0. Column 1 started with 2, was loaded as not merged and
        // then switched on, so it ends as 1 and not as its old 2.
        EXPECT_EQ(t.spalten[1].werte[FeldMerge], QVariant(1));
        EXPECT_EQ(t.spalten[0].werte[FeldMerge], QVariant(1));
        EXPECT_EQ(t.spalten[2].werte[FeldMerge], QVariant(0));
        // The log is checked because the value would not tell: the colour is 255 whether it was
        // rewritten or left alone.
        const bool farbe = std::count(t.geschrieben.begin(), t.geschrieben.end(), std::pair<int, int>{0, FeldBackColor});
        EXPECT_EQ(farbe, f.datenfarben);
        auto geschrieben = [&](TE e) { return std::count(t.allgemeinGeschrieben.begin(), t.allgemeinGeschrieben.end(), e) > 0; };
        EXPECT_EQ(geschrieben(TE::SpringMode), f.springMode);
        EXPECT_EQ(geschrieben(TE::SelectedBack), f.selected);
        EXPECT_EQ(geschrieben(TE::RecordSelectors), f.art != Designziel::Combo);
        if (f.selected) {
            // The table never had this setting; 8 is its HighlightFore, carried over when saving.
            EXPECT_EQ(t.einstellungen[TE::SelectedFore], QVariant(8));
        }
        EXPECT_EQ(t.hinzugefuegt, QStringList{"Journal"});
        EXPECT_EQ(d.Darstellungen().size(), f.art == Designziel::Combo ? 3 : 4);
    }
}

TEST(Tabellendesigner, DefaultLayoutOnlyWhenConfirmed) {
    Programmordner ordner;
    // Pairs the user's answer with the expected return value. After No the layout must stay, after
    // Yes it is removed under the table's layout name.
    for (auto [antwort, schliesst] : {std::pair{ui::vbNo, false}, {ui::vbYes, true}}) {
        Testtabelle t(Designziel::Grid);
        TabellenDesignerDaten d(t);
        ui::AntwortSkript skript;
        skript.msgBox(antwort);
        EXPECT_EQ(d.GrundwerteEinstellen(), schliesst);
        EXPECT_EQ(t.entfernt, schliesst ? QStringList{"Journal"} : QStringList{});
        ASSERT_EQ(skript.meldungen().size(), 1u);
        // The second button, No, is the default, so pressing Enter by reflex does not discard the
        // layout.
        EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    }
}

}  // namespace

namespace {

// Replaces the colour dialog. The fields are static because the designer creates the dialog
// through the factory and the test never holds the instance. An empty answer acts as Cancel and
// leaves Color as it was.
struct Farbskript : ColorViewDLG {
    static inline std::optional<int32_t> antwort;
    static inline int32_t angeboten = -1;
    bool Show() override {
        // Must be noted before the answer overwrites Color.
        angeboten = Color;
        if (!antwort) return false;
        Color = *antwort;
        return true;
    }
};

TEST(Tabellendesigner, ColourSwatchesOfTheColumn) {
    // The factory is global and the library test below calls it too, so the original is put back
    // at the end.
    const auto vorher = ColorViewDLGErzeugen;
    ColorViewDLGErzeugen = [] { return std::make_unique<Farbskript>(); };
    struct Fall { Designziel::Art art; int swatch; std::optional<int32_t> antwort; int feld; QVariant erwartet; };
    // Row 2 is Belegdatum, whose background starts as 255. A combo has no data colours: swatch 10
    // still returns the chosen colour, but the row's field stays without a value, while swatch 12
    // for the heading is stored as usual.
    const Fall faelle[] = {
        {Designziel::Grid, 10, 0x123456, FeldBackColor, 0x123456},
        {Designziel::Grid, 13, 0x00FF00, FeldHeadForeColor, 0x00FF00},
        {Designziel::Grid, 10, std::nullopt, FeldBackColor, 255},  // cancelled: unchanged
        {Designziel::Grid, 0, 0x111111, FeldBackColor, 255},       // a general swatch leaves the row
        {Designziel::Combo, 10, 0x123456, FeldBackColor, QVariant()},
        {Designziel::Combo, 12, 0x123456, FeldHeadBackColor, 0x123456},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.swatch);
        Testtabelle t(f.art);
        TabellenDesignerDaten d(t);
        d.EigenschaftenLaden();
        Farbskript::antwort = f.antwort;
        const auto farbe = d.FarbeWaehlen(f.swatch, int32_t(0x80000005u), 2);
        EXPECT_EQ(farbe, f.antwort);
        EXPECT_NE(Farbskript::angeboten, int32_t(0x80000005u));  // offered as a plain colour
        EXPECT_EQ(d.Spaltentabelle[2][f.feld], f.erwartet);
    }
    ColorViewDLGErzeugen = vorher;
}

TEST(Tabellendesigner, FarbdialogAusDerBibliothek) {
    // The library next to the program gives the dialog; without it there is none.
    objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    EXPECT_TRUE(ColorViewDLGErzeugen());
    QTemporaryDir leer;
    objekte::BibliotheksordnerSetzen({leer.path()});
    EXPECT_FALSE(ColorViewDLGErzeugen());
    Testtabelle t(Designziel::Grid);
    TabellenDesignerDaten d(t);
    d.EigenschaftenLaden();
    // Without a dialog the result is the same as after Cancel.
    EXPECT_EQ(d.FarbeWaehlen(10, 255, 2), std::nullopt);
    // Drops the path of the temporary folder, which is deleted at the end of this test.
    objekte::BibliotheksordnerSetzen({});
}

}  // namespace

namespace {

TEST(Tabellendesigner, WindowShowsKindAndSavesEdits) {
    // Qt needs an application object before the first widget is created.
    anwendungSicherstellen();
    for (auto art : {Designziel::Grid, Designziel::Combo}) {
        SCOPED_TRACE(int(art));
        Testtabelle t(art);
        // Differs from the displayed name on purpose: the window title uses the name passed to
        // Daten, while the layout is saved under this one.
        t.layout = QStringLiteral("Eigener");
        TabellenDesigner w;
        w.Daten(t, QStringLiteral("Angezeigt"));
        w.Form_Load();
        EXPECT_EQ(w.Caption(), QStringLiteral("Tabellen-Designer: Angezeigt"));
        // isHidden() also works here, where the window is never shown; isVisible() would be false
        // for each control.
        EXPECT_EQ(w.Mh3dCheck1[1]->isHidden(), art == Designziel::Combo);
        EXPECT_EQ(w.Farbe[8]->isHidden(), art == Designziel::Combo);
        EXPECT_EQ(w.Farbe[10]->isHidden(), art == Designziel::Combo);
        ASSERT_EQ(w.TDBList1->count(), 3);
        EXPECT_EQ(w.TDBList1->item(0)->text(), QStringLiteral("Saldo"));
        // Selecting a row fills the edit fields, so the changes below apply to Belegnummer, which
        // is column 2 of the table.
        w.TDBList1->setCurrentRow(1);
        EXPECT_EQ(w.TDBText1[1]->text(), QStringLiteral("Beleg<CR>Nr"));
        w.Mh3dCheck1[5]->setChecked(false);  // hide Belegnummer
        w.Command1_Click(3);                 // and move it to the front
        // The selection has to follow the moved row, otherwise the next edit would hit another
        // column.
        EXPECT_EQ(w.TDBList1->currentItem()->text(), QStringLiteral("Belegnummer"));
        w.Command1_Click(1);
        EXPECT_EQ(t.spalten[2].werte[FeldVisible], QVariant(false));
        // Belegnummer moved from display position 1 to 0, and the new position reaches the table
        // only through the save above.
        EXPECT_EQ(t.spalten[2].werte[FeldOrder], QVariant(0));
        EXPECT_EQ(t.hinzugefuegt, QStringList{"Eigener"});
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
}

}  // namespace
