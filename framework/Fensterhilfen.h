#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"

class QComboBox;
class QFont;
namespace ui {
class Navigator;
class TDBGrid;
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
// The windows behind a list's and an account sheet's rows, set by app when
// they exist; a command whose hook is empty stays disabled.
// A new booking mask on the booking of that running number.
extern std::function<void(int32_t LfdNr)> BuchungsmaskeZeigen;
// The voucher print of the journal row the recordset stands on.
extern std::function<void(dao::Recordset& Buchung, QWidget* Fenster, const QFont& Schrift)> BuchungsbelegDruckenAufrufen;
// The export window, modal, over a grid of computed rows (or nullptr) and
// the statement, its source (the linked database) and a clone of its rows;
// Liste: the list's grid, whose number forms the export takes.
extern std::function<void(ui::TDBGrid* Grid, const QString& Sql, bool AusDirektDB, dao::Recordset& Daten,
                          const QFont& Schrift, ui::TDBGrid* Liste)>
    DateiExportZeigen;
// The e-mail window, modal, for the record the recordset stands on; the
// bookmarks of a serial mail in elements 1 to n (element 0 is not read).
// Zusatzdaten (or nullptr): a second record set whose current record fills
// placeholders too (the invoice's customer).
extern std::function<void(const QFont& Schrift, dao::Recordset& Daten, const QString& Adresse, int16_t Kontext,
                          const std::vector<dao::Lesezeichen>& Lesezeichen, bool Selektiv, bool Serie,
                          dao::Recordset* Zusatzdaten)>
    EmailVersandZeigen;
// Shows the data-folder dialog modally.
void DatenlaufwerkDialog();
// With right 11 and an account: a new account-sheet window for it.
void KontoblattOeffnen(const QString& KontoNr, int16_t Art);
