#pragma once

// The reference computation of the posting tests: the monthly totals the
// journal rows of a database call for, and what Kontenwerte holds, both as
// (account key, year, column) -> amount without the zero entries.

#include <map>
#include <tuple>

#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/KontenSql.h"

using Kontensummen = std::map<std::tuple<QString, int, QString>, vb::Currency>;

inline Kontensummen Kontenreferenz(dao::Database& db) {
    // Per index of a booking, the account, its amount and its side.
    struct Rolle {
        const char* konto;
        const char* betrag;
        bool habenBeiEinnahme;
        bool habenBeiAusgabe;
    };
    static const Rolle regel[] = {
        {"Ausgangskonto", "Brutto", false, true},
        {"Gegenkonto", "Netto", true, false},
        {"UStKonto", "UStBetrag", true, false},
    };
    Kontensummen s;
    dao::Recordset rs = db.OpenRecordset("Journal", dao::dbOpenTable);
    for (; !rs.Eof(); rs.MoveNext()) {
        if (vb::CLng(rs.Wert("LfdNr")) <= 0) continue;
        const double datum = vb::CDate(rs.Wert("Belegdatum"));
        const vb::Variant seite = rs.Wert("EA");
        const bool ea = !seite.istNull() && vb::CBool(seite);  // the posting reads Null as False
        for (const Rolle& r : regel) {
            const vb::Variant konto = rs.Wert(r.konto), betrag = rs.Wert(r.betrag);
            if (konto.istNull() || betrag.istNull() || vb::CStr(konto).isEmpty()) continue;
            const int16_t monat = static_cast<int16_t>(vb::Month(datum));
            const bool haben = ea ? r.habenBeiAusgabe : r.habenBeiEinnahme;
            s[{vb::TextSchluessel(vb::CStr(konto)), vb::Year(datum), haben ? HabenSpalte(monat) : SollSpalte(monat)}] +=
                vb::CCur(betrag);
        }
    }
    for (auto it = s.begin(); it != s.end();) it = it->second == vb::Currency() ? s.erase(it) : std::next(it);
    return s;
}

inline Kontensummen Kontenstand(dao::Database& db) {
    Kontensummen s;
    dao::Recordset rs = db.OpenRecordset("Kontenwerte", dao::dbOpenTable);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString k = vb::TextSchluessel(vb::CStr(rs.Wert("KontoNr")));
        const int jahr = vb::CInt(rs.Wert("Buchungsjahr"));
        for (int16_t mo = 1; mo <= 12; ++mo) {
            for (const QString& sp : {SollSpalte(mo), HabenSpalte(mo)}) {
                const vb::Variant v = rs.Wert(sp);
                if (!v.istNull() && vb::CCur(v) != vb::Currency()) s[{k, jahr, sp}] = vb::CCur(v);
            }
        }
    }
    return s;
}
