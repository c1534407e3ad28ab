#pragma once

// Tokenizer, syntax tree and parser of the Jet SQL dialect. The printer
// (JetUebersetzer.cpp) and the check of outside conditions (JetPruefung.cpp)
// work on the tree only; no text of the input reaches SQLite unparsed.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/vb/Konvertierung.h"

namespace dao::jet {

// Limits that keep hostile input from exhausting stack or memory.
inline constexpr int MaxSqlLaenge = 65536;
inline constexpr int MaxTiefe = 200;

// Jet's lexer knows ASCII digits and blanks only; Qt's isDigit and isSpace
// take those of every script, which SQLite then refuses or reads otherwise.
using vb::IstZiffer;
inline bool IstLeerzeichen(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

enum class TokArt { Ende, Name, KlammerName, Zahl, Text, Datum, Symbol };

struct Token {
    TokArt art = TokArt::Ende;
    QString text;      // name, symbol, number text, string value
    QString gross;     // Name: the text in upper case, for keywords
    bool schluessel = false;  // Name: a reserved word of the grammar
    double datum = 0;  // Datum: OLE day number
    int pos = 0;
    int laenge = 0;
};

// Splits a Jet SQL text; throws DaoError 3075 for an unterminated string,
// name or date and for characters that have no meaning.
std::vector<Token> Zerlegen(const QString& text);

struct Abfrage;

enum class AArt {
    Zahl,        // text: the literal as written
    Text,        // text: the value
    Datum,       // zahl: OLE day number
    Null,
    Wahrheit,    // zahl: -1 / 0
    Name,        // text: field, tabelle: qualifier (may be empty)
    Stern,       // "*" or "t.*" as argument of Count or in a select list
    Funktion,    // text: name as written; args
    Unaer,       // op: "-", "+", "NOT"; args[0]
    Binaer,      // op; args[0], args[1]
    Zwischen,    // args: x, a, b; nicht
    InListe,     // args: x, elements; nicht
    InAbfrage,   // args[0]: x; sub; nicht
    Wie,         // args: x, pattern; nicht
    IstNull,     // args[0]; nicht
    Unterabfrage,// sub (scalar)
    Existiert,   // sub
};

struct Ausdruck {
    AArt art = AArt::Null;
    QString text;
    QString tabelle;
    QString op;  // upper case: "+", "-", "*", "/", "\\", "^", "&", "MOD", "=", "<>", "<", ">", "<=", ">=", "AND", "OR", "XOR", "EQV", "IMP", "NOT"
    double zahl = 0;
    bool nicht = false;
    std::vector<std::unique_ptr<Ausdruck>> args;
    std::unique_ptr<Abfrage> sub;
    int pos = 0;   // source range, for messages
    int ende = 0;
};
using AusdruckP = std::unique_ptr<Ausdruck>;

// One table reference or join in FROM.
struct Quelle {
    enum Art { Tabelle, Unterabfrage, Verbund } art = Tabelle;
    QString name;   // table name
    QString pfad;   // "IN 'path'" (empty: this database)
    bool hatPfad = false;
    QString alias;
    std::unique_ptr<Abfrage> sub;
    // Verbund
    enum Verbundart { Inner, Links, Rechts, Kreuz } verbund = Inner;
    std::unique_ptr<Quelle> links, rechts;
    AusdruckP bedingung;
    int pos = 0;
};

struct SpaltenAusdruck {
    AusdruckP ausdruck;  // Stern for "*" / "t.*"
    QString alias;
    bool hatAlias = false;
};

struct Sortierung {
    AusdruckP ausdruck;
    bool absteigend = false;
};

struct Ziel {  // INTO
    QString name;
    QString pfad;
    bool hatPfad = false;
    QString typ;  // connect string: "TEXT;", "EXCEL 5.0;", ...
};

struct Abfrage {
    bool distinct = false;
    bool distinctrow = false;
    std::optional<double> top;
    bool topProzent = false;
    std::vector<SpaltenAusdruck> spalten;
    std::optional<Ziel> into;
    std::vector<std::unique_ptr<Quelle>> from;
    AusdruckP where;
    std::vector<AusdruckP> groupBy;
    AusdruckP having;
    std::vector<Sortierung> orderBy;
    // SELECT ... UNION [ALL] SELECT ...: the further parts, ORDER BY above applies to all.
    struct Teil { std::unique_ptr<Abfrage> abfrage; bool alle = false; };
    std::vector<Teil> union_;
    // TRANSFORM agg SELECT ... PIVOT expr [IN (...)]
    AusdruckP transformWert;
    QString transformAlias;
    AusdruckP pivot;
    std::vector<AusdruckP> pivotWerte;
    bool hatPivotWerte = false;
    int pos = 0;
};

struct ParameterDekl {
    QString name;
    int typ = 0;  // Jet type code
};

struct Feldzuweisung {
    QString tabelle, feld;
    AusdruckP wert;
    int pos = 0;
};

struct Felddefinition {
    QString name;
    int typ = 0;
    int groesse = 0;
    bool zaehler = false;
    bool pflicht = false;
};

struct Anweisung {
    enum Art { Select, Insert, Update, Delete, ErstelleTabelle, LoescheTabelle } art = Select;
    std::vector<ParameterDekl> parameter;
    std::unique_ptr<Abfrage> abfrage;       // Select; Insert ... SELECT
    // Insert / Update / Delete / DDL
    QString tabelle;
    QString pfad;
    bool hatPfad = false;
    std::vector<QString> spaltenNamen;      // INSERT (cols)
    std::vector<AusdruckP> werte;           // INSERT VALUES
    std::vector<Feldzuweisung> setzen;      // UPDATE
    std::unique_ptr<Quelle> quelle;         // DELETE FROM ..., UPDATE table
    AusdruckP where;
    std::vector<Felddefinition> felder;     // CREATE TABLE
};

// Parses one statement (an optional trailing ";" allowed). Throws DaoError
// with Jet's number and the offending piece.
Anweisung AnweisungParsen(const QString& text);

// Parses one expression that must take the whole text (outside conditions,
// criteria, filters). Throws DaoError 3075.
AusdruckP AusdruckParsen(const QString& text);

// Parses "expr [ASC|DESC] {, expr [ASC|DESC]}" (a sort from a layout or a
// user's extended sort).
std::vector<Sortierung> SortierungParsen(const QString& text);

// Jet's type name in DDL and PARAMETERS ("Text", "Currency", "DateTime", ...);
// 0 when unknown.
int TypAusName(const QString& name);

[[noreturn]] void FehlerMitStelle(long nummer, const QString& quelle, int pos, int ende);

}  // namespace dao::jet
