#pragma once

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
class Journalbeobachter {
public:
    Journalbeobachter();
    ~Journalbeobachter();
    Journalbeobachter(const Journalbeobachter&) = delete;
    Journalbeobachter& operator=(const Journalbeobachter&) = delete;

    struct Aenderungen {
        bool alle = true;
        std::vector<double> tage;  // whole day numbers, each once
    };
    // What changed in db's Journal since the previous call.
    Aenderungen Abholen(const dao::Database& db);

    struct Protokoll;

private:
    std::shared_ptr<Protokoll> m_p;
};
