// The search-word grid and the single-word list of the statement import.

#include "ImportUmgebung.h"
#include "button/QXXPButton.h"
#include <QTest>

#include "platform/ui/Liste.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Tastencode.h"

namespace {

class SuchwortTest : public ImportTest {
protected:
    Importfenster& mitListe() {
        EinstellungSchreiben("KontoauszugWortliste", "4400=Miete=Mieteinnahme\r4900,1576=Strom=\r", true);
        auszug = {{"01.03.2024", "", "4400", "", "Miete Müller GmbH", "", "100"}};
        return oeffnen();
    }
    static int marken(Importfenster& f) { return f.TDBList1->SelBookmarks().Count(); }
};

}  // namespace

TEST_F(SuchwortTest, LadenUndSchreiben) {
    Importfenster& f = mitListe();
    ASSERT_EQ(f.Zustand.Suchwortliste.Count(1), 2);
    EXPECT_EQ(f.TDBGrid2->Columns(0).Caption(), "GegKto,UStKto");
    EXPECT_EQ(f.TDBGrid2->Columns(1).Caption(), "Suchwörter");
    EXPECT_EQ(zelle(f.Zustand.Suchwortliste, 2, 0), "4900,1576");
    // "=" and CR cannot be stored: refused in the cell.
    f.TDBGrid2->setBookmark(ui::ArrayLesezeichen(1));
    f.TDBGrid2->setCol(1);
    for (const char* falsch : {"Miete=Pacht", "Miete\rPacht"}) {
        f.TDBGrid2->Columns(1).setValue(vb::Variant(QString::fromUtf8(falsch)));
        f.TDBGrid2->Update();
        f.TDBGrid2->CancelUpdate();
        EXPECT_EQ(zelle(f.Zustand.Suchwortliste, 1, 1), "Miete");
    }
    EXPECT_EQ(schirm->meldungen.size(), 2u);
    f.TDBGrid2->Columns(1).setValue(vb::Variant(QStringLiteral("Miete Pacht")));
    ASSERT_TRUE(schliessen());
    EXPECT_EQ(EinstellungLesen("KontoauszugWortliste", vb::Variant(), true, true),
              "4400=Miete Pacht=Mieteinnahme\r4900,1576=Strom=\r");
}

TEST_F(SuchwortTest, StrgEntfNurAufGespeichertenEintraegen) {
    Importfenster& f = mitListe();
    f.TDBGrid2->setBookmark(ui::ArrayLesezeichen(1));
    int k = ui::vbKeyDelete;
    f.TDBGrid2_KeyDown(k, ui::vbCtrlMask);
    EXPECT_EQ(k, 0);
    ASSERT_EQ(f.Zustand.Suchwortliste.Count(1), 1);
    EXPECT_EQ(zelle(f.Zustand.Suchwortliste, 1, 1), "Strom");
    // The new-entry row: nothing.
    f.TDBGrid2->setAktuelleZeile(f.TDBGrid2->Zeilenzahl());
    k = ui::vbKeyDelete;
    f.TDBGrid2_KeyDown(k, ui::vbCtrlMask);
    EXPECT_EQ(f.Zustand.Suchwortliste.Count(1), 1);
}

TEST_F(SuchwortTest, EinzelwortlisteMarkierenUndSchliessen) {
    Importfenster& f = mitListe();
    f.TDBGrid2->setBookmark(ui::ArrayLesezeichen(2));
    f.Command1_Click(3);
    EXPECT_EQ(wortlisten, 1);
    ASSERT_TRUE(f.TDBList1->isVisible());
    EXPECT_FALSE(f.Command1[2]->isEnabled());
    EXPECT_FALSE(f.Command1[3]->isEnabled());
    EXPECT_EQ(f.Zustand.SuchwortZeileVorher, 2);
    // Space twice: marked, unmarked.
    f.TDBList1->setBookmark(ui::ArrayLesezeichen(2));
    int k = ui::vbKeySpace;
    f.TDBList1_KeyUp(k, 0);
    EXPECT_EQ(marken(f), 1);
    k = ui::vbKeySpace;
    f.TDBList1_KeyUp(k, 0);
    EXPECT_EQ(marken(f), 0);
    // The corner: with two marked all go, then all three come.
    for (long z : {1, 3}) f.TDBList1->SelBookmarks().Add(ui::ArrayLesezeichen(z));
    f.TDBList1_PostEvent(20);
    EXPECT_EQ(marken(f), 0);
    f.TDBList1_PostEvent(20);
    EXPECT_EQ(marken(f), 3);
    EXPECT_EQ(f.TDBList1->Bookmark(), ui::ArrayLesezeichen(2));
    // F9: the words go to the list's service; the list closes, the buttons return.
    f.TDBGrid2->setBookmark(ui::ArrayLesezeichen(1));
    k = ui::vbKeyF9;
    f.TDBList1_KeyUp(k, 0);
    f.TDBList1_LostFocus();  // what the focus leaving the list does
    EXPECT_EQ(hinzugefuegt, 1);
    EXPECT_FALSE(f.TDBList1->isVisible());
    EXPECT_TRUE(f.Command1[2]->isEnabled());
    EXPECT_TRUE(f.Command1[3]->isEnabled());
    EXPECT_EQ(f.TDBGrid2->Bookmark(), ui::ArrayLesezeichen(2));  // back on the row it stood on
    // F7 in the booking table opens it for the table's row.
    int f7 = ui::vbKeyF7;
    f.TDBGrid1_KeyDown(f7, 0);
    EXPECT_EQ(wortlisten, 2);
    EXPECT_TRUE(f.TDBList1->isVisible());
}

TEST_F(SuchwortTest, LeertasteMarkiertEinWortEinmal) {
    // The real key, press and release, as the user types it.
    Importfenster& f = mitListe();
    QApplication::setActiveWindow(&f);
    f.TDBGrid2->setAktuelleZeile(f.TDBGrid2->Zeilenzahl());
    f.Command1_Click(3);
    ASSERT_TRUE(f.TDBList1->isVisible());
    f.TDBList1->setBookmark(ui::ArrayLesezeichen(2));
    QWidget* ansicht = f.TDBList1->ansicht();
    for (const int erwartet : {1, 0, 1}) {
        QTest::keyClick(ansicht, Qt::Key_Space);
        EXPECT_EQ(marken(f), erwartet);
    }
    EXPECT_EQ(f.TDBList1->SelBookmarks().Item(0), ui::ArrayLesezeichen(2));
}
