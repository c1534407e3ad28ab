/*
 * Keeps query rows in memory under their SQL text and drops them all once the database's state has
 * moved. Lesen first brings the state up to date through Stand, then tries the kept rows, then a
 * read started by Vormerken, and only then runs the query itself. Vormerken notes the state number
 * at its start, which Lesen compares afterwards.
 */
#include "journal/Abfragespeicher.h"

#include "platform/dao/Dateistand.h"
#include "posting/Abfrage.h"

long Abfragespeicher::Stand(const dao::Database& db) {
    const Datenstand jetzt = dao::DateistandLesen(db);
    const std::shared_ptr<dao::detail::DatenbankKern> kern = m_kern.lock();
    // The weak pointer no longer locks once its database is gone, so a new one at the same address
    // cannot pass for it.
    if (jetzt.datenversion < 0 || !(jetzt == m_stand) || !kern || kern != db.kernPtr()) {
        m_eintraege.clear();
        m_vorgemerkt.clear();
        m_stand = jetzt;
        m_kern = db.kernPtr();
        ++m_standnummer;
    }
    // Without a readable state nothing read counts as current.
    if (m_stand.datenversion < 0) ++m_standnummer;
    return m_standnummer;
}

const Abfragespeicher::Zeilen& Abfragespeicher::Lesen(const dao::Database& db, const QString& sql) {
    Stand(db);
    if (const auto it = m_eintraege.find(sql); it != m_eintraege.end() && m_stand.datenversion >= 0) return it->second;
    if (auto v = m_vorgemerkt.find(sql); v != m_vorgemerkt.end()) {
        const long stand = v->second.stand;
        std::optional<Zeilen> beiseite = v->second.abfrage->Ergebnis();
        m_vorgemerkt.erase(v);
        // Asked after the read has ended: unchanged since it was started,
        // nothing can have been committed while it read.
        if (beiseite && Stand(db) == stand && m_stand.datenversion >= 0) {
            ++m_gelesen;
            ++m_nebenbei;
            if (m_eintraege.size() >= m_grenze) m_eintraege.clear();
            return m_eintraege[sql] = std::move(*beiseite);
        }
    }
    Zeilen zeilen;
    Abfrage a(db, sql);
    while (a.Naechste()) {
        std::vector<vb::Variant> z;
        z.reserve(static_cast<size_t>(a.Spalten()));
        for (int i = 0; i < a.Spalten(); ++i) z.push_back(a.Wert(i));
        zeilen.push_back(std::move(z));
    }
    ++m_gelesen;
    // Held in a member so that the returned reference outlives the call.
    if (m_stand.datenversion < 0) return m_ungespeichert = std::move(zeilen);
    // The map is emptied before the insertion, so the reference returned stays valid.
    if (m_eintraege.size() >= m_grenze) m_eintraege.clear();
    return m_eintraege[sql] = std::move(zeilen);
}

void Abfragespeicher::Vormerken(const dao::Database& db, const QString& sql) {
    const long stand = Stand(db);
    if (m_stand.datenversion < 0 || m_eintraege.count(sql) || m_vorgemerkt.count(sql)) return;
    auto abfrage = std::make_unique<dao::Nebenabfrage>(db, sql);
    if (!abfrage->gestartet()) return;
    if (m_vorgemerkt.size() >= m_grenze) m_vorgemerkt.clear();
    m_vorgemerkt[sql] = {stand, std::move(abfrage)};
}
