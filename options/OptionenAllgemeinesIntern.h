#pragma once

// Shared by the parts of the general options window.

#include <QColor>
#include <QPalette>
#include <cstdint>

#include "core/Optionen.h"

class QLabel;

namespace optionen_intern {

extern const char* const Kaestchentexte[25];
extern const char* const Protokollmodi[3];
// The program option a check box shows; nullptr for boxes 0, 12 and 22.
bool ProgrammOptionen::* Kaestchenoption(int i);
QColor OleFarbe(int32_t ole);
int32_t FarbeOle(const QColor& c);
void FarbeSetzen(QLabel* l, QPalette::ColorRole rolle, const QColor& c);

}  // namespace optionen_intern
