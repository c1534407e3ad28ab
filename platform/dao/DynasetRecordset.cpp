// The dynaset: the rows of a Jet SELECT, reached through a key set.
//
// The key set holds the rowids of the tables of the query, one tuple per row
// in the query's order. It is read lazily: the first rows when the dynaset
// opens, more in growing chunks as the cursor moves on, the rest at once for
// MoveLast. No statement stays open between calls (an open read would keep
// other stations from committing): a chunk reads the query again from its
// start, checks that the rows read before are still where they were, and
// goes on after them; when the rows moved meanwhile (another station added,
// removed or changed some) the rest is read in one go and merged, so that no
// row is shown twice or lost.
//
// The values are read by key, a small window of rows at a time, so that a
// grid showing fifty rows reads fifty rows. A window stays valid while
// nothing changed through this connection and for a short while; other
// stations' changes show when it is read again, at the latest after that
// while, and at Edit, which reads the row anew. Rows that other stations add
// join at Requery, as in Jet; rows added here are appended at the end.
//
// The key set is shared with the clones, so their bookmarks and positions
// are the same and each sees the rows the other adds or deletes.

#include <QSet>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"
#include "platform/dao/jetsql/JetFunktionen.h"
#include "platform/dao/jetsql/JetParser.h"
#include "platform/vb/Textvergleich.h"

namespace dao::detail {

namespace {

constexpr int64_t keinSchluessel = INT64_MIN;  // the key of a table without a row (outer join)
constexpr int fensterGroesse = 64;
constexpr long ersterAbschnitt = 128;
constexpr long Endstueck = 2048;  // keys read from the end at MoveLast, more than a grid's last pages
constexpr auto fensterFrist = std::chrono::seconds(2);

QByteArray schluesselName(int j) { return "\"__dao_k" + QByteArray::number(j) + '"'; }

// ---- what the query is made of ----------------------------------------------

struct Schluesseltabelle {
    QString bezug;  // the name the query gives it
    std::shared_ptr<const TabellenMeta> meta;
    bool schreibbar = false;
};

// The analysis of a query, shared by a dynaset, its clones and what it opens.
struct Plan {
    QString quelle;           // the Jet text
    QByteArray basis;         // SELECT keys, columns FROM ... (in the query's order)
    QByteArray zeilen;        // the same columns without the row condition, for reading rows by key
    int breite = 0;           // number of keys
    std::vector<Schluesseltabelle> tabellen;
    std::vector<FeldMeta> felder;
    std::vector<char> natuerlich;  // a Currency computed as a plain number
    std::vector<std::pair<QString, QString>> quellen;
    std::vector<int> feldTabelle;  // the key of the table a column belongs to, -1 for computed
    std::vector<int> feldSpalte;   // its column in that table
    std::vector<jet::Spalte> spalten;  // for criteria, filters and sorts
    int seite = -1;           // the updatable table (key index), -1: none
    // For MoveLast without reading every key: the number of rows, and the
    // keys from the end backwards. Empty where the order is not total.
    QByteArray zaehlung;
    QByteArray rueckwaerts;
};

// ---- key set --------------------------------------------------------------

struct Schluesselmenge {
    int breite = 1;
    std::vector<int64_t> k;
    std::vector<char> weg;        // deleted through this key set
    std::vector<long> wegListe;   // their positions, ascending
    bool vollstaendig = false;
    long hoechste = -1;           // the highest position visited
    uint64_t umordnungen = 0;     // rows put in another order here: every cursor's window is stale
    // Positions whose keys are not read yet: after MoveLast the front and the
    // end are known and the count exact, the rows between are read when a
    // cursor first goes there.
    long lueckeVon = 0, lueckeBis = 0;
    int64_t hoechsteZeile = 0;  // the table's highest rowid then: rows above it are new since

    bool luecke() const { return lueckeBis > lueckeVon; }
    bool bekannt(long p) const { return p < lueckeVon || p >= lueckeBis; }
    long zeilen() const { return static_cast<long>(weg.size()); }
    const int64_t* schluessel(long p) const { return k.data() + static_cast<size_t>(p) * breite; }
    QByteArray bytes(long p) const {
        return QByteArray(reinterpret_cast<const char*>(schluessel(p)), static_cast<qsizetype>(sizeof(int64_t)) * breite);
    }
    void anfuegen(const int64_t* s) {
        k.insert(k.end(), s, s + breite);
        weg.push_back(0);
    }
    void loeschen(long p) {
        weg[static_cast<size_t>(p)] = 1;
        wegListe.insert(std::lower_bound(wegListe.begin(), wegListe.end(), p), p);
    }
    long wegVor(long p) const {
        return static_cast<long>(std::lower_bound(wegListe.begin(), wegListe.end(), p) - wegListe.begin());
    }
    long lebende() const { return zeilen() - static_cast<long>(wegListe.size()); }
};

// ---- analysis ---------------------------------------------------------------

bool hatAggregat(const jet::Ausdruck& e) {
    if (e.art == jet::AArt::Funktion) {
        const jet::FunktionInfo* f = jet::FunktionSuchen(e.text);
        if (f && f->aggregat) return true;
    }
    for (const auto& a : e.args)
        if (hatAggregat(*a)) return true;
    return false;
}

struct Bezug {
    QString bezug, name;
    bool fremd = false;  // IN 'path'
};

void tabellenSammeln(const jet::Quelle& q, std::vector<Bezug>& liste, bool& unterabfrage) {
    switch (q.art) {
    case jet::Quelle::Tabelle: liste.push_back({q.alias.isEmpty() ? q.name : q.alias, q.name, q.hatPfad}); break;
    case jet::Quelle::Unterabfrage: unterabfrage = true; break;
    case jet::Quelle::Verbund:
        tabellenSammeln(*q.links, liste, unterabfrage);
        tabellenSammeln(*q.rechts, liste, unterabfrage);
        break;
    }
}

// The equalities "a.x = b.y" of a condition joined by AND.
void gleichheitenSammeln(const jet::Ausdruck& e, std::vector<std::pair<const jet::Ausdruck*, const jet::Ausdruck*>>& paare) {
    if (e.art == jet::AArt::Binaer && e.op == QLatin1String("AND")) {
        for (const auto& a : e.args) gleichheitenSammeln(*a, paare);
    } else if (e.art == jet::AArt::Binaer && e.op == QLatin1String("=") && e.args.size() == 2 &&
               e.args[0]->art == jet::AArt::Name && e.args[1]->art == jet::AArt::Name) {
        paare.emplace_back(e.args[0].get(), e.args[1].get());
    }
}

void verbundGleichheiten(const jet::Quelle& q, std::vector<std::pair<const jet::Ausdruck*, const jet::Ausdruck*>>& paare) {
    if (q.art != jet::Quelle::Verbund) return;
    if (q.bedingung) gleichheitenSammeln(*q.bedingung, paare);
    verbundGleichheiten(*q.links, paare);
    verbundGleichheiten(*q.rechts, paare);
}

// Which table of a join is the updatable one: the join columns of every
// other table cover one of its unique indexes (the "one" side), this one's
// do not (the "many" side). Several "many" sides: none is clear.
int updatableSeite(const jet::Abfrage& a, const std::vector<Schluesseltabelle>& tabellen) {
    if (tabellen.size() == 1) return 0;
    std::vector<std::pair<const jet::Ausdruck*, const jet::Ausdruck*>> paare;
    for (const auto& q : a.from) verbundGleichheiten(*q, paare);
    if (a.where) gleichheitenSammeln(*a.where, paare);
    std::vector<std::vector<int>> spalten(tabellen.size());
    auto zuordnen = [&](const jet::Ausdruck& n) {
        int gefunden = -1;
        for (size_t t = 0; t < tabellen.size(); ++t) {
            if (!tabellen[t].meta) continue;
            if (!n.tabelle.isEmpty() && vb::TextSchluessel(n.tabelle) != vb::TextSchluessel(tabellen[t].bezug)) continue;
            const int c = tabellen[t].meta->feld(n.text);
            if (c < 0) continue;
            if (gefunden >= 0) return;  // ambiguous
            gefunden = static_cast<int>(t);
            spalten[t].push_back(c);
        }
    };
    for (const auto& [l, r] : paare) {
        zuordnen(*l);
        zuordnen(*r);
    }
    auto einSeite = [&](size_t t) {
        for (const IndexMeta& ix : tabellen[t].meta->indizes) {
            if (!ix.eindeutig && !ix.primaer) continue;
            bool alle = !ix.spalten.empty();
            for (int c : ix.spalten) alle = alle && std::find(spalten[t].begin(), spalten[t].end(), c) != spalten[t].end();
            if (alle) return true;
        }
        return false;
    };
    int viele = -1;
    for (size_t t = 0; t < tabellen.size(); ++t) {
        if (!tabellen[t].meta) return -1;
        if (einSeite(t)) continue;
        if (viele >= 0) return -1;
        viele = static_cast<int>(t);
    }
    return viele >= 0 ? viele : 0;
}

// The Jet text without its WHERE clause and without TOP: the rows of a
// one-table query by key, whatever their values are now. Empty when there
// is neither.
QString ohneBedingung(const QString& jetSql, const jet::Abfrage& a) {
    if (!a.where && !a.top) return {};
    const std::vector<jet::Token> toks = jet::Zerlegen(jetSql);
    auto ist = [&](size_t i, const char* wort) {
        return i < toks.size() && toks[i].art == jet::TokArt::Name &&
               toks[i].text.compare(QLatin1String(wort), Qt::CaseInsensitive) == 0;
    };
    QString text = jetSql;
    if (a.where) {
        int anfang = -1;
        size_t w = 0;
        for (size_t i = 0; i < toks.size() && toks[i].pos < a.where->pos; ++i)
            if (ist(i, "WHERE")) anfang = toks[i].pos, w = i;
        if (anfang < 0) return {};
        // The condition's range leaves out brackets around it: the clause
        // ends at the first token beyond it outside every bracket.
        int ende = static_cast<int>(jetSql.size()), tiefe = 0;
        for (size_t i = w + 1; i < toks.size() && toks[i].art != jet::TokArt::Ende; ++i) {
            const jet::Token& t = toks[i];
            if (tiefe == 0 && t.pos >= a.where->ende) {
                ende = t.pos;
                break;
            }
            if (t.art == jet::TokArt::Symbol && t.text == u"(") ++tiefe;
            if (t.art == jet::TokArt::Symbol && t.text == u")") --tiefe;
        }
        text = text.left(anfang) + u' ' + text.mid(ende);
    }
    if (a.top) {
        // SELECT [DISTINCTROW] TOP n [PERCENT]: the earlier part of the text, so the positions still hold.
        size_t i = 0;
        if (!ist(i, "SELECT")) return {};
        ++i;
        if (ist(i, "DISTINCTROW")) ++i;
        if (!ist(i, "TOP") || i + 1 >= toks.size()) return {};
        size_t ende = i + 2;
        if (ist(ende, "PERCENT")) ++ende;
        const int bis = ende < toks.size() ? toks[ende].pos : static_cast<int>(jetSql.size());
        text = text.left(toks[i].pos) + u' ' + text.mid(bis);
    }
    return text;
}

// The texts for reaching the end of a one-table query without reading it
// all: its rows counted, and its keys in the reverse order. Only where the
// order is total (the table's primary key among the sort columns): else
// rows of equal sort values could come from the end in an order that does
// not mirror the one from the front, and one row show in both parts.
std::pair<QString, QString> endeAbfragen(const QString& jetSql, const jet::Abfrage& a, const TabellenMeta& t) {
    if (a.top || a.orderBy.empty()) return {};
    std::vector<int> sortiert;
    QString umgekehrt;
    for (const auto& o : a.orderBy) {
        const jet::Ausdruck& e = *o.ausdruck;
        if (e.art != jet::AArt::Name) return {};
        const int c = t.feld(e.text);
        if (c >= 0) sortiert.push_back(c);
        umgekehrt += (umgekehrt.isEmpty() ? QString() : QStringLiteral(", ")) +
                     (e.tabelle.isEmpty() ? QString() : u'[' + e.tabelle + QStringLiteral("].")) + u'[' + e.text + u']' +
                     (o.absteigend ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    bool total = false;
    for (const IndexMeta& ix : t.indizes) {
        if (!ix.primaer || ix.spalten.empty()) continue;
        total = true;
        for (int c : ix.spalten) total = total && std::find(sortiert.begin(), sortiert.end(), c) != sortiert.end();
    }
    if (!total) return {};
    // FROM and ORDER BY of the statement itself, not of a subquery.
    const std::vector<jet::Token> toks = jet::Zerlegen(jetSql);
    int von = -1, ordnung = -1, tiefe = 0;
    for (size_t i = 0; i < toks.size(); ++i) {
        const jet::Token& k = toks[i];
        if (k.art == jet::TokArt::Symbol && k.text == u"(") ++tiefe;
        if (k.art == jet::TokArt::Symbol && k.text == u")") --tiefe;
        if (tiefe != 0 || k.art != jet::TokArt::Name) continue;
        if (von < 0 && k.gross == u"FROM") von = k.pos;
        if (k.gross == u"ORDER" && i + 1 < toks.size() && toks[i + 1].art == jet::TokArt::Name && toks[i + 1].gross == u"BY")
            ordnung = k.pos;
    }
    if (von < 0 || ordnung < von) return {};
    return {QStringLiteral("SELECT Count(*) ") + jetSql.mid(von, ordnung - von),
            jetSql.left(ordnung) + QStringLiteral("ORDER BY ") + umgekehrt};
}

// "SELECT " + key columns + the rest of a translated SELECT.
QByteArray mitSchluesseln(const QByteArray& sql, const std::vector<Bezug>& bezuege) {
    QByteArray s = "SELECT ";
    for (size_t j = 0; j < bezuege.size(); ++j)
        s += bezeichner(bezuege[j].bezug) + ".rowid AS " + schluesselName(static_cast<int>(j)) + ", ";
    return s + sql.mid(7);
}

std::shared_ptr<Plan> planen(const std::shared_ptr<DatenbankKern>& db, const QString& jetSql, const jet::Uebersetzung& u) {
    jet::Anweisung an = jet::AnweisungParsen(jetSql);
    if (an.art != jet::Anweisung::Select || !an.abfrage) return nullptr;
    const jet::Abfrage& a = *an.abfrage;
    if (a.distinct || !a.union_.empty() || a.transformWert || !a.groupBy.empty() || a.having || a.into || a.from.empty())
        return nullptr;
    for (const auto& s : a.spalten)
        if (hatAggregat(*s.ausdruck)) return nullptr;
    if (!u.sql.startsWith("SELECT ") || u.sql.startsWith("SELECT DISTINCT ")) return nullptr;
    std::vector<Bezug> bezuege;
    bool unterabfrage = false;
    for (const auto& q : a.from) tabellenSammeln(*q, bezuege, unterabfrage);
    if (bezuege.empty()) return nullptr;

    auto plan = std::make_shared<Plan>();
    plan->quelle = jetSql;
    plan->basis = mitSchluesseln(u.sql, bezuege);
    plan->breite = static_cast<int>(bezuege.size());

    Verbindung& v = *db->v;
    Stmt s;
    try {
        s = v.vorbereiten(plan->basis);
    } catch (const DaoError&) {
        return nullptr;  // a source without rowid (a view): no key set
    }
    const int n = sqlite3_column_count(s.get()) - plan->breite;
    if (n != static_cast<int>(u.spalten.size())) return nullptr;

    // The tables behind the keys, as SQLite resolved them.
    for (int j = 0; j < plan->breite; ++j) {
        Schluesseltabelle t;
        t.bezug = bezuege[static_cast<size_t>(j)].bezug;
        const char* schema = sqlite3_column_database_name(s.get(), j);
        const char* tabelle = sqlite3_column_table_name(s.get(), j);
        if (schema && tabelle) t.meta = v.schema(QString::fromUtf8(schema)).tabelle(QString::fromUtf8(tabelle));
        t.schreibbar = t.meta && !bezuege[static_cast<size_t>(j)].fremd && t.meta->alias == db->alias && !db->nurLesen;
        plan->tabellen.push_back(std::move(t));
    }
    auto tabelleVon = [&](const char* schema, const char* tabelle) {
        int gefunden = -1;
        if (!schema || !tabelle) return -1;
        for (int j = 0; j < plan->breite; ++j) {
            const auto& m = plan->tabellen[static_cast<size_t>(j)].meta;
            if (!m || m->alias != QString::fromUtf8(schema) || m->name != QString::fromUtf8(tabelle)) continue;
            if (gefunden >= 0) return -1;  // the same table twice: which row is meant is not clear
            gefunden = j;
        }
        return gefunden;
    };
    plan->seite = updatableSeite(a, plan->tabellen);
    if (plan->seite >= 0 && !plan->tabellen[static_cast<size_t>(plan->seite)].schreibbar) plan->seite = -1;

    for (int i = 0; i < n; ++i) {
        const jet::Spalte& sp = u.spalten[static_cast<size_t>(i)];
        const int c = plan->breite + i;
        FeldMeta f;
        f.typ = sp.typ;
        f.groesse = sp.typ == dbText ? (sp.groesse > 0 ? sp.groesse : 255) : 0;
        f.leer = true;
        int t = tabelleVon(sqlite3_column_database_name(s.get(), c), sqlite3_column_table_name(s.get(), c));
        int spalte = -1;
        if (t >= 0) {
            const char* ursprung = sqlite3_column_origin_name(s.get(), c);
            spalte = ursprung ? plan->tabellen[static_cast<size_t>(t)].meta->feld(QString::fromUtf8(ursprung)) : -1;
            if (spalte < 0) t = -1;
        }
        if (t >= 0) {
            f = plan->tabellen[static_cast<size_t>(t)].meta->felder[static_cast<size_t>(spalte)];
            plan->quellen.emplace_back(plan->tabellen[static_cast<size_t>(t)].meta->name, f.name);
        } else {
            plan->quellen.emplace_back(sp.quelltabelle, sp.quellfeld);
        }
        if (t != plan->seite || t < 0) {
            // Read only here: the table's rules do not apply to it.
            f.erforderlich = false;
            f.leer = true;
            if (t < 0) f.attribute &= ~dbAutoIncrField;
        }
        f.name = sp.name;
        plan->felder.push_back(f);
        plan->natuerlich.push_back(sp.typ == dbCurrency && !sp.roh);
        plan->feldTabelle.push_back(t);
        plan->feldSpalte.push_back(spalte);
        jet::Spalte js = sp;
        js.quelltabelle = plan->quellen.back().first;
        js.quellfeld = plan->quellen.back().second;
        plan->spalten.push_back(js);
    }

    // Rows are read by key without the query's condition: a row changed so
    // that it no longer meets it stays in the dynaset, as in Jet.
    plan->zeilen = plan->basis;
    if (plan->breite == 1) {
        const QString ohne = ohneBedingung(jetSql, a);
        if (!ohne.isEmpty()) {
            try {
                Database d(db);
                jet::Uebersetzung z = jet::FuerDatenbank(d, ohne);
                if (z.spalten.size() == u.spalten.size() && z.sql.startsWith("SELECT ")) plan->zeilen = mitSchluesseln(z.sql, bezuege);
            } catch (const DaoError&) {
            }
        }
        if (plan->tabellen[0].meta) {
            try {
                const auto [zaehlung, rueckwaerts] = endeAbfragen(jetSql, a, *plan->tabellen[0].meta);
                if (!zaehlung.isEmpty()) {
                    Database d(db);
                    const jet::Uebersetzung z = jet::FuerDatenbank(d, zaehlung);
                    const jet::Uebersetzung r = jet::FuerDatenbank(d, rueckwaerts);
                    if (z.sql.startsWith("SELECT ") && r.sql.startsWith("SELECT ") && r.spalten.size() == u.spalten.size()) {
                        plan->zaehlung = z.sql;
                        plan->rueckwaerts = "SELECT " + schluesselName(0) + " FROM (" + mitSchluesseln(r.sql, bezuege) + ") AS \"q\"";
                    }
                }
            } catch (const DaoError&) {
                // Then MoveLast reads every key.
            }
        }
    }
    return plan;
}

// ---- the recordset ------------------------------------------------------------

class DynasetRecordset final : public RecordsetKern {
public:
    DynasetRecordset(std::shared_ptr<DatenbankKern> db, std::shared_ptr<const Plan> plan, long optionen,
                     std::shared_ptr<Schluesselmenge> menge = nullptr)
        : m_v(db->v), m_h(db->v->db), m_plan(std::move(plan)), m_optionen(optionen) {
        m_db = std::move(db);
        felderSetzen(m_plan->felder, m_plan->seite >= 0 ? m_plan->tabellen[static_cast<size_t>(m_plan->seite)].meta->name
                                                          : QString());
        for (const auto& t : m_plan->tabellen)
            m_staende.push_back(t.meta ? m_v->tabellenStand(t.meta->alias, t.meta->name) : std::make_shared<uint64_t>(0));
        m_fenster.zeilen.breite = static_cast<int>(m_plan->felder.size());
        if (m_plan->seite >= 0) {
            const auto& t = *m_plan->tabellen[static_cast<size_t>(m_plan->seite)].meta;
            for (const auto& ix : t.indizes)
                if (ix.primaer)
                    for (size_t i = 0; i < m_plan->feldSpalte.size(); ++i)
                        if (m_plan->feldTabelle[i] == m_plan->seite &&
                            std::find(ix.spalten.begin(), ix.spalten.end(), m_plan->feldSpalte[i]) != ix.spalten.end())
                            primaerSetzen(i);
        }
        if (menge) {
            m_menge = std::move(menge);
        } else {
            neueMenge();
        }
        zumAnfang();
    }

    int typ() const override { return dbOpenDynaset; }
    QString name() const override { return m_plan->quelle; }
    bool aktualisierbar() const override {
        return m_plan->seite >= 0 && !(m_optionen & dbReadOnly) && !m_db->nurLesen;
    }

    void schliessen() override {
        RecordsetKern::schliessen();
        m_fenster.gueltig = false;
        m_fenster.zeilen.leeren();
        m_stmts.clear();
    }

    // ---- moving

    void moveFirst() override {
        pruefeOffen();
        abbrechen();
        if (!vorwaerts(0)) JetFehler(3021);
    }
    void moveLast() override {
        pruefeOffen();
        abbrechen();
        allesLesen();
        if (!rueckwaerts(m_menge->zeilen() - 1)) JetFehler(3021);
    }
    void moveNext() override {
        pruefeOffen();
        abbrechen();
        if (m_lage == Hinten || leer()) JetFehler(3021);
        if (!vorwaerts(m_lage == Vorne ? 0 : m_pos + 1)) m_lage = Hinten;
    }
    void movePrevious() override {
        pruefeOffen();
        abbrechen();
        if (m_lage == Vorne || leer()) JetFehler(3021);
        if (m_lage == Hinten) allesLesen();
        if (!rueckwaerts(m_lage == Hinten ? m_menge->zeilen() - 1 : m_pos - 1)) m_lage = Vorne;
    }
    void move(long zeilen) override {
        pruefeOffen();
        // From BOF forward and from EOF back the rows count from there.
        if (leer() || (m_lage == Vorne && zeilen <= 0) || (m_lage == Hinten && zeilen >= 0)) JetFehler(3021);
        abbrechen();
        if (m_lage == Hinten) allesLesen();
        long p = m_lage == Vorne ? -1 : m_lage == Hinten ? m_menge->zeilen() : m_pos;
        for (; zeilen > 0; --zeilen) {
            if (!vorwaerts(p + 1)) { m_lage = Hinten; return; }
            p = m_pos;
        }
        for (; zeilen < 0; ++zeilen) {
            if (!rueckwaerts(p - 1)) { m_lage = Vorne; return; }
            p = m_pos;
        }
        aufZeile(p);
    }
    bool bof() const override {
        pruefeOffen();
        return m_lage == Vorne || leer();
    }
    bool eof() const override {
        pruefeOffen();
        return m_lage == Hinten || leer();
    }

    // Rows visited so far; exact once the key set is complete.
    long recordCount() override {
        pruefeOffen();
        const Schluesselmenge& m = *m_menge;
        if (m.vollstaendig) return m.lebende();
        return std::max(0L, m.hoechste + 1 - static_cast<long>(m.wegListe.size()));
    }

    long absolutePosition() override {
        pruefeOffen();
        if (m_lage != Auf || m_menge->weg[static_cast<size_t>(m_pos)]) return -1;
        return m_pos - m_menge->wegVor(m_pos);
    }
    void setzeAbsolutePosition(long n) override {
        pruefeOffen();
        if (n < 0) JetFehler(3001);
        abbrechen();
        auto ort = [&] {
            long p = n;
            for (long w : m_menge->wegListe) {
                if (w > p) break;
                ++p;
            }
            return p;
        };
        long p = ort();
        if (!vorhanden(p)) JetFehler(3001);
        if (!m_menge->bekannt(p)) {
            lueckeFuellen();  // may leave deleted places: the n-th live row is found anew
            p = ort();
            if (!vorhanden(p)) JetFehler(3001);
        }
        aufZeile(p);
    }
    double percentPosition() override {
        const long n = recordCount();
        const long p = absolutePosition();
        if (n <= 0 || p < 0) return 0;
        return 100.0 * static_cast<double>(p) / static_cast<double>(n);
    }
    void setzePercentPosition(double prozent) override {
        pruefeOffen();
        if (prozent < 0 || prozent > 100) JetFehler(3001);
        const long n = recordCount();
        if (n <= 0) JetFehler(3021);
        setzeAbsolutePosition(std::min(n - 1, static_cast<long>(prozent * static_cast<double>(n) / 100.0)));
    }

    // A bookmark: the position in the key set and the row's keys.
    Lesezeichen bookmark() override {
        pruefeOffen();
        aktuelleZeile();
        return lesezeichen(m_pos);
    }
    void setzeBookmark(const Lesezeichen& lz) override {
        pruefeOffen();
        const qsizetype laenge = static_cast<qsizetype>(sizeof(int64_t)) * (m_plan->breite + 1);
        if (lz.size() != laenge) JetFehler(3159);
        int64_t p;
        std::memcpy(&p, lz.constData(), sizeof p);
        const QByteArray schluessel = lz.mid(sizeof p);
        abbrechen();
        Schluesselmenge& m = *m_menge;
        if (p < 0 || p >= m.zeilen() || m.bytes(static_cast<long>(p)) != schluessel) {
            // A bookmark from before a Requery: found by its keys.
            p = -1;
            for (long q = 0; q < m.zeilen() && p < 0; ++q)
                if (m.bekannt(q) && m.bytes(q) == schluessel) p = q;
            if (p < 0 && (!m.vollstaendig || m.luecke())) {
                const long bisher = m.zeilen(), von = m.lueckeVon, bis = m.lueckeBis;
                allesKennen();
                for (long q = von; q < bis && p < 0; ++q)
                    if (m.bytes(q) == schluessel) p = q;
                for (long q = bisher; q < m.zeilen() && p < 0; ++q)
                    if (m.bytes(q) == schluessel) p = q;
            }
            if (p < 0) JetFehler(3159);
        }
        if (m.weg[static_cast<size_t>(p)]) JetFehler(3167);
        aufZeile(static_cast<long>(p));
    }

    std::shared_ptr<RecordsetKern> klonen() override {
        pruefeOffen();
        auto k = std::make_shared<DynasetRecordset>(m_db, m_plan, m_optionen, m_menge);
        k->setzeSperrModus(m_sperrModus);
        return k;
    }

    void requery() override {
        pruefeOffen();
        abbrechen();
        m_fenster.gueltig = false;
        neueMenge();
        zumAnfang();
    }

    void umordnen(long von, const std::vector<Lesezeichen>& reihenfolge) override {
        pruefeOffen();
        if (von < 0) JetFehler(3001);
        abbrechen();
        Schluesselmenge& m = *m_menge;
        // The key-set places of the live rows von ..
        long p = von;
        for (long w : m.wegListe) {
            if (w > p) break;
            ++p;
        }
        std::vector<long> orte;
        orte.reserve(reihenfolge.size());
        for (; orte.size() < reihenfolge.size(); ++p) {
            if (!vorhanden(p)) JetFehler(3001);
            if (!m.bekannt(p)) lueckeFuellen();
            if (!m.weg[static_cast<size_t>(p)]) orte.push_back(p);
        }
        const qsizetype laenge = static_cast<qsizetype>(sizeof(int64_t)) * m.breite;
        std::vector<QByteArray> alt, neu;
        for (long q : orte) alt.push_back(m.bytes(q));
        for (const Lesezeichen& lz : reihenfolge) {
            if (lz.size() != laenge + static_cast<qsizetype>(sizeof(int64_t))) JetFehler(3159);
            neu.push_back(lz.mid(sizeof(int64_t)));
        }
        std::vector<QByteArray> a = alt, b = neu;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) JetFehler(3001);
        for (size_t i = 0; i < orte.size(); ++i)
            std::memcpy(m.k.data() + static_cast<size_t>(orte[i]) * m.breite, neu[i].constData(), static_cast<size_t>(laenge));
        ++m.umordnungen;
    }

    std::shared_ptr<RecordsetKern> oeffnen(int typ, long optionen) override {
        pruefeOffen();
        if (typ == 0) typ = dbOpenDynaset;
        if (typ == dbOpenTable) JetFehler(3219);
        auto plan = std::make_shared<Plan>(*m_plan);
        plan->zaehlung.clear();  // filter and sort are not in them
        plan->rueckwaerts.clear();
        QByteArray sql = "SELECT * FROM (" + m_plan->basis + ") AS \"q\"";
        if (!filter.trimmed().isEmpty()) sql += " WHERE " + jet::BedingungUebersetzen(filter, m_plan->spalten, QStringLiteral("q"));
        if (!sortierung.trimmed().isEmpty())
            sql += " ORDER BY " + jet::SortierungUebersetzen(sortierung, m_plan->spalten, QStringLiteral("q"));
        plan->basis = sql;
        if (typ == dbOpenDynaset) {
            auto rs = std::make_shared<DynasetRecordset>(m_db, plan, optionen | (m_optionen & dbReadOnly));
            rs->setzeSperrModus(m_sperrModus);
            return rs;
        }
        // A copy of the rows: the columns without the keys.
        QByteArray liste;
        for (const auto& f : m_plan->felder) liste += (liste.isEmpty() ? "" : ", ") + QByteArray("\"q\".") + bezeichner(f.name);
        std::vector<AbfrageSpalte> spalten;
        for (size_t i = 0; i < m_plan->felder.size(); ++i)
            spalten.push_back({m_plan->felder[i].typ, !m_plan->natuerlich[i], m_plan->quellen[i].first, m_plan->quellen[i].second});
        return abfrageRecordsetOeffnen(m_db, "SELECT " + liste + " FROM (" + sql + ") AS \"q\"", typ, &spalten);
    }

    // ---- find: the criteria run in SQL over the query's rows; the key set
    // tells which of the matching rows comes first from where the search starts.
    void finden(Suche art, const QString& kriterien) override {
        pruefeOffen();
        const QByteArray bedingung = jet::BedingungUebersetzen(kriterien, m_plan->spalten, QStringLiteral("q"));
        QByteArray sql = "SELECT ";
        for (int j = 0; j < m_plan->breite; ++j) sql += (j ? ", " : "") + schluesselName(j);
        sql += " FROM (" + m_plan->basis + ") AS \"q\" WHERE " + bedingung;
        QSet<QByteArray> treffer;
        {
            Stmt s = m_v->vorbereiten(sql);
            Zuruecksetzer z{s.get()};
            std::vector<int64_t> k(static_cast<size_t>(m_plan->breite));
            while (schritt(m_h, s.get())) {
                schluesselLesen(s.get(), 0, k.data());
                treffer.insert(QByteArray(reinterpret_cast<const char*>(k.data()),
                                          static_cast<qsizetype>(sizeof(int64_t) * k.size())));
            }
        }
        abbrechen();
        Schluesselmenge& m = *m_menge;
        auto passt = [&](long p) {
            if (!m.bekannt(p)) lueckeFuellen();
            return !m.weg[static_cast<size_t>(p)] && treffer.contains(m.bytes(p));
        };
        long gefunden = -1;
        if (!treffer.isEmpty()) {
            if (art == Suche::Erste || art == Suche::Naechste) {
                long p = art == Suche::Erste || m_lage == Vorne ? 0 : m_lage == Hinten ? m.zeilen() : m_pos + 1;
                if (!(art == Suche::Naechste && m_lage == Hinten && m.vollstaendig)) {
                    for (;; ++p) {
                        if (p >= m.zeilen()) {
                            if (m.vollstaendig) break;
                            allesLesen();
                            if (p >= m.zeilen()) break;
                        }
                        if (passt(p)) { gefunden = p; break; }
                    }
                }
            } else {
                if (art == Suche::Letzte || m_lage == Hinten) allesLesen();
                long p = art == Suche::Letzte || m_lage == Hinten ? m.zeilen() - 1 : m_lage == Vorne ? -1 : m_pos - 1;
                for (; p >= 0; --p)
                    if (passt(p)) { gefunden = p; break; }
            }
        }
        m_noMatch = gefunden < 0;
        if (gefunden >= 0) aufZeile(gefunden);
    }

    // ---- changes

    void addNew() override {
        pruefeOffen();
        if (!aktualisierbar()) JetFehler(3027);
        abbrechen();
        // New rows go to the end of the key set, which must be complete for that.
        allesLesen();
        const auto& t = seitenTabelle();
        const size_t n = m_felder.size();
        m_puffer.assign(n, Variant::Null());
        m_geaendert.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (m_plan->feldTabelle[i] != m_plan->seite) continue;
            const FeldMeta& f = t.felder[static_cast<size_t>(m_plan->feldSpalte[i])];
            if (f.zaehler()) m_puffer[i] = Variant::Long(naechsterZaehler(t));
            else if (!f.standard.isEmpty()) m_puffer[i] = standardWert(f);
        }
        m_editModus = dbEditAdd;
    }

    void edit() override {
        const int64_t rowid = zeileZumSchreiben();
        const auto& t = seitenTabelle();
        bearbeitungSperren(t.name, rowid);
        try {
            m_abgleich.lesen(m_h, tabellenZeile(m_plan->seite), rowid, static_cast<int>(t.felder.size()));
            // The row as it is now, not as it was fetched.
            const int zeile = frischeZeile(m_pos);
            if (zeile < 0) JetFehler(3167);
            const size_t n = m_felder.size();
            m_puffer.resize(n);
            for (size_t i = 0; i < n; ++i) m_puffer[i] = zellwert(zeile, static_cast<int>(i));
            m_bearbeitet = m_v->lesestand(t.alias.toUtf8());
        } catch (...) {
            sperreFreigeben();
            throw;
        }
        m_geaendert.assign(m_felder.size(), 0);
        m_editModus = dbEditInProgress;
    }

    void setzeWert(int i, const Variant& w) override {
        pruefeOffen();
        if (i < 0 || i >= static_cast<int>(m_felder.size())) JetFehler(3265);
        if (m_editModus != dbEditNone && m_plan->feldTabelle[static_cast<size_t>(i)] != m_plan->seite) JetFehler(3164);
        RecordsetKern::setzeWert(i, w);
    }

    void update() override {
        pufferSchreiben(m_primaer, [this] { einfuegen(); }, [this] { aendern(); });
    }

    void loeschen() override {
        const int64_t rowid = zeileZumSchreiben();
        const auto& t = seitenTabelle();
        // Not while another station edits the row.
        mehrplatz::Satzsperre kurz;
        if (m_db->anmeldung) kurz = m_db->anmeldung->SatzSperren(t.name, rowid);
        Stmt& s = anweisung("loeschen", [&] { return "DELETE FROM " + t.sqlName + " WHERE rowid = ?1"; });
        Zuruecksetzer z{s.get()};
        sqlite3_bind_int64(s.get(), 1, rowid);
        const bool fensterGut = fensterAktuell();
        schritt(m_h, s.get());
        const bool weg = sqlite3_changes(m_h) > 0;
        m_menge->loeschen(m_pos);
        ++*m_staende[static_cast<size_t>(m_plan->seite)];
        if (fensterGut) m_fenster.stand = stand();  // the other rows of the window are as they were
        if (!weg) JetFehler(3167);
    }

    Variant wert(int i) override {
        pruefeOffen();
        if (i < 0 || i >= static_cast<int>(m_felder.size())) JetFehler(3265);
        if (m_editModus != dbEditNone) return m_puffer[static_cast<size_t>(i)];
        aktuelleZeile();
        const int zeile = fensterZeile(m_pos);
        if (zeile < 0) JetFehler(3167);
        return zellwert(zeile, i);
    }

    QString quellTabelleVon(int i) const override { return m_plan->quellen[static_cast<size_t>(i)].first; }
    QString quellFeldVon(int i) const override { return m_plan->quellen[static_cast<size_t>(i)].second; }

private:
    enum Lage { Vorne, Auf, Hinten };

    struct Fenster {
        long von = 0;
        std::vector<int> zeileVon;  // per position from von: the row in zeilen, -1 when it is gone
        Stapel zeilen;
        bool gueltig = false;
        uint64_t stand = 0;
        std::chrono::steady_clock::time_point zeit;
        long geprueft = -1;  // the position last found young enough
    };

    // ---- statements, prepared once per cursor

    template <class Sql>
    Stmt& anweisung(const QByteArray& name, Sql&& sql) {
        auto it = m_stmts.find(name);
        if (it == m_stmts.end()) it = m_stmts.emplace(name, m_v->vorbereiten(sql())).first;
        return it->second;
    }

    sqlite3_stmt* tabellenZeile(int j) {
        const TabellenMeta& t = *m_plan->tabellen[static_cast<size_t>(j)].meta;
        return anweisung("zeile" + QByteArray::number(j), [&] {
                   QByteArray sql = "SELECT rowid";
                   for (const auto& c : t.spaltenSql) sql += ", " + c;
                   return sql + " FROM " + t.sqlName + " WHERE rowid = ?1";
               }).get();
    }

    // ---- the key set

    void neueMenge() {
        m_menge = std::make_shared<Schluesselmenge>();
        m_menge->breite = m_plan->breite;
        abschnittLesen(ersterAbschnitt);
    }

    void schluesselLesen(sqlite3_stmt* s, int erste, int64_t* k) const {
        for (int j = 0; j < m_plan->breite; ++j)
            k[j] = sqlite3_column_type(s, erste + j) == SQLITE_NULL ? keinSchluessel : sqlite3_column_int64(s, erste + j);
    }

    // Reads up to limit more keys (-1: all the rest), continuing after the
    // last row read, which must still stand where it stood.
    void abschnittLesen(long limit) {
        Schluesselmenge& m = *m_menge;
        if (m.vollstaendig) return;
        long letzte = m.zeilen() - 1;
        long wegDanach = 0;
        while (letzte >= 0 && m.weg[static_cast<size_t>(letzte)]) {
            --letzte;
            ++wegDanach;
        }
        const long offset = letzte < 0 ? 0 : letzte - (static_cast<long>(m.wegListe.size()) - wegDanach);
        // The rows before are stepped over here, each checked against the
        // key set (an OFFSET would check only the last). The rest is read
        // without LIMIT: with one SQLite sorts into a B-tree instead of its
        // sorter, which on a large unindexed order spills to disk and costs
        // several times as much.
        Stmt& s = limit < 0 ? alleSchluessel() : anweisung("schluessel", [&] {
            return schluesselAuswahl() + " LIMIT ?1";
        });
        Zuruecksetzer z{s.get()};
        if (limit >= 0) sqlite3_bind_int64(s.get(), 1, limit + (letzte >= 0 ? offset + 1 : 0));
        std::vector<int64_t> k(static_cast<size_t>(m_plan->breite));
        long gelesen = 0;
        for (long q = 0; letzte >= 0; ++q) {
            while (m.weg[static_cast<size_t>(q)]) ++q;  // the last row read is no deleted one: q stays up to it
            const bool da = schritt(m_h, s.get());
            if (da) schluesselLesen(s.get(), 0, k.data());
            if (!da || std::memcmp(k.data(), m.schluessel(q), sizeof(int64_t) * k.size()) != 0) {
                sqlite3_reset(s.get());
                zusammenfuehren();
                return;
            }
            if (q == letzte) break;
        }
        while (schritt(m_h, s.get())) {
            schluesselLesen(s.get(), 0, k.data());
            m.anfuegen(k.data());
            ++gelesen;
        }
        if (limit < 0 || gelesen < limit) m.vollstaendig = true;
    }

    // SELECT the keys FROM the query, in its order.
    QByteArray schluesselAuswahl() const {
        QByteArray sql = "SELECT ";
        for (int j = 0; j < m_plan->breite; ++j) sql += (j ? ", " : "") + schluesselName(j);
        return sql + " FROM (" + m_plan->basis + ") AS \"q\"";
    }

    Stmt& alleSchluessel() {
        return anweisung("alle", [&] { return schluesselAuswahl(); });
    }

    // The rows moved since the last chunk: all keys anew, those not yet
    // known appended in the query's order.
    void zusammenfuehren() {
        Schluesselmenge& m = *m_menge;
        QSet<QByteArray> bekannt;
        bekannt.reserve(m.zeilen());
        for (long p = 0; p < m.zeilen(); ++p) bekannt.insert(m.bytes(p));
        Stmt& s = alleSchluessel();
        Zuruecksetzer z{s.get()};
        std::vector<int64_t> k(static_cast<size_t>(m_plan->breite));
        const qsizetype laenge = static_cast<qsizetype>(sizeof(int64_t) * k.size());
        while (schritt(m_h, s.get())) {
            schluesselLesen(s.get(), 0, k.data());
            if (!bekannt.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(k.data()), laenge))) m.anfuegen(k.data());
        }
        m.vollstaendig = true;
    }

    // Every position known to exist, the count exact: the keys in between
    // may still be unread (see endeLesen).
    void allesLesen() {
        if (!m_menge->vollstaendig && !endeLesen()) abschnittLesen(-1);
    }

    // Every key read.
    void allesKennen() {
        allesLesen();
        lueckeFuellen();
    }

    // The keys of a long query's end without the rows before it: the rows
    // counted and the last ones read backwards, in one read of the file
    // together with a check that the rows read so far still stand first.
    // The rows between stay a gap until a cursor goes there. False when
    // this is no shorter way (the rest is short, the rows moved, or the
    // query has no total order); then the rest is read as before.
    bool endeLesen() {
        if (m_plan->zaehlung.isEmpty()) return false;
        Schluesselmenge& m = *m_menge;
        // Rows added here come after a complete key set only; until then
        // every key is one of the query's, in its order.
        std::vector<int64_t> vorne;
        for (long p = 0; p < m.zeilen(); ++p)
            if (!m.weg[static_cast<size_t>(p)]) vorne.push_back(m.schluessel(p)[0]);
        const long lebend = static_cast<long>(vorne.size());
        std::vector<int64_t> ende;
        long anzahl = -1;
        try {
            m_v->ausfuehren("SAVEPOINT \"__dao_ende\"");
        } catch (const DaoError&) {
            return false;
        }
        try {
            bool gleich = true;
            {
                Stmt& s = anweisung("schluessel", [&] { return schluesselAuswahl() + " LIMIT ?1"; });
                Zuruecksetzer z{s.get()};
                sqlite3_bind_int64(s.get(), 1, lebend);
                for (long i = 0; i < lebend && gleich; ++i)
                    gleich = schritt(m_h, s.get()) && sqlite3_column_int64(s.get(), 0) == vorne[static_cast<size_t>(i)] &&
                             sqlite3_column_type(s.get(), 0) != SQLITE_NULL;
            }
            if (gleich) {
                Stmt& s = anweisung("zaehlung", [&] { return m_plan->zaehlung; });
                Zuruecksetzer z{s.get()};
                if (schritt(m_h, s.get())) anzahl = sqlite3_column_int64(s.get(), 0);
            }
            if (anzahl - lebend > Endstueck) {
                Stmt& s = anweisung("rueckwaerts", [&] { return m_plan->rueckwaerts + " LIMIT " + QByteArray::number(Endstueck); });
                Zuruecksetzer z{s.get()};
                while (schritt(m_h, s.get())) ende.push_back(sqlite3_column_int64(s.get(), 0));
                Stmt& h = anweisung("hoechste", [&] { return "SELECT max(rowid) FROM " + m_plan->tabellen[0].meta->sqlName; });
                Zuruecksetzer zh{h.get()};
                if (schritt(m_h, h.get())) m.hoechsteZeile = sqlite3_column_int64(h.get(), 0);
            }
            m_v->ausfuehren("RELEASE \"__dao_ende\"");
        } catch (...) {
            try {
                m_v->ausfuehren("ROLLBACK TO \"__dao_ende\"");
                m_v->ausfuehren("RELEASE \"__dao_ende\"");
            } catch (...) {
            }
            return false;
        }
        if (static_cast<long>(ende.size()) != Endstueck || anzahl - lebend <= Endstueck) return false;
        const long alt = m.zeilen(), neu = alt + (anzahl - lebend);
        m.k.resize(static_cast<size_t>(neu), keinSchluessel);
        m.weg.resize(static_cast<size_t>(neu), 0);
        m.lueckeVon = alt;
        m.lueckeBis = neu - Endstueck;
        for (long i = 0; i < Endstueck; ++i) m.k[static_cast<size_t>(neu - 1 - i)] = ende[static_cast<size_t>(i)];
        m.vollstaendig = true;
        return true;
    }

    // The gap's keys: the query read again, its rows not known elsewhere put
    // in its order where the gap is. The known rows keep their places; when
    // other stations changed the query's rows meanwhile, rows that are gone
    // leave deleted places at the gap's end and rows added since go to the
    // end, as they do when a chunk finds the rows moved.
    void lueckeFuellen() {
        Schluesselmenge& m = *m_menge;
        if (!m.luecke()) return;
        std::unordered_set<int64_t> bekannt;
        for (long p = 0; p < m.zeilen(); ++p)
            if (m.bekannt(p)) bekannt.insert(m.schluessel(p)[0]);
        std::vector<int64_t> dazu;
        long q = m.lueckeVon;
        {
            Stmt& s = alleSchluessel();
            Zuruecksetzer z{s.get()};
            while (schritt(m_h, s.get())) {
                const int64_t k = sqlite3_column_int64(s.get(), 0);
                if (bekannt.count(k)) continue;
                if (q < m.lueckeBis && k <= m.hoechsteZeile) m.k[static_cast<size_t>(q++)] = k;
                else dazu.push_back(k);
            }
        }
        const long bis = m.lueckeBis;
        m.lueckeVon = m.lueckeBis = 0;
        for (; q < bis; ++q) m.loeschen(q);
        for (int64_t k : dazu) m.anfuegen(&k);
    }

    // Whether position p exists, reading keys as far as needed.
    bool vorhanden(long p) {
        Schluesselmenge& m = *m_menge;
        while (p >= m.zeilen() && !m.vollstaendig) abschnittLesen(std::max(1024L, m.zeilen()));
        return p < m.zeilen();
    }

    bool leer() const { return m_menge->vollstaendig && m_menge->lebende() == 0; }

    // The gap is read before its rows are looked at: other stations' rows
    // gone meanwhile show there as deleted places.
    bool vorwaerts(long p) {
        for (; vorhanden(p); ++p) {
            if (!m_menge->bekannt(p)) lueckeFuellen();
            if (!m_menge->weg[static_cast<size_t>(p)]) {
                aufZeile(p);
                return true;
            }
        }
        return false;
    }

    bool rueckwaerts(long p) {
        for (; p >= 0; --p) {
            if (!m_menge->bekannt(p)) lueckeFuellen();
            if (!m_menge->weg[static_cast<size_t>(p)]) {
                aufZeile(p);
                return true;
            }
        }
        return false;
    }

    void aufZeile(long p) {
        if (!m_menge->bekannt(p)) lueckeFuellen();
        m_richtungVor = m_lage != Auf || p >= m_pos;
        m_pos = p;
        m_lage = Auf;
        m_fenster.geprueft = -1;
        m_menge->hoechste = std::max(m_menge->hoechste, p);
    }

    void zumAnfang() {
        m_lage = Vorne;
        if (!vorwaerts(0)) m_lage = Hinten;
    }

    void aktuelleZeile() const {
        if (m_lage != Auf) JetFehler(3021);
        if (m_menge->weg[static_cast<size_t>(m_pos)]) JetFehler(3167);
    }

    void abbrechen() {
        if (m_editModus != dbEditNone) sperreFreigeben();
        m_editModus = dbEditNone;
        m_puffer.clear();
        m_geaendert.clear();
    }

    // Edit and Delete: an updatable recordset on a current row, any pending
    // edit dropped; the row's id in the table that is written.
    int64_t zeileZumSchreiben() {
        pruefeOffen();
        if (!aktualisierbar()) JetFehler(3027);
        abbrechen();
        aktuelleZeile();
        return seitenRowid(m_pos);
    }

    Lesezeichen lesezeichen(long p) const {
        const int64_t pos = p;
        return QByteArray(reinterpret_cast<const char*>(&pos), sizeof pos) + m_menge->bytes(p);
    }

    const TabellenMeta& seitenTabelle() const { return *m_plan->tabellen[static_cast<size_t>(m_plan->seite)].meta; }

    int64_t seitenRowid(long p) const {
        const int64_t r = m_menge->schluessel(p)[m_plan->seite];
        if (r == keinSchluessel) JetFehler(3027);  // no row of that table in this row of the join
        return r;
    }

    // ---- the window of rows

    uint64_t stand() const {
        uint64_t s = m_v->generation + m_menge->umordnungen;
        for (const auto& t : m_staende) s += *t;
        return s;
    }

    bool imFenster(long p) const {
        return p >= m_fenster.von && p < m_fenster.von + static_cast<long>(m_fenster.zeileVon.size());
    }

    // The window holds the rows as they are (nothing changed since it was read).
    bool fensterAktuell() const {
        return m_fenster.gueltig && m_fenster.stand == stand() &&
               std::chrono::steady_clock::now() - m_fenster.zeit <= fensterFrist;
    }

    // The row of position p in the window, reading the window when needed;
    // -1 when the row is gone. The window's age is looked at once per row
    // reached, not for every value read from it.
    int fensterZeile(long p) {
        Fenster& f = m_fenster;
        if (!f.gueltig || f.stand != stand() || !imFenster(p)) {
            fensterLesen(p, std::chrono::steady_clock::now());
        } else if (p != f.geprueft) {
            const auto jetzt = std::chrono::steady_clock::now();
            if (jetzt - f.zeit > fensterFrist) fensterLesen(p, jetzt);
        }
        f.geprueft = p;
        return f.zeileVon[static_cast<size_t>(p - f.von)];
    }

    // The row of position p read anew (Edit, after an own Update): only that
    // row when the rest of the window is current, else the whole window.
    int frischeZeile(long p) {
        if (!fensterAktuell() || !imFenster(p)) {
            fensterLesen(p, std::chrono::steady_clock::now());
            return m_fenster.zeileVon[static_cast<size_t>(p - m_fenster.von)];
        }
        Fenster& f = m_fenster;
        const int breite = m_plan->breite;
        Stmt& s = einzelAnweisung();
        Zuruecksetzer z{s.get()};
        for (int j = 0; j < breite; ++j) {
            const int64_t k = m_menge->schluessel(p)[j];
            if (k == keinSchluessel) sqlite3_bind_null(s.get(), j + 1);
            else sqlite3_bind_int64(s.get(), j + 1, k);
        }
        int& zeile = f.zeileVon[static_cast<size_t>(p - f.von)];
        if (schritt(m_h, s.get())) {
            // The old cells stay behind as garbage until the window is read again.
            zeile = f.zeilen.zeilen();
            f.zeilen.anhaengenAb(s.get(), breite);
        } else {
            zeile = -1;
        }
        return zeile;
    }

    Stmt& einzelAnweisung() {
        return anweisung("einzeln", [&] {
            QByteArray sql = "SELECT * FROM (" + m_plan->zeilen + ") AS \"q\" WHERE ";
            for (int j = 0; j < m_plan->breite; ++j)
                sql += (j ? " AND " : "") + schluesselName(j) + (m_plan->breite == 1 ? " = ?" : " IS ?") + QByteArray::number(j + 1);
            return sql;
        });
    }

    void fensterLesen(long p, std::chrono::steady_clock::time_point jetzt) {
        Schluesselmenge& m = *m_menge;
        Fenster& f = m_fenster;
        f.zeilen.leeren();
        f.stand = stand();
        f.zeit = jetzt;
        // Forward from p, or backward when moving back.
        f.von = m_richtungVor ? p : std::max(0L, p - fensterGroesse + 1);
        long bis = std::min(m.zeilen(), f.von + fensterGroesse);
        // Not into the unread keys (p is outside them).
        if (m.luecke() && p < m.lueckeVon) bis = std::min(bis, m.lueckeVon);
        if (m.luecke() && p >= m.lueckeBis) f.von = std::max(f.von, m.lueckeBis);
        f.zeileVon.assign(static_cast<size_t>(bis - f.von), -1);
        f.gueltig = true;

        const int breite = m_plan->breite;
        // The key that every row of the window has: its values in one IN list.
        int leit = -1;
        for (int kandidat = -1; kandidat < breite && leit < 0; ++kandidat) {
            const int j = kandidat < 0 ? m_plan->seite : kandidat;
            if (j < 0) continue;
            bool alle = true;
            for (long q = f.von; q < bis && alle; ++q) alle = m.weg[static_cast<size_t>(q)] || m.schluessel(q)[j] != keinSchluessel;
            if (alle) leit = j;
        }
        std::unordered_map<int64_t, std::vector<long>> nachLeit;
        auto uebernehmen = [&](sqlite3_stmt* s, long q) {
            f.zeileVon[static_cast<size_t>(q - f.von)] = f.zeilen.zeilen();
            f.zeilen.anhaengenAb(s, breite);
        };
        if (leit >= 0) {
            Stmt& s = anweisung("fenster" + QByteArray::number(leit), [&] {
                QByteArray sql = "SELECT * FROM (" + m_plan->zeilen + ") AS \"q\" WHERE " + schluesselName(leit) + " IN (";
                for (int i = 1; i <= fensterGroesse; ++i) sql += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
                return sql + ")";
            });
            Zuruecksetzer z{s.get()};
            sqlite3_clear_bindings(s.get());
            int n = 0;
            for (long q = f.von; q < bis; ++q) {
                if (m.weg[static_cast<size_t>(q)]) continue;
                const int64_t k = m.schluessel(q)[leit];
                auto& liste = nachLeit[k];
                if (liste.empty()) sqlite3_bind_int64(s.get(), ++n, k);
                liste.push_back(q);
            }
            std::vector<int64_t> k(static_cast<size_t>(breite));
            while (n > 0 && schritt(m_h, s.get())) {
                schluesselLesen(s.get(), 0, k.data());
                auto it = nachLeit.find(k[static_cast<size_t>(leit)]);
                if (it == nachLeit.end()) continue;
                for (long q : it->second) {
                    if (f.zeileVon[static_cast<size_t>(q - f.von)] >= 0) continue;
                    if (std::memcmp(m.schluessel(q), k.data(), sizeof(int64_t) * k.size()) != 0) continue;
                    uebernehmen(s.get(), q);
                    break;
                }
            }
            return;
        }
        // Every key is missing somewhere (outer joins): row by row.
        Stmt& s = einzelAnweisung();
        for (long q = f.von; q < bis; ++q) {
            if (m.weg[static_cast<size_t>(q)]) continue;
            Zuruecksetzer z{s.get()};
            for (int j = 0; j < breite; ++j) {
                const int64_t k = m.schluessel(q)[j];
                if (k == keinSchluessel) sqlite3_bind_null(s.get(), j + 1);
                else sqlite3_bind_int64(s.get(), j + 1, k);
            }
            if (schritt(m_h, s.get())) uebernehmen(s.get(), q);
        }
    }

    Variant zellwert(int zeile, int i) const {
        const Zelle& z = m_fenster.zeilen.zelle(zeile, i);
        const char* daten = m_fenster.zeilen.daten(z);
        if (m_plan->natuerlich[static_cast<size_t>(i)] && z.art != SQLITE_NULL)
            return umwandeln(zellenWert(z, daten, dbDouble), dbCurrency);
        return zellenWert(z, daten, m_felder[static_cast<size_t>(i)].typ);
    }

    // ---- writing

    void primaerSetzen(size_t i) {
        if (m_primaer.size() < m_plan->felder.size()) m_primaer.assign(m_plan->felder.size(), 0);
        m_primaer[i] = 1;
    }

    int64_t naechsterZaehler(const TabellenMeta& t) {
        Stmt& s = anweisung("zaehler", [&] {
            return "SELECT max(coalesce((SELECT seq FROM " + bezeichner(t.alias) + ".sqlite_sequence WHERE name = ?1), 0), "
                   "coalesce((SELECT max(rowid) FROM " + t.sqlName + "), 0)) + 1";
        });
        Zuruecksetzer z{s.get()};
        const QByteArray n8 = t.name.toUtf8();
        sqlite3_bind_text(s.get(), 1, n8.constData(), static_cast<int>(n8.size()), SQLITE_TRANSIENT);
        return schritt(m_h, s.get()) ? sqlite3_column_int64(s.get(), 0) : 1;
    }

    void einfuegen() {
        const TabellenMeta& t = seitenTabelle();
        // Every column of the table: the buffer where the query has it, the
        // table's default otherwise; the counter is left to SQLite.
        std::vector<Variant> werte(t.felder.size());
        std::vector<char> gesetzt(t.felder.size(), 0);
        for (size_t c = 0; c < t.felder.size(); ++c) {
            if (!t.felder[c].standard.isEmpty()) {
                werte[c] = standardWert(t.felder[c]);
                gesetzt[c] = 1;
            }
        }
        for (size_t i = 0; i < m_felder.size(); ++i) {
            if (m_plan->feldTabelle[i] != m_plan->seite) continue;
            const auto c = static_cast<size_t>(m_plan->feldSpalte[i]);
            if (t.felder[c].zaehler()) continue;
            werte[c] = m_puffer[i];
            gesetzt[c] = 1;
        }
        QByteArray maske(static_cast<qsizetype>(t.felder.size()), '0');
        for (size_t c = 0; c < t.felder.size(); ++c)
            if (gesetzt[c]) maske[static_cast<qsizetype>(c)] = '1';
        Stmt& s = anweisung("insert" + maske, [&] {
            QByteArray spalten, platz;
            int p = 1;
            for (size_t c = 0; c < t.felder.size(); ++c) {
                if (!gesetzt[c]) continue;
                if (p > 1) { spalten += ", "; platz += ", "; }
                spalten += t.spaltenSql[c];
                platz += "?" + QByteArray::number(p++);
            }
            if (spalten.isEmpty()) return "INSERT INTO " + t.sqlName + " DEFAULT VALUES";
            return "INSERT INTO " + t.sqlName + " (" + spalten + ") VALUES (" + platz + ")";
        });
        Zuruecksetzer z{s.get()};
        int p = 1;
        for (size_t c = 0; c < t.felder.size(); ++c)
            if (gesetzt[c]) bindeGespeichert(s.get(), p++, werte[c], t.felder[c].typ);
        const bool fensterGut = fensterAktuell();
        schritt(m_h, s.get());
        const int64_t rowid = sqlite3_last_insert_rowid(m_h);
        ++*m_staende[static_cast<size_t>(m_plan->seite)];
        if (fensterGut) m_fenster.stand = stand();

        // The new row's keys: its own, and those of the rows it joins.
        std::vector<int64_t> k(static_cast<size_t>(m_plan->breite), keinSchluessel);
        k[static_cast<size_t>(m_plan->seite)] = rowid;
        if (m_plan->breite > 1) {
            Stmt& q = anweisung("neueSchluessel", [&] {
                QByteArray sql = "SELECT ";
                for (int j = 0; j < m_plan->breite; ++j) sql += (j ? ", " : "") + schluesselName(j);
                return sql + " FROM (" + m_plan->zeilen + ") AS \"q\" WHERE " + schluesselName(m_plan->seite) + " = ?1 LIMIT 1";
            });
            Zuruecksetzer zq{q.get()};
            sqlite3_bind_int64(q.get(), 1, rowid);
            if (schritt(m_h, q.get())) schluesselLesen(q.get(), 0, k.data());
        }
        m_menge->anfuegen(k.data());
        m_zuletzt = lesezeichen(m_menge->zeilen() - 1);
    }

    void aendern() {
        const TabellenMeta& t = seitenTabelle();
        const int64_t rowid = seitenRowid(m_pos);
        QByteArray maske(static_cast<qsizetype>(t.felder.size()), '0');
        std::vector<int> quelle(t.felder.size(), -1);
        for (size_t i = 0; i < m_felder.size(); ++i) {
            if (!m_geaendert[i]) continue;
            const int c = m_plan->feldSpalte[i];
            maske[c] = '1';
            quelle[static_cast<size_t>(c)] = static_cast<int>(i);
        }
        if (maske.contains('1')) {
            Stmt& s = anweisung("update" + maske, [&] {
                QByteArray sql = "UPDATE " + t.sqlName + " SET ";
                int p = 1;
                for (size_t c = 0; c < t.felder.size(); ++c) {
                    if (quelle[c] < 0) continue;
                    if (p > 1) sql += ", ";
                    sql += t.spaltenSql[c] + " = ?" + QByteArray::number(p++);
                }
                return sql + " WHERE rowid = ?" + QByteArray::number(p);
            });
            Zuruecksetzer z{s.get()};
            int p = 1;
            for (size_t c = 0; c < t.felder.size(); ++c)
                if (quelle[c] >= 0) bindeGespeichert(s.get(), p++, m_puffer[static_cast<size_t>(quelle[c])], t.felder[c].typ);
            sqlite3_bind_int64(s.get(), p, rowid);
            {
                // Nobody may have changed the row since Edit read it.
                Schreibeinheit einheit(*m_v);
                mehrplatz::Satzsperre kurz = speichernSperren(t.name, rowid);
                if (!m_v->unveraendert(m_bearbeitet, t.alias.toUtf8())) m_abgleich.pruefen(m_h, tabellenZeile(m_plan->seite));
                schritt(m_h, s.get());
                if (sqlite3_changes(m_h) == 0) JetFehler(3167);
                einheit.fertig();
            }
            const bool fensterGut = fensterAktuell();
            ++*m_staende[static_cast<size_t>(m_plan->seite)];
            if (fensterGut) {
                // Only this row changed: it is read anew, the window stays.
                m_fenster.stand = stand();
                frischeZeile(m_pos);
            }
        }
        m_zuletzt = lesezeichen(m_pos);
    }

    std::shared_ptr<Verbindung> m_v;
    sqlite3* m_h;
    Lesestand m_bearbeitet;  // when Edit read the row
    std::shared_ptr<const Plan> m_plan;
    long m_optionen;
    std::shared_ptr<Schluesselmenge> m_menge;
    std::vector<std::shared_ptr<uint64_t>> m_staende;
    std::vector<char> m_primaer;
    Lage m_lage = Vorne;
    long m_pos = 0;
    bool m_richtungVor = true;
    Fenster m_fenster;
    std::map<QByteArray, Stmt> m_stmts;
};

}  // namespace

std::shared_ptr<RecordsetKern> dynasetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QString& jetSql,
                                              long optionen) {
    db->pruefeOffen();
    Database d(db);
    jet::Uebersetzung u = jet::FuerDatenbank(d, jetSql);
    if (u.art != jet::Anweisungsart::Select) JetFehler(3219);
    if (!u.parameter.empty()) JetFehler(3061, QString::number(u.parameter.size()));
    std::shared_ptr<Plan> plan = planen(db, jetSql, u);
    if (!plan) return jet::AbfrageOeffnen(d, jetSql, dbOpenDynaset);
    return std::make_shared<DynasetRecordset>(db, std::move(plan), optionen);
}

}  // namespace dao::detail
