// Saved queries: the Jet text in the catalogue table MSysDaoAbfragen, and a
// view of the same name for every reader of the file that does not go
// through the engine.

#include <sqlite3.h>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"

namespace dao {

namespace detail {

// One core is shared by a QueryDef, its copies and the Parameter objects made from it, so a value
// set through Parameters reaches OpenRecordset. Each look-up builds a new core, so two QueryDefs
// calls for the same name keep separate values.
struct AbfrageKern {
    std::shared_ptr<DatenbankKern> db;
    QString name;
    QString sql;
    std::vector<jet::Parameter> parameter;
    // Runs parallel to parameter: same length, same index.
    std::vector<Variant> werte;
};

}  // namespace detail

using namespace detail;

namespace {

const QByteArray abfragenTabelle = "MSysDaoAbfragen";

// art is pasted into the SQL text and so must be a fixed word such as "table"; the name is bound.
bool tabelleDa(Database& db, const QByteArray& name, const char* art) {
    Anweisung a(db, "SELECT 1 FROM " + bezeichner(db.schemaName()) + ".sqlite_master WHERE type = '" + art +
                        "' AND name = ?1 COLLATE NOCASE");
    a.Binden(1, Variant(QString::fromUtf8(name)));
    const bool da = a.Schritt();
    a.Zuruecksetzen();
    return da;
}

// Gives nullptr both when the file has no catalogue table yet and when no row matches. The
// parameters are not stored: they are worked out from the Jet text on every read, and their values
// start as Null.
std::shared_ptr<AbfrageKern> kernLesen(const Database& db0, const QString& name) {
    Database db = db0;
    if (!tabelleDa(db, abfragenTabelle, "table")) return nullptr;
    Anweisung a(db, "SELECT Name, SQL FROM " + qualifiziert(db.schemaName(), QString::fromUtf8(abfragenTabelle)) +
                        " WHERE Name = ?1 COLLATE NOCASE");
    a.Binden(1, Variant(name));
    if (!a.Schritt()) return nullptr;
    auto k = std::make_shared<AbfrageKern>();
    k->db = db.kernPtr();
    k->name = a.Spalte(0).textWert();
    k->sql = a.Spalte(1).textWert();
    a.Zuruecksetzen();
    k->parameter = jet::FuerDatenbank(db, k->sql).parameter;
    k->werte.assign(k->parameter.size(), Variant::Null());
    return k;
}

}  // namespace

QueryDef Database::CreateQueryDef(const QString& name, const QString& jetSql, const QString& ansichtJetSql) {
    auto& d = k();
    if (d.nurLesen) JetFehler(3027);
    if (name.trimmed().isEmpty() || name.contains(QChar(0))) JetFehler(3125, name);
    if (TableDefs().Enthaelt(name) || QueryDefVorhanden(name) || tabelleDa(*this, name.toUtf8(), "view"))
        JetFehler(3012, name);
    // Translated before anything is written; the kind and the parameters found here decide whether
    // a view is made.
    const jet::Uebersetzung u = jet::FuerDatenbank(*this, jetSql);
    QByteArray ansicht;
    const QString quelle = ansichtJetSql.isEmpty() ? jetSql : ansichtJetSql;
    // An action query gets no view, even with ansichtJetSql given; neither does a SELECT that has
    // parameters but no ansichtJetSql.
    if (u.art == jet::Anweisungsart::Select && (u.parameter.empty() || !ansichtJetSql.isEmpty())) {
        const jet::Uebersetzung a = jet::FuerAnsicht(*this, quelle);
        // SQLite refuses bound parameters in a view, and a view stored in one file cannot name
        // tables of another attached one.
        if (a.art != jet::Anweisungsart::Select || !a.parameter.empty() || !a.fremde.empty()) JetFehler(3219);
        ansicht = a.sql;
    }
    const QByteArray tabelle = qualifiziert(d.alias, QString::fromUtf8(abfragenTabelle));
    // Outside the savepoint: after a failed save an empty catalogue table may remain, which
    // kernLesen treats as holding no query.
    SqliteAusfuehren("CREATE TABLE IF NOT EXISTS " + tabelle + "(Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, SQL TEXT NOT NULL)");
    // Both or neither: the row and its view.
    SqliteAusfuehren("SAVEPOINT dao_abfrage");
    try {
        SqliteAusfuehren("INSERT INTO " + tabelle + "(Name, SQL) VALUES(?1, ?2)", {Variant(name), Variant(jetSql)});
        if (!ansicht.isEmpty()) SqliteAusfuehren("CREATE VIEW " + qualifiziert(d.alias, name) + " AS " + ansicht);
        SqliteAusfuehren("RELEASE dao_abfrage");
    } catch (...) {
        // ROLLBACK TO undoes the work but keeps the savepoint open, hence the RELEASE. A DaoError
        // here is swallowed so that the throw below passes on the first error.
        try {
            SqliteAusfuehren("ROLLBACK TO dao_abfrage");
            SqliteAusfuehren("RELEASE dao_abfrage");
        } catch (const DaoError&) {
        }
        throw;
    }
    return QueryDefs(name);
}

bool Database::QueryDefVorhanden(const QString& name) const {
    k();
    return kernLesen(*this, name) != nullptr;
}

QueryDef Database::QueryDefs(const QString& name) const {
    k();
    auto kern = kernLesen(*this, name);
    if (!kern) JetFehler(3265, name);
    return QueryDef(kern);
}

QString QueryDef::Name() const { return m_k ? m_k->name : QString(); }
QString QueryDef::SQL() const { return m_k ? m_k->sql : QString(); }
int QueryDef::ParameterCount() const { return m_k ? static_cast<int>(m_k->parameter.size()) : 0; }

QueryDef::Parameter QueryDef::Parameters(int i) const {
    if (!m_k || i < 0 || i >= ParameterCount()) JetFehler(3265);
    return Parameter(m_k, i);
}

// The first match wins; an empty handle ends in the same 3265 as an unknown name.
QueryDef::Parameter QueryDef::Parameters(const QString& name) const {
    if (m_k)
        for (size_t i = 0; i < m_k->parameter.size(); ++i)
            if (m_k->parameter[i].name.compare(name, Qt::CaseInsensitive) == 0) return Parameter(m_k, static_cast<int>(i));
    JetFehler(3265, name);
}

QString QueryDef::Parameter::Name() const { return m_k->parameter[size_t(m_i)].name; }
int QueryDef::Parameter::Type() const { return m_k->parameter[size_t(m_i)].typ; }
Variant QueryDef::Parameter::Value() const { return m_k->werte[size_t(m_i)]; }
void QueryDef::Parameter::SetValue(const Variant& wert) {
    m_k->werte[size_t(m_i)] = wert.istEmpty() ? Variant::Null() : wert;
}

// typ and optionen count only without parameters; a parameter query runs with the values now in
// werte, Null for those not set.
Recordset QueryDef::OpenRecordset(int typ, long optionen) const {
    if (!m_k || !m_k->db) JetFehler(3420);
    Database db(m_k->db);
    if (m_k->parameter.empty()) return db.OpenRecordset(m_k->sql, typ, optionen);
    auto rs = jet::AbfrageOeffnen(db, m_k->sql, m_k->werte);
    m_k->db->recordsetMerken(rs);
    return Recordset(rs);
}

}  // namespace dao
