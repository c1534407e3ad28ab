#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace report {

// Options of a print job that have a name here; the program passes them
// by number, and numbers without a name are kept as they are given.
enum JobOption : int {
    OptionCodeseite = 70,               // code page of the texts handed in
    OptionVorschauKomprimiert = 31,     // compress preview files
    OptionVorschauSofort = 135,         // show the preview at once
    OptionSummenSofort = 107,           // compute sum lines at once
    OptionZeilenabstandGenau = 79,      // exact line spacing
};

// Results of the job calls: 0 or a handle above 0 for success, below 0 a
// failure.
enum JobErgebnis : int32_t {
    JobOk = 0,
    JobUngueltig = -1,      // no such job (never opened or closed already)
    JobOptionUnbekannt = -2,
};

// Opens a job of the report engine for the given language (0 the
// program's own) and returns its handle (> 0).
int32_t JobOeffnen(int sprache);
// Sets an option of an open job; JobOk or JobUngueltig.
int32_t OptionSetzen(int32_t job, int option, int64_t wert);
// The option's value, or the default when it was never set.
int64_t OptionLesen(int32_t job, int option, int64_t vorgabe = 0);
// Every option set on the job, by number.
std::map<int, int64_t> Optionen(int32_t job);
// Every setting made on the job, in the order made.
std::vector<std::pair<int, int64_t>> Optionsverlauf(int32_t job);
// Closes the job; its handle is invalid afterwards.
int32_t JobSchliessen(int32_t job);
bool JobOffen(int32_t job);
int OffeneJobs();

class Druckmaschine;

// The engine behind a job: the real one unless a test put its stand-in in
// place. Returns the one it replaces; nullptr for an unknown job.
std::unique_ptr<Druckmaschine> MaschineEinsetzen(int32_t job, std::unique_ptr<Druckmaschine> maschine);
Druckmaschine* Maschine(int32_t job);

// The print calls, each with the job first. Results: 0 done (a page number
// for AktuelleSeite, 1/0 for the used-tests), JobUngueltig for an unknown
// job, else the engine's codes (Druckergebnis in Projekt.h).
int32_t FelderBeginnen(int32_t job);
int32_t VariablenBeginnen(int32_t job);
int32_t FeldDefinieren(int32_t job, const QString& name, const QString& inhalt, uint32_t typ);
int32_t VariableDefinieren(int32_t job, const QString& name, const QString& inhalt, uint32_t typ);
int32_t BildvariableDefinieren(int32_t job, const QString& name, int32_t handle, uint32_t typ);
int32_t SummenvariableSetzen(int32_t job, const QString& name, const QString& inhalt);
int32_t SortierungenBeginnen(int32_t job);
int32_t SortierungDefinieren(int32_t job, const QString& kennung, const QString& anzeige);
int32_t FeldBenutzt(int32_t job, const QString& name);
int32_t VariableBenutzt(int32_t job, const QString& name);
int32_t DruckBeginnen(int32_t job, int projekttyp, const QString& datei, int32_t optionen, int boxtyp, QWidget* fenster,
                      const QString& titel);
int32_t Drucken(int32_t job);
int32_t ZeileDrucken(int32_t job);
int32_t TabelleAbschliessen(int32_t job);
int32_t ProjektZuruecksetzen(int32_t job);
int32_t AktuelleSeite(int32_t job);
int32_t DruckBeenden(int32_t job, int32_t option = 0);
int64_t DruckoptionLesen(int32_t job, int option);
int32_t DruckoptionSetzen(int32_t job, int option, int64_t wert);
QString OptionstextLesen(int32_t job, int option);
int32_t OptionstextSetzen(int32_t job, int option, const QString& text);
int32_t DruckoptionstextSetzen(int32_t job, int option, const QString& text);
int32_t ExportparameterSetzen(int32_t job, int art, const QString& format, const QString& schluessel, const QString& wert);
int32_t LayoutBearbeiten(int32_t job, QWidget* fenster, const QString& titel, int projekttyp, const QString& datei);
// German detail of the last negative result.
QString LetzterFehler(int32_t job);
// Names the running or last print used that nobody defined.
QStringList UnbekannteNamen(int32_t job);
// What the progress box's cancel button does: every later call gives -99.
void DruckAbbrechen(int32_t job);

}  // namespace report

// The one job of a program run: opened when the main window loads, closed
// when it unloads; every report call passes it.
extern int32_t ReportJob;
