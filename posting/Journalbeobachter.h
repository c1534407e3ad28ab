#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/dao/Dao.h"

// Which days of a database's journal may have changed since the last look.
// Rows written through the program's own connection are reported by their
// voucher dates before and after the change (a hook on the connection sees
// every row an INSERT, UPDATE, DELETE or REPLACE touches, also those of a
// transaction rolled back later); anything the hook cannot tell day by day
// counts as a change of every day: a commit of another connection or
// station (data_version), a change of the tables' structure, another
// database, a Journal of the same file under another name, more changed
// rows than are worth keeping apart, the first look.
// With mitProtokoll, another station's commit is told from the file's change
// record (core/Journalaenderungen.h) by account and day, where the file
// keeps one and the reader has not fallen behind it.
class Journalbeobachter {
public:
    explicit Journalbeobachter(bool mitProtokoll = false);
    ~Journalbeobachter();
    Journalbeobachter(const Journalbeobachter&) = delete;
    Journalbeobachter& operator=(const Journalbeobachter&) = delete;

    struct Kontotag {
        QString konto;  // as stored; compare as the engine does (vb::TextSchluessel)
        double tag;
    };
    struct Aenderungen {
        bool alle = true;
        std::vector<double> tage;  // whole day numbers, each once
        // Days of single accounts, from the change record.
        std::vector<Kontotag> kontotage;
        // Another connection committed: what the record does not cover
        // (another file's split lines) may have changed.
        bool fremd = false;
    };
    // What changed in db's Journal since the previous call.
    Aenderungen Abholen(const dao::Database& db);

    struct Protokoll;

private:
    std::shared_ptr<Protokoll> m_p;
};
