/*
 * Passes on the active client's booking year and month locks; locks count from 0, so a March date
 * reads entry 2.
 */
#include "posting/Zeitbezug.h"

#include "core/Mandant.h"
#include "core/Zeitraum.h"
#include "platform/vb/Datum.h"

void BuchungsjahrGrenzen(double& beginn, double& ende) {
    MonatssperrenLaden();
    const MandantZustand& m = AktiverMandant();
    beginn = m.GeschaeftsjahrBeginn;
    ende = m.GeschaeftsjahrEnde;
}

bool BuchungsmonatGesperrt(double datum) {
    return AktiverMandant().Monatssperren[static_cast<size_t>(vb::Month(datum) - 1)];
}
