#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"

// The change record of a client's journal: a row for every booking added or
// deleted and for every change of what its day sums count (date, accounts,
// amounts, direction), written by triggers on Journal, so for every station
// and program that writes the file. A station that sees another's commit
// reads from it which accounts and days changed instead of reading all
// again. Only the newest rows are kept. A system table (hidden from the
// table lists like the engine's own ones); the year archive leaves it out.
extern const QString JournalaenderungenTabelle;

// Creates the table and its triggers where missing, all or nothing; nothing
// when they are there. Refused (vb::Fehler) while the journal lacks a column
// the triggers read: a trigger naming a missing column would stop every
// write to the journal.
void JournalaenderungenAnlegen(dao::Database& db);
// Drops the triggers and the table (a copy that leaves the program).
void JournalaenderungenEntfernen(dao::Database& db);
// Whether the journal of schema on db records every change: the table and
// each trigger in place on Journal. False when it cannot be read.
bool JournalaenderungenVollstaendig(const dao::Database& db, const QByteArray& schema);

struct Journalaenderung {
    int64_t nr = 0;
    // Before and after (an insert has no before, a delete no after): the
    // whole day of Belegdatum (none for a date that is no number) and the
    // source, counter and VAT account.
    struct Seite {
        std::optional<double> tag;
        QString konten[3];
    } seiten[2];
};

// The newest number in the record, 0 while it is empty; -1 when it cannot
// be read.
int64_t JournalaenderungenLetzte(const dao::Database& db, const QByteArray& schema);
// The rows after nr, when the record still holds nr itself (or starts at 1
// for nr 0) and no more than hoechstens follow; nullopt otherwise (pruned
// past nr, started again, more than that many, not readable).
std::optional<std::vector<Journalaenderung>> JournalaenderungenNach(const dao::Database& db, const QByteArray& schema,
                                                                   int64_t nr, int hoechstens);
