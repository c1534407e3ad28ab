#pragma once

// The combo of saved searches a list window offers above its list: the
// searches of one table key, none chosen at the start.

#include <QString>

#include "platform/dao/Dao.h"

namespace ui {
class Datensteuerung;
class TDBCombo;
}  // namespace ui

// The text the combo shows while no saved search is chosen.
extern const QString KeineSuchvorlage;

// Reads the saved searches of the table key from db into daten and shows
// them in the combo: Suchname listed, SQLBefehl the bound value, Nummer and
// Tabelle hidden, as many rows as there are (at most the program option
// MaximalZeilenSuchlisten). Nothing is chosen afterwards. A table that
// cannot be read leaves the list as it was.
void SuchvorlagenEinlesen(ui::TDBCombo& combo, ui::Datensteuerung& daten, dao::Database db, const QString& tabelle);
// No saved search: empty bound value and the text KeineSuchvorlage.
void SuchvorlageAbwaehlen(ui::TDBCombo& combo);
// The combo's own keys: Enter moves on while the list is closed, Down opens
// the list of an empty combo, Delete drops the choice and closes an open
// list. True when the choice was dropped (the window loads its list again).
bool SuchvorlagenTaste(ui::TDBCombo& combo, int& KeyCode);
