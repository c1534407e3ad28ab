#pragma once

// A list of the client's bookings through the report output and the real
// engine: the bookings, the project with its sum line, and a run to a file
// as the chooser leaves the settings record. Shared by the tests and the
// benchmark of the output.

#include <QDir>
#include <QString>
#include <vector>

#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "reports/ReportAusgabe.h"

namespace reportlauf {

// n bookings: LfdNr i, Belegnummer "B<i>", Buchungstext "Zeile <i>", Brutto i * 10.25.
inline void buchungen(int n) {
    AktiverMandant().MandantDatenbank.SqliteAusfuehren(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, "
                       "Brutto, Netto) SELECT i, 45292 + i, 'B' || i, 'Zeile ' || i, '1000', '4400', 0, i * 102500, "
                       "i * 102500 FROM n")
            .arg(n)
            .toUtf8());
}

inline const QString Abfrage = QStringLiteral("SELECT LfdNr, Belegnummer, Buchungstext, Brutto FROM Journal");

inline dao::Recordset daten() {
    return AktiverMandant().MandantDatenbank.OpenRecordset(Abfrage + QStringLiteral(" ORDER BY LfdNr"), dao::dbOpenDynaset);
}

// The bookings as a list with a head text and the sum of Brutto in its end line.
inline bool journalprojekt(const QString& datei, QString& fehler) {
    using namespace report;
    ProjektBauer b(Projektart::Liste);
    b.summe(QStringLiteral("@Summe01"), QStringLiteral("Brutto"));
    b.text(QStringLiteral("Kopf"), {20, 15, 170, 8}, {QStringLiteral("\"Journal Testmandant\"")});
    Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 30, 170, 220}, {30, 100, 40});
    t.kopfzeilen.push_back(ProjektBauer::zeile(QStringLiteral("Kopf"), {QStringLiteral("\"Beleg\""), QStringLiteral("\"Text\""),
                                                                        QStringLiteral("\"Betrag\"")}));
    t.datenzeilen.push_back(ProjektBauer::zeile(QStringLiteral("Daten"), {QStringLiteral("Belegnummer"), QStringLiteral("Buchungstext"),
                                                                          QStringLiteral("Format(Brutto, \"#,##0.00\")")}));
    t.endzeilen.push_back(ProjektBauer::zeile(QStringLiteral("Ende"), {QStringLiteral("\"Summe\""), QString(),
                                                                       QStringLiteral("Format(@Summe01, \"#,##0.00\")")}));
    return ProjektSchreiben(datei, b.roh(), fehler);
}

// The export settings as the chooser leaves them: format, file, and the
// folder the way callers pass it, with Windows separators.
inline void exportEinstellen(const QString& format, const QString& ordner, const QString& datei) {
    ReportEinstellung.ExportFormat = format;
    ReportEinstellung.ExportDatei = datei;
    ReportEinstellung.ExportPfad = QString(QDir(ordner).absolutePath() + u'/').replace(u'/', u'\\');
}

// One run to the file target over the data with the caller's variables.
inline void dateiAusgeben(const QString& projekt, dao::Recordset rs, QWidget* fenster, ReportVariablen v = {}) {
    std::vector<dao::Lesezeichen> lz;
    int32_t typ = projekttyp::Liste, ziel = ausgabeziel::Datei;
    bool nein = false, w = false;
    int16_t k = 1;
    QString d = projekt, so;
    ReportAusgeben(rs, typ, nein, lz, w, d, ziel, v, k, fenster, nullptr, so);
}

}  // namespace reportlauf
