/*
 * Holds the process-wide client state in a function-local static, created on first use, and renews
 * it in place, so references to it stay valid.
 */
#include "core/Mandant.h"

MandantZustand& AktiverMandant() {
    static MandantZustand zustand;
    return zustand;
}

// A field not copied here falls back to its default at every switch.
void MandantZustandErneuern() {
    MandantZustand& m = AktiverMandant();
    MandantZustand neu;
    neu.Arbeitsbereich = m.Arbeitsbereich;
    neu.Datenverzeichnis = m.Datenverzeichnis;
    neu.AktiveMandantNr = m.AktiveMandantNr;
    neu.MandantDateiname = m.MandantDateiname;
    neu.AbweichendesGeschaeftsjahr = m.AbweichendesGeschaeftsjahr;
    neu.GeschaeftsjahrStartmonat = m.GeschaeftsjahrStartmonat;
    neu.AktuellerBenutzer = m.AktuellerBenutzer;
    neu.AdministratorAngemeldet = m.AdministratorAngemeldet;
    neu.StandardHauptwaehrung = m.StandardHauptwaehrung;
    neu.Satzsperre = m.Satzsperre;
    m = std::move(neu);
}
