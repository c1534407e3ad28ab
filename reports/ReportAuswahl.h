#pragma once

// The one entry through which every printing window chooses project and
// output of a report category: lists the category's projects, presets the
// stored choice, shows the report dialog, stores the new choice and leaves
// the outcome in ReportEinstellung.

#include <QFont>
#include <QString>
#include <QStringList>

#include "reports/ReportEinstellungen.h"

void ReportAuswahl(const QString& Kategorie, bool& Abbruch, const QFont& Schrift);

// Whether a project file belongs to the category: its name begins with the
// category and with no longer category of the program ("Konto" does not own
// "KontoKarte1.CRD"), compared without regard to case.
bool GehoertZuKategorie(const QString& dateiname, const QString& kategorie);

// The name a new project of the category gets: category & n & extension with
// the first n from 1 whose file does not exist in the program folder.
QString NeuerProjektname(const QString& kategorie, int32_t typ);

// Where a file the user asks for goes: a name with a folder ("/" or "\")
// into that folder, a bare name (or none) into the user's documents folder
// (else the home folder), never into the program folder. ordner ends with
// "/"; datei is the name without folder (empty for an empty name).
void BenutzerdateiAufteilen(const QString& eingabe, QString& ordner, QString& datei);
// The full path by the same rule ("" for an empty name).
QString BenutzerdateiPfad(const QString& eingabe);
// The extension an export of the format gets: "XLSX" for "XLS" (the engine
// writes Office Open XML), else the format.
QString ExportEndung(const QString& format);
// The export name with ".format" appended unless it holds it already.
QString MitExportEndung(const QString& datei, const QString& format);

// The stored output defaults of a category.
struct ReportVorgaben {
    int ausgabe = 0;  // dialog option 0..4
    int kopien = 1;
    QString exportdatei;
    QString emailAdresse;
    QString emailBetreff;
    QString emailText;
    QString format;  // "PDF", "XML", "RTF", "XLS" or empty
    QString zip;     // "1", "0" or empty (not stored)
};
// The comma list of "VorgabeRPTEinstellungen": each value with its commas
// escaped, positions 5 and 6 left empty (subject and text are kept in the
// e-mail key); the old unescaped form still reads.
QString VorgabenListe(const ReportVorgaben& v);
ReportVorgaben VorgabenAusListe(const QString& liste);
// Reads both keys of the category (the list from Memowert when it did not
// fit into Wert); the defaults "0,1" when nothing is stored.
ReportVorgaben VorgabenLesen(const QString& kategorie);
// Stores both keys; false when the client's settings refused a value.
bool VorgabenSchreiben(const QString& kategorie, const ReportVorgaben& v);
