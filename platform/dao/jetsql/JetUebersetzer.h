#pragma once

#include <QString>
#include <vector>

#include "platform/dao/jetsql/JetParser.h"
#include "platform/dao/jetsql/JetSql.h"

namespace dao::jet {

// A table the translator read from the schema, with the fields it saw; a
// cached translation is valid while all of them are unchanged.
struct GeleseneTabelle {
    QString datenbank;
    QString tabelle;
    bool gefunden = false;
    std::vector<FeldInfo> felder;
};

// Translates without the cache; gelesen gets the tables consulted.
Uebersetzung UebersetzenOhneCache(const QString& jetSql, const Schemaauskunft& schema,
                                  std::vector<GeleseneTabelle>* gelesen, const Zugang* zugang = nullptr);

// The file an INSERT INTO t IN 'path' or SELECT ... INTO t IN 'path' writes
// into (not an export); empty when the statement writes into its own database.
QString SchreibPfad(const QString& jetSql);

}  // namespace dao::jet
