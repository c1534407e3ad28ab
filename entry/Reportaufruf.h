#pragma once

// How the side windows of the booking entry print through the report core:
// the chooser fills ReportEinstellung for a category, the output prints the
// window's data, and both repeat while the chooser asks for it. The chooser
// belongs to the reports subsystem and is installed at start; tests put
// stand-ins for both in place.

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"
#include "reports/ReportEinstellungen.h"

class QWidget;
namespace ui {
class TDBGrid;
}

// The report chooser for a category: the choice lands in ReportEinstellung,
// abbruch is set when the user cancelled. Without a chooser nothing prints.
using Reportwahl = std::function<void(const QString& kategorie, bool& abbruch, const QFont& schrift)>;
extern Reportwahl ReportAuswahlAufrufen;

// The report output in its argument order; ReportAusgeben by default.
using Reportausgabe = std::function<void(
    dao::Recordset& Datenquelle, int32_t& ProjektTyp, bool& NurAuswahl, std::vector<dao::Lesezeichen>& Lesezeichen,
    bool& Wiederholen, QString& Reportdatei, int32_t& Ausgabeziel, ReportVariablen& Variablen, int16_t& Kopien,
    QWidget* Fenster, ui::TDBGrid* ArrayGrid, QString& Sortierungen)>;
extern Reportausgabe ReportAusgabeAufrufen;

// One pass of a print loop: the data and the variables of the run, or
// nullptr when nothing can be printed this time (the loop still repeats
// while Wiederholen is set).
using Reportdaten = std::function<dao::Recordset*(ReportVariablen& variablen)>;

// The loop every side window prints with: presets (project type vorgabeTyp,
// only that type offered), the chooser for the category, the data, the
// output with the choices of the chooser, no bookmarks, no grid and no
// further sort orders; again while ReportEinstellung.Wiederholen is set.
// Ends at once when the chooser is cancelled or missing.
void ReportSchleife(const QString& kategorie, int32_t vorgabeTyp, const QFont& schrift, QWidget* fenster,
                    const Reportdaten& daten);
