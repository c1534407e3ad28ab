#include "posting/Tagessummen.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "posting/Monatsbuchungen.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Abfrage.h"

vb::Currency Tagessummen::BisTag(const dao::Database& db, const Monatsbuchungsort& ort) {
    const Journalbeobachter::Aenderungen aenderungen = m_beobachter.Abholen(db);
    if (aenderungen.alle) m_monate.clear();
    for (double t : aenderungen.tage)
        for (auto& [schluessel, monat] : m_monate) monat.tage.erase(t);
    if (!aenderungen.kontotage.empty()) {
        std::map<QString, std::vector<double>> nachKonto;
        for (const auto& k : aenderungen.kontotage) nachKonto[vb::TextSchluessel(k.konto)].push_back(k.tag);
        for (auto& [schluessel, monat] : m_monate)
            if (const auto it = nachKonto.find(monat.kontoschluessel); it != nachKonto.end())
                for (double t : it->second) monat.tage.erase(t);
    }
    // The record does not cover split lines: a linked file's months go.
    if (aenderungen.fremd) std::erase_if(m_monate, [](const auto& e) { return e.second.direktverbindung; });
    const double bis = ort.datum;
    if (bis <= ort.monatsbeginn) return {};
    const QString schluessel =
        ort.konto + u'|' + QString::number(ort.monatsbeginn) + u'|' + QString::number(int(ort.direktverbindung));
    // What is read inside a transaction may still be rolled back: it is
    // used, not kept.
    sqlite3* h = db.sqliteHandle();
    const bool behalten = h && sqlite3_get_autocommit(h);
    Tage fluechtig;
    if (!behalten)
        if (const auto it = m_monate.find(schluessel); it != m_monate.end()) fluechtig = it->second.tage;
    if (behalten) {
        // Browsing meets a new counter account at nearly every row: the
        // months asked for least lately go, the financial account's stays.
        if (m_monate.size() >= 64 && !m_monate.count(schluessel)) {
            std::vector<uint64_t> zeiten;
            for (const auto& [k, monat] : m_monate) zeiten.push_back(monat.benutzt);
            std::nth_element(zeiten.begin(), zeiten.begin() + 32, zeiten.end());
            const uint64_t grenze = zeiten[32];
            std::erase_if(m_monate, [&](const auto& e) { return e.second.benutzt < grenze; });
        }
        Monat& monat = m_monate[schluessel];
        monat.benutzt = ++m_uhr;
        if (monat.kontoschluessel.isEmpty()) {
            monat.kontoschluessel = vb::TextSchluessel(ort.konto);
            monat.direktverbindung = ort.direktverbindung;
        }
    }
    Tage& tage = behalten ? m_monate[schluessel].tage : fluechtig;
    // The days not known, as runs of days.
    std::vector<std::pair<double, double>> luecken;
    for (double t = ort.monatsbeginn; t < bis; ++t) {
        if (tage.count(t)) continue;
        if (!luecken.empty() && luecken.back().second == t)
            luecken.back().second = t + 1;
        else
            luecken.emplace_back(t, t + 1);
    }
    // Scattered gaps are read as one span rather than query by query.
    if (luecken.size() > 3) luecken = {{luecken.front().first, luecken.back().second}};
    Tage gelesen;
    for (const auto& [von, ende] : luecken) {
        for (double t = von; t < ende; ++t) gelesen[t] = vb::Currency();
        Abfrage a(db, MonatsspanneSql(ort, von, ende));
        ++m_gelesen;
        while (a.Naechste()) {
            const vb::Variant datum = a.Wert(0), summe = a.Wert(1);
            if (datum.istNull() || summe.istNull()) continue;
            gelesen[std::floor(vb::CDate(datum))] += vb::CCur(summe);
        }
    }
    for (const auto& [t, s] : gelesen) tage[t] = s;
    vb::Currency summe;
    for (auto it = tage.lower_bound(ort.monatsbeginn); it != tage.end() && it->first < bis; ++it) summe += it->second;
    return summe;
}
