/*
 * Builds the SQL that sums what was posted on an account earlier in the month than a given row.
 * MonatsbuchungenSql makes one partial sum per role and date range, joins them with UNION ALL and
 * adds them up outside. MonatsspanneSql gives the sums of whole days, which can replace the
 * earlier days when ohneFruehereTage is set. Both take columns and signs from rollen, so the two
 * results fit together as long as the signs are changed there and nowhere else.
 */
#include "posting/Monatsbuchungen.h"

#include <QStringList>

#include "core/Hilfsfunktionen.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace {

// What a booking posts on an account in each role, as posting books it.
const struct {
    // With Brutto 119, Netto 100 and UStBetrag 19 and EA true, the three accounts get -119, +100
    // and +19, which add up to 0; with EA false the signs turn round.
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
    // A row without a voucher number has just the Null rows with a smaller LfdNr before it.
    if (ort.belegnummer.istNull() || ort.belegnummer.istEmpty()) {
        vorher = QStringLiteral("(Belegnummer Is Null AND LfdNr < ") + lfd + u')';
    } else {
        // For voucher "B2" with LfdNr 7 the rows before it are those with Null, those with "B1",
        // and those with "B2" and an LfdNr below 7.
        const QString b = SqlText(vb::CStr(ort.belegnummer));
        vorher = QStringLiteral("(Belegnummer Is Null OR Belegnummer < ") + b + QStringLiteral(" OR (Belegnummer = ") + b +
                 QStringLiteral(" AND LfdNr < ") + lfd + QStringLiteral("))");
    }
    QString weitere;
    // Split bookings are counted through their lines further down; leaving them in here would
    // count them twice. IIF also lets a Null flag pass as not split.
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
            // Each part starts with the role's own account column. Three roles and two ranges give
            // 6 parts, 12 with a row to take off.
            const QString teil = QString::fromLatin1(r.feld) + QStringLiteral(" = ") + k + *bereich;
            if (bereich == &amTag || !ort.ohneFruehereTage)
                teile << QStringLiteral("SELECT Sum(") + QString::fromLatin1(r.betrag) + QStringLiteral(") AS Summe FROM Journal WHERE ") + teil;
            // Not skipped for the earlier days when ohneFruehereTage is set: the day sums of
            // MonatsspanneSql still contain the row, so it has to be subtracted here.
            if (ort.ohneLfdNr > 0)
                teile << QStringLiteral("SELECT -Sum(") + QString::fromLatin1(r.betrag) +
                             QStringLiteral(") AS Summe FROM Journal WHERE ") + teil + ohne;
        }
    if (ort.direktverbindung) {
        // Covers the whole month up to the row, also with ohneFruehereTage, because
        // MonatsspanneSql leaves split bookings out. The names in vorher get the prefix Journal
        // since LfdNr exists in both joined tables.
        QString bedingung = QStringLiteral("Journal.Belegdatum >= ") + SqlDatum(vb::Variant::Datum(ort.monatsbeginn)) +
                            QStringLiteral(" AND Journal.Belegdatum <= ") + tag + QStringLiteral(" AND (Journal.Belegdatum < ") + tag +
                            QStringLiteral(" OR ") + QString(vorher).replace(QStringLiteral("Belegnummer"), QStringLiteral("Journal.Belegnummer"))
                                                         .replace(QStringLiteral("LfdNr"), QStringLiteral("Journal.LfdNr")) +
                            u')';
        // In this part the row is filtered out directly, not subtracted as above.
        if (ort.ohneLfdNr > 0) bedingung += QStringLiteral(" AND Journal.LfdNr <> ") + QString::number(ort.ohneLfdNr);
        teile << QStringLiteral("SELECT Sum(IIF(ISNULL(Splittbuchungen.Soll), 0, Splittbuchungen.Soll) - "
                                "IIF(ISNULL(Splittbuchungen.Haben), 0, Splittbuchungen.Haben)) AS Summe FROM Journal INNER JOIN "
                                "Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr WHERE Splittbuchungen.KontoNr = ") +
                     k + QStringLiteral(" AND Journal.Splittbuchung = True AND ") + bedingung;
    }
    // A part without rows gives Null, which the outer Sum passes over. If no part has rows the
    // result itself is Null, and the caller has to read that as 0.
    return QStringLiteral("SELECT Sum(Summe) AS Summe FROM (") + teile.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") AS Teile");
}

// Uses just konto and direktverbindung of ort; a row named in ohneLfdNr is still included in these
// sums.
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
