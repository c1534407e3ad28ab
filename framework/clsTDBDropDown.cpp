/*
 * Fills a drop-down list from a query and carries the chosen entry into a cell of the grid it
 * serves. theCombo stores the list, the data control, the query and the grid; theComboResize then
 * sets the limit on which the column widths depend. m_gespeichert holds the text of the current
 * entry so that it can be found again after a heading sort, and m_spalteGeaendert collects column
 * changes until the list closes. The arrow key and the search write to the cell through
 * zellTextSetzen.
 */
#include "framework/clsTDBDropDown.h"

#include <QMdiSubWindow>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "framework/Datenlisten.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

clsTDBDropDown::~clsTDBDropDown() = default;

// Needs m_abfrage to be built beforehand and returns false without a data control, so m_daten may
// be used after a true result.
bool clsTDBDropDown::listeOeffnen(long optionen, int sperren) {
    if (!m_daten) return false;
    return ListeOeffnen(*m_daten, m_morbek, m_abfrage, m_sortFeld, m_sortRichtung, optionen, sperren, m_letzteAbfrage);
}

void clsTDBDropDown::theCombo(ui::TDBDropDown* mCombo, ui::Datensteuerung* mRS, const QString& mSQL,
                              const QString& mSortFeld, const QString& mSortRichtung, const QString& mLayout,
                              int16_t mStammTabelle, const QString& mListColumn, const QString& AufrufSuchVorgabe,
                              ui::TDBGrid* mGrid, bool RecSetausMorbek) {
    // A repeated call would otherwise run the handlers twice, or leave a former list connected.
    if (m_dd) disconnect(m_dd, nullptr, this, nullptr);
    m_dd = mCombo;
    if (!mCombo) return;
    connect(mCombo, &ui::TDBGrid::ColMove, this, &clsTDBDropDown::pCombo_ColMove);
    connect(mCombo, &ui::TDBGrid::ColResize, this, &clsTDBDropDown::pCombo_ColResize);
    connect(mCombo, &ui::TDBDropDown::DropDownClose, this, &clsTDBDropDown::pCombo_DropDownClose);
    connect(mCombo, &ui::TDBDropDown::DropDownOpen, this, &clsTDBDropDown::pCombo_DropDownOpen);
    connect(mCombo, &ui::TDBGrid::HeadClick, this, &clsTDBDropDown::pCombo_HeadClick);
    connect(mCombo, &ui::TDBGrid::MouseUp, this, &clsTDBDropDown::pCombo_MouseUp);
    connect(mCombo, &ui::TDBGrid::PostEvent, this, &clsTDBDropDown::pCombo_PostEvent);
    connect(mCombo, &ui::TDBDropDown::RowChange, this, &clsTDBDropDown::pCombo_RowChange);
    connect(mCombo, &ui::TDBGrid::RowResize, this, &clsTDBDropDown::pCombo_RowResize);

    // The layout may replace these copies; the caller's own values stay available for the second
    // attempt below.
    QString sortFeld = mSortFeld;
    QString sortRichtung = mSortRichtung;
    const bool neu = ListenlayoutLaden(*mCombo, mLayout, sortFeld, sortRichtung);
    m_sortFeld = sortFeld;
    m_sortRichtung = sortRichtung;
    m_sql = mSQL;
    m_bedingung = AufrufSuchVorgabe;
    m_morbek = RecSetausMorbek;
    m_abfrage = Listenabfrage(m_sql, m_bedingung);
    m_daten = mRS;
    if (mRS && mCombo->RowSource() != mRS) mCombo->setRowSource(mRS);
    // A sort field of the layout file the query lacks: the list's own order
    // rather than no list at all.
    if (!listeOeffnen(dao::dbSeeChanges, dao::dbReadOnly) && (m_sortFeld != mSortFeld || m_sortRichtung != mSortRichtung)) {
        // Only worth trying because the layout changed the sort; with the caller's values the same
        // query would fail again.
        m_sortFeld = mSortFeld;
        m_sortRichtung = mSortRichtung;
        listeOeffnen(dao::dbSeeChanges, dao::dbReadOnly);
    }
    dao::Recordset rs = mRS ? mRS->Recordset() : dao::Recordset();
    if (neu && rs.istOffen()) {
        ListenSpaltenziel ziel(*mCombo, true);
        GridSpaltenEinrichten(mStammTabelle, rs, ziel, m_sortFeld, m_sortRichtung, false, false);
    }
    m_anzahl = ListenzeilenLaden(*mCombo, rs);
    if (!mListColumn.isEmpty()) mCombo->setListField(mListColumn);
    mCombo->setAllowColSelect(false);
    mCombo->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    mCombo->setScrollTrack(true);
    m_layout = mLayout;
    m_stammTabelle = mStammTabelle;
    m_grid = mGrid;
}

// Cuts visible columns to the given width, then fits the list to their sum plus 350. For an area
// of 10000 the limit is 9500 and the first column cap 7600: columns of 8000 and 1000 give 7600 +
// 1000 + 350 = 8950. Once the sum passes the limit, the remaining columns are not cut.
void clsTDBDropDown::breiteSetzen(double spaltengrenze) {
    if (!m_dd) return;
    double summe = 0;
    for (int i = 0; i < m_dd->Columns().Count(); ++i) {
        ui::Column& s = m_dd->Columns(i);
        if (s.Visible()) {
            if (s.Width() > spaltengrenze) s.setWidth(spaltengrenze);
            summe += s.Width();
        }
        if (summe > m_maxBreite) break;
    }
    summe += 350;
    if (summe > m_maxBreite) summe = m_maxBreite;
    m_dd->setBreite(summe);
}

// Allows two and a half rows more than there are entries: 8 entries at a row height of 300 give
// 3150. A limit of 0 or less does not restrict the rows, and an empty list still gets the two and
// a half.
void clsTDBDropDown::hoeheSetzen() {
    if (!m_dd) return;
    long zeilen = m_anzahl;
    const int16_t hoechstens = Optionen().MaximalZeilenSuchlisten;
    if (hoechstens > 0 && zeilen > hoechstens) zeilen = hoechstens;
    m_dd->setHoehe((double(zeilen) + 2.5) * m_dd->RowHeight());
}

void clsTDBDropDown::theComboResize(const QFont& ft, float mMaxControlBreite) {
    if (!m_dd) return;
    m_maxBreite = 0.95f * mMaxControlBreite;
    m_dd->setFont(ft);
    m_dd->setHeadFont(ft);
    // The limit has to be set before this call, and the font before hoeheSetzen, which reads the
    // row height.
    breiteSetzen(0.8 * m_maxBreite);
    hoeheSetzen();
}

void clsTDBDropDown::theComboDataRefresh(bool ActionFlag) {
    (void)ActionFlag;  // the same whatever it holds
    if (!m_dd) return;
    m_dd->HoldFields();
    if (listeOeffnen(dao::dbReadOnly, 0)) {
        // If the count fails, the former number of rows goes on deciding the height.
        try {
            m_anzahl = m_daten->Recordset().RecordCount();
        } catch (const vb::Fehler&) {
        }
    }
    hoeheSetzen();
}

void clsTDBDropDown::layoutSpeichern() {
    if (m_dd) m_dd->Layouts().Add(m_dd->LayoutName());
}

// The column has not moved yet at this point, so saving waits for the posted message 2.
void clsTDBDropDown::pCombo_ColMove(int, int&) {
    if (m_dd) m_dd->PostMsg(2);
}

// Only noted here; however many columns are dragged, the layout is saved once, when the list
// closes.
void clsTDBDropDown::pCombo_ColResize(int, int&) { m_spalteGeaendert = true; }

void clsTDBDropDown::pCombo_DropDownClose() {
    if (m_spalteGeaendert && m_dd) {
        // A more generous cap than the 0.8 of theComboResize, so that a column the user has
        // widened can keep more of its width.
        breiteSetzen(0.9 * m_maxBreite);
        layoutSpeichern();
    }
    m_spalteGeaendert = false;
}

void clsTDBDropDown::pCombo_DropDownOpen() {
    if (m_dd) m_gespeichert = m_dd->Text();
    // Width changes made before the opening do not count as the user's and cause no saving.
    m_spalteGeaendert = false;
}

void clsTDBDropDown::pCombo_HeadClick(int ColIndex) {
    if (!m_dd || !m_daten || m_dd->AllowColSelect()) return;
    if (!NachSpalteSortieren(m_dd->Columns(), ColIndex, m_daten->Recordset(), m_sortFeld, m_sortRichtung)) return;
    layoutSpeichern();
    m_dd->HoldFields();
    listeOeffnen(dao::dbReadOnly, 0);
    if (!m_gespeichert.isEmpty()) {
        // The entry chosen before, in the new order: the value goes in as a
        // value, compared in the list field, never as SQL text.
        const int s = m_dd->listSpalte();
        // A negative result means the entry was not found, and no row is chosen then.
        const long z = ui::ZeileSuchen(*m_dd, s, m_gespeichert, false, true);
        if (z >= 0) m_dd->setGewaehlteZeile(m_dd->quelle()->lesezeichen(z));
    }
}

void clsTDBDropDown::pCombo_RowChange() {
    if (m_dd) m_gespeichert = m_dd->Text();
}

// An open editor comes first, since it holds typing that the column does not have yet. Otherwise
// the column the list belongs to is read, or the grid's current one if that number is negative.
QString clsTDBDropDown::zellText() const {
    if (!m_grid || !m_dd) return {};
    if (m_grid->ansicht()->zelle()->editorOffen()) return m_grid->ansicht()->zelle()->editor()->text();
    const int col = m_dd->gridSpalte() >= 0 ? m_dd->gridSpalte() : m_grid->Col();
    ui::Column* s = m_grid->Columns().Item(col);
    return s ? s->Text() : QString();
}

// Chooses its target as zellText does. With an open editor only the editor is written and the
// column is left untouched.
void clsTDBDropDown::zellTextSetzen(const QString& text) {
    if (!m_grid || !m_dd) return;
    const int col = m_dd->gridSpalte() >= 0 ? m_dd->gridSpalte() : m_grid->Col();
    if (m_grid->ansicht()->zelle()->editorOffen()) {
        m_grid->ansicht()->zelle()->editor()->setText(text);
        return;
    }
    if (ui::Column* s = m_grid->Columns().Item(col)) s->setValue(vb::Variant(text));
}

// theCombo connects no signal to this handler, so it works only when called directly. A key set to
// 0 counts as used up; others pass on unchanged.
void clsTDBDropDown::pCombo_KeyDown(int& KeyCode, int Shift) {
    if (!m_dd) return;
    (void)Shift;
    if (KeyCode == ui::vbKeyDown) {
        // Only the first Down in an open list without a chosen row is handled here: it picks the
        // first visible row and writes it to the cell. Later ones go on as usual.
        if (m_dd->IsOpen() && m_dd->gewaehlteZeile().isEmpty() && m_dd->Zeilenzahl() > 0) {
            const ui::GridLesezeichen erste = m_dd->FirstRow();
            if (!erste.isEmpty()) {
                m_dd->setGewaehlteZeile(erste);
                zellTextSetzen(m_dd->Text());
                KeyCode = 0;
            }
        }
        return;
    }
    // 115 is F4, which opens or closes the list.
    if (KeyCode == 115) {
        if (m_dd->IsOpen()) {
            m_dd->Schliessen();
        } else {
            m_dd->Oeffnen();
        }
        KeyCode = 0;
        return;
    }
    if (KeyCode == 114 || KeyCode == 116) {
        const bool f3 = KeyCode == 114;
        KeyCode = 0;
        sucheZeigen(f3);
    }
}

void clsTDBDropDown::sucheZeigen(bool f3) {
    if (!m_dd->IsOpen()) {
        // Opened and closed once, so that the list is bound and positioned.
        m_dd->Oeffnen();
        ui::DoEvents();
        // Each run of the event loop may destroy the list, so the pointer is tested after every
        // one.
        if (!m_dd) return;
        m_dd->Schliessen();
        ui::DoEvents();
        if (!m_dd) return;
    }
    QString suchtext;
    const QString zelle = zellText();
    if (f3 && !zelle.isEmpty() && m_grid) {
        // The grid's selection start serves as the cursor: "Schraube" with 3 gives "Sch". At 0 the
        // search text stays empty and F3 acts like F5.
        const int pos = m_grid->SelStart();
        if (pos > 0) suchtext = zelle.left(pos);
    }
    ui::DoEvents();
    if (!m_dd) return;
    SuchlisteF5Angaben a;
    // The list queries the database its rows come from (the linked one
    // under the direct link), not always the client's.
    if (m_daten) {
        a.RecSet = m_daten->Recordset();
        a.SuchDatenbank = m_daten->Database;
    }
    a.SuchFeld = m_dd->ListField();
    a.SQLText = m_sql;
    a.ft = m_dd->font();
    // The cell text is the starting entry only if there is no search text, so the two never
    // compete.
    a.VorgabeSuchRec = suchtext.isEmpty() ? vb::Variant(zelle) : vb::Variant(QString());
    a.AufrufSuchVorgabe = m_bedingung;
    a.F3SuchText = suchtext;
    a.StammArt = m_stammTabelle;
    m_suchBookmark = SuchlisteF5Aufrufen(a);
    if (!m_dd) return;
    if (!m_suchBookmark.isEmpty()) {
        // The row is chosen first because the text written to the cell is read from it.
        m_dd->setGewaehlteZeile(m_suchBookmark);
        zellTextSetzen(m_dd->Text());
        ui::DoEvents();
    }
    // The grid gets the focus back even if nothing was picked, so that typing can go on in the
    // cell.
    if (m_grid) m_grid->setFocus(Qt::OtherFocusReason);
}

void clsTDBDropDown::pCombo_MouseUp(int Button, int, double, double) {
    if (!m_dd || Button != 2 || m_menueAktiv) return;
    // Keeps a second right click from opening another menu while this one or the designer is
    // showing.
    m_menueAktiv = true;
    const int16_t wahl = TabellenFunktionenMenue(m_dd->window(), false, true, m_dd->AllowColSelect() ? -1 : 0, false);
    if (wahl == 1) {
        if (Gridumgebung().TabellenDesigner) Gridumgebung().TabellenDesigner(*m_dd, m_dd->LayoutName());
    } else if (wahl == 2) {
        // Selecting and moving columns are switched together; while they are on, pCombo_HeadClick
        // does not sort.
        const bool an = !m_dd->AllowColSelect();
        m_dd->setAllowColSelect(an);
        m_dd->setAllowColMove(an);
    }
    m_menueAktiv = false;
}

void clsTDBDropDown::pCombo_PostEvent(int MsgId) {
    // Message 2 comes from pCombo_ColMove, and the columns stand in their new order by now.
    if (MsgId == 2) layoutSpeichern();
}

void clsTDBDropDown::pCombo_RowResize(int&) { layoutSpeichern(); }
