#pragma once

#include <QString>
#include <QStringList>

// The booking mask's period journal: the query text from period, search,
// filter and sort order.

struct MaskenJournalTeile {
    double beginn = 0, ende = 0;       // the period range
    bool direktverbindung = false;
    QString suchbedingung, filterbedingung;
    QString sortierfeld = QStringLiteral("LfdNr");
    QString sortierrichtung = QStringLiteral("ASC");
};

// "(Belegdatum BETWEEN #..# AND #..#)", under the direct link only the rows
// this program wrote.
QString MaskenZeitraumbedingung(double beginn, double ende, bool direktverbindung);
// " WHERE " & period [" AND " & search] [" AND " & filter].
QString MaskenJournalBedingung(const MaskenJournalTeile& t);
// The order: the sort field must be a field of Journal (any letter case;
// felder holds the names) or a registered column expression (ausdruecke),
// the direction "ASC" or "DESC"; anything else sorts by LfdNr. The layout
// file that names them can be written by every user.
QString MaskenSortierung(const QString& feld, const QString& richtung, const QStringList& felder,
                         const QStringList& ausdruecke = {});
// The whole query text.
QString MaskenJournalSql(const MaskenJournalTeile& t, const QStringList& felder, const QStringList& ausdruecke = {});
