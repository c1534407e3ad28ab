#pragma once

// Window-level behaviour both chart windows share: their icon, the tools
// that wait for a service, the keys F1, F11 and Esc, the status-line texts
// of the settings controls and the right click over the client area.

#include <QString>
#include <functional>

class QEvent;
class QMainWindow;
class QObject;
class QWidget;
namespace ui {
class Arbeitsfenster;
class Band;
class ElastischesFeld;
}  // namespace ui

void GrafikfensterSymbol(QWidget* fenster);
// "Optionen" and "Drucken" are enabled exactly while their services are there.
void GrafikWerkzeugeFreigeben(ui::Band& band);
// F1: help at the window's context; F11: the next working window; Esc: closes.
void GrafikTaste(ui::Arbeitsfenster* fenster, int& KeyCode, int Shift);
// A control with the property "Hilfetext" shows it in the status line when
// it takes the focus; the right button released over one of the two
// widgets opens the menu. True when the event was used.
bool GrafikEreignis(QObject* o, QEvent* e, QWidget* flaeche, QWidget* diagrammflaeche, const std::function<void()>& menue);
// The frame both windows build first: a toolbar host filling the window and
// the client area "VSElastic1" in it, whose own layout places the controls.
ui::ElastischesFeld* GrafikRahmenAnlegen(QWidget* fenster, QMainWindow*& Leistenhalter);
