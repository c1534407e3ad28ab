#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "platform/report/Projekt.h"

class QPainter;

namespace report {

struct Exportinhalt;

// One drawing step of a laid-out page. Lengths are millimetres from the
// page's top left corner, so the same page draws on a PDF, a printer or a
// preview image alike.
struct Zeichenbefehl {
    // Inhalt draws nothing: it tells the file exports which object or table
    // line the commands after it belong to (Exportinhalt.h).
    enum class Art : uint8_t { Text, Html, Linie, Rechteck, Bild, Inhalt };
    Art art = Art::Text;
    QRectF lage;
    QString text;  // text, or HTML
    Schrift schrift;
    Ausrichtung ausrichtung = Ausrichtung::Links;
    bool umbruch = false;
    QColor farbe = Qt::black;
    QColor fuellung;  // invalid: none
    double staerke = 0;  // mm; lines and frames
    std::shared_ptr<const QImage> bild;
    bool seitenverhaeltnis = true;
    std::shared_ptr<const Exportinhalt> inhalt;
};

// A laid-out page: a display list, drawn by whatever device the output has.
struct Seite {
    int nummer = 1;
    double breite = 210, hoehe = 297;  // mm, as printed (landscape swapped)
    std::vector<Zeichenbefehl> befehle;
};

// Draws the page on the painter's device at its resolution.
void SeiteZeichnen(QPainter& p, const Seite& s);

// Text measures in millimetres at the resolution of the PDF output, so
// layouts do not depend on the screen.
class Textmass {
public:
    // Height of one line of the font (exakt: the font's own height, else
    // with the usual leading).
    static double zeilenhoehe(const Schrift& s, bool exakt);
    // Height of the text in a box of the given width.
    static double hoehe(const QString& text, const Schrift& s, double breite, bool umbruch, bool exakt);
    static double htmlHoehe(const QString& html, const Schrift& s, double breite);
};

// The font as Qt draws it.
QFont SchriftAlsFont(const Schrift& s);

}  // namespace report
