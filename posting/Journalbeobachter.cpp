// The hook's functions are declared only with this switch; Debian's SQLite
// is built with it.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include "posting/Journalbeobachter.h"

#include "core/Journalaenderungen.h"
#include "platform/dao/Dateistand.h"
#include "platform/vb/Konvertierung.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>

struct Journalbeobachter::Protokoll {
    std::mutex m;
    std::string schema;  // the journal's schema name on the connection
    std::string datei;   // its file, to know it under another name
    int spalte = -1;     // the column of Belegdatum
    bool alle = true;
    std::set<double> tage;
    const void* verteiler = nullptr;  // the connection's hook it is registered with
    // The state of the last look.
    std::weak_ptr<dao::detail::DatenbankKern> kern;
    int64_t datenversion = -1, schemaversion = -1;
    // The change record: read at all, in place at the last look, and the
    // newest number seen in it.
    bool mitProtokoll = false;
    bool protokoll = false;
    int64_t letzteNr = 0;
};

namespace {

using Protokoll = Journalbeobachter::Protokoll;

// Beyond this many changed days (a large import) every day counts as changed.
constexpr size_t Hoechstzahl = 512;

// One connection's hook: every observer of a journal on it. A connection
// has one pre-update hook; no other part of the program sets it.
struct Verteiler {
    std::mutex m;
    std::vector<std::weak_ptr<Protokoll>> hoerer;
};

std::mutex verteilerSperre;
// By connection, never freed: a connection opened later at the same address
// finds its hook not yet set and starts with every day changed.
std::map<sqlite3*, std::unique_ptr<Verteiler>>& verteiler() {
    static std::map<sqlite3*, std::unique_ptr<Verteiler>> v;
    return v;
}

void alleGeaendert(Protokoll& p) {
    p.alle = true;
    p.tage.clear();
}

void tagMerken(Protokoll& p, sqlite3_value* w) {
    if (!w) return;
    // A date stored as text or blob lies in no range of days the sums read.
    const int typ = sqlite3_value_type(w);
    if (typ != SQLITE_INTEGER && typ != SQLITE_FLOAT) return;
    const double tag = std::floor(sqlite3_value_double(w));
    if (!std::isfinite(tag)) return;
    p.tage.insert(tag);
    if (p.tage.size() > Hoechstzahl) alleGeaendert(p);
}

void vorAenderung(void* arg, sqlite3* db, int art, const char* schema, const char* tabelle, sqlite3_int64, sqlite3_int64) {
    if (!tabelle || sqlite3_stricmp(tabelle, "Journal") != 0) return;
    auto* v = static_cast<Verteiler*>(arg);
    std::lock_guard sperre(v->m);
    for (auto it = v->hoerer.begin(); it != v->hoerer.end();) {
        const std::shared_ptr<Protokoll> p = it->lock();
        if (!p) {
            it = v->hoerer.erase(it);
            continue;
        }
        ++it;
        std::lock_guard s(p->m);
        if (p->alle) continue;
        if (sqlite3_stricmp(schema, p->schema.c_str()) != 0) {
            const char* datei = sqlite3_db_filename(db, schema);
            if (datei && *datei && p->datei == datei) alleGeaendert(*p);
            continue;
        }
        if (p->spalte < 0 || p->spalte >= sqlite3_preupdate_count(db)) {
            alleGeaendert(*p);
            continue;
        }
        sqlite3_value* w = nullptr;
        if (art != SQLITE_INSERT && sqlite3_preupdate_old(db, p->spalte, &w) == SQLITE_OK) tagMerken(*p, w);
        w = nullptr;
        if (art != SQLITE_DELETE && sqlite3_preupdate_new(db, p->spalte, &w) == SQLITE_OK) tagMerken(*p, w);
    }
}

QByteArray pragma(const QByteArray& schema, const char* name) {
    QByteArray s = schema;
    s.replace('"', "\"\"");
    return "PRAGMA \"" + s + "\"." + name;
}

// The number a PRAGMA gives, -1 when it cannot be read.
int64_t zahl(const dao::Database& db, const QByteArray& sql) {
    try {
        dao::Anweisung a(db, sql, true);
        const int64_t z = a.Schritt() ? sqlite3_column_int64(a.handle(), 0) : -1;
        a.Zuruecksetzen();
        return z;
    } catch (...) {
        return -1;
    }
}

int datumsspalte(const dao::Database& db, const QByteArray& schema) {
    try {
        dao::Anweisung a(db, pragma(schema, "table_info(\"Journal\")"));
        while (a.Schritt())
            if (vb::alsText(a.Spalte(1)).value_or(QString()).compare(QStringLiteral("Belegdatum"), Qt::CaseInsensitive) == 0)
                return static_cast<int>(sqlite3_column_int(a.handle(), 0));
    } catch (...) {
    }
    return -1;
}

}  // namespace

Journalbeobachter::Journalbeobachter(bool mitProtokoll) : m_p(std::make_shared<Protokoll>()) {
    m_p->mitProtokoll = mitProtokoll;
}
Journalbeobachter::~Journalbeobachter() = default;

Journalbeobachter::Aenderungen Journalbeobachter::Abholen(const dao::Database& db) {
    Aenderungen a;
    sqlite3* h = db.istOffen() ? db.sqliteHandle() : nullptr;
    if (!h) return a;
    const QByteArray schema = db.schemaName().toUtf8();
    bool frisch = false;
    {
        std::lock_guard sperre(verteilerSperre);
        std::unique_ptr<Verteiler>& v = verteiler()[h];
        if (!v) v = std::make_unique<Verteiler>();
        frisch = sqlite3_preupdate_hook(h, vorAenderung, v.get()) != v.get();
        std::lock_guard s(m_p->m);
        if (m_p->verteiler != v.get()) {
            std::lock_guard sv(v->m);
            v->hoerer.push_back(m_p);
            m_p->verteiler = v.get();
        }
    }
    // Read inside a transaction, the record may hold rows of ours that are
    // rolled back later, and their numbers given again to another station's.
    const bool ausserhalb = sqlite3_get_autocommit(h) != 0;
    // Our own committed changes, which the hook told already: the record's
    // newest number, read before the data version, so that it holds no row
    // of another station when the version is still the same.
    int64_t eigeneBis = -1;
    {
        bool eigene = false;
        {
            std::lock_guard s(m_p->m);
            eigene = m_p->protokoll && !m_p->alle && !m_p->tage.empty();
        }
        if (eigene && ausserhalb) eigeneBis = JournalaenderungenLetzte(db, schema);
    }
    // The data version before the record: a commit between the two is read
    // from the record now and counted again at the next look, never missed.
    const int64_t datenversion = dao::Datenversion(db);
    const int64_t schemaversion = zahl(db, pragma(schema, "schema_version"));
    int64_t ab = -1;
    {
        std::lock_guard s(m_p->m);
        const bool gleich = !frisch && !m_p->alle && datenversion >= 0 && schemaversion >= 0 &&
                            schemaversion == m_p->schemaversion && m_p->kern.lock() == db.kernPtr() &&
                            m_p->schema == schema.toStdString();
        if (gleich && datenversion == m_p->datenversion) {
            a.alle = false;
            a.tage.assign(m_p->tage.begin(), m_p->tage.end());
            m_p->tage.clear();
            if (m_p->protokoll && eigeneBis > m_p->letzteNr) m_p->letzteNr = eigeneBis;
            return a;
        }
        if (gleich && m_p->protokoll && ausserhalb) ab = m_p->letzteNr;
    }
    if (ab >= 0) {
        // Another connection committed: what it changed, from the record.
        const auto zeilen = JournalaenderungenNach(db, schema, ab, static_cast<int>(Hoechstzahl));
        std::lock_guard s(m_p->m);
        if (zeilen && !m_p->alle) {
            a.alle = false;
            a.fremd = true;
            a.tage.assign(m_p->tage.begin(), m_p->tage.end());
            m_p->tage.clear();
            for (const Journalaenderung& z : *zeilen)
                for (const auto& seite : z.seiten)
                    if (seite.tag)
                        for (const QString& k : seite.konten)
                            if (!k.isEmpty()) a.kontotage.push_back({k, *seite.tag});
            if (!zeilen->empty()) m_p->letzteNr = zeilen->back().nr;
            m_p->datenversion = datenversion;
            return a;
        }
    }
    // Everything changed: watched from here on, as far as the state is known.
    const int spalte = datumsspalte(db, schema);
    const char* datei = sqlite3_db_filename(h, schema.constData());
    bool protokoll = false;
    int64_t letzte = -1;
    if (m_p->mitProtokoll && ausserhalb && JournalaenderungenVollstaendig(db, schema)) {
        letzte = JournalaenderungenLetzte(db, schema);
        protokoll = letzte >= 0;
    }
    std::lock_guard s(m_p->m);
    m_p->schema = schema.toStdString();
    m_p->datei = datei ? datei : "";
    m_p->spalte = spalte;
    m_p->kern = db.kernPtr();
    m_p->datenversion = datenversion;
    m_p->schemaversion = schemaversion;
    m_p->tage.clear();
    m_p->alle = spalte < 0 || datenversion < 0 || schemaversion < 0;
    m_p->protokoll = protokoll;
    m_p->letzteNr = std::max<int64_t>(letzte, 0);
    return a;
}