#pragma once

// The conditions of the search dialog, apart from its window: literals by the
// field's type, relations, And/Or chains, full text, from/to ranges, and the
// check of condition texts that come from the user or from a saved search.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/dao/JetTypen.h"

// A searchable field: "Tabelle.Feld" and its database type code.
struct Suchfeld {
    QString name;
    int typ = dao::dbText;
};

// What the dialog shows when a value or a condition is refused.
inline const QString SuchEingabeFehler = QStringLiteral("Bitte korrigieren Sie die Eingabe!");

// The Jet literal of a typed value by the field's type: numbers with "." as
// decimal point, dates as #mm-dd-yyyy#, Yes/No as True/False, everything else
// quoted with single quotes doubled. Nothing when the value does not parse.
std::optional<QString> SuchLiteral(const QString& wert, int typ);

// "Konten.[KontoNr] >= '1000'"; relation is one of = >= > < <= <> Like.
// A Like pattern is always a quoted text (no wildcards added). Nothing for an
// unknown relation or a value that does not parse.
std::optional<QString> SuchRelation(const Suchfeld& feld, const QString& relation, const QString& wert);

// Appends a relation by "Und", "Oder" or "Nicht"; the condition so far is
// bracketed first so that a later "Oder" cannot bind into it.
QString RelationAnfuegen(const QString& bisher, const QString& verknuepfung, const QString& relation);

// The full-text condition: the text anywhere in one field, or in the joined
// fields when more than one is given. Empty for an empty text.
QString VolltextBedingung(const QStringList& felder, const QString& text);

// One row of the from/to table.
struct VonBisZeile {
    Suchfeld feld;
    QString von;
    QString bis;
};
struct VonBisErgebnis {
    QString bedingung;  // empty when nothing was entered
    QString suchwert;   // von;bis@ per row, to show the same search again
    int fehlerzeile = -1;  // the first row whose value does not parse
};
VonBisErgebnis VonBisBedingung(const std::vector<VonBisZeile>& zeilen);

// The from/to texts of a stored Suchwert, row by row (missing rows empty).
std::vector<std::pair<QString, QString>> VonBisZerlegen(const QString& suchwert, int zeilen);

// A condition text from outside (typed on the SQL page, a saved search):
// true only when it is one expression over these fields. An empty text is
// accepted (no condition).
bool SuchbedingungPruefen(const QString& bedingung, const std::vector<Suchfeld>& felder);

// Search and filter together: "(s) AND (f)", or the one that is not empty.
QString BedingungenVerbinden(const QString& suche, const QString& filter);
