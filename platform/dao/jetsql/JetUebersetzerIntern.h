#pragma once

// The translator's inner parts: how an expression's value is carried, the
// scopes names are looked up in, the helpers that write SQLite SQL, the class.

#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dao/jetsql/JetFehler.h"
#include "platform/dao/jetsql/JetFunktionen.h"
#include "platform/dao/jetsql/JetUebersetzer.h"

namespace dao::jet::intern {

// Type of an expression: a Jet type code, or one of these.
inline constexpr int typNull = 0;      // the literal Null
inline constexpr int typVariant = -1;  // not known before run time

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

inline bool istText(int t) { return t == dbText || t == dbMemo || t == dbGUID; }
inline bool istGanz(int t) { return t >= dbBoolean && t <= dbLong; }
inline bool istZahl(int t) { return t >= dbBoolean && t <= dbDouble; }

inline std::string qi(const QString& name) {
    std::string s = name.toStdString();
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

inline std::string qs(const QString& wert) {
    std::string s = wert.toStdString();
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

inline std::string zahl(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return d < 0 ? "(" + s + ")" : s;
}

// The ten-thousandths of a number literal when they are exact.
inline std::optional<int64_t> rohAusLiteral(const QString& lit) {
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

std::string ganz(int64_t v);

inline std::string nat(const W& w) {
    if (w.rep == Rep::Roh) return "(" + w.sql + " / 10000.0)";
    if (w.rep == Rep::Bed) return "(-" + w.sql + ")";
    return w.sql;
}
inline int natTyp(const W& w) { return w.rep == Rep::Bed ? dbBoolean : w.typ; }

inline int tag(const W& w) {
    if (w.rep == Rep::Roh) return TagCurrencyRoh;
    if (w.rep == Rep::Bed) return dbBoolean;
    return w.typ < 0 ? 0 : w.typ;
}

// The value with its type tag, for the functions whose result depends on it.
inline std::string var(const W& w) {
    if (w.rep == Rep::Roh) return w.sql + ", " + std::to_string(TagCurrencyRoh);
    return nat(w) + ", " + std::to_string(tag(w));
}

inline std::optional<std::string> alsRoh(const W& w) {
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

inline W neuW(std::string sql, int typ, Rep rep = Rep::Wert) {
    W w;
    w.sql = std::move(sql);
    w.typ = typ;
    w.rep = rep;
    return w;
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

inline bool gleicherName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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
            m_portabel = zugang->ohneEigeneKollation;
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
    bool m_portabel = false;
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

    const char* kollation() const { return m_portabel ? " COLLATE NOCASE" : " COLLATE JETTEXT"; }
    // A column of a table; for readers without our collation a text column
    // names SQLite's own, else the column's declared one would be needed.
    std::string spaltenBezug(const std::string& bezug, int typ) const {
        return m_portabel && istText(typ) ? "(" + bezug + " COLLATE NOCASE)" : bezug;
    }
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

}  // namespace dao::jet::intern
