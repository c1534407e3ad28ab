// The selectors of the journal window (financial account, period, voucher
// cycle) and the account and template lists of the grid: choosing,
// sorting by a heading, column widths, the table designer.

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Datenlisten.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenSql.h"

namespace {

// The pieces join to KontenSuchlisteBuchungstabelle0, the name under which finanzkontoEinrichten
// loads the layout of the account list. A changed piece would look for a different layout.
const QString FinanzkontoLayout = QStringLiteral("KontenSuchliste") + QStringLiteral("Buchungstabelle") + QStringLiteral("0");

// Adds up the visible columns only, so a hidden one takes no room in the list. With visible
// columns of 1200 and 3000 and a hidden one of 500 the result is 4200; the callers add 350, which
// makes a list 4550 wide.
double sichtbareBreite(ui::TDBGrid& liste) {
    double summe = 0;
    for (int i = 0; i < liste.Columns().Count(); ++i)
        if (liste.Columns(i).Visible()) summe += liste.Columns(i).Width();
    return summe;
}

}  // namespace

// Sets up the account selector in a fixed order: sort defaults, layout, query, columns, rows, and
// the chosen account last. The query is built only after the layout is loaded, from whatever sort
// field and direction the two members hold by then.
void BuchungsTabelle::finanzkontoEinrichten() {
    ui::TDBCombo& c = *Finanzkonto;
    // Read before the layout is loaded and set again right after it, so that loading a layout
    // cannot change the height of the edit field.
    const double hoehe = c.EditHeight();
    KontenSortfeld[0] = QStringLiteral("KontoNr");
    KontenSortrichtung[0] = QStringLiteral("ASC");
    const bool neu = ListenlayoutLaden(*c.liste(), FinanzkontoLayout, KontenSortfeld[0], KontenSortrichtung[0]);
    c.setEditHeight(hoehe);
    Data2[0]->Database = datenbank();
    Data2[0]->RecordSource = KontenAuswahlSql(0, KontenSortfeld[0], KontenSortrichtung[0], false, false);
    Data2[0]->ReadOnly = true;
    Data2[0]->Refresh();
    c.setRowSource(Data2[0]);
    dao::Recordset rs = Data2[0]->Recordset();
    // Columns are built from the recordset's fields only when the layout load reports a new list
    // and the query is open; otherwise the columns stay as the load left them.
    if (neu && rs.istOffen()) {
        ListenSpaltenziel ziel(*c.liste(), false, [&c] { return ui::PixelZuTwipsX(c.width()); });
        GridSpaltenEinrichten(1, rs, ziel, KontenSortfeld[0], KontenSortrichtung[0], false, false);
    }
    ListenzeilenLaden(*c.liste(), rs);
    c.setListField(QStringLiteral("KontoNrBezeichnung"));
    // The joined number and name serve as the text of the selector, while KontoNr is its bound
    // value. The column is hidden before the list width is worked out below, so it does not count
    // there.
    if (ui::Column* s = c.Columns().Item(QStringLiteral("KontoNrBezeichnung"))) s->setVisible(false);
    c.setBoundColumn(QStringLiteral("KontoNr"));
    // Given without a check: an account that is gone shows no journal.
    c.setBoundText(EinstellungLesen(QStringLiteral("AktuellesFinanzkonto"), vb::Variant(QString())));
    c.setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    c.setListWidth(sichtbareBreite(*c.liste()) + 350);
}

// --- Enter, status line ----------------------------------------------------------

void BuchungsTabelle::Finanzkonto_KeyDown(int& KeyCode, int) {
    // KeyCode is a reference: what TabulatorSenden returns replaces the Enter key for the caller,
    // so Enter leaves the field as a Tab would.
    if (KeyCode == ui::vbKeyReturn) KeyCode = TabulatorSenden();
}
void BuchungsTabelle::Zeitraum_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::vbKeyReturn) KeyCode = TabulatorSenden();
}
void BuchungsTabelle::Beleghoch_KeyDown(int& KeyCode, int) {
    if (KeyCode == ui::vbKeyReturn) KeyCode = TabulatorSenden();
}

void BuchungsTabelle::Finanzkonto_GotFocus() {
    Hilfetext(QStringLiteral("Eingabe/Auswahl des anzuzeigenden Finanzkontos"));
    // GemerkterWert is shared with the account and template lists of the grid, which put their own
    // values there. Taking the shown account on entry gives Finanzkonto_ItemChange the right value
    // to compare with.
    GemerkterWert = vb::Variant(Finanzkontonummer());
}
void BuchungsTabelle::Zeitraum_GotFocus() { Hilfetext(QStringLiteral("Ausgabezeitraum auswählen (Jahr/Monat/Quartal)")); }
void BuchungsTabelle::Beleghoch_GotFocus() { Hilfetext(Beleghoch->toolTip()); }

// --- choices ---------------------------------------------------------------------

void BuchungsTabelle::Finanzkonto_ItemChange() {
    // Until the window is ready, and while Finanzkonto_HeadClick reads the list anew, a change of
    // item is not a choice and must not read the journal.
    if (!FensterBereit) return;
    const QString wert = Finanzkontonummer();
    // The same account picked again costs no read of the journal. A remembered value that is not
    // text counts as different.
    if (GemerkterWert.istText() && GemerkterWert.textWert() == wert) return;
    GemerkterWert = vb::Variant(wert);
    JournalLaden();
}

void BuchungsTabelle::Finanzkonto_NotInList() {
    if (!FensterBereit) return;
    // No account shown: an empty journal, the commands that need one off.
    Finanzkonto->setBoundText(QString());
    // Remembered as empty text, so that a following item change that still has no account finds
    // the same value and does not read the journal a second time.
    GemerkterWert = vb::Variant(QString());
    JournalLaden();
}

void BuchungsTabelle::Zeitraum_ItemChange() {
    if (!FensterBereit) return;
    long zeile = -1;
    // The row number in the list is itself the period, 0 to 17. A bookmark that gives no row, or a
    // row outside that range, leaves period and journal as they are.
    if (!ui::ArrayZeile(Zeitraum->Bookmark(), zeile) || zeile < 0 || zeile > 17) return;
    // Picking the current period again does nothing, except for 17: there the user may want to
    // enter another range.
    if (zeile == AnzeigeZeitraum && zeile != 17) return;
    if (zeile == 17) {
        // The free range: from and to as the user gives them.
        const QString von = ui::InputBox(QStringLiteral("Von-Datum:"), QStringLiteral("Zeitraum"),
                                     vb::CStr(vb::Variant::Datum(FreierBereichVon)));
        const QString bis = ui::InputBox(QStringLiteral("Bis-Datum:"), QStringLiteral("Zeitraum"),
                                     vb::CStr(vb::Variant::Datum(FreierBereichBis)));
        try {
            // The range changes only when both entries are filled and both are dates. With a from
            // date and an empty to date the earlier range stays, and the journal is still read for
            // period 17 with it.
            if (!von.isEmpty() && !bis.isEmpty() && vb::IsDate(vb::Variant(von)) && vb::IsDate(vb::Variant(bis)))
                FreienBereichSetzen(vb::CDate(vb::Variant(von)), vb::CDate(vb::Variant(bis)));
        } catch (const vb::Fehler&) {
        }
    }
    // Set before the journal is read, so that JournalLaden already finds the new period.
    AnzeigeZeitraum = static_cast<int16_t>(zeile);
    JournalLaden();
}

void BuchungsTabelle::Beleghoch_ItemChange() {
    if (!FensterBereit) return;
    MandantZustand& m = AktiverMandant();
    long k = -1;
    // Row 0 switches the counting up of voucher numbers off; rows 1 to 10 stand for the voucher
    // cycles 0 to 9, hence the k - 1 below. Row 3, for example, selects cycle 2.
    if (!ui::ArrayZeile(Beleghoch->Bookmark(), k) || k < 0 || k > 10) return;
    if (k == 0) {
        m.Beleghoch = false;
        return;
    }
    m.Beleghoch = true;
    m.AktuellerBelegkreislauf = static_cast<int16_t>(k - 1);
    // While a row is being entered, the choice also replaces its voucher number with the proposal
    // for the new cycle. While browsing, only the setting changes, so no saved booking is touched.
    if (Eingabemodus) {
        if (ui::Column* s = TDBGrid1->Columns().Item(QStringLiteral("Belegnummer")))
            s->setValue(vb::Variant(BelegnummerVorschlagen(m.AktuellerBelegkreislauf)));
    }
}

void BuchungsTabelle::Beleghoch_DblClick() {
    // Lets the user fetch a proposal for the cycle already selected, which would raise no item
    // change.
    if (Eingabemodus) Beleghoch_ItemChange();
}

// --- remembered list values ------------------------------------------------------

void BuchungsTabelle::Konto_DropDownOpen(int) {
    // Holds the text of the grid's current cell when the list opens. Sorting by a heading looks
    // for this value again, until a move in the list replaces it with the key of the row reached.
    if (ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col())) GemerkterWert = vb::Variant(s->Text());
}
void BuchungsTabelle::Vorlage_DropDownOpen(int Index) { Konto_DropDownOpen(Index); }

void BuchungsTabelle::Konto_RowChange(int Index) {
    ui::TDBDropDown* d = Konto[static_cast<size_t>(Index)];
    if (ui::Column* s = d->Columns().Item(QStringLiteral("KontoNr"))) GemerkterWert = s->Value();
}
void BuchungsTabelle::Vorlage_RowChange(int Index) {
    ui::TDBDropDown* d = Vorlage[static_cast<size_t>(Index)];
    // The first template list is keyed by number, the second by booking text. Vorlage_HeadClick
    // searches by the same two fields, so both places must change together.
    if (ui::Column* s = d->Columns().Item(Index == 0 ? QStringLiteral("Nr") : QStringLiteral("Buchungstext")))
        GemerkterWert = s->Value();
}

// --- sorting by a heading ----------------------------------------------------------

void BuchungsTabelle::listeSortieren(ui::TDBGrid& liste, ui::Datensteuerung& daten, QString& sortFeld,
                                     QString& sortRichtung, int ColIndex, const std::function<QString()>& abfrage,
                                     const std::function<void()>& wiederfinden, const QString& layoutName) {
    ui::Column* spalte = liste.Columns().Item(ColIndex);
    if (!spalte) return;
    const QString feld = spalte->DataField();
    if (feld.isEmpty()) return;
    bool memo = false;
    const dao::Recordset rs = daten.Recordset();
    // A column without a sort expression and a memo column cannot be sorted by. The return comes
    // before anything is changed, so the old order and heading marks remain.
    if (!rs.istOffen() || Sortierausdruck(rs, feld, memo).isEmpty() || memo) return;
    // A second click on the same heading turns the direction round; another heading keeps the
    // current one. After KontoNr descending, a click on a different column sorts that column
    // descending too.
    if (vb::TextVergleichen(feld, sortFeld) == 0)
        sortRichtung = sortRichtung == QStringLiteral("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // sortFeld and sortRichtung refer to the window's members, which the abfrage callback reads
    // when it is called. Both must therefore be set before the query text is fetched below.
    sortFeld = feld;
    for (int i = 0; i < liste.Columns().Count(); ++i) liste.Columns(i).setHeadingStyle(QStringLiteral("Heading"));
    spalte->setHeadingStyle(sortRichtung == QStringLiteral("ASC") ? QStringLiteral("Aufsteigend") : QStringLiteral("Absteigend"));
    if (!layoutName.isEmpty() && !liste.LayoutFileName().isEmpty()) liste.Layouts().Add(layoutName);
    liste.HoldFields();
    try {
        // Opened into a local first: when the query fails, the data control still has its old
        // source and recordset.
        dao::Recordset neu = datenbank().OpenRecordset(abfrage(), dao::dbOpenDynaset, dao::dbReadOnly);
        daten.RecordSource = abfrage();
        daten.setRecordset(neu);
    } catch (const vb::Fehler&) {
        return;  // the list keeps its recordset
    }
    // Without a remembered value there is no row to return to, so the search is left out.
    if (!GemerkterWert.istNull() && !GemerkterWert.istEmpty() && !vb::CStr(GemerkterWert).isEmpty()) wiederfinden();
}

void BuchungsTabelle::Finanzkonto_HeadClick(int ColIndex) {
    const QString gemerkt = Finanzkontonummer();
    GemerkterWert = vb::Variant(gemerkt);
    // The list read anew is no choice of the user; the same account found
    // again then reloads nothing.
    const bool bereit = FensterBereit;
    FensterBereit = false;
    listeSortieren(*Finanzkonto->liste(), *Data2[0], KontenSortfeld[0], KontenSortrichtung[0], ColIndex,
                   [this] { return KontenAuswahlSql(0, KontenSortfeld[0], KontenSortrichtung[0], false, false); },
                   [this, gemerkt] {
                       Finanzkonto->setBoundText(gemerkt);
                       // Pending events run here while FensterBereit is still false, so an item
                       // change among them is ignored. After the flag is restored it would count
                       // as a choice.
                       ui::DoEvents();
                       if (Finanzkonto->isVisible()) Finanzkonto->OpenCombo();
                   },
                   Finanzkonto->LayoutName());
    // Put back to its earlier value rather than to true, so a window that was not ready does not
    // become ready through a sort.
    FensterBereit = bereit;
}

void BuchungsTabelle::Konto_HeadClick(int Index, int ColIndex) {
    const size_t i = static_cast<size_t>(Index);
    ui::TDBDropDown* d = Konto[i];
    listeSortieren(*d, *Data2[i], KontenSortfeld[i], KontenSortrichtung[i], ColIndex,
                   [this, Index, i] { return KontenAuswahlSql(static_cast<int16_t>(Index), KontenSortfeld[i], KontenSortrichtung[i], false, false); },
                   [this, i] {
                       try {
                           // Data2 is shared out by index: 0 belongs to Finanzkonto, 1 and 2 to
                           // the account lists, 3 and 4 to the template lists. For Konto the index
                           // is therefore the same, while Vorlage adds 3.
                           dao::Recordset rs = Data2[i]->Recordset();
                           rs.FindFirst(QStringLiteral("KontoNr = ") + SqlText(vb::CStr(GemerkterWert)));
                       } catch (const vb::Fehler&) {
                       }
                   },
                   d->LayoutName());
}

void BuchungsTabelle::Vorlage_HeadClick(int Index, int ColIndex) {
    const size_t i = static_cast<size_t>(Index);
    ui::TDBDropDown* d = Vorlage[i];
    ui::Datensteuerung* daten = Data2[i + 3];
    listeSortieren(*d, *daten, VorlagenSortfeld[i], VorlagenSortrichtung[i], ColIndex,
                   [this, i] {
                       return QStringLiteral("SELECT * FROM Buchungsvorlagen ") + QStringLiteral(" ORDER BY ") +
                              VorlagenSortfeld[i] + u' ' + VorlagenSortrichtung[i];
                   },
                   [this, i, daten] {
                       try {
                           dao::Recordset rs = daten->Recordset();
                           const QString wert = vb::CStr(GemerkterWert);
                           // The number is compared without quotes, the booking text as an SQL
                           // text. A remembered value that cannot be converted raises an error
                           // that is caught, and the sorted list simply stays where it is.
                           if (i == 0)
                               rs.FindFirst(QStringLiteral("Nr = ") + QString::number(vb::CDbl(vb::Variant(wert))));
                           else
                               rs.FindFirst(QStringLiteral("Buchungstext = ") + SqlText(wert));
                       } catch (const vb::Fehler&) {
                       }
                   },
                   d->LayoutName());
}

// --- column widths ---------------------------------------------------------------------

void BuchungsTabelle::Finanzkonto_ColResize(int, int&) {
    // Put off until the resize handler has returned, so that the sum is taken from the column's
    // new width. An open list is closed and opened again to appear in its new size.
    Nachher(this, [this] {
        Finanzkonto->setListWidth(sichtbareBreite(*Finanzkonto->liste()) + 350);
        if (!Finanzkonto->LayoutName().isEmpty() && !Finanzkonto->LayoutFileName().isEmpty())
            Finanzkonto->Layouts().Add(Finanzkonto->LayoutName());
        if (Finanzkonto->IsOpen()) {
            Finanzkonto->CloseCombo();
            Finanzkonto->OpenCombo();
        }
    });
}

void BuchungsTabelle::listenbreiteNeu(ui::TDBDropDown& liste) {
    const double w = sichtbareBreite(liste) + 350;
    if (!liste.LayoutName().isEmpty() && !liste.LayoutFileName().isEmpty()) liste.Layouts().Add(liste.LayoutName());
    // The open state is noted before closing, so that only a list that was open is opened again.
    const bool offen = liste.IsOpen();
    if (offen) liste.Schliessen(false);
    // The list never gets wider than the grid: columns of 9000 plus 350 in a grid of 8000 give
    // 8000.
    liste.setBreite(std::min(w, TDBGrid1->Breite()));
    if (offen) liste.Oeffnen();
}

void BuchungsTabelle::Konto_ColResize(int Index, int, int&) {
    ui::TDBDropDown* d = Konto[static_cast<size_t>(Index)];
    Nachher(this, [this, d] { listenbreiteNeu(*d); });
}

void BuchungsTabelle::Vorlage_ColResize(int Index, int, int&) {
    ui::TDBDropDown* d = Vorlage[static_cast<size_t>(Index)];
    Nachher(this, [this, d] { listenbreiteNeu(*d); });
}

// --- the table designer ---------------------------------------------------------------

void BuchungsTabelle::tabellenDesigner(ui::TDBGrid* grid, ui::TDBCombo* combo, ui::TDBDropDown* dd, const QString&) {
    if (TabellenFunktionenMenue(this, false, false, 0, false) != 1) return;
    // Callers pass just one of the three controls; a combo stands for its inner list, and a
    // drop-down is itself a grid.
    ui::TDBGrid* liste = combo ? combo->liste() : dd ? static_cast<ui::TDBGrid*>(dd) : grid;
    // The designer is a callback that may not be set; then the menu choice has no effect.
    if (liste && Gridumgebung().TabellenDesigner) Gridumgebung().TabellenDesigner(*liste, liste->LayoutName());
}

void BuchungsTabelle::Finanzkonto_MouseDown(int Button, int, double, double) {
    if (Button == 2) tabellenDesigner(nullptr, Finanzkonto, nullptr, QStringLiteral("Kontensuchliste"));
}
void BuchungsTabelle::Konto_MouseDown(int Index, int Button, int, double, double) {
    if (Button == 2) tabellenDesigner(nullptr, nullptr, Konto[static_cast<size_t>(Index)], QStringLiteral("Kontensuchliste"));
}
void BuchungsTabelle::Vorlage_MouseDown(int Index, int Button, int, double, double) {
    if (Button == 2) tabellenDesigner(nullptr, nullptr, Vorlage[static_cast<size_t>(Index)], QStringLiteral("Vorlagensuchliste"));
}
