/*
 * Ties a combo to a query and keeps its value, text, list size, sort order and layout in step
 * while the user works. theCombo has to run first: it stores the combo, the data control and the
 * parts of the query, which later refreshes and heading sorts open again through listeOeffnen.
 * m_gespeicherterWert and m_gespeicherterText carry the user's entry across such a reopening. The
 * combo is held by a guarded pointer that turns null when the control is destroyed, so it is
 * tested on entry and again after steps that let other events run.
 */
#include "framework/clsTDBCombo.h"

#include <QLineEdit>
#include <QMdiSubWindow>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "platform/ui/Farben.h"
#include "framework/Datenlisten.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Textvergleich.h"

namespace {

// Added to a typed text by markieren, which also looks for it there so that the mark is not added
// twice.
const QString NichtVorhanden = QStringLiteral("<nicht vorhanden>");

}  // namespace

clsTDBCombo::~clsTDBCombo() = default;

// Has to follow each change of m_sql or m_bedingung, because listeOeffnen uses m_abfrage as it
// stands. The sort order is not part of it.
void clsTDBCombo::abfrageBauen() {
    m_abfrage = Listenabfrage(m_sql, m_bedingung);
}

// False without a data control, so a caller that gets true may use m_daten. Field and direction
// are handed over beside the query, which is why a heading click can reopen the list without
// abfrageBauen.
bool clsTDBCombo::listeOeffnen(long optionen, int sperren) {
    if (!m_daten) return false;
    return ListeOeffnen(*m_daten, m_morbek, m_abfrage, m_sortFeld, m_sortRichtung, optionen, sperren, m_letzteAbfrage);
}

void clsTDBCombo::listenzeilenSetzen() {
    if (!m_combo) return;
    long zeilen = m_anzahl;
    // A limit of 0 or less means no limit. With a limit of 30, a list of 500 rows shows 30 at a
    // time and a list of 12 shows 12.
    const int16_t hoechstens = Optionen().MaximalZeilenSuchlisten;
    if (hoechstens > 0 && zeilen > hoechstens) zeilen = hoechstens;
    m_combo->setMaxDropDownItems(int(zeilen));
}

void clsTDBCombo::farbeSetzen(int32_t farbe) {
    if (!m_combo) return;
    // 0 is "no colour given": the window's own input background.
    m_combo->setEditBackColor(farbe != 0 ? ui::VbFarbe(ui::FarbeUebersetzen(farbe)) : m_combo->palette().color(QPalette::Base));
}

// The order of the steps matters: the layout comes before the query because it may bring its own
// sort field, the default columns need the open recordset, and the rows are loaded once the
// columns stand.
void clsTDBCombo::theCombo(ui::TDBCombo* mCombo, ui::Datensteuerung* mRS, const QString& mSQL,
                           const QString& mSortFeld, const QString& mSortRichtung, const QString& mLayout,
                           int16_t mStammTabelle, const QString& mBoundColumn, const QString& mListColumn,
                           const QString& mHilfsText, const QString& mUnsichtbarColumn,
                           const QString& AufrufSuchVorgabe, bool EingabeHervorheben, bool NichtVorhFlag,
                           int32_t NormalFarbe, int32_t EingabeFarbe, const QString& Speicherfeld,
                           bool RecSetausMorbek, const QString& Videofeld) {
    // Without this a second call would leave the former combo driving this object, or run each
    // handler twice for the same combo.
    if (m_combo) disconnect(m_combo, nullptr, this, nullptr);
    m_combo = mCombo;
    if (!mCombo) return;
    connect(mCombo, &ui::TDBCombo::Close, this, &clsTDBCombo::pCombo_Close);
    connect(mCombo, &ui::TDBCombo::ColMove, this, &clsTDBCombo::pCombo_ColMove);
    connect(mCombo, &ui::TDBCombo::ColResize, this, &clsTDBCombo::pCombo_ColResize);
    connect(mCombo, &ui::TDBCombo::GotFocus, this, &clsTDBCombo::pCombo_GotFocus);
    connect(mCombo, &ui::TDBCombo::HeadClick, this, &clsTDBCombo::pCombo_HeadClick);
    connect(mCombo, &ui::TDBCombo::ItemChange, this, &clsTDBCombo::pCombo_ItemChange);
    connect(mCombo, &ui::TDBCombo::KeyDown, this, &clsTDBCombo::pCombo_KeyDown);
    connect(mCombo, &ui::TDBCombo::KeyPress, this, &clsTDBCombo::pCombo_KeyPress);
    connect(mCombo, &ui::TDBCombo::KeyUp, this, &clsTDBCombo::pCombo_KeyUp);
    connect(mCombo, &ui::TDBCombo::LostFocus, this, &clsTDBCombo::pCombo_LostFocus);
    connect(mCombo, &ui::TDBCombo::MouseUp, this, &clsTDBCombo::pCombo_MouseUp);
    connect(mCombo, &ui::TDBCombo::NotInList, this, &clsTDBCombo::pCombo_NotInList);
    connect(mCombo, &ui::TDBCombo::PostEvent, this, &clsTDBCombo::pCombo_PostEvent);
    connect(mCombo, &ui::TDBCombo::RowResize, this, &clsTDBCombo::pCombo_RowResize);

    // Taken before layout and columns are set up and put back near the end, so that they cannot
    // leave the edit field at another height.
    const double hoehe = mCombo->EditHeight();
    // Copies, since the layout may replace them; the caller's values are still needed if the query
    // fails with the layout's sort field.
    QString sortFeld = mSortFeld;
    QString sortRichtung = mSortRichtung;
    const bool neu = ListenlayoutLaden(*mCombo->liste(), mLayout, sortFeld, sortRichtung);
    m_sortFeld = sortFeld;
    m_sortRichtung = sortRichtung;
    m_sql = mSQL;
    m_bedingung = AufrufSuchVorgabe;
    m_nichtVorh = NichtVorhFlag;
    m_speicherfeld = Speicherfeld;
    m_morbek = RecSetausMorbek;
    m_videofeld = Videofeld;
    abfrageBauen();

    // Must be set before listeOeffnen, which gives up without it.
    m_daten = mRS;
    if (mRS && mCombo->RowSource() != mRS) mCombo->setRowSource(mRS);
    // A sort field of the layout file the query lacks: the list's own order
    // rather than no list at all.
    if (!listeOeffnen(dao::dbSeeChanges, dao::dbReadOnly) && (m_sortFeld != mSortFeld || m_sortRichtung != mSortRichtung)) {
        // Reached only if the layout changed field or direction; otherwise a second attempt would
        // merely repeat the failed one.
        m_sortFeld = mSortFeld;
        m_sortRichtung = mSortRichtung;
        listeOeffnen(dao::dbSeeChanges, dao::dbReadOnly);
    }
    dao::Recordset rs = mRS ? mRS->Recordset() : dao::Recordset();
    if (neu && rs.istOffen()) {
        // The width for the default columns is the list's own if one is set, otherwise that of the
        // combo, converted from pixels to twips.
        ListenSpaltenziel ziel(*mCombo->liste(), false, [mCombo] { return mCombo->ListWidth() > 0 ? mCombo->ListWidth() : ui::PixelZuTwipsX(mCombo->width()); });
        GridSpaltenEinrichten(mStammTabelle, rs, ziel, m_sortFeld, m_sortRichtung, false, false);
    }
    m_anzahl = ListenzeilenLaden(*mCombo->liste(), rs);

    // Empty names leave the columns that the combo already uses for value and display.
    if (!mBoundColumn.isEmpty()) mCombo->setBoundColumn(mBoundColumn);
    if (!mListColumn.isEmpty()) mCombo->setListField(mListColumn);
    if (!mUnsichtbarColumn.isEmpty()) {
        if (ui::Column* s = mCombo->Columns().Item(mUnsichtbarColumn)) s->setVisible(false);
    }
    mCombo->setAllowColSelect(false);
    mCombo->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    m_normalFarbe = NormalFarbe;
    m_eingabeFarbe = EingabeFarbe;
    listenzeilenSetzen();
    mCombo->setEditHeight(hoehe);
    farbeSetzen(m_normalFarbe);

    m_hilfsText = mHilfsText;
    m_layout = mLayout;
    m_stammTabelle = mStammTabelle;
    m_hervorheben = EingabeHervorheben;
}

// Adds up the visible columns plus 350 and stops at m_maxBreite. With a limit of 9000, columns of
// 1200 and 2400 give 3950, while 6000 and 4000 give 9000. theComboResize has to set the limit
// first: as long as it is 0, the width comes out as 0.
void clsTDBCombo::breiteAnpassen() {
    if (!m_combo) return;
    double summe = 0;
    ui::GridColumns& spalten = m_combo->Columns();
    for (int i = 0; i < spalten.Count(); ++i) {
        const ui::Column& s = spalten(i);
        if (s.Visible()) summe += s.Width();
        if (summe > m_maxBreite) break;
    }
    summe += 350;
    if (summe > m_maxBreite) summe = m_maxBreite;
    m_combo->setListWidth(summe);
}

void clsTDBCombo::theComboResize(const QFont& ft, float mMaxControlBreite) {
    if (!m_combo) return;
    m_maxBreite = 0.9f * mMaxControlBreite;
    m_combo->setFont(ft);
    breiteAnpassen();
}

// Value and text are saved before the reopening and put back afterwards without a check against
// the new condition, so an entry the new list lacks can remain in the field.
void clsTDBCombo::theComboNeuSelektion(const QString& NeueSuchVorgabe) {
    if (!m_combo) return;
    m_bedingung = NeueSuchVorgabe;
    abfrageBauen();
    // Keeps the present columns when the list is bound to the reopened recordset.
    m_combo->HoldFields();
    m_gespeicherterWert = m_combo->BoundText();
    m_gespeicherterText = m_combo->Text();
    if (listeOeffnen(dao::dbReadOnly, 0)) {
        // If counting fails, m_anzahl keeps its former value and the list its former height.
        try {
            m_anzahl = m_daten->Recordset().RecordCount();
        } catch (const vb::Fehler&) {
        }
    }
    listenzeilenSetzen();
    if (!m_gespeicherterWert.isEmpty() || !m_gespeicherterText.isEmpty()) {
        m_combo->setBoundText(m_gespeicherterWert);
        // The text goes in after the value, so that it has the last word where the two do not
        // match.
        m_combo->setText(m_gespeicherterText);
    }
    farbeSetzen(m_normalFarbe);
}

void clsTDBCombo::theComboDataRefresh(bool ActionFlag) {
    (void)ActionFlag;  // the windows pass True; the refresh is the same either way
    if (!m_combo) return;
    m_gespeicherterWert = m_combo->BoundText();
    m_gespeicherterText = m_combo->Text();
    m_combo->HoldFields();
    // Read before the entry is put back, because setting value and text could mark the combo as
    // changed; the flag is restored as the last step.
    const bool geaendert = m_combo->DataChanged();
    // Read anew: the same query opened again.
    if (listeOeffnen(dao::dbReadOnly, 0)) {
        try {
            m_anzahl = m_daten->Recordset().RecordCount();
        } catch (const vb::Fehler&) {
        }
    }
    listenzeilenSetzen();
    m_combo->setBoundText(m_gespeicherterWert);
    m_combo->setText(m_gespeicherterText);
    m_combo->setDataChanged(geaendert);
}

// The save field is replaced even by an empty name. Nothing is repainted here: new colours show
// when farbeSetzen next runs, for instance on a change of focus.
void clsTDBCombo::theComboNeuesSpeicherfeld(const QString& Speicherfeld, int32_t NeueFarbeNormal,
                                           int32_t NeueFarbeEingabe, const QString& mHilfsText) {
    m_speicherfeld = Speicherfeld;
    if (NeueFarbeNormal != 0) m_normalFarbe = NeueFarbeNormal;
    if (NeueFarbeEingabe != 0) m_eingabeFarbe = NeueFarbeEingabe;
    if (!mHilfsText.trimmed().isEmpty()) m_hilfsText = mHilfsText;
}

void clsTDBCombo::layoutSpeichern() {
    if (m_combo) m_combo->Layouts().Add(m_combo->LayoutName());
}

void clsTDBCombo::pCombo_Close() {
    if (m_combo) m_combo->Refresh();
}

// The event comes before the column has moved. The posted message returns as pCombo_PostEvent once
// the move is done, and the layout is saved there.
void clsTDBCombo::pCombo_ColMove(int, int&) {
    if (m_combo) m_combo->PostMsg(2);
}

void clsTDBCombo::pCombo_ColResize(int, int&) {
    if (!m_combo) return;
    breiteAnpassen();
    layoutSpeichern();
    // Closed and opened again at its new width, once the resize has finished.
    ui::Nachher(this, [this] {
        // This runs later from the event loop, when the combo may already be gone.
        if (!m_combo) return;
        m_combo->CloseCombo();
        m_combo->OpenCombo();
    });
}

void clsTDBCombo::pCombo_GotFocus() {
    if (!m_combo) return;
    if (!m_hilfsText.isEmpty()) EingabefeldAktiviert(m_combo, vb::Variant(m_hilfsText));
    // The value on entry is what a heading sort selects again, until pCombo_ItemChange replaces
    // it.
    m_gespeicherterWert = m_combo->BoundText();
    if (m_hervorheben) farbeSetzen(m_eingabeFarbe);
}

void clsTDBCombo::pCombo_LostFocus() { farbeSetzen(m_normalFarbe); }

void clsTDBCombo::pCombo_HeadClick(int ColIndex) {
    if (!m_combo || !m_daten) return;
    // While column selection is switched on in the menu, a click on a heading selects and does not
    // sort.
    if (m_combo->AllowColSelect()) return;
    if (!NachSpalteSortieren(m_combo->Columns(), ColIndex, m_daten->Recordset(), m_sortFeld, m_sortRichtung)) return;
    layoutSpeichern();
    m_combo->HoldFields();
    listeOeffnen(dao::dbReadOnly, 0);
    if (!m_gespeicherterWert.isEmpty()) {
        m_combo->setBoundText(m_gespeicherterWert);
        ui::DoEvents();
        // The events just handled may have closed the list or destroyed the combo, hence the fresh
        // test before opening.
        if (m_combo && !m_combo->IsOpen()) m_combo->OpenCombo();
    }
}

void clsTDBCombo::pCombo_ItemChange() {
    if (m_combo) m_gespeicherterWert = m_combo->BoundText();
}

// Down in an empty, closed combo opens the list. The key is then set to 0 so that it does not move
// the selection as well.
void clsTDBCombo::pCombo_KeyDown(int& KeyCode, int) {
    if (!m_combo) return;
    if (KeyCode == ui::vbKeyDown && m_combo->BoundText().isEmpty() && !m_combo->IsOpen()) {
        m_combo->OpenCombo();
        KeyCode = 0;
    }
}

// Return moves on like Tab only while the list is closed; with an open list the key is passed on
// unchanged.
void clsTDBCombo::pCombo_KeyPress(int& KeyAscii) {
    if (!m_combo) return;
    if (KeyAscii == ui::vbKeyReturn && !m_combo->IsOpen()) KeyAscii = TabulatorSenden();
}

// Works on release because the text then already holds the typed character. 114 is F3 and 116 is
// F5.
void clsTDBCombo::pCombo_KeyUp(int& KeyCode, int) {
    if (!m_combo) return;
    if (m_combo->Text().trimmed().isEmpty()) m_combo->setBoundText(QString());
    if (KeyCode == 114 || KeyCode == 116) {
        sucheZeigen(KeyCode == 114);
        KeyCode = 0;
        return;
    }
    // Only letters, digits and the digits of the number pad can add the mark; arrows and Backspace
    // do not.
    if ((KeyCode >= 65 && KeyCode <= 90) || (KeyCode >= 48 && KeyCode <= 57) || (KeyCode >= 96 && KeyCode <= 105))
        markieren();
}

// Compares the text left of the cursor with as many characters of the bound value. "Mey" with the
// cursor at 3 matches "Meyer" and stays; with an empty bound value it becomes "Mey <nicht
// vorhanden>" and the selection start returns to 3. The caller has tested m_combo.
void clsTDBCombo::markieren() {
    if (!m_nichtVorh || !m_combo->LimitToList()) return;
    const QString text = m_combo->Text();
    const int pos = m_combo->SelStart();
    if (text.isEmpty() || pos <= 0) return;
    const QString bound = m_combo->BoundText();
    if (vb::TextVergleichen(text.left(pos), bound.left(pos)) == 0) return;
    if (text.contains(NichtVorhanden)) return;
    const QString neu = text + u' ' + NichtVorhanden;
    m_combo->setText(neu);
    m_combo->setSelLength(int(neu.size()));
    m_combo->setSelStart(pos);
}

void clsTDBCombo::sucheZeigen(bool f3) {
    QString suchtext;
    // Cleared so that a text saved by an earlier refresh is not put back after this search.
    m_gespeicherterText.clear();
    const QString text = m_combo->Text();
    if (f3 && !text.isEmpty()) {
        const int pos = m_combo->SelStart();
        // "Schmidt" with the cursor at 3 searches for "Sch". With the cursor at 0 no search text
        // arises and F3 acts like F5.
        if (pos > 0) suchtext = text.left(pos);
        m_gespeicherterText = text;
    }
    if (m_combo->IsOpen()) m_combo->CloseCombo();
    SuchlisteF5Angaben a;
    // The list queries the database its rows come from (the linked one
    // under the direct link), not always the client's.
    if (m_daten) {
        a.RecSet = m_daten->Recordset();
        a.SuchDatenbank = m_daten->Database;
    }
    a.SuchFeld = m_combo->BoundColumn();
    // The query goes in without its condition, which is handed over separately below; m_abfrage
    // would already contain it.
    a.SQLText = m_sql;
    a.ft = m_combo->window() ? m_combo->window()->font() : m_combo->font();
    a.VorgabeSuchRec = suchtext.isEmpty() ? vb::Variant(m_combo->BoundText()) : vb::Variant(QString());
    a.AufrufSuchVorgabe = m_bedingung;
    a.F3SuchText = suchtext;
    a.Videofeld = m_videofeld;
    a.StammArt = m_stammTabelle;
    m_suchBookmark = SuchlisteF5Aufrufen(a);
    if (!m_combo) return;
    // An empty bookmark means no row was picked: F3 then restores the typed text, and F5 leaves
    // the entry alone.
    if (!m_suchBookmark.isEmpty()) {
        m_combo->setBookmark(m_suchBookmark);
    } else if (!m_gespeicherterText.isEmpty()) {
        m_combo->setText(m_gespeicherterText);
    }
    m_combo->setFocus(Qt::OtherFocusReason);
}

void clsTDBCombo::pCombo_MouseUp(int Button, int, double, double) {
    // Button 2 is the right one. m_menueAktiv ignores further clicks while the menu or the
    // designer is still open.
    if (!m_combo || Button != 2 || m_menueAktiv) return;
    m_menueAktiv = true;
    const int16_t wahl = TabellenFunktionenMenue(m_combo->window(), false, true, m_combo->AllowColSelect() ? -1 : 0, false);
    if (wahl == 1) {
        if (Gridumgebung().TabellenDesigner) Gridumgebung().TabellenDesigner(*m_combo->liste(), m_combo->LayoutName());
        if (m_combo) {
            m_combo->CloseCombo();
            m_combo->OpenCombo();
        }
    } else if (wahl == 2) {
        const bool an = !m_combo->AllowColSelect();
        m_combo->setAllowColSelect(an);
        m_combo->setAllowColMove(an);
        m_combo->CloseCombo();
        m_combo->OpenCombo();
    }
    m_menueAktiv = false;
}

// The remembered value is dropped in either case, so a later heading sort does not bring it back;
// the bound value is cleared only if the combo is limited to its list.
void clsTDBCombo::pCombo_NotInList(QString&, int&) {
    m_gespeicherterWert.clear();
    if (m_combo && m_combo->LimitToList()) m_combo->setBoundText(QString());
}

void clsTDBCombo::pCombo_PostEvent(int MsgId) {
    if (MsgId == 2) layoutSpeichern();
}

void clsTDBCombo::pCombo_RowResize(int&) { layoutSpeichern(); }
