#pragma once

class QWidget;

namespace ui {

// Twips (1/1440 inch) as the program measures positions and sizes, and the
// screen's pixels. 96 dots per inch give 15 twips per pixel.
double TwipsProPixelX();
double TwipsProPixelY();
int TwipsZuPixelX(double twips);
int TwipsZuPixelY(double twips);
double PixelZuTwipsX(int pixel);
double PixelZuTwipsY(int pixel);

// For tests and odd screens: a fixed value instead of the primary screen's;
// 0 returns to the screen.
void TwipsProPixelFestlegen(double wert);

}  // namespace ui
