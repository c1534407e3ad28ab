#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace report {

// "Ausgabeeinstellungen": target (printer, screen, fax, file with its
// format), printer with paper and orientation, copies, page range and the
// sort orders defined for the run by their display texts. OK sets print
// options 13, 0 and 6 and the sort (0); "Abbrechen" gives -99. The chosen
// printer is kept for the project in its companion file.
int32_t AusgabeoptionenDialog(int32_t job, QWidget* fenster, const QString& titel, const QString& text);

// The sort the user chose: only ever an id defined in this run with
// SortierungDefinieren, else the empty text (the caller puts it into SQL).
QString GewaehlteSortierung(int32_t job);

}  // namespace report
