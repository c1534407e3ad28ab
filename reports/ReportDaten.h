#pragma once

// How one record reaches the report engine: names, type codes and contents,
// with samples before the job starts and the record's values while it prints.

#include <QString>

#include "platform/dao/Dao.h"

namespace ui {
class TDBGrid;
}

enum class ReportPhase { Entwurf, Druck };
enum class ReportArt { Felder, Variablen };

// Numbers and day numbers as the engine gets them: "." as decimal point, no
// grouping, a blank before values of zero and above.
QString ReportZahl(const vb::Variant& wert);
QString ReportTageszahl(double tage);
// A missing date: 1E+100.
QString ReportKeinDatum();

// The current record of a recordset; vorsatz precedes every name. In the
// print phase only names the project uses are defined.
void ReportDatenDefinieren(int32_t job, ReportPhase phase, ReportArt art, const dao::Recordset& quelle,
                           const QString& vorsatz = {});
// A grid with its TabellenArray: as fields the row zeile, as variables every
// row from the array's first to bis, each name followed by its row ("01").
void ReportDatenDefinieren(int32_t job, ReportPhase phase, ReportArt art, const ui::TDBGrid& grid, long zeile,
                           long bis);
