#pragma once

// What a dynaset's query is made of: the tables behind its keys, its
// columns and where they come from, and the statements that read its keys
// and rows. Shared by a dynaset, its clones and what it opens.

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/jetsql/JetSql.h"

namespace dao::detail {

// The name of key column j in the statements ("__dao_k0", ...).
QByteArray schluesselName(int j);

struct Schluesseltabelle {
    QString bezug;  // the name the query gives it
    std::shared_ptr<const TabellenMeta> meta;
    bool schreibbar = false;
};

// The analysis of a query, shared by a dynaset, its clones and what it opens.
struct Plan {
    QString quelle;           // the Jet text
    QByteArray basis;         // SELECT keys, columns FROM ... (in the query's order)
    QByteArray zeilen;        // the same columns without the row condition, for reading rows by key
    int breite = 0;           // number of keys
    std::vector<Schluesseltabelle> tabellen;
    std::vector<FeldMeta> felder;
    std::vector<char> natuerlich;  // a Currency computed as a plain number
    std::vector<std::pair<QString, QString>> quellen;
    std::vector<int> feldTabelle;  // the key of the table a column belongs to, -1 for computed
    std::vector<int> feldSpalte;   // its column in that table
    std::vector<jet::Spalte> spalten;  // for criteria, filters and sorts
    int seite = -1;           // the updatable table (key index), -1: none
    // For MoveLast without reading every key: the number of rows, and the
    // keys from the end backwards. Empty where the order is not total.
    QByteArray zaehlung;
    QByteArray rueckwaerts;
};

// The analysis of a Jet SELECT as translated (u); nullptr where it has no
// key set (aggregates, DISTINCT, UNION, a source without rowid ...).
std::shared_ptr<Plan> planen(const std::shared_ptr<DatenbankKern>& db, const QString& jetSql, const jet::Uebersetzung& u);

}  // namespace dao::detail
