#pragma once

#include <QString>

class QWidget;

namespace ui {

// Saves (speichern not 0) or restores a library window's place in the
// caller's INI file, in the section named by its caption or its name:
// "Position" left;top;width;height in twips and "State" 0 normal,
// 1 minimised, 2 maximised. A window given a percentage uses stored places
// only with gespeichertePlaetze (ModaleFensterPositionen); without a stored
// place it is sized to that share of the main window and centred on it. A
// state outside 0 to 2 or a position that is not four numbers counts as
// nothing stored: a modal window without owner must never open out of sight.
// The main window's measures are twips.
void FensterPosition(QWidget* fenster, int speichern, bool beschriftung, int prozent, bool gespeichertePlaetze,
                     const QString& iniDatei, float hauptHoehe, float hauptBreite, float hauptLinks,
                     float hauptOben);

}  // namespace ui
