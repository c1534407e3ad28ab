#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace ui {

enum class Sprechblasensymbol { Keines, Info, Warnung, Fehler };

// A balloon hint with title, icon and text, pointing at a control (or a
// screen position); it goes on a click, a key or after the time.
void SprechblaseZeigen(QWidget* ziel, const QString& titel, const QString& text,
                       Sprechblasensymbol symbol = Sprechblasensymbol::Info, int millisekunden = 8000);
void SprechblaseZeigen(const QPoint& bildschirm, const QString& titel, const QString& text,
                       Sprechblasensymbol symbol = Sprechblasensymbol::Info, int millisekunden = 8000);
void SprechblaseSchliessen();
// The balloon on screen now, or nullptr.
QWidget* AktuelleSprechblase();

}  // namespace ui
