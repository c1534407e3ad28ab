#pragma once

// How one record reaches the report engine: names, type codes and contents,
// with samples before the job starts and the record's values while it prints.

#include <QString>
#include <vector>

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
// The same over the fields of one recordset taken once: names, types and
// the project's used-tests are kept for the whole job (the project's names do
// not change while it prints), so a record costs only its values.
class ReportFeldliste {
public:
    ReportFeldliste() = default;
    ReportFeldliste(const dao::Recordset& quelle, const QString& vorsatz = {});
    void definieren(int32_t job, ReportPhase phase, ReportArt art);

private:
    struct Eintrag {
        dao::Field feld;
        QString name;
        QString muster;  // the text sample: the name without the prefix
        int typ;
        int8_t benutzt = -1;  // unknown until the first print-phase test
    };
    std::vector<Eintrag> m_felder;
};

// A grid with its TabellenArray: as fields the row zeile, as variables every
// row from the array's first to bis, each name followed by its row ("01").
void ReportDatenDefinieren(int32_t job, ReportPhase phase, ReportArt art, const ui::TDBGrid& grid, long zeile,
                           long bis);
