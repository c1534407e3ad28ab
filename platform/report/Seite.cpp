/*
 * Draws a page's list of commands on a painter and measures text for the layout that produces such
 * pages. Measuring works against a one-pixel image set to 1200 dpi, while drawing takes the
 * resolution of the painter's device; both convert from and to millimetres. The two sides share
 * the font, flag and HTML setup, so a change there affects measured heights as well as the drawn
 * result. Font metrics are cached in static variables without a lock.
 */
#include "platform/report/Seite.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <map>
#include <tuple>

namespace report {

namespace {

constexpr int Messaufloesung = 1200;  // dpi, as the PDF writer draws
constexpr double MmProPunkt = 25.4 / 72.0;

// HTML paragraphs draw what they hold and load nothing: no files, no
// network, no images from outside.
class SichererText : public QTextDocument {
public:
    QVariant loadResource(int art, const QUrl&) override {
        if (art == QTextDocument::ImageResource) {  // an empty spot, not Qt's "missing" sign
            QImage leer(1, 1, QImage::Format_ARGB32);
            leer.fill(Qt::transparent);
            return leer;
        }
        return {};
    }
};

// Only its resolution matters; nothing is painted on it. 1200 dpi is 47244 dots per metre after
// rounding.
QImage& messbild() {
    static QImage bild = [] {
        QImage b(1, 1, QImage::Format_RGB32);
        b.setDotsPerMeterX(int(Messaufloesung / 0.0254 + 0.5));
        b.setDotsPerMeterY(int(Messaufloesung / 0.0254 + 0.5));
        return b;
    }();
    return bild;
}

int textFlags(Ausrichtung a, bool umbruch) {
    int f = umbruch ? Qt::TextWordWrap : Qt::TextSingleLine;
    switch (a) {
    case Ausrichtung::Links: f |= Qt::AlignLeft; break;
    case Ausrichtung::Zentriert: f |= Qt::AlignHCenter; break;
    case Ausrichtung::Rechts: f |= Qt::AlignRight; break;
    case Ausrichtung::Block: f |= Qt::AlignJustify; break;
    }
    return f | Qt::AlignTop;
}

// The metrics object is kept for measuring wrapped text. It sits behind a pointer because
// QFontMetricsF has no default constructor.
struct Metrik {
    double hoehe, abstand;  // mm
    std::unique_ptr<QFontMetricsF> fm;
};

Metrik& metrik(const Schrift& s) {
    // Lines of a table mostly repeat one font: ask the map only on a change.
    static Schrift letzteSchrift;
    // Points into the cache below. That is sound because a std::map does not move its entries and
    // nothing is erased from it.
    static Metrik* letzte = nullptr;
    if (letzte && s == letzteSchrift) return *letzte;
    using Schluessel = std::tuple<QString, double, bool, bool, bool>;
    static std::map<Schluessel, Metrik> cache;
    const Schluessel k{s.name, s.groesse, s.fett, s.kursiv, s.unterstrichen};
    auto it = cache.find(k);
    // Must change together with letzte, which both returns below set; otherwise the shortcut above
    // would hand out the metrics of another font.
    letzteSchrift = s;
    if (it != cache.end()) return *(letzte = &it->second);
    Metrik m;
    m.fm = std::make_unique<QFontMetricsF>(SchriftAlsFont(s), &messbild());
    const double f = 25.4 / Messaufloesung;
    m.hoehe = m.fm->height() * f;
    // Line spacing is at least 1.2 times the font size: 10 pt gives 4.23 mm, unless the font
    // itself asks for more.
    m.abstand = std::max(m.fm->lineSpacing() * f, s.groesse * MmProPunkt * 1.2);
    return *(letzte = &cache.emplace(k, std::move(m)).first->second);
}

// The width is in pixels of the given device, so that device must be set on the layout too, or
// fonts and width would be on different scales. The margin is zeroed because Qt adds one by
// default, which would enlarge the measured height.
void htmlVorbereiten(SichererText& doc, const QString& html, const Schrift& s, double breitePx, QPaintDevice* geraet) {
    doc.documentLayout()->setPaintDevice(geraet);
    doc.setDefaultFont(SchriftAlsFont(s));
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(breitePx);
}

}  // namespace

QFont SchriftAlsFont(const Schrift& s) {
    QFont f(s.name);
    f.setPointSizeF(s.groesse);
    f.setBold(s.fett);
    f.setItalic(s.kursiv);
    f.setUnderline(s.unterstrichen);
    f.setStyleStrategy(QFont::PreferOutline);
    // Hinting fits glyphs to the pixel grid and so changes widths with the resolution; without it,
    // lines measured at 1200 dpi break much the same on other devices.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double Textmass::zeilenhoehe(const Schrift& s, bool exakt) {
    const Metrik& m = metrik(s);
    return exakt ? m.hoehe : m.abstand;
}

double Textmass::hoehe(const QString& text, const Schrift& s, double breite, bool umbruch, bool exakt) {
    const Metrik& m = metrik(s);
    const double zeile = exakt ? m.hoehe : m.abstand;
    // Without wrapping only the line feeds count: "a\nb" is two lines, and an empty text still
    // takes one.
    if (!umbruch || text.isEmpty()) {
        const qsizetype umbrueche = text.count(u'\n');
        return zeile * double(umbrueche + 1);
    }
    const double f = Messaufloesung / 25.4;
    // The huge height leaves the text free to grow downwards; only the width limits it.
    const QRectF r = m.fm->boundingRect(QRectF(0, 0, breite * f, 1e9), textFlags(Ausrichtung::Links, true), text);
    // Recovers the number of lines from Qt's height, rounding to the nearest: 598 px at a spacing
    // of 200 px is 3 lines. The count is then multiplied by our own line height, so the 1.2 rule
    // and exakt apply to wrapped text as well.
    const int zeilen = std::max(1, int(r.height() / m.fm->lineSpacing() + 0.5));
    return zeile * zeilen;
}

double Textmass::htmlHoehe(const QString& html, const Schrift& s, double breite) {
    SichererText doc;
    const double f = Messaufloesung / 25.4;
    htmlVorbereiten(doc, html, s, breite * f, &messbild());
    return doc.size().height() / f;
}

void SeiteZeichnen(QPainter& p, const Seite& s) {
    QPaintDevice* geraet = p.device();
    // Pixels per millimetre, taken separately for each direction because a device may have
    // different resolutions across and down.
    const double f = geraet ? geraet->logicalDpiX() / 25.4 : Messaufloesung / 25.4;
    const double fy = geraet ? geraet->logicalDpiY() / 25.4 : f;
    auto px = [&](const QRectF& r) { return QRectF(r.x() * f, r.y() * fy, r.width() * f, r.height() * fy); };
    for (const Zeichenbefehl& b : s.befehle) {
        const QRectF r = px(b.lage);
        switch (b.art) {
        case Zeichenbefehl::Art::Text:
            p.setFont(SchriftAlsFont(b.schrift));
            p.setPen(b.farbe);
            p.drawText(r, textFlags(b.ausrichtung, b.umbruch), b.text);
            break;
        case Zeichenbefehl::Art::Html: {
            SichererText doc;
            htmlVorbereiten(doc, b.text, b.schrift, r.width(), geraet);
            // The shift and the clip belong to this paragraph only; without save and restore they
            // would carry over to the commands after it.
            p.save();
            p.translate(r.topLeft());
            p.setClipRect(QRectF(0, 0, r.width(), r.height()));
            doc.drawContents(&p, QRectF(0, 0, r.width(), r.height()));
            p.restore();
            break;
        }
        case Zeichenbefehl::Art::Linie:
            // At least one pixel wide, so a 0.1 mm line, 0.38 px at 96 dpi, still shows.
            p.setPen(QPen(b.farbe, std::max(b.staerke * f, 1.0)));
            // The line runs along the diagonal of its box, so a horizontal rule is a box of height
            // 0.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Zeichenbefehl::Art::Rechteck:
            // The fill comes first so that the frame lies on top of it.
            if (b.fuellung.isValid()) p.fillRect(r, b.fuellung);
            // A thickness of 0 means no frame. The test is needed because Qt draws a pen of width
            // 0 as a one-pixel line.
            if (b.staerke > 0) {
                p.setPen(QPen(b.farbe, b.staerke * f));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        case Zeichenbefehl::Art::Bild: {
            if (!b.bild || b.bild->isNull()) break;
            QRectF ziel = r;
            if (b.seitenverhaeltnis) {
                // The image is fitted into the box and stays at its top left corner: 200 by 100
                // pixels in a square of side 60 become 60 by 30.
                const QSizeF g = QSizeF(b.bild->size()).scaled(r.size(), Qt::KeepAspectRatio);
                ziel = QRectF(r.topLeft(), g);
            }
            p.drawImage(ziel, *b.bild);
            break;
        }
        case Zeichenbefehl::Art::Inhalt: break;
        }
    }
}

}  // namespace report
