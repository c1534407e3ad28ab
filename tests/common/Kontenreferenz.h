#pragma once

// The monthly totals two ways, for the tests that post: as Kontenwerte holds
// them, and as a small reference computation from the journal rows calls for.
// (account key, year, month column) -> amount; zero amounts left out.

#include <QString>
#include <map>
#include <tuple>

#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/KontenSql.h"

using Summen = std::map<std::tuple<QString, int, QString>, vb::Currency>;

inline Summen KontenwerteGespeichert(dao::Database& db) {
    Summen s;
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

// The posting rule: per index of a booking, the side of its account.
inline Summen KontenwerteNachJournal(dao::Database& db) {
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
    Summen s;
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
