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

namespace {

// What a booking posts on an account in each role, as posting books it.
const struct {
    const char* feld;
    const char* betrag;
} rollen[] = {{"Ausgangskonto", "IIF(EA, -Brutto, Brutto)"},
              {"Gegenkonto", "IIF(EA, Netto, -Netto)"},
              {"UStKonto", "IIF(EA, UStBetrag, -UStBetrag)"}};

}  // namespace

QString MonatsbuchungenSql(const Monatsbuchungsort& ort) {
    const QString k = SqlText(ort.konto);
    const QString lfd = QString::number(ort.lfdNr);
    const QString tag = SqlDatum(vb::Variant::Datum(ort.datum));
    // Before the row on its own day: a Null voucher number first, then the
    // numbers in text order, then the running number.
    QString vorher;
    if (ort.belegnummer.istNull() || ort.belegnummer.istEmpty()) {
        vorher = QStringLiteral("(Belegnummer Is Null AND LfdNr < ") + lfd + u')';
    } else {
        const QString b = SqlText(vb::CStr(ort.belegnummer));
        vorher = QStringLiteral("(Belegnummer Is Null OR Belegnummer < ") + b + QStringLiteral(" OR (Belegnummer = ") + b +
                 QStringLiteral(" AND LfdNr < ") + lfd + QStringLiteral("))");
    }
    QString weitere;
    if (ort.direktverbindung) weitere += QStringLiteral(" AND IIF(Splittbuchung, False, True)");
    const QString frueher = QStringLiteral(" AND Belegdatum >= ") + SqlDatum(vb::Variant::Datum(ort.monatsbeginn)) +
                            QStringLiteral(" AND Belegdatum < ") + tag + weitere;
    const QString amTag = QStringLiteral(" AND Belegdatum = ") + tag + QStringLiteral(" AND ") + vorher + weitere;
    QStringList teile;
    // The row not to count is taken off again by its key rather than
    // filtered out, so that the month is read from the index alone.
    const QString ohne = QStringLiteral(" AND LfdNr = ") + QString::number(ort.ohneLfdNr);
    for (const auto& r : rollen)
        for (const QString* bereich : {&frueher, &amTag}) {
            const QString teil = QString::fromLatin1(r.feld) + QStringLiteral(" = ") + k + *bereich;
            if (bereich == &amTag || !ort.ohneFruehereTage)
                teile << QStringLiteral("SELECT Sum(") + QString::fromLatin1(r.betrag) + QStringLiteral(") AS Summe FROM Journal WHERE ") + teil;
            if (ort.ohneLfdNr > 0)
                teile << QStringLiteral("SELECT -Sum(") + QString::fromLatin1(r.betrag) +
                             QStringLiteral(") AS Summe FROM Journal WHERE ") + teil + ohne;
        }
    if (ort.direktverbindung) {
        QString bedingung = QStringLiteral("Journal.Belegdatum >= ") + SqlDatum(vb::Variant::Datum(ort.monatsbeginn)) +
                            QStringLiteral(" AND Journal.Belegdatum <= ") + tag + QStringLiteral(" AND (Journal.Belegdatum < ") + tag +
                            QStringLiteral(" OR ") + QString(vorher).replace(QStringLiteral("Belegnummer"), QStringLiteral("Journal.Belegnummer"))
                                                         .replace(QStringLiteral("LfdNr"), QStringLiteral("Journal.LfdNr")) +
                            u')';
        if (ort.ohneLfdNr > 0) bedingung += QStringLiteral(" AND Journal.LfdNr <> ") + QString::number(ort.ohneLfdNr);
        teile << QStringLiteral("SELECT Sum(IIF(ISNULL(Splittbuchungen.Soll), 0, Splittbuchungen.Soll) - "
                                "IIF(ISNULL(Splittbuchungen.Haben), 0, Splittbuchungen.Haben)) AS Summe FROM Journal INNER JOIN "
                                "Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr WHERE Splittbuchungen.KontoNr = ") +
                     k + QStringLiteral(" AND Journal.Splittbuchung = True AND ") + bedingung;
    }
    return QStringLiteral("SELECT Sum(Summe) AS Summe FROM (") + teile.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") AS Teile");
}

QString MonatsspanneSql(const Monatsbuchungsort& ort, double von, double bis) {
    const QString k = SqlText(ort.konto);
    const QString bereich = QStringLiteral(" AND Belegdatum >= ") + SqlDatum(vb::Variant::Datum(von)) +
                            QStringLiteral(" AND Belegdatum < ") + SqlDatum(vb::Variant::Datum(bis)) +
                            (ort.direktverbindung ? QStringLiteral(" AND IIF(Splittbuchung, False, True)") : QString());
    QStringList teile;
    for (const auto& r : rollen)
        teile << QStringLiteral("SELECT Belegdatum, Sum(") + QString::fromLatin1(r.betrag) +
                     QStringLiteral(") AS Summe FROM Journal WHERE ") + QString::fromLatin1(r.feld) + QStringLiteral(" = ") + k +
                     bereich + QStringLiteral(" GROUP BY Belegdatum");
    return teile.join(QStringLiteral(" UNION ALL "));
}
