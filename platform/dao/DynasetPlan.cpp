// The analysis of a dynaset's query: which tables give its keys, which one
// is updatable, where each column comes from, and the statements derived
// from its Jet text (rows by key without the condition, the count and the
// reverse order for MoveLast).

#include "platform/dao/DynasetPlan.h"

#include <algorithm>

#include "platform/dao/jetsql/JetAusfuehrung.h"
#include "platform/dao/jetsql/JetFunktionen.h"
#include "platform/dao/jetsql/JetParser.h"
#include "platform/vb/Textvergleich.h"

namespace dao::detail {

QByteArray schluesselName(int j) { return "\"__dao_k" + QByteArray::number(j) + '"'; }

namespace {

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

}  // namespace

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

}  // namespace dao::detail
