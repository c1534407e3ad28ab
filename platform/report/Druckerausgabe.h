#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/report/Ausgabe.h"

namespace report {

// A failure while printing (a missing printer is DruckDruckerfehler, -11).
constexpr int32_t DruckDruckfehler = -12;

// Printer, paper and orientation of a project, kept in its companion file
// (".LSP", ".CRP", ".LBP" beside ".LST", ".CRD", ".LBL").
struct Druckereinstellung {
    QString drucker;  // empty: the default printer
    QString papier;   // QPageSize key, e.g. "A4"
    bool quer = false;
    bool operator==(const Druckereinstellung&) const = default;
};

QString Begleitdatei(const QString& projektdatei);
// False when there is none; a broken one is moved aside as ".defekt".
bool DruckereinstellungLesen(const QString& projektdatei, Druckereinstellung& e);
// Atomic: the old file stays whole until the new one is complete.
bool DruckereinstellungSchreiben(const QString& projektdatei, const Druckereinstellung& e, QString& fehler);
// Back to the default printer.
void DruckereinstellungLoeschen(const QString& projektdatei);

// What the output dialog chose for the job's next run.
struct Druckwahl {
    QString drucker;        // empty: the project's or the default printer
    bool druckerGewaehlt = false;
    int ersteSeite = 1;
    QString sortierung;     // an id defined for the run, or empty
};
Druckwahl& DruckwahlDesJobs(int32_t job);
void DruckwahlLoeschen(int32_t job);
// A new run starts without a choice: the project's companion file keeps the printer.
void DruckwahlNeuerLauf(int32_t job);

// The printer a run on the job goes to: the chosen one, the project's, the
// default; empty when there is no printer at all.
QString DruckerDesJobs(int32_t job);
// True when the printer makes the copies itself.
bool DruckerMachtKopien(const QString& drucker);

// Tests: printer output goes through QPrinter into this PDF file instead of
// a device (empty: the device again).
void DruckdateiSetzen(const QString& datei);

// The output of targets 1 (printer) and 16 (fax: a queue the user picks in
// "Faxausgabe"). A missing printer fails with -11, a failure while printing
// with -12.
std::unique_ptr<Ausgabe> DruckerausgabeOeffnen(const Ausgabeziel& z, QString& fehler);

}  // namespace report
