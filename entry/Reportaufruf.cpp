/*
 * Drives the printing of a window as a loop around one shared object: each pass resets
 * ReportEinstellung, lets the chooser fill it, fetches the data through the caller's callback and
 * hands both to the output.
 */
#include "entry/Reportaufruf.h"

#include "reports/ReportAusgabe.h"

Reportwahl ReportAuswahlAufrufen;

Reportausgabe ReportAusgabeAufrufen = ReportAusgeben;

void ReportSchleife(const QString& kategorie, int32_t vorgabeTyp, const QFont& schrift, QWidget* fenster,
                    const Reportdaten& daten) {
    ReportEinstellungen& r = ReportEinstellung;
    do {
        // A repetition left over from an earlier run must not loop here.
        r.Wiederholen = false;
        r.KontoblattModus = false;
        r.AlleTypen = false;
        r.VorgabeTyp = vorgabeTyp;
        if (!ReportAuswahlAufrufen) return;
        bool abbruch = false;
        ReportAuswahlAufrufen(kategorie, abbruch, schrift);
        if (abbruch) {
            r.Wiederholen = false;
            return;
        }
        ReportVariablen variablen;
        dao::Recordset* quelle = nullptr;
        try {
            quelle = daten(variablen);
        } catch (const vb::Fehler&) {
            // A failed fetch counts as no data: the output is skipped, but the loop condition
            // still decides on another pass.
            quelle = nullptr;
        }
        if (quelle) {
            bool nurAuswahl = false;
            std::vector<dao::Lesezeichen> lesezeichen;
            QString sortierungen;
            try {
                // Wiederholen goes in by reference, so the output too can end or extend the loop.
                ReportAusgabeAufrufen(*quelle, r.ProjektTyp, nurAuswahl, lesezeichen, r.Wiederholen, r.Reportdatei,
                                      r.Ausgabeziel, variablen, r.Kopien, fenster, nullptr, sortierungen);
            } catch (const vb::Fehler&) {
            }
        }
    } while (r.Wiederholen);
}
