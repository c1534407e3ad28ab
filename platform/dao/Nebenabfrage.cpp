#include "platform/dao/Nebenabfrage.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace dao {

struct Nebenabfrage::Zustand {
    QByteArray sql;
    std::vector<jet::Spalte> spalten;
    QByteArray uri;
    QString alias;
    int warten = 0;
    std::thread faden;
    std::mutex sperre;  // guards h
    sqlite3* h = nullptr;
    std::atomic<bool> abbrechen = false;
    std::optional<Zeilen> zeilen;

    void lesen();
};

namespace {

// The values as Abfrage reads them: a computed Currency in plain units
// (a literal 0 of an IIf branch) becomes exact, the rest by its Jet type.
Variant wertLesen(sqlite3_stmt* s, int i, const jet::Spalte& sp) {
    if (sp.typ == dbCurrency && !sp.roh) {
        const Variant v = detail::natuerlicherWert(s, i);
        return v.istNull() ? v : Variant(vb::CCur(v));
    }
    return detail::spaltenWert(s, i, sp.typ);
}

}  // namespace

void Nebenabfrage::Zustand::lesen() {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    // The file under the alias the translation names it by; as main it is
    // opened directly, else attached to an empty connection.
    const bool direkt = alias == QLatin1String("main");
    if (sqlite3_open_v2(direkt ? uri.constData() : ":memory:", &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return;
    }
    {
        std::lock_guard<std::mutex> g(sperre);
        if (abbrechen) {
            sqlite3_close_v2(db);
            return;
        }
        h = db;
    }
    // A lock held by another station is waited for as long as the engine
    // waits, but no longer once the read is no longer wanted.
    sqlite3_busy_handler(
        db,
        [](void* p, int versuche) {
            const auto* z = static_cast<const Zustand*>(p);
            constexpr int schritt = 5;
            if (z->abbrechen || versuche * schritt >= z->warten) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(schritt));
            return 1;
        },
        this);
    detail::verbindungEinrichten(db);
    auto schliessen = [&] {
        std::lock_guard<std::mutex> g(sperre);
        h = nullptr;
        sqlite3_close_v2(db);
    };
    if (!direkt) {
        sqlite3_stmt* a = nullptr;
        const QByteArray anhaengen = "ATTACH DATABASE ?1 AS " + detail::bezeichner(alias);
        bool gut = sqlite3_prepare_v2(db, anhaengen.constData(), -1, &a, nullptr) == SQLITE_OK;
        if (gut) {
            sqlite3_bind_text(a, 1, uri.constData(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
            gut = sqlite3_step(a) == SQLITE_DONE;
        }
        sqlite3_finalize(a);
        if (!gut) return schliessen();
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK || !s ||
        sqlite3_column_count(s) != static_cast<int>(spalten.size())) {
        sqlite3_finalize(s);
        return schliessen();
    }
    Zeilen gelesen;
    int rc = SQLITE_ERROR;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::vector<Variant> z;
            z.reserve(spalten.size());
            for (size_t i = 0; i < spalten.size(); ++i) z.push_back(wertLesen(s, static_cast<int>(i), spalten[i]));
            gelesen.push_back(std::move(z));
        }
    } catch (...) {
        rc = SQLITE_ERROR;  // a value that cannot be had: the caller reads it itself
    }
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) zeilen = std::move(gelesen);
    schliessen();
}

Nebenabfrage::Nebenabfrage(const Database& db, const QString& jetSql) {
    const std::shared_ptr<detail::DatenbankKern>& k = db.kernPtr();
    if (!k || !k->offen || k->fremd || k->kanonisch.isEmpty() || !k->v || !k->v->db) return;
    // Changes not yet committed are seen by the own connection only.
    if (k->v->tiefe > 0 || !sqlite3_get_autocommit(k->v->db)) return;
    auto z = std::make_unique<Zustand>();
    try {
        jet::Zugang zugang;
        zugang.standardDatenbank = db.schemaName();
        jet::Uebersetzung u = jet::Uebersetzen(jetSql, db, zugang);
        if (u.art != jet::Anweisungsart::Select || !u.fremde.empty() || !u.parameter.empty()) return;
        z->sql = std::move(u.sql);
        z->spalten = std::move(u.spalten);
    } catch (const vb::Fehler&) {
        return;  // read where the caller reads it, with its message
    }
    z->uri = detail::dateiUri(k->kanonisch, "ro");
    z->alias = k->alias;
    z->warten = DBEngine::BusyTimeout();
    try {
        z->faden = std::thread([p = z.get()] {
            try {
                p->lesen();
            } catch (...) {
                // nothing read: the caller reads it itself
            }
        });
    } catch (const std::system_error&) {
        return;
    }
    m_z = std::move(z);
}

Nebenabfrage::~Nebenabfrage() {
    if (!m_z) return;
    {
        std::lock_guard<std::mutex> g(m_z->sperre);
        m_z->abbrechen = true;
        if (m_z->h) sqlite3_interrupt(m_z->h);
    }
    if (m_z->faden.joinable()) m_z->faden.join();
}

bool Nebenabfrage::gestartet() const { return m_z != nullptr; }

std::optional<Nebenabfrage::Zeilen> Nebenabfrage::Ergebnis() {
    if (!m_z) return std::nullopt;
    if (m_z->faden.joinable()) m_z->faden.join();
    return std::exchange(m_z->zeilen, std::nullopt);
}

}  // namespace dao
