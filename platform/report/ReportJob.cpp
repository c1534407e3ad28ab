#include "platform/report/ReportJob.h"

#include <vector>

int32_t ReportJob = 0;

namespace report {

namespace {

struct Job {
    int sprache = 0;
    std::map<int, int64_t> optionen;
    std::vector<std::pair<int, int64_t>> verlauf;
};

std::map<int32_t, Job>& jobs() {
    static std::map<int32_t, Job> j;
    return j;
}

int32_t naechsterHandle = 1;

}  // namespace

int32_t JobOeffnen(int sprache) {
    const int32_t h = naechsterHandle++;
    if (naechsterHandle <= 0) naechsterHandle = 1;
    jobs()[h].sprache = sprache;
    return h;
}

int32_t OptionSetzen(int32_t job, int option, int64_t wert) {
    auto it = jobs().find(job);
    if (it == jobs().end()) return JobUngueltig;
    it->second.optionen[option] = wert;
    it->second.verlauf.emplace_back(option, wert);
    return JobOk;
}

int64_t OptionLesen(int32_t job, int option, int64_t vorgabe) {
    auto it = jobs().find(job);
    if (it == jobs().end()) return vorgabe;
    auto o = it->second.optionen.find(option);
    return o == it->second.optionen.end() ? vorgabe : o->second;
}

std::map<int, int64_t> Optionen(int32_t job) {
    auto it = jobs().find(job);
    return it == jobs().end() ? std::map<int, int64_t>{} : it->second.optionen;
}

std::vector<std::pair<int, int64_t>> Optionsverlauf(int32_t job) {
    auto it = jobs().find(job);
    return it == jobs().end() ? std::vector<std::pair<int, int64_t>>{} : it->second.verlauf;
}

int32_t JobSchliessen(int32_t job) { return jobs().erase(job) ? JobOk : JobUngueltig; }
bool JobOffen(int32_t job) { return jobs().count(job) > 0; }
int OffeneJobs() { return int(jobs().size()); }

}  // namespace report
