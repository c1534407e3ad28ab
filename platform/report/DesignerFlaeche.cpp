/*
 * Paints a report page with its objects and turns mouse drags and arrow keys into changes of the
 * objects' rectangles. The project holds millimetres; a pixel position is Rand plus millimetres
 * times the scale, in painting as in hit tests. A drag is one open change of the Entwurf: the
 * press notes the start rectangles and calls beginnen, moves write into laufend() and report with
 * zwischenstand, and the release calls abschliessen. The arrow keys make their change in a single
 * aendern call. Signals of the Entwurf lead to resizing and repainting.
 */
#include "platform/report/DesignerFlaeche.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/report/Designer.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/Seite.h"

namespace report {

namespace {

constexpr double Rand = 12;    // pixels around the page
constexpr double Griff = 7;    // size handle, pixels
constexpr double MinGroesse = 1;  // mm

Qt::Alignment ausrichtung(Ausrichtung a) {
    switch (a) {
    case Ausrichtung::Zentriert: return Qt::AlignHCenter;
    case Ausrichtung::Rechts: return Qt::AlignRight;
    case Ausrichtung::Block: return Qt::AlignJustify;
    case Ausrichtung::Links: break;
    }
    return Qt::AlignLeft;
}

QFont schrift(const Schrift& s, double pixelProMm) {
    QFont f = SchriftAlsFont(s);
    // Points as millimetres on the page, then pixels.
    f.setPixelSize(std::max(1, int(std::lround(s.groesse * 25.4 / 72.0 * pixelProMm))));
    return f;
}

struct Maler {
    QPainter& p;
    double m;  // pixels per mm
    QRectF r(const Rechteck& l) const { return QRectF(Rand + l.x * m, Rand + l.y * m, l.breite * m, l.hoehe * m); }

    void text(const QRectF& box, const QString& t, const Schrift& s, Ausrichtung a, bool umbruch) {
        p.setFont(schrift(s, m));
        p.drawText(box, int(ausrichtung(a) | Qt::AlignTop | (umbruch ? Qt::TextWordWrap : 0)), t);
    }

    // Lays the rows out from the top of the box, with heights estimated from the fonts, and shows
    // the formula texts themselves instead of values. The caller must have checked that o.tabelle
    // is set.
    void tabelle(const Objekt& o, const QRectF& box) {
        const Tabelle& t = *o.tabelle;
        p.save();
        p.setClipRect(box.adjusted(-1, -1, 1, 1));
        double y = box.top();
        const QPen rahmen(QColor(150, 150, 150), 0, Qt::DotLine);
        for (const Zeilenort& ort : AlleZeilen(t)) {
            const Tabellenzeile& z = (*Zeilen(t, ort.bereich, ort.gruppe))[size_t(ort.zeile)];
            double h = z.mindesthoehe;
            // The tallest cell font can raise the row above its minimum height; a row with neither
            // gets 4.5 mm, so that it still shows.
            for (const Zelle& c : z.zellen) h = std::max(h, Textmass::zeilenhoehe(c.schrift, false));
            if (h <= 0) h = 4.5;
            const double hp = h * m;
            if (z.hintergrund.isValid()) p.fillRect(QRectF(box.left(), y, box.width(), hp), z.hintergrund);
            double x = box.left();
            size_t spalte = 0;
            for (const Zelle& c : z.zellen) {
                double b = 0;
                // A cell takes the next c.spalten column widths: with columns of 20, 30 and 40 mm,
                // cells spanning 2 and 1 become 50 and 40 mm wide. Once the columns run out, the
                // remaining cells get width 0.
                for (int k = 0; k < c.spalten && spalte < t.spalten.size(); ++k) b += t.spalten[spalte++];
                const QRectF zelle(x, y, b * m, hp);
                p.setPen(rahmen);
                p.drawRect(zelle);
                p.setPen(ort.bereich == Zeilenort::Daten ? QColor(0, 0, 140) : Qt::black);
                text(zelle.adjusted(1, 0, -1, 0), c.formel.text, c.schrift, c.ausrichtung, c.umbruch);
                x += b * m;
            }
            p.setPen(QPen(Qt::black, std::max(1.0, 0.2 * m)));
            if (z.linieOben) p.drawLine(QPointF(box.left(), y), QPointF(x, y));
            if (z.linieUnten) p.drawLine(QPointF(box.left(), y + hp), QPointF(x, y + hp));
            y += hp;
            if (y > box.bottom()) break;
        }
        // Column bounds across the whole object.
        p.setPen(QPen(QColor(120, 160, 220), 0, Qt::DashLine));
        double x = box.left();
        for (double b : t.spalten) {
            x += b * m;
            p.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
        }
        p.restore();
    }

    void objekt(const Objekt& o) {
        const QRectF box = r(o.lage);
        switch (o.art) {
        case Objektart::Text: {
            p.setPen(QPen(QColor(170, 170, 170), 0, Qt::DotLine));
            p.drawRect(box);
            p.save();
            p.setClipRect(box);
            double y = box.top();
            for (const Absatz& a : o.absaetze) {
                const double h = Textmass::zeilenhoehe(a.schrift, false) * m;
                p.setPen(Qt::black);
                // Wrapping stays off here whatever a.umbruch says: y moves down by one line per
                // paragraph, and a wrapped text would run into the next.
                text(QRectF(box.left(), y, box.width(), box.bottom() - y), a.formel.text, a.schrift, a.ausrichtung, false);
                y += h;
            }
            p.restore();
            break;
        }
        case Objektart::Linie:
            p.setPen(QPen(o.farbe, std::max(1.0, o.staerke * m)));
            // The longer side decides the direction: 0 by 50 mm is drawn down the left edge, 50 by
            // 0 along the top. Equal sides count as horizontal.
            if (o.lage.hoehe > o.lage.breite) p.drawLine(box.topLeft(), QPointF(box.left(), box.bottom()));
            else p.drawLine(box.topLeft(), QPointF(box.right(), box.top()));
            break;
        case Objektart::Rechteck:
            p.setPen(o.staerke > 0 ? QPen(o.farbe, std::max(1.0, o.staerke * m)) : QPen(Qt::NoPen));
            p.setBrush(o.fuellung.isValid() ? QBrush(o.fuellung) : QBrush(Qt::NoBrush));
            p.drawRect(box);
            p.setBrush(Qt::NoBrush);
            break;
        case Objektart::Bild:
            if (!o.bild.isNull()) {
                QRectF ziel = box;
                if (o.seitenverhaeltnis) {
                    const QSizeF s = QSizeF(o.bild.size()).scaled(box.size(), Qt::KeepAspectRatio);
                    ziel = QRectF(box.topLeft(), s);
                }
                p.drawImage(ziel, o.bild);
            } else {
                p.setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
                p.drawRect(box);
                p.drawLine(box.topLeft(), box.bottomRight());
                p.drawLine(box.bottomLeft(), box.topRight());
                Schrift s;
                s.groesse = 8;
                text(box.adjusted(2, 2, -2, -2), o.bildformel.text.isEmpty() ? QStringLiteral("Bild") : o.bildformel.text, s,
                     Ausrichtung::Links, true);
            }
            break;
        case Objektart::Tabelle:
            if (o.tabelle) tabelle(o, box);
            p.setPen(QPen(QColor(90, 130, 200), 0, Qt::SolidLine));
            p.drawRect(box);
            break;
        }
    }
};

}  // namespace

// The stored measures are those of upright paper; quer swaps them here, so 210 by 297 becomes 297
// by 210 while the project's numbers stay as they are.
QSizeF Entwurfsflaeche::seitengroesse(const Projekt& p) {
    return p.seite.quer ? QSizeF(p.seite.hoehe, p.seite.breite) : QSizeF(p.seite.breite, p.seite.hoehe);
}

// Paints from back to front: shadow, sheet, margins, label cells, objects, then the selection
// above them. marken runs parallel to projekt.objekte, and objects beyond its end count as
// unmarked; auswahl holds indices into the same vector. Either may be null.
void Entwurfsflaeche::seiteMalen(QPainter& p, const Projekt& projekt, double m, const std::vector<uint8_t>* marken,
                                 const std::vector<int>* auswahl) {
    const QSizeF s = seitengroesse(projekt);
    const QRectF blatt(Rand, Rand, s.width() * m, s.height() * m);
    p.fillRect(blatt.translated(3, 3), QColor(160, 160, 160));
    p.fillRect(blatt, Qt::white);
    p.setPen(QPen(QColor(200, 200, 230), 0, Qt::DashLine));
    const Seitenformat& f = projekt.seite;
    p.drawRect(QRectF(Rand + f.links * m, Rand + f.oben * m, (s.width() - f.links - f.rechts) * m,
                      (s.height() - f.oben - f.unten) * m));
    Maler maler{p, m};
    if (projekt.art == Projektart::Etikett) {
        const Etikettenbogen& b = projekt.bogen;
        p.setPen(QPen(QColor(210, 210, 210), 0, Qt::DotLine));
        // Column sp starts at links + sp * (breite + abstandX): a start of 5 mm, labels 70 wide
        // and 2 apart put the third column at 149 mm. The limit of 100 each way bounds the
        // painting work whatever the project says.
        for (int z = 0; z < b.zeilen && z < 100; ++z)
            for (int sp = 0; sp < b.spalten && sp < 100; ++sp)
                p.drawRect(maler.r({b.links + sp * (b.breite + b.abstandX), b.oben + z * (b.hoehe + b.abstandY), b.breite, b.hoehe}));
    }
    // Later objects cover earlier ones. objektBei searches from the end for the same reason, so
    // both orders must stay in step.
    for (size_t i = 0; i < projekt.objekte.size(); ++i) {
        const Objekt& o = projekt.objekte[i];
        maler.objekt(o);
        if (marken && i < marken->size() && (*marken)[i]) {
            p.setPen(QPen(Qt::red, 2));
            p.drawRect(maler.r(o.lage).adjusted(-2, -2, 2, 2));
        }
    }
    if (!auswahl) return;
    for (int i : *auswahl) {
        if (i < 0 || size_t(i) >= projekt.objekte.size()) continue;
        const QRectF r = maler.r(projekt.objekte[size_t(i)].lage);
        p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(QRectF(r.right() - Griff / 2, r.bottom() - Griff / 2, Griff, Griff), QColor(0, 90, 220));
    }
}

Entwurfsflaeche::Entwurfsflaeche(Entwurf& e, QWidget* eltern)
    : QWidget(eltern), m_entwurf(e), m_massstab(96.0 / 25.4) {
    setObjectName(QStringLiteral("Entwurfsflaeche"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    connect(&m_entwurf, &Entwurf::veraendert, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    connect(&m_entwurf, &Entwurf::auswahlGeaendert, this, qOverload<>(&QWidget::update));
    resize(sizeHint());
}

void Entwurfsflaeche::massstabSetzen(double pixelProMm) {
    m_massstab = std::clamp(pixelProMm, 0.5, 20.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

void Entwurfsflaeche::markenSetzen(std::vector<uint8_t> fehlerhaft) {
    m_marken = std::move(fehlerhaft);
    update();
}

QSize Entwurfsflaeche::sizeHint() const {
    const QSizeF s = seitengroesse(m_entwurf.projekt());
    return QSize(int(std::ceil(s.width() * m_massstab + 2 * Rand + 4)), int(std::ceil(s.height() * m_massstab + 2 * Rand + 4)));
}

QRectF Entwurfsflaeche::objektRechteck(int i) const {
    const auto& o = m_entwurf.projekt().objekte;
    if (i < 0 || size_t(i) >= o.size()) return {};
    const Rechteck& l = o[size_t(i)].lage;
    return QRectF(Rand + l.x * m_massstab, Rand + l.y * m_massstab, l.breite * m_massstab, l.hoehe * m_massstab);
}

QPointF Entwurfsflaeche::punkt(double x, double y) const { return QPointF(Rand + x * m_massstab, Rand + y * m_massstab); }

// The 3 pixels around the box make an object without height or width, such as a line, possible to
// hit.
int Entwurfsflaeche::objektBei(QPointF pixel) const {
    const auto& o = m_entwurf.projekt().objekte;
    for (size_t i = o.size(); i-- > 0;)
        if (objektRechteck(int(i)).adjusted(-3, -3, 3, 3).contains(pixel)) return int(i);
    return -1;
}

// Rounds to the nearest grid step: with a step of 5, 12.4 becomes 10 and 12.6 becomes 15.
// rasterSetzen keeps m_raster above zero, which the division needs.
double Entwurfsflaeche::einrasten(double mm) const { return std::round(mm / m_raster) * m_raster; }

bool Entwurfsflaeche::aufGriff(QPointF pixel) const {
    const int i = m_entwurf.erstes();
    if (i < 0) return false;
    const QRectF r = objektRechteck(i);
    return QRectF(r.right() - Griff, r.bottom() - Griff, 2 * Griff, 2 * Griff).contains(pixel);
}

void Entwurfsflaeche::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The grid every 10 mm, lightly.
    const QSizeF s = seitengroesse(m_entwurf.projekt());
    seiteMalen(p, m_entwurf.projekt(), m_massstab, &m_marken, &m_entwurf.auswahl());
    p.setPen(QPen(QColor(235, 235, 245), 0));
    for (double x = 10; x < s.width(); x += 10) p.drawLine(punkt(x, 0), punkt(x, 2));
    for (double y = 10; y < s.height(); y += 10) p.drawLine(punkt(0, y), punkt(2, y));
}

// Chooses what the following moves do. A hit on the handle starts sizing, a hit on an object
// starts moving the selection. A click on the empty page clears the selection and a click with
// Ctrl adds or removes the object; both return before a change is opened.
void Entwurfsflaeche::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    const QPointF pos = e->position();
    m_start = pos;
    m_bewegt = false;
    // Tested before the objects, as the handle reaches beyond its own object and may lie over
    // another one.
    if (aufGriff(pos)) {
        m_ziehen = Ziehen::Groesse;
    } else {
        const int i = objektBei(pos);
        std::vector<int> a = m_entwurf.auswahl();
        if (i < 0) {
            m_entwurf.auswaehlen({});
            m_ziehen = Ziehen::Nichts;
            return;
        }
        const bool drin = std::find(a.begin(), a.end(), i) != a.end();
        if (e->modifiers() & Qt::ControlModifier) {
            if (drin) a.erase(std::find(a.begin(), a.end(), i));
            else a.push_back(i);
            m_entwurf.auswaehlen(a);
            m_ziehen = Ziehen::Nichts;
            return;
        }
        if (!drin) m_entwurf.auswaehlen({i});
        else if (a.front() != i) {
            // The pressed object moves to the front of the selection, because mouseMoveEvent sizes
            // the entry at index 0.
            a.erase(std::find(a.begin(), a.end(), i));
            a.insert(a.begin(), i);
            m_entwurf.auswaehlen(a);
        }
        m_ziehen = Ziehen::Verschieben;
    }
    // m_lagen[k] belongs to auswahl()[k]. It is filled once the selection has its final order,
    // else a move would mix up the objects' start positions.
    m_lagen.clear();
    for (int i : m_entwurf.auswahl()) m_lagen.push_back(m_entwurf.projekt().objekte[size_t(i)].lage);
    m_entwurf.beginnen();
}

void Entwurfsflaeche::mouseMoveEvent(QMouseEvent* e) {
    if (m_ziehen == Ziehen::Nichts || !m_entwurf.laeuft()) {
        setCursor(aufGriff(e->position()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    // The distance counts from the press and is added to the rectangles noted there. Adding small
    // steps to the current values would lose them to the grid: 0.3 mm on a 1 mm grid rounds back
    // to the old place.
    const QPointF d = (e->position() - m_start) / m_massstab;
    // Less than 2 pixels still counts as a click. Once m_bewegt is set small distances count too,
    // so an object can be dragged back to its start.
    if (!m_bewegt && (e->position() - m_start).manhattanLength() < 2) return;
    m_bewegt = true;
    Projekt& p = m_entwurf.laufend();
    const std::vector<int>& a = m_entwurf.auswahl();
    for (size_t k = 0; k < a.size() && k < m_lagen.size(); ++k) {
        Rechteck& l = p.objekte[size_t(a[k])].lage;
        const Rechteck& vor = m_lagen[k];
        if (m_ziehen == Ziehen::Verschieben) {
            // The position is snapped, not the distance: 3.4 moved by 1 on a 1 mm grid lands on 4.
            l.x = std::clamp(einrasten(vor.x + d.x()), 0.0, MaxLaenge);
            l.y = std::clamp(einrasten(vor.y + d.y()), 0.0, MaxLaenge);
        } else if (k == 0) {
            // Only the first selected object is sized. It keeps at least 1 mm each way, except for
            // a line, whose sides may shrink to 0.
            l.breite = std::clamp(einrasten(vor.breite + d.x()), p.objekte[size_t(a[k])].art == Objektart::Linie ? 0.0 : MinGroesse, MaxLaenge);
            l.hoehe = std::clamp(einrasten(vor.hoehe + d.y()), p.objekte[size_t(a[k])].art == Objektart::Linie ? 0.0 : MinGroesse, MaxLaenge);
        }
    }
    m_entwurf.zwischenstand();
}

void Entwurfsflaeche::mouseReleaseEvent(QMouseEvent*) {
    if (m_entwurf.laeuft()) m_entwurf.abschliessen();
    m_ziehen = Ziehen::Nichts;
}

// Moves the selection by one grid step, or sizes it with Shift, here for every selected object and
// not just the first. Other keys are ignored so that they go on to the parent widget.
void Entwurfsflaeche::keyPressEvent(QKeyEvent* e) {
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -m_raster; break;
    case Qt::Key_Right: dx = m_raster; break;
    case Qt::Key_Up: dy = -m_raster; break;
    case Qt::Key_Down: dy = m_raster; break;
    default: e->ignore(); return;
    }
    if (m_entwurf.auswahl().empty()) return;
    const bool groesse = e->modifiers() & Qt::ShiftModifier;
    const std::vector<int> a = m_entwurf.auswahl();
    m_entwurf.aendern([&](Projekt& p) {
        bool anders = false;
        for (int i : a) {
            Rechteck& l = p.objekte[size_t(i)].lage;
            const Rechteck vor = l;
            const double min = p.objekte[size_t(i)].art == Objektart::Linie ? 0.0 : MinGroesse;
            if (groesse) {
                // Steps are added without snapping, so 3.4 becomes 4.4 and an object off the grid
                // keeps its offset.
                l.breite = std::clamp(l.breite + dx, min, MaxLaenge);
                l.hoehe = std::clamp(l.hoehe + dy, min, MaxLaenge);
            } else {
                l.x = std::clamp(l.x + dx, 0.0, MaxLaenge);
                l.y = std::clamp(l.y + dy, 0.0, MaxLaenge);
            }
            anders |= !(vor == l);
        }
        return anders;
    });
}

}  // namespace report
