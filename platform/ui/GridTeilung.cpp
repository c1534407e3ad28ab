// Two splits side by side: a second view for the left split on the same
// model, selection and delegate; the rows scroll together, the columns of
// each split on their own.

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"

namespace ui {

// The splits' settings take effect only through teilungEinrichten, which can run again after each
// change: it makes the left view at most once and sets the rest anew.
void GridSplits::Anwenden() { m_grid->teilungEinrichten(); }

// isHidden tells whether the left view was hidden on purpose, so this is already true before the
// window is on screen, when isVisible would still be false.
bool TDBGrid::geteilt() const { return m_links && m_splits.Count() == 2 && !m_links->isHidden(); }

GridAnsicht* TDBGrid::linkeAnsicht() const { return geteilt() ? m_links : nullptr; }

// A column shown in both splits belongs to the left view here; an index out of range gets the main
// view.
GridAnsicht* TDBGrid::ansichtVon(int col) const {
    if (geteilt() && col >= 0 && col < m_columns.Count() && !m_links->isColumnHidden(col)) return m_links;
    return m_ansicht;
}

void TDBGrid::ansichtenNeuZeichnen() {
    for (GridAnsicht* a : {m_ansicht, m_links}) {
        if (!a) continue;
        a->viewport()->update();
        a->zeilenkopf()->viewport()->update();
    }
}

// Resizing rows makes the headers emit sectionResized, which is connected to zeilenhoeheGezogen;
// the raised flag keeps that from firing RowResize. The former value is put back instead of false,
// so a caller that had raised the flag keeps it.
void TDBGrid::zeilenhoeheAnwenden(int pixel) {
    const bool vorher = m_inEreignis;
    m_inEreignis = true;
    for (GridAnsicht* a : {m_ansicht, m_links}) {
        if (!a) continue;
        a->verticalHeader()->setDefaultSectionSize(pixel);
        a->verticalHeader()->resizeSections(QHeaderView::Fixed);
    }
    m_inEreignis = vorher;
}

// Dragging one row sets the height of all rows in both views. The old height is read before
// RowResize fires; if a handler sets cancel, it is applied again and the dragged row springs back.
void TDBGrid::zeilenhoeheGezogen(int pixel) {
    if (m_inEreignis || pixel <= 0) return;
    const int alt = zeilenhoehePixel();
    int cancel = 0;
    emit RowResize(cancel);
    if (!cancel) m_rowHeight = PixelZuTwipsY(pixel);
    zeilenhoeheAnwenden(cancel ? alt : pixel);
}

void TDBGrid::teilungEinrichten() {
    const bool zwei = m_splits.Count() == 2;
    // Built on the first call with two splits and afterwards only hidden or shown, so the
    // connections below are made once.
    if (zwei && !m_links) {
        m_links = new GridAnsicht(this, m_ansicht);
        m_links->setModel(m_modell);
        // setModel gave the view a selection model of its own. Qt does not delete it when another
        // is set, so it is remembered here and deleted after the swap.
        QItemSelectionModel* eigene = m_links->selectionModel();
        m_links->setSelectionModel(m_ansicht->selectionModel());
        delete eigene;
        m_links->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_links->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The column order is not dragged here; teilungAbgleichen copies it from the main view.
        m_links->horizontalHeader()->setSectionsMovable(false);
        m_splitTitel[0] = new QLabel(this);
        m_splitTitel[0]->setAlignment(Qt::AlignCenter);
        auto* spalte = new QVBoxLayout;
        spalte->setContentsMargins(0, 0, 0, 0);
        spalte->setSpacing(0);
        spalte->addWidget(m_splitTitel[0]);
        spalte->addWidget(m_links, 1);
        m_teilung->insertLayout(0, spalte, 1);
        // Each bar drives the other. This does not loop, as a QScrollBar emits valueChanged only
        // when its value really changes.
        connect(m_links->verticalScrollBar(), &QScrollBar::valueChanged, m_ansicht->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(m_ansicht->verticalScrollBar(), &QScrollBar::valueChanged, m_links->verticalScrollBar(),
                &QScrollBar::setValue);
        QHeaderView* kopf = m_links->horizontalHeader();
        connect(kopf, &QHeaderView::sectionResized, this,
                [this](int logisch, int, int neu) { spaltenbreiteGeaendert(logisch, neu); });
        connect(kopf, &QHeaderView::sectionClicked, this, [this](int logisch) {
            if (!m_inEreignis) emit HeadClick(logisch);
        });
        connect(m_links->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int, int, int neu) { zeilenhoeheGezogen(neu); });
        m_links->setFont(font());
    }
    if (m_links) {
        // Must come before teilungAbgleichen, since geteilt() reads this visibility.
        m_links->setVisible(zwei);
        m_splitTitel[0]->setVisible(zwei);
        if (!zwei) m_teilung->setStretch(0, 0);
    }
    m_splitTitel[1]->setVisible(zwei);
    // Each split has its own horizontal bar; one split uses the grid's bar below the footers.
    m_ansicht->setHorizontalScrollBarPolicy(zwei ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const QScrollBar* innen = m_ansicht->horizontalScrollBar();
    m_hRollbalken->setVisible(!zwei && innen->maximum() > innen->minimum());
    // With Ignored the views' own width hints no longer count, so the stretch factors below divide
    // the width.
    const QSizePolicy::Policy quer = zwei ? QSizePolicy::Ignored : QSizePolicy::Expanding;
    m_ansicht->setSizePolicy(quer, QSizePolicy::Expanding);
    if (zwei) {
        m_links->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        // Layout stretch is a whole number, so sizes are scaled by 100: sizes 1 and 2.5 give 100
        // and 250. The lower limit turns a size of 0 into 1, which keeps the split from losing its
        // stretch.
        auto anteil = [](double groesse) { return static_cast<int>(std::lround(std::clamp(groesse, 0.01, 100.0) * 100)); };
        m_teilung->setStretch(0, anteil(m_splits(0).Size));
        m_teilung->setStretch(1, anteil(m_splits(1).Size));
        for (int i = 0; i < 2; ++i) m_splitTitel[i]->setText(m_splits(i).Caption);
        m_links->setFrameShape(m_ansicht->frameShape());
        m_links->setEditTriggers(m_ansicht->editTriggers());
        m_links->verticalHeader()->setSectionResizeMode(m_ansicht->verticalHeader()->sectionResizeMode(0));
    }
    // Row selectors stand at the left edge only: on the left view when split, otherwise on the
    // main view.
    m_ansicht->verticalHeader()->setVisible(m_recordSelectors && !zwei);
    if (m_links) m_links->verticalHeader()->setVisible(m_recordSelectors);
    zeilenhoeheAnwenden(zeilenhoehePixel());
    teilungAbgleichen();
    // The connected bars pass on changes only, so a left view that has just appeared is brought to
    // the current row by hand.
    if (zwei) m_links->verticalScrollBar()->setValue(m_ansicht->verticalScrollBar()->value());
    breitenVormerken();
}

void TDBGrid::teilungAbgleichen() {
    const bool zwei = geteilt();
    const bool vorher = m_inEreignis;
    m_inEreignis = true;
    QHeaderView* haupt = m_ansicht->horizontalHeader();
    // Split 0 is the left one. Undivided, the main view shows split 0; divided, it shows split 1.
    const Split& rechts = m_splits(zwei ? 1 : 0);
    for (int i = 0; i < m_columns.Count() && i < haupt->count(); ++i) {
        const Column& s = m_columns(i);
        haupt->setSectionHidden(i, !s.Visible() || !rechts.ColumnVisible(i));
        if (!zwei) continue;
        QHeaderView* links = m_links->horizontalHeader();
        links->setSectionHidden(i, !s.Visible() || !m_splits(0).ColumnVisible(i));
        // For a hidden section Qt keeps this size until the section is shown again.
        links->resizeSection(i, std::max(0, TwipsZuPixelX(s.Width())));
    }
    if (zwei) {
        // The left split shows its columns in the grid's display order.
        QHeaderView* links = m_links->horizontalHeader();
        // Positions before pos already agree, so one pass is enough. With the main order 2, 0, 1
        // and the left order 0, 1, 2, column 2 moves from position 2 to 0 and the others then fit.
        for (int pos = 0; pos < haupt->count() && pos < links->count(); ++pos) {
            const int von = links->visualIndex(haupt->logicalIndex(pos));
            if (von >= 0 && von != pos) links->moveSection(von, pos);
        }
    }
    m_inEreignis = vorher;
}

}  // namespace ui
