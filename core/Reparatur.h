#pragma once

#include <QString>

// Repairs (on request) and compacts one closed database file of the program
// in place, with a progress text in the status line and, on request, the
// sizes before and after. The file lies in the data folder, or in the
// program folder with imProgrammverzeichnis.
//
// The compacted copy is made as "Temp" & name beside the file, checked
// (integrity, every table with all its rows) and only then put in the
// file's place in one step, while no other station can open the file; until
// then the original stays as it is. A repair that had to leave rows or
// objects behind says so and keeps the damaged original beside the file.
//
// Every failure is reported in a message box; returns true when the file was
// compacted.
bool DatenbankReparierenKomprimieren(const QString& dateiname, bool reparieren, bool imProgrammverzeichnis,
                                     bool groesseMelden);
