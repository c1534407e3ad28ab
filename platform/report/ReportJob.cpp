/*
 * Keeps the open print jobs in one table keyed by handle and passes print calls on to the engine
 * of the job they name. A call first looks its handle up; an unknown one ends in JobUngueltig, the
 * given default or an empty result. The engine is built the first time a call needs it, so a job
 * that only stores options has none. Options set here are kept for reading back, together with the
 * order they were set in. The table and the handle counter are shared by the whole process without
 * a lock, so calls must not overlap on several threads.
 */
#include "platform/report/ReportJob.h"

#include <vector>

#include "platform/report/Druckmaschine.h"
#include "platform/report/Druckerausgabe.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Fortschritt.h"
#include "platform/report/VorschauSpeicher.h"

int32_t ReportJob = 0;

namespace report {

namespace {

// What belongs to one handle. The job owns its engine; the pointer stays null until Maschine() is
// first asked or MaschineEinsetzen() puts one in.
struct Job {
    int sprache = 0;
    std::map<int, int64_t> optionen;
    // Keeps repeats that the map folds together: option 70 set to 1 and then to 2 is one entry in
    // optionen, but two here.
    std::vector<std::pair<int, int64_t>> verlauf;
    std::unique_ptr<Druckmaschine> maschine;
};

// Built on the first call, so it does not depend on the order in which static objects of other
// files are set up.
std::map<int32_t, Job>& jobs() {
    static std::map<int32_t, Job> j;
    return j;
}

// Handles begin at 1, so 0 can stand for "no job", as in the initial value of ReportJob.
int32_t naechsterHandle = 1;

}  // namespace

int32_t JobOeffnen(int sprache) {
    VorschauResteLoeschen();
    const int32_t h = naechsterHandle++;
    if (naechsterHandle <= 0) naechsterHandle = 1;
    // operator[] creates the entry. The other functions use find(), so asking for an unknown
    // handle does not create a job by accident.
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

// The default covers both an unknown job and an option never set; a caller who must tell them
// apart asks JobOffen().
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

// The three calls ahead of the erase run even when the handle is not open. Erasing destroys the
// job's engine, so a pointer from Maschine() must not be used after this. Closing the same handle
// twice gives JobOk and then JobUngueltig.
int32_t JobSchliessen(int32_t job) {
    FortschrittSchliessen(job);
    VorschauspeicherFreigeben(job);
    DruckwahlLoeschen(job);
    return jobs().erase(job) ? JobOk : JobUngueltig;
}
bool JobOffen(int32_t job) { return jobs().count(job) > 0; }
int OffeneJobs() { return int(jobs().size()); }

std::unique_ptr<Druckmaschine> MaschineEinsetzen(int32_t job, std::unique_ptr<Druckmaschine> maschine) {
    auto it = jobs().find(job);
    if (it == jobs().end()) return nullptr;
    // After the swap the parameter holds the former engine, which is null if none was built yet.
    // Putting in nullptr makes the next Maschine() build a new Druckwerk.
    std::swap(it->second.maschine, maschine);
    return maschine;
}

// The pointer is borrowed: the job keeps ownership, and it holds only until the job is closed or
// its engine is replaced.
Druckmaschine* Maschine(int32_t job) {
    auto it = jobs().find(job);
    if (it == jobs().end()) return nullptr;
    if (!it->second.maschine) it->second.maschine = std::make_unique<Druckwerk>(job);
    return it->second.maschine.get();
}

// Expands to several statements and declares m, so it must be the whole body of a function, and
// that function needs a parameter called job. The closing semicolon comes from the place of use.
#define REPORT_AUFRUF(aufruf)                       \
    Druckmaschine* m = Maschine(job);               \
    if (!m) return JobUngueltig;                    \
    return m->aufruf

int32_t FelderBeginnen(int32_t job) { REPORT_AUFRUF(FelderBeginnen()); }
int32_t VariablenBeginnen(int32_t job) { REPORT_AUFRUF(VariablenBeginnen()); }
int32_t FeldDefinieren(int32_t job, const QString& name, const QString& inhalt, uint32_t typ) {
    REPORT_AUFRUF(FeldDefinieren(name, inhalt, typ));
}
int32_t VariableDefinieren(int32_t job, const QString& name, const QString& inhalt, uint32_t typ) {
    REPORT_AUFRUF(VariableDefinieren(name, inhalt, typ));
}
int32_t BildvariableDefinieren(int32_t job, const QString& name, int32_t handle, uint32_t typ) {
    REPORT_AUFRUF(BildvariableDefinieren(name, handle, typ));
}
int32_t SummenvariableSetzen(int32_t job, const QString& name, const QString& inhalt) {
    REPORT_AUFRUF(SummenvariableSetzen(name, inhalt));
}
int32_t SortierungenBeginnen(int32_t job) { REPORT_AUFRUF(SortierungenBeginnen()); }
int32_t SortierungDefinieren(int32_t job, const QString& kennung, const QString& anzeige) {
    REPORT_AUFRUF(SortierungDefinieren(kennung, anzeige));
}
int32_t FeldBenutzt(int32_t job, const QString& name) { REPORT_AUFRUF(FeldBenutzt(name)); }
int32_t VariableBenutzt(int32_t job, const QString& name) { REPORT_AUFRUF(VariableBenutzt(name)); }
int32_t DruckBeginnen(int32_t job, int projekttyp, const QString& datei, int32_t optionen, int boxtyp, QWidget* fenster,
                      const QString& titel) {
    REPORT_AUFRUF(DruckBeginnen(projekttyp, datei, optionen, boxtyp, fenster, titel));
}
int32_t Drucken(int32_t job) { REPORT_AUFRUF(Drucken()); }
int32_t ZeileDrucken(int32_t job) { REPORT_AUFRUF(ZeileDrucken()); }
int32_t TabelleAbschliessen(int32_t job) { REPORT_AUFRUF(TabelleAbschliessen()); }
int32_t ProjektZuruecksetzen(int32_t job) { REPORT_AUFRUF(ProjektZuruecksetzen()); }
int32_t AktuelleSeite(int32_t job) { REPORT_AUFRUF(AktuelleSeite()); }
int32_t DruckBeenden(int32_t job, int32_t option) { REPORT_AUFRUF(DruckBeenden(option)); }
int64_t DruckoptionLesen(int32_t job, int option) { REPORT_AUFRUF(DruckoptionLesen(option)); }
int32_t DruckoptionSetzen(int32_t job, int option, int64_t wert) { REPORT_AUFRUF(DruckoptionSetzen(option, wert)); }
int32_t OptionstextSetzen(int32_t job, int option, const QString& text) { REPORT_AUFRUF(OptionstextSetzen(option, text)); }
int32_t DruckoptionstextSetzen(int32_t job, int option, const QString& text) {
    REPORT_AUFRUF(DruckoptionstextSetzen(option, text));
}
int32_t ExportparameterSetzen(int32_t job, int art, const QString& format, const QString& schluessel, const QString& wert) {
    REPORT_AUFRUF(ExportparameterSetzen(art, format, schluessel, wert));
}
int32_t LayoutBearbeiten(int32_t job, QWidget* fenster, const QString& titel, int projekttyp, const QString& datei) {
    REPORT_AUFRUF(LayoutBearbeiten(fenster, titel, projekttyp, datei));
}

#undef REPORT_AUFRUF

// Written out instead of using the macro, whose JobUngueltig cannot be returned as a text; the
// same holds for the functions below.
QString OptionstextLesen(int32_t job, int option) {
    Druckmaschine* m = Maschine(job);
    return m ? m->OptionstextLesen(option) : QString();
}

QString LetzterFehler(int32_t job) {
    Druckmaschine* m = Maschine(job);
    return m ? m->LetzterFehler() : QStringLiteral("Der Druckauftrag ist nicht geöffnet.");
}

QStringList UnbekannteNamen(int32_t job) {
    Druckmaschine* m = Maschine(job);
    return m ? m->UnbekannteNamen() : QStringList();
}

void DruckAbbrechen(int32_t job) {
    // Asking for the engine builds it if there is none, so a cancel that comes before the first
    // print call still reaches the engine that later calls will use.
    if (Druckmaschine* m = Maschine(job)) m->Abbrechen();
}

}  // namespace report
