#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/dao/Dao.h"
#include "platform/vb/Variant.h"

// What the combo and drop-down wrappers hand the F5 search list, in the
// order of its SuchArt.
struct SuchlisteF5Angaben {
    dao::Recordset RecSet;          // the bookmark handed back belongs to it
    QString SuchFeld;               // the field that identifies a record
    QString SQLText;                // the base query of the list
    QFont ft;
    vb::Variant VorgabeSuchRec;     // SuchFeld's value of the record to preselect; empty for none
    QString AufrufSuchVorgabe;      // an SQL condition, empty for none
    QString F3SuchText;             // typed beforehand, empty for none
    QString Videofeld;
    int16_t StammArt = 0;
    dao::Database SuchDatenbank;    // the database the list queries; not open: the client's
};

// Shows the F5 search list modally and returns the bookmark of the chosen
// record in RecSet, empty when the user closed it without a choice.
dao::Lesezeichen SuchlisteF5Aufrufen(const SuchlisteF5Angaben& a);
// The search list over the journal's bookings (the base query, condition
// and database as the window reads them), the booking rs stands on
// preselected; the bookmark of the chosen one in rs, empty without a choice.
dao::Lesezeichen JournalSuchlisteAufrufen(dao::Recordset rs, const QString& sql, const QString& bedingung, const QFont& ft,
                                          const dao::Database& db);
// Stands in for the search list window when set (tests, other hosts).
extern std::function<dao::Lesezeichen(const SuchlisteF5Angaben&)> SuchlisteF5Zeigen;
