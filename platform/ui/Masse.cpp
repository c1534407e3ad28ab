/*
 * Converts twips to whole pixels and back by a factor that is either the fixed value or 1440
 * divided by the primary screen's logical dots per inch, asked anew at each call.
 */
#include "platform/ui/Masse.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace ui {

namespace {
double festerWert = 0;

double dpi(bool x) {
    if (QGuiApplication::instance()) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            double d = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
            if (d > 1) return d;
        }
    }
    return 96.0;
}
}  // namespace

void TwipsProPixelFestlegen(double wert) { festerWert = wert; }

double TwipsProPixelX() { return festerWert > 0 ? festerWert : 1440.0 / dpi(true); }
double TwipsProPixelY() { return festerWert > 0 ? festerWert : 1440.0 / dpi(false); }
// Rounds to the nearest pixel, so at 15 twips per pixel 100 twips give 7 and come back as 105.
int TwipsZuPixelX(double twips) { return int(std::lround(twips / TwipsProPixelX())); }
int TwipsZuPixelY(double twips) { return int(std::lround(twips / TwipsProPixelY())); }
double PixelZuTwipsX(int pixel) { return pixel * TwipsProPixelX(); }
double PixelZuTwipsY(int pixel) { return pixel * TwipsProPixelY(); }

}  // namespace ui
