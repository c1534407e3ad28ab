#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "posting/Journalbeobachter.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Currency.h"

struct Monatsbuchungsort;

// What the rows of a month post on an account, day by day (as
// MonatsspanneSql counts them), kept by account, month and direct link. A
// row's month up to its day is then the sum of the days before it, and only
// the days not known yet are read. A change through the program's own
// connection drops the days of the rows it changed, one of another station
// the days of the accounts its change record names; a change the observer
// cannot tell day by day drops them all.
class Tagessummen {
public:
    // What the rows of ort's month dated before ort.datum post on ort.konto.
    // Throws vb::Fehler as Abfrage does; nothing half read is kept.
    vb::Currency BisTag(const dao::Database& db, const Monatsbuchungsort& ort);
    // Queries run since the start (for tests and the benchmark).
    long gelesen() const { return m_gelesen; }

private:
    using Tage = std::map<double, vb::Currency>;
    struct Monat {
        Tage tage;
        uint64_t benutzt = 0;  // when last asked for
        QString kontoschluessel;  // the account as the engine compares it
        bool direktverbindung = false;
    };
    Journalbeobachter m_beobachter{true};
    std::map<QString, Monat> m_monate;
    uint64_t m_uhr = 0;
    long m_gelesen = 0;
};
