// The booking table of the statement import: date edits, the row check as
// the grid draws it, deleting rows, F5 and F6, the pop-up menu, and the
// saved table through the window.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QLineEdit>

#include "ImportUmgebung.h"
#include "framework/Tabellendesigner.h"
#include "import/Importtabellendatei.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"

namespace {

// Drives the booking table through the import window and checks both what the grid shows and what
// lands in Zustand.Importtabelle. SetUp fills auszug with five rows, fenster5 opens the window on
// them and numbers them, and aufZeile puts the grid on a cell before a key handler is called
// directly. Two countings meet here: table rows, bookmarks and Pruefen start at 1, while Zellstil
// and Zustand.Zeilen start at 0. The colour dialog, the F5 list and the pop-up menu are replaced
// through global hooks, which must be set before the call that opens them. The last test needs no
// window and works on a bare KontoauszugZustand.
class TabelleTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // Set before a window is opened, so a test can still swap the rows ahead of its own
        // oeffnen(). The cells run date, voucher number, contra account, VAT account, text and the
        // two amounts.
        auszug = {
            {"01.03.2024", "", "4400", "", "Miete", "", "100"},
            {"02.03.2024", "", "4900", "1576", "Strom", "50", ""},
            {"03.03.2024", "", "4400", "", "Zins", "", "2"},
            {"04.03.2024", "", "4900", "", "Porto", "3", ""},
            {"05.03.2024", "", "4900", "", "Gebühr", "1", ""},
        };
    }
    // Opens the window with an editable date column and the five rows numbered 10 to 14. The
    // setting is written before the window exists, and the start number is typed in before
    // BelegNummernVergeben reads it.
    Importfenster& fenster5() {
        EinstellungSchreiben("KontoauszugDatumEditierbar", "1");
        Importfenster& f = oeffnen();
        f.StartbelegNr->setText("10");
        f.BelegNummernVergeben();
        return f;
    }
    // Row first, then column; the key handlers act on whatever cell is current. zeile counts from
    // 1 like the table itself.
    void aufZeile(Importfenster& f, long zeile, int spalte) {
        f.TDBGrid1->setBookmark(ui::ArrayLesezeichen(zeile));
        f.TDBGrid1->setCol(spalte);
    }
    // One column from top to bottom as text, so that a whole deletion or renumbering can be
    // compared in one line.
    QStringList spalte(Importfenster& f, long c) {
        QStringList l;
        for (long r = 1; r <= f.Zustand.Importtabelle.UpperBound(1); ++r) l << zelle(f.Zustand.Importtabelle, r, c);
        return l;
    }
};

}  // namespace

TEST_F(TabelleTest, DatumWirdGeprueft) {
    Importfenster& f = fenster5();
    struct Fall {
        const char* eingabe;
        const char* danach;
    };
    // All three cases edit the same cell, so the accepted date has to come last: 31.02.2024 and
    // abc must leave 01.03.2024 standing, while 1.1.24 replaces it with 01.01.2024.
    const Fall faelle[] = {{"31.02.2024", "01.03.2024"}, {"abc", "01.03.2024"}, {"1.1.24", "01.01.2024"}};
    for (const Fall& fall : faelle) {
        aufZeile(f, 1, SpalteDatum);
        f.TDBGrid1->Columns(SpalteDatum).setValue(vb::Variant(QString::fromUtf8(fall.eingabe)));
        f.TDBGrid1->Update();
        // A refused value may still be pending in the grid after Update; it is dropped here so
        // that the next case does not start with it.
        f.TDBGrid1->CancelUpdate();
        // Read from the table behind the grid, not from the grid, because that is what gets
        // posted.
        const vb::Variant v = f.Zustand.Importtabelle.Value(1, SpalteDatum);
        EXPECT_EQ(vb::DatumAlsText(vb::CDate(v)), QString::fromUtf8(fall.danach)) << fall.eingabe;
    }
}

TEST_F(TabelleTest, ZeilenpruefungImGrid) {
    auszug = {
        {"01.03.2024", "", "4400", "", "gut", "", "1"},
        {"01.03.2023", "", "4400", "", "anderes Jahr", "", "1"},
        {"01.03.2024", "", "", "", "ohne Gegenkonto", "", "1"},
        {"01.03.2024", "", "9999", "", "unbekanntes Gegenkonto", "", "1"},
        {"01.03.2024", "", "4400", "1999", "unbekanntes UStKonto", "", "1"},
        {"01.03.2024", "", "4400", "", "Lesefehler", "", "1"},
        {"01.03.2024", "", "4400", "", "beide Beträge", "2", "1"},
        {"01.03.2024", "", "4400", "", "importiert", "", "1"},
        {"31.12.2024", "", "4900", "1576", "gut", "1", ""},
    };
    // The earlier reader is copied into the capture before the new one is assigned. It fills the
    // table first, and only then can single rows be marked, since the marks sit in Zeilen, which
    // has to exist by then. Index 5 is table row 6, index 7 is table row 8.
    KontoauszugdiensteAktuell().KontoauszugEinlesen = [this, vorher = KontoauszugdiensteAktuell().KontoauszugEinlesen](
                                                          ImportKontoauszug& f) {
        vorher(f);
        f.Zustand.Zeilen[5].fehler = "Betrag nicht lesbar";
        f.Zustand.Zeilen[5].dateizeile = 12;
        f.Zustand.Zeilen[7].importiert = true;
    };
    Importfenster& f = oeffnen();
    // VB colours keep red in the lowest byte, so 255 is pure red.
    const QColor rot = ui::VbFarbe(255);
    // Asks the grid for the style of each row again on every call, as a repaint would. Index r
    // here is row r + 1 for Pruefen.
    auto fehlerhafte = [&] {
        std::vector<bool> l;
        for (long r = 0; r < long(auszug.size()); ++r) l.push_back(f.TDBGrid1->Zellstil(r, SpalteText).ForeColor == rot);
        return l;
    };
    // Only the first and the last row are good; the last one also shows that 31 December still
    // belongs to the booking year.
    EXPECT_EQ(fehlerhafte(), (std::vector<bool>{false, true, true, true, true, true, true, true, false}));
    // The causes told apart.
    EXPECT_EQ(f.Pruefung.Pruefen(f.Zustand, 2).art, Zeilenfehler::Datum);
    // Row 4 carries account 9999, which is not in the chart of accounts yet. The same row turns
    // good further down, once the account has been inserted.
    EXPECT_EQ(f.Pruefung.Pruefen(f.Zustand, 4).art, Zeilenfehler::Konto);
    EXPECT_EQ(f.Pruefung.Pruefen(f.Zustand, 6).art, Zeilenfehler::Lesefehler);
    EXPECT_EQ(f.Pruefung.Pruefen(f.Zustand, 7).art, Zeilenfehler::Betraege);
    EXPECT_EQ(f.Pruefung.Pruefen(f.Zustand, 8).art, Zeilenfehler::Importiert);
    // An account added meanwhile counts at once; reading is not per row.
    const long gelesen = f.Pruefung.Lesungen();
    // Three repaints of nine rows make 27 row checks, and none of them may read the accounts
    // again.
    for (int i = 0; i < 3; ++i) fehlerhafte();
    EXPECT_EQ(f.Pruefung.Lesungen(), gelesen);
    sql("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('9999', 'Neu', 'A')");
    // Index 3 is the row with 9999. No reload of the window lies between the insert and this
    // check.
    EXPECT_FALSE(fehlerhafte()[3]);
    // Another colour redraws in it; the check switched off draws none.
    struct Farbwahl : ColorViewDLG {
        bool Show() override {
            // Green sits in the middle byte, so the number reads the same in VB order and in RGB
            // order. Returning true stands for a confirmed dialog.
            Color = 0x00FF00;
            return true;
        }
    };
    auto vorher = ColorViewDLGErzeugen;
    ColorViewDLGErzeugen = [] { return std::make_unique<Farbwahl>(); };
    f.Fehlerfarbe_Click();
    // The factory is global and is put back right after the click, so later dialogs are built as
    // before.
    ColorViewDLGErzeugen = vorher;
    EXPECT_EQ(f.TDBGrid1->Zellstil(1, SpalteText).ForeColor, ui::VbFarbe(0x00FF00));
    f.Mh3dCheck1[4]->click();
    EXPECT_FALSE(f.TDBGrid1->FetchRowStyle());
    EXPECT_NE(f.TDBGrid1->Zellstil(1, SpalteText).ForeColor, ui::VbFarbe(0x00FF00));
}

TEST_F(TabelleTest, StrgEntfLoeschtAktuelleOderMarkierte) {
    Importfenster& f = fenster5();
    EXPECT_EQ(spalte(f, SpalteBelegNr), (QStringList{"10", "11", "12", "13", "14"}));
    aufZeile(f, 2, SpalteText);
    // The handler takes the key by reference and sets it to 0 once it has dealt with it, which
    // keeps the grid from acting on the key as well.
    int k = ui::vbKeyDelete;
    f.TDBGrid1_KeyDown(k, ui::vbCtrlMask);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(spalte(f, SpalteText), (QStringList{"Miete", "Zins", "Porto", "Gebühr"}));
    // The numbers close up after a deletion: row 3 had 12 and now has 11, so no gap is left in the
    // voucher numbers.
    EXPECT_EQ(spalte(f, SpalteBelegNr), (QStringList{"10", "11", "12", "13"}));
    EXPECT_TRUE(f.Zustand.TabelleGeaendert);
    EXPECT_EQ(f.Zustand.Zeilenanzahl, 4);
    // Marked rows go together, and the current row no longer matters. Taking them out one by one
    // by these numbers would go wrong: with 1 gone, row 3 is Gebühr instead of Porto, and Porto
    // would be left beside Zins.
    for (long z : {1, 3, 4}) f.TDBGrid1->SelBookmarks().Add(ui::ArrayLesezeichen(z));
    k = ui::vbKeyDelete;
    f.TDBGrid1_KeyDown(k, ui::vbShiftMask);
    EXPECT_EQ(spalte(f, SpalteText), (QStringList{"Zins"}));
    EXPECT_EQ(spalte(f, SpalteBelegNr), (QStringList{"10"}));
    // Del alone is the grid's.
    k = ui::vbKeyDelete;
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(k, ui::vbKeyDelete);
}

TEST_F(TabelleTest, F5VorlagenUndF6VonOben) {
    sql("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Gegenkonto, UStKonto) VALUES (1, 'Miete Büro', '4900', NULL)");
    sql("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Gegenkonto, UStKonto) VALUES (2, NULL, NULL, NULL)");
    Importfenster& f = fenster5();
    int gezeigt = 0, kontolisten = 0;
    long gewaehlt = 1;
    // Stands in for the list window and answers with the bookmark of the template numbered
    // gewaehlt. An empty bookmark means that nothing was picked.
    SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) -> dao::Lesezeichen {
        if (a.StammArt == 1) {  // the account column's drop-down has its own list
            ++kontolisten;
            return {};
        }
        ++gezeigt;
        EXPECT_EQ(a.StammArt, 3);
        EXPECT_EQ(a.SuchFeld, "Nr");
        dao::Recordset rs = a.RecSet;
        // gewaehlt is captured by reference, so changing it below switches the template without
        // setting the hook again.
        rs.FindFirst(QStringLiteral("Nr = %1").arg(gewaehlt));
        return rs.Bookmark();
    };
    // Outside the text column there is no template list; in an account
    // column the drop-down's wrapper handles F5.
    aufZeile(f, 1, SpalteGegKto);
    int k = ui::vbKeyF5;
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(gezeigt, 0);
    EXPECT_EQ(kontolisten, 1);
    // An amount column has neither a template list nor a drop-down, so neither counter may move.
    aufZeile(f, 1, SpalteSoll);
    k = ui::vbKeyF5;
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(gezeigt, 0);
    aufZeile(f, 1, SpalteText);
    k = ui::vbKeyF5;
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(gezeigt, 1);
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteText), "Miete Büro");
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteGegKto), "4900");
    // Template 1 has NULL as its VAT account, and the cell was empty before, so it stays empty.
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteUStKto), "");
    // A template with empty fields changes nothing.
    gewaehlt = 2;
    // Row 2 is used because text, contra account and VAT account are all filled there; a NULL
    // field written over one of them would show.
    aufZeile(f, 2, SpalteText);
    k = ui::vbKeyF5;
    f.TDBGrid1_KeyDown(k, 0);
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 2, SpalteText), "Strom");
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 2, SpalteGegKto), "4900");
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 2, SpalteUStKto), "1576");
    // F6 on the top row copies nothing; below it the value of the row above.
    f.TDBGrid1->setFirstRow(ui::ArrayLesezeichen(1));
    aufZeile(f, 1, SpalteText);
    k = ui::vbKeyF6;
    f.TDBGrid1_KeyDown(k, 0);
    // F6 edits the grid's cell; the table behind it is compared only after Update has written the
    // edit through.
    f.TDBGrid1->Update();
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteText), "Miete Büro");
    aufZeile(f, 3, SpalteText);
    k = ui::vbKeyF6;
    f.TDBGrid1_KeyDown(k, 0);
    f.TDBGrid1->Update();
    // Row 3 held Zins and now has the text of row 2.
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 3, SpalteText), "Strom");
}

TEST_F(TabelleTest, PopupSperrenUndGespeicherteTabelle) {
    std::vector<QStringList> menues;
    int16_t wahl = 0;
    // Records the entries of each menu and returns wahl as the position picked. With 0 nothing is
    // picked, so the first calls merely look at the menu.
    PopupAuswahlZeigen = [&](const QStringList& e, bool, QWidget*, const QString& titel, int, int) {
        EXPECT_EQ(titel, "Tabellen-Funktionen");
        menues.push_back(e);
        return wahl;
    };
    // Positions count from 1 as in the menu, the list from 0. An entry ending in ";1" is shown
    // locked.
    auto gesperrt = [&](int pos) { return menues.back()[pos - 1].endsWith(";1"); };
    {
        // Keeps the five rows while auszug is empty; they are put back before fenster5 opens the
        // next window.
        auto leer = auszug;
        auszug.clear();
        Importfenster& f = oeffnen();
        // 2 is VB's right mouse button.
        f.TDBGrid1_MouseUp(2);
        EXPECT_TRUE(gesperrt(1));
        EXPECT_TRUE(gesperrt(2));
        EXPECT_TRUE(gesperrt(4));
        EXPECT_FALSE(gesperrt(6));
        ASSERT_TRUE(schliessen());
        auszug = leer;
    }
    Importfenster& f = fenster5();
    f.TDBGrid1_MouseUp(2);
    EXPECT_FALSE(gesperrt(1));
    // Restoring stays locked until a saved table exists for this format and client; after the save
    // below it is free.
    EXPECT_TRUE(gesperrt(2));
    EXPECT_TRUE(menues.back()[3].startsWith("Aktuelle Zeile löschen"));
    f.TDBGrid1->SelBookmarks().Add(ui::ArrayLesezeichen(1));
    f.TDBGrid1_MouseUp(2);
    // The caption at position 4 follows the marks, as Ctrl+Del does: with at least one row marked,
    // the marked rows go and not the current one.
    EXPECT_TRUE(menues.back()[3].startsWith("Markierte Zeile(n) löschen"));
    f.TDBGrid1->SelBookmarks().Clear();
    // Save: the posting then sees no rows; restore: it sees them again.
    wahl = 1;
    f.TDBGrid1_MouseUp(2);
    const QString datei = daten->pfad("ImportKontoauszug0Mandant1.txt");
    ASSERT_TRUE(QFileInfo(datei).isFile());
    // Saving moves the rows out of the window, it does not copy them. Otherwise the same rows
    // could be posted now and once more after restoring.
    EXPECT_EQ(f.Zustand.Zeilenanzahl, 0);
    EXPECT_FALSE(f.Zustand.TabelleGeaendert);
    f.Command1_Click(1);
    EXPECT_EQ(gebuchteZeilen, 0);
    wahl = 2;
    f.TDBGrid1_MouseUp(2);
    EXPECT_FALSE(gesperrt(2));
    EXPECT_EQ(f.Zustand.Zeilenanzahl, 5);
    // The voucher numbers are part of the saved table and come back unchanged, without a new
    // numbering.
    EXPECT_EQ(spalte(f, SpalteBelegNr), (QStringList{"10", "11", "12", "13", "14"}));
    f.Command1_Click(1);
    EXPECT_EQ(gebuchteZeilen, 5);
    // A damaged file restores nothing and names the line.
    {
        QFile d(datei);
        ASSERT_TRUE(d.open(QIODevice::Append));
        d.write("kaputt\\");
    }
    // A mark in the live table: it would vanish if the restore replaced the rows before the whole
    // file had been read.
    f.Zustand.Importtabelle.SetValue(1, SpalteText, vb::Variant(QStringLiteral("bleibt")));
    EXPECT_FALSE(f.TabelleWiederherstellen());
    EXPECT_TRUE(schirm->meldungen.back().text.contains("Zeile 6"));
    EXPECT_EQ(zelle(f.Zustand.Importtabelle, 1, SpalteText), "bleibt");
    // A failed save keeps the old file and both values.
    ASSERT_TRUE(QFile::remove(datei));
    // A folder at the file's path makes writing fail for every user, root included.
    ASSERT_TRUE(QDir().mkdir(datei));
    // Both are set to values that a successful save would change, to false and 0, so the failure
    // can be told from a save.
    f.Zustand.TabelleGeaendert = true;
    f.Zustand.Zeilenanzahl = 5;
    EXPECT_FALSE(f.TabelleSpeichern());
    EXPECT_TRUE(f.Zustand.TabelleGeaendert);
    EXPECT_EQ(f.Zustand.Zeilenanzahl, 5);
    EXPECT_TRUE(schirm->meldungen.back().text.contains("Nr: "));
    EXPECT_TRUE(schirm->meldungen.back().text.contains("Beschreibung: "));
}

TEST(Importtabelle, ZeilenEntfernenNimmtDieAngabenMit) {
    struct Fall {
        std::set<long> weg;
        const char* bleiben;  // the rows left, by their first cell
    };
    // Row numbers are those of the table before the deletion. For {1, 3, 4, 6} the rows 2 and 5
    // stay; for {0, 6, 7, 9} only 6 exists and goes.
    const Fall faelle[] = {
        {{1, 3, 4, 6}, "25"},
        {{2, 3, 4, 5}, "16"},
        {{0, 6, 7, 9}, "12345"},  // rows outside are passed over
        {{1, 2, 3, 4, 5, 6}, ""},
        {{}, "123456"},
    };
    for (const Fall& f : faelle) {
        KontoauszugZustand z;
        z.Importtabelle.ReDim(1, 6, 0, 7);
        for (long r = 1; r <= 6; ++r) z.Importtabelle.SetValue(r, 0, vb::Variant(QString::number(r)));
        // Brings Zeilen to one entry per table row; the loop below indexes it and needs all six.
        z.ZeilenAngleichen();
        for (long r = 1; r <= 6; ++r) z.Zeilen[size_t(r - 1)].dateizeile = r;
        z.ZeilenEntfernen(f.weg);
        QString zellen, angaben;
        for (long r = 1; r <= z.Importtabelle.Count(1); ++r) zellen += vb::CStr(z.Importtabelle.Value(r, 0));
        for (const Zeilenangaben& a : z.Zeilen) angaben += QString::number(a.dateizeile);
        EXPECT_EQ(zellen, QString::fromUtf8(f.bleiben));
        // Compared with the same string as the cells: if only one of the two lists shrank
        // properly, a read error or an import mark would end up on another row.
        EXPECT_EQ(angaben, QString::fromUtf8(f.bleiben));
    }
}
