#pragma once

// What the callers of every default project define: the fields of their
// real queries on a client database, the schema's tables, and the variables
// and grid columns their windows hand to the report engine.

#include <QString>
#include <functional>
#include <vector>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Wert.h"

struct Name {
    QString name;
    uint32_t typ = report::TypText;
};
using Namen = std::vector<Name>;

// How the caller runs the print.
enum class Modus { Liste, Kontoblatt, Rechnung, Karte };

struct Aufruf {
    Namen felder;     // table fields (list data, sub-records)
    Namen variablen;  // variables (the caller's own, a card's or a sheet's record)
};

struct Aufruferfall {
    const char* datei;
    const char* aufrufer;
    Modus modus;
    std::function<Aufruf()> namen;
};

// The fields of a query, named as the engine gets them, typed by DAO type.
Namen Abfragefelder(dao::Database& db, const QString& sql, const QString& vorsatz = {});
Namen Tabellenfelder(dao::Database& db, const QString& tabelle, const QString& vorsatz = {});
Namen operator+(Namen a, const Namen& b);

// Every caller of every default project.
std::vector<Aufruferfall> Aufruferfaelle();
