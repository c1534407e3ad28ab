#include "platform/ui/Grid.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ui/Bilder.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

using vb::Variant;

namespace {
const QString FormatTextEreignis = QStringLiteral("FormatText Event");
}

// --- styles -------------------------------------------------------------------

bool Style::PictureLaden(const QString& datei) {
    // The name may come from a layout file: only a picture file of sensible
    // size is read, never a device or a pipe.
    const QString gefunden = DateiFinden(datei);
    const QFileInfo info(gefunden);
    if (gefunden.isEmpty() || !info.isFile() || info.size() > 4 * 1024 * 1024) return false;
    const QIcon bild = BildLaden(gefunden);
    if (bild.isNull()) return false;
    ForegroundPicture = bild;
    ForegroundPictureFile = datei;
    return true;
}

void StilUeberlagern(Style& unten, const Style& oben) {
    if (oben.ForeColor.isValid()) unten.ForeColor = oben.ForeColor;
    if (oben.BackColor.isValid()) unten.BackColor = oben.BackColor;
    if (oben.Font) unten.Font = oben.Font;
    if (oben.Alignment >= 0) unten.Alignment = oben.Alignment;
    if (oben.VerticalAlignment >= 0) unten.VerticalAlignment = oben.VerticalAlignment;
    if (oben.WrapText) unten.WrapText = oben.WrapText;
    if (!oben.ForegroundPicture.isNull()) {
        unten.ForegroundPicture = oben.ForegroundPicture;
        unten.ForegroundPictureFile = oben.ForegroundPictureFile;
        unten.ForegroundPicturePosition = oben.ForegroundPicturePosition;
        unten.TransparentForegroundPicture = oben.TransparentForegroundPicture;
    }
}

Style* GridStyles::Item(const QString& name) {
    for (Style& s : m_stile)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const Style* GridStyles::Item(const QString& name) const {
    for (const Style& s : m_stile)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

Style& GridStyles::Add(const QString& name) {
    if (Style* s = Item(name)) return *s;
    Style neu;
    neu.Name = name;
    neu.Parent = QStringLiteral("Normal");
    if (name.compare(QStringLiteral("Normal"), Qt::CaseInsensitive) == 0) neu.Parent.clear();
    m_stile.push_back(std::move(neu));
    return m_stile.back();
}

void GridStyles::Remove(const QString& name) {
    m_stile.erase(std::remove_if(m_stile.begin(), m_stile.end(),
                                 [&](const Style& s) { return s.Name.compare(name, Qt::CaseInsensitive) == 0; }),
                  m_stile.end());
}

Style GridStyles::Wirksam(const QString& name) const {
    std::vector<const Style*> kette;
    const Style* s = Item(name);
    for (int tiefe = 0; s && tiefe < 16; ++tiefe) {
        if (std::find(kette.begin(), kette.end(), s) != kette.end()) break;
        kette.push_back(s);
        s = s->Parent.isEmpty() ? nullptr : Item(s->Parent);
    }
    Style ergebnis;
    ergebnis.Name = name;
    for (auto it = kette.rbegin(); it != kette.rend(); ++it) StilUeberlagern(ergebnis, **it);
    if (!kette.empty()) ergebnis.Parent = kette.front()->Parent;
    return ergebnis;
}

// --- columns --------------------------------------------------------------------

int Column::ColIndex() const {
    const auto& liste = m_grid->m_columns.m_spalten;
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i].get() == this) return static_cast<int>(i);
    return -1;
}

int Column::Order() const {
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    const int i = ColIndex();
    return i >= 0 && i < kopf->count() ? kopf->visualIndex(i) : i;
}

void Column::setDataField(const QString& v) {
    d.dataField = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setCaption(const QString& v) {
    d.caption = v;
    m_grid->spalteGeaendert(this, true);
}
void Column::setWidth(double twips) {
    d.width = std::clamp(twips, 0.0, 1.0e6);
    m_grid->spalteGeaendert(this, true);
}
void Column::setVisible(bool v) {
    d.visible = v;
    m_grid->spalteGeaendert(this, true);
}
void Column::setOrder(int position) {
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    const int i = ColIndex();
    if (i < 0 || i >= kopf->count()) return;
    position = std::clamp(position, 0, kopf->count() - 1);
    m_grid->m_inEreignis = true;
    kopf->moveSection(kopf->visualIndex(i), position);
    m_grid->m_inEreignis = false;
}
void Column::setNumberFormat(const QString& v) {
    d.numberFormat = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setAlignment(int v) {
    d.alignment = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setDefaultValue(const QString& v) {
    auto ausdruck = [](const QString& t) { return t.section(QLatin1Char(';'), 0, 0).trimmed(); };
    if (ausdruck(v) != ausdruck(d.defaultValue)) d.defaultAusDatei = false;
    d.defaultValue = v;
}

void Column::setFooterText(const QString& v) {
    d.footerText = v;
    m_grid->fussAktualisieren();
}
void Column::setHeadingStyle(const QString& v) {
    d.headingStyle = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setFooterStyle(const QString& v) {
    d.footerStyle = v;
    m_grid->fussAktualisieren();
}
void Column::setForeColor(const QColor& v) {
    d.stil.ForeColor = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setBackColor(const QColor& v) {
    d.stil.BackColor = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setButton(bool v) {
    d.button = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setWrapText(bool v) {
    d.wrapText = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setFilterText(const QString& v) {
    d.filterText = v;
    GridKopf* kopf = m_grid->m_ansicht->kopf();
    if (kopf->filterSpalte() == ColIndex() && kopf->filterEditor()->text() != v) kopf->filterEditor()->setText(v);
    kopf->viewport()->update();
}

void Column::AddRegexCellStyle(int bedingung, const Style& stil, const QString& muster) {
    RegexZellstil neu{bedingung, muster, stil, QRegularExpression(muster)};
    for (RegexZellstil& r : d.regex)
        if (r.Bedingung == bedingung && r.Muster == muster) {
            r = std::move(neu);
            m_grid->spalteGeaendert(this, false);
            return;
        }
    d.regex.push_back(std::move(neu));
    m_grid->spalteGeaendert(this, false);
}

void Column::ClearRegexCellStyle(int bedingung, const QString& muster) {
    d.regex.erase(std::remove_if(d.regex.begin(), d.regex.end(),
                                 [&](const RegexZellstil& r) {
                                     return (bedingung == dbgAllCells || r.Bedingung == bedingung) &&
                                            (muster.isEmpty() || r.Muster == muster);
                                 }),
                  d.regex.end());
    m_grid->spalteGeaendert(this, false);
}

Variant Column::Value() const { return m_grid->Zellwert(m_grid->m_zeile, ColIndex()); }
QString Column::Text() const { return m_grid->Zelltext(m_grid->m_zeile, ColIndex()); }

Variant Column::CellValue(const GridLesezeichen& lz) const {
    if (!m_grid->m_quelle) return {};
    return m_grid->Zellwert(m_grid->m_quelle->zeileVon(lz), ColIndex());
}

QString Column::CellText(const GridLesezeichen& lz) const {
    if (!m_grid->m_quelle) return {};
    return m_grid->Zelltext(m_grid->m_quelle->zeileVon(lz), ColIndex());
}

void Column::setValue(const Variant& wert) {
    if (m_grid->m_zeile >= 0) m_grid->zellwertSetzen(m_grid->m_zeile, ColIndex(), wert);
}

Column* GridColumns::Item(int index) const {
    return index >= 0 && index < Count() ? m_spalten[static_cast<size_t>(index)].get() : nullptr;
}

Column* GridColumns::Item(const QString& name) const {
    const QString schluessel = vb::TextSchluessel(name);
    for (const auto& s : m_spalten)
        if (vb::TextSchluessel(s->DataField()) == schluessel) return s.get();
    for (const auto& s : m_spalten)
        if (vb::TextSchluessel(s->Caption()) == schluessel) return s.get();
    return nullptr;
}

Column& GridColumns::operator()(int index) const {
    Column* s = Item(index);
    if (!s) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
    return *s;
}

Column& GridColumns::operator()(const QString& name) const {
    Column* s = Item(name);
    if (!s) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
    return *s;
}

Column& GridColumns::Add(int index) {
    index = std::clamp(index, 0, Count());
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    // Display order of the others stays; the new column shows at its index.
    std::vector<std::pair<int, Column*>> ordnung;
    for (const auto& s : m_spalten) ordnung.emplace_back(s->Order(), s.get());
    m_spalten.insert(m_spalten.begin() + index, std::unique_ptr<Column>(new Column(m_grid)));
    Column* neu = m_spalten[static_cast<size_t>(index)].get();
    std::sort(ordnung.begin(), ordnung.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Column*> folge;
    for (const auto& [o, s] : ordnung) folge.push_back(s);
    folge.insert(folge.begin() + std::min<size_t>(static_cast<size_t>(index), folge.size()), neu);
    m_grid->spaltenNeu();
    m_grid->m_inEreignis = true;
    for (size_t pos = 0; pos < folge.size(); ++pos) {
        const int logisch = folge[pos]->ColIndex();
        const int von = kopf->visualIndex(logisch);
        if (von != static_cast<int>(pos)) kopf->moveSection(von, static_cast<int>(pos));
    }
    m_grid->m_inEreignis = false;
    return *neu;
}

void GridColumns::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    std::vector<std::pair<int, Column*>> ordnung;
    for (const auto& s : m_spalten)
        if (s.get() != m_spalten[static_cast<size_t>(index)].get()) ordnung.emplace_back(s->Order(), s.get());
    m_spalten.erase(m_spalten.begin() + index);
    std::sort(ordnung.begin(), ordnung.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_grid->spaltenNeu();
    m_grid->m_inEreignis = true;
    for (size_t pos = 0; pos < ordnung.size(); ++pos) {
        const int von = kopf->visualIndex(ordnung[pos].second->ColIndex());
        if (von != static_cast<int>(pos)) kopf->moveSection(von, static_cast<int>(pos));
    }
    m_grid->m_inEreignis = false;
}

void GridColumns::Clear() {
    m_spalten.clear();
    m_grid->spaltenNeu();
}

// --- splits, selection ------------------------------------------------------------

Split& GridSplits::Add(int index) {
    index = std::clamp(index, 0, Count());
    m_splits.insert(m_splits.begin() + index, Split{});
    m_grid->kopfhoeheSetzen();
    return m_splits[static_cast<size_t>(index)];
}

void GridSplits::Remove(int index) {
    if (Count() <= 1 || index < 0 || index >= Count()) return;
    m_splits.erase(m_splits.begin() + index);
    m_grid->m_split = std::min(m_grid->m_split, Count() - 1);
    m_grid->kopfhoeheSetzen();
}

void GridSelBookmarks::Add(const GridLesezeichen& lz) {
    if (lz.isEmpty() || m_menge.contains(lz)) return;
    m_liste.push_back(lz);
    m_menge.insert(lz);
    m_grid->m_ansicht->viewport()->update();
    m_grid->m_ansicht->zeilenkopf()->viewport()->update();
}

void GridSelBookmarks::Remove(int i) {
    if (i < 0 || i >= Count()) return;
    m_menge.remove(m_liste[static_cast<size_t>(i)]);
    m_liste.erase(m_liste.begin() + i);
    m_grid->m_ansicht->viewport()->update();
    m_grid->m_ansicht->zeilenkopf()->viewport()->update();
}

void GridSelBookmarks::Clear() {
    m_liste.clear();
    m_menge.clear();
    m_grid->m_ansicht->viewport()->update();
    m_grid->m_ansicht->zeilenkopf()->viewport()->update();
}

// --- the grid -------------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* parent)
    : QWidget(parent), m_columns(this), m_splits(this), m_sel(this), m_layouts(this), m_printInfo(this) {
    const QPalette pal = palette();
    Style& normal = m_styles.Add(QStringLiteral("Normal"));
    normal.ForeColor = pal.color(QPalette::Text);
    normal.BackColor = pal.color(QPalette::Base);
    normal.Alignment = dbgGeneral;
    normal.VerticalAlignment = dbgVertCenter;
    normal.WrapText = false;
    Style& kopf = m_styles.Add(QStringLiteral("Heading"));
    kopf.ForeColor = pal.color(QPalette::ButtonText);
    kopf.BackColor = pal.color(QPalette::Button);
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

TDBGrid::~TDBGrid() {
    // The view's parts call back into the grid while they go.
    blockSignals(true);
    m_ansicht->horizontalHeader()->disconnect(this);
    m_ansicht->verticalHeader()->disconnect(this);
    m_ansicht->horizontalScrollBar()->disconnect();
    m_ansicht->verticalScrollBar()->disconnect(this);
    m_hRollbalken->disconnect();
    delete m_ansicht;
    m_ansicht = nullptr;
    delete m_fuss;
    m_fuss = nullptr;
}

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
    lage->addWidget(m_titel);
    lage->addWidget(m_ansicht, 1);
    lage->addWidget(m_fuss);
    lage->addWidget(m_hRollbalken);
    setFocusProxy(m_ansicht);

    // The horizontal scroll bar sits below the footer row.
    QScrollBar* innen = m_ansicht->horizontalScrollBar();
    m_ansicht->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(innen, &QScrollBar::rangeChanged, this, [this](int von, int bis) {
        m_hRollbalken->setRange(von, bis);
        m_hRollbalken->setPageStep(m_ansicht->horizontalScrollBar()->pageStep());
        m_hRollbalken->setVisible(bis > von);
    });
    connect(innen, &QScrollBar::valueChanged, m_hRollbalken, &QScrollBar::setValue);
    connect(m_hRollbalken, &QScrollBar::valueChanged, innen, &QScrollBar::setValue);
    connect(innen, &QScrollBar::valueChanged, m_fuss, qOverload<>(&QWidget::update));
    m_hRollbalken->hide();

    QHeaderView* kopf = m_ansicht->horizontalHeader();
    connect(kopf, &QHeaderView::sectionResized, this,
            [this](int logisch, int, int neu) { spaltenbreiteGeaendert(logisch, neu); });
    connect(kopf, &QHeaderView::sectionMoved, this,
            [this](int logisch, int von, int nach) { spalteVerschoben(logisch, von, nach); });
    connect(kopf, &QHeaderView::sectionClicked, this, [this](int logisch) {
        if (!m_inEreignis) emit HeadClick(logisch);
    });
    QHeaderView* zeilen = m_ansicht->verticalHeader();
    connect(zeilen, &QHeaderView::sectionResized, this, [this](int, int, int neu) {
        if (m_inEreignis || neu <= 0) return;
        const int alt = zeilenhoehePixel();
        int cancel = 0;
        emit RowResize(cancel);
        m_inEreignis = true;
        if (cancel)
            m_ansicht->verticalHeader()->setDefaultSectionSize(alt);
        else {
            m_rowHeight = PixelZuTwipsY(neu);
            m_ansicht->verticalHeader()->setDefaultSectionSize(neu);
        }
        m_ansicht->verticalHeader()->resizeSections(QHeaderView::Fixed);
        m_inEreignis = false;
    });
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
    m_ansicht->kopf()->editorPlatzieren();
}

double TDBGrid::Breite() const { return PixelZuTwipsX(width()); }

// --- binding ------------------------------------------------------------------

void TDBGrid::setDataSource(Datensteuerung* daten) {
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    if (!daten) {
        setDataSource(dao::Recordset());
        return;
    }
    connect(daten, &Datensteuerung::recordsetGeaendert, this, [this] {
        if (!m_daten) return;
        const auto daten = m_daten;
        setDataSource(daten->Recordset());
        m_daten = daten;
    });
    connect(daten, &Datensteuerung::positionGeaendert, this, [this] {
        if (!m_daten || m_folgtDaten || !m_quelle) return;
        try {
            const dao::Recordset rs = m_daten->Recordset();
            if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
            const long z = m_quelle->zeileVon(rs.Bookmark());
            if (z < 0 || z == m_zeile) return;
            m_folgtDaten = true;
            m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(z), std::max(0, m_col)));
            m_ansicht->scrollTo(m_ansicht->currentIndex());
            m_folgtDaten = false;
        } catch (...) {
            m_folgtDaten = false;
        }
    });
    setDataSource(daten->Recordset());
    m_daten = daten;
}

void TDBGrid::setDataSource(const dao::Recordset& rs) {
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    m_rs = rs;
    m_array = nullptr;
    binden(rs.istOffen() ? std::make_unique<RecordsetQuelle>(rs) : nullptr);
}

void TDBGrid::setArray(TabellenArray* array) {
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    m_rs = dao::Recordset();
    m_array = array;
    binden(array ? std::make_unique<ArrayQuelle>(array) : nullptr);
}

void TDBGrid::setQuelle(std::unique_ptr<GridQuelle> quelle) {
    if (m_daten) m_daten->disconnect(this);
    m_daten = nullptr;
    m_rs = dao::Recordset();
    m_array = nullptr;
    binden(std::move(quelle));
}

void TDBGrid::binden(std::unique_ptr<GridQuelle> quelle) {
    if (m_ansicht->zelle()->editor()) m_ansicht->editorSchliessen(false);
    m_puffer.clear();
    m_pufferZeile = -1;
    m_neueZeile = false;
    m_quelle = std::move(quelle);
    m_sel.m_liste.clear();
    m_sel.m_menge.clear();
    const bool ohneSpalten = m_columns.Count() == 0;
    if (ohneSpalten && !m_holdFields && m_quelle) {
        SpaltenAusQuelle();
    } else {
        spaltenNeu();
    }
    m_zeile = Zeilenzahl() > 0 ? 0 : -1;
    m_col = std::clamp(m_col, 0, std::max(0, m_columns.Count() - 1));
    m_inEreignis = true;
    if (m_zeile >= 0) m_ansicht->setCurrentIndex(m_modell->index(0, m_col));
    m_inEreignis = false;
    fussAktualisieren();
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

void TDBGrid::RefreshRow(const GridLesezeichen& lz) {
    long zeile = m_zeile;
    if (!lz.isEmpty() && m_quelle) zeile = m_quelle->zeileVon(lz);
    if (zeile >= 0) m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
}

void TDBGrid::RefreshCol(int) { m_ansicht->viewport()->update(); }

void TDBGrid::SpaltenAusQuelle() {
    m_columns.m_spalten.clear();
    if (m_quelle) {
        for (int i = 0; i < m_quelle->felder(); ++i) {
            auto s = std::unique_ptr<Column>(new Column(this));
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

int TDBGrid::feldVon(int col) const {
    const Column* s = m_columns.Item(col);
    if (!s || !m_quelle) return -1;
    if (m_array) return col < m_quelle->felder() ? col : -1;
    const QString& feld = s->DataField();
    if (feld.isEmpty()) return -1;
    int f = m_quelle->feldSuchen(feld);
    if (f < 0 && feld.contains(QLatin1Char('.'))) f = m_quelle->feldSuchen(feld.mid(feld.lastIndexOf(QLatin1Char('.')) + 1));
    return f;
}

int TDBGrid::Feldtyp(int col) const {
    const int f = feldVon(col);
    return f < 0 ? -1 : m_quelle->feldTyp(f);
}

void TDBGrid::spalteGeaendert(const Column* spalte, bool geometrie) {
    if (geometrie && spalte) {
        const int i = spalte->ColIndex();
        QHeaderView* kopf = m_ansicht->horizontalHeader();
        if (i >= 0 && i < kopf->count()) {
            m_inEreignis = true;
            kopf->setSectionHidden(i, !spalte->Visible());
            if (spalte->Visible()) kopf->resizeSection(i, std::max(0, TwipsZuPixelX(spalte->Width())));
            m_inEreignis = false;
        }
        kopfhoeheSetzen();
    }
    m_ansicht->viewport()->update();
    m_ansicht->horizontalHeader()->viewport()->update();
    fussAktualisieren();
}

void TDBGrid::spaltenNeu() {
    m_inEreignis = true;
    GridKopf* kopf = m_ansicht->kopf();
    kopf->filterBeenden();
    m_modell->neu();
    for (int i = 0; i < m_columns.Count(); ++i) {
        const Column& s = m_columns(i);
        kopf->setSectionHidden(i, !s.Visible());
        kopf->resizeSection(i, std::max(0, TwipsZuPixelX(s.Width())));
    }
    m_ansicht->verticalHeader()->setDefaultSectionSize(zeilenhoehePixel());
    m_inEreignis = false;
    kopfhoeheSetzen();
    fussAktualisieren();
}

void TDBGrid::spaltenbreiteGeaendert(int col, int pixel) {
    if (m_inEreignis) return;
    Column* s = m_columns.Item(col);
    if (!s) return;
    int cancel = 0;
    const double alt = s->d.width;
    s->d.width = PixelZuTwipsX(pixel);
    emit ColResize(col, cancel);
    if (cancel) {
        s->d.width = alt;
        m_inEreignis = true;
        m_ansicht->horizontalHeader()->resizeSection(col, TwipsZuPixelX(alt));
        m_inEreignis = false;
    }
    m_ansicht->kopf()->editorPlatzieren();
    fussAktualisieren();
}

void TDBGrid::spalteVerschoben(int col, int vonPosition, int nachPosition) {
    if (m_inEreignis) return;
    int cancel = 0;
    emit ColMove(nachPosition, cancel);
    if (cancel) {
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
        m_fuss->setFixedHeight(m_fuss->sizeHint().height());
        m_fuss->update();
    }
}

int TDBGrid::zeilenhoehePixel() const {
    if (m_rowHeight > 0) return std::max(4, TwipsZuPixelY(m_rowHeight));
    return QFontMetrics(font()).height() + 6;
}

void TDBGrid::kopfhoeheSetzen() {
    GridKopf* kopf = m_ansicht->kopf();
    kopf->setVisible(m_columnHeaders || m_filterBar);
    kopf->setFixedHeight(kopf->sizeHint().height());
    QString titel = m_caption;
    if (m_splits.Count() > 0 && !m_splits(m_split).Caption.isEmpty())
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
    const int oben = std::max(0, m_ansicht->rowAt(0));
    return m_zeile - oben;
}

void TDBGrid::setRow(long zeile) {
    const int oben = std::max(0, m_ansicht->rowAt(0));
    setAktuelleZeile(oben + zeile);
}

void TDBGrid::setAktuelleZeile(long zeile) {
    const long n = Zeilenzahl() + (m_allowAddNew && m_allowUpdate ? 1 : 0);
    if (zeile < 0 || zeile >= n) return;
    m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(zeile), std::max(0, m_col)));
    m_ansicht->scrollTo(m_ansicht->currentIndex());
}

void TDBGrid::setCol(int col) {
    if (col < 0 || col >= m_columns.Count()) return;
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
    if (z >= 0) m_ansicht->verticalScrollBar()->setValue(static_cast<int>(z));
}

int TDBGrid::LeftCol() const { return m_ansicht->columnAt(0); }

void TDBGrid::setLeftCol(int col) {
    QHeaderView* kopf = m_ansicht->horizontalHeader();
    if (col < 0 || col >= kopf->count()) return;
    m_ansicht->horizontalScrollBar()->setValue(kopf->visualIndex(col));
}

int TDBGrid::VisibleRows() const {
    const int h = std::max(1, zeilenhoehePixel());
    return std::max(0, m_ansicht->viewport()->height() / h);
}

int TDBGrid::VisibleCols() const {
    QHeaderView* kopf = m_ansicht->horizontalHeader();
    int n = 0;
    for (int i = 0; i < kopf->count(); ++i) {
        if (kopf->isSectionHidden(i)) continue;
        const int x = kopf->sectionViewportPosition(i);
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
    const long z = m_zeile + abstand;
    if (!m_quelle || m_zeile < 0 || z < 0 || z >= Zeilenzahl()) return {};
    return m_quelle->lesezeichen(z);
}

int TDBGrid::ColContaining(double x) const {
    const QPoint p = m_ansicht->viewport()->mapFrom(this, QPoint(TwipsZuPixelX(x), 0));
    if (p.x() < 0 || p.x() >= m_ansicht->viewport()->width()) return -1;
    return m_ansicht->horizontalHeader()->logicalIndexAt(p.x());
}

long TDBGrid::RowContaining(double y) const {
    const QPoint p = m_ansicht->viewport()->mapFrom(this, QPoint(0, TwipsZuPixelY(y)));
    if (p.y() < 0 || p.y() >= m_ansicht->viewport()->height()) return -1;
    const int z = m_ansicht->rowAt(p.y());
    if (z < 0) return -1;
    return z - std::max(0, m_ansicht->rowAt(0));
}

void TDBGrid::Scroll(int spalten, long zeilen) {
    QScrollBar* h = m_ansicht->horizontalScrollBar();
    QScrollBar* v = m_ansicht->verticalScrollBar();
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
    m_rowHeight = std::clamp(twips, 0.0, 20000.0);
    m_inEreignis = true;
    m_ansicht->verticalHeader()->setDefaultSectionSize(zeilenhoehePixel());
    m_ansicht->verticalHeader()->resizeSections(QHeaderView::Fixed);
    m_inEreignis = false;
}
void TDBGrid::setAlternatingRowStyle(bool v) {
    m_alternating = v;
    m_ansicht->viewport()->update();
}
void TDBGrid::setAppearance(int v) {
    m_appearance = v;
    m_ansicht->setFrameShape(v == dbgFlat ? QFrame::Box : QFrame::StyledPanel);
    m_ansicht->setShowGrid(true);
    update();
}
void TDBGrid::setMarqueeStyle(int v) {
    m_marquee = v;
    m_ansicht->viewport()->update();
}
void TDBGrid::setFilterBar(bool v) {
    m_filterBar = v;
    if (!v) m_ansicht->kopf()->filterBeenden();
    kopfhoeheSetzen();
}
bool TDBGrid::FilterActive() const { return m_filterBar && m_ansicht->kopf()->filterSpalte() >= 0; }

void TDBGrid::setFilterActive(bool v) {
    if (v == FilterActive()) return;
    if (v) {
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
    m_ansicht->verticalHeader()->setVisible(v);
}
void TDBGrid::setCaption(const QString& v) {
    m_caption = v;
    kopfhoeheSetzen();
}
void TDBGrid::setAllowColMove(bool v) {
    m_allowColMove = v;
    m_ansicht->horizontalHeader()->setSectionsMovable(v || m_designModus);
}
void TDBGrid::setAllowRowSizing(bool v) {
    m_allowRowSizing = v;
    m_ansicht->verticalHeader()->setSectionResizeMode(v || m_designModus ? QHeaderView::Interactive
                                                                          : QHeaderView::Fixed);
}
void TDBGrid::setDesignModus(bool v) {
    m_designModus = v;
    setAllowColMove(m_allowColMove);
    setAllowRowSizing(m_allowRowSizing);
}

void TDBGrid::setAllowUpdate(bool v) {
    m_allowUpdate = v;
    m_ansicht->setEditTriggers(v ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::DoubleClicked
                                 : QAbstractItemView::NoEditTriggers);
    m_modell->neu();
    spaltenNeu();
}

void TDBGrid::setAllowAddNew(bool v) {
    m_allowAddNew = v;
    spaltenNeu();
}

// --- editing ------------------------------------------------------------------

bool TDBGrid::EditActive() const {
    if (FilterActive()) return m_ansicht->kopf()->filterEditor()->isVisible();
    return m_ansicht->zelle()->editorOffen();
}

void TDBGrid::setEditActive(bool v) {
    if (FilterActive()) return;  // the filter cell is edited while the bar has the focus
    if (v) {
        if (!m_ansicht->zelle()->editorOffen() && m_ansicht->currentIndex().isValid())
            m_ansicht->edit(m_ansicht->currentIndex());
    } else {
        m_ansicht->editorSchliessen(true);
    }
}

namespace {
QLineEdit* aktiverEditor(const GridAnsicht* a, bool filter) {
    return filter ? a->kopf()->filterEditor() : a->zelle()->editor();
}
}  // namespace

int TDBGrid::SelStart() const {
    QLineEdit* e = aktiverEditor(m_ansicht, FilterActive());
    if (!e) return 0;
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
void TDBGrid::setSelStart(int pos) {
    if (QLineEdit* e = aktiverEditor(m_ansicht, FilterActive())) e->setCursorPosition(std::clamp(pos, 0, int(e->text().size())));
}
int TDBGrid::SelLength() const {
    QLineEdit* e = aktiverEditor(m_ansicht, FilterActive());
    return e ? int(e->selectedText().size()) : 0;
}
void TDBGrid::setSelLength(int laenge) {
    if (QLineEdit* e = aktiverEditor(m_ansicht, FilterActive())) {
        const int start = e->cursorPosition();
        e->setSelection(start, std::max(0, laenge));
    }
}
QString TDBGrid::SelText() const {
    QLineEdit* e = aktiverEditor(m_ansicht, FilterActive());
    return e ? e->selectedText() : QString();
}

namespace {

// A typed text as a value of the field's type; false when it is none.
bool umwandeln(const Variant& eingabe, int typ, Variant& wert) {
    if (!eingabe.istText()) {
        wert = eingabe;
        return true;
    }
    const QString text = eingabe.textWert().trimmed();
    switch (typ) {
    case dao::dbText:
    case dao::dbMemo:
    case -1:
        wert = eingabe;
        return true;
    default:
        break;
    }
    if (text.isEmpty()) {
        wert = Variant::Null();
        return true;
    }
    switch (typ) {
    case dao::dbCurrency: {
        vb::Currency c;
        if (!vb::TextAlsCurrency(text, c)) return false;
        wert = Variant(c);
        return true;
    }
    case dao::dbDate: {
        double d = 0;
        if (!vb::TextAlsDatum(text, d)) return false;
        wert = Variant::Datum(d);
        return true;
    }
    case dao::dbBoolean: {
        const auto b = vb::alsBool(Variant(text));
        if (!b) return false;
        wert = Variant(*b);
        return true;
    }
    default: {
        double d = 0;
        if (!vb::TextAlsZahl(text, d)) return false;
        wert = Variant(d);
        return true;
    }
    }
}

}  // namespace

void TDBGrid::zellwertSetzen(long zeile, int col, const Variant& eingabe) {
    const Column* s = m_columns.Item(col);
    const int f = feldVon(col);
    if (!s || f < 0 || !m_quelle) return;
    if (m_pufferZeile >= 0 && m_pufferZeile != zeile && !zeileSchreiben()) return;
    Variant wert;
    if (!umwandeln(eingabe, m_quelle->feldTyp(f), wert)) {
        fehlerMelden(vb::vbTypenUnvertraeglich, vb::FehlerText(vb::vbTypenUnvertraeglich));
        return;
    }
    const bool neueZeile = zeile >= Zeilenzahl();
    if (neueZeile && m_pufferZeile < 0) {
        int cancel = 0;
        emit BeforeInsert(cancel);
        if (cancel) return;
    }
    Variant alt = Zellwert(zeile, col);
    int cancel = 0;
    emit BeforeColUpdate(col, alt, cancel);
    if (cancel) {
        m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
        return;
    }
    m_pufferZeile = zeile;
    m_neueZeile = neueZeile;
    auto it = std::find_if(m_puffer.begin(), m_puffer.end(), [&](const auto& p) { return p.first == f; });
    if (it != m_puffer.end())
        it->second = wert;
    else
        m_puffer.emplace_back(f, wert);
    m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
    emit AfterColUpdate(col);
}

bool TDBGrid::zeileSchreiben() {
    if (m_puffer.empty() || !m_quelle) {
        m_pufferZeile = -1;
        m_neueZeile = false;
        return true;
    }
    int cancel = 0;
    emit BeforeUpdate(cancel);
    if (cancel) return false;
    long nummer = 0;
    QString text;
    long zeile = m_pufferZeile;
    const bool neu = m_neueZeile;
    const bool ok = neu ? m_quelle->anfuegen(m_puffer, zeile, nummer, text)
                        : m_quelle->aendern(m_pufferZeile, m_puffer, nummer, text);
    if (!ok) {
        fehlerMelden(nummer, text);
        return false;
    }
    m_puffer.clear();
    m_pufferZeile = -1;
    m_neueZeile = false;
    if (neu) {
        const int col = m_col;
        const long aktuell = m_zeile;
        spaltenNeu();
        m_inEreignis = true;
        const long ziel = aktuell > zeile && aktuell < Zeilenzahl() + 1 ? aktuell : zeile;
        if (ziel >= 0) m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(ziel), col));
        m_zeile = ziel;
        m_inEreignis = false;
    } else {
        m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
    }
    emit AfterUpdate();
    if (neu) emit AfterInsert();
    return true;
}

bool TDBGrid::Update() {
    m_ansicht->editorSchliessen(true);
    return zeileSchreiben();
}

void TDBGrid::CancelUpdate() {
    m_ansicht->editorSchliessen(false);
    const long zeile = m_pufferZeile;
    m_puffer.clear();
    m_pufferZeile = -1;
    m_neueZeile = false;
    if (zeile >= 0) m_modell->zeilenGeaendert(static_cast<int>(zeile), static_cast<int>(zeile));
}

bool TDBGrid::Delete() {
    if (!m_allowDelete || !m_quelle || m_zeile < 0 || m_zeile >= Zeilenzahl()) return false;
    int cancel = 0;
    emit BeforeDelete(cancel);
    if (cancel) return false;
    long nummer = 0;
    QString text;
    const long zeile = m_zeile;
    CancelUpdate();
    if (!m_quelle->loeschen(zeile, nummer, text)) {
        fehlerMelden(nummer, text);
        return false;
    }
    m_sel.m_liste.clear();
    m_sel.m_menge.clear();
    const int col = m_col;
    spaltenNeu();
    const long n = Zeilenzahl();
    m_zeile = n > 0 ? std::min(zeile, n - 1) : -1;
    m_inEreignis = true;
    if (m_zeile >= 0) m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(m_zeile), col));
    m_inEreignis = false;
    emit AfterDelete();
    return true;
}

void TDBGrid::fehlerMelden(long nummer, const QString& text) {
    int antwort = dbgResponseDisplay;
    emit Error(static_cast<int>(nummer), antwort);
    if (antwort != dbgResponseIgnore) MsgBox(text, vbExclamation);
}

bool TDBGrid::zeileAnfuegen(int col, const Variant& wert) {
    zellwertSetzen(Zeilenzahl(), col, wert);
    return m_pufferZeile >= 0;
}

// --- current cell, keys, mouse -----------------------------------------------------

void TDBGrid::aktuelleZelleGeaendert(long zeile, int col) {
    if (m_inEreignis) {
        m_zeile = zeile;
        m_col = col;
        return;
    }
    const long alteZeile = m_zeile;
    const int alteSpalte = m_col;
    if (zeile != alteZeile && m_pufferZeile >= 0 && !zeileSchreiben()) {
        // The row could not be written: stay on it.
        Nachher(this, [this, alteZeile, alteSpalte] {
            m_inEreignis = true;
            m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(alteZeile), alteSpalte));
            m_inEreignis = false;
        });
        return;
    }
    GridLesezeichen alt;
    if (m_quelle && alteZeile >= 0 && alteZeile < Zeilenzahl()) alt = m_quelle->lesezeichen(alteZeile);
    m_zeile = zeile;
    m_col = col;
    if (zeile != alteZeile && m_daten && !m_folgtDaten && zeile >= 0 && zeile < Zeilenzahl()) {
        // The data control moves through its Validate, which may refuse.
        const GridLesezeichen lz = m_quelle->lesezeichen(zeile);
        m_folgtDaten = true;
        const bool ok = lz.isEmpty() || m_daten->BookmarkSetzen(lz);
        m_folgtDaten = false;
        if (!ok) {
            m_zeile = alteZeile;
            m_col = alteSpalte;
            Nachher(this, [this, alteZeile, alteSpalte] {
                m_inEreignis = true;
                m_ansicht->setCurrentIndex(m_modell->index(static_cast<int>(alteZeile), alteSpalte));
                m_inEreignis = false;
            });
            return;
        }
    } else if (zeile != alteZeile && !m_daten && m_rs.istOffen() && zeile >= 0 && zeile < Zeilenzahl()) {
        // The bound recordset follows the grid's current row.
        try {
            if (m_rs.EditMode() == dao::dbEditNone) {
                const GridLesezeichen lz = m_quelle->lesezeichen(zeile);
                if (!lz.isEmpty()) m_rs.SetBookmark(lz);
            }
        } catch (...) {
        }
    }
    m_ansicht->zeilenkopf()->viewport()->update();
    emit RowColChange(alt, alteSpalte);
}

void TDBGrid::filterTextGetippt(int col, const QString& text) {
    Column* s = m_columns.Item(col);
    if (!s) return;
    s->d.filterText = text;
    emit FilterChange();
}

void TDBGrid::tastenEreignis(QKeyEvent* e, bool& verbraucht) {
    verbraucht = false;
    const int shift = Umschaltstatus(*e);
    const int code = Tastencode(*e);
    if (e->type() == QEvent::KeyRelease) {
        if (e->isAutoRepeat() || code == 0) return;
        int k = code;
        emit KeyUp(k, shift);
        verbraucht = k == 0;
        return;
    }
    if (code != 0) {
        int k = code;
        emit KeyDown(k, shift);
        if (k == 0) {
            verbraucht = true;
            return;
        }
    }
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0) != QLatin1Char('\t') && (text.at(0).unicode() >= 32 || text.at(0) == QLatin1Char('\r') ||
                                                           text.at(0) == QLatin1Char('\b') || text.at(0).unicode() == 27)) {
        int a = text.at(0).unicode();
        emit KeyPress(a);
        if (a == 0) {
            verbraucht = true;
            return;
        }
    }
    if (code == vbKeyDelete && m_allowDelete && !EditActive() && !FilterActive()) {
        Delete();
        verbraucht = true;
    }
}

void TDBGrid::mausEreignis(QMouseEvent* e, QWidget* quelle) {
    const QPoint p = mapFromGlobal(quelle->mapToGlobal(e->position().toPoint()));
    const double x = PixelZuTwipsX(p.x()), y = PixelZuTwipsY(p.y());
    int knopf = 0;
    switch (e->button()) {
    case Qt::LeftButton: knopf = 1; break;
    case Qt::RightButton: knopf = 2; break;
    case Qt::MiddleButton: knopf = 4; break;
    default: break;
    }
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= vbShiftMask;
    if (e->modifiers() & Qt::ControlModifier) shift |= vbCtrlMask;
    if (e->modifiers() & Qt::AltModifier) shift |= vbAltMask;
    if (e->type() == QEvent::MouseButtonPress) {
        emit MouseDown(knopf, shift, x, y);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        emit MouseUp(knopf, shift, x, y);
        if (knopf == 1) emit Click();
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        emit DblClick();
    }
}

bool TDBGrid::zeileMarkiert(long zeile) {
    if (m_sel.Count() == 0 || !m_quelle || zeile < 0 || zeile >= Zeilenzahl()) return false;
    return m_sel.Enthaelt(m_quelle->lesezeichen(zeile));
}

QString TDBGrid::tippFuer(int col, long zeile, bool vollstaendig) {
    if (m_cellTips == dbgNoCellTips) return {};
    QString tipp;
    if (col >= 0 && zeile >= 0 && !vollstaendig) {
        const int oben = std::max(0, m_ansicht->rowAt(0));
        tipp = Zelltext(oben + zeile, col);
    }
    Style tippStil;
    emit FetchCellTips(m_split, col, zeile, tipp, vollstaendig, tippStil);
    return tipp;
}

QString TDBGrid::rolltipp(long zeile) {
    if (!m_quelle || zeile < 0 || zeile >= Zeilenzahl()) return {};
    QString tipp;
    Style tippStil;
    emit FetchScrollTips(m_split, m_col, m_quelle->lesezeichen(zeile), dbgVertical, tipp, tippStil);
    return tipp;
}

void TDBGrid::PostMsg(int code) {
    Nachher(this, [this, code] { emit PostEvent(code); });
}

// --- cells ----------------------------------------------------------------------

Variant TDBGrid::Zellwert(long zeile, int col) {
    if (!m_quelle || zeile < 0) return {};
    const int f = feldVon(col);
    if (zeile == m_pufferZeile && f >= 0) {
        for (const auto& [feld, w] : m_puffer)
            if (feld == f) return w;
    }
    if (zeile >= Zeilenzahl()) return {};
    if (f >= 0) return m_quelle->wert(zeile, f);
    const Column* s = m_columns.Item(col);
    if (!s || m_array || !s->DataField().isEmpty()) return {};
    Variant wert;
    emit UnboundColumnFetch(m_quelle->lesezeichen(zeile), col, wert);
    return wert;
}

QString TDBGrid::zelltextAusWert(int col, const Variant& eingang, const GridLesezeichen& lz) {
    const Column* s = m_columns.Item(col);
    if (!s) return {};
    Variant wert = eingang;
    const ValueItems& vi = s->Values();
    if (vi.Presentation == dbgCheckBox) return {};
    if (vi.Translate) {
        for (const ValueItem& item : vi.Items) {
            if (vb::VergleichWert(item.Value, wert, true) == 0 ||
                vb::alsText(item.Value).value_or(QString()) == vb::alsText(wert).value_or(QString()))
                return item.DisplayValue;
        }
    }
    if (s->NumberFormat() == FormatTextEreignis) {
        emit FormatText(col, wert, lz);
        return vb::alsText(wert).value_or(QString());
    }
    if (wert.istNull() || wert.istEmpty()) return {};
    if (!s->NumberFormat().isEmpty()) {
        try {
            return vb::Format(wert, s->NumberFormat());
        } catch (...) {
        }
    }
    try {
        return vb::CStr(wert);
    } catch (...) {
        return {};
    }
}

QString TDBGrid::Zelltext(long zeile, int col) {
    if (!m_quelle || zeile < 0) return {};
    const Variant wert = Zellwert(zeile, col);
    const GridLesezeichen lz = zeile < Zeilenzahl() ? m_quelle->lesezeichen(zeile) : GridLesezeichen();
    return zelltextAusWert(col, wert, lz);
}

Style TDBGrid::Zellstil(long zeile, int col) {
    Style stil = m_styles.Wirksam(QStringLiteral("Normal"));
    if (m_alternating && zeile >= 0)
        StilUeberlagern(stil, m_styles.Wirksam(zeile % 2 == 0 ? QStringLiteral("EvenRow") : QStringLiteral("OddRow")));
    const Column* s = m_columns.Item(col);
    if (s) {
        StilUeberlagern(stil, s->ColStyle());
        if (s->Alignment() != dbgGeneral) stil.Alignment = s->Alignment();
        if (s->WrapText()) stil.WrapText = true;
        if (!s->RegexZellstile().empty()) {
            const QString text = Zelltext(zeile, col);
            for (const RegexZellstil& r : s->RegexZellstile()) {
                if (r.Bedingung != dbgAllCells && r.Bedingung != dbgNormalCell) continue;
                if (r.ausdruck.isValid() && r.ausdruck.match(text).hasMatch()) StilUeberlagern(stil, r.Stil);
            }
        }
    }
    if (m_fetchRowStyle && m_quelle && zeile >= 0 && zeile < Zeilenzahl()) {
        Style zeilenStil;
        emit FetchRowStyleEvent(m_split, m_quelle->lesezeichen(zeile), zeilenStil);
        StilUeberlagern(stil, zeilenStil);
    }
    const bool markiert = zeileMarkiert(zeile);
    const bool aktuelleZeile = zeile == m_zeile && zeile >= 0;
    if (markiert) {
        StilUeberlagern(stil, m_styles.Wirksam(QStringLiteral("Selected")));
    } else if (aktuelleZeile && !FilterActive() &&
               (m_marquee == dbgHighlightRow || m_marquee == dbgHighlightRowRaiseCell)) {
        StilUeberlagern(stil, m_styles.Wirksam(QStringLiteral("HighlightRow")));
    } else if (aktuelleZeile && col == m_col && m_marquee == dbgHighlightCell) {
        StilUeberlagern(stil, m_styles.Wirksam(QStringLiteral("HighlightRow")));
    }
    // General alignment: numbers right, everything else left.
    if (stil.Alignment < 0 || stil.Alignment == dbgGeneral) {
        const int typ = Feldtyp(col);
        const bool zahl = typ == dao::dbByte || typ == dao::dbInteger || typ == dao::dbLong ||
                          typ == dao::dbCurrency || typ == dao::dbSingle || typ == dao::dbDouble;
        stil.Alignment = zahl ? dbgRight : dbgLeft;
    }
    return stil;
}

}  // namespace ui
