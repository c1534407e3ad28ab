// Report projects lie in the program folder where anyone can edit them: the
// reader and its formula compiler must take any bytes, and what it accepts
// must write and read back to the same model.
#include <cstdint>
#include <cstdlib>

#include "platform/report/Projektdatei.h"

namespace {

void auswerten(const report::Projekt& p, const report::Formeltext& f) {
    if (!f.code) return;
    report::Auswertungskontext k;
    k.namen = &p.namen;
    k.unbekannteLeer = true;
    report::Wert w;
    QString fehler;
    f.code->auswerten(k, w, fehler);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The designer reads formulas as texts: only a damaged file is refused then.
    report::Projekt roh;
    report::Projektfehler rohFehler;
    const bool rohGelesen = report::ProjektAusBytes(bytes, roh, rohFehler, false);
    if (!rohGelesen && rohFehler.ergebnis != report::DruckDateiDefekt) std::abort();
    report::Projekt p;
    report::Projektfehler fehler;
    if (!report::ProjektAusBytes(bytes, p, fehler)) {
        if (fehler.ergebnis == report::DruckOk || fehler.detail.isEmpty()) std::abort();
        if (fehler.ergebnis == report::DruckFormelfehler && !rohGelesen) std::abort();
        return 0;
    }
    if (!rohGelesen || !(roh == p)) std::abort();
    for (const auto& s : p.summen) auswerten(p, s.formel);
    for (const auto& o : p.objekte) {
        auswerten(p, o.bedingung);
        for (const auto& a : o.absaetze) auswerten(p, a.formel);
        if (o.tabelle)
            for (const auto& z : o.tabelle->datenzeilen)
                for (const auto& c : z.zellen) auswerten(p, c.formel);
    }
    report::Projekt zurueck;
    if (!report::ProjektAusBytes(report::ProjektAlsJson(p), zurueck, fehler) || !(zurueck == p)) std::abort();
    return 0;
}
