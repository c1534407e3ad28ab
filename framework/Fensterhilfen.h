#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/dao/Dao.h"

class QComboBox;
namespace ui {
class Navigator;
}

// Small routines many windows share.

// Every control of the window gets the program font's name and size; bold
// and italic stay as they are.
void SchriftAnpassen(QWidget* Formular);

// A recordset with records: to its last record and back to its first, so
// that its record count is the full one. An empty one is left alone.
void RecordsetVollLaden(dao::Recordset& Datensatzgruppe);

// Moves the focus on to the next control of the window in focus, as a Tab
// key press would; always 0, which the key handlers assign to the key code
// they got, so that the Enter that caused it is consumed.
int16_t TabulatorSenden();

// The navigation bar's tip for the part under the mouse (X, Y in twips);
// parts without a text leave the tip as it was.
void NavigationstastenTexte(ui::Navigator* Datensteuerung, double X, double Y);
// The tip text of a part number; empty for part 0, nothing for others.
bool NavigationstastenText(int teil, QString& text);

// The 27 chart kinds in the chart control's order, appended; the first is
// selected.
void DiagrammtypenFuellen(QComboBox* Auswahl);
const QStringList& Diagrammtypen();

// The data-folder dialog and the account sheet belong to windows that
// register themselves here when they exist.
extern std::function<void()> DatenordnerDialogZeigen;
extern std::function<void(const QString& KontoNr, int16_t Art)> KontoblattZeigen;
// Shows the data-folder dialog modally.
void DatenlaufwerkDialog();
// With right 11 and an account: a new account-sheet window for it.
void KontoblattOeffnen(const QString& KontoNr, int16_t Art);
