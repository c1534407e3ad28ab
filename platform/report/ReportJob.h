#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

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

}  // namespace report

// The one job of a program run: opened when the main window loads, closed
// when it unloads; every report call passes it.
extern int32_t ReportJob;
