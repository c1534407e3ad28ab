/*
 * Builds the SELECT text for the rows of Journal from a MaskenJournalTeile. MaskenJournalSql joins
 * the WHERE part, in which the period is a fixed condition and search and filter are added with
 * AND, to the ORDER BY part. The functions keep no state and only put strings together.
 */
#include "entry/MaskenJournal.h"

#include "core/Hilfsfunktionen.h"
#include "platform/vb/Variant.h"

QString MaskenZeitraumbedingung(double beginn, double ende, bool direktverbindung) {
    QString s = QStringLiteral("(Belegdatum BETWEEN ") + SqlDatum(vb::Variant::Datum(beginn)) + QStringLiteral(" AND ") +
                SqlDatum(vb::Variant::Datum(ende)) + QStringLiteral(")");
    if (direktverbindung) s += QStringLiteral(" AND (TaldrinBuchung = True)");
    return s;
}

QString MaskenJournalBedingung(const MaskenJournalTeile& t) {
    QString s = QStringLiteral(" WHERE ") + MaskenZeitraumbedingung(t.beginn, t.ende, t.direktverbindung);
    if (!t.suchbedingung.isEmpty()) s += QStringLiteral(" AND ") + t.suchbedingung;
    if (!t.filterbedingung.isEmpty()) s += QStringLiteral(" AND ") + t.filterbedingung;
    return s;
}

QString MaskenSortierung(const QString& feld, const QString& richtung, const QStringList& felder,
                         const QStringList& ausdruecke) {
    const QString r = richtung.trimmed().toUpper();
    const QString f = feld.trimmed();
    QString name;
    // The name goes into the query in the spelling of felder, not in the one passed in.
    for (const QString& kandidat : felder)
        if (kandidat.compare(f, Qt::CaseInsensitive) == 0) name = kandidat;
    // Expressions must match exactly, including letter case.
    if (name.isEmpty() && ausdruecke.contains(f)) name = f;
    if (name.isEmpty() || (r != QStringLiteral("ASC") && r != QStringLiteral("DESC")))
        return QStringLiteral(" ORDER BY LfdNr ASC");
    // Rows of one date need further keys for a steady order: "belegdatum" with "desc" gives "
    // ORDER BY Belegdatum DESC, Belegnummer DESC, LfdNr DESC".
    if (name.compare(QStringLiteral("Belegdatum"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ORDER BY Belegdatum ") + r + QStringLiteral(", Belegnummer ") + r + QStringLiteral(", LfdNr ") + r;
    return QStringLiteral(" ORDER BY ") + name + QLatin1Char(' ') + r;
}

QString MaskenJournalSql(const MaskenJournalTeile& t, const QStringList& felder, const QStringList& ausdruecke) {
    return QStringLiteral("SELECT * FROM Journal") + MaskenJournalBedingung(t) +
           MaskenSortierung(t.sortierfeld, t.sortierrichtung, felder, ausdruecke);
}
