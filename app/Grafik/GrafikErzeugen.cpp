// Draws the program's icon set: one picture per icon name, as "<name>16.ico"
// and "<name>32.ico". All icons share one look: a rounded tile in the
// colour of their group and a white symbol drawn on a 32-unit grid, so the
// set stays consistent when icons are added.
//
// Usage: GrafikErzeugen <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

using Zeichnung = std::function<void(QPainter&)>;

// One entry of the icon table. The name is UTF-8 and carries neither size nor extension, since
// main adds "16.ico" and "32.ico". zeichnen paints over the finished tile in 32-unit coordinates
// whatever the output size. The field order is the order of the braces in Symbole.
struct Symbol {
    const char* name;
    QColor farbe;
    Zeichnung zeichnen;
};

// Base colours of the groups. malen derives the gradient and the border from them, so changing one
// value recolours its whole group. They have to stand above Symbole, which copies them.
const QColor Buchen(0x2e, 0x6d, 0xb4);
const QColor Stamm(0x3a, 0x8a, 0x4f);
const QColor Auswerten(0xc2, 0x6a, 0x1b);
const QColor Optionen(0x5f, 0x5f, 0x6f);
const QColor Rodezuz(0x8a, 0x3f, 0x98);
const QColor Hilfe(0x1f, 0x8f, 0x9b);
const QColor Warnung(0xb0, 0x2e, 0x2e);

// The width is in grid units and shrinks with the painter's scale: 2.4 gives 2.4 pixels in the 32
// icon but 1.2 in the 16 one. Round caps reach half the width beyond the end points, which matters
// close to the tile's edge.
QPen stift(qreal breite = 2.4) {
    return QPen(Qt::white, breite, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Clears the brush, because malen leaves the tile's gradient set and the rectangle would be filled
// with it. What lies behind the sheet therefore stays visible.
void seite(QPainter& p, QRectF r = QRectF(9, 6, 14, 20)) {
    p.setPen(stift(2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// x and y are the left end of the first line, and the others follow downwards. With x 12, y 11,
// breite 8 and anzahl 3 the lines run from 12 to 20 at y 11, 15 and 19, inside the default sheet.
void zeilen(QPainter& p, qreal x, qreal y, qreal breite, int anzahl, qreal abstand = 4) {
    p.setPen(stift(1.8));
    for (int i = 0; i < anzahl; ++i) p.drawLine(QPointF(x, y + i * abstand), QPointF(x + breite, y + i * abstand));
}

// The size is set in pixels, not points, so it follows the grid and the painter's scale and not
// the screen resolution. Fractions are cut off by the int conversion.
void text(QPainter& p, const QString& t, qreal groesse, QRectF r = QRectF(4, 4, 24, 24)) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(groesse));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, t);
}

// cx, cy lies between head and shoulders, and s scales every distance from it. At 16, 15 with s 1
// the head spans y 6 to 14 and the shoulders x 8 to 24, ending at y 24.
void person(QPainter& p, qreal cx, qreal cy, qreal s = 1) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx, cy - 5 * s), 4 * s, 4 * s);
    QPainterPath k;
    k.moveTo(cx - 8 * s, cy + 9 * s);
    // Both control points lie at cy, but the curve rises only three quarters of the way to them:
    // its top is at cy + 2.25 * s, which leaves a gap below the head, whose lower edge is cy - s.
    k.cubicTo(cx - 8 * s, cy, cx + 8 * s, cy, cx + 8 * s, cy + 9 * s);
    k.closeSubpath();
    p.drawPath(k);
}

// The spine at x 12 leaves the area from 12 to 24 for the lines, arrow or sign that the entries
// add to the book.
void buch(QPainter& p) {
    p.setPen(stift(2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 6, 16, 20), 2, 2);
    p.drawLine(QPointF(12, 6), QPointF(12, 26));
}

// Each bar's y and height add up to 25, the common base line; a bar made taller needs its y
// lowered by the same amount.
void balken(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 17, 4, 8));
    p.drawRect(QRectF(14, 11, 4, 14));
    p.drawRect(QRectF(21, 7, 4, 18));
}

// Draws the shaft and then two barbs from the tip, each 5 units back and 4 to the side. From (16,
// 24) to (16, 15) the direction e is (0, -1) and the normal n is (1, 0), so the barbs end at (20,
// 20) and (12, 20). The two points must differ, because their distance is the divisor.
void pfeil(QPainter& p, QPointF von, QPointF nach) {
    p.setPen(stift(2.6));
    p.drawLine(von, nach);
    const QPointF d = nach - von;
    const qreal l = std::hypot(d.x(), d.y());
    const QPointF e(d.x() / l, d.y() / l);
    const QPointF n(-e.y(), e.x());
    p.drawLine(nach, nach - e * 5 + n * 4);
    p.drawLine(nach, nach - e * 5 - n * 4);
}

// The upper rectangle ends at y 13, so the arrows of Sichern and Rücksichern, between y 14 and 24,
// fit below it.
void diskette(QPainter& p) {
    p.setPen(stift(2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(7, 7, 18, 18), 2, 2);
    p.drawRect(QRectF(11, 7, 10, 6));
}

// Leaves the brush white, and ListeVorlagen relies on that for its small filled square.
void liste(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(8.5, 9 + i * 5), 1.6, 1.6);
    // Start 9 and spacing 5 must match the dots above, so that dots and lines share y 9, 14, 19
    // and 24.
    zeilen(p, 12, 9, 13, 4, 5);
}

// The fill is white at 60 of 255, so a window stays see-through and the ones behind it can still
// be made out.
void fenster(QPainter& p, QRectF r) {
    p.setPen(stift(1.8));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRect(r);
    p.drawLine(r.topLeft() + QPointF(0, 3), r.topRight() + QPointF(0, 3));
}

// Joins eight teeth and a disc into one shape, then punches the hub out of it.
void zahnrad(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath z;
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        // Qt applies the last call first: the tooth is turned around the origin and then moved to
        // the centre. Swapping the calls would swing it around the icon's corner.
        t.translate(16, 16);
        t.rotate(i * 45);
        z.addPolygon(t.map(QPolygonF(QRectF(-2.5, -11, 5, 6))));
    }
    // The teeth reach from 5 to 11 units from the centre and the disc to 8, so they overlap it by
    // 3 and stand out by 3.
    z.addEllipse(QPointF(16, 16), 8, 8);
    // The default odd-even rule would turn the overlaps of teeth and disc into holes. The rule has
    // to be set before simplified, which merges the outlines according to it.
    z.setFillRule(Qt::WindingFill);
    p.drawPath(z.simplified());
    p.setBrush(QColor(0, 0, 0, 0));
    // Clear erases the tile as well as the wheel, so the hub becomes transparent instead of
    // showing the group's colour.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(16, 16), 3.2, 3.2);
    // Without this, anything drawn later with the same painter would erase too.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// main writes the files of each entry, so a name must occur once or the later picture replaces the
// earlier. An entry starts with the tile's border pen and gradient brush, and afterwards has
// whatever the last helper left, so it must set its own before drawing a closed shape. "Abbruch"
// and "Saldoform" are also looked up by name through OhneGroesse.
const Symbol Symbole[] = {
    {"BuchenMaske", Buchen, [](QPainter& p) { seite(p); zeilen(p, 12, 11, 8, 3); pfeil(p, {20, 25}, {26, 19}); }},
    {"BuchenTabelle", Buchen, [](QPainter& p) {
         p.setPen(stift(1.8));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(6, 8, 20, 16));
         for (int i = 1; i < 4; ++i) p.drawLine(QPointF(6, 8 + i * 4), QPointF(26, 8 + i * 4));
         p.drawLine(QPointF(13, 8), QPointF(13, 24));
     }},
    {"Dauerbuchungen", Buchen, [](QPainter& p) {
         p.setPen(stift(2.4));
         p.setBrush(Qt::NoBrush);
         // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
         // This arc runs from 30 to 310 degrees and leaves a gap of 80 at the right for the arrow
         // head.
         p.drawArc(QRectF(7, 7, 18, 18), 30 * 16, 280 * 16);
         pfeil(p, {23, 9}, {24.5, 13.5});
     }},
    {"Hochzählautomatik", Buchen, [](QPainter& p) { text(p, QStringLiteral("123"), 10, QRectF(3, 14, 26, 12)); pfeil(p, {16, 13}, {16, 5}); }},
    {"Import", Buchen, [](QPainter& p) {
         p.setPen(stift(2));
         // A polyline is neither closed nor filled, so the top stays open for the arrow.
         p.drawPolyline(QPolygonF({QPointF(7, 18), QPointF(7, 25), QPointF(25, 25), QPointF(25, 18)}));
         pfeil(p, {16, 6}, {16, 20});
     }},
    {"Prüfen", Buchen, [](QPainter& p) {
         p.setPen(stift(3.4));
         p.drawPolyline(QPolygonF({QPointF(8, 17), QPointF(14, 23), QPointF(25, 9)}));
     }},
    {"Ende", Warnung, [](QPainter& p) {
         p.setPen(stift(2.6));
         p.setBrush(Qt::NoBrush);
         // From 120 degrees over 300 the arc ends at 60, which leaves the gap at the top that the
         // vertical stroke passes through.
         p.drawArc(QRectF(8, 8, 16, 16), 120 * 16, 300 * 16);
         p.drawLine(QPointF(16, 6), QPointF(16, 15));
     }},
    {"Abbruch", Warnung, [](QPainter& p) {
         p.setPen(stift(3.2));
         p.drawLine(QPointF(10, 10), QPointF(22, 22));
         p.drawLine(QPointF(22, 10), QPointF(10, 22));
     }},
    {"Konten", Stamm, [](QPainter& p) { buch(p); zeilen(p, 15, 11, 6, 3); }},
    {"Vorlagen", Stamm, [](QPainter& p) { seite(p, QRectF(12, 5, 13, 18)); seite(p, QRectF(7, 9, 13, 18)); zeilen(p, 10, 15, 7, 2); }},
    {"Kosten", Stamm, [](QPainter& p) {
         p.setPen(stift(2));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(7, 7, 18, 18));
         p.setBrush(Qt::white);
         // A negative span runs clockwise: from twelve o'clock over 120 degrees, a filled third of
         // the circle.
         p.drawPie(QRectF(7, 7, 18, 18), 90 * 16, -120 * 16);
     }},
    {"UStKürzel", Stamm, [](QPainter& p) { text(p, QStringLiteral("%"), 20); }},
    {"Mandant", Stamm, [](QPainter& p) { person(p, 16, 15); }},
    {"Reparatur", Optionen, [](QPainter& p) {
         p.setPen(stift(4));
         p.drawLine(QPointF(10, 22), QPointF(19, 13));
         p.setPen(stift(2.4));
         p.setBrush(Qt::NoBrush);
         // Ends at 470, that is 110 degrees, so the opening lies at the upper left between 110 and
         // 200.
         p.drawArc(QRectF(16, 6, 10, 10), 200 * 16, 270 * 16);
     }},
    {"Optionen", Optionen, [](QPainter& p) { zahnrad(p); }},
    {"Datenlaufwerk", Optionen, [](QPainter& p) {
         p.setPen(stift(2));
         p.setBrush(Qt::NoBrush);
         p.drawRoundedRect(QRectF(6, 11, 20, 10), 2, 2);
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(21, 16), 1.5, 1.5);
     }},
    {"Sichern", Optionen, [](QPainter& p) { diskette(p); pfeil(p, {16, 24}, {16, 15}); }},
    {"Rücksichern", Optionen, [](QPainter& p) { diskette(p); pfeil(p, {16, 14}, {16, 23}); }},
    {"JournalSichern", Optionen, [](QPainter& p) { buch(p); pfeil(p, {19, 23}, {19, 11}); }},
    {"JournalRücksichern", Optionen, [](QPainter& p) { buch(p); pfeil(p, {19, 10}, {19, 22}); }},
    {"Sicherheit", Optionen, [](QPainter& p) {
         // The two curves mirror each other about x 16 (25 and 7, 21 and 11); a change on one side
         // needs its counterpart on the other.
         QPainterPath s;
         s.moveTo(16, 5);
         s.lineTo(25, 9);
         s.cubicTo(25, 18, 21, 24, 16, 27);
         s.cubicTo(11, 24, 7, 18, 7, 9);
         s.closeSubpath();
         p.setPen(stift(2));
         p.setBrush(Qt::NoBrush);
         p.drawPath(s);
         p.drawPolyline(QPolygonF({QPointF(12, 16), QPointF(15, 19), QPointF(20, 12)}));
     }},
    {"FensterGestapelt", Optionen, [](QPainter& p) {
         // The call order puts the last window in front, and the translucent fills add up where
         // the windows overlap.
         fenster(p, QRectF(6, 6, 14, 11));
         fenster(p, QRectF(10, 10, 14, 11));
         fenster(p, QRectF(14, 14, 13, 11));
     }},
    {"FensterUntereinander", Optionen, [](QPainter& p) { fenster(p, QRectF(6, 6, 20, 9)); fenster(p, QRectF(6, 17, 20, 9)); }},
    {"FensterNebeneinander", Optionen, [](QPainter& p) { fenster(p, QRectF(5, 7, 10, 18)); fenster(p, QRectF(17, 7, 10, 18)); }},
    {"Schrift", Optionen, [](QPainter& p) { text(p, QStringLiteral("A"), 22); }},
    {"Hilfe", Hilfe, [](QPainter& p) { text(p, QStringLiteral("?"), 22); }},
    {"Direkthilfe", Hilfe, [](QPainter& p) {
         QPainterPath z;
         z.moveTo(7, 6);
         z.lineTo(7, 22);
         z.lineTo(11, 18);
         z.lineTo(14, 24);
         z.lineTo(16, 23);
         z.lineTo(13, 17);
         z.lineTo(18, 17);
         z.closeSubpath();
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawPath(z);
         text(p, QStringLiteral("?"), 14, QRectF(16, 4, 12, 16));
     }},
    {"Kontoblatt", Auswerten, [](QPainter& p) { seite(p); zeilen(p, 12, 11, 8, 4); }},
    {"Journal", Auswerten, [](QPainter& p) { buch(p); zeilen(p, 15, 11, 6, 4); }},
    {"Sammelbeleg", Auswerten, [](QPainter& p) {
         seite(p, QRectF(11, 5, 14, 19));
         seite(p, QRectF(7, 9, 14, 19));
         p.setPen(stift(2));
         p.drawLine(QPointF(10, 7), QPointF(10, 14));
     }},
    {"SuSa", Auswerten, [](QPainter& p) { text(p, QString(QChar(0x03A3)), 22); }},
    {"Budget", Auswerten, [](QPainter& p) {
         balken(p);
         // White on white, the dashes disappear in the two taller bars (tops at 11 and 7) and show
         // only beside them and above the first, whose top is 17.
         p.setPen(QPen(Qt::white, 1.6, Qt::DashLine));
         p.drawLine(QPointF(5, 13), QPointF(27, 13));
     }},
    {"Prognose", Auswerten, [](QPainter& p) {
         p.setPen(stift(2.4));
         p.drawPolyline(QPolygonF({QPointF(6, 24), QPointF(12, 18), QPointF(17, 20)}));
         // Starts where the polyline ends, so the two read as one line.
         pfeil(p, {17, 20}, {26, 9});
     }},
    {"Grafik", Auswerten, [](QPainter& p) { balken(p); }},
    {"Kassenbuch", Auswerten, [](QPainter& p) { buch(p); text(p, QStringLiteral("€"), 12, QRectF(12, 8, 12, 16)); }},
    {"ListeKonten", Auswerten, [](QPainter& p) { liste(p); }},
    {"ListeVorlagen", Auswerten, [](QPainter& p) { liste(p); p.setPen(stift(1.6)); p.drawRect(QRectF(21, 20, 5, 5)); }},
    {"Rechnung", Rodezuz, [](QPainter& p) { seite(p); text(p, QStringLiteral("€"), 12, QRectF(9, 8, 14, 16)); }},
    {"Kassenbericht", Rodezuz, [](QPainter& p) {
         p.setPen(stift(2));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(6, 14, 20, 11));
         p.drawRect(QRectF(10, 7, 12, 7));
         zeilen(p, 10, 19, 12, 2);
     }},
    {"ListeRechnung", Rodezuz, [](QPainter& p) { liste(p); }},
    {"Kunden", Rodezuz, [](QPainter& p) { person(p, 12, 15, 0.8); person(p, 21, 17, 0.8); }},
    {"ListeKunden", Rodezuz, [](QPainter& p) { liste(p); }},
    {"Artikel", Rodezuz, [](QPainter& p) {
         p.setPen(stift(2));
         p.setBrush(Qt::NoBrush);
         p.drawPolygon(QPolygonF({QPointF(16, 6), QPointF(26, 11), QPointF(26, 22), QPointF(16, 27), QPointF(6, 22), QPointF(6, 11)}));
         // Both ends lie on corners of the hexagon, and the middle point (16, 16) is where the
         // vertical edge starts.
         p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(16, 16), QPointF(26, 11)}));
         p.drawLine(QPointF(16, 16), QPointF(16, 27));
     }},
    {"ListeArtikel", Rodezuz, [](QPainter& p) { liste(p); }},
    {"Historie", Auswerten, [](QPainter& p) {
         p.setPen(stift(2.2));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(7, 7, 18, 18));
         p.drawPolyline(QPolygonF({QPointF(16, 10), QPointF(16, 16), QPointF(20, 19)}));
     }},
    {"Generator", Optionen, [](QPainter& p) {
         p.setPen(stift(1.8));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(6, 8, 16, 14));
         p.drawLine(QPointF(6, 13), QPointF(22, 13));
         p.drawLine(QPointF(12, 8), QPointF(12, 22));
         p.setPen(stift(3));
         p.drawLine(QPointF(18, 26), QPointF(27, 17));
     }},
    // The working windows' tools and the master-data window's buttons.
    {"Neu", Stamm, [](QPainter& p) {
         seite(p);
         p.setPen(stift(2.6));
         p.drawLine(QPointF(22, 18), QPointF(22, 28));
         p.drawLine(QPointF(17, 23), QPointF(27, 23));
     }},
    {"Ändern", Stamm, [](QPainter& p) {
         p.setPen(stift(3.2));
         p.drawLine(QPointF(9, 23), QPointF(22, 10));
         p.setPen(stift(1.6));
         p.drawLine(QPointF(7, 25), QPointF(9, 23));
         p.drawLine(QPointF(20, 8), QPointF(24, 12));
     }},
    {"OK", Buchen, [](QPainter& p) {
         p.setPen(stift(3.2));
         p.drawLine(QPointF(7, 17), QPointF(13, 23));
         p.drawLine(QPointF(13, 23), QPointF(25, 9));
     }},
    {"Löschen", Warnung, [](QPainter& p) {
         // The same strokes and colour as Abbruch, so the pictures are equal until one of them is
         // changed.
         p.setPen(stift(3.2));
         p.drawLine(QPointF(10, 10), QPointF(22, 22));
         p.drawLine(QPointF(22, 10), QPointF(10, 22));
     }},
    {"Drucken", Auswerten, [](QPainter& p) {
         p.setPen(stift(1.8));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(11, 6, 10, 7));
         p.drawRoundedRect(QRectF(6, 13, 20, 9), 2, 2);
         p.drawRect(QRectF(11, 19, 10, 7));
     }},
    {"Schließen", Warnung, [](QPainter& p) {
         fenster(p, QRectF(6, 7, 20, 18));
         p.setPen(stift(2.2));
         p.drawLine(QPointF(12, 14), QPointF(20, 22));
         p.drawLine(QPointF(20, 14), QPointF(12, 22));
     }},
    {"PfeilOben", Buchen, [](QPainter& p) { pfeil(p, {16, 26}, {16, 6}); }},
    {"PfeilUnten", Buchen, [](QPainter& p) { pfeil(p, {16, 6}, {16, 26}); }},
    {"Pfeillinks", Buchen, [](QPainter& p) { pfeil(p, {26, 16}, {6, 16}); }},
    {"Pfeilrechts", Buchen, [](QPainter& p) { pfeil(p, {6, 16}, {26, 16}); }},
    {"Saldoform", Auswerten, [](QPainter& p) {
         text(p, QString(QChar(0x03A3)), 14, QRectF(4, 3, 14, 14));
         // The arrows are only 5 apart while barbs reach 4 to each side. They do not collide
         // because the heads are at opposite ends.
         pfeil(p, {12, 24}, {26, 24});
         pfeil(p, {26, 19}, {12, 19});
     }},
    {"Email", Rodezuz, [](QPainter& p) {
         p.setPen(stift(1.8));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(5, 9, 22, 15));
         p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(16, 18), QPointF(27, 9)}));
     }},
    {"Suchen", Hilfe, [](QPainter& p) {
         p.setPen(stift(2.6));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(7, 7, 12, 12));
         p.setPen(stift(3.6));
         // The start is 7.1 from the lens centre (13, 13) and the rim's outer edge is at 6 + 1.3 =
         // 7.3, so handle and rim join.
         p.drawLine(QPointF(18, 18), QPointF(25, 25));
     }},
};

// Paints the tile first and the symbol over it. Each size is drawn afresh from the same
// coordinates instead of shrinking a larger picture.
QImage malen(const Symbol& s, int groesse) {
    QImage bild(groesse, groesse, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this the corners outside the rounded tile would
    // show them.
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 32-unit grid onto the image, by 0.5 for 16 pixels. It must come before the drawing,
    // as gradient, tile and symbol all use grid units.
    p.scale(groesse / 32.0, groesse / 32.0);
    QLinearGradient verlauf(0, 0, 0, 32);
    verlauf.setColorAt(0, s.farbe.lighter(125));
    verlauf.setColorAt(1, s.farbe.darker(110));
    p.setPen(QPen(s.farbe.darker(140), 1));
    p.setBrush(verlauf);
    // With the 1-unit border centred on its edge the tile covers 1 to 31, which leaves one unit
    // free all round.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    s.zeichnen(p);
    p.end();
    return bild;
}

// Icons the program also looks for without a size in the name; the start
// takes "Abbruch.ico" as the sign that the graphics folder is complete.
const char* const OhneGroesse[] = {"Abbruch", "Saldoform"};

// The pointer "Hand.ico" over clickable tabs, labels and buttons: a
// pointing hand on a transparent ground, its tip at the top left.
QImage hand() {
    // Unlike in malen there is no scaling here, so one path unit is one pixel.
    QImage bild(32, 32, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath umriss;
    // The outline runs clockwise from the fingertip: down the finger, over the knuckles, along the
    // lower edge at y 29 and back up past the thumb to the finger's root, from where closeSubpath
    // returns to the tip.
    umriss.moveTo(9, 2);
    umriss.cubicTo(11, 1, 13, 2, 13, 4);
    umriss.lineTo(13, 12);
    umriss.lineTo(22, 13);
    umriss.cubicTo(26, 14, 27, 16, 26, 20);
    umriss.lineTo(24, 29);
    umriss.lineTo(11, 29);
    umriss.lineTo(4, 19);
    umriss.cubicTo(3, 17, 5, 15, 7, 16);
    umriss.lineTo(9, 18);
    umriss.closeSubpath();
    p.setPen(QPen(Qt::black, 1.4));
    p.setBrush(Qt::white);
    p.drawPath(umriss);
    p.drawLine(QPointF(17, 13), QPointF(17, 18));
    p.drawLine(QPointF(21, 14), QPointF(21, 19));
    return bild;
}

}  // namespace

// Returns 2 without a folder argument, 1 if the folder or any icon could not be written, and 0
// otherwise.
int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform plugin when constructed. With
    // "offscreen" the program runs without a display, while the object still provides the fonts
    // that text needs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: GrafikErzeugen <Ordner>\n");
        return 2;
    }
    QDir ordner(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with its missing parents, and also succeeds if it already exists.
    if (!ordner.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Ordner nicht anlegbar: %s\n", argv[1]);
        return 1;
    }
    // Failed icons are counted and the run goes on, so one bad file does not keep the others from
    // being written.
    int fehler = 0;
    for (const Symbol& s : Symbole) {
        for (const char* n : OhneGroesse) {
            // Compares the characters; == would compare only the addresses of two literals.
            if (qstrcmp(n, s.name) != 0) continue;
            const QString datei = ordner.filePath(QString::fromUtf8(n) + QStringLiteral(".ico"));
            QImageWriter w(datei, "ico");
            // Written in addition to the sized files: Abbruch yields Abbruch.ico, Abbruch16.ico
            // and Abbruch32.ico.
            if (!w.write(malen(s, 32))) ++fehler;
        }
        for (int g : {16, 32}) {
            const QString datei = ordner.filePath(QString::fromUtf8(s.name) + QString::number(g) + QStringLiteral(".ico"));
            QImageWriter w(datei, "ico");
            if (!w.write(malen(s, g))) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(datei), qPrintable(w.errorString()));
                ++fehler;
            }
        }
    }
    {
        QImageWriter w(ordner.filePath(QStringLiteral("Hand.ico")), "ico");
        if (!w.write(hand())) ++fehler;
    }
    return fehler == 0 ? 0 : 1;
}
