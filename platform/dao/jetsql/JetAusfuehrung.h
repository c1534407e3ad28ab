#pragma once

// Jet SQL on the engine's databases: what Database::Execute runs.

#include <functional>

#include "platform/dao/Dao.h"
#include "platform/dao/jetsql/JetSql.h"

namespace dao::jet {

// The translation of a statement as db runs it: its tables named with db's
// schema name, "IN 'path'" files attached through Database::FremdeDatenbank.
Uebersetzung FuerDatenbank(Database& db, const QString& jetSql);
// The text of a view stored in db's file: its tables unqualified (they
// resolve in the view's own file) and without our own collation.
Uebersetzung FuerAnsicht(Database& db, const QString& jetSql);

// Runs one Jet action statement (INSERT, UPDATE, DELETE, SELECT ... INTO,
// CREATE TABLE, DROP TABLE) with Execute's options. A SELECT is error 3065,
// a parameter query without values 3061, a failing function in a row its
// runtime error (13 for CDate('abc')).
void Ausfuehren(Database& db, const QString& jetSql, long optionen);

// OpenRecordset of a Jet SELECT: the rows with the Jet types of the columns
// (a Sum of a Currency column is Currency, exact). An action statement is
// 3219, a parameter query without values 3061.
std::shared_ptr<detail::RecordsetKern> AbfrageOeffnen(Database& db, const QString& jetSql, int typ);
// The same for a parameter query with its values, in the order of its
// PARAMETERS clause (missing ones are Null); always a snapshot.
std::shared_ptr<detail::RecordsetKern> AbfrageOeffnen(Database& db, const QString& jetSql,
                                                      const std::vector<vb::Variant>& werte);

// "SELECT ... INTO [f] IN 'path' 'TEXT;'" hands its rows to this hook (the
// exporters install it); without one the statement fails with 3170.
using ExportHaken = std::function<void(Database& db, const Uebersetzung& u)>;
void ExportHakenSetzen(ExportHaken haken);

}  // namespace dao::jet
