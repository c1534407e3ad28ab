#pragma once

#include <QString>

#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"

// Structure upgrades of a client database and of the linked Morbek database,
// run at every open. There is no schema version: each step tests the schema
// itself, so on an up-to-date database nothing is added, no row changes and
// no property is written.

// Appends the field when the table has none of that name; true when added.
bool FeldErgaenzen(dao::TableDef& td, const QString& name, int typ, long groesse = 0);
// Allows zero-length values on every Text field (and Memo field with memo).
void LeerTexteErlauben(dao::TableDef& td, bool memo);
// Cleans up after a conversion through the temporary field that stopped
// half-way: a leftover temporary field beside the old one is dropped (the
// old field still holds every value); a temporary field without the old one
// (stopped after the delete), or beside an old one that holds no value at
// all, takes the old field's place.
void UmstellungAufraeumen(dao::Database& db, const QString& tabelle, const QString& alt, const QString& temp);
// Converts field alt to a new type or size through the temporary field temp:
// append temp, copy the values (UPDATE tabelle SET temp = alt), delete alt,
// give temp its name. All in one transaction: on any failure nothing has
// changed. True when converted.
bool FeldTypUmstellen(dao::Database& db, const QString& tabelle, const QString& alt, const QString& temp, int typ,
                      long groesse = 0);

// The upgrade list of the client database. Never fails: a failed step is
// left for the next open.
void MandantStrukturAktualisieren(dao::Database& db);

// The table of the import marks of Sindra's invoices (IdentNr and
// VorgangsDatum unique, the booking's LfdNr, the day of the import); created
// when missing. Throws when it cannot be created.
void SindraImporteAnlegen(dao::Database& db);

// The upgrade list of the linked database. False when its journal index
// Belegdatum (date, voucher number, running number, unique) could not be
// made; fehler then holds why, and the link must not be used. Every other
// failure is left for the next open.
bool DirektDatenbankAktualisieren(dao::Database& db, vb::ErrObjekt* fehler = nullptr);
