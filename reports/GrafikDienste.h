#pragma once

// What the two chart windows share besides the presentation: the services
// they reach through hooks (the chart options window, the report chooser,
// the report output, the status line), the print loop with the charts'
// pictures, the options command and the pop-up menu.

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"
#include "reports/Grafikvorgaben.h"
#include "reports/ReportEinstellungen.h"

class QWidget;
namespace ui {
class Band;
class Befehlsleiste;
class Diagramm;
class TDBGrid;
}  // namespace ui

using GrafikReportausgabe =
    std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                       ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>;

struct Grafikdienste {
    // The chart options window, modal, given the current values; true when
    // the user confirmed, with the five values taken back. Empty: the tool
    // "Optionen" stays disabled.
    std::function<bool(Grafikvorgaben& vorgaben)> OptionenZeigen;
    // The report chooser (Kategorie, Abbruch, Schrift). Empty: "Drucken"
    // stays disabled.
    std::function<void(const QString& Kategorie, bool& Abbruch, const QFont& Schrift)> ReportAuswahl;
    // The report output; ReportAusgeben unless a test records the calls.
    GrafikReportausgabe ReportAusgeben;
    // The main window's status line as it reads now.
    std::function<QString()> Statustext;
};
Grafikdienste& GrafikdiensteAktuell();

// The print command of a chart window: report choice of the category,
// one picture variable per chart at its current size (shown or hidden;
// "GrafikAllgemein.Grafik" alone, else followed by 1 to n), the report date,
// the active client's record, repeated while the chooser asks for it.
void GrafikDrucken(const QString& Kategorie, QWidget* Fenster, const QFont& Schrift,
                   const std::vector<ui::Diagramm*>& Diagramme);

// The options command: true when the user confirmed (v then holds the new values).
bool GrafikOptionenAendern(Grafikvorgaben& v);

// The pop-up of both windows over their client area: print, hide or show
// the band "mitb", cancel.
void GrafikKontextmenue(QWidget* Fenster, ui::Befehlsleiste* Leiste, const std::function<void()>& Drucken);
