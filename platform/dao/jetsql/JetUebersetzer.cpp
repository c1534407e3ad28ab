#include "platform/dao/jetsql/JetUebersetzer.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/dao/DaoError.h"
#include "platform/dao/jetsql/JetFehler.h"
#include "platform/dao/jetsql/JetFunktionen.h"
#include "platform/vb/Konvertierung.h"

namespace dao::jet {

namespace {

// Type of an expression: a Jet type code, or one of these.
constexpr int typNull = 0;      // the literal Null
constexpr int typVariant = -1;  // not known before run time

// How the SQLite value of an expression represents its Jet value.
enum class Rep {
    Wert,  // the natural value (Boolean -1/0, Date day number, ...)
    Roh,   // a Currency in ten-thousandths (INTEGER, exact)
    Bed,   // a truth value as SQLite yields it: 1/0/NULL
};

struct W {
    std::string sql;  // always atomic: a literal, a name, a call or in parentheses
    int typ = typNull;
    Rep rep = Rep::Wert;
    QString zahlText;  // a number literal as written (for exact scaling)
    // plain column reference: its source, the table it is read from, its name there
    QString quelltabelle, quellfeld, bezug, feldname;
};

bool istText(int t) { return t == dbText || t == dbMemo || t == dbGUID; }
bool istGanz(int t) { return t >= dbBoolean && t <= dbLong; }
bool istZahl(int t) { return t >= dbBoolean && t <= dbDouble; }

std::string qi(const QString& name) {
    std::string s = name.toStdString();
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string qs(const QString& wert) {
    std::string s = wert.toStdString();
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

std::string zahl(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return d < 0 ? "(" + s + ")" : s;
}

// The ten-thousandths of a number literal when they are exact.
std::optional<int64_t> rohAusLiteral(const QString& lit) {
    int i = 0;
    bool neg = false;
    if (i < lit.size() && (lit[i] == u'-' || lit[i] == u'+')) neg = lit[i++] == u'-';
    __int128 wert = 0;
    int dez = -1;
    bool ziffern = false;
    for (; i < lit.size(); ++i) {
        QChar c = lit[i];
        if (IstZiffer(c)) {
            ziffern = true;
            if (dez >= 0) {
                if (dez >= 4) { if (c != u'0') return std::nullopt; continue; }
                ++dez;
            }
            wert = wert * 10 + (c.unicode() - u'0');
            if (wert > (static_cast<__int128>(1) << 62)) return std::nullopt;
        } else if (c == u'.' && dez < 0) {
            dez = 0;
        } else {
            return std::nullopt;  // exponent: leave it to floating point
        }
    }
    if (!ziffern) return std::nullopt;
    for (int k = dez < 0 ? 0 : dez; k < 4; ++k) wert *= 10;
    if (wert > INT64_MAX) return std::nullopt;
    return static_cast<int64_t>(neg ? -wert : wert);
}

std::string ganz(int64_t v) { return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v); }

std::string nat(const W& w) {
    if (w.rep == Rep::Roh) return "(" + w.sql + " / 10000.0)";
    if (w.rep == Rep::Bed) return "(-" + w.sql + ")";
    return w.sql;
}
int natTyp(const W& w) { return w.rep == Rep::Bed ? dbBoolean : w.typ; }

W alsWert(W w) {
    if (w.rep == Rep::Bed) {
        w.sql = "(-" + w.sql + ")";
        w.rep = Rep::Wert;
        w.typ = dbBoolean;
    }
    return w;
}

int tag(const W& w) {
    if (w.rep == Rep::Roh) return TagCurrencyRoh;
    if (w.rep == Rep::Bed) return dbBoolean;
    return w.typ < 0 ? 0 : w.typ;
}

// The value with its type tag, for the functions whose result depends on it.
std::string var(const W& w) {
    if (w.rep == Rep::Roh) return w.sql + ", " + std::to_string(TagCurrencyRoh);
    return nat(w) + ", " + std::to_string(tag(w));
}

// The value as text, as Jet converts it for string functions and &.
std::string txt(const W& w) {
    if (istText(w.typ) || (w.typ == typNull && w.rep != Rep::Bed)) return w.sql;
    return "jet_cstr(" + var(w) + ")";
}

std::optional<std::string> alsRoh(const W& w) {
    if (w.rep == Rep::Roh) return w.sql;
    if (w.typ == typNull) return w.sql;
    if (!w.zahlText.isEmpty()) {
        if (auto r = rohAusLiteral(w.zahlText)) return ganz(*r);
        return std::nullopt;
    }
    if (w.rep == Rep::Bed) return "((-" + w.sql + ") * 10000)";
    if (istGanz(w.typ)) return "(" + w.sql + " * 10000)";
    return std::nullopt;
}

int rang(int t) {
    switch (t) {
    case dbBoolean: return dbInteger;
    case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble: return t;
    case typNull: return typNull;
    default: return dbDouble;
    }
}
int breiter(int a, int b) {
    if (a == typNull) return rang(b);
    if (b == typNull) return rang(a);
    return std::max(rang(a), rang(b));
}

W neuW(std::string sql, int typ, Rep rep = Rep::Wert) {
    W w;
    w.sql = std::move(sql);
    w.typ = typ;
    w.rep = rep;
    return w;
}

// Several values that become one (IIf, Nz, Switch): Currency stays exact
// when every part can be written in ten-thousandths.
int zusammenfuehren(std::vector<W*> teile, Rep& rep) {
    bool roh = false, alleRoh = true;
    int typ = typNull;
    bool gleich = true;
    int erster = typNull;
    for (W* w : teile) {
        if (w->rep == Rep::Roh) roh = true;
        else if (!alsRoh(*w)) alleRoh = false;
        int t = natTyp(*w);
        if (t == typNull) continue;
        if (erster == typNull) erster = t;
        else if (t != erster) gleich = false;
    }
    if (roh && alleRoh) {
        for (W* w : teile) { w->sql = *alsRoh(*w); w->rep = Rep::Roh; }
        rep = Rep::Roh;
        return dbCurrency;
    }
    rep = Rep::Wert;
    for (W* w : teile) { w->sql = nat(*w); w->rep = Rep::Wert; }
    if (gleich) return erster;
    for (W* w : teile)
        if (istText(natTyp(*w))) return dbText;
    typ = typNull;
    for (W* w : teile) {
        int t = natTyp(*w);
        if (t == typNull) continue;
        typ = typ == typNull ? rang(t) : std::max(typ, rang(t));
    }
    return typ;
}

struct FeldB {
    QString name;
    int typ = dbText;
    bool roh = false;
    int groesse = 0;
    QString quelltabelle, quellfeld;
};

struct TabB {
    QString bezug;    // how the query names it (alias or name)
    QString tabelle;  // the table itself
    QString datenbank;
    std::vector<FeldB> felder;
    std::string sqlBezug;
    bool abfrage = false;
};

struct Bereich {
    std::vector<TabB> tabellen;
    Bereich* aussen = nullptr;
    // the select list, for names that stand for a computed alias
    const Abfrage* abfrage = nullptr;
    std::vector<std::optional<W>> aliasWerte;
    std::vector<char> inArbeit;
    bool aliasVorrang = false;
    // criteria over the fields of a recordset
    const std::vector<Spalte>* rsFelder = nullptr;
    std::string rsBezug;
};

bool gleicherName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

using Former = std::function<std::string(size_t i, const W& w, Spalte& s)>;

struct AbfrageErgebnis {
    std::string sql;
    std::vector<Spalte> spalten;
    std::vector<W> werte;
};

class Uebersetzer {
public:
    Uebersetzer(const QString& text, const Schemaauskunft* schema, std::vector<GeleseneTabelle>* gelesen,
                const Zugang* zugang = nullptr)
        : m_text(text), m_schema(schema), m_gelesen(gelesen) {
        if (zugang) {
            if (zugang->anbinden) m_anbinden = &zugang->anbinden;
            if (zugang->werteLesen) m_werteLesen = &zugang->werteLesen;
            if (zugang->standardDatenbank.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0)
                m_standard = zugang->standardDatenbank;
        }
    }

    Uebersetzung anweisung(const Anweisung& a);
    W ausdruck(const Ausdruck& e, Bereich& b);
    W ausdruckKnoten(const Ausdruck& e, Bereich& b);
    std::string bedingung(const Ausdruck& e, Bereich& b) { return ausdruck(e, b).sql; }
    std::string sortierung(const std::vector<Sortierung>& s, Bereich& b);
    void unbekannteMelden() const {
        if (!m_unbekannt.empty()) Fehler(3061, QString::number(m_unbekannt.size()));
    }
    std::vector<FremdeDatenbank> fremde() const { return m_fremde; }
    QString fremdAlias(const QString& pfad);

private:
    const QString& m_text;
    const Schemaauskunft* m_schema;
    std::vector<GeleseneTabelle>* m_gelesen;
    const Anbinden* m_anbinden = nullptr;
    const std::function<std::vector<vb::Variant>(const QByteArray&)>* m_werteLesen = nullptr;
    bool m_veraenderlich = false;
    QString m_standard;
    std::vector<FremdeDatenbank> m_fremde;
    std::vector<ParameterDekl> m_param;
    std::set<QString> m_unbekannt;
    std::map<QString, std::vector<FeldInfo>> m_schemaCache;
    std::string m_pivotBed;
    int m_tiefe = 0;
    size_t m_umfang = 0;

    // A table of this database or of an attached one, as SQLite names it.
    std::string tabellenName(const QString& db, const QString& name) const {
        const QString& schema = db.isEmpty() ? m_standard : db;
        return (schema.isEmpty() ? std::string() : qi(schema) + ".") + qi(name);
    }
    bool qualifiziert(const QString& db) const { return !db.isEmpty() || !m_standard.isEmpty(); }

    [[noreturn]] void fehler(const Ausdruck& e, long nr = 3075) {
        FehlerMitStelle(nr, m_text, e.pos, e.ende);
    }
    void umfang(const std::string& s) {
        m_umfang += s.size();
        if (s.size() > (4u << 20) || m_umfang > (64u << 20)) Fehler(3360, {});
    }

    bool schemaFelder(const QString& db, const QString& tabelle, std::vector<FeldInfo>& felder);
    W name(const Ausdruck& e, Bereich& b);
    std::optional<W> feldSuchen(const Ausdruck& e, Bereich& b, bool& mehrdeutig);
    std::optional<W> aliasSuchen(const Ausdruck& e, Bereich& b);
    W funktion(const Ausdruck& e, Bereich& b);
    W binaer(const Ausdruck& e, Bereich& b);
    W vergleich(const std::string& op, W a, W b);
    W arithmetik(const Ausdruck& e, const QString& op, W a, W b);
    W verketten(const Ausdruck& e, Bereich& b);
    W aggregat(const Ausdruck& e, Fn fn, Bereich& b);
    std::string aggArg(const std::string& arg) const {
        return m_pivotBed.empty() ? arg : "CASE WHEN " + m_pivotBed + " THEN " + arg + " END";
    }

    AbfrageErgebnis abfrage(const Abfrage& a, Bereich* aussen, const Former* former);
    AbfrageErgebnis abfrageTeil(const Abfrage& a, Bereich* aussen, const Former* former, bool mitSortierung,
                                bool unionDistinct);
    std::string fromQuelle(const Quelle& q, Bereich& b);
    void sternAufloesen(const Ausdruck& e, Bereich& b, std::vector<W>& werte, std::vector<Spalte>& spalten);

    std::string speicherform(const W& w, int zielTyp);
    Uebersetzung select(const Anweisung& a);
    Uebersetzung insert(const Anweisung& a);
    Uebersetzung update(const Anweisung& a);
    Uebersetzung loeschen(const Anweisung& a);
};

QString Uebersetzer::fremdAlias(const QString& pfad) {
    for (const auto& f : m_fremde)
        if (f.pfad == pfad) return f.alias;
    FremdeDatenbank f;
    f.alias = m_anbinden ? (*m_anbinden)(pfad) : QStringLiteral("jetin%1").arg(m_fremde.size() + 1);
    f.pfad = pfad;
    m_fremde.push_back(f);
    return f.alias;
}

bool Uebersetzer::schemaFelder(const QString& db, const QString& tabelle, std::vector<FeldInfo>& felder) {
    QString schluessel = db + QChar(1) + tabelle.toUpper();
    auto it = m_schemaCache.find(schluessel);
    if (it != m_schemaCache.end()) {
        felder = it->second;
        return true;
    }
    felder.clear();
    bool ok = m_schema && m_schema->tabellenFelder(db, tabelle, felder);
    if (m_gelesen) m_gelesen->push_back({db, tabelle, ok, felder});
    if (!ok) return false;
    m_schemaCache.emplace(schluessel, felder);
    return true;
}

// ---------------------------------------------------------------- names

std::optional<W> Uebersetzer::feldSuchen(const Ausdruck& e, Bereich& b, bool& mehrdeutig) {
    mehrdeutig = false;
    if (b.rsFelder) {
        const Spalte* treffer = nullptr;
        for (const auto& s : *b.rsFelder) {
            bool passt;
            if (e.tabelle.isEmpty()) passt = gleicherName(s.name, e.text);
            else passt = (gleicherName(s.quelltabelle, e.tabelle) && gleicherName(s.quellfeld, e.text)) ||
                         gleicherName(s.name, e.tabelle + u'.' + e.text);
            if (passt) { treffer = &s; break; }
        }
        if (!treffer && e.tabelle.isEmpty()) {
            for (const auto& s : *b.rsFelder)
                if (gleicherName(s.quellfeld, e.text)) {
                    if (treffer) { mehrdeutig = true; return std::nullopt; }
                    treffer = &s;
                }
        }
        if (!treffer) return std::nullopt;
        W w = neuW((b.rsBezug.empty() ? std::string() : b.rsBezug + ".") + qi(treffer->name), treffer->typ,
                   treffer->roh ? Rep::Roh : Rep::Wert);
        w.quelltabelle = treffer->quelltabelle;
        w.quellfeld = treffer->quellfeld;
        w.feldname = treffer->name;
        return w;
    }
    const TabB* tab = nullptr;
    const FeldB* feld = nullptr;
    for (const auto& t : b.tabellen) {
        if (!e.tabelle.isEmpty() && !gleicherName(t.bezug, e.tabelle)) continue;
        for (const auto& f : t.felder) {
            if (!gleicherName(f.name, e.text)) continue;
            if (feld) { mehrdeutig = true; return std::nullopt; }
            tab = &t;
            feld = &f;
            break;
        }
    }
    if (!feld) return std::nullopt;
    W w = neuW(tab->sqlBezug + "." + qi(feld->name), feld->typ, feld->roh ? Rep::Roh : Rep::Wert);
    w.quelltabelle = tab->abfrage ? feld->quelltabelle : tab->tabelle;
    w.quellfeld = tab->abfrage ? feld->quellfeld : feld->name;
    w.bezug = tab->bezug;
    w.feldname = feld->name;
    return w;
}

std::optional<W> Uebersetzer::aliasSuchen(const Ausdruck& e, Bereich& b) {
    if (!e.tabelle.isEmpty() || !b.abfrage) return std::nullopt;
    const auto& liste = b.abfrage->spalten;
    for (size_t j = 0; j < liste.size(); ++j) {
        if (!liste[j].hatAlias || !gleicherName(liste[j].alias, e.text)) continue;
        if (b.inArbeit[j]) return std::nullopt;  // the alias's own expression: the field of that name
        if (!b.aliasWerte[j]) {
            b.inArbeit[j] = 1;
            bool merk = b.aliasVorrang;
            b.aliasVorrang = true;
            W w = ausdruck(*liste[j].ausdruck, b);
            b.aliasVorrang = merk;
            b.inArbeit[j] = 0;
            if (w.sql.size() > (256u << 10)) Fehler(3360, {});
            b.aliasWerte[j] = w;
        }
        W w = *b.aliasWerte[j];
        w.quelltabelle.clear();
        w.quellfeld.clear();
        w.bezug.clear();
        w.feldname.clear();
        return w;
    }
    return std::nullopt;
}

W Uebersetzer::name(const Ausdruck& e, Bereich& b) {
    if (b.aliasVorrang)
        if (auto w = aliasSuchen(e, b)) return *w;
    for (Bereich* s = &b; s; s = s->aussen) {
        bool mehrdeutig = false;
        if (auto w = feldSuchen(e, *s, mehrdeutig)) return *w;
        if (mehrdeutig) Fehler(3079, e.tabelle.isEmpty() ? e.text : e.tabelle + u'.' + e.text);
    }
    if (!b.aliasVorrang)
        if (auto w = aliasSuchen(e, b)) return *w;
    if (e.tabelle.isEmpty()) {
        for (size_t i = 0; i < m_param.size(); ++i)
            if (gleicherName(m_param[i].name, e.text)) {
                int typ = m_param[i].typ ? m_param[i].typ : typVariant;
                return neuW("?" + std::to_string(i + 1), typ, typ == dbCurrency ? Rep::Roh : Rep::Wert);
            }
    }
    // Jet would ask for it as a parameter
    m_unbekannt.insert((e.tabelle.isEmpty() ? e.text : e.tabelle + u'.' + e.text).toUpper());
    return neuW("NULL", typVariant);
}

// ---------------------------------------------------------------- expressions

W Uebersetzer::ausdruck(const Ausdruck& e, Bereich& b) {
    struct Tiefe {
        int& t;
        explicit Tiefe(int& tt) : t(tt) { if (++t > 2 * MaxTiefe) Fehler(3360, {}); }
        ~Tiefe() { --t; }
    } tiefe(m_tiefe);
    W w = ausdruckKnoten(e, b);
    // aliases used again can multiply a text; a query that large is no query of ours
    if (w.sql.size() > (4u << 20)) Fehler(3360, {});
    return w;
}

W Uebersetzer::ausdruckKnoten(const Ausdruck& e, Bereich& b) {
    W w;
    switch (e.art) {
    case AArt::Zahl: {
        bool ganzzahl = !e.text.contains(u'.') && !e.text.contains(u'e', Qt::CaseInsensitive);
        bool ok = false;
        if (ganzzahl) {
            qlonglong v = e.text.toLongLong(&ok);
            if (ok) {
                w = neuW(ganz(v), v >= INT32_MIN && v <= INT32_MAX ? dbLong : dbDouble);
                w.zahlText = e.text;
                return w;
            }
        }
        double d = e.text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) fehler(e);
        std::string s = e.text.toStdString();
        if (s.front() == '.') s.insert(0, "0");
        if (s.front() == '-' && s.size() > 1 && s[1] == '.') s.insert(1, "0");
        if (s.back() == '.') s += "0";
        w = neuW(d < 0 || s.front() == '-' ? "(" + s + ")" : s, dbDouble);
        w.zahlText = e.text;
        return w;
    }
    case AArt::Text: return neuW(qs(e.text), dbText);
    case AArt::Datum: return neuW(zahl(e.zahl), dbDate);
    case AArt::Null: return neuW("NULL", typNull);
    case AArt::Wahrheit: return neuW(e.zahl != 0 ? "(-1)" : "0", dbBoolean);
    case AArt::Name: return name(e, b);
    case AArt::Stern: fehler(e);
    case AArt::Funktion: return funktion(e, b);
    case AArt::Unaer: {
        W x = ausdruck(*e.args[0], b);
        if (e.op == u"NOT") {
            if (x.rep != Rep::Bed && istGanz(x.typ) && x.typ != dbBoolean) return neuW("(~" + x.sql + ")", x.typ);
            return neuW("(NOT " + x.sql + ")", dbBoolean, Rep::Bed);
        }
        if (x.rep == Rep::Roh) return neuW("(-" + x.sql + ")", dbCurrency, Rep::Roh);
        x = alsWert(x);
        if (istText(x.typ)) return neuW("(-" + x.sql + ")", dbDouble);
        return neuW("(-" + x.sql + ")", x.typ == dbBoolean ? dbInteger : x.typ);
    }
    case AArt::Binaer: return binaer(e, b);
    case AArt::Zwischen: {
        W x = alsWert(ausdruck(*e.args[0], b));
        W u = alsWert(ausdruck(*e.args[1], b));
        W o = alsWert(ausdruck(*e.args[2], b));
        // Jet takes the bounds in either order
        if (!u.zahlText.isEmpty() && !o.zahlText.isEmpty() && u.zahlText.toDouble() > o.zahlText.toDouble()) std::swap(u, o);
        if (e.args[1]->art == AArt::Datum && e.args[2]->art == AArt::Datum && e.args[1]->zahl > e.args[2]->zahl) std::swap(u, o);
        std::string sx, su, so;
        auto rx = alsRoh(x), ru = alsRoh(u), ro = alsRoh(o);
        if (x.rep == Rep::Roh && ru && ro) { sx = x.sql; su = *ru; so = *ro; }
        else { sx = nat(x); su = nat(u); so = nat(o); }
        if (x.typ == dbDate) {
            if (istText(u.typ)) su = "jet_cdate(" + su + ", 10)";
            if (istText(o.typ)) so = "jet_cdate(" + so + ", 10)";
        }
        const bool spalte = !x.feldname.isEmpty() && sx == x.sql;
        if (istText(x.typ) || istText(u.typ) || istText(o.typ)) sx += " COLLATE JETTEXT";
        // A plain column as two comparisons: SQLite hands those, and not a
        // BETWEEN, into each branch of an OR, so (a = k OR b = k) AND d
        // BETWEEN .. searches the indexes on (a, d) and (b, d) by range.
        if (spalte && !e.nicht)
            return neuW("(" + sx + " >= " + su + " AND " + sx + " <= " + so + ")", dbBoolean, Rep::Bed);
        return neuW("(" + sx + (e.nicht ? " NOT" : "") + " BETWEEN " + su + " AND " + so + ")", dbBoolean, Rep::Bed);
    }
    case AArt::InListe: {
        W x = alsWert(ausdruck(*e.args[0], b));
        std::vector<W> liste;
        bool alleRoh = true, text = istText(x.typ);
        for (size_t i = 1; i < e.args.size(); ++i) {
            liste.push_back(alsWert(ausdruck(*e.args[i], b)));
            if (!alsRoh(liste.back())) alleRoh = false;
            if (istText(liste.back().typ)) text = true;
        }
        bool roh = x.rep == Rep::Roh && alleRoh;
        std::string s = "(" + (roh ? x.sql : nat(x)) + (text ? " COLLATE JETTEXT" : "") + (e.nicht ? " NOT IN (" : " IN (");
        for (size_t i = 0; i < liste.size(); ++i) {
            if (i) s += ", ";
            s += roh ? *alsRoh(liste[i]) : nat(liste[i]);
        }
        return neuW(s + "))", dbBoolean, Rep::Bed);
    }
    case AArt::InAbfrage: {
        W x = alsWert(ausdruck(*e.args[0], b));
        AbfrageErgebnis sub = abfrage(*e.sub, &b, nullptr);
        if (sub.spalten.size() != 1) fehler(e, 3306);
        bool roh = x.rep == Rep::Roh && sub.spalten[0].roh;
        if (!roh && sub.spalten[0].roh) {
            Former natuerlich = [](size_t, const W& w, Spalte& s) { s.roh = false; return nat(w); };
            sub = abfrage(*e.sub, &b, &natuerlich);
        }
        std::string sx = roh ? x.sql : nat(x);
        if (istText(x.typ) || istText(sub.spalten[0].typ)) sx += " COLLATE JETTEXT";
        return neuW("(" + sx + (e.nicht ? " NOT IN (" : " IN (") + sub.sql + "))", dbBoolean, Rep::Bed);
    }
    case AArt::Wie: {
        W x = ausdruck(*e.args[0], b);
        W m = ausdruck(*e.args[1], b);
        std::string s = "jet_like(" + txt(x) + ", " + txt(m) + ")";
        return neuW(e.nicht ? "(NOT " + s + ")" : s, dbBoolean, Rep::Bed);
    }
    case AArt::IstNull: {
        W x = ausdruck(*e.args[0], b);
        return neuW("(" + x.sql + (e.nicht ? " IS NOT NULL)" : " IS NULL)"), dbBoolean, Rep::Bed);
    }
    case AArt::Unterabfrage: {
        AbfrageErgebnis sub = abfrage(*e.sub, &b, nullptr);
        if (sub.spalten.size() != 1) fehler(e, 3306);
        return neuW("(" + sub.sql + ")", sub.spalten[0].typ, sub.spalten[0].roh ? Rep::Roh : Rep::Wert);
    }
    case AArt::Existiert: {
        AbfrageErgebnis sub = abfrage(*e.sub, &b, nullptr);
        return neuW("(EXISTS (" + sub.sql + "))", dbBoolean, Rep::Bed);
    }
    }
    fehler(e);
}

W Uebersetzer::vergleich(const std::string& op, W a, W b) {
    a = alsWert(std::move(a));
    b = alsWert(std::move(b));
    std::string sa, sb;
    auto ra = alsRoh(a), rb = alsRoh(b);
    if ((a.rep == Rep::Roh || b.rep == Rep::Roh) && ra && rb) { sa = *ra; sb = *rb; }
    else { sa = nat(a); sb = nat(b); }
    // a date against a text: Jet reads the text as a date
    if (a.typ == dbDate && istText(b.typ)) sb = "jet_cdate(" + sb + ", 10)";
    else if (b.typ == dbDate && istText(a.typ)) sa = "jet_cdate(" + sa + ", 10)";
    else if (istText(a.typ) || istText(b.typ)) sb += " COLLATE JETTEXT";
    return neuW("(" + sa + " " + op + " " + sb + ")", dbBoolean, Rep::Bed);
}

W Uebersetzer::arithmetik(const Ausdruck& e, const QString& op, W a, W b) {
    a = alsWert(std::move(a));
    b = alsWert(std::move(b));
    const std::string o = " " + op.toStdString() + " ";
    if (op == u"+" || op == u"-") {
        bool textA = istText(a.typ) || a.typ == typNull, textB = istText(b.typ) || b.typ == typNull;
        if (op == u"+" && textA && textB && !(a.typ == typNull && b.typ == typNull))
            return neuW("(" + a.sql + " || " + b.sql + ")", dbText);
        if (op == u"+" && (a.typ == typVariant || b.typ == typVariant))
            return neuW("jet_plus(" + nat(a) + ", " + nat(b) + ")", typVariant);
        if (a.rep == Rep::Roh || b.rep == Rep::Roh) {
            auto ra = alsRoh(a), rb = alsRoh(b);
            bool exakt = ra && rb && (a.rep == Rep::Roh || istGanz(a.typ) || a.typ == typNull) &&
                         (b.rep == Rep::Roh || istGanz(b.typ) || b.typ == typNull);
            if (exakt) return neuW("(" + *ra + o + *rb + ")", dbCurrency, Rep::Roh);
        }
        int typ;
        if (a.typ == dbDate && b.typ == dbDate) typ = op == u"-" ? dbDouble : dbDate;
        else if (a.typ == dbDate || b.typ == dbDate) typ = dbDate;
        else typ = breiter(natTyp(a), natTyp(b));
        if (a.rep == Rep::Roh || b.rep == Rep::Roh) typ = std::max(typ, static_cast<int>(dbCurrency));
        if (istText(typ)) typ = dbDouble;
        return neuW("(" + nat(a) + o + nat(b) + ")", typ);
    }
    if (op == u"*") {
        if (a.rep == Rep::Roh && b.rep != Rep::Roh && istGanz(b.typ)) return neuW("(" + a.sql + " * " + b.sql + ")", dbCurrency, Rep::Roh);
        if (b.rep == Rep::Roh && a.rep != Rep::Roh && istGanz(a.typ)) return neuW("(" + a.sql + " * " + b.sql + ")", dbCurrency, Rep::Roh);
        int typ = breiter(natTyp(a), natTyp(b));
        if (a.rep == Rep::Roh && b.rep == Rep::Roh) typ = dbCurrency;
        if (istText(typ) || typ == dbDate) typ = dbDouble;
        return neuW("(" + nat(a) + " * " + nat(b) + ")", typ);
    }
    if (op == u"/") return neuW("(CAST(" + nat(a) + " AS REAL) / " + nat(b) + ")", dbDouble);
    if (op == u"\\") return neuW("jet_intdiv(" + nat(a) + ", " + nat(b) + ")", dbLong);
    if (op == u"MOD") return neuW("jet_mod(" + nat(a) + ", " + nat(b) + ")", dbLong);
    if (op == u"^") return neuW("jet_pow(" + nat(a) + ", " + nat(b) + ")", dbDouble);
    fehler(e);
}

W Uebersetzer::verketten(const Ausdruck& e, Bereich& b) {
    // a & b & c: one call, so that Null counts as "" but Null & Null stays Null
    std::vector<const Ausdruck*> teile;
    std::vector<const Ausdruck*> stapel{&e};
    while (!stapel.empty()) {
        const Ausdruck* x = stapel.back();
        stapel.pop_back();
        if (x->art == AArt::Binaer && x->op == u"&") {
            stapel.push_back(x->args[1].get());
            stapel.push_back(x->args[0].get());
        } else {
            teile.push_back(x);
        }
    }
    // SQLite takes at most 127 arguments: longer chains in calls of 100
    // parts each, inside one another. The result is the same, since a part
    // that is Null as a whole counts as "" and all Null stays Null.
    constexpr size_t kTeile = 100;
    std::string s;
    for (size_t i = 0; i < teile.size(); ++i) {
        if (i % kTeile == 0) s = i == 0 ? std::string("jet_amp(") : "jet_amp(" + s + "), ";
        else s += ", ";
        s += txt(ausdruck(*teile[i], b));
    }
    return neuW(s + ")", dbText);
}

W Uebersetzer::binaer(const Ausdruck& e, Bereich& b) {
    const QString& op = e.op;
    if (op == u"&") return verketten(e, b);
    W x = ausdruck(*e.args[0], b);
    W y = ausdruck(*e.args[1], b);
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
        return vergleich(op.toStdString(), std::move(x), std::move(y));
    if (op == u"AND" || op == u"OR") {
        if (x.rep != Rep::Bed && y.rep != Rep::Bed && istGanz(x.typ) && istGanz(y.typ) && x.typ != dbBoolean &&
            y.typ != dbBoolean)
            return neuW("(" + x.sql + (op == u"AND" ? " & " : " | ") + y.sql + ")", breiter(x.typ, y.typ));
        // A chain of one operator stays flat, "(a AND b AND c)": nested
        // parentheses fill SQLite's parser stack after some ninety terms.
        std::string links = x.sql;
        const Ausdruck& l = *e.args[0];
        if (l.art == AArt::Binaer && l.op == op && x.rep == Rep::Bed && links.size() > 2 && links.front() == '(')
            links = links.substr(1, links.size() - 2);
        return neuW("(" + links + " " + op.toStdString() + " " + y.sql + ")", dbBoolean, Rep::Bed);
    }
    if (op == u"XOR" || op == u"EQV" || op == u"IMP") {
        auto wahr = [](const W& w) { return w.rep == Rep::Bed ? w.sql : "(" + w.sql + " <> 0)"; };
        if (op == u"XOR") return neuW("(" + wahr(x) + " <> " + wahr(y) + ")", dbBoolean, Rep::Bed);
        if (op == u"EQV") return neuW("(" + wahr(x) + " = " + wahr(y) + ")", dbBoolean, Rep::Bed);
        return neuW("(NOT " + wahr(x) + " OR " + wahr(y) + ")", dbBoolean, Rep::Bed);
    }
    return arithmetik(e, op, std::move(x), std::move(y));
}

W Uebersetzer::aggregat(const Ausdruck& e, Fn fn, Bereich& b) {
    if (fn == Fn::Count) {
        std::string arg;
        if (e.args[0]->art == AArt::Stern) {
            if (!e.args[0]->tabelle.isEmpty()) fehler(e);
            if (m_pivotBed.empty()) return neuW("count(*)", dbLong);
            arg = "1";
        } else {
            arg = ausdruck(*e.args[0], b).sql;
        }
        // an empty cell of a crosstab stays empty, as Jet shows it
        if (!m_pivotBed.empty()) return neuW("nullif(count(" + aggArg(arg) + "), 0)", dbLong);
        return neuW("count(" + arg + ")", dbLong);
    }
    W x = ausdruck(*e.args[0], b);
    switch (fn) {
    case Fn::Sum:
        if (x.rep == Rep::Roh) return neuW("jet_summe(" + aggArg(x.sql) + ")", dbCurrency, Rep::Roh);
        {
            int t = natTyp(x);
            int typ = istGanz(t) ? dbLong : (t == dbCurrency ? dbCurrency : dbDouble);
            return neuW("sum(" + aggArg(nat(x)) + ")", typ);
        }
    case Fn::Avg:
        if (x.rep == Rep::Roh) return neuW("(avg(" + aggArg(x.sql) + ") / 10000.0)", dbCurrency);
        return neuW("avg(" + aggArg(nat(x)) + ")", natTyp(x) == dbCurrency ? dbCurrency : dbDouble);
    case Fn::Min:
    case Fn::Max: {
        std::string f = fn == Fn::Min ? "min(" : "max(";
        if (istText(x.typ)) return neuW(f + aggArg(x.sql + " COLLATE JETTEXT") + ")", x.typ);
        if (x.rep == Rep::Roh) return neuW(f + aggArg(x.sql) + ")", dbCurrency, Rep::Roh);
        return neuW(f + aggArg(nat(x)) + ")", natTyp(x));
    }
    case Fn::First:
    case Fn::Last: {
        std::string f = fn == Fn::First ? "jet_first(" : "jet_last(";
        if (x.rep == Rep::Roh) return neuW(f + aggArg(x.sql) + ")", dbCurrency, Rep::Roh);
        return neuW(f + aggArg(nat(x)) + ")", natTyp(x));
    }
    case Fn::StDev: return neuW("jet_stdev(" + aggArg(nat(x)) + ")", dbDouble);
    case Fn::StDevP: return neuW("jet_stdevp(" + aggArg(nat(x)) + ")", dbDouble);
    case Fn::Var: return neuW("jet_var(" + aggArg(nat(x)) + ")", dbDouble);
    case Fn::VarP: return neuW("jet_varp(" + aggArg(nat(x)) + ")", dbDouble);
    default: fehler(e);
    }
}

W Uebersetzer::funktion(const Ausdruck& e, Bereich& b) {
    const FunktionInfo* info = FunktionSuchen(e.text);
    if (!info) Fehler(3085, e.text);
    const int n = static_cast<int>(e.args.size());
    if (n < info->minArgs || n > info->maxArgs) fehler(e);
    for (const auto& a : e.args)
        if (a->art == AArt::Stern && info->fn != Fn::Count) fehler(e);
    if (info->aggregat) return aggregat(e, info->fn, b);

    std::vector<W> a;
    a.reserve(n);
    for (const auto& x : e.args) a.push_back(ausdruck(*x, b));
    auto aufruf = [&](const char* f, std::initializer_list<std::string> teile) {
        std::string s = std::string(f) + "(";
        bool erst = true;
        for (const auto& t : teile) {
            if (!erst) s += ", ";
            s += t;
            erst = false;
        }
        return s + ")";
    };
    auto optNat = [&](int i, const char* vorgabe) { return i < n ? nat(a[i]) : std::string(vorgabe); };

    switch (info->fn) {
    case Fn::IIf: {
        std::string c = a[0].sql;
        W ja = a[1];
        W nein = n == 3 ? a[2] : neuW("NULL", typNull);
        Rep rep;
        int typ = zusammenfuehren({&ja, &nein}, rep);
        return neuW("(CASE WHEN " + c + " THEN " + ja.sql + (n == 3 ? " ELSE " + nein.sql : std::string()) + " END)", typ, rep);
    }
    case Fn::IsNull: return neuW("(" + a[0].sql + " IS NULL)", dbBoolean, Rep::Bed);
    case Fn::Nz: {
        W x = a[0];
        W vorgabe;
        if (n == 2) vorgabe = a[1];
        else if (istText(x.typ) || x.typ == typVariant || x.typ == typNull) vorgabe = neuW("''", dbText);
        else { vorgabe = neuW("0", dbLong); vorgabe.zahlText = QStringLiteral("0"); }
        Rep rep;
        int typ = zusammenfuehren({&x, &vorgabe}, rep);
        return neuW("coalesce(" + x.sql + ", " + vorgabe.sql + ")", typ, rep);
    }
    case Fn::Switch: {
        if (n % 2) fehler(e);
        std::vector<W*> werte;
        for (int i = 1; i < n; i += 2) werte.push_back(&a[i]);
        Rep rep;
        int typ = zusammenfuehren(werte, rep);
        std::string s = "(CASE";
        for (int i = 0; i < n; i += 2) s += " WHEN " + a[i].sql + " THEN " + a[i + 1].sql;
        return neuW(s + " END)", typ, rep);
    }
    case Fn::Choose: {
        std::vector<W*> werte;
        for (int i = 1; i < n; ++i) werte.push_back(&a[i]);
        Rep rep;
        int typ = zusammenfuehren(werte, rep);
        std::string s = "(CASE CAST(" + nat(a[0]) + " AS INTEGER)";
        for (int i = 1; i < n; ++i) s += " WHEN " + std::to_string(i) + " THEN " + a[i].sql;
        return neuW(s + " END)", typ, rep);
    }
    case Fn::Trim: return neuW(aufruf("trim", {txt(a[0])}), dbText);
    case Fn::LTrim: return neuW(aufruf("ltrim", {txt(a[0])}), dbText);
    case Fn::RTrim: return neuW(aufruf("rtrim", {txt(a[0])}), dbText);
    case Fn::Left: return neuW(aufruf("jet_left", {txt(a[0]), nat(a[1])}), dbText);
    case Fn::Right: return neuW(aufruf("jet_right", {txt(a[0]), nat(a[1])}), dbText);
    case Fn::Mid:
        if (n == 2) return neuW(aufruf("jet_mid", {txt(a[0]), nat(a[1])}), dbText);
        return neuW(aufruf("jet_mid", {txt(a[0]), nat(a[1]), nat(a[2])}), dbText);
    case Fn::Len: return neuW(aufruf("jet_len", {txt(a[0])}), dbLong);
    case Fn::InStr:
        if (n == 2) return neuW(aufruf("jet_instr", {"1", txt(a[0]), txt(a[1]), "1"}), dbLong);
        return neuW(aufruf("jet_instr", {nat(a[0]), txt(a[1]), txt(a[2]), optNat(3, "1")}), dbLong);
    case Fn::UCase: return neuW(aufruf("jet_ucase", {txt(a[0])}), dbText);
    case Fn::LCase: return neuW(aufruf("jet_lcase", {txt(a[0])}), dbText);
    case Fn::Replace:
        return neuW(aufruf("jet_replace", {txt(a[0]), txt(a[1]), txt(a[2]), optNat(3, "1"), optNat(4, "-1"), optNat(5, "1")}), dbText);
    case Fn::Space: return neuW(aufruf("jet_space", {nat(a[0])}), dbText);
    case Fn::String: return neuW(aufruf("jet_string", {nat(a[0]), nat(a[1])}), dbText);
    case Fn::Chr: return neuW(aufruf("jet_chr", {nat(a[0])}), dbText);
    case Fn::Asc: return neuW(aufruf("jet_asc", {txt(a[0])}), dbInteger);
    case Fn::StrComp: return neuW(aufruf("jet_strcomp", {txt(a[0]), txt(a[1]), optNat(2, "1")}), dbInteger);
    case Fn::Str: return neuW(aufruf("jet_str", {var(a[0])}), dbText);
    case Fn::Val: return neuW(aufruf("jet_val", {txt(a[0])}), dbDouble);
    case Fn::CStr: return neuW(aufruf("jet_cstr", {var(a[0])}), dbText);
    case Fn::CInt: return neuW(aufruf("jet_cint", {var(a[0])}), dbInteger);
    case Fn::CLng: return neuW(aufruf("jet_clng", {var(a[0])}), dbLong);
    case Fn::CByte: return neuW(aufruf("jet_cbyte", {var(a[0])}), dbByte);
    case Fn::CSng: return neuW(aufruf("jet_csng", {var(a[0])}), dbSingle);
    case Fn::CDbl: return neuW(aufruf("jet_cdbl", {var(a[0])}), dbDouble);
    case Fn::CCur:
        if (a[0].rep == Rep::Roh) return a[0];
        return neuW(aufruf("jet_ccur", {var(a[0])}), dbCurrency, Rep::Roh);
    case Fn::CDate: return neuW(aufruf("jet_cdate", {var(a[0])}), dbDate);
    case Fn::DateValue: return neuW(aufruf("jet_datevalue", {var(a[0])}), dbDate);
    case Fn::TimeValue: return neuW(aufruf("jet_timevalue", {var(a[0])}), dbDate);
    case Fn::CBool: return neuW(aufruf("jet_cbool", {var(a[0])}), dbBoolean);
    case Fn::IsNumeric: return neuW(aufruf("jet_isnumeric", {var(a[0])}), dbBoolean);
    case Fn::IsDate: return neuW(aufruf("jet_isdate", {var(a[0])}), dbBoolean);
    case Fn::Format: {
        std::string s = "jet_format(" + var(a[0]);
        for (int i = 1; i < n; ++i) s += ", " + (i == 1 ? txt(a[i]) : nat(a[i]));
        return neuW(s + ")", dbText);
    }
    case Fn::Year: return neuW(aufruf("jet_year", {nat(a[0])}), dbInteger);
    case Fn::Month: return neuW(aufruf("jet_month", {nat(a[0])}), dbInteger);
    case Fn::Day: return neuW(aufruf("jet_day", {nat(a[0])}), dbInteger);
    case Fn::Hour: return neuW(aufruf("jet_hour", {nat(a[0])}), dbInteger);
    case Fn::Minute: return neuW(aufruf("jet_minute", {nat(a[0])}), dbInteger);
    case Fn::Second: return neuW(aufruf("jet_second", {nat(a[0])}), dbInteger);
    case Fn::Weekday: return neuW(aufruf("jet_weekday", {nat(a[0]), optNat(1, "1")}), dbInteger);
    case Fn::DatePart:
        return neuW(aufruf("jet_datepart", {txt(a[0]), nat(a[1]), optNat(2, "1"), optNat(3, "1")}), dbInteger);
    case Fn::DateSerial: return neuW(aufruf("jet_dateserial", {nat(a[0]), nat(a[1]), nat(a[2])}), dbDate);
    case Fn::TimeSerial: return neuW(aufruf("jet_timeserial", {nat(a[0]), nat(a[1]), nat(a[2])}), dbDate);
    case Fn::DateAdd: return neuW(aufruf("jet_dateadd", {txt(a[0]), nat(a[1]), nat(a[2])}), dbDate);
    case Fn::DateDiff:
        return neuW(aufruf("jet_datediff", {txt(a[0]), nat(a[1]), nat(a[2]), optNat(3, "1"), optNat(4, "1")}), dbLong);
    case Fn::Date: return neuW("jet_date()", dbDate);
    case Fn::Now: return neuW("jet_now()", dbDate);
    case Fn::Time: return neuW("jet_time()", dbDate);
    case Fn::Abs:
        if (a[0].rep == Rep::Roh) return neuW("abs(" + a[0].sql + ")", dbCurrency, Rep::Roh);
        return neuW(aufruf("jet_abs", {nat(a[0])}), istZahl(natTyp(a[0])) ? rang(natTyp(a[0])) : dbDouble);
    case Fn::Int:
    case Fn::Fix: {
        int t = natTyp(a[0]);
        int typ = istGanz(t) ? rang(t) : (t == dbCurrency || t == dbSingle || t == dbDate ? t : dbDouble);
        return neuW(aufruf(info->fn == Fn::Int ? "jet_int" : "jet_fix", {nat(a[0])}), typ);
    }
    case Fn::Round:
        if (a[0].rep == Rep::Roh) return neuW(aufruf("jet_round_roh", {a[0].sql, optNat(1, "0")}), dbCurrency, Rep::Roh);
        return neuW(aufruf("jet_round", {nat(a[0]), optNat(1, "0")}),
                    istZahl(natTyp(a[0])) ? rang(natTyp(a[0])) : dbDouble);
    case Fn::Sgn: return neuW(aufruf("jet_sgn", {nat(a[0])}), dbInteger);
    case Fn::Sqr: return neuW(aufruf("jet_sqr", {nat(a[0])}), dbDouble);
    case Fn::Exp: return neuW(aufruf("jet_exp", {nat(a[0])}), dbDouble);
    case Fn::Log: return neuW(aufruf("jet_log", {nat(a[0])}), dbDouble);
    default: fehler(e);
    }
}

// ---------------------------------------------------------------- queries

std::string Uebersetzer::fromQuelle(const Quelle& q, Bereich& b) {
    switch (q.art) {
    case Quelle::Tabelle: {
        QString db = q.hatPfad ? fremdAlias(q.pfad) : QString();
        std::vector<FeldInfo> felder;
        if (!schemaFelder(db, q.name, felder)) Fehler(3078, q.name);
        TabB t;
        t.bezug = q.alias.isEmpty() ? q.name : q.alias;
        t.tabelle = q.name;
        t.datenbank = db;
        for (const auto& f : felder) t.felder.push_back({f.name, f.typ, f.typ == dbCurrency, f.groesse, q.name, f.name});
        t.sqlBezug = qi(t.bezug);
        std::string s = tabellenName(db, q.name);
        if (!q.alias.isEmpty() || qualifiziert(db)) s += " AS " + qi(t.bezug);
        b.tabellen.push_back(std::move(t));
        return s;
    }
    case Quelle::Unterabfrage: {
        AbfrageErgebnis sub = abfrage(*q.sub, b.aussen, nullptr);
        TabB t;
        t.bezug = q.alias;
        t.abfrage = true;
        for (const auto& s : sub.spalten) t.felder.push_back({s.name, s.typ, s.roh, s.groesse, s.quelltabelle, s.quellfeld});
        t.sqlBezug = qi(q.alias);
        b.tabellen.push_back(std::move(t));
        return "(" + sub.sql + ") AS " + qi(q.alias);
    }
    case Quelle::Verbund: {
        std::string l = fromQuelle(*q.links, b);
        std::string r = fromQuelle(*q.rechts, b);
        if (q.rechts->art == Quelle::Verbund) r = "(" + r + ")";
        const char* art = q.verbund == Quelle::Links ? " LEFT JOIN " : q.verbund == Quelle::Rechts ? " RIGHT JOIN " : " INNER JOIN ";
        return l + art + r + " ON " + bedingung(*q.bedingung, b);
    }
    }
    return {};
}

void Uebersetzer::sternAufloesen(const Ausdruck& e, Bereich& b, std::vector<W>& werte, std::vector<Spalte>& spalten) {
    bool gefunden = false;
    for (const auto& t : b.tabellen) {
        if (!e.tabelle.isEmpty() && !gleicherName(t.bezug, e.tabelle)) continue;
        gefunden = true;
        for (const auto& f : t.felder) {
            W w = neuW(t.sqlBezug + "." + qi(f.name), f.typ, f.roh ? Rep::Roh : Rep::Wert);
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
        if (istText(w.typ)) s += " COLLATE JETTEXT";
        if (o.absteigend) s += " DESC";
    }
    return s;
}

AbfrageErgebnis Uebersetzer::abfrage(const Abfrage& a, Bereich* aussen, const Former* former) {
    if (a.union_.empty()) return abfrageTeil(a, aussen, former, true, false);
    // UNION: every part on its own; ORDER BY names the columns of the result
    bool distinct = false;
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
            if (typ == typNull) continue;
            if (!istZahl(typ)) alleZahlen = false;
            else breitester = std::max(breitester, typ);
        }
        if (alleZahlen && breitester > 0) spalten[i].typ = breitester;
        bool roh = true;
        for (const auto& t : teile) roh &= t.spalten[i].roh;
        spalten[i].roh = roh;
        if (!roh) {
            for (auto& t : teile)
                if (t.spalten[i].roh) { t.spalten[i].roh = false; t.werte[i].sql = nat(t.werte[i]); t.werte[i].rep = Rep::Wert; }
        }
    }
    std::string sql;
    for (size_t k = 0; k < teile.size(); ++k) {
        if (k) sql += a.union_[k - 1].alle ? " UNION ALL " : " UNION ";
        auto& t = teile[k];
        // the parts were printed with their own column list; rebuild it with the common form
        std::string spaltenSql;
        for (size_t i = 0; i < n; ++i) {
            if (i) spaltenSql += ", ";
            Spalte s = spalten[i];
            spaltenSql += former ? (*former)(i, t.werte[i], s) : (t.werte[i].rep == Rep::Bed ? nat(t.werte[i]) : t.werte[i].sql);
            if (distinct && istText(t.werte[i].typ)) spaltenSql += " COLLATE JETTEXT";
            if (k == 0) { spaltenSql += " AS " + qi(spalten[i].name); spalten[i].roh = s.roh; }
        }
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
                        if (istText(spalten[i].typ)) sql += " COLLATE JETTEXT";
                        ok = true;
                    }
            } else if (e.art == AArt::Zahl) {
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
        if (b.aliasWerte[i]) {
            w = *b.aliasWerte[i];
        } else {
            b.inArbeit[i] = 1;
            b.aliasVorrang = true;
            w = ausdruck(*item.ausdruck, b);
            b.aliasVorrang = false;
            b.inArbeit[i] = 0;
            b.aliasWerte[i] = w;
        }
        Spalte s;
        if (item.hatAlias) s.name = item.alias;
        else if (item.ausdruck->art == AArt::Name && !w.feldname.isEmpty()) s.name = w.feldname;
        else if (item.ausdruck->art == AArt::Name) s.name = item.ausdruck->text;
        else s.name = QStringLiteral("Ausdr%1").arg(ausdrNr++);
        s.typ = natTyp(w) <= 0 ? dbText : natTyp(w);
        if (w.rep == Rep::Roh) s.typ = dbCurrency;
        s.roh = w.rep == Rep::Roh;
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
        std::string abfrage = "SELECT DISTINCT " + ps + (text ? " COLLATE JETTEXT" : "");
        if (!from.empty()) abfrage += " FROM " + from;
        if (a.where) abfrage += " WHERE " + bedingung(*a.where, b);
        abfrage += " ORDER BY 1";
        std::vector<vb::Variant> gefunden = (*m_werteLesen)(QByteArray::fromStdString(abfrage));
        if (gefunden.size() + spalten.size() > 255) Fehler(3190, {});
        m_veraenderlich = true;
        for (const auto& v : gefunden) {
            Spalte s;
            if (v.istNull()) {
                m_pivotBed = "(" + ps + " IS NULL)";
                s.name = QStringLiteral("<>");
            } else {
                std::string lit;
                if (v.istText()) lit = qs(v.textWert());
                else if (v.typ() == vb::VarType::Long) lit = ganz(v.ganzWert());
                else lit = zahl(v.doubleWert());
                m_pivotBed = "(" + ps + " = " + lit + (text ? " COLLATE JETTEXT)" : ")");
                if (p.rep == Rep::Roh && v.typ() == vb::VarType::Long)
                    s.name = vb::CStr(vb::Variant(vb::Currency::ausRoh(v.ganzWert())));
                else if (natTyp(p) == dbDate && !v.istText())
                    s.name = vb::CStr(vb::Variant::Datum(v.typ() == vb::VarType::Long ? static_cast<double>(v.ganzWert()) : v.doubleWert()));
                else if (natTyp(p) == dbBoolean && v.typ() == vb::VarType::Long)
                    s.name = vb::CStr(vb::Variant(v.ganzWert() != 0));
                else
                    s.name = vb::CStr(v);
            }
            W w = ausdruck(*a.transformWert, b);
            m_pivotBed.clear();
            s.typ = natTyp(w) <= 0 ? dbText : natTyp(w);
            s.roh = w.rep == Rep::Roh;
            werte.push_back(std::move(w));
            spalten.push_back(std::move(s));
        }
    }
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
        std::vector<char> doppelt(spalten.size(), 0);
        for (size_t i = 0; i < spalten.size(); ++i)
            for (size_t j = 0; j < spalten.size(); ++j)
                if (i != j && gleicherName(spalten[i].name, spalten[j].name)) doppelt[i] = 1;
        for (size_t i = 0; i < spalten.size(); ++i) {
            if (!doppelt[i] || werte[i].bezug.isEmpty()) continue;
            bool alias = false;
            for (const auto& item : a.spalten)
                if (item.hatAlias && gleicherName(item.alias, spalten[i].name)) alias = true;
            if (!alias) spalten[i].name = werte[i].bezug + u'.' + spalten[i].name;
        }
    }

    std::string rest;
    if (!from.empty()) rest += " FROM " + from;
    if (a.where) rest += " WHERE " + bedingung(*a.where, b);
    if (!a.groupBy.empty()) {
        rest += " GROUP BY ";
        for (size_t i = 0; i < a.groupBy.size(); ++i) {
            if (i) rest += ", ";
            W w = ausdruck(*a.groupBy[i], b);
            rest += w.sql;
            if (istText(w.typ)) rest += " COLLATE JETTEXT";
        }
    }
    if (a.having) rest += " HAVING " + bedingung(*a.having, b);

    std::string spaltenSql;
    bool distinct = a.distinct || unionDistinct;
    for (size_t i = 0; i < werte.size(); ++i) {
        if (i) spaltenSql += ", ";
        Spalte& s = spalten[i];
        std::string x = former ? (*former)(i, werte[i], s) : (werte[i].rep == Rep::Bed ? nat(werte[i]) : werte[i].sql);
        if (distinct && istText(werte[i].typ)) x += " COLLATE JETTEXT";
        spaltenSql += x + " AS " + qi(s.name);
    }
    if (spaltenSql.empty()) spaltenSql = "NULL";

    std::string sql = "SELECT ";
    if (a.distinct) sql += "DISTINCT ";
    if (mitSortierung) {
        sql += spaltenSql + rest;
        if (!a.orderBy.empty()) sql += " ORDER BY " + sortierung(a.orderBy, b);
        if (a.top) {
            if (a.topProzent) {
                std::string n = zahl(*a.top);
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
    if (w.typ == typNull && w.rep == Rep::Wert) return w.sql;
    switch (zielTyp) {
    case dbCurrency:
        if (auto r = alsRoh(w)) return *r;
        return "jet_ccur(" + var(w) + ")";
    case dbBoolean:
        if (w.rep == Rep::Bed) return "(-" + w.sql + ")";
        if (w.typ == dbBoolean) return w.sql;
        return "jet_cbool(" + var(w) + ")";
    case dbByte:
        if (w.rep == Rep::Wert && (w.typ == dbByte)) return w.sql;
        return "jet_cbyte(" + var(w) + ")";
    case dbInteger:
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
    if (z.hatPfad) u.zielDatenbank = fremdAlias(z.pfad);
    u.zielTabelle = z.name;
    Former form = [this](size_t, const W& w, Spalte& s) {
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
        if (ziele.empty())
            for (const auto& f : felder) ziele.push_back(&f);
        if (ziele.size() != a.werte.size()) Fehler(3346, {});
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
                if (!f && !s.quellfeld.isEmpty()) f = feldSuchen(s.quellfeld);
                if (!f) Fehler(3127, s.name);
            } else {
                if (i >= ziele.size()) Fehler(3346, {});
                f = ziele[i];
            }
            if (namen.size() <= i) namen.push_back(qi(f->name));
            return speicherform(w, f->typ);
        };
        AbfrageErgebnis r = abfrage(*a.abfrage, nullptr, &form);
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
        if (!z.tabelle.isEmpty() && !gleicherName(z.tabelle, t.bezug)) Fehler(3061, QStringLiteral("1"));
        const FeldB* f = nullptr;
        for (const auto& x : t.felder)
            if (gleicherName(x.name, z.feld)) { f = &x; break; }
        if (!f) Fehler(3061, QStringLiteral("1"));
        if (!setzen.empty()) setzen += ", ";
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
        if (t.abfrage) Fehler(3130, {});
        std::string tab = tabellenName(t.datenbank, t.tabelle);
        sql = "DELETE FROM " + tab + " WHERE rowid IN (SELECT " + t.sqlBezug + ".rowid FROM " + from +
              (wo.empty() ? std::string() : " WHERE " + wo) + ")";
    }
    u.sql = QByteArray::fromStdString(sql);
    return u;
}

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
    unbekannteMelden();
    u.fremde = m_fremde;
    u.veraenderlich = m_veraenderlich;
    for (const auto& p : a.parameter) u.parameter.push_back({p.name, p.typ ? p.typ : dbText});
    return u;
}

}  // namespace

Uebersetzung UebersetzenOhneCache(const QString& jetSql, const Schemaauskunft& schema,
                                  std::vector<GeleseneTabelle>* gelesen, const Zugang* zugang) {
    Anweisung a = AnweisungParsen(jetSql);
    Uebersetzer u(jetSql, &schema, gelesen, zugang);
    return u.anweisung(a);
}

namespace {

void fremdeSammeln(const Quelle& q, Uebersetzer& u);
void fremdeSammeln(const Ausdruck& e, Uebersetzer& u);

void fremdeSammeln(const Abfrage& a, Uebersetzer& u) {
    if (a.into && a.into->hatPfad && a.into->typ.isEmpty()) u.fremdAlias(a.into->pfad);
    for (const auto& q : a.from) fremdeSammeln(*q, u);
    for (const auto& s : a.spalten) fremdeSammeln(*s.ausdruck, u);
    if (a.where) fremdeSammeln(*a.where, u);
    if (a.having) fremdeSammeln(*a.having, u);
    for (const auto& t : a.union_) fremdeSammeln(*t.abfrage, u);
}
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
QByteArray ueberFeldern(const QString& text, const std::vector<Spalte>& felder, const QString& alias, bool sortierung) {
    Uebersetzer u(text, nullptr, nullptr);
    Bereich b;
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
