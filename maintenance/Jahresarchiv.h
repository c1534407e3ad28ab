#pragma once

// The year archive for tax audits (GDPdU): one booking year of the active
// client as a file of its own in the data folder's "Archiv/", with the
// auditor's five tables and five saved queries.
//
// The archive is built under a temporary name from one committed state of
// the client (the client stays open, other stations keep saving), reduced
// to the year, checked, and only then given its name; an older archive of
// that year stays untouched until then.

#include <QString>
#include <cstdint>
#include <functional>

// Writes the archive of Archivjahr and sets Hinweistext (always, also after a
// failure message): with FuerPruefer the note for the auditor's hand-over,
// else the line of the year change. The routine shows only its failure
// messages. True when the archive stands under its name. Not inside an open
// transaction of the client (the copy would hold uncommitted rows).
bool JahresarchivErstellen(int16_t Archivjahr, QString& Hinweistext, bool FuerPruefer);

// The archive's path: data folder & "Archiv/Jahr" & year & "TLDN" &
// Format(client number, "#000") & ".MDB".
QString JahresarchivPfad(int16_t Archivjahr);

// For tests: called with the name of each step before it runs ("Kopie",
// "Journal", "JournalHistorie", "Kontenwerte", "Mandant", "Einstellungen",
// each query and table by its name, "Verdichten", "Prüfung",
// "Umbenennen"); an exception from it fails the run at that step.
void JahresarchivSchritthakenSetzen(std::function<void(const QString& schritt)> haken);
