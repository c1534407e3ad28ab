/*
 * Builds a small journal report and drives it through the print calls, so an export can be run
 * with a chosen number of rows. journalSchreiben puts the project on disk, its path goes to
 * listeExportieren, and leise supplies the export keys for a target file. The project's formulas
 * and the fields defined in the print loop meet by name alone, so a column renamed in one place
 * must be renamed in the other. Row contents are computed from the row number, so an expected cell
 * can be worked out again from it.
 */
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <map>

#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Wert.h"

namespace exporthilfen {

inline QString U(const char* s) { return QString::fromUtf8(s); }

// A list of four typed columns, a month group with a header line and an
// end line with the sum.
inline report::Projekt exportprojekt() {
    using namespace report;
    ProjektBauer b(Projektart::Liste);
    // The umlaut, the angle brackets, the ampersand and the quotes are characters that XML or HTML
    // output has to encode or escape.
    b.beschreibung(U("Journal <Müller> & \"Söhne\""));
    b.summe(U("@Summe01"), U("Betrag"));
    b.text(U("Titel"), {20, 15, 170, 8}, {U("\"Journal Müller – Seite \" & Seite()")});
    // The column widths 20 + 30 + 80 + 40 add up to the table width of 170.
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 30, 170, 240}, {20, 30, 80, 40});
    t.kopfzeilen.push_back(ProjektBauer::zeile(U("Kopf"), {U("\"Nr\""), U("\"Datum\""), U("\"Buchungstext\""), U("\"Betrag\"")}));
    t.datenzeilen.push_back(ProjektBauer::zeile(
        U("Daten"), {U("Nr"), U("Format(Datum, \"dd.mm.yyyy\")"), U("Buchungstext"), U("Format(Betrag, \"###,###,##0.00\")")}));
    Gruppe g;
    g.schluessel = U("Monat");
    g.kopf.push_back(ProjektBauer::zeile(U("Gruppe"), {U("\"Monat \" & Monat")}));
    t.gruppen.push_back(g);
    // The two empty formulas hold the middle columns, so the sum lands in the fourth, under
    // Betrag.
    t.endzeilen.push_back(ProjektBauer::zeile(U("Ende"), {U("\"Summe\""), U(""), U(""), U("Format(@Summe01, \"###,###,##0.00\")")}));
    return b.roh();
}

inline QString buchungstext(int i) { return U("Zahlung an Müller & Söhne <") + QString::number(i) + U("> \"bar\""); }
// Day number of 02.01.2019 onwards.
inline int tag(int i) { return 43467 + i % 360; }
inline QString betrag(int i) { return QString::number(i) + U(".25"); }

// Export keys as the report output sets them: format, then the parameters.
inline void exportSetzen(int32_t job, const QString& format, const std::map<QString, QString>& keys) {
    report::DruckoptionSetzen(job, report::DruckoptionZiel, 8);
    report::DruckoptionstextSetzen(job, 2, format);
    for (const auto& [k, v] : keys) report::ExportparameterSetzen(job, 1, format, k, v);
}

// The caller's loop of a list print of n rows; the result of DruckBeenden.
inline int32_t listeExportieren(int32_t job, const QString& projektdatei, const QString& format,
                                const std::map<QString, QString>& keys, int n) {
    using namespace report;
    FelderBeginnen(job);
    VariablenBeginnen(job);
    for (const char* f : {"Nr", "Betrag"}) FeldDefinieren(job, U(f), U("1"), TypZahl);
    FeldDefinieren(job, U("Datum"), U("43466"), TypDatum);
    FeldDefinieren(job, U("Buchungstext"), U("Text"), TypText);
    FeldDefinieren(job, U("Monat"), U("Januar"), TypText);
    int32_t e = DruckBeginnen(job, 2, projektdatei, 0x800, 0, nullptr, U("Reportausgabe"));
    // A failed start returns at once, without DruckBeenden.
    if (e != 0) return e;
    exportSetzen(job, format, keys);
    while ((e = Drucken(job)) == DruckSeiteVoll) {}
    for (int i = 1; i <= n && e == 0; ++i) {
        FeldDefinieren(job, U("Nr"), QString::number(i), TypZahl);
        FeldDefinieren(job, U("Datum"), QString::number(tag(i)), TypDatum);
        FeldDefinieren(job, U("Buchungstext"), buchungstext(i), TypText);
        FeldDefinieren(job, U("Betrag"), betrag(i), TypZahl);
        // Integer division changes the group key after 1000 rows: rows 1 to 1000 give "M1", row
        // 1001 gives "M2".
        FeldDefinieren(job, U("Monat"), U("M") + QString::number((i - 1) / 1000 + 1), TypText);
        e = ZeileDrucken(job);
        // On a full page the same row is offered again after Drucken, with its fields still set,
        // so no row is skipped.
        while (e == DruckSeiteVoll) {
            e = Drucken(job);
            if (e == 0) e = ZeileDrucken(job);
        }
    }
    if (e == 0)
        while ((e = TabelleAbschliessen(job)) == DruckSeiteVoll) {}
    const int32_t ende = DruckBeenden(job, 0);
    // A negative code from the loop wins over the result of DruckBeenden, which is called even
    // after an error.
    return e < 0 && e != DruckSeiteVoll ? e : ende;
}

// The export project written as "Journal.LST" into the folder; its path, or
// empty with the detail.
inline QString journalSchreiben(const QString& ordner, QString& fehler) {
    const QString datei = QDir(ordner).filePath(U("Journal.LST"));
    return report::ProjektSchreiben(datei, exportprojekt(), fehler) ? datei : QString();
}

inline std::map<QString, QString> leise(const QString& datei) {
    const QFileInfo fi(datei);
    // absolutePath() has no slash at its end, so "/tmp/a/x.pdf" is split into "/tmp/a/" and
    // "x.pdf".
    return {{U("Export.Path"), fi.absolutePath() + u'/'}, {U("Export.File"), fi.fileName()}, {U("Export.Quiet"), U("1")}};
}

}  // namespace exporthilfen
