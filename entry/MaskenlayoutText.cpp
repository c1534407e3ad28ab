/*
 * Turns the booking mask's layout values into the semicolon-separated text stored in the INI file,
 * and builds the key for each element. The position of a value in the text is its only label, so
 * the order must stay fixed.
 */
#include "entry/MaskenlayoutText.h"

#include "platform/vb/Konvertierung.h"

// Pads with a zero: 3 gives "Element03", 12 gives "Element12".
QString MaskenelementSchluessel(int element) {
    return QStringLiteral("Element") + QStringLiteral("%1").arg(element, 2, 10, QLatin1Char('0'));
}

QString MaskenelementText(const MaskenFeldLayout& e) {
    // The single-precision form: 7 significant digits, exponent for very
    // small or large values, a blank before non-negative ones.
    const auto zahl = [](float f) { return vb::Str(vb::Variant(f)); };
    const QChar s(u';');
    // Empty texts still get their separator, which keeps later values in place.
    return zahl(e.Links) + s + zahl(e.Oben) + s + zahl(e.Breite) + s + zahl(e.Hoehe) + s +
           (e.Ausgeblendet ? QStringLiteral("True") : QStringLiteral("False")) + s + QString::number(e.Textfarbe) + s +
           QString::number(e.Hintergrundfarbe) + s + e.Beschriftung + s + e.Hilfstext;
}

QString MaskenAllgemeinText(const MaskenLayoutAllgemeinTyp& a) {
    const QChar s(u';');
    return QString::number(a.BeschriftungPosition) + s + QString::number(a.BeschriftungAusrichtung) + s +
           QString::number(a.Textfarbe) + s + QString::number(a.Hintergrundfarbe) + s + a.Eingabereihenfolge + s +
           QString::number(a.Eingabehintergrund);
}
