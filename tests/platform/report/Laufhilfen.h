/*
 * Provides a plain account list and the loop that prints it, for tests that want to step into a
 * run. A project from kontenliste is stored with speichern, and its path goes to liste, which
 * defines the fields, starts the job, prints the rows and ends the job. Two callbacks let a test
 * act after the start and after each printed row.
 */
#pragma once

#include <functional>

#include "Druckhilfen.h"
#include "platform/report/Projekt.h"

namespace laufhilfen {

using druckhilfen::U;

// A list of 18 rows a page: "Kontenliste – Seite n" above, "Konto i" rows.
inline report::Projekt kontenliste() {
    report::ProjektBauer b(report::Projektart::Liste);
    b.beschreibung(U("Kontenliste"));
    b.text(U("Kopf"), {20, 15, 170, 8}, {U("\"Kontenliste – Seite \" & Seite()")});
    report::Tabelle& t = b.tabelle(U("Tabelle"), {20, 40, 170, 200}, {30, 140});
    auto zeile = [](const char* name, std::initializer_list<report::Formeltext> zellen) {
        report::Tabellenzeile z = report::ProjektBauer::zeile(U(name), zellen);
        // The fixed minimum height gives header and data rows the same size, which keeps the
        // number of rows on a page predictable.
        z.mindesthoehe = 10;
        return z;
    };
    t.kopfzeilen.push_back(zeile("Kopf", {U("\"Nr\""), U("\"Bezeichnung\"")}));
    t.datenzeilen.push_back(zeile("Daten", {U("Nr"), U("Bezeichnung")}));
    return b.roh();
}

// Hands back the path even if writing failed; the failure is recorded in the running test, which
// goes on.
inline QString speichern(const QString& datei, const report::Projekt& p) {
    QString f;
    EXPECT_TRUE(report::ProjektSchreiben(datei, p, f)) << f.toStdString();
    return datei;
}

// The caller's loop of a list run; vorbereiten sets the target after the
// start, zeile runs after each row (false stops). The result of the end.
inline int32_t liste(int32_t job, const QString& datei, int zeilen, const std::function<void()>& vorbereiten,
                     const std::function<bool(int)>& zeile = {}, QWidget* fenster = nullptr) {
    using namespace report;
    FelderBeginnen(job);
    VariablenBeginnen(job);
    FeldDefinieren(job, U("Nr"), U("1"), TypZahl);
    FeldDefinieren(job, U("Bezeichnung"), U("Text"), TypText);
    // If the start fails, neither callback runs and DruckBeenden is not called.
    if (const int32_t e = DruckBeginnen(job, 2, datei, 0x800, 0, fenster, U("Reportausgabe"))) return e;
    if (vorbereiten) vorbereiten();
    int32_t e;
    while ((e = Drucken(job)) == DruckSeiteVoll) {}
    for (int i = 1; i <= zeilen && e == 0; ++i) {
        FeldDefinieren(job, U("Nr"), QString::number(i), TypZahl);
        FeldDefinieren(job, U("Bezeichnung"), U("Konto ") + QString::number(i), TypText);
        e = ZeileDrucken(job);
        // The row did not fit, so it is offered again after Drucken with the same field values.
        while (e == DruckSeiteVoll) {
            Drucken(job);
            e = ZeileDrucken(job);
        }
        // A stop by the callback leaves e at 0, so the table is still closed and the job ends in
        // the normal way.
        if (e == 0 && zeile && !zeile(i)) break;
    }
    if (e == 0)
        while ((e = TabelleAbschliessen(job)) == DruckSeiteVoll) {}
    const int32_t ende = DruckBeenden(job, 0);
    return e != 0 ? e : ende;
}

}  // namespace laufhilfen
