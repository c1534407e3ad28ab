/*
 * Paints and operates the visible parts of a data grid: cells, column headings with a filter row
 * beneath them, record selectors and a footer. The grid object holds values, styles and the
 * current position; the parts read them while painting and hand keys and mouse events back to it.
 * In a split grid two table views share one cell delegate, and the cursor and the focus cross
 * between them at the edge. Keys go to the grid first, and Qt's own handling follows only if the
 * grid did not consume them.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/ui/GridIntern.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

using vb::Variant;

namespace {

// Maps a style's two alignments to Qt flags. Any value without its own case, dbgGeneral included,
// ends up left and vertically centred, so callers that want something else for it must replace it
// before drawing. dbgCenter with dbgVertTop gives AlignHCenter | AlignTop.
int ausrichtungsflags(const Style& st) {
    int f = 0;
    switch (st.Alignment) {
    case dbgRight: f |= Qt::AlignRight; break;
    case dbgCenter: f |= Qt::AlignHCenter; break;
    default: f |= Qt::AlignLeft; break;
    }
    switch (st.VerticalAlignment) {
    case dbgVertTop: f |= Qt::AlignTop; break;
    case dbgVertBottom: f |= Qt::AlignBottom; break;
    default: f |= Qt::AlignVCenter; break;
    }
    return f;
}

// A cell frame: raised for 3-D, a plain line for flat.
void rahmen(QPainter* p, const QRect& r, bool dreiD, const QPalette& pal) {
    // The corner points of a QRect lie inside it (right is x + width - 1), so the lines stay
    // within the cell and do not touch its neighbour. Saving the painter keeps the pen change from
    // the caller.
    p->save();
    if (dreiD) {
        p->setPen(pal.color(QPalette::Light));
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.topLeft(), r.bottomLeft());
        p->setPen(pal.color(QPalette::Dark));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
    } else {
        p->setPen(pal.color(QPalette::Mid));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
    }
    p->restore();
}

// A small arrow beside a heading whose sort style has no picture of its own.
void sortierpfeil(QPainter* p, const QRect& r, bool aufsteigend, const QColor& farbe) {
    // The arrow is 8 pixels wide, or half the height of a low heading. With a height of 20, g is 8
    // and the middle lies 11 pixels left of the right edge, so the arrow spans right - 15 to right
    // - 7.
    const int g = std::min(8, r.height() / 2);
    const QPoint m(r.right() - g - 3, r.center().y());
    QPolygon pfeil;
    if (aufsteigend)
        pfeil << QPoint(m.x() - g / 2, m.y() + g / 4) << QPoint(m.x() + g / 2, m.y() + g / 4) << QPoint(m.x(), m.y() - g / 3);
    else
        pfeil << QPoint(m.x() - g / 2, m.y() - g / 4) << QPoint(m.x() + g / 2, m.y() - g / 4) << QPoint(m.x(), m.y() + g / 3);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(farbe);
    p->drawPolygon(pfeil);
    p->restore();
}

// Shows a grid part's tip at the mouse, or hides any tip when it has none.
void tippZeigen(const QPoint& wo, const QString& tipp, QWidget* w) {
    if (tipp.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(wo, anzeigezeilen(tipp), w);
}

// The headers hand their clicks on to the grid after their own handling.
void klickWeitergeben(TDBGrid* grid, QEvent* e, QWidget* quelle) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The cast holds because Qt delivers these three event types as QMouseEvent. The source
        // widget goes along because the event's position is relative to it.
        grid->mausEreignis(static_cast<QMouseEvent*>(e), quelle);
        break;
    default:
        break;
    }
}

// Draws a style's text and picture into a rectangle.
void stilText(QPainter* p, const QRect& r, const Style& st, const QString& text, const QFont& vorgabe) {
    p->save();
    p->setFont(st.Font.value_or(vorgabe));
    // Without a valid ForeColor the painter's present pen colour stays in use.
    if (st.ForeColor.isValid()) p->setPen(st.ForeColor);
    QRect textRect = r.adjusted(3, 1, -3, -1);
    if (!st.ForegroundPicture.isNull()) {
        // The picture follows the row height within 8 to 16 pixels: a height of 20 gives 16, 14
        // gives 10, and 10 gives 8 instead of 6.
        const int g = std::min(16, std::max(8, r.height() - 4));
        const QPixmap bild = st.ForegroundPicture.pixmap(g, g);
        const QFontMetrics fm(p->font());
        int x = textRect.left();
        switch (st.ForegroundPicturePosition) {
        case dbgFPRight: x = textRect.right() - g; textRect.setRight(x - 2); break;
        // The text width is capped so that the picture still fits behind it. For left-aligned text
        // 30 pixels wide, a textRect of 100 and g = 16, the picture starts at left + 33 and the
        // text rectangle ends at left + 31. A text too long for this gets 82 pixels and is elided
        // there.
        case dbgFPRightOfText: {
            const int breite = std::min(textRect.width() - g - 2, fm.horizontalAdvance(text));
            x = textRect.left() + breite + 3;
            if (st.Alignment == dbgCenter) x = textRect.center().x() + breite / 2 + 3;
            textRect.setRight(std::min(textRect.right(), x + g) - g - 2);
            break;
        }
        // The null rectangle is invalid, which makes the text step below skip the text.
        case dbgFPPictureOnly: x = textRect.center().x() - g / 2; textRect = QRect(); break;
        default: textRect.setLeft(x + g + 2); break;
        }
        p->drawPixmap(QPoint(x, r.center().y() - g / 2), bild);
    }
    // Very narrow columns also end here without text: a width of 4 less the 3 pixel inset on both
    // sides leaves no valid rectangle.
    if (textRect.isValid()) {
        int flags = ausrichtungsflags(st);
        // Eliding measures a single line, so text that wraps or holds line breaks is passed on
        // whole and drawText clips it to the rectangle. Other text is shortened with an ellipsis
        // at the right.
        if (st.WrapText.value_or(false) || text.contains(QLatin1Char('\n'))) flags |= Qt::TextWordWrap;
        const QString gezeigt = flags & Qt::TextWordWrap ? text : p->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
        p->drawText(textRect, flags, gezeigt);
    }
    p->restore();
}

}  // namespace

// Turns CR LF and lone CR into LF, the one break that stilText looks for. The pair must be
// replaced first: the other order would make two line breaks out of one CR LF.
QString anzeigezeilen(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// --- model ----------------------------------------------------------------------

int GridModell::rowCount(const QModelIndex& parent) const {
    // The table is flat, so an index that is itself a cell has no children.
    if (parent.isValid()) return 0;
    // The grid counts in long, Qt in int; a larger count is capped instead of wrapping round to a
    // negative one.
    return static_cast<int>(std::min<long>(m_grid->anzeigezeilen(), INT32_MAX));
}

int GridModell::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid->Columns().Count();
}

// Display asks for the grid's formatted text, editing for the raw value as a string. Colours and
// fonts are not served by role, because the delegate fetches each cell's style from the grid
// itself.
QVariant GridModell::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return m_grid->Zelltext(index.row(), index.column());
    if (role == Qt::EditRole) {
        const Variant w = m_grid->Zellwert(index.row(), index.column());
        if (w.istNull() || w.istEmpty()) return QString();
        // A value that cannot be converted opens as empty text; the exception must not travel up
        // into Qt's view code.
        try {
            return vb::CStr(w);
        } catch (...) {
            return QString();
        }
    }
    return {};
}

// Hands the typed text to the grid unconverted. True only says that it was handed over: whether
// the editor has to stay open is asked of the delegate afterwards, in editorSchliessen.
bool GridModell::setData(const QModelIndex& index, const QVariant& wert, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    m_grid->zellwertSetzen(index.row(), index.column(), Variant(wert.toString()));
    return true;
}

Qt::ItemFlags GridModell::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column* s = m_grid->Columns().Item(index.column());
    // Editing needs the grid, the column and the source to permit it. Beyond that the column must
    // map to a field of the source or, when the grid has no array, have an empty DataField. A
    // column that names a field the grid cannot find therefore stays read-only.
    if (m_grid->m_allowUpdate && s && !s->Locked() && s->AllowFocus() && m_grid->quelle() &&
        m_grid->quelle()->aktualisierbar() &&
        (m_grid->feldVon(index.column()) >= 0 || (!m_grid->Array() && s->DataField().isEmpty())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModell::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The empty string replaces the row number that Qt's base model would supply.
    if (o == Qt::Vertical) return QString();
    const Column* s = m_grid->Columns().Item(section);
    return s ? anzeigezeilen(s->Caption()) : QString();
}

// --- headings and filter bar --------------------------------------------------------

GridKopf::GridKopf(TDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(0);
    // The filter row has a single line editor, a child of the header's viewport, which moves to
    // whichever column is being edited. The event filter lets the grid see its keys before the
    // editor does.
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // textEdited fires only for typing, not for setText, so filling the editor in filterBearbeiten
    // does not count as a changed filter.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_filterSpalte >= 0) m_grid->filterTextGetippt(m_filterSpalte, text);
    });
    connect(this, &QHeaderView::sectionResized, this, [this] { editorPlatzieren(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { editorPlatzieren(); });
}

// Height of the heading part, 0 when headings are switched off. The header is divided at this
// height: painting, mouse presses and tips treat what lies below it as the filter row. Two lines
// with a spacing of 15 give 30 + 6 = 36 pixels.
int GridKopf::beschriftungshoehe() const {
    if (!m_grid->m_columnHeaders || m_grid->m_headLines <= 0) return 0;
    const QFontMetrics fm(font());
    return static_cast<int>(std::lround(m_grid->m_headLines * fm.lineSpacing())) + 6;
}

int GridKopf::filterhoehe() const { return m_grid->m_filterBar ? m_grid->zeilenhoehePixel() : 0; }

// Only the height is replaced, by headings plus filter row; with both switched off it is 0.
QSize GridKopf::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(beschriftungshoehe() + filterhoehe());
    return s;
}

void GridKopf::paintSection(QPainter* p, const QRect& rect, int logical) const {
    const Column* s = m_grid->Columns().Item(logical);
    if (!s) return;
    const bool dreiD = m_grid->m_appearance != dbgFlat;
    const int oben = beschriftungshoehe();
    if (oben > 0) {
        const QRect r(rect.x(), rect.y(), rect.width(), oben);
        Style st = m_grid->grundStil(QStringLiteral("Heading"));
        // The column's own heading style is laid over the general one, so it only has to differ
        // where it wants to.
        if (m_grid->Styles().Enthaelt(s->HeadingStyle())) StilUeberlagern(st, m_grid->grundStil(s->HeadingStyle()));
        p->fillRect(r, st.BackColor.isValid() ? st.BackColor : palette().button().color());
        rahmen(p, r, dreiD, palette());
        // Unset or general alignment means centred here; ausrichtungsflags would make it left.
        if (st.Alignment < 0 || st.Alignment == dbgGeneral) st.Alignment = dbgCenter;
        stilText(p, r, st, anzeigezeilen(s->Caption()), font());
        // The name of the heading style doubles as the sort mark: these two names, in upper or
        // lower case, bring the arrow unless the style supplies a picture.
        const bool auf = s->HeadingStyle().compare(QStringLiteral("Aufsteigend"), Qt::CaseInsensitive) == 0;
        const bool ab = s->HeadingStyle().compare(QStringLiteral("Absteigend"), Qt::CaseInsensitive) == 0;
        if ((auf || ab) && st.ForegroundPicture.isNull())
            sortierpfeil(p, r, auf, st.ForeColor.isValid() ? st.ForeColor : palette().buttonText().color());
    }
    if (m_grid->m_filterBar) {
        const QRect r(rect.x(), rect.y() + oben, rect.width(), filterhoehe());
        Style st = m_grid->grundStil(QStringLiteral("FilterBar"));
        p->fillRect(r, st.BackColor.isValid() ? st.BackColor : palette().base().color());
        p->save();
        p->setPen(palette().color(QPalette::Mid));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
        if (st.Alignment < 0 || st.Alignment == dbgGeneral) st.Alignment = dbgLeft;
        // The column being edited is left without text because the editor lies over it and shows
        // its own.
        if (logical != m_filterSpalte) stilText(p, r, st, s->FilterText(), m_grid->font());
    }
}

// Opens the filter editor on a column and makes that column the grid's current one. Without a
// filter bar, or for a column that is hidden or out of range, nothing happens.
void GridKopf::filterBearbeiten(int col) {
    if (!m_grid->m_filterBar || col < 0 || col >= count() || isSectionHidden(col)) return;
    const bool neu = m_filterSpalte != col;
    const int alteSpalte = m_grid->m_col;
    // Must be set before editorPlatzieren, which does nothing while no filter column is set.
    m_filterSpalte = col;
    m_grid->m_col = col;
    if (const Column* s = m_grid->Columns().Item(col)) m_editor->setText(s->FilterText());
    editorPlatzieren();
    m_editor->show();
    m_editor->setFocus();
    m_editor->setCursorPosition(int(m_editor->text().size()));
    viewport()->update();
    // Sent last, so that receivers find the editor open and the new column in place. It is left
    // out when the editor was already on this column or when the grid is inside an event of its
    // own.
    if (neu && !m_grid->m_inEreignis) emit m_grid->RowColChange(m_grid->Bookmark(), alteSpalte);
}

// Closes the editor without storing anything, since the grid has received the text with each edit.
// Where the focus should go next is left to the caller.
void GridKopf::filterBeenden() {
    if (m_filterSpalte < 0) return;
    m_filterSpalte = -1;
    m_editor->hide();
    viewport()->update();
}

// Lays the editor over its filter cell after scrolling, resizing or moving columns, and closes it
// if the column has gone or been hidden. One pixel stays free on each side for the painted frame:
// a section at 50 with a width of 80 gives an editor at 51 with a width of 78.
void GridKopf::editorPlatzieren() {
    if (m_filterSpalte < 0) return;
    if (m_filterSpalte >= count() || isSectionHidden(m_filterSpalte)) {
        filterBeenden();
        return;
    }
    m_editor->setGeometry(sectionViewportPosition(m_filterSpalte) + 1, beschriftungshoehe() + 1,
                          std::max(0, sectionSize(m_filterSpalte) - 2), std::max(0, filterhoehe() - 2));
}

void GridKopf::mousePressEvent(QMouseEvent* e) {
    m_druckImFilter = false;
    if (m_grid->m_filterBar && e->position().y() >= beschriftungshoehe()) {
        const int logisch = logicalIndexAt(e->position().toPoint());
        if (logisch >= 0) {
            // Remembers that this press did not reach QHeaderView, so that mouseReleaseEvent keeps
            // back the release belonging to it as well.
            m_druckImFilter = true;
            filterBearbeiten(logisch);
            e->accept();
            return;
        }
    }
    // A press outside the filter cells ends filter editing, and the table takes the focus back.
    if (m_grid->FilterActive()) {
        filterBeenden();
        m_grid->m_ansicht->setFocus();
    }
    QHeaderView::mousePressEvent(e);
}

void GridKopf::mouseReleaseEvent(QMouseEvent* e) {
    if (m_druckImFilter) {
        m_druckImFilter = false;
        e->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(e);
    // A border dragged by hand: the other columns fit around it now.
    m_grid->breitenAnpassen();
}

bool GridKopf::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        // Only the x position chooses the column; the height decides whether the tip is asked for
        // the heading or for the filter row.
        const int logisch = logicalIndexAt(h->pos());
        const long zeile = h->pos().y() < beschriftungshoehe() ? dbgRowHeading : dbgRowFilterBar;
        const QString tipp = logisch >= 0 ? m_grid->tippFuer(logisch, zeile, true) : QString();
        tippZeigen(h->globalPos(), tipp, this);
        return true;
    }
    // The base call runs mousePressEvent and mouseReleaseEvent above, so the grid hears of a click
    // only after the header has acted on it, including clicks in the filter row that Qt's header
    // did not get.
    const bool r = QHeaderView::viewportEvent(e);
    klickWeitergeben(m_grid, e, viewport());
    return r;
}

bool GridKopf::eventFilter(QObject* o, QEvent* e) {
    if (o == m_editor && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        bool verbraucht = false;
        m_grid->tastenEreignis(static_cast<QKeyEvent*>(e), verbraucht);
        if (verbraucht) return true;
        auto* k = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            // Tab walks the filter cells.
            const int schritt = k->key() == Qt::Key_Tab ? 1 : -1;
            // Walks in display order, not column order, and skips hidden columns: with the order
            // 2, 0, 1 and column 0 hidden, Tab leads from 2 to 1. At the end the editor stays
            // where it is, and the key is still consumed so that the focus does not leave the
            // header.
            for (int v = visualIndex(m_filterSpalte) + schritt; v >= 0 && v < count(); v += schritt) {
                const int l = logicalIndex(v);
                if (!isSectionHidden(l)) {
                    filterBearbeiten(l);
                    break;
                }
            }
            return true;
        }
    }
    return QHeaderView::eventFilter(o, e);
}

// --- record selectors ---------------------------------------------------------------

GridZeilenkopf::GridZeilenkopf(TDBGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // Row heights cannot be dragged with the mouse.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(4);
    setFixedWidth(18);
}

void GridZeilenkopf::paintSection(QPainter* p, const QRect& rect, int logical) const {
    Style st = m_grid->grundStil(QStringLiteral("RecordSelector"));
    QColor grund = st.BackColor.isValid() ? st.BackColor : palette().button().color();
    // Marked rows take the highlight colour in place of the style's background.
    if (m_grid->zeileMarkiert(logical)) grund = palette().highlight().color();
    p->fillRect(rect, grund);
    rahmen(p, rect, m_grid->m_appearance != dbgFlat, palette());
    const QColor farbe = st.ForeColor.isValid() ? st.ForeColor : palette().buttonText().color();
    const QPoint m = rect.center();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // One mark per row, in this order: the stroke for unsaved changes, the triangle for the
    // current row, the star for a row past the data. The star therefore gives way once that row
    // becomes current, and while a filter is edited the triangle is not shown.
    if (logical == m_grid->m_pufferZeile) {
        // A changed row that is not written yet.
        p->setPen(QPen(farbe, 1.5));
        p->drawLine(QPoint(m.x() - 4, m.y() + 4), QPoint(m.x() + 4, m.y() - 4));
    } else if (logical == m_grid->m_zeile && !m_grid->FilterActive()) {
        p->setPen(Qt::NoPen);
        p->setBrush(farbe);
        p->drawPolygon(QPolygon() << QPoint(m.x() - 3, m.y() - 5) << QPoint(m.x() - 3, m.y() + 5) << QPoint(m.x() + 3, m.y()));
    } else if (logical >= m_grid->Zeilenzahl()) {
        p->setPen(farbe);
        p->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
    }
    p->restore();
}

bool GridZeilenkopf::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const int logisch = logicalIndexAt(h->pos());
        // The grid expects the row counted from the topmost visible one: row 12 with row 10 on top
        // is asked for as 2. rowAt gives -1 when there is no row there, which counts as 0.
        const int oben = std::max(0, m_grid->m_ansicht->rowAt(0));
        const QString tipp = logisch >= 0 ? m_grid->tippFuer(-1, logisch - oben, true) : QString();
        tippZeigen(h->globalPos(), tipp, this);
        return true;
    }
    const bool r = QHeaderView::viewportEvent(e);
    klickWeitergeben(m_grid, e, viewport());
    return r;
}

// --- cells ----------------------------------------------------------------------

QRect GridZelle::knopfRechteck(const QRect& zelle) {
    // A button as wide as the row is high, at most 18 pixels. right() is the last pixel inside,
    // hence the + 1: a right edge of 99 and a width of 18 give 82 to 99. Painting and the click
    // test both use this rectangle and must go on agreeing.
    const int b = std::min(zelle.height(), 18);
    return QRect(zelle.right() - b + 1, zelle.top(), b, zelle.height());
}

// Replaces Qt's cell painting entirely, with background, text and frame taken from the grid's
// style for this cell.
void GridZelle::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    const long zeile = index.row();
    const int col = index.column();
    const Style st = m_grid->Zellstil(zeile, col);
    const QRect r = opt.rect;
    p->fillRect(r, st.BackColor.isValid() ? st.BackColor : opt.palette.base().color());
    const Column* s = m_grid->Columns().Item(col);
    // While a filter is being edited no cell counts as current, so neither button nor frame
    // appears in the table.
    const bool aktuell = zeile == m_grid->m_zeile && col == m_grid->m_col && !m_grid->FilterActive();
    if (s && s->Values().Presentation == dbgCheckBox) {
        QStyleOptionButton knopf;
        knopf.rect = QRect(r.center().x() - 7, r.center().y() - 7, 14, 14);
        const auto an = vb::alsBool(m_grid->Zellwert(zeile, col));
        // A value that cannot be read as true or false is shown unchecked.
        knopf.state = QStyle::State_Enabled | (an.value_or(false) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &knopf, p);
    } else {
        QRect textRect = r;
        // Only the current cell shows a button, so only there does the text have to make room.
        if (s && s->Button() && aktuell) textRect.setRight(knopfRechteck(r).left() - 1);
        stilText(p, textRect, st, anzeigezeilen(m_grid->Zelltext(zeile, col)), opt.font);
    }
    if (aktuell && s && s->Button()) {
        QStyleOptionButton knopf;
        knopf.rect = knopfRechteck(r);
        knopf.text = QStringLiteral("...");
        knopf.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &knopf, p);
    }
    if (aktuell) {
        const int m = m_grid->m_marquee;
        if (m == dbgDottedCellBorder || m == dbgSolidCellBorder || m == dbgFloatingEditor ||
            m == dbgHighlightRowRaiseCell) {
            p->save();
            QPen stift(opt.palette.color(QPalette::Text));
            stift.setStyle(m == dbgDottedCellBorder ? Qt::DotLine : Qt::SolidLine);
            stift.setWidth(m == dbgFloatingEditor ? 2 : 1);
            p->setPen(stift);
            p->setBrush(Qt::NoBrush);
            // drawRect reaches one pixel further right and down than the rectangle's width and
            // height, so -2 there leaves the same one pixel margin as +1 at the top and left.
            p->drawRect(r.adjusted(1, 1, -2, -2));
            p->restore();
        }
    }
}

// --- view -------------------------------------------------------------------------

GridAnsicht::GridAnsicht(TDBGrid* grid, GridAnsicht* haupt) : QTableView(grid), m_grid(grid), m_haupt(haupt) {
    m_kopf = new GridKopf(grid);
    setHorizontalHeader(m_kopf);
    m_zeilenkopf = new GridZeilenkopf(grid);
    setVerticalHeader(m_zeilenkopf);
    // One delegate for both views: the grid knows one open cell editor.
    m_zelle = haupt ? haupt->m_zelle : new GridZelle(grid);
    setItemDelegate(m_zelle);
    // Qt's own selection is off; marked rows live in the grid's SelBookmarks and are painted by
    // the record selectors.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setTabKeyNavigation(true);
    // QTableView offers no accessor for its corner button, so it is looked up among the children,
    // and the rest of the code allows for not finding it.
    m_ecke = findChild<QAbstractButton*>();
    if (m_ecke) m_ecke->installEventFilter(this);
    connect(m_zeilenkopf, &QHeaderView::sectionClicked, this, [this](int zeile) {
        if (m_grid->FilterActive()) m_kopf->filterBeenden();
        const int col = std::max(0, m_grid->m_col);
        setCurrentIndex(model()->index(zeile, col));
        setFocus();
        // The row past the data can become current but has no bookmark to mark.
        if (m_grid->m_multiSelect == dbgMultiSelectNone || !m_grid->quelle() || zeile >= m_grid->Zeilenzahl()) return;
        int cancel = 0;
        // Receivers can set cancel to keep the marks as they are; the current cell has moved by
        // then.
        emit m_grid->SelChange(cancel);
        if (cancel) return;
        const GridLesezeichen lz = m_grid->quelle()->lesezeichen(zeile);
        GridSelBookmarks& sel = m_grid->SelBookmarks();
        const bool strg = QApplication::keyboardModifiers() & Qt::ControlModifier;
        // In extended mode a click without Ctrl replaces the marks with this row. Otherwise the
        // click toggles: with A and B marked, a click on B leaves A, and a click on C adds it.
        if (m_grid->m_multiSelect == dbgMultiSelectExtended && !strg) {
            sel.Clear();
            sel.Add(lz);
            return;
        }
        for (int i = 0; i < sel.Count(); ++i)
            if (sel.Item(i) == lz) {
                sel.Remove(i);
                return;
            }
        sel.Add(lz);
    });
}

// The other view of a split grid, or null when the grid is not split. A view with m_haupt set is
// the secondary one; the main view finds it through m_links.
GridAnsicht* GridAnsicht::partner() const {
    if (m_haupt) return m_grid->geteilt() ? m_haupt : nullptr;
    return m_grid->geteilt() ? m_grid->m_links : nullptr;
}

// Finds the view an editor was opened in: Qt makes cell editors children of the viewport, whose
// parent is the view. Any other widget gives null.
GridAnsicht* GridAnsicht::von(QWidget* editor) {
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    return viewport ? qobject_cast<GridAnsicht*>(viewport->parentWidget()) : nullptr;
}

// Closes the open cell editor, storing its text if uebernehmen is set, and returns true when none
// is open. The text can be turned down twice, before the commit by editorAnnehmen and after it by
// ablehnungAbholen; false then means that the editor is still open and the caller must not go on.
bool GridAnsicht::editorSchliessen(bool uebernehmen) {
    QWidget* e = m_zelle->editorWidget();
    if (!e) return true;
    if (uebernehmen && !m_zelle->editorAnnehmen()) return false;
    // The editor belongs to the view it was opened in.
    GridAnsicht* v = this;
    // The delegate is shared, so the editor may sit in the partner's viewport; commit and close
    // have to go to the view that opened it.
    if (GridAnsicht* p = partner(); p && p->viewport()->isAncestorOf(e)) v = p;
    if (uebernehmen) {
        v->commitData(e);
        if (m_zelle->ablehnungAbholen()) return false;
    }
    v->closeEditor(e, uebernehmen ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    return true;
}

void GridAnsicht::keyPressEvent(QKeyEvent* e) {
    bool verbraucht = false;
    m_grid->tastenEreignis(e, verbraucht);
    if (verbraucht) {
        e->accept();
        return;
    }
    // Down on a new row that holds typed values saves it and goes on to the
    // next new row, as it does from every other row; the view alone has no
    // row below it to go to.
    if (e->key() == Qt::Key_Down && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) &&
        m_grid->m_neueZeile && m_grid->m_pufferZeile >= 0 && m_grid->m_pufferZeile == m_grid->m_zeile &&
        m_grid->DataChanged()) {
        // Read before Update, so that the column is kept even if saving moves the current cell.
        const int col = currentIndex().column();
        if (m_grid->Update() && m_grid->m_allowAddNew) {
            // The count is read after saving. With 5 rows the new row has index 5; once it is
            // stored as the sixth, index 6 is the next new row. If the model has no such row the
            // cursor stays.
            const QModelIndex neu = model()->index(static_cast<int>(m_grid->Zeilenzahl()), std::max(0, col));
            if (neu.isValid()) setCurrentIndex(neu);
        }
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridAnsicht::keyReleaseEvent(QKeyEvent* e) {
    bool verbraucht = false;
    m_grid->tastenEreignis(e, verbraucht);
    if (verbraucht) {
        e->accept();
        return;
    }
    QTableView::keyReleaseEvent(e);
}

void GridAnsicht::mousePressEvent(QMouseEvent* e) {
    if (m_grid->FilterActive()) m_kopf->filterBeenden();
    const QModelIndex i = indexAt(e->position().toPoint());
    // The button is painted only in the current cell, so only there can it be hit; the first click
    // on another cell just makes it current. A hit skips Qt's handling, and the grid gets the
    // mouse event before ButtonClick.
    if (i.isValid() && i.row() == m_grid->m_zeile && i.column() == m_grid->m_col) {
        const Column* s = m_grid->Columns().Item(i.column());
        if (s && s->Button() && GridZelle::knopfRechteck(visualRect(i)).contains(e->position().toPoint())) {
            m_grid->mausEreignis(e, viewport());
            emit m_grid->ButtonClick(i.column());
            e->accept();
            return;
        }
    }
    // Qt goes first, so that the current cell has already moved when the grid handles the click.
    QTableView::mousePressEvent(e);
    m_grid->mausEreignis(e, viewport());
}

void GridAnsicht::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    m_grid->mausEreignis(e, viewport());
}

void GridAnsicht::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    m_grid->mausEreignis(e, viewport());
}

bool GridAnsicht::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const QModelIndex i = indexAt(h->pos());
        QString tipp;
        if (i.isValid()) {
            const QString text = m_grid->Zelltext(i.row(), i.column());
            // Tells the grid whether the text fits its cell. The 6 stands for the 3 pixel inset on
            // both sides in stilText: 95 pixels of text in a cell of 100 do not fit.
            const bool voll = QFontMetrics(font()).horizontalAdvance(text) + 6 <= visualRect(i).width();
            tipp = m_grid->tippFuer(i.column(), i.row() - std::max(0, rowAt(0)), voll);
        }
        tippZeigen(h->globalPos(), tipp, this);
        return true;
    }
    return QTableView::viewportEvent(e);
}

bool GridAnsicht::eventFilter(QObject* o, QEvent* e) {
    // Presses, releases and double clicks on the corner go to the grid and stop here, so the
    // button does not run Qt's select-all.
    if (o == m_ecke && m_ecke) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_grid->mausEreignis(static_cast<QMouseEvent*>(e), m_ecke);
            return true;
        case QEvent::MouseButtonRelease:
            m_grid->mausEreignis(static_cast<QMouseEvent*>(e), m_ecke);
            return true;
        case QEvent::ToolTip: {
            const QString tipp = m_grid->tippFuer(-1, -1, true);
            tippZeigen(static_cast<QHelpEvent*>(e)->globalPos(), tipp, m_ecke);
            return true;
        }
        default:
            break;
        }
    }
    // Keys typed in the open cell editor pass through the grid first, as those of the filter
    // editor do; what it leaves goes on to Qt.
    if (o == m_zelle->editor() && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        bool verbraucht = false;
        m_grid->tastenEreignis(static_cast<QKeyEvent*>(e), verbraucht);
        if (verbraucht) return true;
    }
    return QTableView::eventFilter(o, e);
}

void GridAnsicht::currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) {
    QTableView::currentChanged(aktuell, vorher);
    // Both views hear the shared selection; the main view tells the grid.
    if (!m_haupt && aktuell.isValid()) m_grid->aktuelleZelleGeaendert(aktuell.row(), aktuell.column());
    // hasFocus keeps this to the view being worked in, so a change made by code does not pull the
    // focus into the grid.
    GridAnsicht* p = partner();
    if (p && aktuell.isValid() && hasFocus() && isColumnHidden(aktuell.column()) &&
        !p->isColumnHidden(aktuell.column())) {
        // The current cell went into the other split: the focus follows it.
        p->setFocus();
        p->scrollTo(aktuell);
    }
    if (p && !m_haupt && aktuell.isValid()) {
        // Split 0 is the left view, 1 the right: a column hidden on the left must be shown on the
        // right. Only a real change is passed on to setSplit.
        const int split = m_grid->m_links->isColumnHidden(aktuell.column()) ? 1 : 0;
        if (split != m_grid->m_split) m_grid->setSplit(split);
    }
    // The button and the frame of the current cell are painted from the grid's position, so the
    // old and the new cell both need drawing again.
    viewport()->update();
}

void GridAnsicht::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    // The focus goes to the split that shows the current cell.
    GridAnsicht* p = partner();
    const QModelIndex i = currentIndex();
    // This cannot bounce back and forth: the focus is passed on only to a view that shows the
    // column, and that view keeps it.
    if (p && i.isValid() && isColumnHidden(i.column()) && !p->isColumnHidden(i.column())) p->setFocus(e->reason());
}

namespace {
// The first or the last column a view shows, in display order; -1 none.
int randspalte(const QTableView* v, bool erste) {
    const QHeaderView* kopf = v->horizontalHeader();
    const int n = kopf->count();
    for (int i = 0; i < n; ++i) {
        const int l = kopf->logicalIndex(erste ? i : n - 1 - i);
        if (!kopf->isSectionHidden(l)) return l;
    }
    return -1;
}
}  // namespace

// Lets Qt work out the move and corrects it only where it would leave the split. The index
// returned may belong to a column hidden in this view; currentChanged then takes the focus across.
QModelIndex GridAnsicht::moveCursor(CursorAction aktion, Qt::KeyboardModifiers tasten) {
    const QModelIndex jetzt = currentIndex();
    const QModelIndex ziel = QTableView::moveCursor(aktion, tasten);
    GridAnsicht* p = partner();
    if (!p || !jetzt.isValid()) return ziel;
    // Left and right, Tab and Shift+Tab go on into the other split where
    // this one ends.
    const bool vor = aktion == MoveRight || aktion == MoveNext;
    const bool zurueck = aktion == MoveLeft || aktion == MovePrevious;
    if (!vor && !zurueck) return ziel;
    // Qt signals the edge in three ways: no target, the same cell, or a jump to another row by
    // Tab.
    const bool amRand = !ziel.isValid() || ziel == jetzt || ziel.row() != jetzt.row();
    if (!amRand) return ziel;
    int zeile = jetzt.row();
    int col = -1;
    // Inside a row the crossing keeps the row: Tab in the last left column of row 3 leads to the
    // first right column of row 3, although Qt's own target would be in row 4.
    if (istLinks() && vor) {
        col = randspalte(p, true);
    } else if (!istLinks() && zurueck) {
        col = randspalte(p, false);
    } else if (aktion == MoveNext && ziel.isValid() && ziel.row() > jetzt.row()) {
        zeile = ziel.row();  // Tab past the right split's end: the next row's first cell
        col = randspalte(p, true);
    } else if (aktion == MovePrevious && ziel.isValid() && ziel.row() < jetzt.row()) {
        zeile = ziel.row();
        col = randspalte(p, false);
    }
    // Still -1 when no crossing applies or the partner shows no column; Qt's target then stands.
    if (col < 0) return ziel;
    return model()->index(zeile, col);
}

bool GridAnsicht::edit(const QModelIndex& index, EditTrigger trigger, QEvent* e) {
    // Keys and clicks open no cell editor while a filter is edited. AllEditTriggers is what Qt
    // passes for a call to edit(index) from code, and that stays possible.
    if (m_grid->FilterActive() && trigger != QAbstractItemView::AllEditTriggers) return false;
    return QTableView::edit(index, trigger, e);
}

void GridAnsicht::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // The filter editor and the footer do not scroll along by themselves: the editor is placed
    // again, and the footer reads the column positions anew when it repaints.
    m_kopf->editorPlatzieren();
    if (m_grid->m_fuss) m_grid->m_fuss->update();
}

void GridAnsicht::updateGeometries() {
    QTableView::updateGeometries();
    m_kopf->editorPlatzieren();
    if (m_grid->m_fuss) m_grid->m_fuss->update();
}

void GridAnsicht::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    // Comes after the base call, so that the columns are fitted to the viewport's new size.
    m_grid->breitenAnpassen(this);
}

void GridAnsicht::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    m_grid->breitenAnpassen(this);
}

// --- footer -------------------------------------------------------------------------

GridFuss::GridFuss(TDBGrid* grid) : QWidget(grid), m_grid(grid) { setMouseTracking(false); }

QSize GridFuss::sizeHint() const {
    const QFontMetrics fm(font());
    // Footer lines below 1 count as 1, so the footer has room for a line of text.
    const double zeilen = std::max(1.0, m_grid->m_footLines);
    return QSize(100, static_cast<int>(std::lround(zeilen * fm.lineSpacing())) + 6);
}

void GridFuss::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Style grund = m_grid->grundStil(QStringLiteral("Footing"));
    p.fillRect(rect(), grund.BackColor.isValid() ? grund.BackColor : palette().button().color());
    // Ends up as the left edge of the leftmost viewport, that is, the width of the strip beside
    // the columns, which is framed at the end.
    int links = width();
    for (GridAnsicht* a : {m_grid->linkeAnsicht(), m_grid->m_ansicht}) {
        if (!a) continue;
        QHeaderView* kopf = a->horizontalHeader();
        // The viewport's left edge in footer coordinates: at 20 in the grid, with the footer
        // starting at 2, it is 18. Section positions are relative to the viewport and need this
        // added.
        const int versatz = a->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
        links = std::min(links, versatz);
        // A column scrolled half out of view would otherwise paint over the strip on the left or
        // into the other split.
        p.setClipRect(QRect(versatz, 0, a->viewport()->width(), height()));
        for (int i = 0; i < kopf->count(); ++i) {
            if (kopf->isSectionHidden(i)) continue;
            const Column* s = m_grid->Columns().Item(i);
            if (!s) continue;
            const QRect r(versatz + kopf->sectionViewportPosition(i), 0, kopf->sectionSize(i), height());
            Style st = grund;
            if (m_grid->Styles().Enthaelt(s->FooterStyle())) StilUeberlagern(st, m_grid->grundStil(s->FooterStyle()));
            if (st.BackColor.isValid()) p.fillRect(r, st.BackColor);
            rahmen(&p, r, m_grid->m_appearance != dbgFlat, palette());
            // Without an alignment of its own the footer cell follows the column's cells; row -1
            // asks for their style without naming a record.
            if (st.Alignment < 0 || st.Alignment == dbgGeneral) {
                const Style zelle = m_grid->Zellstil(-1, i);
                st.Alignment = zelle.Alignment;
            }
            stilText(&p, r, st, anzeigezeilen(s->FooterText()), m_grid->font());
        }
    }
    // The strip lies outside the last view's clip rectangle and would not be drawn with it in
    // force.
    p.setClipping(false);
    if (links > 0) rahmen(&p, QRect(0, 0, links, height()), m_grid->m_appearance != dbgFlat, palette());
}

bool GridFuss::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        int logisch = -1;
        for (GridAnsicht* a : {m_grid->linkeAnsicht(), m_grid->m_ansicht}) {
            if (!a) continue;
            const int versatz = a->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
            // Outside this viewport, so the other split is tried. A position over the strip on the
            // left matches neither and gets no tip.
            if (h->pos().x() < versatz || h->pos().x() >= versatz + a->viewport()->width()) continue;
            logisch = a->horizontalHeader()->logicalIndexAt(h->pos().x() - versatz);
        }
        const QString tipp = logisch >= 0 ? m_grid->tippFuer(logisch, dbgRowFooter, true) : QString();
        tippZeigen(h->globalPos(), tipp, this);
        return true;
    }
    return QWidget::event(e);
}

void GridFuss::mouseReleaseEvent(QMouseEvent* e) { m_grid->mausEreignis(e, this); }

}  // namespace ui
