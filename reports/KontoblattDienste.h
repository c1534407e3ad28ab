#pragma once

// What the account sheet reaches of other parts without knowing them: the
// report chooser, the continuous-print preparation, the file export, the
// voucher print and the booking mask. A hook left empty disables the
// command that needs it; app sets them at start.

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"
#include "reports/ReportAusgabe.h"

class QWidget;
namespace ui {
class TDBGrid;
class TabellenArray;
}  // namespace ui

struct KontoblattDienste {
    // The report chooser for a category: fills ReportEinstellung, abbruch
    // when the user cancelled. Empty: "Drucken" is disabled.
    std::function<void(const QString& kategorie, bool& abbruch, const QFont& schrift)> ReportAuswahl;
    // Fills the table with one block per account of konten (only the
    // bookmarked one when nurAuswahl) and binds it to the grid. Empty: the
    // continuous print is not offered and separate sheets print.
    std::function<void(dao::Recordset& konten, ui::TDBGrid& grid, ui::TabellenArray& tabelle, bool nurAuswahl,
                       const std::vector<dao::Lesezeichen>& lesezeichen, bool nurBebuchte, bool monatssummen)>
        EndlosAufbereiten;
    // The file export window, modal, over the statement and a clone of the
    // bookings (the window owns and closes it). Empty: "Export" is disabled.
    std::function<void(const QString& sql, bool direktverbindung, dao::Recordset klon, QWidget* fenster)> DateiExport;
    // The single voucher of the current row of the bookings. Empty:
    // "Belegdruck" and F7 are disabled.
    std::function<void(dao::Recordset& buchungen, QWidget* fenster, const QFont& schrift)> Belegdruck;
    // A new booking mask showing the booking. Empty: "Buchung" is disabled.
    std::function<void(int32_t lfdNr)> BuchungZeigen;
    // The report output; ReportAusgeben when empty.
    std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                       ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
        Ausgeben;
};
KontoblattDienste& KontoblattDiensteAktuell();
