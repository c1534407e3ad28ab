#include "app/Einrichtung.h"

#include "app/Programmteile.h"
#include "app/Rechner.h"
#include "app/Wertkopie.h"
#include "app/WertkopieEinsetzen.h"
#include "app/MDIForm1.h"
#include "core/MandantAktivieren.h"
#include "framework/Suche.h"
#include "framework/TexteSymbolleiste.h"
#include "framework/datsuche.h"
#include "journal/BuchungsTabelle.h"
#include "masterdata/StammMaske.h"
#include "posting/Buchungsjahr.h"
#include "posting/Kontenwerte.h"
#include "posting/Reorganisation.h"
#include "posting/UStKuerzel.h"

void ProgrammteileEinrichten() {
    // The search dialog of the working windows, and the F6 value going
    // straight into the field (never through the clipboard).
    DatsucheInstallieren();
    WertEinsetzen = [](QWidget* feld, const QString& wert) { FeldwertEinsetzen(feld, wert, true); };
    // F2 and F6 of the working windows.
    RechnerAufrufen = [](bool uebernahme) { RechnerZeigen(uebernahme); };
    WertlisteZeigen = [](dao::Recordset& werte, const QFont& schrift) -> std::optional<QString> {
        F6Kopie liste(Hauptfenster());
        liste.SucheperClipboard(true);
        liste.Daten(werte);
        liste.Schrift(schrift);
        liste.ZeigenModal();
        if (!liste.Gewaehlt) return std::nullopt;
        return liste.Wert;
    };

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

    // The journal window, one instance at a time.
    FensterfabrikEintragen(QStringLiteral("BuchungsTabelle"), [](int16_t) -> ui::Arbeitsfenster* { return BuchungsTabelle::Instanz(); });
    // The one master-data window, for each of its seven kinds.
    FensterfabrikEintragen(QStringLiteral("StammMaske"), [](int16_t art) -> ui::Arbeitsfenster* {
        auto* fenster = new StammMaske;
        fenster->Daten(art);
        return fenster;
    });

    BandroutineEintragen(QStringLiteral("TexteSymbolleiste"), [](ui::Band& band) {
        TexteSymbolleiste dialog(Hauptfenster());
        dialog.Datenband(&band);
        dialog.ZeigenModal();
    });
}
