#include "journal/Journalabfrage.h"

#include "core/Hilfsfunktionen.h"
#include "posting/JournalSql.h"
#include "posting/Kontenwerte.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Variant.h"

#include <QStringList>

QString JournalGrundabfrageText() { return QStringLiteral("SELECT * FROM Journal"); }

QString JournalSortierung() { return QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC"); }

QString JournalZusatzbedingung(bool direktverbindung, const QString& suchsql) {
    QString b;
    if (direktverbindung) b = QStringLiteral("TaldrinBuchung = True");
    if (!suchsql.trimmed().isEmpty()) b += (b.isEmpty() ? QString() : QStringLiteral(" AND ")) + u'(' + suchsql + u')';
    return b;
}

QString JournalBedingungBauen(const QString& konto, double beginn, double ende, bool direktverbindung,
                              const QString& suchsql) {
    const QString k = SqlText(konto);
    QString b = QStringLiteral("(Belegdatum BETWEEN ") + SqlDatum(vb::Variant::Datum(beginn)) + QStringLiteral(" AND ") +
                SqlDatum(vb::Variant::Datum(ende)) + u')';
    // The same rows as "Ausgangskonto = k OR Gegenkonto = k", written so
    // that the engine reads the period in the window's order from the
    // journal's index instead of joining both account indexes and sorting
    // every row of the account.
    b += QStringLiteral(" AND(IIF(Ausgangskonto = ") + k + QStringLiteral(", True, Gegenkonto = ") + k + QStringLiteral("))");
    if (direktverbindung) b += QStringLiteral(" AND (TaldrinBuchung = True)");
    if (!suchsql.trimmed().isEmpty()) b += QStringLiteral(" AND(") + suchsql + u')';
    return b;
}

QString JournalSummenSql(const QString& konto, double beginn, double ende, const QString& weitere) {
    const QString k = SqlText(konto);
    // One branch per role, each read from its account's index by the
    // period: the source account's gross amounts, then the counter
    // account's net amounts of the rows whose source account is another.
    const QString zeitraum = QStringLiteral(" AND (Belegdatum BETWEEN ") + SqlDatum(vb::Variant::Datum(beginn)) +
                             QStringLiteral(" AND ") + SqlDatum(vb::Variant::Datum(ende)) + u')' +
                             (weitere.isEmpty() ? QString() : QStringLiteral(" AND (") + weitere + u')');
    return QStringLiteral("SELECT Sum(Anzahl) AS Anzahl, Sum(Summe) AS Summe FROM (SELECT Count(*) AS Anzahl, "
                          "Sum(IIF(EA, -Brutto, Brutto)) AS Summe FROM Journal WHERE Ausgangskonto = ") +
           k + zeitraum +
           QStringLiteral(" UNION ALL SELECT Count(*) AS Anzahl, Sum(IIF(EA, Netto, -Netto)) AS Summe FROM Journal "
                          "WHERE Gegenkonto = ") +
           k + QStringLiteral(" AND IIF(Ausgangskonto = ") + k + QStringLiteral(", False, True)") + zeitraum +
           QStringLiteral(") AS Rollen");
}

vb::Currency AnfangsbestandErmitteln(const QString& konto, int16_t jahr, double beginn) {
    vb::Currency bestand;
    try {
        if (!KontoMonatswerteLaden(konto, jahr, false)) return bestand;
        const vb::DatumTeile d = vb::DatumZerlegen(beginn);
        const int j = d.jahr, m = d.monat, t = d.tag;
        bestand = MonatswerteSaldo(0, static_cast<int16_t>(m - 1), true);
        if (t > 1) {
            // A range from within a month: that month's bookings before it,
            // which the month totals cannot part.
            vb::Currency abS, abH, sollBis, habenBis, sollAb, habenAb, s, h;
            const QString bedingung = KontoBedingung(konto);
            KontoSaldoErmitteln(konto, beginn, beginn, abS, abH, sollBis, habenBis, s, h, true, bedingung, {});
            KontoSaldoErmitteln(konto, vb::DateSerial(j, m, 1), beginn, abS, abH, sollAb, habenAb, s, h, true,
                                bedingung, {});
            bestand += (sollBis - sollAb) - (habenBis - habenAb);
        }
    } catch (const vb::Fehler&) {
    }
    return bestand;
}

