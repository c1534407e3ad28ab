#pragma once

// The one routine through which every window prints, previews, exports or
// designs a report. The caller fills ReportEinstellung through the chooser,
// opens its data, builds its variables and calls ReportAusgeben; it repeats
// both while ReportEinstellung.Wiederholen is set.

#include <QString>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"
#include "reports/ReportEinstellungen.h"

class QWidget;

namespace ui {
class TDBGrid;
}

// The engine's dialogs and preview that the output needs besides the calls
// of ReportJob.h; at first those of the engine (ReportDialogeDerMaschine).
// Tests put their own in place; a hook left empty means: no file dialog (a
// run without a project file ends), the target given stays, no sort choice,
// no progress box, no preview window.
struct ReportDialoge {
    // Fills datei; -99 when cancelled.
    std::function<int32_t(int32_t job, QWidget* fenster, const QString& titel, int32_t typ, QString& datei)> dateiWaehlen;
    // The output dialog; the choice lands in the print options. -99 cancelled.
    std::function<int32_t(int32_t job, QWidget* fenster, const QString& titel, const QString& text)> ausgabeDialog;
    // The sort identifier the user chose in the engine's dialog; may end in code 0.
    std::function<QString(int32_t job)> sortierung;
    std::function<int32_t(int32_t job, const QString& text, int prozent)> fortschritt;
    std::function<void(int32_t job, const QString& datei, QWidget* fenster)> vorschauZeigen;
    std::function<void(int32_t job, const QString& datei)> vorschauLoeschen;
};
ReportDialoge& ReportDialogeAktuell();
// The file dialog, output dialog, sort choice, progress and preview of the engine.
ReportDialoge ReportDialogeDerMaschine();

// Where the invoice and account-sheet modes act: after the design-phase
// definitions, before a record is defined, after it is printed, and when the
// run ends on any path. At first those of ReportModi.h.
struct ReportSonderschritte {
    std::function<void(int32_t job, bool nurAuswahl)> nachEntwurf;
    // 0 goes on, SonderschrittUeberspringen passes the record by, -99 ends
    // the run (its message shown already).
    std::function<int32_t(int32_t job, dao::Recordset& datensatz)> vorDatensatz;
    // The result of the record's sub-record table: 0, -99 or an engine error.
    std::function<int32_t(int32_t job, dao::Recordset& datensatz)> nachDatensatz;
    std::function<void()> ende;
};
inline constexpr int32_t SonderschrittUeberspringen = 1;
ReportSonderschritte& ReportSonderschritteAktuell();

void ReportAusgeben(dao::Recordset& Datenquelle, int32_t& ProjektTyp, bool& NurAuswahl,
                    std::vector<dao::Lesezeichen>& Lesezeichen, bool& Wiederholen, QString& Reportdatei,
                    int32_t& Ausgabeziel, ReportVariablen& Variablen, int16_t& Kopien, QWidget* Fenster,
                    ui::TDBGrid* ArrayGrid, QString& Sortierungen);

// The message of a negative engine result: the prefix, the text by number
// and the engine's own detail.
QString ReportFehlermeldung(int32_t ergebnis, const QString& detail);
