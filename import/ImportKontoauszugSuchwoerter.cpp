// The search-word grid and the single-word list of the statement import.

#include <QApplication>
#include <QFontMetrics>

#include "core/Optionen.h"
#include "core/Oberflaeche.h"
#include "import/ImportKontoauszug.h"
#include "button/QXXPButton.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Liste.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "posting/Abfrage.h"

namespace {
// The message the corner click posts to the list.
constexpr int AlleMarkieren = 20;
}

// Hands the grid the address of Zustand.Suchwortliste, so the list needs its three columns before
// the binding, and the binding comes before the widths and the text limit that address those
// columns.
void ImportKontoauszug::suchwortgridEinrichten() {
    ui::TDBGrid* g = TDBGrid2;
    g->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    g->setMarqueeStyle(ui::dbgSolidCellBorder);
    g->setAllowAddNew(true);
    g->setAllowUpdate(true);
    g->setAllowDelete(true);
    g->setRowHeight(2.2 * ui::PixelZuTwipsX(QFontMetrics(font()).horizontalAdvance(u'X')) * 1.0);
    // A list with another number of columns is replaced by an empty one: rows 1 to 0, which is
    // none, and columns 0 to 2. A list that already has three columns keeps its entries.
    if (Zustand.Suchwortliste.Count(2) != 3) Zustand.Suchwortliste.ReDim(1, 0, 0, 2);
    g->setArray(&Zustand.Suchwortliste);
    suchwortbreitenSetzen();
    if (g->Columns().Count() > 2) {
        // Input in the third column is limited to the size of the journal's booking text field. If
        // that field cannot be read, the column keeps its present limit and the setup goes on.
        try {
            g->Columns(2).setDataWidth(int(
                BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Buchungstext")).Size()));
        } catch (const std::exception&) {
        }
    }
    TDBList1->setMultiSelect(ui::dbgMultiSelectSimple);
}

// 20, 50 and 20 percent of the grid's width, once it has one.
void ImportKontoauszug::suchwortbreitenSetzen() {
    ui::TDBGrid* g = TDBGrid2;
    // Before the grid has a width, 9000 twips stand in, which gives columns of 1800, 4500 and
    // 1800.
    const double breite = g->Breite() > 0 ? g->Breite() : 9000;
    const char* titel[3] = {"GegKto,UStKto", "Suchwörter", "Buchungstext"};
    const double anteil[3] = {0.2, 0.5, 0.2};
    for (int i = 0; i < 3 && i < g->Columns().Count(); ++i) {
        ui::Column& c = g->Columns(i);
        c.setCaption(QString::fromUtf8(titel[i]));
        c.setWidth(breite * anteil[i]);
    }
}

void ImportKontoauszug::TDBGrid2_KeyDown(int& KeyCode, int Shift) {
    if (zelleEingabeTasten(TDBGrid2, KeyCode)) return;
    switch (KeyCode) {
    case ui::vbKeyEscape:
        // Escape works in two steps: an open edit is discarded first, and with nothing to discard
        // the key acts like button 0.
        if (TDBGrid2->DataChanged() || TDBGrid2->EditActive()) {
            TDBGrid2->CancelUpdate();
            TDBGrid2->setEditActive(false);
        } else {
            Command1_Click(0);
        }
        KeyCode = 0;
        return;
    case ui::vbKeyDelete: {
        // Delete without a modifier key stays with the grid and its cell editor; with one it
        // removes the whole entry.
        if (Shift == 0) return;
        KeyCode = 0;
        long z;
        // The new-entry row has no bookmark of a stored entry.
        if (!ui::ArrayZeile(TDBGrid2->Bookmark(), z)) return;
        // In an empty list with bounds 1 to 0 no row number passes this test, so Delete is not
        // reached.
        if (z < Zustand.Suchwortliste.LowerBound(1) || z > Zustand.Suchwortliste.UpperBound(1)) return;
        TDBGrid2->CancelUpdate();
        Zustand.Suchwortliste.Delete(1, z);
        TDBGrid2->ReBind();
        TDBGrid2->Refresh();
        return;
    }
    case ui::vbKeyF6:
        KeyCode = 0;
        wertVonOben(TDBGrid2, false);
        return;
    default: return;
    }
}

void ImportKontoauszug::EinzelwortlisteZeigen() {
    long z = 0;
    ui::ArrayZeile(TDBGrid2->Bookmark(), z);
    // Remembers the search-word row for TDBList1_LostFocus, which selects it again. Without a
    // bookmark the value stays 0, below the first row of a list that starts at 1.
    Zustand.SuchwortZeileVorher = z;
    TDBList1->setArray(&Einzelwoerter);
    TDBList1->SelBookmarks().Clear();
    TDBList1->ReBind();
    if (TDBList1->Columns().Count() == 2) {
        TDBList1->Columns(0).setCaption(QStringLiteral("Konten"));
        TDBList1->Columns(1).setCaption(QStringLiteral("Suchwörter hinzufügen<F9>"));
    }
    TDBList1->setVisible(true);
    Command1[2]->setEnabled(false);
    Command1[3]->setEnabled(false);
    // Comes last because a hidden list cannot take the focus, and losing it is what ends the
    // list's use.
    TDBList1->setFocus();
}

void ImportKontoauszug::TDBList1_KeyUp(int& KeyCode, int Shift) {
    (void)Shift;
    switch (KeyCode) {
    case ui::vbKeySpace: {
        const ui::GridLesezeichen lz = TDBList1->Bookmark();
        if (lz.isEmpty()) return;
        ui::GridSelBookmarks& sel = TDBList1->SelBookmarks();
        bool weg = false;
        // Space toggles the current row: a bookmark found in the selection is taken out, otherwise
        // it is added.
        for (int i = 0; i < sel.Count(); ++i)
            if (sel.Item(i) == lz) {
                sel.Remove(i);
                weg = true;
                break;
            }
        if (!weg) sel.Add(lz);
        TDBList1->Refresh();
        KeyCode = 0;
        return;
    }
    case ui::vbKeyF9:
        KeyCode = 0;
        if (auto& h = KontoauszugdiensteAktuell().SuchwoerterHinzufuegen) h(*this);
        // Taking the focus away and letting events run gives TDBList1_LostFocus its turn first. It
        // selects the earlier row, so the target row has to be set after it.
        TDBGrid1->setFocus();
        QApplication::processEvents();
        TDBGrid2->ReBind();
        if (Zustand.SuchwortZiel >= Zustand.Suchwortliste.LowerBound(1) &&
            Zustand.SuchwortZiel <= Zustand.Suchwortliste.UpperBound(1)) {
            TDBGrid2->setBookmark(ui::ArrayLesezeichen(Zustand.SuchwortZiel));
            TDBGrid2->setFirstRow(ui::ArrayLesezeichen(Zustand.SuchwortZiel));
        }
        QApplication::processEvents();
        TDBGrid1->setFocus();
        return;
    case ui::vbKeyEscape:
        KeyCode = 0;
        TDBGrid1->setFocus();
        return;
    default: return;
    }
}

void ImportKontoauszug::TDBList1_MouseUp(int Button, double X, double Y) {
    if (Button != 1) return;
    // The corner lies outside both the rows and the columns. The marking is posted, not done here,
    // so that it happens in TDBList1_PostEvent after this click.
    if (TDBList1->RowContaining(Y) < 0 && TDBList1->ColContaining(X) < 0) TDBList1->PostMsg(AlleMarkieren);
}

void ImportKontoauszug::TDBList1_PostEvent(int MsgId) {
    if (MsgId != AlleMarkieren) return;
    ui::GridSelBookmarks& sel = TDBList1->SelBookmarks();
    const ui::GridLesezeichen aktuell = TDBList1->Bookmark();
    // With anything marked, the click clears the selection; with nothing marked, it marks all
    // rows. With two of five rows marked, the first click leaves none and the second marks five.
    if (sel.Count() > 0) {
        sel.Clear();
    } else {
        for (long z = Einzelwoerter.LowerBound(1); z <= Einzelwoerter.UpperBound(1); ++z) sel.Add(ui::ArrayLesezeichen(z));
    }
    TDBList1->Refresh();
    if (!aktuell.isEmpty()) TDBList1->setBookmark(aktuell);
}

void ImportKontoauszug::TDBList1_LostFocus() {
    TDBList1->setVisible(false);
    // The remembered row is selected only if the list still has it, as entries may have changed
    // meanwhile.
    if (Zustand.SuchwortZeileVorher >= Zustand.Suchwortliste.LowerBound(1) &&
        Zustand.SuchwortZeileVorher <= Zustand.Suchwortliste.UpperBound(1))
        TDBGrid2->setBookmark(ui::ArrayLesezeichen(Zustand.SuchwortZeileVorher));
    Command1[2]->setEnabled(true);
    // Button 3 comes back only if the service behind the single-word list is present.
    Command1[3]->setEnabled(bool(KontoauszugdiensteAktuell().EinzelwoerterAnzeigen));
}
