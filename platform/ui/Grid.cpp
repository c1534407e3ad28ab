// The grid control: construction, binding, position and look.

#include "platform/ui/Grid.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

using vb::Variant;

// --- the grid -------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent)
    : QWidget(parent), m_columns(this), m_splits(this), m_sel(this), m_layouts(this), m_printInfo(this) {
    const QPalette pal = palette();
    // Add hands back a reference into the vector of styles, so each style is filled in before the
    // next Add, which may move the elements and leave an older reference dangling.
    Style& normal = m_styles.Add(QStringLiteral("Normal"));
    normal.ForeColor = pal.color(QPalette::Text);
    normal.BackColor = pal.color(QPalette::Base);
    normal.Alignment = dbgGeneral;
    normal.VerticalAlignment = dbgVertCenter;
    normal.WrapText = false;
    Style& kopf = m_styles.Add(QStringLiteral("Heading"));
    kopf.ForeColor = pal.color(QPalette::ButtonText);
    kopf.BackColor = pal.color(QPalette::Button);
    // Parents are linked by name. Whatever this style leaves unset (an invalid colour, alignment
    // -1) is taken from "Heading" when Wirksam resolves it, so a later change of Heading shows
    // here too.
    m_styles.Add(QStringLiteral("Footing")).Parent = QStringLiteral("Heading");
    m_styles.Add(QStringLiteral("Caption")).Parent = QStringLiteral("Heading");
    Style& auswahl = m_styles.Add(QStringLiteral("Selected"));
    auswahl.ForeColor = pal.color(QPalette::HighlightedText);
    auswahl.BackColor = pal.color(QPalette::Highlight);
    Style& zeile = m_styles.Add(QStringLiteral("HighlightRow"));
    zeile.ForeColor = pal.color(QPalette::HighlightedText);
    zeile.BackColor = pal.color(QPalette::Highlight);
    m_styles.Add(QStringLiteral("EvenRow")).BackColor = pal.color(QPalette::Base);
    m_styles.Add(QStringLiteral("OddRow")).BackColor = QColor(0xee, 0xf2, 0xf8);
    m_styles.Add(QStringLiteral("FilterBar")).BackColor = QColor(0xff, 0xff, 0xf0);
    m_styles.Add(QStringLiteral("Editor"));
    m_styles.Add(QStringLiteral("Inactive")).Parent = QStringLiteral("Heading");
    m_styles.Add(QStringLiteral("RecordSelector")).Parent = QStringLiteral("Heading");
    m_printInfo.PageHeaderFont = font();
    m_printInfo.PageFooterFont = font();
    ansichtAufbauen();
}

// The views are deleted by hand because C++ destroys the members (columns, styles, source) right
// after this body and the child widgets only later, in QWidget's destructor. A view left until
// then would call back into members that no longer exist.
TDBGrid::~TDBGrid() {
    // The view's parts call back into the grid while they go.
    blockSignals(true);
    m_ansicht->horizontalHeader()->disconnect(this);
    m_ansicht->verticalHeader()->disconnect(this);
    // The scroll bars are connected to each other and to the footer as well as to the grid, so
    // they are cut from all receivers and not just from this.
    m_ansicht->horizontalScrollBar()->disconnect();
    m_ansicht->verticalScrollBar()->disconnect();
    m_hRollbalken->disconnect();
    if (m_links) {
        m_links->horizontalHeader()->disconnect(this);
        m_links->verticalHeader()->disconnect(this);
        m_links->verticalScrollBar()->disconnect();
        delete m_links;
        m_links = nullptr;
    }
    delete m_ansicht;
    m_ansicht = nullptr;
    delete m_fuss;
    // fussAktualisieren tests this pointer, so a late call finds no footer and does nothing.
    m_fuss = nullptr;
}

// Runs once, from the constructor. Stacks title, views, footer and outer scroll bar from top to
// bottom; only the row of views stretches. The grid starts with the one main view, and m_links
// stays null until the splits call for a second.
void TDBGrid::ansichtAufbauen() {
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->setSpacing(0);
    m_titel = new QLabel(this);
    m_titel->setAlignment(Qt::AlignCenter);
    m_titel->setAutoFillBackground(true);
    m_titel->hide();
    m_modell = new GridModell(this);
    m_ansicht = new GridAnsicht(this);
    m_ansicht->setModel(m_modell);
    m_fuss = new GridFuss(this);
    m_fuss->hide();
    m_hRollbalken = new QScrollBar(Qt::Horizontal, this);
    // The views of the splits side by side; the left one comes with two splits.
    m_teilung = new QHBoxLayout;
    m_teilung->setContentsMargins(0, 0, 0, 0);
    m_teilung->setSpacing(0);
    auto* rechts = new QVBoxLayout;
    rechts->setContentsMargins(0, 0, 0, 0);
    rechts->setSpacing(0);
    // Index 1 is the caption above the main view, which is the right one when the grid is split.
    // Index 0 stays null here.
    m_splitTitel[1] = new QLabel(this);
    m_splitTitel[1]->setAlignment(Qt::AlignCenter);
    m_splitTitel[1]->hide();
    rechts->addWidget(m_splitTitel[1]);
    rechts->addWidget(m_ansicht, 1);
    m_teilung->addLayout(rechts, 1);
    lage->addWidget(m_titel);
    lage->addLayout(m_teilung, 1);
    lage->addWidget(m_fuss);
    lage->addWidget(m_hRollbalken);
    setFocusProxy(m_ansicht);

    // The horizontal scroll bar sits below the footer row.
    QScrollBar* innen = m_ansicht->horizontalScrollBar();
    // The view's own bar is hidden but still keeps range and value, so it remains the source that
    // the outer bar mirrors.
    m_ansicht->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(innen, &QScrollBar::rangeChanged, this, [this](int von, int bis) {
        m_hRollbalken->setRange(von, bis);
        m_hRollbalken->setPageStep(m_ansicht->horizontalScrollBar()->pageStep());
        // A range such as 0 to 0 leaves nothing to scroll and hides the bar. A split grid hides it
        // too, since the columns of each split scroll on their own.
        m_hRollbalken->setVisible(bis > von && !geteilt());
    });
    // The two bars drive each other. This does not loop, because setValue emits valueChanged only
    // when the value really changes.
    connect(innen, &QScrollBar::valueChanged, m_hRollbalken, &QScrollBar::setValue);
    connect(m_hRollbalken, &QScrollBar::valueChanged, innen, &QScrollBar::setValue);
    connect(innen, &QScrollBar::valueChanged, m_fuss, qOverload<>(&QWidget::update));
    m_hRollbalken->hide();

    QHeaderView* kopf = m_ansicht->horizontalHeader();
    // Qt emits sectionResized and sectionMoved for changes made by code as well as by the mouse.
    // The handlers tell them apart by m_inEreignis, so code that sizes or moves sections itself
    // must set that flag around the call.
    connect(kopf, &QHeaderView::sectionResized, this,
            [this](int logisch, int, int neu) { spaltenbreiteGeaendert(logisch, neu); });
    connect(kopf, &QHeaderView::sectionMoved, this,
            [this](int logisch, int von, int nach) { spalteVerschoben(logisch, von, nach); });
    connect(kopf, &QHeaderView::sectionClicked, this, [this](int logisch) {
        if (!m_inEreignis) emit HeadClick(logisch);
    });
    QHeaderView* zeilen = m_ansicht->verticalHeader();
    connect(zeilen, &QHeaderView::sectionResized, this, [this](int, int, int neu) { zeilenhoeheGezogen(neu); });
    // sliderMoved comes only while the user drags the slider, so scrolling by code shows no tip.
    // The value is taken as the row number. The tip stands four bar widths left of the bar at half
    // its height: for a bar 16 wide and 400 high at (-64, 200).
    connect(m_ansicht->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int wert) {
        if (!m_scrollTips) return;
        const QString tipp = rolltipp(wert);
        if (tipp.isEmpty()) return;
        QScrollBar* rb = m_ansicht->verticalScrollBar();
        QToolTip::showText(rb->mapToGlobal(QPoint(-rb->width() * 4, rb->height() / 2)), tipp, rb);
    });
    zeilen->setDefaultSectionSize(zeilenhoehePixel());
    kopfhoeheSetzen();
}

void TDBGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The header's filter editor has to be placed again whenever the header's geometry changes;
    // column sizing, column moves and a new header height do the same.
    m_ansicht->kopf()->editorPlatzieren();
}

void TDBGrid::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Another font needs other widths (the views have it already).
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // The measured text widths belong to the old font and must go before the columns are
        // fitted, or the fit would work with stale numbers.
        m_zeilenbreiten.clear();
        breitenAnpassen();
    }
}

double TDBGrid::Breite() const { return PixelZuTwipsX(width()); }

// --- binding ------------------------------------------------------------------

void TDBGrid::setDataSource(Datensteuerung* daten) {
    // Both handlers below use the grid as context object, so this one call removes them from the
    // previous control; otherwise it would go on rebinding the grid.
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    if (!daten) {
        setDataSource(dao::Recordset());
        return;
    }
    connect(daten, &Datensteuerung::recordsetGeaendert, this, [this] {
        // m_daten is still null while the first binding below runs, so a signal arriving that
        // early is ignored.
        if (!m_daten) return;
        // Bound anew, staying connected to the control for its next recordset.
        const dao::Recordset rs = m_daten->Recordset();
        m_rs = rs;
        m_array = nullptr;
        binden(rs.istOffen() ? std::make_unique<RecordsetQuelle>(rs) : nullptr);
    });
    connect(daten, &Datensteuerung::positionGeaendert, this, [this] {
        // m_folgtDaten is set while the grid moves its own current cell after the control. A
        // position signal raised by that move is dropped here instead of starting another round.
        if (!m_daten || m_folgtDaten || !m_quelle) return;
        try {
            const dao::Recordset rs = m_daten->Recordset();
            if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
            const long z = m_quelle->zeileVon(rs.Bookmark());
            if (z < 0 || z == m_zeile) return;
            // With a provisional count the record may lie past the rows known so far, say row 120
            // of 50 counted. The exact count must come first, because the model has no valid index
            // for a row it does not know.
            if (z >= Zeilenzahl()) ZeilenzahlErmitteln();
            m_folgtDaten = true;
            m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(z), std::max(0, m_col)));
            ansichtVon(m_col)->scrollTo(m_ansicht->currentIndex());
            m_folgtDaten = false;
        } catch (...) {
            // An error while reading the position leaves the grid on its row. The flag must still
            // be cleared, or the grid would ignore all later moves of the control.
            m_folgtDaten = false;
        }
    });
    // m_daten is set after this call and not before: the recordset overload disconnects and clears
    // a control it finds there, which would undo the connections just made.
    setDataSource(daten->Recordset());
    m_daten = daten;
}

void TDBGrid::setDataSource(const dao::Recordset& rs) {
    // The ways of binding exclude each other, so each resets what the others set; ReBind later
    // decides by m_array and m_rs what to bind again. A recordset that is not open binds no
    // source, and the grid then has no rows.
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    m_rs = rs;
    m_array = nullptr;
    binden(rs.istOffen() ? std::make_unique<RecordsetQuelle>(rs) : nullptr);
}

// The grid keeps the plain pointer for ReBind and does not delete the array, so the array must
// outlive the binding.
void TDBGrid::setArray(TabellenArray* array) {
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    m_rs = dao::Recordset();
    m_array = array;
    binden(array ? std::make_unique<ArrayQuelle>(array) : nullptr);
}

// Takes ownership of the source. As neither m_array nor m_rs describes it, ReBind cannot build it
// again and falls back to Refresh, which makes this same source read anew.
void TDBGrid::setQuelle(std::unique_ptr<GridQuelle> quelle) {
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    m_rs = dao::Recordset();
    m_array = nullptr;
    binden(std::move(quelle));
}

// Common end of all bindings. Changes not yet written are dropped, not saved, so a caller that
// wants to keep them must call Update first. A null source is allowed and leaves the grid without
// rows.
void TDBGrid::binden(std::unique_ptr<GridQuelle> quelle) {
    // The editor is closed while the old source is still in place, since its cell belongs to that
    // source.
    if (m_ansicht->zelle()->editor()) m_ansicht->editorSchliessen(false);
    m_puffer.clear();
    m_ungebunden.clear();
    m_durchEingabe.clear();
    m_pufferZeile = -1;
    m_neueZeile = false;
    m_quelle = std::move(quelle);
    if (m_quelle && m_zaehlungNachAnzeige && !m_array) {
        m_quelle->vorlaeufigZaehlen();
        // The pointer is kept just for comparison and never dereferenced: if another source has
        // been bound by the time the queued call runs, the count is skipped.
        const GridQuelle* q = m_quelle.get();
        Nachher(this, [this, q] {
            if (m_quelle.get() == q) ZeilenzahlErmitteln();
        });
    }
    // List and set hold the same bookmarks, one for order and one for quick lookup, so they are
    // emptied together. Bookmarks of the old source mean nothing in the new one.
    m_sel.m_liste.clear();
    m_sel.m_menge.clear();
    // Columns are made from the source only if there are none yet and HoldFields was not called.
    // Existing columns stay, and feldVon looks up their fields in the new source.
    const bool ohneSpalten = m_columns.Count() == 0;
    if (ohneSpalten && !m_holdFields && m_quelle) {
        SpaltenAusQuelle();
    } else {
        spaltenNeu();
    }
    m_zeile = Zeilenzahl() > 0 ? 0 : -1;
    // Keeps the current column inside the new set: 7 becomes 4 with five columns, and 0 when there
    // are no columns at all.
    m_col = std::clamp(m_col, 0, std::max(0, m_columns.Count() - 1));
    m_inEreignis = true;
    if (m_zeile >= 0) m_ansicht->setCurrentIndex(m_modell->index(0, m_col));
    m_inEreignis = false;
    fussAktualisieren();
}

// Does nothing once the count is exact, so callers may use it freely before they need a row beyond
// the first count.
void TDBGrid::ZeilenzahlErmitteln() {
    if (!m_quelle || !m_quelle->zeilenzahlVorlaeufig()) return;
    const long alt = m_quelle->zeilen();
    // The new-line rows shown below the records, 0 to 2. With 50 records counted, one new-line row
    // and 200 found, rows 51 to 200 are inserted: 150 rows, placed after the new-line row.
    const long plus = anzeigezeilen() - alt;
    const long neu = m_quelle->zeilenzahlErmitteln();
    // The new count is taken over in the callback and not before, because a Qt model must change
    // its row count between announcing an insertion and finishing it.
    if (neu > alt) {
        m_modell->zeilenEinfuegen(static_cast<int>(alt + plus), static_cast<int>(neu + plus - 1),
                                  [this] { m_quelle->zeilenzahlUebernehmen(); });
    } else {
        m_quelle->zeilenzahlUebernehmen();
        // Nothing was added, so there is no range to insert; the model is reset, which also covers
        // a count that came out smaller.
        m_modell->neu();
    }
    fussAktualisieren();
    emit ZeilenzahlBekannt();
}

void TDBGrid::ReBind() {
    if (m_array)
        binden(std::make_unique<ArrayQuelle>(m_array));
    else if (m_rs.istOffen())
        binden(std::make_unique<RecordsetQuelle>(m_rs));
    else
        Refresh();
}

void TDBGrid::Refresh() {
    if (m_quelle) m_quelle->neuLesen();
    // Row and column are noted before spaltenNeu, whose model reset loses the current cell. If the
    // data has shrunk the row moves to the last one: row 9 becomes 7 when eight rows are left.
    const long zeile = m_zeile;
    const int col = m_col;
    spaltenNeu();
    const long n = Zeilenzahl();
    m_zeile = n > 0 ? std::clamp(zeile, 0L, n - 1) : -1;
    m_inEreignis = true;
    if (m_zeile >= 0) m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(m_zeile), col));
    m_inEreignis = false;
    fussAktualisieren();
    update();
}

void TDBGrid::ZeilenfolgeNeuLesen() {
    if (m_quelle) m_quelle->zeilenVergessen();
    ansichtenNeuZeichnen();
}

void TDBGrid::RefreshRow(const GridLesezeichen& lz) {
    // An empty bookmark means the current row. A bookmark that is not found gives a negative row,
    // and nothing is redrawn.
    long zeile = m_zeile;
    if (!lz.isEmpty() && m_quelle) zeile = m_quelle->zeileVon(lz);
    if (zeile >= 0) m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
}

// The column index is not used: all cells are redrawn.
void TDBGrid::RefreshCol(int) { ansichtenNeuZeichnen(); }

void TDBGrid::SpaltenAusQuelle() {
    m_columns.m_spalten.clear();
    if (m_quelle) {
        for (int i = 0; i < m_quelle->felder(); ++i) {
            // Column's constructor is private and open to the grid as a friend, which
            // std::make_unique is not, hence the plain new.
            auto s = std::unique_ptr<Column>(new Column(this));
            // Array columns get neither field name nor heading; feldVon matches them to the array
            // by their position.
            if (!m_array) s->d.dataField = m_quelle->feldName(i);
            s->d.caption = m_array ? QString() : m_quelle->feldName(i);
            m_columns.m_spalten.push_back(std::move(s));
        }
    }
    spaltenNeu();
}

void TDBGrid::ClearFields() {
    m_columns.m_spalten.clear();
    spaltenNeu();
}

long TDBGrid::ApproxCount() const { return m_quelle ? m_quelle->zeilen() : 0; }

long TDBGrid::Zeilenzahl() const { return m_quelle ? m_quelle->zeilen() : 0; }

// True while the row in the edit buffer lies past the records. With 20 records (0 to 19) and
// typing in row 20, the next empty row is shown as row 21 and anzeigezeilen gives 22.
bool TDBGrid::zweiteNeueZeile() const { return m_neueZeile && m_pufferZeile >= 0 && m_pufferZeile >= Zeilenzahl(); }

long TDBGrid::anzeigezeilen() const {
    // A new-line row needs both switches, because a grid that may not be edited cannot take a new
    // row.
    if (!(m_allowAddNew && m_allowUpdate)) return Zeilenzahl();
    return Zeilenzahl() + (zweiteNeueZeile() ? 2 : 1);
}

int TDBGrid::feldVon(int col) const {
    const Column* s = m_columns.Item(col);
    if (!s || !m_quelle) return -1;
    if (m_array) return col < m_quelle->felder() ? col : -1;
    const QString& feld = s->DataField();
    if (feld.isEmpty()) return -1;
    int f = m_quelle->feldSuchen(feld);
    // The full name is tried first, so a field with a dot in its own name is still found.
    // Otherwise the part after the last dot counts: "Konten.Nummer" is looked up as "Nummer".
    if (f < 0 && feld.contains(QLatin1Char('.'))) f = m_quelle->feldSuchen(feld.mid(feld.lastIndexOf(QLatin1Char('.')) + 1));
    return f;
}

int TDBGrid::Feldtyp(int col) const {
    const int f = feldVon(col);
    return f < 0 ? -1 : m_quelle->feldTyp(f);
}

// Called after a property of a column changed; geometrie says that width or visibility may be
// affected. The header is then brought into line before the left view and the header height, which
// depend on it.
void TDBGrid::spalteGeaendert(const Column* spalte, bool geometrie) {
    m_zeilenbreiten.clear();
    if (geometrie && spalte) {
        const int i = spalte->ColIndex();
        QHeaderView* kopf = m_ansicht->horizontalHeader();
        // A column that is not in the list, or for which the header has no section yet, has
        // nothing to size here.
        if (i >= 0 && i < kopf->count()) {
            // Without the flag the resize below would pass for the user's own and mark the column
            // as sized by hand.
            m_inEreignis = true;
            kopf->setSectionHidden(i, !spalte->Visible());
            if (spalte->Visible()) kopf->resizeSection(i, std::max(0, TwipsZuPixelX(spalte->Width())));
            m_inEreignis = false;
        }
        teilungAbgleichen();
        kopfhoeheSetzen();
    }
    // Width, format, heading style or look may need other shown widths.
    breitenVormerken();
    ansichtenNeuZeichnen();
    m_ansicht->horizontalHeader()->viewport()->update();
    if (geteilt()) m_links->horizontalHeader()->viewport()->update();
    fussAktualisieren();
}

// Rebuilds the views after the set of columns or the source changed. The model reset drops the
// current cell; binden and Refresh set it again afterwards.
void TDBGrid::spaltenNeu() {
    m_zeilenbreiten.clear();
    m_inEreignis = true;
    GridKopf* kopf = m_ansicht->kopf();
    // The filter editor belongs to a header section, so it is ended before the reset removes the
    // sections.
    kopf->filterBeenden();
    m_modell->neu();
    for (int i = 0; i < m_columns.Count(); ++i) {
        const Column& s = m_columns(i);
        kopf->setSectionHidden(i, !s.Visible());
        // Widths are kept in twips, 1440 to the inch: the default of 1200 makes 80 pixels at 96
        // dpi.
        kopf->resizeSection(i, std::max(0, TwipsZuPixelX(s.Width())));
    }
    m_ansicht->verticalHeader()->setDefaultSectionSize(zeilenhoehePixel());
    m_inEreignis = false;
    // Comes after the loop because the left view takes its columns and their order from the main
    // view.
    teilungEinrichten();
    kopfhoeheSetzen();
    fussAktualisieren();
}

// Handles a width dragged by the user; changes made under m_inEreignis return at once. The new
// width is stored before ColResize goes out, so a handler reads it from the column, and a cancel
// puts back both the width and the mark for sizing by hand.
void TDBGrid::spaltenbreiteGeaendert(int col, int pixel) {
    if (m_inEreignis) return;
    Column* s = m_columns.Item(col);
    if (!s) return;
    int cancel = 0;
    const double alt = s->d.width;
    const bool altVonHand = s->d.vonHand;
    s->d.width = PixelZuTwipsX(pixel);
    s->d.vonHand = true;
    emit ColResize(col, cancel);
    if (cancel) {
        s->d.width = alt;
        s->d.vonHand = altVonHand;
        m_inEreignis = true;
        m_ansicht->horizontalHeader()->resizeSection(col, TwipsZuPixelX(alt));
        if (m_links) m_links->horizontalHeader()->resizeSection(col, TwipsZuPixelX(alt));
        m_inEreignis = false;
    } else if (m_links) {
        // The other view keeps the column's width too.
        m_inEreignis = true;
        // Either view may have been the one dragged, so both are checked; the one already at this
        // width and one that hides the column are left alone.
        for (GridAnsicht* a : {m_ansicht, m_links})
            if (a->horizontalHeader()->sectionSize(col) != pixel && !a->isColumnHidden(col))
                a->horizontalHeader()->resizeSection(col, pixel);
        m_inEreignis = false;
    }
    // While the border is being dragged the other columns stay where they
    // are; they fit again when the button is released.
    if (cancel || QApplication::mouseButtons() == Qt::NoButton) breitenAnpassen();
    m_ansicht->kopf()->editorPlatzieren();
    fussAktualisieren();
}

// The header has already moved the section when this runs, so ColMove reports a finished move and
// a cancel has to move it back, with the two positions swapped.
void TDBGrid::spalteVerschoben(int col, int vonPosition, int nachPosition) {
    if (m_inEreignis) return;
    int cancel = 0;
    emit ColMove(nachPosition, cancel);
    if (cancel) {
        // Moving back emits sectionMoved again; the flag keeps that from raising a second ColMove.
        m_inEreignis = true;
        m_ansicht->horizontalHeader()->moveSection(nachPosition, vonPosition);
        m_inEreignis = false;
    }
    (void)col;
    m_ansicht->kopf()->editorPlatzieren();
    fussAktualisieren();
}

void TDBGrid::fussAktualisieren() {
    if (m_fuss) {
        m_fuss->setVisible(m_columnFooters);
        // The height is taken anew from the size hint each time, as the number of footer lines may
        // have changed.
        m_fuss->setFixedHeight(m_fuss->sizeHint().height());
        m_fuss->update();
    }
}

int TDBGrid::zeilenhoehePixel() const {
    // 0 means no set height: the row then follows the font, for example 16 pixels of text plus 6
    // make 22. A set height never goes below 4 pixels, so a row can still be seen and grabbed.
    if (m_rowHeight > 0) return std::max(4, TwipsZuPixelY(m_rowHeight));
    return QFontMetrics(font()).height() + 6;
}

void TDBGrid::kopfhoeheSetzen() {
    GridKopf* kopf = m_ansicht->kopf();
    // The filter bar is part of the header widget, so the header stays visible for it even with
    // the headings switched off.
    kopf->setVisible(m_columnHeaders || m_filterBar);
    kopf->setFixedHeight(kopf->sizeHint().height());
    if (m_links) {
        m_links->kopf()->setVisible(m_columnHeaders || m_filterBar);
        // The left header gets the main header's height, or the rows of the two views would not
        // line up.
        m_links->kopf()->setFixedHeight(kopf->sizeHint().height());
    }
    // An unsplit grid joins its own caption and that of the current split: "Konten" and "Offen"
    // give "Konten - Offen". If one is empty the other stands alone, and with both empty the title
    // is hidden.
    QString titel = m_caption;
    // Split views carry their captions themselves.
    if (!geteilt() && m_splits.Count() > 0 && !m_splits(m_split).Caption.isEmpty())
        titel = titel.isEmpty() ? m_splits(m_split).Caption : titel + QStringLiteral(" - ") + m_splits(m_split).Caption;
    m_titel->setText(titel);
    m_titel->setVisible(!titel.isEmpty());
    kopf->editorPlatzieren();
}

void TDBGrid::setSplit(int index) {
    if (index < 0 || index >= m_splits.Count()) return;
    m_split = index;
    kopfhoeheSetzen();
}

// --- position -----------------------------------------------------------------

long TDBGrid::Row() const {
    if (m_zeile < 0) return -1;
    // rowAt gives -1 when there are no rows, which counts as top row 0. With row 25 current and
    // row 20 on top the result is 5; a current row scrolled off above gives a negative number, so
    // row 3 gives -17.
    const int oben = std::max(0, m_ansicht->rowAt(0));
    return m_zeile - oben;
}

void TDBGrid::setRow(long zeile) {
    const int oben = std::max(0, m_ansicht->rowAt(0));
    setAktuelleZeile(oben + zeile);
}

void TDBGrid::setAktuelleZeile(long zeile) {
    // Asks for the exact count before the range check, or a valid row beyond a provisional count
    // would be refused. The limit is the rows shown, so the new-line row can be reached as well.
    if (zeile >= Zeilenzahl()) ZeilenzahlErmitteln();
    if (zeile < 0 || zeile >= anzeigezeilen()) return;
    m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(zeile), std::max(0, m_col)));
    ansichtVon(m_col)->scrollTo(m_ansicht->currentIndex());
}

void TDBGrid::setCol(int col) {
    if (col < 0 || col >= m_columns.Count()) return;
    // While the filter bar has the focus, a new column moves the filter editor and leaves the
    // current cell alone.
    if (FilterActive()) {
        m_col = col;
        m_ansicht->kopf()->filterBearbeiten(col);
        return;
    }
    if (m_zeile >= 0)
        m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(m_zeile), col));
    else
        m_col = col;
}

GridLesezeichen TDBGrid::Bookmark() const {
    // The new-line row lies past the records and has no bookmark, so it gives an empty one.
    if (!m_quelle || m_zeile < 0 || m_zeile >= Zeilenzahl()) return {};
    return m_quelle->lesezeichen(m_zeile);
}

void TDBGrid::setBookmark(const GridLesezeichen& lz) {
    if (!m_quelle) return;
    const long z = m_quelle->zeileVon(lz);
    if (z >= 0) setAktuelleZeile(z);
}

GridLesezeichen TDBGrid::FirstRow() const {
    const int oben = m_ansicht->rowAt(0);
    if (!m_quelle || oben < 0) return {};
    return m_quelle->lesezeichen(oben);
}

void TDBGrid::setFirstRow(const GridLesezeichen& lz) {
    if (!m_quelle) return;
    const long z = m_quelle->zeileVon(lz);
    // The vertical bar counts rows, so the row number is its value; the bar itself limits it to
    // its range near the end.
    if (z >= 0) m_ansicht->verticalScrollBar()->setValue(static_cast<int>(z));
}

int TDBGrid::LeftCol() const { return m_ansicht->columnAt(0); }

void TDBGrid::setLeftCol(int col) {
    QHeaderView* kopf = m_ansicht->horizontalHeader();
    if (col < 0 || col >= kopf->count()) return;
    // The bar counts the shown columns only: a hidden key column in front
    // would scroll the first shown one out of sight.
    int gezeigt = 0;
    // Counts by display position, so moved columns come out right. With position 0 hidden, the
    // column at position 2 has one shown column before it and the bar is set to 1.
    for (int v = 0; v < kopf->visualIndex(col); ++v)
        if (!kopf->isSectionHidden(kopf->logicalIndex(v))) ++gezeigt;
    m_ansicht->horizontalScrollBar()->setValue(gezeigt);
}

int TDBGrid::VisibleRows() const {
    const int h = std::max(1, zeilenhoehePixel());
    // Whole rows that fit at the current row height, whether or not there is data for them: 205
    // pixels at 20 a row give 10.
    return std::max(0, m_ansicht->viewport()->height() / h);
}

int TDBGrid::VisibleCols() const {
    QHeaderView* kopf = m_ansicht->horizontalHeader();
    int n = 0;
    for (int i = 0; i < kopf->count(); ++i) {
        if (kopf->isSectionHidden(i)) continue;
        const int x = kopf->sectionViewportPosition(i);
        // A column that is only partly in view counts too.
        if (x + kopf->sectionSize(i) > 0 && x < m_ansicht->viewport()->width()) ++n;
    }
    return n;
}

GridLesezeichen TDBGrid::RowBookmark(long zeile) const {
    const int oben = std::max(0, m_ansicht->rowAt(0));
    const long z = oben + zeile;
    if (!m_quelle || z < 0 || z >= Zeilenzahl()) return {};
    return m_quelle->lesezeichen(z);
}

GridLesezeichen TDBGrid::GetBookmark(long abstand) const {
    // With row 10 current, -1 asks for row 9 and 1 for row 11. Without a current row the answer is
    // empty, even where the sum would be a valid row.
    const long z = m_zeile + abstand;
    if (!m_quelle || m_zeile < 0 || z < 0 || z >= Zeilenzahl()) return {};
    return m_quelle->lesezeichen(z);
}

int TDBGrid::ColContaining(double x) const {
    if (geteilt()) {
        // In a split grid the left view is asked first, and a point outside its cells goes on to
        // the main view. Each view needs the point in its own coordinates.
        const QPoint p = m_links->viewport()->mapFrom(this, QPoint(TwipsZuPixelX(x), 0));
        if (p.x() >= 0 && p.x() < m_links->viewport()->width()) return m_links->horizontalHeader()->logicalIndexAt(p.x());
    }
    const QPoint p = m_ansicht->viewport()->mapFrom(this, QPoint(TwipsZuPixelX(x), 0));
    if (p.x() < 0 || p.x() >= m_ansicht->viewport()->width()) return -1;
    return m_ansicht->horizontalHeader()->logicalIndexAt(p.x());
}

long TDBGrid::RowContaining(double y) const {
    const QPoint p = m_ansicht->viewport()->mapFrom(this, QPoint(0, TwipsZuPixelY(y)));
    if (p.y() < 0 || p.y() >= m_ansicht->viewport()->height()) return -1;
    const int z = m_ansicht->rowAt(p.y());
    if (z < 0) return -1;
    // Relative to the top row, as Row and RowBookmark count, so the result can be passed straight
    // to RowBookmark.
    return z - std::max(0, m_ansicht->rowAt(0));
}

void TDBGrid::Scroll(int spalten, long zeilen) {
    QScrollBar* h = m_ansicht->horizontalScrollBar();
    QScrollBar* v = m_ansicht->verticalScrollBar();
    // The steps are columns and rows, as the bars count them. QScrollBar keeps the value within
    // its range, so scrolling too far stops at the edge.
    h->setValue(h->value() + spalten);
    v->setValue(static_cast<int>(v->value() + zeilen));
}

// --- look -------------------------------------------------------------------

void TDBGrid::setHeadLines(double v) {
    m_headLines = std::clamp(v, 0.0, 10.0);
    kopfhoeheSetzen();
}
void TDBGrid::setFootLines(double v) {
    m_footLines = std::clamp(v, 0.0, 10.0);
    fussAktualisieren();
}
double TDBGrid::RowHeight() const { return PixelZuTwipsY(zeilenhoehePixel()); }
void TDBGrid::setRowHeight(double twips) {
    // 0 goes back to the height that follows the font. RowHeight reports the height in whole
    // pixels turned back into twips, so it can differ slightly from the value set here.
    m_rowHeight = std::clamp(twips, 0.0, 20000.0);
    zeilenhoeheAnwenden(zeilenhoehePixel());
}
void TDBGrid::setAlternatingRowStyle(bool v) {
    m_alternating = v;
    ansichtenNeuZeichnen();
}
void TDBGrid::setAppearance(int v) {
    m_appearance = v;
    for (GridAnsicht* a : {m_ansicht, m_links}) {
        if (!a) continue;
        a->setFrameShape(v == dbgFlat ? QFrame::Box : QFrame::StyledPanel);
        a->setShowGrid(true);
    }
    update();
}
void TDBGrid::setMarqueeStyle(int v) {
    m_marquee = v;
    ansichtenNeuZeichnen();
}
void TDBGrid::setFilterBar(bool v) {
    m_filterBar = v;
    // Editing ends before the header is measured again without its filter row.
    if (!v) m_ansicht->kopf()->filterBeenden();
    kopfhoeheSetzen();
}
bool TDBGrid::FilterActive() const { return m_filterBar && m_ansicht->kopf()->filterSpalte() >= 0; }

void TDBGrid::setFilterActive(bool v) {
    if (v == FilterActive()) return;
    if (v) {
        // Without a filter bar or without columns there is no cell to edit, so the request has no
        // effect.
        if (!m_filterBar || m_columns.Count() == 0) return;
        m_ansicht->kopf()->filterBearbeiten(std::clamp(m_col, 0, m_columns.Count() - 1));
    } else {
        m_ansicht->kopf()->filterBeenden();
        m_ansicht->setFocus();
    }
}
void TDBGrid::setColumnFooters(bool v) {
    m_columnFooters = v;
    fussAktualisieren();
}
void TDBGrid::setColumnHeaders(bool v) {
    m_columnHeaders = v;
    kopfhoeheSetzen();
}
void TDBGrid::setRecordSelectors(bool v) {
    m_recordSelectors = v;
    // With two splits the selectors stand left of the left one only.
    m_ansicht->verticalHeader()->setVisible(v && !geteilt());
    if (m_links) m_links->verticalHeader()->setVisible(v);
}
void TDBGrid::setCaption(const QString& v) {
    m_caption = v;
    kopfhoeheSetzen();
}
void TDBGrid::setAllowColMove(bool v) {
    m_allowColMove = v;
    // The caller's wish is kept unchanged in m_allowColMove and design mode merely overrides it,
    // so with the wish false columns can be moved in design mode and are fixed again after it.
    m_ansicht->horizontalHeader()->setSectionsMovable(v || m_designModus);
}
void TDBGrid::setAllowRowSizing(bool v) {
    m_allowRowSizing = v;
    for (GridAnsicht* a : {m_ansicht, m_links})
        if (a) a->verticalHeader()->setSectionResizeMode(v || m_designModus ? QHeaderView::Interactive : QHeaderView::Fixed);
}
void TDBGrid::setDesignModus(bool v) {
    m_designModus = v;
    // Applies the stored wishes again, now with or without the override of design mode;
    // m_designModus must already be set.
    setAllowColMove(m_allowColMove);
    setAllowRowSizing(m_allowRowSizing);
    breitenVormerken();
}

void TDBGrid::setAllowUpdate(bool v) {
    m_allowUpdate = v;
    for (GridAnsicht* a : {m_ansicht, m_links})
        if (a)
            a->setEditTriggers(v ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::DoubleClicked
                                 : QAbstractItemView::NoEditTriggers);
    // The new-line row depends on this switch as well, so the number of rows shown may change and
    // the model has to be reset.
    m_modell->neu();
    spaltenNeu();
}

void TDBGrid::setAllowAddNew(bool v) {
    m_allowAddNew = v;
    // Switching this adds or removes the new-line row, which the views notice only through a model
    // reset.
    spaltenNeu();
}

}  // namespace ui
