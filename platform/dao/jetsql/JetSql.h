#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dao/JetTypen.h"
#include "platform/vb/Variant.h"

struct sqlite3;

namespace dao::jet {

// Registers the Jet functions and aggregates on a connection (IIf, Nz,
// Format, Year, ..., the LIKE of Jet, the exact Currency sum).
void FunktionenRegistrieren(sqlite3* db);
// A function that fails in a row (CDate('abc'), a division by zero in \)
// ends the statement with the SQLite message "[Jet n] text"; this reads the
// runtime error number and its German text back from such a message.
bool FunktionsfehlerLesen(const char* sqliteMeldung, long* nummer, QString* text);

enum class Anweisungsart { Select, Insert, Update, Delete, SelectInto, Andere,
                          ErstelleTabelle,  // CREATE TABLE: zielTabelle, spalten (typ, groesse, zaehler)
                          LoescheTabelle };  // DROP TABLE: zielTabelle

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
    int groesse = 0;        // Text: the source field's size (SELECT ... INTO, CREATE TABLE)
    bool zaehler = false;   // CREATE TABLE: COUNTER / AUTOINCREMENT
    bool pflicht = false;   // CREATE TABLE: NOT NULL
};

// "PARAMETERS name type, ...;": parameter i is bound at index i + 1 of the
// statement, in the storage form of its type (Currency in ten-thousandths,
// Date as day number, Boolean -1/0).
struct Parameter {
    QString name;
    int typ = dbText;
};

struct Uebersetzung {
    QByteArray sql;  // SQLite SQL, UTF-8
    Anweisungsart art = Anweisungsart::Andere;
    std::vector<FremdeDatenbank> fremde;
    std::vector<Spalte> spalten;
    std::optional<ExportZiel> exportZiel;
    QString zielTabelle;  // SELECT ... INTO: the engine creates it with the columns' Jet types
    // SELECT ... INTO t IN 'path': the alias (one of fremde) the target lives in; "" = this database.
    QString zielDatenbank;
    std::vector<Parameter> parameter;
    // The text depends on the data (a crosstab without IN list reads its
    // column values when it is translated); it is not cached.
    bool veraenderlich = false;
};

// SELECT ... INTO t: sql is "INSERT INTO t (columns) SELECT ...", with every
// value in the storage form of its column; the engine creates t from spalten
// first (an existing t is the engine's error 3010).
// SELECT ... INTO [f] IN 'path' 'TEXT;': art SelectInto with exportZiel set,
// sql the plain SELECT of the rows to export.

// Translates one Jet SQL statement; throws dao::DaoError (3075, 3131, ...)
// with the offending piece for what it does not understand. Tables named
// with "IN 'path'" are looked up in schema under their alias (see
// FremdeDatenbanken). Translations are cached per thread by text; a cached
// one is used again only while the tables it read still have the same fields.
Uebersetzung Uebersetzen(const QString& jetSql, const Schemaauskunft& schema);

// How a statement reaches its databases on the engine's connection.
using Anbinden = std::function<QString(const QString& pfad)>;
struct Zugang {
    // The databases named by "IN 'path'": attaches the file (path bound,
    // never pasted into SQL) and returns its alias on the connection, under
    // which schema also knows its tables.
    Anbinden anbinden;
    // The schema name of the database the statement runs in; its tables are
    // named with it unless it is "" or "main".
    QString standardDatenbank;
    // Runs an SQLite query and returns its first column (natural values):
    // "TRANSFORM ... PIVOT x" without IN list asks it for the values of x.
    std::function<std::vector<vb::Variant>(const QByteArray& sqliteSql)> werteLesen;
    // The text is for readers without the engine (a view that other programs
    // open): text compares and sorts name SQLite's NOCASE instead of our own
    // collation, and every text column carries it. Not cached.
    bool ohneEigeneKollation = false;
};
// A cached translation is used again only while anbinden gives the same
// aliases and the database is the same.
Uebersetzung Uebersetzen(const QString& jetSql, const Schemaauskunft& schema, const Zugang& zugang);

// The databases a statement names with "IN 'path'", with the aliases
// Uebersetzen gives them (the first path "jetin1", the next "jetin2", ...).
// The engine attaches them (path bound as a parameter) before it translates.
// Throws as Uebersetzen for a text it cannot read.
std::vector<FremdeDatenbank> FremdeDatenbanken(const QString& jetSql);

// Drops the cached translations of this thread (after a table changed its
// fields the cache notices by itself; this is for tests and memory).
void UebersetzungsCacheLeeren();

// A condition over the fields of an open recordset (FindFirst criteria,
// Filter): an SQLite expression over the columns "name" of the recordset's
// row source (qualified as "tabellenalias"."name" when tabellenalias is
// given). A field is named by its name, or by source table and source field
// ("Konten.KontoNr", Konten.[KontoNr]). Throws DaoError 3075/3061.
QByteArray BedingungUebersetzen(const QString& bedingung, const std::vector<Spalte>& felder,
                                const QString& tabellenalias = {});
// A sort over those fields ("Belegdatum DESC, Konten.KontoNr"): the text of an
// ORDER BY list without the keywords.
QByteArray SortierungUebersetzen(const QString& sortierung, const std::vector<Spalte>& felder,
                                 const QString& tabellenalias = {});

// A condition that came from outside the program's code (typed by a user,
// from a saved search, from a layout file): accepted only when it is one
// expression over the given fields, literals, operators and the known
// functions. On refusal meldung gets a German text.
// A field is named "Feld" or "Tabelle.Feld"; a condition may name "Tabelle.Feld"
// as Tabelle.Feld or Tabelle.[Feld], and a plain "Feld" also by its name alone.
bool BedingungPruefen(const QString& bedingung, const std::vector<FeldInfo>& felder, QString* meldung = nullptr);
// The same for a sort list from outside (a layout file, the extended sort):
// expressions as above, each with an optional ASC or DESC.
bool SortierungPruefen(const QString& sortierung, const std::vector<FeldInfo>& felder, QString* meldung = nullptr);

}  // namespace dao::jet
