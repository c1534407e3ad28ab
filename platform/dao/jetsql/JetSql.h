#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "platform/dao/JetTypen.h"

struct sqlite3;

namespace dao::jet {

// Registers the Jet functions and aggregates on a connection (IIf, Nz,
// Format, Year, ..., the LIKE of Jet, the exact Currency sum).
void FunktionenRegistrieren(sqlite3* db);

enum class Anweisungsart { Select, Insert, Update, Delete, SelectInto, Andere };

// A database named by "IN 'path'": the engine attaches it under alias with
// the path bound as a parameter, never pasted into SQL.
struct FremdeDatenbank {
    QString alias;
    QString pfad;
};

// "SELECT ... INTO [f] IN 'path' 'TEXT;'" and the like: handed to an export hook.
struct ExportZiel {
    QString datei;
    QString typ;       // "TEXT;", "EXCEL 5.0;", "HTML EXPORT;"
    QString tabelle;
};

// A result column of a SELECT with its Jet type. roh: the SQLite value is a
// Currency in ten-thousandths (a stored Currency column or an exact aggregate
// of one); otherwise the value is the natural number.
struct Spalte {
    QString name;
    int typ = dbText;
    bool roh = false;
    QString quelltabelle;  // empty for computed columns
    QString quellfeld;
};

struct Uebersetzung {
    QByteArray sql;  // SQLite SQL, UTF-8
    Anweisungsart art = Anweisungsart::Andere;
    std::vector<FremdeDatenbank> fremde;
    std::vector<Spalte> spalten;
    std::optional<ExportZiel> exportZiel;
    QString zielTabelle;  // SELECT ... INTO: the engine creates it with the columns' Jet types
};

// Translates one Jet SQL statement; throws dao::DaoError (3075, 3131, ...)
// with the offending piece for what it does not understand.
Uebersetzung Uebersetzen(const QString& jetSql, const Schemaauskunft& schema);

// A condition that came from outside the program's code (typed by a user,
// from a saved search, from a layout file): accepted only when it is one
// expression over the given fields, literals, operators and the known
// functions. On refusal meldung gets a German text.
bool BedingungPruefen(const QString& bedingung, const std::vector<FeldInfo>& felder, QString* meldung = nullptr);

}  // namespace dao::jet
