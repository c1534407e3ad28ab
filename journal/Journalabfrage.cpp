#include "journal/Journalabfrage.h"

#include "core/Hilfsfunktionen.h"
#include "posting/JournalSql.h"
#include "posting/Kontenwerte.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Variant.h"

QString JournalGrundabfrageText() { return QStringLiteral("SELECT * FROM Journal"); }

QString JournalSortierung() { return QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC"); }

QString JournalBedingungBauen(const QString& konto, double beginn, double ende, bool direktverbindung,
                              const QString& suchsql) {
    const QString k = SqlText(konto);
    QString b = QStringLiteral("(Belegdatum BETWEEN ") + SqlDatum(vb::Variant::Datum(beginn)) + QStringLiteral(" AND ") +
                SqlDatum(vb::Variant::Datum(ende)) + u')';
    b += QStringLiteral(" AND(Ausgangskonto = ") + k + QStringLiteral(" OR Gegenkonto = ") + k + u')';
    if (direktverbindung) b += QStringLiteral(" AND (TaldrinBuchung = True)");
    if (!suchsql.trimmed().isEmpty()) b += QStringLiteral(" AND(") + suchsql + u')';
    return b;
}

QString JournalSummenSql(const QString& konto, const QString& bedingung) {
    const QString k = SqlText(konto);
    // Null amounts add nothing to the sum; only a row of neither account
    // needs its 0.
    return QStringLiteral("SELECT Count(*) AS Anzahl, Sum(IIF(Ausgangskonto = ") + k +
           QStringLiteral(", IIF(EA, -Brutto, Brutto), IIF(Gegenkonto = ") + k +
           QStringLiteral(", IIF(EA, Netto, -Netto), 0))) AS Summe FROM Journal WHERE ") + bedingung;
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
