/*
 * Turns a parsed Jet SQL statement into SQLite SQL, together with the column types, foreign
 * databases and parameters the engine needs to run it. A statement goes from AnweisungParsen to
 * one Uebersetzer, whose anweisung() picks the branch for its kind. FROM is translated before the
 * expressions, because it fills the Bereich in which they look up their names. Values travel as W
 * objects whose rep tells a natural value from a Currency in ten-thousandths or a bare condition,
 * and they are brought to a column's storage form only when they are printed. Aliases, table
 * fields and the flag for data-dependent text gather in the Uebersetzer, so one object serves one
 * statement.
 */
#include "platform/dao/jetsql/JetUebersetzer.h"

#include <optional>
#include <string>

#include "platform/dao/DaoError.h"
#include "platform/dao/jetsql/JetFehler.h"
#include "platform/dao/jetsql/JetUebersetzerIntern.h"
#include "platform/vb/Konvertierung.h"

namespace dao::jet {

namespace intern {

// Negative numbers are put in parentheses so that a minus printed in front cannot form "--", which
// starts a comment in SQL: -5 becomes "(-5)", 5 stays "5".
std::string ganz(int64_t v) { return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v); }

// Gives the same alias whenever the same path comes up again; paths are compared exactly as
// written. The path goes only into m_fremde, and the SQL text gets the alias.
QString Uebersetzer::fremdAlias(const QString& pfad) {
    for (const auto& f : m_fremde)
        if (f.pfad == pfad) return f.alias;
    FremdeDatenbank f;
    // Without an anbinden hook the number comes from the list before this entry is added: with no
    // path known yet the alias is "jetin1", with one known it is "jetin2". The order in which
    // paths are first met therefore decides the aliases, and FremdeDatenbanken depends on that.
    f.alias = m_anbinden ? (*m_anbinden)(pfad) : QStringLiteral("jetin%1").arg(m_fremde.size() + 1);
    f.pfad = pfad;
    m_fremde.push_back(f);
    return f.alias;
}

// Looks the fields up in this object's cache first and then in the schema. Without a schema, as in
// ueberFeldern, the lookup fails.
bool Uebersetzer::schemaFelder(const QString& db, const QString& tabelle, std::vector<FeldInfo>& felder) {
    // The separator keeps database and table name apart in the key, and the upper case lets
    // "konten" and "Konten" share one entry.
    QString schluessel = db + QChar(1) + tabelle.toUpper();
    auto it = m_schemaCache.find(schluessel);
    if (it != m_schemaCache.end()) {
        felder = it->second;
        return true;
    }
    felder.clear();
    bool ok = m_schema && m_schema->tabellenFelder(db, tabelle, felder);
    // A failed lookup is recorded too, with ok = false, so the caller also learns which tables
    // were missing when the text was made. A hit in the cache above adds no second record.
    if (m_gelesen) m_gelesen->push_back({db, tabelle, ok, felder});
    if (!ok) return false;
    // Only found tables are kept; a missing one is looked up in the schema again next time.
    m_schemaCache.emplace(schluessel, felder);
    return true;
}

// ---------------------------------------------------------------- queries

std::string Uebersetzer::fromQuelle(const Quelle& q, Bereich& b) {
    // Returns the FROM text and, as a side effect, appends the tables it meets to b.tabellen from
    // left to right. SELECT * lists its columns in that order, and loeschen() takes the first
    // entry as its target.
    switch (q.art) {
    case Quelle::Tabelle: {
        QString db = q.hatPfad ? fremdAlias(q.pfad) : QString();
        std::vector<FeldInfo> felder;
        if (!schemaFelder(db, q.name, felder)) Fehler(3078, q.name);
        TabB t;
        t.bezug = q.alias.isEmpty() ? q.name : q.alias;
        t.tabelle = q.name;
        t.datenbank = db;
        // A Currency field is marked roh because its column holds ten-thousandths: 1.5 is stored
        // as 15000.
        for (const auto& f : felder) t.felder.push_back({f.name, f.typ, f.typ == dbCurrency, f.groesse, q.name, f.name});
        t.sqlBezug = qi(t.bezug);
        std::string s = tabellenName(db, q.name);
        // Columns are printed as sqlBezug.field, so a table written with a database prefix needs
        // an AS name even when the statement gave it none.
        if (!q.alias.isEmpty() || qualifiziert(db)) s += " AS " + qi(t.bezug);
        b.tabellen.push_back(std::move(t));
        return s;
    }
    case Quelle::Unterabfrage: {
        // The subquery is given the scope around this query and not b itself, so it is not offered
        // the other tables of the same FROM.
        AbfrageErgebnis sub = abfrage(*q.sub, b.aussen, nullptr);
        TabB t;
        t.bezug = q.alias;
        t.abfrage = true;
        // The outer query sees the result columns of the subquery as fields, with their raw flag
        // and original source kept. A Currency stays in ten-thousandths through the nesting.
        for (const auto& s : sub.spalten) t.felder.push_back({s.name, s.typ, s.roh, s.groesse, s.quelltabelle, s.quellfeld});
        t.sqlBezug = qi(q.alias);
        b.tabellen.push_back(std::move(t));
        return "(" + sub.sql + ") AS " + qi(q.alias);
    }
    case Quelle::Verbund: {
        std::string l = fromQuelle(*q.links, b);
        std::string r = fromQuelle(*q.rechts, b);
        // Joins group from the left, so only a join on the right side needs parentheses to keep
        // its grouping: a JOIN (b JOIN c ON ...) ON ...
        if (q.rechts->art == Quelle::Verbund) r = "(" + r + ")";
        const char* art = q.verbund == Quelle::Links ? " LEFT JOIN " : q.verbund == Quelle::Rechts ? " RIGHT JOIN " : " INNER JOIN ";
        // The ON condition is translated last because it may name tables of both sides, and those
        // are in b only after both calls above.
        return l + art + r + " ON " + bedingung(*q.bedingung, b);
    }
    }
    return {};
}

// Expands * or t.* into one entry per field, in werte and spalten alike. The two lists must stay
// parallel, since the callers use one index for both.
void Uebersetzer::sternAufloesen(const Ausdruck& e, Bereich& b, std::vector<W>& werte, std::vector<Spalte>& spalten) {
    bool gefunden = false;
    for (const auto& t : b.tabellen) {
        if (!e.tabelle.isEmpty() && !gleicherName(t.bezug, e.tabelle)) continue;
        gefunden = true;
        for (const auto& f : t.felder) {
            W w = neuW(spaltenBezug(t.sqlBezug + "." + qi(f.name), f.typ), f.typ, f.roh ? Rep::Roh : Rep::Wert);
            w.bezug = t.bezug;
            Spalte s;
            s.name = f.name;
            s.typ = f.typ;
            s.roh = f.roh;
            s.groesse = f.groesse;
            s.quelltabelle = f.quelltabelle;
            s.quellfeld = f.quellfeld;
            w.quelltabelle = s.quelltabelle;
            w.quellfeld = s.quellfeld;
            werte.push_back(std::move(w));
            spalten.push_back(std::move(s));
        }
    }
    if (!gefunden) {
        // A bare * fails only when there is no table at all; t.* fails with 3078 when no table
        // goes by that name.
        if (e.tabelle.isEmpty()) fehler(e);
        Fehler(3078, e.tabelle);
    }
}

std::string Uebersetzer::sortierung(const std::vector<Sortierung>& liste, Bereich& b) {
    std::string s;
    for (const auto& o : liste) {
        if (!s.empty()) s += ", ";
        W w = ausdruck(*o.ausdruck, b);
        s += w.sql;
        // COLLATE belongs to the expression and has to come before DESC, otherwise SQLite rejects
        // the term.
        if (istText(w.typ)) s += kollation();
        if (o.absteigend) s += " DESC";
    }
    return s;
}

// A single SELECT is printed directly. For a UNION the parts are translated first, then a common
// form is settled for each column, and only then are the column lists printed, because a later
// part can change how an earlier one must be written.
AbfrageErgebnis Uebersetzer::abfrage(const Abfrage& a, Bereich* aussen, const Former* former) {
    if (a.union_.empty()) return abfrageTeil(a, aussen, former, true, false);
    // UNION: every part on its own; ORDER BY names the columns of the result
    bool distinct = false;
    // One UNION without ALL is enough to make duplicates matter, and then the text columns of all
    // parts carry the collation by which they are compared.
    for (const auto& t : a.union_) distinct |= !t.alle;
    std::vector<AbfrageErgebnis> teile;
    teile.push_back(abfrageTeil(a, aussen, nullptr, false, distinct));
    for (const auto& t : a.union_) {
        teile.push_back(abfrageTeil(*t.abfrage, aussen, nullptr, false, distinct));
        if (teile.back().spalten.size() != teile.front().spalten.size()) Fehler(3307, {});
    }
    // a column stays in ten-thousandths only when it is in every part; its
    // type is the widest number type of the parts (0 in one part, an amount
    // in another: Currency, not Long)
    const size_t n = teile.front().spalten.size();
    std::vector<Spalte> spalten = teile.front().spalten;
    for (size_t i = 0; i < n; ++i) {
        bool alleZahlen = true;
        int breitester = 0;
        for (const auto& t : teile) {
            const int typ = t.spalten[i].typ;
            // A Null column says nothing about the type, so it neither widens the column nor stops
            // it from being numeric.
            if (typ == typNull) continue;
            if (!istZahl(typ)) alleZahlen = false;
            else breitester = std::max(breitester, typ);
        }
        if (alleZahlen && breitester > 0) spalten[i].typ = breitester;
        bool roh = true;
        for (const auto& t : teile) roh &= t.spalten[i].roh;
        spalten[i].roh = roh;
        // If one part delivers natural values, the raw ones are converted as well. Otherwise 1.5
        // would stand as 15000 in the rows of one part and as 1.5 in those of another.
        if (!roh) {
            for (auto& t : teile)
                if (t.spalten[i].roh) { t.spalten[i].roh = false; t.werte[i].sql = nat(t.werte[i]); t.werte[i].rep = Rep::Wert; }
        }
    }
    std::string sql;
    for (size_t k = 0; k < teile.size(); ++k) {
        // The operator stored with union_[k - 1] stands in front of part k, because part 0 is the
        // query a itself.
        if (k) sql += a.union_[k - 1].alle ? " UNION ALL " : " UNION ";
        auto& t = teile[k];
        // the parts were printed with their own column list; rebuild it with the common form
        std::string spaltenSql;
        for (size_t i = 0; i < n; ++i) {
            if (i) spaltenSql += ", ";
            // The former works on a copy, so the later parts still see the common name and type.
            // Only its roh flag is taken over, from the first part.
            Spalte s = spalten[i];
            spaltenSql += former ? (*former)(i, t.werte[i], s) : (t.werte[i].rep == Rep::Bed ? nat(t.werte[i]) : t.werte[i].sql);
            if (distinct && istText(t.werte[i].typ)) spaltenSql += kollation();
            // SQLite names the columns of a compound SELECT after its first part, so the other
            // parts need no AS.
            if (k == 0) { spaltenSql += " AS " + qi(spalten[i].name); spalten[i].roh = s.roh; }
        }
        // The first marker found belongs to this part: it stands before FROM, and a nested UNION
        // has had its own markers replaced by the time it is inserted.
        size_t p = t.sql.find('\x01');
        size_t q = t.sql.find('\x02');
        sql += t.sql.substr(0, p) + spaltenSql + t.sql.substr(q + 1);
    }
    if (!a.orderBy.empty()) {
        sql += " ORDER BY ";
        for (size_t k = 0; k < a.orderBy.size(); ++k) {
            const Ausdruck& e = *a.orderBy[k].ausdruck;
            if (k) sql += ", ";
            bool ok = false;
            if (e.art == AArt::Name && e.tabelle.isEmpty()) {
                for (size_t i = 0; i < n && !ok; ++i)
                    if (gleicherName(spalten[i].name, e.text)) {
                        sql += qi(spalten[i].name);
                        if (istText(spalten[i].typ)) sql += kollation();
                        ok = true;
                    }
            } else if (e.art == AArt::Zahl) {
                // A number is a column position and must lie in 1..n: with three columns "3" is
                // taken over, while "0" and "4" end in error 3075.
                bool zahlOk = false;
                int pos = e.text.toInt(&zahlOk);
                if (zahlOk && pos >= 1 && static_cast<size_t>(pos) <= n) { sql += std::to_string(pos); ok = true; }
            }
            if (!ok) FehlerMitStelle(3075, m_text, e.pos, e.ende);
            if (a.orderBy[k].absteigend) sql += " DESC";
        }
    }
    if (a.top) sql += " LIMIT " + std::to_string(static_cast<long long>(*a.top));
    AbfrageErgebnis r;
    r.sql = std::move(sql);
    r.spalten = std::move(spalten);
    r.werte = std::move(teile.front().werte);
    return r;
}

// Prints one SELECT. Without mitSortierung (a part of a UNION) the column list
// is left between the markers \x01 and \x02 for the caller to replace.
AbfrageErgebnis Uebersetzer::abfrageTeil(const Abfrage& a, Bereich* aussen, const Former* former, bool mitSortierung,
                                         bool unionDistinct) {
    Bereich b;
    b.aussen = aussen;
    std::string from;
    for (size_t i = 0; i < a.from.size(); ++i) {
        if (i) from += ", ";
        from += fromQuelle(*a.from[i], b);
    }
    b.abfrage = &a;
    // One slot per item of the SELECT list, filled as the items are translated, so that a value
    // worked out once can be used again.
    b.aliasWerte.assign(a.spalten.size(), std::nullopt);
    b.inArbeit.assign(a.spalten.size(), 0);

    std::vector<W> werte;
    std::vector<Spalte> spalten;
    int ausdrNr = 1000;
    for (size_t i = 0; i < a.spalten.size(); ++i) {
        const auto& item = a.spalten[i];
        if (item.ausdruck->art == AArt::Stern) {
            sternAufloesen(*item.ausdruck, b, werte, spalten);
            continue;
        }
        W w;
        // The slot may already be filled because the item was needed while an earlier one was
        // being translated; that result is then used as it is.
        if (b.aliasWerte[i]) {
            w = *b.aliasWerte[i];
        } else {
            // The mark stands only while this item is being translated, so a reference back to it
            // can be recognised. Both flags live in the local Bereich, so an exception leaves
            // nothing to reset.
            b.inArbeit[i] = 1;
            b.aliasVorrang = true;
            w = ausdruck(*item.ausdruck, b);
            b.aliasVorrang = false;
            b.inArbeit[i] = 0;
            b.aliasWerte[i] = w;
        }
        Spalte s;
        // The name is the alias, else the field's own spelling, else the text of the name. Only a
        // column without any of these uses up a number: SELECT a+1, b, a*2 gives Ausdr1000, b,
        // Ausdr1001.
        if (item.hatAlias) s.name = item.alias;
        else if (item.ausdruck->art == AArt::Name && !w.feldname.isEmpty()) s.name = w.feldname;
        else if (item.ausdruck->art == AArt::Name) s.name = item.ausdruck->text;
        else s.name = QStringLiteral("Ausdr%1").arg(ausdrNr++);
        // A value without a usable type, such as a bare Null, is reported as Text.
        s.typ = natTyp(w) <= 0 ? dbText : natTyp(w);
        if (w.rep == Rep::Roh) s.typ = dbCurrency;
        s.roh = w.rep == Rep::Roh;
        // Only a column that is a plain name keeps its source and field size; a computed one keeps
        // the empty defaults.
        if (item.ausdruck->art == AArt::Name) {
            s.quelltabelle = w.quelltabelle;
            s.quellfeld = w.quellfeld;
            for (const auto& t : b.tabellen)
                for (const auto& f : t.felder)
                    if (!w.feldname.isEmpty() && t.bezug == w.bezug && f.name == w.feldname) s.groesse = f.groesse;
        }
        werte.push_back(std::move(w));
        spalten.push_back(std::move(s));
    }

    // TRANSFORM: one conditional aggregate per pivot value
    if (a.transformWert && !a.hatPivotWerte) {
        // the values come from the data, in ascending order, as Jet makes its columns
        if (!m_werteLesen) FehlerMitStelle(3075, m_text, a.pivot->pos, a.pivot->ende);
        W p = ausdruck(*a.pivot, b);
        std::string ps = p.rep == Rep::Bed ? nat(p) : p.sql;
        bool text = istText(p.typ);
        // This query runs during translation. It uses the FROM and WHERE of the statement itself,
        // so a value that occurs only in filtered-out rows gets no column.
        std::string abfrage = "SELECT DISTINCT " + ps + (text ? kollation() : "");
        if (!from.empty()) abfrage += " FROM " + from;
        if (a.where) abfrage += " WHERE " + bedingung(*a.where, b);
        abfrage += " ORDER BY 1";
        std::vector<vb::Variant> gefunden = (*m_werteLesen)(QByteArray::fromStdString(abfrage));
        // The columns in front of the pivot values count towards the limit: 3 of them leave room
        // for 252 values, and one more raises 3190.
        if (gefunden.size() + spalten.size() > 255) Fehler(3190, {});
        m_veraenderlich = true;
        for (const auto& v : gefunden) {
            Spalte s;
            if (v.istNull()) {
                // "= NULL" is never true in SQL, so the Null group needs its own test; its column
                // is called "<>".
                m_pivotBed = "(" + ps + " IS NULL)";
                s.name = QStringLiteral("<>");
            } else {
                // The literal is written in the form the query returned, that is in
                // ten-thousandths for a raw Currency, because it is compared with the same
                // expression ps.
                std::string lit;
                if (v.istText()) lit = qs(v.textWert());
                else if (v.typ() == vb::VarType::Long) lit = ganz(v.ganzWert());
                else lit = zahl(v.doubleWert());
                m_pivotBed = "(" + ps + " = " + lit + (text ? std::string(kollation()) + ")" : ")");
                // The heading shows the natural value although the condition uses the stored one:
                // an amount of 1.5 is compared as 15000 but named as 1.5. Dates and Booleans
                // likewise come back as numbers and are turned into their own type before CStr.
                if (p.rep == Rep::Roh && v.typ() == vb::VarType::Long)
                    s.name = vb::CStr(vb::Variant(vb::Currency::ausRoh(v.ganzWert())));
                else if (natTyp(p) == dbDate && !v.istText())
                    s.name = vb::CStr(vb::Variant::Datum(v.typ() == vb::VarType::Long ? static_cast<double>(v.ganzWert()) : v.doubleWert()));
                else if (natTyp(p) == dbBoolean && v.typ() == vb::VarType::Long)
                    s.name = vb::CStr(vb::Variant(v.ganzWert() != 0));
                else
                    s.name = vb::CStr(v);
            }
            // The aggregate is translated anew for each value while m_pivotBed holds that value's
            // condition. It must be cleared straight afterwards, or the expressions translated
            // later would run under it too.
            W w = ausdruck(*a.transformWert, b);
            m_pivotBed.clear();
            s.typ = natTyp(w) <= 0 ? dbText : natTyp(w);
            s.roh = w.rep == Rep::Roh;
            werte.push_back(std::move(w));
            spalten.push_back(std::move(s));
        }
    }
    // With an IN list the columns follow the list, in its order and whether or not the data holds
    // the values, so no query is needed and the text can be cached.
    if (a.transformWert && a.hatPivotWerte) {
        W p = ausdruck(*a.pivot, b);
        for (const auto& v : a.pivotWerte) {
            W wert = ausdruck(*v, b);
            W bed = vergleich("=", p, wert);
            m_pivotBed = bed.sql;
            W w = ausdruck(*a.transformWert, b);
            m_pivotBed.clear();
            Spalte s;
            switch (v->art) {
            case AArt::Text: case AArt::Zahl: s.name = v->text; break;
            case AArt::Datum: s.name = v->text; break;
            case AArt::Null: s.name = QStringLiteral("<>"); break;
            // For other expressions the heading is the text as written in the statement, cut out
            // by its position.
            default: s.name = m_text.mid(v->pos, v->ende - v->pos).trimmed();
            }
            s.typ = natTyp(w) <= 0 ? dbText : natTyp(w);
            s.roh = w.rep == Rep::Roh;
            werte.push_back(std::move(w));
            spalten.push_back(std::move(s));
        }
    }

    // names that occur twice get their table in front, as Jet shows them
    {
        // The duplicates are marked before a name is changed. Renaming in the same pass would hide
        // the clash from the second column: Nr from Konten and from Belege must become Konten.Nr
        // and Belege.Nr, both of them.
        std::vector<char> doppelt(spalten.size(), 0);
        for (size_t i = 0; i < spalten.size(); ++i)
            for (size_t j = 0; j < spalten.size(); ++j)
                if (i != j && gleicherName(spalten[i].name, spalten[j].name)) doppelt[i] = 1;
        for (size_t i = 0; i < spalten.size(); ++i) {
            if (!doppelt[i] || werte[i].bezug.isEmpty()) continue;
            bool alias = false;
            // A name that was given as an alias in this SELECT is left as the statement wrote it.
            for (const auto& item : a.spalten)
                if (item.hatAlias && gleicherName(item.alias, spalten[i].name)) alias = true;
            if (!alias) spalten[i].name = werte[i].bezug + u'.' + spalten[i].name;
        }
    }

    // What follows the column list is built once, because TOP n PERCENT needs the same text a
    // second time to count the rows.
    std::string rest;
    if (!from.empty()) rest += " FROM " + from;
    if (a.where) rest += " WHERE " + bedingung(*a.where, b);
    if (!a.groupBy.empty()) {
        rest += " GROUP BY ";
        for (size_t i = 0; i < a.groupBy.size(); ++i) {
            if (i) rest += ", ";
            W w = ausdruck(*a.groupBy[i], b);
            rest += w.sql;
            // Grouping uses the same collation as comparing and sorting, so texts that count as
            // equal there fall into one group.
            if (istText(w.typ)) rest += kollation();
        }
    }
    if (a.having) rest += " HAVING " + bedingung(*a.having, b);

    std::string spaltenSql;
    bool distinct = a.distinct || unionDistinct;
    for (size_t i = 0; i < werte.size(); ++i) {
        if (i) spaltenSql += ", ";
        Spalte& s = spalten[i];
        // The former may change s, and s refers to the entry in spalten, so the call has to come
        // before the name is printed and its changes reach the caller.
        std::string x = former ? (*former)(i, werte[i], s) : (werte[i].rep == Rep::Bed ? nat(werte[i]) : werte[i].sql);
        if (distinct && istText(werte[i].typ)) x += kollation();
        spaltenSql += x + " AS " + qi(s.name);
    }
    // SELECT needs at least one expression to be valid SQL.
    if (spaltenSql.empty()) spaltenSql = "NULL";

    std::string sql = "SELECT ";
    if (a.distinct) sql += "DISTINCT ";
    if (mitSortierung) {
        sql += spaltenSql + rest;
        if (!a.orderBy.empty()) sql += " ORDER BY " + sortierung(a.orderBy, b);
        if (a.top) {
            if (a.topProzent) {
                std::string n = zahl(*a.top);
                // Rounds the share up to whole rows. 25 percent of 10 rows is (250 + 99.9999) /
                // 100 = 3.499, cut to 3; of 8 rows it is 2.999, cut to 2; an empty result gives 0.
                sql += " LIMIT (SELECT CAST((count(*) * " + n + " + 99.9999) / 100 AS INTEGER) FROM (SELECT 1" + rest + "))";
            } else {
                sql += " LIMIT " + std::to_string(static_cast<long long>(*a.top));
            }
        }
    } else {
        sql += "\x01\x02" + rest;
    }
    umfang(sql);
    AbfrageErgebnis r;
    r.sql = std::move(sql);
    r.spalten = std::move(spalten);
    r.werte = std::move(werte);
    return r;
}

// The value as its column of type zielTyp stores it.
std::string Uebersetzer::speicherform(const W& w, int zielTyp) {
    // A bare Null fits a column of any type and needs no conversion.
    if (w.typ == typNull && w.rep == Rep::Wert) return w.sql;
    switch (zielTyp) {
    case dbCurrency:
        // Uses the exact raw form when the value has one; otherwise jet_ccur converts it in each
        // row as the statement runs.
        if (auto r = alsRoh(w)) return *r;
        return "jet_ccur(" + var(w) + ")";
    case dbBoolean:
        // SQLite yields 1 for a true condition, Jet stores True as -1, hence the minus: 1 becomes
        // -1 and 0 stays 0.
        if (w.rep == Rep::Bed) return "(-" + w.sql + ")";
        if (w.typ == dbBoolean) return w.sql;
        return "jet_cbool(" + var(w) + ")";
    case dbByte:
        if (w.rep == Rep::Wert && (w.typ == dbByte)) return w.sql;
        return "jet_cbyte(" + var(w) + ")";
    case dbInteger:
        // The conversion is left out only for types whose whole range fits the target. A Long such
        // as 40000 may not fit an Integer, so it goes through jet_cint.
        if (w.rep == Rep::Wert && (w.typ == dbInteger || w.typ == dbByte || w.typ == dbBoolean)) return w.sql;
        return "jet_cint(" + var(w) + ")";
    case dbLong:
        if (w.rep == Rep::Bed) return "(-" + w.sql + ")";
        if (istGanz(w.typ) && w.rep == Rep::Wert) return w.sql;
        return "jet_clng(" + var(w) + ")";
    case dbSingle:
        if (w.typ == dbSingle && w.rep == Rep::Wert) return w.sql;
        return "jet_csng(" + var(w) + ")";
    case dbDouble:
        // Only text has to be parsed at run time; the other types are passed on as natural
        // numbers, which turns a raw 15000 back into 1.5.
        if (istText(w.typ)) return "jet_cdbl(" + var(w) + ")";
        return nat(w);
    case dbDate:
        if (istText(w.typ)) return "jet_cdate(" + var(w) + ")";
        return nat(w);
    case dbText:
    case dbMemo:
        if (istText(w.typ)) return w.sql;
        return "jet_cstr(" + var(w) + ")";
    default: return nat(w);
    }
}

// Handles three cases: a plain SELECT, an export (a path together with a type) whose rows are only
// selected here, and a SELECT INTO that becomes an INSERT into a table the engine has created.
Uebersetzung Uebersetzer::select(const Anweisung& an) {
    const Abfrage& a = *an.abfrage;
    Uebersetzung u;
    u.art = Anweisungsart::Select;
    if (!a.into) {
        AbfrageErgebnis r = abfrage(a, nullptr, nullptr);
        u.sql = QByteArray::fromStdString(r.sql);
        u.spalten = std::move(r.spalten);
        return u;
    }
    const Ziel& z = *a.into;
    u.art = Anweisungsart::SelectInto;
    if (z.hatPfad && !z.typ.isEmpty()) {
        // an export through the engine's installable formats
        AbfrageErgebnis r = abfrage(a, nullptr, nullptr);
        u.sql = QByteArray::fromStdString(r.sql);
        u.spalten = std::move(r.spalten);
        u.exportZiel = ExportZiel{z.pfad, z.typ, z.name};
        return u;
    }
    // The target's alias is requested before the query is translated, so a foreign target gets the
    // first number. fremdeSammeln visits it first for the same reason.
    if (z.hatPfad) u.zielDatenbank = fremdAlias(z.pfad);
    u.zielTabelle = z.name;
    Former form = [this](size_t, const W& w, Spalte& s) {
        // The type is set before the conversion so that a condition is stored as a Boolean, -1 or
        // 0.
        if (w.rep == Rep::Bed) { s.typ = dbBoolean; }
        std::string x = speicherform(w, s.typ);
        s.roh = false;
        return x;
    };
    AbfrageErgebnis r = abfrage(a, nullptr, &form);
    std::string spalten;
    for (size_t i = 0; i < r.spalten.size(); ++i) {
        if (i) spalten += ", ";
        spalten += qi(r.spalten[i].name);
        // The former has cleared roh, so the flag is set again here from the type of the column
        // that will be created.
        r.spalten[i].roh = r.spalten[i].typ == dbCurrency;  // stored in ten-thousandths
    }
    std::string ziel = tabellenName(u.zielDatenbank, z.name);
    u.sql = QByteArray::fromStdString("INSERT INTO " + ziel + " (" + spalten + ") " + r.sql);
    u.spalten = std::move(r.spalten);
    return u;
}

Uebersetzung Uebersetzer::insert(const Anweisung& a) {
    Uebersetzung u;
    u.art = Anweisungsart::Insert;
    QString db = a.hatPfad ? fremdAlias(a.pfad) : QString();
    std::vector<FeldInfo> felder;
    if (!schemaFelder(db, a.tabelle, felder)) Fehler(3078, a.tabelle);
    // Returns pointers into felder, which must therefore stay unchanged until the statement is
    // complete.
    auto feldSuchen = [&](const QString& n) -> const FeldInfo* {
        for (const auto& f : felder)
            if (gleicherName(f.name, n)) return &f;
        return nullptr;
    };
    std::vector<const FeldInfo*> ziele;
    for (const auto& n : a.spaltenNamen) {
        const FeldInfo* f = feldSuchen(n);
        if (!f) Fehler(3127, n);
        ziele.push_back(f);
    }
    std::string ziel = tabellenName(db, a.tabelle);
    std::string sql;
    std::vector<std::string> namen;
    if (!a.werte.empty()) {
        // Without a column list the values go to the table's fields in schema order, and there
        // must be exactly one for each, otherwise 3346.
        if (ziele.empty())
            for (const auto& f : felder) ziele.push_back(&f);
        if (ziele.size() != a.werte.size()) Fehler(3346, {});
        // VALUES has no FROM, so its expressions are translated in a scope without tables.
        Bereich leer;
        std::string werte;
        for (size_t i = 0; i < a.werte.size(); ++i) {
            if (i) werte += ", ";
            werte += speicherform(ausdruck(*a.werte[i], leer), ziele[i]->typ);
            namen.push_back(qi(ziele[i]->name));
        }
        sql = " VALUES (" + werte + ")";
    } else {
        bool nachNamen = ziele.empty();
        Former form = [&](size_t i, const W& w, Spalte& s) {
            const FeldInfo* f;
            if (nachNamen) {
                // Jet matches the columns by name
                f = feldSuchen(s.name);
                // The result name can differ from the field, through an alias or the table put in
                // front of a duplicate: "Konten.KontoNr" finds no target, but its source field
                // KontoNr does.
                if (!f && !s.quellfeld.isEmpty()) f = feldSuchen(s.quellfeld);
                if (!f) Fehler(3127, s.name);
            } else {
                if (i >= ziele.size()) Fehler(3346, {});
                f = ziele[i];
            }
            // In a UNION the former runs again for every part; the size check lets only the first
            // part add to the column list.
            if (namen.size() <= i) namen.push_back(qi(f->name));
            return speicherform(w, f->typ);
        };
        AbfrageErgebnis r = abfrage(*a.abfrage, nullptr, &form);
        // Too many columns are already caught in the former, but too few show only after the whole
        // query is done.
        if (!nachNamen && r.spalten.size() != ziele.size()) Fehler(3346, {});
        sql = " " + r.sql;
    }
    std::string liste;
    for (size_t i = 0; i < namen.size(); ++i) liste += (i ? ", " : "") + namen[i];
    u.sql = QByteArray::fromStdString("INSERT INTO " + ziel + " (" + liste + ")" + sql);
    return u;
}

Uebersetzung Uebersetzer::update(const Anweisung& a) {
    Uebersetzung u;
    u.art = Anweisungsart::Update;
    const Quelle& q = *a.quelle;
    if (q.art != Quelle::Tabelle) Fehler(3144, {});
    Bereich b;
    std::string ziel = fromQuelle(q, b);
    const TabB& t = b.tabellen.front();
    std::string setzen;
    for (const auto& z : a.setzen) {
        // When the table has an alias, bezug is that alias, so the prefix in SET must use it and
        // not the table name.
        if (!z.tabelle.isEmpty() && !gleicherName(z.tabelle, t.bezug)) Fehler(3061, QStringLiteral("1"));
        const FeldB* f = nullptr;
        for (const auto& x : t.felder)
            if (gleicherName(x.name, z.feld)) { f = &x; break; }
        if (!f) Fehler(3061, QStringLiteral("1"));
        if (!setzen.empty()) setzen += ", ";
        // SQLite takes only a bare column name on the left of SET. The value is translated in b
        // and may use the row's own fields, and is then brought to the storage form of the target.
        setzen += qi(f->name) + " = " + speicherform(ausdruck(*z.wert, b), f->typ);
    }
    std::string sql = "UPDATE " + ziel + " SET " + setzen;
    if (a.where) sql += " WHERE " + bedingung(*a.where, b);
    u.sql = QByteArray::fromStdString(sql);
    return u;
}

Uebersetzung Uebersetzer::loeschen(const Anweisung& a) {
    Uebersetzung u;
    u.art = Anweisungsart::Delete;
    Bereich b;
    std::string from = fromQuelle(*a.quelle, b);
    std::string wo = a.where ? bedingung(*a.where, b) : std::string();
    std::string sql;
    if (a.quelle->art == Quelle::Tabelle) {
        sql = "DELETE FROM " + from;
        if (!wo.empty()) sql += " WHERE " + wo;
    } else {
        // DELETE t.* FROM t INNER JOIN ...: the rows of the first table that the join finds
        const TabB& t = b.tabellen.front();
        // A subquery in first place has no table behind it whose rows could be deleted.
        if (t.abfrage) Fehler(3130, {});
        std::string tab = tabellenName(t.datenbank, t.tabelle);
        // SQLite has no DELETE with a join, so the join runs in a subquery that yields the rowids.
        // A row the join finds several times is still deleted once, because IN only tests
        // membership.
        sql = "DELETE FROM " + tab + " WHERE rowid IN (SELECT " + t.sqlBezug + ".rowid FROM " + from +
              (wo.empty() ? std::string() : " WHERE " + wo) + ")";
    }
    u.sql = QByteArray::fromStdString(sql);
    return u;
}

// The branches replace u as a whole, so what is common to all kinds of statement is filled in
// after the switch.
Uebersetzung Uebersetzer::anweisung(const Anweisung& a) {
    m_param = a.parameter;
    Uebersetzung u;
    switch (a.art) {
    case Anweisung::Select: u = select(a); break;
    case Anweisung::Insert: u = insert(a); break;
    case Anweisung::Update: u = update(a); break;
    case Anweisung::Delete: u = loeschen(a); break;
    case Anweisung::ErstelleTabelle: {
        u.art = Anweisungsart::ErstelleTabelle;
        u.zielTabelle = a.tabelle;
        for (const auto& f : a.felder) {
            // Compares with the columns already taken over, so the second of two equal names
            // raises 3191.
            for (const auto& s : u.spalten)
                if (gleicherName(s.name, f.name)) Fehler(3191, f.name);
            Spalte s;
            s.name = f.name;
            s.typ = f.typ;
            s.roh = f.typ == dbCurrency;
            s.groesse = f.groesse;
            s.zaehler = f.zaehler;
            s.pflicht = f.pflicht;
            u.spalten.push_back(s);
        }
        break;
    }
    case Anweisung::LoescheTabelle:
        u.art = Anweisungsart::LoescheTabelle;
        u.zielTabelle = a.tabelle;
        u.sql = QByteArray::fromStdString("DROP TABLE " + tabellenName({}, a.tabelle));
        break;
    }
    // Has to wait until the statement is fully translated; the foreign databases and the flag for
    // changing text are likewise complete only now.
    unbekannteMelden();
    u.fremde = m_fremde;
    u.veraenderlich = m_veraenderlich;
    // A parameter without a type is passed on as Text. The order must stay as declared, since the
    // position decides the index at which the engine binds it.
    for (const auto& p : a.parameter) u.parameter.push_back({p.name, p.typ ? p.typ : dbText});
    return u;
}

}  // namespace intern

using namespace intern;

// Parses and translates without looking at stored translations. gelesen receives the tables that
// were looked up, from which a caller can tell later whether the result still fits.
Uebersetzung UebersetzenOhneCache(const QString& jetSql, const Schemaauskunft& schema,
                                  std::vector<GeleseneTabelle>* gelesen, const Zugang* zugang) {
    Anweisung a = AnweisungParsen(jetSql);
    Uebersetzer u(jetSql, &schema, gelesen, zugang);
    return u.anweisung(a);
}

namespace {

// Declared ahead because queries, sources and expressions contain one another and the three
// overloads call each other.
void fremdeSammeln(const Quelle& q, Uebersetzer& u);
void fremdeSammeln(const Ausdruck& e, Uebersetzer& u);

void fremdeSammeln(const Abfrage& a, Uebersetzer& u) {
    // A target with a type is an export file and not a database to attach, so it gets no alias.
    if (a.into && a.into->hatPfad && a.into->typ.isEmpty()) u.fremdAlias(a.into->pfad);
    for (const auto& q : a.from) fremdeSammeln(*q, u);
    for (const auto& s : a.spalten) fremdeSammeln(*s.ausdruck, u);
    if (a.where) fremdeSammeln(*a.where, u);
    if (a.having) fremdeSammeln(*a.having, u);
    for (const auto& t : a.union_) fremdeSammeln(*t.abfrage, u);
}
// Visits left side, right side and then the condition, the order in which fromQuelle meets them,
// so that the numbers agree.
void fremdeSammeln(const Quelle& q, Uebersetzer& u) {
    if (q.art == Quelle::Tabelle && q.hatPfad) u.fremdAlias(q.pfad);
    if (q.sub) fremdeSammeln(*q.sub, u);
    if (q.links) fremdeSammeln(*q.links, u);
    if (q.rechts) fremdeSammeln(*q.rechts, u);
    if (q.bedingung) fremdeSammeln(*q.bedingung, u);
}
void fremdeSammeln(const Ausdruck& e, Uebersetzer& u) {
    if (e.sub) fremdeSammeln(*e.sub, u);
    for (const auto& a : e.args) fremdeSammeln(*a, u);
}

}  // namespace

// Returns the path of the other database that an INSERT or a SELECT INTO writes to. An export
// target does not count, and the result is then empty, as it is for the remaining statements.
QString SchreibPfad(const QString& jetSql) {
    Anweisung a = AnweisungParsen(jetSql);
    if (a.art == Anweisung::Insert && a.hatPfad) return a.pfad;
    if (a.art == Anweisung::Select && a.abfrage && a.abfrage->into && a.abfrage->into->hatPfad && a.abfrage->into->typ.isEmpty())
        return a.abfrage->into->pfad;
    return {};
}

std::vector<FremdeDatenbank> FremdeDatenbanken(const QString& jetSql) {
    // The aliases come out in the order the translator meets the paths.
    Anweisung a = AnweisungParsen(jetSql);
    // This object only hands out aliases and translates nothing, so it needs no schema. INSERT
    // INTO t IN 'a' SELECT ... FROM x IN 'b' gives 'a' jetin1 and 'b' jetin2.
    Uebersetzer u(jetSql, nullptr, nullptr);
    if (a.art == Anweisung::Insert && a.hatPfad) u.fremdAlias(a.pfad);
    if (a.abfrage) fremdeSammeln(*a.abfrage, u);
    if (a.quelle) fremdeSammeln(*a.quelle, u);
    for (const auto& w : a.werte) fremdeSammeln(*w, u);
    for (const auto& z : a.setzen) fremdeSammeln(*z.wert, u);
    if (a.where) fremdeSammeln(*a.where, u);
    return u.fremde();
}

namespace {
// Shared by conditions and sort lists. Names are looked up in the recordset's columns instead of
// in tables, and the text is kept in the Uebersetzer so that errors can quote the offending piece.
QByteArray ueberFeldern(const QString& text, const std::vector<Spalte>& felder, const QString& alias, bool sortierung) {
    Uebersetzer u(text, nullptr, nullptr);
    Bereich b;
    // Only a pointer is stored; felder belongs to the caller and has to outlive the translation,
    // which ends with this call.
    b.rsFelder = &felder;
    if (!alias.isEmpty()) b.rsBezug = qi(alias);
    std::string sql;
    if (sortierung) {
        auto liste = SortierungParsen(text);
        sql = u.sortierung(liste, b);
    } else {
        auto e = AusdruckParsen(text);
        sql = u.bedingung(*e, b);
    }
    // Must follow the translation, so that names which were not found raise an error before any
    // text is returned.
    u.unbekannteMelden();
    return QByteArray::fromStdString(sql);
}
}  // namespace

QByteArray BedingungUebersetzen(const QString& bedingung, const std::vector<Spalte>& felder, const QString& alias) {
    return ueberFeldern(bedingung, felder, alias, false);
}

QByteArray SortierungUebersetzen(const QString& sortierung, const std::vector<Spalte>& felder, const QString& alias) {
    return ueberFeldern(sortierung, felder, alias, true);
}

}  // namespace dao::jet
