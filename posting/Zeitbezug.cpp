#include "posting/Zeitbezug.h"

#include "core/Mandant.h"
#include "platform/vb/Datum.h"

namespace {

int16_t startmonat() {
    const int16_t s = AktiverMandant().GeschaeftsjahrStartmonat;
    return s >= 1 && s <= 12 ? s : int16_t(1);
}

}  // namespace

int16_t GeschaeftsjahrVon(double datum) {
    const int jahr = vb::Year(datum);
    return static_cast<int16_t>(vb::Month(datum) < startmonat() ? jahr - 1 : jahr);
}

int16_t GeschaeftsmonatVon(int16_t monat) { return static_cast<int16_t>((monat - startmonat() + 12) % 12 + 1); }

void BuchungsjahrGrenzen(double& beginn, double& ende) {
    const MandantZustand& m = AktiverMandant();
    if (m.GeschaeftsjahrEnde > m.GeschaeftsjahrBeginn) {
        beginn = m.GeschaeftsjahrBeginn;
        ende = m.GeschaeftsjahrEnde;
        return;
    }
    beginn = vb::DateSerial(m.AktuellesBuchungsjahr, startmonat(), 1);
    ende = vb::DateSerial(m.AktuellesBuchungsjahr + 1, startmonat(), 1) - 1;
}

bool BuchungsmonatGesperrt(double datum) {
    return AktiverMandant().Monatssperren[static_cast<size_t>(vb::Month(datum) - 1)];
}
