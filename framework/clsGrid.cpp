/*
 * Turns the events of one bound grid into sorting, filtering, letter search, tips, status texts,
 * selection and layout saving. theGrid connects the events; the handlers then share the recordset,
 * the sort field, the direction and the letter buffer. Filter changes, layout changes and
 * select-all are not carried out inside their event: a code is posted to the grid and comes back
 * through pGrid_PostEvent. Sorting and filtering end in a signal, after the state that the getters
 * return has been set. Receivers and nested event loops may destroy the grid, so pGrid is tested
 * again after such calls.
 */
#include "framework/clsGrid.h"

#include <QApplication>
#include <QDate>
#include <cmath>

#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/GridAllgemein.h"
#include "framework/Gridbedienung.h"
#include "platform/dao/jetsql/JetLike.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

using vb::Variant;

namespace {

// Codes for PostMsg, told apart in pGrid_PostEvent, so they must stay distinct.
constexpr int CodeFilter = 1;
constexpr int CodeLayout = 2;
constexpr int CodeAlleMarkieren = 20;

// The field behind a column's DataField in the recordset (by its name, or
// by the part after a table prefix).
dao::Field feldVon(const dao::Recordset& rs, const QString& dataField) {
    if (dataField.isEmpty() || !rs.istOffen()) return {};
    const dao::Felder f = rs.Fields();
    if (f.Enthaelt(dataField)) return f(dataField);
    // The full text has priority. Only when "Kunden.Name" is no field of the recordset is the part
    // after the last dot, "Name", tried.
    const int punkt = dataField.lastIndexOf(QLatin1Char('.'));
    if (punkt >= 0 && f.Enthaelt(dataField.mid(punkt + 1))) return f(dataField.mid(punkt + 1));
    return {};
}

// Typed text as a LIKE pattern that keeps the user's wildcards; a bracket
// that opens no valid set is taken literally.
QString likeMuster(const QString& eingabe) {
    QString muster = eingabe + QLatin1Char('*');
    // The pattern is translated once as a trial. "Mei" simply becomes "Mei*"; if the translation
    // fails, each "[" is wrapped into a set of its own, so "a[b" becomes "a[[]b*".
    dao::jet::LikeMuster pruefung;
    if (!pruefung.uebersetzen(muster.toUtf8().toStdString())) {
        muster = eingabe;
        muster.replace(QLatin1Char('['), QStringLiteral("[[]"));
        muster += QLatin1Char('*');
    }
    return muster;
}

// A table or field name for a condition; empty when it cannot be one.
QString nameInKlammern(const QString& name) {
    // A bracket inside the name would end the bracketed form too early, so such a name is refused
    // rather than escaped.
    if (name.isEmpty() || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))) return {};
    return QLatin1Char('[') + name + QLatin1Char(']');
}

}  // namespace

QString clsGrid::StandardHilfe() {
    return QStringLiteral("Blättern in den Daten, Ändern per<ENTER>/Doppelklick (falls Daten vorhanden sind)");
}

clsGrid::clsGrid(QObject* parent) : QObject(parent) {}

clsGrid::~clsGrid() {
    for (const auto& v : m_verbindungen) QObject::disconnect(v);
}

void clsGrid::theGrid(ui::TDBGrid* grid, const dao::Recordset& mRS, const QString& mSortFeld,
                      const QString& mSortRichtung, const QString& DruckTitel, const QString& HilfsText,
                      bool ErweiterteSortierung) {
    // theGrid may be called again: the old connections go first, otherwise a handler would run
    // twice for the same grid or still answer a grid that was replaced. A null grid leaves the
    // wrapper detached.
    for (const auto& v : m_verbindungen) QObject::disconnect(v);
    m_verbindungen.clear();
    pGrid = grid;
    m_rs = mRS;
    m_sortFeld = mSortFeld;
    m_sortRichtung = mSortRichtung;
    m_druckTitel = DruckTitel;
    m_hilfe = HilfsText.isEmpty() ? StandardHilfe() : HilfsText;
    m_erweiterteSortierung = ErweiterteSortierung;
    m_puffer.clear();
    if (!grid) return;
    using G = ui::TDBGrid;
    m_verbindungen.push_back(connect(grid, &G::ColMove, this, &clsGrid::pGrid_ColMove));
    m_verbindungen.push_back(connect(grid, &G::ColResize, this, &clsGrid::pGrid_ColResize));
    m_verbindungen.push_back(connect(grid, &G::FetchCellTips, this, &clsGrid::pGrid_FetchCellTips));
    m_verbindungen.push_back(connect(grid, &G::FetchScrollTips, this, &clsGrid::pGrid_FetchScrollTips));
    m_verbindungen.push_back(connect(grid, &G::FilterChange, this, &clsGrid::pGrid_FilterChange));
    m_verbindungen.push_back(connect(grid, &G::HeadClick, this, &clsGrid::pGrid_HeadClick));
    m_verbindungen.push_back(connect(grid, &G::KeyDown, this, &clsGrid::pGrid_KeyDown));
    m_verbindungen.push_back(connect(grid, &G::KeyPress, this, &clsGrid::pGrid_KeyPress));
    m_verbindungen.push_back(connect(grid, &G::MouseUp, this, &clsGrid::pGrid_MouseUp));
    m_verbindungen.push_back(connect(grid, &G::PostEvent, this, &clsGrid::pGrid_PostEvent));
    m_verbindungen.push_back(connect(grid, &G::RowColChange, this, &clsGrid::pGrid_RowColChange));
    m_verbindungen.push_back(connect(grid, &G::RowResize, this, &clsGrid::pGrid_RowResize));
    m_verbindungen.push_back(connect(grid, &G::SelChange, this, &clsGrid::pGrid_SelChange));
    // The tips are the wrapper's texts.
    if (grid->CellTips() == ui::dbgNoCellTips) grid->setCellTips(ui::dbgFloating);
    grid->setScrollTips(true);
}

// Takes over the recordset of a new query. The letter buffer is emptied because its letters belong
// to a search in the old one; connections, sort field and direction stay. The print title is
// replaced even when the argument is left out.
void clsGrid::theGridRs(const dao::Recordset& rs, const QString& DruckTitel) {
    m_rs = rs;
    m_druckTitel = DruckTitel;
    m_puffer.clear();
}

void clsGrid::theGridHilfeC1Elastic(ui::ElastischesFeld* panel, const QString& mHilfsText) {
    m_panel = panel;
    m_panelHilfe = mHilfsText;
}

// --- layout --------------------------------------------------------------------

void clsGrid::GridBreiteMerken() {
    // The DefaultValue of the first column serves as storage for the grid width. Text up to the
    // first semicolon is kept, the rest is replaced: with a width of 512.6 both "abc" and "abc;
    // 400" become "abc; 513".
    if (!pGrid || pGrid->Columns().Count() == 0) return;
    ui::Column& erste = pGrid->Columns(0);
    QString wert = erste.DefaultValue();
    const int semikolon = wert.indexOf(QLatin1Char(';'));
    wert = semikolon < 0 ? wert + QLatin1Char(';') : wert.left(semikolon + 1);
    // As Str writes a positive number: a blank in place of the sign.
    wert += QLatin1Char(' ') + QString::number(std::llround(pGrid->Breite()));
    erste.setDefaultValue(wert);
}

void clsGrid::layoutSpeichern() {
    if (!pGrid) return;
    // The width has to be in the first column before the layout is added, so that the layout can
    // carry it.
    GridBreiteMerken();
    pGrid->Layouts().Add(pGrid->LayoutName());
}

void clsGrid::layoutNachher() {
    // A drag resizes many times; one save after it is enough.
    if (!pGrid || m_layoutAnstehend) return;
    // The flag stays set until CodeLayout arrives in pGrid_PostEvent. Thirty resize events in one
    // drag therefore post a single message.
    m_layoutAnstehend = true;
    pGrid->PostMsg(CodeLayout);
}

void clsGrid::pGrid_ColMove(int, int&) { layoutNachher(); }

void clsGrid::pGrid_ColResize(int, int&) { layoutNachher(); }

void clsGrid::pGrid_RowResize(int&) { layoutNachher(); }

// --- tips ----------------------------------------------------------------------

void clsGrid::pGrid_FetchCellTips(int, int ColIndex, long RowIndex, QString& CellTip, bool, ui::Style& TipStyle) {
    if (!pGrid) return;
    // Without a column the tip stays as Randzelltipp left it. With one, only heading and footer
    // rows get a text here.
    const ui::Column* s = Randzelltipp(*pGrid, ColIndex, RowIndex, CellTip, TipStyle);
    if (!s) return;
    if (RowIndex == ui::dbgRowHeading) {
        // pGrid_HeadClick refuses to sort in these three cases as well, so no tip invites a click.
        if (!pGrid->DesignModus() && !s->DataField().isEmpty() && !s->Sortiersperre())
            CellTip = QStringLiteral("Klicken Sie hier, um nach: ") + s->DataField() +
                      QStringLiteral(" zu sortieren\r\nAktuelle Sortierung: ") + m_sortFeld;
        return;
    }
    if (RowIndex == ui::dbgRowFooter) {
        if (!s->DataField().isEmpty() && !s->FooterText().isEmpty())
            CellTip = QStringLiteral("Summe für die Spalte: ") + s->DataField() + QStringLiteral("\r\nWert: ") +
                      s->FooterText();
    }
}

void clsGrid::pGrid_FetchScrollTips(int, int ColIndex, const ui::GridLesezeichen& Bookmark, int ScrollBar,
                                    QString& ScrollTip, ui::Style&) {
    if (pGrid) Blaettertipp(*pGrid, ColIndex, Bookmark, ScrollBar, ScrollTip);
}

// --- sorting and filtering ------------------------------------------------------------

void clsGrid::pGrid_HeadClick(int ColIndex) {
    // Whatever is thrown on the way ends without the signal, so the window is not asked to query
    // again.
    try {
        if (!pGrid || pGrid->DesignModus()) return;
        ui::Column* s = pGrid->Columns().Item(ColIndex);
        if (!s || s->Sortiersperre() || s->DataField().isEmpty()) return;
        const dao::Field feld = feldVon(m_rs, s->DataField());
        // Memo fields are not sorted. A column whose field is not found in the recordset passes
        // this test and is judged by its sort name further down.
        if (feld.istGesetzt() && feld.Type() == dao::dbMemo) return;
        const std::vector<dao::FeldInfo> felder = FeldlisteVon(m_rs);
        const QString ausdruck = Spaltenausdruck(*pGrid, *s, felder.empty() ? nullptr : &felder);
        const QString& df = s->DataField();
        const QString qualifiziert = s->Qualifizierer() + QLatin1Char('.') + df;
        // m_sortFeld may hold the bare field, the qualified field or the expression, as theGrid
        // accepts any text. A match in one of these forms means the same heading again and turns
        // the direction round. A click on another column keeps the direction in force.
        if (m_sortFeld == df || m_sortFeld == qualifiziert || (!ausdruck.isEmpty() && m_sortFeld == ausdruck))
            m_sortRichtung = m_sortRichtung == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        // The field from the layout file goes into ORDER BY only as a name.
        const QString neu = ausdruck.isEmpty() ? SpaltenSortfeld(*pGrid, *s, nullptr) : ausdruck;
        if (neu.isEmpty()) return;
        // The headings all go back to the plain style first, so that only the column sorted last
        // carries a direction style.
        for (int i = 0; i < pGrid->Columns().Count(); ++i) pGrid->Columns(i).setHeadingStyle(QStringLiteral("Heading"));
        m_sortFeld = neu;
        s->setHeadingStyle(m_sortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend")
                                                                  : QStringLiteral("Absteigend"));
        layoutSpeichern();
    } catch (...) {
        return;
    }
    // Raised after the try block, so that the catch above does not swallow an exception from the
    // receiver's query.
    emit GridNeuSortieren();
}

QString clsGrid::FilterTextBilden() {
    // Collects at most one condition per visible column with a filter text. "Mei" in the text
    // field Name and "12" in the number field Nr, both from the table Kunden, give (Kunden.[Name]
    // LIKE 'Mei*' AND Kunden.[Nr] LIKE '12*'), apart from the quotes, which SqlText chooses. If no
    // column yields a condition, the result is empty.
    QStringList bedingungen;
    if (!pGrid) return {};
    const std::vector<dao::FeldInfo> felder = FeldlisteVon(m_rs);
    for (int v = 0; v < pGrid->Columns().Count(); ++v) {
        // In column order as the user sees them.
        ui::Column* s = nullptr;
        // After a column was moved its Order differs from its index, so the column at place v has
        // to be searched for.
        for (int i = 0; i < pGrid->Columns().Count(); ++i)
            if (pGrid->Columns(i).Order() == v) s = &pGrid->Columns(i);
        if (!s || !s->Visible()) continue;
        const QString text = s->FilterText();
        if (text.trimmed().isEmpty()) continue;
        // An exception costs only the condition of this column; the loop goes on with the next.
        try {
            const dao::Field feld = feldVon(m_rs, s->DataField());
            // The field type decides the form of the condition, so a column without a field in the
            // recordset cannot be filtered.
            if (!feld.istGesetzt()) continue;
            QString name;
            // A field with a source column is named by table and column, because a WHERE clause in
            // Jet SQL cannot use an alias from the SELECT list. A field without one, such as a
            // calculated field, takes the expression of its column.
            if (!feld.SourceField().isEmpty()) {
                const QString tabelle = feld.SourceTable();
                const QString spalte = nameInKlammern(feld.SourceField());
                if (spalte.isEmpty()) continue;
                name = tabelle.isEmpty() ? spalte
                       : EinfacherFeldname(tabelle) ? tabelle + QLatin1Char('.') + spalte
                                                    : nameInKlammern(tabelle) + QLatin1Char('.') + spalte;
            } else {
                name = Spaltenausdruck(*pGrid, *s, felder.empty() ? nullptr : &felder);
            }
            if (name.isEmpty()) continue;
            switch (feld.Type()) {
            case dao::dbText:
            case dao::dbMemo:
            case dao::dbInteger:
            case dao::dbLong:
            case dao::dbCurrency:
            case dao::dbSingle:
            case dao::dbDouble:
                // Numbers are compared with LIKE too, so typed digits work as a beginning: "12"
                // finds 12, 120 and 1250.
                bedingungen << name + QStringLiteral(" LIKE ") + SqlText(likeMuster(text));
                break;
            case dao::dbBoolean: {
                // Text that cannot be read as a truth value adds no condition, so a half-typed
                // word does not filter yet.
                const auto wahr = vb::alsBool(Variant(text.trimmed()));
                if (wahr) bedingungen << name + QStringLiteral(" = ") + (*wahr ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            }
            case dao::dbDate: {
                double datum = 0;
                if (!vb::TextAlsDatum(text.trimmed(), datum)) break;
                // Floor cuts off the time of day. Jet reads a date between # signs month first
                // whatever the country setting, so the 3rd of May is written as 05-03 and the
                // year.
                bedingungen << name + QStringLiteral(" = #") + vb::alsQDate(std::floor(datum)).toString(QStringLiteral("MM-dd-yyyy")) +
                                   QLatin1Char('#');
                break;
            }
            default:
                break;
            }
        } catch (...) {
        }
    }
    if (bedingungen.isEmpty()) return {};
    return QLatin1Char('(') + bedingungen.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

void clsGrid::pGrid_FilterChange() {
    // Posted instead of handled at once, so that the grid can finish its own event before the
    // window binds it again.
    if (pGrid) pGrid->PostMsg(CodeFilter);
}

void clsGrid::filterWechsel() {
    if (!pGrid) return;
    // Column and text are remembered before the signal, because binding again can lose both the
    // filter cell and what was typed in it.
    const int col = pGrid->Col();
    ui::Column* s = pGrid->Columns().Item(col);
    if (!s) return;
    const QString text = s->FilterText();
    m_suchFeld = s->DataField();
    m_filterText = FilterTextBilden();
    // m_suchFeld and m_filterText must be set by now, since the receiver reads them while the
    // signal runs. Exactly one of the two signals is raised; without extended sorting a filter
    // counts as a new sort.
    if (m_erweiterteSortierung)
        emit GridNeuSelektieren();
    else
        emit GridNeuSortieren();
    // The window has queried and bound again: back into the same filter cell.
    if (!pGrid) return;
    if (pGrid->FilterBar()) {
        pGrid->setFilterActive(true);
        pGrid->setCol(col);
    }
    // The column is looked up again by its index, as the pointer from before the signal may no
    // longer be valid.
    if (ui::Column* danach = pGrid->Columns().Item(col)) danach->setFilterText(text);
    pGrid->setSelStart(static_cast<int>(text.size()));
    // Pending events can still move the caret, so it is put behind the last letter once more
    // afterwards. They can also destroy the grid, hence the new test.
    ui::DoEvents();
    if (pGrid) pGrid->setSelStart(static_cast<int>(text.size()));
}

// --- keys -----------------------------------------------------------------------

void GridFilterSuchen(int KeyAscii, QString& puffer, dao::Recordset& rs, const QString& feldname) {
    try {
        // A closed or empty recordset, or one that throws here, leaves the buffer and the position
        // untouched.
        if (!rs.istOffen() || (rs.Bof() && rs.Eof()) || rs.RecordCount() == 0) return;
    } catch (...) {
        return;
    }
    ui::MousePointerSetzen(ui::vbHourglass);
    dao::Lesezeichen vorher;
    try {
        // The starting position for a failed search. It stays empty before the first and after the
        // last record, where no record is current.
        if (!rs.Bof() && !rs.Eof()) vorher = rs.Bookmark();
    } catch (...) {
    }
    // Only the part after the first dot is bracketed: "Kunden.Name" becomes "Kunden.[Name]", plain
    // "Name" becomes "[Name]".
    const int punkt = feldname.indexOf(QLatin1Char('.'));
    const QString feld = punkt < 0 ? QLatin1Char('[') + feldname + QLatin1Char(']')
                                   : feldname.left(punkt) + QStringLiteral(".[") + feldname.mid(punkt + 1) + QLatin1Char(']');
    const QString zeichen = QString(QChar(static_cast<char16_t>(KeyAscii)));
    // Undoes a failed search: back to the remembered record, if there is one, and an empty buffer,
    // so that the next letter starts a new word. An error while going back is swallowed so that
    // the buffer is cleared all the same.
    auto zurueck = [&] {
        try {
            if (!vorher.isEmpty()) rs.SetBookmark(vorher);
        } catch (...) {
        }
        puffer.clear();
    };
    try {
        if (Optionen().ErweiterteBuchstabensuche) {
            // With "Me" in the buffer, a typed "i" searches for "Mei*" from the first record on.
            // The buffer takes the letter only after a hit; a miss clears it, and the letter is
            // not tried again on its own.
            const QString probe = puffer + zeichen;
            QString muster = probe;
            muster.replace(QLatin1Char('['), QStringLiteral("[[]"));
            rs.FindFirst(feld + QStringLiteral(" LIKE ") + SqlText(muster + QLatin1Char('*')));
            if (rs.NoMatch())
                zurueck();
            else
                puffer = probe;
        } else {
            const QString bedingung = QStringLiteral("Left(") + feld + QStringLiteral(", 1) = ") + SqlText(zeichen);
            // The same letter goes on behind the current record, and the FindFirst below wraps
            // round after the last match. With three records under M, the fourth M is back on the
            // first. A different letter starts from the beginning.
            if (puffer == zeichen) {
                rs.FindNext(bedingung);
            } else {
                puffer = zeichen;
                rs.FindFirst(bedingung);
            }
            if (rs.NoMatch()) rs.FindFirst(bedingung);
            if (rs.NoMatch()) zurueck();
        }
    } catch (...) {
        zurueck();
    }
    ui::MousePointerSetzen(ui::vbDefault);
}

void clsGrid::pGrid_KeyPress(int& KeyAscii) {
    // Control codes such as Backspace (8) are not search letters.
    if (!pGrid || KeyAscii < 32 || KeyAscii > 255) return;
    // In the filter bar and in an editable grid the letter belongs to the text of the cell.
    if (pGrid->FilterActive() || pGrid->AllowUpdate()) return;
    ui::Column* s = pGrid->Columns().Item(pGrid->Col());
    if (!s) return;
    pGrid->SelBookmarks().Clear();
    GridFilterSuchen(KeyAscii, m_puffer, m_rs, s->DataField());
    try {
        // The search has moved the recordset only; its bookmark now takes the grid to the same
        // record.
        if (m_rs.istOffen() && !m_rs.Bof() && !m_rs.Eof()) pGrid->setBookmark(m_rs.Bookmark());
    } catch (...) {
    }
}

void clsGrid::pGrid_KeyDown(int& KeyCode, int) {
    if (!pGrid) return;
    // The callback renews the status text and the row marking for the current column.
    Gridtaste(*pGrid, KeyCode, [this] { pGrid_RowColChange({}, pGrid->Col()); });
}

// --- status line ------------------------------------------------------------------

void clsGrid::statusZeigen(const QString& text) {
    // The panel pointer turns null when the panel is destroyed; the text then goes to the general
    // help display again.
    if (m_panel)
        m_panel->setCaption(text);
    else
        Hilfetext(text);
}

void clsGrid::pGrid_RowColChange(const ui::GridLesezeichen&, int) {
    if (!pGrid || !pGrid->isEnabled()) return;
    const bool imFilter = pGrid->FilterActive();
    const QString spaltentext = Spaltenhilfetext(*pGrid);
    const QString text = imFilter || pGrid->AllowUpdate() ? spaltentext : (m_panel ? m_panelHilfe : m_hilfe);
    statusZeigen(text);
    // An editable grid keeps its marquee style and its selection.
    if (pGrid->AllowUpdate()) return;
    if (imFilter) {
        // The floating editor marks a cell and not the row, so the current row is made the only
        // selected one instead.
        if (pGrid->MarqueeStyle() != ui::dbgFloatingEditor) pGrid->setMarqueeStyle(ui::dbgFloatingEditor);
        if (pGrid->SelBookmarks().Count() > 0) pGrid->SelBookmarks().Clear();
        pGrid->SelBookmarks().Add(pGrid->Bookmark());
    } else if (pGrid->MarqueeStyle() != ui::dbgHighlightRow) {
        pGrid->setMarqueeStyle(ui::dbgHighlightRow);
    }
}

// --- mouse, selection --------------------------------------------------------------

void clsGrid::pGrid_MouseUp(int Button, int, double X, double Y) {
    if (!pGrid) return;
    if (Button == 2) {
        // With Layoutschalter 0 pGrid_PostEvent saves no layout either; the menu is told about the
        // lock.
        const bool gesperrt = pGrid->Layoutschalter == 0;
        QWidget* fenster = Gridumgebung().AktivesFenster ? Gridumgebung().AktivesFenster() : pGrid->window();
        const int16_t wahl = TabellenFunktionenMenue(fenster, true, true, pGrid->DesignModus() ? -1 : 0, gesperrt);
        switch (wahl) {
        case 1:
            // The designer gets the grid with its present width already noted in the first column.
            GridBreiteMerken();
            if (Gridumgebung().TabellenDesigner) Gridumgebung().TabellenDesigner(*pGrid, pGrid->LayoutName());
            break;
        case 2:
            pGrid->setDesignModus(!pGrid->DesignModus());
            break;
        case 3:
            TabelleDrucken(*pGrid, m_druckTitel);
            break;
        case 4:
            Optionen().ErweiterteBuchstabensuche = !Optionen().ErweiterteBuchstabensuche;
            // The buffer holds a whole beginning in the extended search but a single letter in the
            // simple one, so it cannot be carried over.
            m_puffer.clear();
            break;
        default:
            break;
        }
        // Menu, designer and printing can run long enough for the window to close, so the pointer
        // is tested before the focus returns.
        if (pGrid) pGrid->setFocus();
        return;
    }
    // A left click over neither a column nor a row counts as the corner, and only a grid with
    // multiple selection reacts to it.
    if (Button == 1 && pGrid->MultiSelect() != ui::dbgMultiSelectNone && pGrid->ColContaining(X) < 0 &&
        pGrid->RowContaining(Y) < 0)
        pGrid->PostMsg(CodeAlleMarkieren);
}

void clsGrid::alleMarkieren() {
    if (!pGrid) return;
    ui::MousePointerSetzen(ui::vbHourglass);
    ui::GridSelBookmarks& auswahl = pGrid->SelBookmarks();
    // Works as a switch: an existing selection, even of one row, is removed, and only without one
    // are all records selected.
    if (auswahl.Count() > 0) {
        auswahl.Clear();
    } else {
        auswahl.Clear();
        try {
            // The clone has a position of its own, so the current record of m_rs does not move,
            // while its bookmarks are valid for the original too.
            dao::Recordset kopie = m_rs.Clone();
            kopie.MoveFirst();
            long anzahl = 0;
            while (!kopie.Eof()) {
                auswahl.Add(kopie.Bookmark());
                ++anzahl;
                // Lets the window react at record 1, 501, 1001 and so on. The grid may be
                // destroyed meanwhile, and auswahl with it, so pGrid is tested before the next
                // use.
                if (anzahl % 500 == 1) ui::DoEvents();
                if (!pGrid) return;
                // Asked at 10000, 20000 and so on; No ends the run but keeps the rows selected so
                // far.
                if (anzahl % 10000 == 0 &&
                    ui::MsgBox(QStringLiteral("Es sind bereits %1 Datensätze markiert. Soll weiter markiert werden?").arg(anzahl),
                               ui::vbYesNo | ui::vbQuestion) == ui::vbNo)
                    break;
                kopie.MoveNext();
            }
            kopie.Close();
        } catch (...) {
        }
    }
    if (pGrid) pGrid->Refresh();
    ui::MousePointerSetzen(ui::vbDefault);
}

void clsGrid::pGrid_SelChange(int&) {
    if (!pGrid) return;
    // Without multiple selection the selected row also becomes the current one, so that the two do
    // not drift apart.
    if (pGrid->MultiSelect() == ui::dbgMultiSelectNone && pGrid->SelBookmarks().Count() > 0)
        pGrid->setBookmark(pGrid->SelBookmarks().Item(0));
    pGrid->setFocus();
}

void clsGrid::pGrid_PostEvent(int MsgId) {
    if (!pGrid) return;
    switch (MsgId) {
    case CodeFilter:
        filterWechsel();
        break;
    case CodeLayout:
        // Cleared before saving, so that a layout change during the save posts a new message
        // instead of being dropped.
        m_layoutAnstehend = false;
        if (pGrid->Layoutschalter != 0) layoutSpeichern();
        break;
    case CodeAlleMarkieren:
        alleMarkieren();
        break;
    default:
        break;
    }
}
