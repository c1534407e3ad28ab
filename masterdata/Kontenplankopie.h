#pragma once

// Copying accounts from the charts of accounts the program ships
// ("KontenTaldrin.MDB" in the program folder, one table per chart) into the
// active client's Konten.

#include <QString>
#include <QStringList>

#include "platform/dao/Dao.h"
#include "platform/ui/TabellenArray.h"

namespace kontenplan {

// The chart database of the program folder.
QString Dateiname();

// Opened read-only and shared: the program folder may be write-protected
// and several stations may copy at once. Throws vb::Fehler.
dao::Database Oeffnen(const QString& pfad = Dateiname());

// The charts: every table of the database that is no system table.
QStringList Plaene(const dao::Database& db);

// The entries of the chart list: none when the file is missing, the single
// entry "Fehler beim Lesen der Kontenpläne" when it cannot be read, else
// "Kein Kontenplan gewählt" and the charts. db gets the open database.
QStringList Planliste(const QString& pfad, dao::Database& db);

// The condition of a search text, empty for an empty text. With a "-" a
// range over KontoNr (bounds of digits only compare digit-only numbers as
// numbers, so 1000-1500 leaves 12000 out); else words joined by AND/UND and
// OR/ODER, each searched in number, name and evaluation text. Quotes are
// doubled inside every literal.
QString Suchbedingung(const QString& suchtext);

// "SELECT <spalten> FROM [plan] [WHERE ...] ORDER BY KontoNr".
QString Abfrage(const QString& plan, const QString& suchtext, const QString& spalten);

// The listed accounts: KontoNr, Bezeichnung, Auswertungstext, Kontoart.
// Throws vb::Fehler when the chart lacks a column or the text makes the
// query invalid.
void Listen(const dao::Database& db, const QString& plan, const QString& suchtext, ui::TabellenArray& konten);

struct Ergebnis {
    long importiert = 0;
    long fehler = 0;
    long nichtErsetzt = 0;
    bool verweigert = false;  // replacing without the right to change accounts
};

// Copies the accounts of the listing into Konten (every chart column that
// Konten has); with ersetzen existing accounts are overwritten. When any
// account was taken, the new ones get their Kontenwerte row of the booking
// year. Replacing also needs right 49 ("Konten / Ändern"): without it
// nothing is copied.
Ergebnis Kopieren(const dao::Database& db, const QString& plan, const QString& suchtext, bool ersetzen);

// The closing message of a copy run.
QString Meldetext(const Ergebnis& e);

}  // namespace kontenplan
