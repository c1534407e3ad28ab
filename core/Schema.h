#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"

// The client database: 19 tables, each defined by a field list and an index
// list. Field list items are "name,type,size[,attributes]" separated by ";",
// index list items "name,fields,unique,primary" separated by "/" (fields as
// "+A;+B", flags "-1" for true). Items with too few parts are skipped.

enum Tabellennummer : int16_t {
    tabMandant = 1,
    tabKonten,
    tabKontenwerte,
    tabBuchungsvorlagen,
    tabDauerbuchungen,
    tabJournal,
    tabUStKuerzel,
    tabSammelbeleg,
    tabEinstellungen,
    tabWechselkurse,
    tabKostenstellen,
    tabFiltervorlagen,
    tabKunden,
    tabArtikel,
    tabVorgang,
    tabVorgangszeilen,
    tabJournalHistorie,
    tabAktionsprotokoll,
    // The fingerprints of posted bank-statement rows: one per booking made
    // from a statement row, unique, so no station posts the same row twice.
    tabKontoauszugImporte,
};
inline constexpr int16_t AnzahlTabellen = 19;

// Name, field list and index list of table 1..19 ("" outside that range).
QString TabellenName(int16_t nummer);
QString FeldListe(int16_t nummer);
QString IndexListe(int16_t nummer);

struct FeldDefinition {
    QString name;
    int typ = 0;
    long groesse = 0;
    long attribute = 0;
    bool mitAttributen = false;  // the item had a fourth part
};

struct IndexDefinition {
    QString name;
    QString felder;
    bool eindeutig = false;
    bool primaer = false;
};

std::vector<FeldDefinition> FelderZerlegen(const QString& feldListe);
std::vector<IndexDefinition> IndizesZerlegen(const QString& indexListe);

// The items a table of an older layout is missing by the marker rule: for
// each marker field of the table that feldVorhanden denies, its group. ""
// for tables without markers or with every marker present.
QString FehlendeFeldgruppen(int16_t nummer, const std::function<bool(const QString&)>& feldVorhanden);

// Creates table nummer in db when it is missing; an existing table gets the
// groups of fields its markers say it lacks (each field only when missing).
// Upgrade failures are silent (a later call tries again while the marker is
// still missing); a failed creation is reported and leaves no table.
void TabelleErzeugen(int16_t nummer, dao::Database& db);

// The name of table tabKontoauszugImporte.
extern const QString KontoauszugImporteTabelle;
// Creates table tabKontoauszugImporte when missing (as TabelleErzeugen
// does, quietly); throws when it cannot be created.
void KontoauszugImporteAnlegen(dao::Database& db);
