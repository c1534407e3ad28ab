/*
 * Gives a grid over an array in memory sorting, filtering, letter search, tips and selection, and
 * sorts and searches the array itself. theGrid connects the events, reads the last sort column and
 * direction from the INI settings and sorts once; a click on a heading changes them, sorts again
 * and writes them back. Sort columns are recognised by their caption. Filtering only builds a
 * condition and raises a signal, and the receiver has to apply it. Sorting, letter search and
 * select-all fetch the array through array() and leave the rows alone when it is null.
 */
#include "framework/clsGridArray.h"

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/GridAllgemein.h"
#include "framework/Gridbedienung.h"
#include "framework/clsGrid.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"

using vb::Variant;

namespace {

// Codes for PostMsg, told apart in pGrid_PostEvent.
constexpr int CodeFilter = 1;
constexpr int CodeAlleMarkieren = 20;
const QString Zeilenumbruch = QStringLiteral("\r\n");
// A caption may contain line breaks, but an INI value ends with its line, so breaks are stored as
// this mark and turned back on reading.
const QString ZeilenumbruchIni = QStringLiteral("<crlf>");

}  // namespace

clsGridArray::clsGridArray(QObject* parent) : QObject(parent) {}

clsGridArray::~clsGridArray() {
    for (const auto& v : m_verbindungen) QObject::disconnect(v);
}

void clsGridArray::theGrid(ui::TDBGrid* grid, const QString& INISuchspalteSektion, const QString& INISuchspalteWert,
                           const QString& DruckTitel, const QString& HilfsText, bool SortVorgabe, bool SortSperre,
                           bool Marqueesperre) {
    // The old connections go first, so that a second call neither doubles the handlers nor keeps a
    // replaced grid attached.
    for (const auto& v : m_verbindungen) QObject::disconnect(v);
    m_verbindungen.clear();
    pGrid = grid;
    m_druckTitel = DruckTitel;
    m_hilfe = HilfsText.isEmpty() ? clsGrid::StandardHilfe() : HilfsText;
    m_sektion = INISuchspalteSektion;
    // The sort column has a key per table: "Kunden" gives "SortfeldKunden". The direction is kept
    // under "SortRichtung", one value for the whole section.
    m_sortSchluessel = QStringLiteral("Sortfeld") + INISuchspalteWert;
    m_sortSperre = SortSperre;
    m_marqueesperre = Marqueesperre;
    m_puffer.clear();
    if (!grid) return;
    using G = ui::TDBGrid;
    m_verbindungen.push_back(connect(grid, &G::FetchCellTips, this, &clsGridArray::pGrid_FetchCellTips));
    m_verbindungen.push_back(connect(grid, &G::FetchScrollTips, this, &clsGridArray::pGrid_FetchScrollTips));
    m_verbindungen.push_back(connect(grid, &G::FilterChange, this, &clsGridArray::pGrid_FilterChange));
    m_verbindungen.push_back(connect(grid, &G::HeadClick, this, &clsGridArray::pGrid_HeadClick));
    m_verbindungen.push_back(connect(grid, &G::KeyDown, this, &clsGridArray::pGrid_KeyDown));
    m_verbindungen.push_back(connect(grid, &G::KeyPress, this, &clsGridArray::pGrid_KeyPress));
    m_verbindungen.push_back(connect(grid, &G::MouseUp, this, &clsGridArray::pGrid_MouseUp));
    m_verbindungen.push_back(connect(grid, &G::PostEvent, this, &clsGridArray::pGrid_PostEvent));
    m_verbindungen.push_back(connect(grid, &G::RowColChange, this, &clsGridArray::pGrid_RowColChange));
    if (grid->CellTips() == ui::dbgNoCellTips) grid->setCellTips(ui::dbgFloating);
    grid->setScrollTips(true);

    // With SortVorgabe the array keeps the order it came in: nothing is read from the settings,
    // and no column is marked or sorted.
    if (!SortVorgabe) {
        const QString erste = grid->Columns().Count() > 0 ? grid->Columns(0).Caption() : QString();
        // The caption of the first column is the default. It is encoded before the call because
        // the result is decoded afterwards, whether it was stored or is the default.
        QString spalte = IniLesen(QString(), m_sektion, m_sortSchluessel, ErsetzenAlleText(Variant(erste), Zeilenumbruch, ZeilenumbruchIni));
        m_sortSpalte = ErsetzenAlleText(Variant(spalte), ZeilenumbruchIni, Zeilenumbruch);
        m_sortRichtung = IniLesen(QString(), m_sektion, QStringLiteral("SortRichtung"), QStringLiteral("ASC"));
    } else {
        m_sortSpalte.clear();
        m_sortRichtung.clear();
    }
    SortierstileAnlegen(*grid);
    if (!SortVorgabe) {
        for (int i = 0; i < grid->Columns().Count(); ++i) {
            ui::Column& s = grid->Columns(i);
            // A stored caption that no column has any more leaves the rows unsorted. Of several
            // equal captions the first one wins, as the loop stops there.
            if (s.Caption() != m_sortSpalte) continue;
            s.setHeadingStyle(m_sortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend")
                                                                     : QStringLiteral("Absteigend"));
            sortieren(s);
            break;
        }
    }
}

void clsGridArray::sortieren(const ui::Column& spalte) {
    ui::TabellenArray* a = array();
    if (!a || !pGrid) return;
    // ColIndex counts from 0, the array from its own lower bound: with a lower bound of 1, grid
    // column 2 is array column 3.
    const long c = a->LowerBound(2) + spalte.ColIndex();
    // Sorts the rows in place over both bounds. Anything but "ASC" sorts descending.
    a->QuickSort(a->LowerBound(1), a->UpperBound(1), c,
                 m_sortRichtung == QLatin1String("ASC") ? ui::XORDER_ASCEND : ui::XORDER_DESCEND,
                 a->DefaultColumnType(c));
    // The rows have changed places underneath the grid, so it has to draw them again.
    pGrid->Refresh();
}

void clsGridArray::pGrid_HeadClick(int ColIndex) {
    if (!pGrid || m_sortSperre) return;
    ui::Column* s = pGrid->Columns().Item(ColIndex);
    if (!s || s->Sortiersperre()) return;
    // Only a second click on the same heading turns the direction round; another column takes over
    // the direction in force.
    if (s->Caption() == m_sortSpalte)
        m_sortRichtung = m_sortRichtung == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    for (int i = 0; i < pGrid->Columns().Count(); ++i) pGrid->Columns(i).setHeadingStyle(QStringLiteral("Heading"));
    m_sortSpalte = s->Caption();
    s->setHeadingStyle(m_sortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend") : QStringLiteral("Absteigend"));
    sortieren(*s);
    // Written at each sort, so that the next theGrid with the same section and key begins with
    // this order.
    IniSchreiben(QString(), m_sektion, m_sortSchluessel, Variant(ErsetzenAlleText(Variant(m_sortSpalte), Zeilenumbruch, ZeilenumbruchIni)));
    IniSchreiben(QString(), m_sektion, QStringLiteral("SortRichtung"), Variant(m_sortRichtung));
}

QString clsGridArray::FilterTextBilden() {
    if (!pGrid) return {};
    QStringList bedingungen;
    for (int v = 0; v < pGrid->Columns().Count(); ++v) {
        // The outer loop counts the places on the screen, the inner one finds the column there, so
        // the conditions follow moved columns.
        for (int i = 0; i < pGrid->Columns().Count(); ++i) {
            const ui::Column& s = pGrid->Columns(i);
            if (s.Order() != v || !s.Visible() || s.FilterText().trimmed().isEmpty()) continue;
            const QString ausdruck = Spaltenausdruck(*pGrid, s, nullptr);
            if (ausdruck.isEmpty()) continue;
            // No field types are looked at here, so each column is compared as a beginning,
            // whatever it holds: "Mei" becomes a LIKE with "Mei*".
            bedingungen << ausdruck + QStringLiteral(" LIKE ") + SqlText(s.FilterText() + QLatin1Char('*'));
        }
    }
    if (bedingungen.isEmpty()) return {};
    return QLatin1Char('(') + bedingungen.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

void clsGridArray::pGrid_FilterChange() {
    if (pGrid) pGrid->PostMsg(CodeFilter);
}

void clsGridArray::pGrid_FetchCellTips(int, int ColIndex, long RowIndex, QString& CellTip, bool, ui::Style& TipStyle) {
    if (!pGrid) return;
    const ui::Column* s = Randzelltipp(*pGrid, ColIndex, RowIndex, CellTip, TipStyle);
    if (!s) return;
    if (RowIndex == ui::dbgRowHeading) {
        if (!s->Sortiersperre() && !m_sortSperre)
            CellTip = QStringLiteral("Klicken Sie hier, um nach: ") + s->Caption() +
                      QStringLiteral(" zu sortieren\r\nAktuelle Sortierung: ") + m_sortSpalte;
    } else if (RowIndex == ui::dbgRowFooter) {
        if (!s->FooterText().isEmpty())
            CellTip = QStringLiteral("Summe für die Spalte: ") + s->Caption() + QStringLiteral("\r\nWert: ") + s->FooterText();
    }
}

void clsGridArray::pGrid_FetchScrollTips(int, int ColIndex, const ui::GridLesezeichen& Bookmark, int ScrollBar,
                                         QString& ScrollTip, ui::Style&) {
    if (pGrid) Blaettertipp(*pGrid, ColIndex, Bookmark, ScrollBar, ScrollTip);
}

void clsGridArray::pGrid_KeyPress(int& KeyAscii) {
    ui::TabellenArray* a = array();
    if (!pGrid || !a || KeyAscii < 32 || KeyAscii > 255) return;
    if (pGrid->FilterActive() || pGrid->AllowUpdate() || !pGrid->Columns().Item(pGrid->Col())) return;
    // With a lower bound of 1 this means one row at most, where there is nothing to jump to.
    if (a->UpperBound(1) <= 1) return;
    const bool erweitert = Optionen().ErweiterteBuchstabensuche;
    const QString zeichen = QString(QChar(static_cast<char16_t>(KeyAscii))).toUpper();
    // Extended search with "ME" in the buffer and a typed "i" looks for "MEI"; simple search looks
    // for the new letter alone. The cell text is put into upper case as well, so case does not
    // matter.
    const QString probe = erweitert && !m_puffer.isEmpty() ? m_puffer + zeichen : zeichen;
    const long spalte = a->LowerBound(2) + pGrid->Col();
    // A negative current row counts as the first row.
    const long aktuell = a->LowerBound(1) + std::max(0L, pGrid->AktuelleZeile());
    auto passt = [&](long z) {
        const QString text = vb::alsText(a->Value(z, spalte)).value_or(QString());
        return text.toUpper().startsWith(probe);
    };
    // The extended search begins on the current row, which may still fit the longer text. The
    // simple search begins one row further, so that the same letter walks on.
    const long start = erweitert ? aktuell : aktuell + 1;
    // One below the lower bound stands for no hit; both loops run only as long as this holds.
    long treffer = a->LowerBound(1) - 1;
    for (long z = start; z <= a->UpperBound(1) && treffer < a->LowerBound(1); ++z)
        if (passt(z)) treffer = z;
    // Wraps round to the rows before the start. With rows 1 to 5 and row 3 current, the simple
    // search tests 4, 5, 1, 2, 3.
    for (long z = a->LowerBound(1); z < start && treffer < a->LowerBound(1); ++z)
        if (passt(z)) treffer = z;
    if (treffer > 0 && treffer >= a->LowerBound(1)) {
        // The grid counts its rows from 0, so array row 4 with a lower bound of 1 is grid row 3.
        pGrid->setAktuelleZeile(treffer - a->LowerBound(1));
        m_puffer = probe;
    } else {
        m_puffer.clear();
    }
}

void clsGridArray::pGrid_KeyDown(int& KeyCode, int) {
    if (!pGrid) return;
    // Sideways scrolling happens in the last split.
    Gridtaste(*pGrid, KeyCode, [this] { pGrid_RowColChange({}, pGrid->Col()); },
              [this] {
                  if (pGrid->SplitIndex() < pGrid->Splits().Count() - 1) {
                      // Another split can bring another current column, so the help text and
                      // marquee are renewed afterwards.
                      pGrid->setSplit(pGrid->Splits().Count() - 1);
                      pGrid_RowColChange({}, pGrid->Col());
                  }
              });
}

void clsGridArray::pGrid_RowColChange(const ui::GridLesezeichen&, int) {
    if (!pGrid || !pGrid->isEnabled()) return;
    const bool imFilter = pGrid->FilterActive();
    const QString spaltentext = Spaltenhilfetext(*pGrid);
    Hilfetext(imFilter || pGrid->AllowUpdate() ? spaltentext : m_hilfe);
    if (imFilter) {
        if (pGrid->MarqueeStyle() != ui::dbgFloatingEditor) pGrid->setMarqueeStyle(ui::dbgFloatingEditor);
    } else if (!m_marqueesperre && pGrid->MarqueeStyle() != ui::dbgHighlightRow) {
        pGrid->setMarqueeStyle(ui::dbgHighlightRow);
    }
}

void clsGridArray::pGrid_MouseUp(int Button, int, double X, double Y) {
    if (!pGrid) return;
    if (Button == 2) {
        QWidget* fenster = Gridumgebung().AktivesFenster ? Gridumgebung().AktivesFenster() : pGrid->window();
        // The menu is opened with the layout locked, and only choices 3 and 4 are acted on; other
        // results just return the focus to the grid.
        const int16_t wahl = TabellenFunktionenMenue(fenster, true, true, 0, true);
        if (wahl == 3) {
            TabelleDrucken(*pGrid, m_druckTitel);
        } else if (wahl == 4) {
            Optionen().ErweiterteBuchstabensuche = !Optionen().ErweiterteBuchstabensuche;
            m_puffer.clear();
        }
        if (pGrid) pGrid->setFocus();
        return;
    }
    if (Button == 1 && pGrid->MultiSelect() != ui::dbgMultiSelectNone && pGrid->ColContaining(X) < 0 &&
        pGrid->RowContaining(Y) < 0)
        pGrid->PostMsg(CodeAlleMarkieren);
}

void clsGridArray::pGrid_PostEvent(int MsgId) {
    if (!pGrid) return;
    if (MsgId == CodeFilter) {
        const int col = pGrid->Col();
        ui::Column* s = pGrid->Columns().Item(col);
        if (!s) return;
        // Kept from before the signal, as the receiver may bind the grid again and lose the filter
        // text.
        const QString text = s->FilterText();
        m_filterText = FilterTextBilden();
        emit GridNeuSelektieren();
        if (!pGrid) return;
        if (pGrid->FilterBar()) {
            pGrid->setFilterActive(true);
            pGrid->setCol(col);
        }
        // Looked up anew, because the earlier column pointer may not have survived the signal.
        if (ui::Column* danach = pGrid->Columns().Item(col)) danach->setFilterText(text);
        pGrid->setSelStart(static_cast<int>(text.size()));
    } else if (MsgId == CodeAlleMarkieren) {
        ui::GridSelBookmarks& auswahl = pGrid->SelBookmarks();
        // Has to be read before Clear, which sets the count to zero. A selection is thus removed,
        // and only without one are the rows selected.
        const bool leeren = auswahl.Count() > 0;
        auswahl.Clear();
        if (!leeren)
            if (ui::TabellenArray* a = array())
                for (long z = a->LowerBound(1); z <= a->UpperBound(1); ++z) auswahl.Add(ui::ArrayLesezeichen(z));
        pGrid->Refresh();
    }
}
