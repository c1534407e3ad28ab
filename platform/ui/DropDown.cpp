/*
 * Shows a popup list for one grid column and writes the text of the row picked into the grid's
 * cell. Anhaengen ties it to the column, whose button or Alt with an arrow key then calls Oeffnen,
 * which looks up the cell's text in the list and places the window at the cell. While it is open,
 * moving through the rows updates m_gewaehlt and m_text; Enter or a click ends in
 * Schliessen(true), which fills the cell. m_gewaehlt is kept apart from the current row, because a
 * list can have a current row without the user having picked one.
 */
#include "platform/ui/DropDown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"

namespace ui {

TDBDropDown::TDBDropDown(QWidget* parent) : Listenbasis(parent) {
    // Qt closes a popup by itself on a click outside, so the closing is reported in hideEvent and
    // not in Schliessen.
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The keys go to the inner view; the filter sees them before the view does.
    ansicht()->installEventFilter(this);
    connect(this, &TDBGrid::RowColChange, this, [this](const GridLesezeichen&, int) {
        // m_oeffnet keeps the row that Oeffnen preselects from being reported as a change by the
        // user.
        if (!IsOpen() || m_oeffnet) return;
        m_gewaehlt = AktuelleZeile() >= 0;
        m_text = m_gewaehlt ? listText(AktuelleZeile()) : QString();
        emit RowChange();
    });
    connect(this, &TDBGrid::Click, this, [this] {
        if (IsOpen() && !AllowColSelect() && m_gewaehlt) Schliessen(true);
    });
    hide();
}

TDBDropDown::~TDBDropDown() = default;

void TDBDropDown::Anhaengen(TDBGrid* grid, int spalte) {
    // The old tie is dropped even when the new arguments turn out invalid, so a failed call leaves
    // the list unattached.
    Loesen();
    if (!grid || spalte < 0 || spalte >= grid->Columns().Count()) return;
    m_grid = grid;
    m_spalte = spalte;
    grid->Columns(spalte).setButton(true);
    grid->Columns(spalte).m_bearbeitung.dropDown = this;
    // Context object for both connections below: deleting it in Loesen cuts them together.
    m_gridVerbindung = new QObject(this);
    connect(grid, &TDBGrid::ButtonClick, m_gridVerbindung, [this](int col) {
        // The signal comes with a column number, and other columns may have buttons too.
        if (col == m_spalte) {
            if (IsOpen()) Schliessen();
            else Oeffnen();
        }
    });
    // Alt+Down in the column's cell opens it, as the list key of any combo.
    connect(grid, &TDBGrid::KeyDown, m_gridVerbindung, [this](int& code, int shift) {
        if (!m_grid || m_grid->Col() != m_spalte) return;
        if ((code == vbKeyDown || code == vbKeyUp) && shift == vbAltMask) {
            if (IsOpen()) Schliessen();
            else Oeffnen();
            // The code is passed by reference; setting it to 0 swallows the key, as in VB.
            code = 0;
        }
    });
}

void TDBDropDown::Loesen() {
    delete m_gridVerbindung;
    m_gridVerbindung = nullptr;
    // The grid may have fewer columns by now, so the index is checked again.
    if (m_grid && m_spalte >= 0 && m_spalte < m_grid->Columns().Count()) {
        m_grid->Columns(m_spalte).setButton(false);
        // Cleared only if it still points here; another list may have been tied to the column
        // since.
        if (m_grid->Columns(m_spalte).m_bearbeitung.dropDown == this) m_grid->Columns(m_spalte).m_bearbeitung.dropDown = nullptr;
    }
    m_grid = nullptr;
    m_spalte = -1;
}

double TDBDropDown::Breite() const { return PixelZuTwipsX(width()); }
// At least 8 pixels: at 96 dpi, 60 twips would be 4 pixels and are raised to 8.
void TDBDropDown::setBreite(double twips) { resize(std::max(8, TwipsZuPixelX(twips)), height()); }
double TDBDropDown::Hoehe() const { return PixelZuTwipsY(height()); }
void TDBDropDown::setHoehe(double twips) { resize(width(), std::max(8, TwipsZuPixelY(twips))); }

QFont TDBDropDown::HeadFont() const { return ansicht()->horizontalHeader()->font(); }
void TDBDropDown::setHeadFont(const QFont& f) { ansicht()->horizontalHeader()->setFont(f); }

GridLesezeichen TDBDropDown::gewaehlteZeile() const { return m_gewaehlt ? Bookmark() : GridLesezeichen(); }

// An unknown bookmark leaves the previous pick alone, whereas ZeileWaehlen drops it for a row out
// of range.
void TDBDropDown::setGewaehlteZeile(const GridLesezeichen& lz) {
    if (!quelle()) return;
    const long z = quelle()->zeileVon(lz);
    if (z < 0) return;
    setAktuelleZeile(z);
    m_gewaehlt = true;
    m_text = listText(z);
}

void TDBDropDown::ZeileWaehlen(long zeile) {
    if (zeile < 0 || zeile >= Zeilenzahl()) {
        m_gewaehlt = false;
        return;
    }
    setAktuelleZeile(zeile);
    m_gewaehlt = true;
    m_text = listText(zeile);
}

void TDBDropDown::Oeffnen() {
    if (IsOpen()) return;
    m_oeffnet = true;
    QString zelltext;
    QRect zelle;
    if (m_grid) {
        zelltext = m_grid->Columns(m_spalte).Text();
        // An open editor holds text the column does not have yet, so that text is looked up
        // instead.
        if (m_grid->ansicht()->zelle()->editorOffen()) zelltext = m_grid->ansicht()->zelle()->editor()->text();
        // With no current row (-1) the first row serves as the place to open at.
        const QModelIndex i = m_grid->ansicht()->model()->index(int(std::max(0L, m_grid->AktuelleZeile())), m_spalte);
        zelle = m_grid->ansicht()->visualRect(i);
        zelle.moveTopLeft(m_grid->ansicht()->viewport()->mapToGlobal(zelle.topLeft()));
    }
    m_text = zelltext;
    // An empty cell is not searched for; the list then opens with nothing picked.
    const long z = zelltext.isEmpty() ? -1 : ZeileSuchen(*this, listSpalte(), zelltext, false, false);
    m_gewaehlt = z >= 0;
    if (z >= 0) setAktuelleZeile(z);
    else if (Zeilenzahl() > 0) ansicht()->scrollToTop();
    // bottomLeft is still inside the cell, hence one pixel more. Without a visible cell the list
    // opens at the mouse.
    QPoint ort = zelle.isValid() ? zelle.bottomLeft() + QPoint(0, 1) : QCursor::pos();
    if (QScreen* s = m_grid ? m_grid->screen() : screen()) {
        const QRect r = s->availableGeometry();
        // Too low for the screen, the list goes above the cell: at y 920 with height 200 and a
        // screen bottom of 1079, a cell top of 900 gives 700.
        if (ort.y() + height() > r.bottom() && zelle.isValid()) ort.setY(zelle.top() - height());
        // Too far right, it is shifted left, but not past the left screen edge.
        if (ort.x() + width() > r.right()) ort.setX(std::max(r.left(), r.right() - width()));
    }
    move(ort);
    show();
    ansicht()->setFocus(Qt::PopupFocusReason);
    m_oeffnet = false;
    emit DropDownOpen();
}

void TDBDropDown::zellTextSetzen(const QString& text) {
    if (!m_grid || m_spalte < 0) return;
    if (m_grid->Col() != m_spalte) m_grid->setCol(m_spalte);
    m_grid->Columns(m_spalte).setValue(vb::Variant(text));
}

// The cell is filled before hiding, so receivers of DropDownClose find the new text in it. With
// nothing picked the cell stays as it is.
void TDBDropDown::Schliessen(bool uebernehmen) {
    if (uebernehmen && m_gewaehlt) {
        m_text = listText(AktuelleZeile());
        zellTextSetzen(m_text);
    }
    if (IsOpen()) hide();
}

// Runs for each way of closing, and gives the keyboard back to the grid.
void TDBDropDown::hideEvent(QHideEvent* e) {
    Listenbasis::hideEvent(e);
    emit DropDownClose();
    if (m_grid) m_grid->ansicht()->setFocus(Qt::PopupFocusReason);
}

bool TDBDropDown::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == ansicht() && ev->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(ev);
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Schliessen(true);
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            Schliessen(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (e->modifiers() & Qt::AltModifier) {
                Schliessen(false);
                return true;
            }
            // The first Down picks the top visible row instead of stepping past it; the key is
            // used up here, or the view would move one row further.
            if (!m_gewaehlt && e->key() == Qt::Key_Down && Zeilenzahl() > 0) {
                // Nothing picked yet: the first row shown.
                const long oben = std::max(0, ansicht()->rowAt(0));
                setAktuelleZeile(oben);
                m_gewaehlt = true;
                m_text = listText(oben);
                emit RowChange();
                return true;
            }
            // The view moves the row itself, and the RowColChange handler then records the pick.
            return false;
        default:
            break;
        }
    }
    return Listenbasis::eventFilter(obj, ev);
}

}  // namespace ui
