/*
 * Keeps a chart's settings and values in one model and draws them as a Qt chart. The small
 * accessor objects store no values of their own: they write through to the control's model and
 * report the change. A change marks the drawing as outdated and queues a single redraw, which
 * builds the series from the model and then lays the value labels over them. Showing the control
 * or asking for its picture catches up on an outstanding redraw at once, unless repainting is
 * switched off.
 */
#include "platform/chart/Diagramm.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "platform/chart/DiagrammAufbau.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

namespace {

// Shared by VtFont and the value labels, so both refuse the same sizes: 0, negative, infinite and
// NaN among them.
bool gueltigeSchrift(double punkte) { return std::isfinite(punkte) && punkte > 0 && punkte <= 1638; }

}  // namespace

// --- the small objects ---

bool VtFont::setSize(double punkte) {
    // The target is null when the object came from an axis or label item that does not exist. The
    // call then returns false instead of writing anywhere.
    if (!m_ziel || !gueltigeSchrift(punkte)) return false;
    *m_ziel = punkte;
    m_d->geaendert();
    return true;
}

bool VtColor::Set(int rot, int gruen, int blau) {
    auto teil = [](int v) { return v >= 0 && v <= 255; };
    // One part out of range refuses the whole colour: 255, 128, 300 leaves the old one in place.
    if (!m_ziel || !teil(rot) || !teil(gruen) || !teil(blau)) return false;
    *m_ziel = QColor(rot, gruen, blau);
    m_d->geaendert();
    return true;
}

QString DiagrammTitel::Text() const { return m_d->TitleText(); }
void DiagrammTitel::setText(const QString& text) { m_d->setTitleText(text); }
ui::VtFont DiagrammTitel::VtFont() const { return {m_d, &m_d->m().Titelschrift}; }

ui::VtFont DiagrammLegende::VtFont() const { return {m_d, &m_d->m().Legendenschrift}; }

ui::VtFont DiagrammAchsenbeschriftung::VtFont() const { return {m_d, m_ziel}; }

DiagrammAchsenbeschriftung DiagrammAchse::Labels(int item) const { return {m_d, item == 1 ? m_ziel : nullptr}; }

// An axis outside 0 to 3, or an index other than 1, still gives an object, but with a null target.
// The chain down to VtFont() can thus be called without checks in between, and only setSize
// reports the failure.
DiagrammAchse DiagrammPlot::Axis(int achse, int index) const {
    const bool gueltig = achse >= 0 && achse <= 3 && index == 1;
    return {m_d, gueltig ? &m_d->m().Achsenschrift[size_t(achse)] : nullptr};
}

bool DiagrammPlot::AutoLayout() const { return m_d->modell().AutoLayout; }
void DiagrammPlot::setAutoLayout(bool ja) {
    m_d->m().AutoLayout = ja;
    m_d->geaendert();
}

double DiagrammAnsicht3d::Elevation() const { return m_d->modell().Elevation; }
bool DiagrammAnsicht3d::setElevation(double grad) {
    if (!std::isfinite(grad) || grad < 0 || grad > 90) return false;
    m_d->m().Elevation = grad;
    m_d->geaendert();
    return true;
}
double DiagrammAnsicht3d::Rotation() const { return m_d->modell().Rotation; }
bool DiagrammAnsicht3d::setRotation(double grad) {
    if (!std::isfinite(grad) || grad < 0 || grad > 360) return false;
    m_d->m().Rotation = grad;
    m_d->geaendert();
    return true;
}

// The series number is a column, or a row with DataSeriesInRow.
template <class F>
bool DiagrammWertbeschriftung::fuerPunkte(F&& f) const {
    Diagrammmodell& m = m_d->m();
    // Which way the table is read decides what a series is: 3 rows and 5 columns make 5 series of
    // 3 points, or 3 series of 5 points with ReihenInZeilen.
    const int reihen = m.ReihenInZeilen ? m.Zeilen : m.Spalten;
    const int punkte = m.ReihenInZeilen ? m.Spalten : m.Zeilen;
    if (m_reihe < 1 || m_reihe > reihen) return false;
    // Point -1 stands for the whole series. Both numbers count from 1 and are checked here,
    // because the loop below uses the cell without testing it for null.
    if (m_punkt != -1 && (m_punkt < 1 || m_punkt > punkte)) return false;
    const int von = m_punkt == -1 ? 1 : m_punkt;
    const int bis = m_punkt == -1 ? punkte : m_punkt;
    for (int p = von; p <= bis; ++p) {
        Diagrammzelle* z = m.ReihenInZeilen ? m.zelle(m_reihe, p) : m.zelle(p, m_reihe);
        f(z->Beschriftung);
    }
    m_d->geaendert();
    return true;
}

// The getters read a single point. For a whole series that is point 1, so they do not show whether
// later points were set differently. Without such a cell they return 0 or an empty text.
const Wertbeschriftung* DiagrammWertbeschriftung::erste() const {
    const Diagrammmodell& m = m_d->modell();
    const int p = m_punkt == -1 ? 1 : m_punkt;
    const Diagrammzelle* z = m.ReihenInZeilen ? m.zelle(m_reihe, p) : m.zelle(p, m_reihe);
    return z ? &z->Beschriftung : nullptr;
}

int DiagrammWertbeschriftung::LocationType() const {
    const Wertbeschriftung* b = erste();
    return b ? b->LocationType : 0;
}
bool DiagrammWertbeschriftung::setLocationType(int art) {
    if (art < 0 || art > 5) return false;
    return fuerPunkte([art](Wertbeschriftung& b) { b.LocationType = art; });
}
QString DiagrammWertbeschriftung::ValueFormat() const {
    const Wertbeschriftung* b = erste();
    return b ? b->ValueFormat : QString();
}
bool DiagrammWertbeschriftung::setValueFormat(const QString& maske) {
    return fuerPunkte([&maske](Wertbeschriftung& b) { b.ValueFormat = maske; });
}
double DiagrammWertbeschriftung::Schriftgroesse() const {
    const Wertbeschriftung* b = erste();
    return b ? b->Schriftgroesse : 0;
}
bool DiagrammWertbeschriftung::setSchriftgroesse(double punkte) {
    if (!gueltigeSchrift(punkte)) return false;
    return fuerPunkte([punkte](Wertbeschriftung& b) { b.Schriftgroesse = punkte; });
}

VtColor DiagrammBrush::FillColor() const { return {m_d, &m_d->m().Fuellfarbe}; }
VtColor DiagrammGradient::FromColor() const { return {m_d, &m_d->m().Verlaufvon}; }
VtColor DiagrammGradient::ToColor() const { return {m_d, &m_d->m().Verlaufbis}; }

int DiagrammFill::Style() const { return m_d->modell().Fuellstil; }
bool DiagrammFill::setStyle(int stil) {
    if (stil < FuellungKeine || stil > FuellungVerlauf) return false;
    m_d->m().Fuellstil = stil;
    m_d->geaendert();
    return true;
}

// --- the control ---

Diagramm::Diagramm(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // Drawn directly and not through the queue, so the control has its own chart and labels in
    // place from the start.
    neuZeichnen();
}

Diagramm::~Diagramm() {
    // The chart goes with the view, after our members: it must not call back.
    if (chart()) disconnect(chart(), nullptr, this, nullptr);
}

bool Diagramm::setChartType(int art) {
    if (art < 0 || art >= Diagrammmodell::ArtenAnzahl) return false;
    m_modell.Art = art;
    geaendert();
    return true;
}

void Diagramm::setTitleText(const QString& text) {
    m_modell.Titel = text;
    geaendert();
}

bool Diagramm::setRowCount(int zeilen) {
    if (zeilen < 0) return false;
    m_modell.groesseSetzen(zeilen, m_modell.Spalten);
    geaendert();
    return true;
}

bool Diagramm::setColumnCount(int spalten) {
    if (spalten < 0) return false;
    m_modell.groesseSetzen(m_modell.Zeilen, spalten);
    geaendert();
    return true;
}

// Rows count from 1. This only moves the position that setRowLabel, Data and setData work on;
// nothing visible changes, so no redraw is queued.
bool Diagramm::setRow(int zeile) {
    if (zeile < 1 || zeile > m_modell.Zeilen) return false;
    m_modell.Zeile = zeile;
    return true;
}

bool Diagramm::setColumn(int spalte) {
    if (spalte < 1 || spalte > m_modell.Spalten) return false;
    m_modell.Spalte = spalte;
    return true;
}

bool Diagramm::setRowLabel(const QString& text) {
    // Checked again, since the number of rows may have changed after setRow. Row 1 has its label
    // at index 0.
    if (m_modell.Zeile < 1 || m_modell.Zeile > m_modell.Zeilen) return false;
    m_modell.Zeilenbeschriftungen[size_t(m_modell.Zeile - 1)] = text;
    geaendert();
    return true;
}

bool Diagramm::setColumnLabel(const QString& text) {
    if (m_modell.Spalte < 1 || m_modell.Spalte > m_modell.Spalten) return false;
    m_modell.Spaltenbeschriftungen[size_t(m_modell.Spalte - 1)] = text;
    geaendert();
    return true;
}

vb::Variant Diagramm::Data() const {
    const auto v = m_modell.betrag(m_modell.Zeile, m_modell.Spalte);
    return v ? vb::Variant(*v) : vb::Variant::Null();
}

// False has two meanings: the current cell does not exist and nothing was changed, or the value is
// no number and the cell has been emptied. Text such as "abc" therefore removes a figure that
// stood there before.
bool Diagramm::setData(const vb::Variant& wert) {
    Diagrammzelle* z = m_modell.zelle(m_modell.Zeile, m_modell.Spalte);
    if (!z) return false;
    bool zahl = false;
    double d = 0;
    // Empty and Null are no number: an element of the value table never set.
    if (wert.istZahl() || wert.istDatum()) {
        d = vb::CDbl(wert);
        zahl = std::isfinite(d);
    } else if (wert.istText()) {
        zahl = vb::TextAlsZahl(wert.textWert(), d) && std::isfinite(d);
    }
    // Not 0: a zero would read as a real figure.
    z->Betrag = zahl ? std::optional<double>(d) : std::nullopt;
    geaendert();
    return zahl;
}

void Diagramm::setDataSeriesInRow(bool ja) {
    m_modell.ReihenInZeilen = ja;
    geaendert();
}

void Diagramm::setShowLegend(bool ja) {
    m_modell.Legende = ja;
    geaendert();
}

void Diagramm::setRepaint(bool ja) {
    const bool war = m_zeichnen;
    m_zeichnen = ja;
    // Only the step from off to on draws, and it does so at once. Switching on twice costs no
    // second drawing.
    if (ja && !war) neuZeichnen();
}

void Diagramm::geaendert() {
    // Set even while repainting is off, so that the change is not forgotten. Ten setters in a row
    // set it ten times but queue one call, because m_vorgemerkt stops the other nine.
    m_veraltet = true;
    if (!m_zeichnen || m_vorgemerkt) return;
    // Settings come in runs; the chart is drawn once after the run.
    m_vorgemerkt = true;
    // The control is the context object, so Qt drops the waiting call if the control is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared whether or not there is still something to draw: Bild or showEvent may have
            // been quicker, and the next change must be able to queue again.
            m_vorgemerkt = false;
            jetztZeichnen();
        },
        Qt::QueuedConnection);
}

void Diagramm::jetztZeichnen() {
    if (m_zeichnen && m_veraltet) neuZeichnen();
}

void Diagramm::neuZeichnen() {
    // Our labels first: they point at series that the build replaces.
    for (diagrammintern::Marke& k : m_marken) delete k.item;
    m_marken.clear();
    // One chart for every redraw while the kind keeps it polar or not.
    QChart* alt = chart();
    diagrammintern::Aufbau a = diagrammintern::aufbauen(m_modell, alt);
    m_marken = std::move(a.marken);
    for (diagrammintern::Marke& k : m_marken) {
        k.item = new QGraphicsSimpleTextItem(k.text, a.chart);
        QFont f = a.chart->font();
        if (k.groesse > 0) f.setPointSizeF(k.groesse);
        k.item->setFont(f);
        // Lifts the labels above the series, which would otherwise cover them.
        k.item->setZValue(100);
    }
    // aufbauen may return the old chart or a new one. setChart hands the replaced chart back to
    // the caller, so it is deleted here, and only after the view has let go of it.
    if (a.chart != alt) {
        setChart(a.chart);
        delete alt;
    }
    // Connected once per chart. With a further connection at each redraw of the same chart, one
    // change of the plot area would place the labels several times over.
    if (a.chart != m_angeschlossen) {
        connect(a.chart, &QChart::plotAreaChanged, this, [this] { markenSetzen(); });
        m_angeschlossen = a.chart;
    }
    // The order matters: the size fixes the layout, the layout the room for the axis texts, and
    // the labels can be placed only when the plot area is final.
    a.chart->resize(viewport()->size());
    a.chart->layout()->activate();
    diagrammintern::beschriftungenEinpassen(a.chart);
    markenSetzen();
    m_veraltet = false;
    ++m_neuzeichnungen;
}

void Diagramm::markenSetzen() { diagrammintern::markenPlatzieren(chart(), m_marken); }

QStringList Diagramm::Wertbeschriftungstexte() const {
    QStringList texte;
    // Labels of a pie that have no slice are left out.
    for (const diagrammintern::Marke& k : m_marken)
        if (!k.torte || k.stueck) texte << k.text;
    return texte;
}

void Diagramm::resizeEvent(QResizeEvent* e) {
    // The base class fits the chart to the new size first; the axis texts and labels are then
    // adjusted to it.
    QChartView::resizeEvent(e);
    diagrammintern::beschriftungenEinpassen(chart());
    markenSetzen();
}

void Diagramm::showEvent(QShowEvent* e) {
    jetztZeichnen();
    QChartView::showEvent(e);
}

QImage Diagramm::Bild() {
    jetztZeichnen();
    const QSize groesse = size();
    // At least two pixels per point, for print: a control of 400 by 300 gives 800 by 600 pixels,
    // or 1200 by 900 at a screen ratio of 3. With the ratio set on the image, the painting below
    // still uses the control's own coordinates.
    const qreal faktor = std::max<qreal>(2.0, devicePixelRatioF());
    QImage bild(groesse * faktor, QImage::Format_ARGB32_Premultiplied);
    bild.setDevicePixelRatio(faktor);
    bild.fill(Qt::white);
    // An image without area cannot be painted on, so it is returned before a painter is opened.
    if (groesse.isEmpty()) return bild;
    // A hidden chart (a window prints all of them) has not been laid out at its size yet.
    QChart* c = chart();
    if (c->size() != QSizeF(groesse)) {
        scene()->setSceneRect(QRectF(QPointF(), QSizeF(groesse)));
        c->resize(groesse);
        c->layout()->activate();
        diagrammintern::beschriftungenEinpassen(c);
        markenSetzen();
    }
    QPainter maler(&bild);
    // At twice the resolution bars need no smoothing, and without it a
    // full-screen chart of many bars is drawn in half the time.
    const Darstellung art = darstellung();
    const bool eckig = art == Darstellung::Balken || art == Darstellung::Querbalken ||
                       art == Darstellung::Gantt || art == Darstellung::HochTief;
    maler.setRenderHint(QPainter::Antialiasing, !eckig);
    maler.setRenderHint(QPainter::TextAntialiasing);
    scene()->render(&maler, QRectF(QPointF(), QSizeF(groesse)), c->geometry());
    return bild;
}

}  // namespace ui
