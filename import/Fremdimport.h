#pragma once

// The run of the foreign-data import: one new row of the target table
// (Konten, Journal, Kunden or Artikel) per source record, each value
// converted by the type of its target field, all rows in one transaction
// together with the reposting a journal import needs. All or nothing: a
// read error, a value that does not convert, a changed file, any engine
// error rolls the whole run back. Rows the table refuses (a key already
// there, an empty required field), journal rows without a date or in a
// locked month are skipped and counted.

#include <QString>
#include <QStringList>
#include <functional>

#include "import/Fremdtextquelle.h"
#include "platform/dao/Dao.h"

enum class Quellart : int { Text = 0, Dbase = 1, Access = 2 };

struct Fremdimportauftrag {
    Quellart art = Quellart::Text;
    QString pfad;  // the text file
    Textoptionen text;
    bool feldnamen = true;
    QStringList quellfelder;    // the window's source field list (text: column numbers)
    dao::Recordset quelldaten;  // dBase and Access sources
    QString zieltabelle;
    QStringList zuweisungen;  // "Zielfeld = Quellfeld"
    // After each record: records read so far and the percentage.
    std::function<void(long bearbeitet, int prozent)> fortschritt;
};

struct Fremdimportergebnis {
    bool festgeschrieben = false;  // false: refused before the run, or rolled back
    long bearbeitet = 0;
    long importiert = 0;
    bool reorganisiert = false;
    QString meldung;  // the final message as shown
};

// Runs the import and shows its messages (refusals, the final counts or why
// nothing was imported, the reposting's report).
Fremdimportergebnis ImportDurchführen(const Fremdimportauftrag& auftrag);

// The assignments that cannot run: a target field the table lacks or a
// source field the source lacks, as "Zielfeld = Quellfeld" lines.
QStringList UngueltigeZuweisungen(const Fremdimportauftrag& auftrag, const dao::Recordset& ziel);
