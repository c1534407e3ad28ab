#include "app/Einrichtung.h"

#include "app/Programmteile.h"
#include "app/MDIForm1.h"
#include "core/MandantAktivieren.h"
#include "framework/TexteSymbolleiste.h"
#include "posting/Buchungsjahr.h"
#include "posting/Kontenwerte.h"
#include "posting/Reorganisation.h"
#include "posting/UStKuerzel.h"

void ProgrammteileEinrichten() {
    // What the client activation and compacting run of the posting layer.
    Mandantendienste& d = MandantendiensteSetzen();
    d.UStKuerzelLaden = [](bool schreiben) {
        if (!schreiben) UStKuerzelLaden();
    };
    d.KontenwerteErgaenzen = [](int16_t jahr) { KontenwerteErgaenzen(jahr); };
    d.JournalBereinigen = [] { JournalBereinigen(); };

    // The active booking year only, after a question.
    ProgrammroutineEintragen(QStringLiteral("Buchungsreorganisation"),
                             [](int16_t) { Buchungsreorganisation(true, false); });
    ProgrammroutineEintragen(QStringLiteral("BuchungsjahrLoeschen"), [](int16_t) { BuchungsjahrLoeschen(); });

    BandroutineEintragen(QStringLiteral("TexteSymbolleiste"), [](ui::Band& band) {
        TexteSymbolleiste dialog(Hauptfenster());
        dialog.Datenband(&band);
        dialog.ZeigenModal();
    });
}
