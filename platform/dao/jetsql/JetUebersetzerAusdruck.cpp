// Names, expressions, functions and aggregates, as SQLite SQL.

#include <cmath>
#include <optional>
#include <string>

#include "platform/dao/DaoError.h"
#include "platform/dao/jetsql/JetFehler.h"
#include "platform/dao/jetsql/JetFunktionen.h"
#include "platform/dao/jetsql/JetUebersetzerIntern.h"
#include "platform/vb/Konvertierung.h"

namespace dao::jet::intern {

namespace {

// SQLite yields 1 for a true condition while Jet's True is -1, so the sign is turned: 1 becomes
// -1, while 0 and NULL stay as they are. A W that is no condition passes through unchanged, so
// calling this twice on the same value does no harm.
W alsWert(W w) {
    if (w.rep == Rep::Bed) {
        w.sql = "(-" + w.sql + ")";
        w.rep = Rep::Wert;
        w.typ = dbBoolean;
    }
    return w;
}

// The value as text, as Jet converts it for string functions and &.
std::string txt(const W& w) {
    // Text and a plain Null need no conversion; numbers, dates, Booleans and conditions go through
    // jet_cstr at run time.
    if (istText(w.typ) || (w.typ == typNull && w.rep != Rep::Bed)) return w.sql;
    return "jet_cstr(" + var(w) + ")";
}

// Gives the type an operand counts as in arithmetic: Boolean counts as Integer, and what is not a
// plain number (text, date, Variant) counts as Double. Null keeps its own code so that callers can
// leave it out.
int rang(int t) {
    switch (t) {
    case dbBoolean: return dbInteger;
    case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble: return t;
    case typNull: return typNull;
    default: return dbDouble;
    }
}
// The wider type is the larger DAO type code, which works because the codes rise from Byte (2)
// over Integer, Long, Currency and Single to Double (7). Long with Currency gives Currency. A Null
// operand has no say, and two Nulls give typNull.
int breiter(int a, int b) {
    if (a == typNull) return rang(b);
    if (b == typNull) return rang(a);
    return std::max(rang(a), rang(b));
}

// Several values that become one (IIf, Nz, Switch): Currency stays exact
// when every part can be written in ten-thousandths.
int zusammenfuehren(std::vector<W*> teile, Rep& rep) {
    // The first pass only looks, the second rewrites the callers' W objects in place, so callers
    // must read sql after this call and not before. roh means at least one part is in
    // ten-thousandths already, alleRoh that the others can be brought there.
    bool roh = false, alleRoh = true;
    int typ = typNull;
    bool gleich = true;
    int erster = typNull;
    for (W* w : teile) {
        if (w->rep == Rep::Roh) roh = true;
        else if (!alsRoh(*w)) alleRoh = false;
        // Null parts do not influence the type: IIf(c, Null, 5) stays Long.
        int t = natTyp(*w);
        if (t == typNull) continue;
        if (erster == typNull) erster = t;
        else if (t != erster) gleich = false;
    }
    // At least one part must be raw already; otherwise plain numbers such as 1 and 2 would turn
    // into Currency. With a raw column and the literal 0 both branches end up in ten-thousandths
    // and the result stays exact.
    if (roh && alleRoh) {
        for (W* w : teile) { w->sql = *alsRoh(*w); w->rep = Rep::Roh; }
        rep = Rep::Roh;
        return dbCurrency;
    }
    rep = Rep::Wert;
    // All parts must share one representation, because the result is a single SQL expression with
    // one rep: a raw 50000 beside a natural 5 could not be told apart later.
    for (W* w : teile) { w->sql = nat(*w); w->rep = Rep::Wert; }
    // If all parts are Null, erster is still typNull and that is the result.
    if (gleich) return erster;
    for (W* w : teile)
        if (istText(natTyp(*w))) return dbText;
    typ = typNull;
    // Mixed types without text: the widest rank wins, so Long with Double gives Double, and a date
    // mixed with a Long also gives Double.
    for (W* w : teile) {
        int t = natTyp(*w);
        if (t == typNull) continue;
        typ = typ == typNull ? rang(t) : std::max(typ, rang(t));
    }
    return typ;
}

}  // namespace

// ---------------------------------------------------------------- names

std::optional<W> Uebersetzer::feldSuchen(const Ausdruck& e, Bereich& b, bool& mehrdeutig) {
    // Looks in one scope only; name() walks the outer ones. An empty result with mehrdeutig set
    // means several fields fit, which the caller must treat differently from nothing found.
    mehrdeutig = false;
    // With rsFelder the scope is a list of finished columns, not tables. A qualified t.f fits a
    // column that comes from field f of table t, or one whose own name is "t.f". The first fit
    // wins here.
    if (b.rsFelder) {
        const Spalte* treffer = nullptr;
        for (const auto& s : *b.rsFelder) {
            bool passt;
            if (e.tabelle.isEmpty()) passt = gleicherName(s.name, e.text);
            else passt = (gleicherName(s.quelltabelle, e.tabelle) && gleicherName(s.quellfeld, e.text)) ||
                         gleicherName(s.name, e.tabelle + u'.' + e.text);
            if (passt) { treffer = &s; break; }
        }
        // No column has this name, so an unqualified name may also mean the source field behind a
        // renamed column. Only this second pass can be ambiguous, when two columns come from
        // fields of the same name.
        if (!treffer && e.tabelle.isEmpty()) {
            for (const auto& s : *b.rsFelder)
                if (gleicherName(s.quellfeld, e.text)) {
                    if (treffer) { mehrdeutig = true; return std::nullopt; }
                    treffer = &s;
                }
        }
        if (!treffer) return std::nullopt;
        // The SQL refers to the column's output name, even when it was found by its source field,
        // since that is the name the surrounding query sees.
        W w = neuW((b.rsBezug.empty() ? std::string() : b.rsBezug + ".") + qi(treffer->name), treffer->typ,
                   treffer->roh ? Rep::Roh : Rep::Wert);
        w.quelltabelle = treffer->quelltabelle;
        w.quellfeld = treffer->quellfeld;
        w.feldname = treffer->name;
        return w;
    }
    const TabB* tab = nullptr;
    const FeldB* feld = nullptr;
    // The search goes on through the remaining tables after a hit, so that the same field name in
    // a second table is noticed. The break below leaves only the field list of the current table.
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
    W w = neuW(spaltenBezug(tab->sqlBezug + "." + qi(feld->name), feld->typ), feld->typ, feld->roh ? Rep::Roh : Rep::Wert);
    // For a query used as a table the origin recorded for its field is passed on; for a real table
    // it is the table and field themselves.
    w.quelltabelle = tab->abfrage ? feld->quelltabelle : tab->tabelle;
    w.quellfeld = tab->abfrage ? feld->quellfeld : feld->name;
    w.bezug = tab->bezug;
    w.feldname = feld->name;
    return w;
}

// A column alias used elsewhere in the same SELECT is replaced by its translated expression, since
// SQLite does not know aliases in every place where a name may stand. Only unqualified names can
// be aliases.
std::optional<W> Uebersetzer::aliasSuchen(const Ausdruck& e, Bereich& b) {
    if (!e.tabelle.isEmpty() || !b.abfrage) return std::nullopt;
    const auto& liste = b.abfrage->spalten;
    for (size_t j = 0; j < liste.size(); ++j) {
        if (!liste[j].hatAlias || !gleicherName(liste[j].alias, e.text)) continue;
        // This also ends cycles: in SELECT Trim(Ort) AS Ort the inner Ort finds inArbeit set, gets
        // no alias, and name() goes on to the field.
        if (b.inArbeit[j]) return std::nullopt;  // the alias's own expression: the field of that name
        if (!b.aliasWerte[j]) {
            // The expression is translated once and kept in aliasWerte. While that runs, names
            // inside it prefer aliases to fields, so one alias can build on another; the former
            // setting is put back afterwards.
            b.inArbeit[j] = 1;
            bool merk = b.aliasVorrang;
            b.aliasVorrang = true;
            W w = ausdruck(*liste[j].ausdruck, b);
            b.aliasVorrang = merk;
            b.inArbeit[j] = 0;
            // The text is copied in at each use, so aliases that use each other twice double in
            // size at each step. The limit of 256 KiB stops this before the larger limit in
            // ausdruck().
            if (w.sql.size() > (256u << 10)) Fehler(3360, {});
            b.aliasWerte[j] = w;
        }
        W w = *b.aliasWerte[j];
        // The origin is dropped from the copy, so the result counts as a computed value and not as
        // a plain column. BETWEEN, for one, decides by feldname whether it may write the operand
        // twice.
        w.quelltabelle.clear();
        w.quellfeld.clear();
        w.bezug.clear();
        w.feldname.clear();
        return w;
    }
    return std::nullopt;
}

// The order decides what a name means: aliases first if aliasVorrang is set, then fields from this
// scope outwards, then aliases, then parameters. What is left is recorded as unknown.
W Uebersetzer::name(const Ausdruck& e, Bereich& b) {
    if (b.aliasVorrang)
        if (auto w = aliasSuchen(e, b)) return *w;
    // The innermost scope that knows the field wins, which lets a subquery refer to the query
    // around it. An ambiguity in an inner scope is an error at once, even if an outer scope has a
    // clear match.
    for (Bereich* s = &b; s; s = s->aussen) {
        bool mehrdeutig = false;
        if (auto w = feldSuchen(e, *s, mehrdeutig)) return *w;
        if (mehrdeutig) Fehler(3079, e.tabelle.isEmpty() ? e.text : e.tabelle + u'.' + e.text);
    }
    if (!b.aliasVorrang)
        if (auto w = aliasSuchen(e, b)) return *w;
    if (e.tabelle.isEmpty()) {
        // SQLite numbers parameters from 1, so m_param[0] becomes ?1, and a parameter used twice
        // keeps its number. A Currency parameter is marked raw, so it has to be bound in
        // ten-thousandths.
        for (size_t i = 0; i < m_param.size(); ++i)
            if (gleicherName(m_param[i].name, e.text)) {
                int typ = m_param[i].typ ? m_param[i].typ : typVariant;
                return neuW("?" + std::to_string(i + 1), typ, typ == dbCurrency ? Rep::Roh : Rep::Wert);
            }
    }
    // Jet would ask for it as a parameter
    m_unbekannt.insert((e.tabelle.isEmpty() ? e.text : e.tabelle + u'.' + e.text).toUpper());
    // NULL stands in so that the translation can go on and collect further unknown names in the
    // same run.
    return neuW("NULL", typVariant);
}

// ---------------------------------------------------------------- expressions

W Uebersetzer::ausdruck(const Ausdruck& e, Bereich& b) {
    // Counts the nesting in m_tiefe, shared by the whole translator, so subqueries inside
    // expressions count too. The destructor lowers the count on every way out of this call, also
    // when an error is thrown further down.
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
    // A whole number is Long within 32 bits and Double beyond: 2147483647 is Long, 2147483648
    // Double, though its digits are still written as an integer. zahlText keeps the literal so
    // that later steps can work with the exact digits.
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
        // Decimals, exponents and whole numbers too large for 64 bits end up here; a literal
        // beyond the range of a double is refused.
        double d = e.text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) fehler(e);
        std::string s = e.text.toStdString();
        // Fills in missing digits around the point: ".5" becomes "0.5", "-.5" becomes "-0.5" and
        // "5." becomes "5.0".
        if (s.front() == '.') s.insert(0, "0");
        if (s.front() == '-' && s.size() > 1 && s[1] == '.') s.insert(1, "0");
        if (s.back() == '.') s += "0";
        // The parentheses keep a minus in front from forming "--", which starts a comment in
        // SQLite.
        w = neuW(d < 0 || s.front() == '-' ? "(" + s + ")" : s, dbDouble);
        w.zahlText = e.text;
        return w;
    }
    case AArt::Text: return neuW(qs(e.text), dbText);
    case AArt::Datum: return neuW(zahl(e.zahl), dbDate);
    case AArt::Null: return neuW("NULL", typNull);
    // The literal is a value and no condition, so it carries Jet's -1 itself and alsWert() leaves
    // it alone.
    case AArt::Wahrheit: return neuW(e.zahl != 0 ? "(-1)" : "0", dbBoolean);
    case AArt::Name: return name(e, b);
    // A star is valid only as the argument of Count, and aggregat() handles that before the
    // argument would get here.
    case AArt::Stern: fehler(e);
    case AArt::Funktion: return funktion(e, b);
    case AArt::Unaer: {
        W x = ausdruck(*e.args[0], b);
        if (e.op == u"NOT") {
            // On integers NOT works bit by bit, so NOT 5 is -6. Booleans and conditions take the
            // logical NOT instead.
            if (x.rep != Rep::Bed && istGanz(x.typ) && x.typ != dbBoolean) return neuW("(~" + x.sql + ")", x.typ);
            return neuW("(NOT " + x.sql + ")", dbBoolean, Rep::Bed);
        }
        if (x.rep == Rep::Roh) return neuW("(-" + x.sql + ")", dbCurrency, Rep::Roh);
        // A condition must become -1 or 0 before its sign is turned: -(a = b) is then 1 for true,
        // as in Jet. Since 1 is no Boolean value, the type becomes Integer.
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
        // Date literals carry no zahlText, so they are compared by their number. Bounds whose
        // value is not known during translation keep the order in which they were written.
        if (e.args[1]->art == AArt::Datum && e.args[2]->art == AArt::Datum && e.args[1]->zahl > e.args[2]->zahl) std::swap(u, o);
        std::string sx, su, so;
        // The comparison runs in ten-thousandths only if the tested value is raw and both bounds
        // can follow; otherwise all three go over to natural values. Mixing would compare 50000
        // with 5.
        auto rx = alsRoh(x), ru = alsRoh(u), ro = alsRoh(o);
        if (x.rep == Rep::Roh && ru && ro) { sx = x.sql; su = *ru; so = *ro; }
        else { sx = nat(x); su = nat(u); so = nat(o); }
        if (x.typ == dbDate) {
            if (istText(u.typ)) su = "jet_cdate(" + su + ", 10)";
            if (istText(o.typ)) so = "jet_cdate(" + so + ", 10)";
        }
        // Must be taken before the collation is appended, since it checks that the column stands
        // unchanged in sx. Other expressions keep BETWEEN, which writes them only once.
        const bool spalte = !x.feldname.isEmpty() && sx == x.sql;
        if (istText(x.typ) || istText(u.typ) || istText(o.typ)) sx += kollation();
        // A plain column as two comparisons: SQLite hands those, and not a
        // BETWEEN, into each branch of an OR, so (a = k OR b = k) AND d
        // BETWEEN .. searches the indexes on (a, d) and (b, d) by range.
        if (spalte && !e.nicht)
            return neuW("(" + sx + " >= " + su + " AND " + sx + " <= " + so + ")", dbBoolean, Rep::Bed);
        return neuW("(" + sx + (e.nicht ? " NOT" : "") + " BETWEEN " + su + " AND " + so + ")", dbBoolean, Rep::Bed);
    }
    // One text element is enough to compare the whole list with the collation, and one element
    // that cannot be written in ten-thousandths is enough to move the whole list to natural
    // values.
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
        std::string s = "(" + (roh ? x.sql : nat(x)) + (text ? kollation() : "") + (e.nicht ? " NOT IN (" : " IN (");
        for (size_t i = 0; i < liste.size(); ++i) {
            if (i) s += ", ";
            s += roh ? *alsRoh(liste[i]) : nat(liste[i]);
        }
        return neuW(s + "))", dbBoolean, Rep::Bed);
    }
    case AArt::InAbfrage: {
        W x = alsWert(ausdruck(*e.args[0], b));
        // Passing &b as the outer scope lets the subquery use fields of this query.
        AbfrageErgebnis sub = abfrage(*e.sub, &b, nullptr);
        if (sub.spalten.size() != 1) fehler(e, 3306);
        bool roh = x.rep == Rep::Roh && sub.spalten[0].roh;
        // The subquery delivers ten-thousandths but the left side is natural: 12 would be compared
        // with 120000. It is translated a second time with a Former that writes its column as a
        // natural value and clears roh to match.
        if (!roh && sub.spalten[0].roh) {
            Former natuerlich = [](size_t, const W& w, Spalte& s) { s.roh = false; return nat(w); };
            sub = abfrage(*e.sub, &b, &natuerlich);
        }
        std::string sx = roh ? x.sql : nat(x);
        if (istText(x.typ) || istText(sub.spalten[0].typ)) sx += kollation();
        return neuW("(" + sx + (e.nicht ? " NOT IN (" : " IN (") + sub.sql + "))", dbBoolean, Rep::Bed);
    }
    case AArt::Wie: {
        // Both sides are passed as text, so LIKE also works on numbers and dates.
        W x = ausdruck(*e.args[0], b);
        W m = ausdruck(*e.args[1], b);
        std::string s = "jet_like(" + txt(x) + ", " + txt(m) + ")";
        return neuW(e.nicht ? "(NOT " + s + ")" : s, dbBoolean, Rep::Bed);
    }
    case AArt::IstNull: {
        W x = ausdruck(*e.args[0], b);
        // The test for Null gives the same answer in each representation, so the operand needs no
        // conversion.
        return neuW("(" + x.sql + (e.nicht ? " IS NOT NULL)" : " IS NULL)"), dbBoolean, Rep::Bed);
    }
    case AArt::Unterabfrage: {
        // The value keeps the representation of the subquery's single column, so a Currency column
        // stays exact in the expression around it.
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

// Both sides must be in one representation before they are compared. If one is raw and the other
// can be, ten-thousandths are used: a raw price against the literal 5 becomes price = 50000.
// Otherwise both are natural values.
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
    else if (istText(a.typ) || istText(b.typ)) sb += kollation();
    return neuW("(" + sa + " " + op + " " + sb + ")", dbBoolean, Rep::Bed);
}

W Uebersetzer::arithmetik(const Ausdruck& e, const QString& op, W a, W b) {
    a = alsWert(std::move(a));
    b = alsWert(std::move(b));
    const std::string o = " " + op.toStdString() + " ";
    if (op == u"+" || op == u"-") {
        // Null counts as text on either side, so text + Null becomes ||, which yields Null; with &
        // the text would remain. Two Nulls and text with a number are left to the numeric rules
        // below.
        bool textA = istText(a.typ) || a.typ == typNull, textB = istText(b.typ) || b.typ == typNull;
        if (op == u"+" && textA && textB && !(a.typ == typNull && b.typ == typNull))
            return neuW("(" + a.sql + " || " + b.sql + ")", dbText);
        // A Variant may hold text or a number, which only shows at run time, so jet_plus chooses
        // between joining and adding.
        if (op == u"+" && (a.typ == typVariant || b.typ == typVariant))
            return neuW("jet_plus(" + nat(a) + ", " + nat(b) + ")", typVariant);
        // Exact only if each side is raw, whole or Null: price + 1 adds 10000 to the raw value. A
        // side with a fraction of its own, such as a Double, moves the sum to natural values.
        if (a.rep == Rep::Roh || b.rep == Rep::Roh) {
            auto ra = alsRoh(a), rb = alsRoh(b);
            bool exakt = ra && rb && (a.rep == Rep::Roh || istGanz(a.typ) || a.typ == typNull) &&
                         (b.rep == Rep::Roh || istGanz(b.typ) || b.typ == typNull);
            if (exakt) return neuW("(" + *ra + o + *rb + ")", dbCurrency, Rep::Roh);
        }
        int typ;
        // Two dates subtracted give a number of days as Double; a date plus or minus a number
        // remains a date.
        if (a.typ == dbDate && b.typ == dbDate) typ = op == u"-" ? dbDouble : dbDate;
        else if (a.typ == dbDate || b.typ == dbDate) typ = dbDate;
        else typ = breiter(natTyp(a), natTyp(b));
        // Currency with a smaller type such as Integer gives Currency, while Double still wins as
        // the wider one.
        if (a.rep == Rep::Roh || b.rep == Rep::Roh) typ = std::max(typ, static_cast<int>(dbCurrency));
        if (istText(typ)) typ = dbDouble;
        return neuW("(" + nat(a) + o + nat(b) + ")", typ);
    }
    if (op == u"*") {
        // Raw times a whole number stays raw: 12500 * 3 = 37500, which is 3.75. Two raw factors
        // would carry the scale twice (1.25 * 2 as 12500 * 20000 = 250000000 instead of 25000), so
        // they are multiplied as natural values further down.
        if (a.rep == Rep::Roh && b.rep != Rep::Roh && istGanz(b.typ)) return neuW("(" + a.sql + " * " + b.sql + ")", dbCurrency, Rep::Roh);
        if (b.rep == Rep::Roh && a.rep != Rep::Roh && istGanz(a.typ)) return neuW("(" + a.sql + " * " + b.sql + ")", dbCurrency, Rep::Roh);
        int typ = breiter(natTyp(a), natTyp(b));
        if (a.rep == Rep::Roh && b.rep == Rep::Roh) typ = dbCurrency;
        if (istText(typ) || typ == dbDate) typ = dbDouble;
        return neuW("(" + nat(a) + " * " + nat(b) + ")", typ);
    }
    // Without the cast SQLite divides two integers as integers and 7 / 2 would give 3 instead of
    // 3.5.
    if (op == u"/") return neuW("(CAST(" + nat(a) + " AS REAL) / " + nat(b) + ")", dbDouble);
    if (op == u"\\") return neuW("jet_intdiv(" + nat(a) + ", " + nat(b) + ")", dbLong);
    if (op == u"MOD") return neuW("jet_mod(" + nat(a) + ", " + nat(b) + ")", dbLong);
    if (op == u"^") return neuW("jet_pow(" + nat(a) + ", " + nat(b) + ")", dbDouble);
    fehler(e);
}

W Uebersetzer::verketten(const Ausdruck& e, Bereich& b) {
    // a & b & c: one call, so that Null counts as "" but Null & Null stays Null
    std::vector<const Ausdruck*> teile;
    // A stack of its own replaces recursion, so a long chain does not use up the nesting depth.
    // The right side is pushed first so that the left one comes off first and the parts keep their
    // written order.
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
        // At each hundredth part the text so far is closed and becomes the first argument of a new
        // call. 250 parts give three calls; the outermost has the inner result and 50 parts, and a
        // full one has 101 arguments, below SQLite's limit.
        if (i % kTeile == 0) s = i == 0 ? std::string("jet_amp(") : "jet_amp(" + s + "), ";
        else s += ", ";
        s += txt(ausdruck(*teile[i], b));
    }
    return neuW(s + ")", dbText);
}

W Uebersetzer::binaer(const Ausdruck& e, Bereich& b) {
    const QString& op = e.op;
    // Must come before the operands are translated, since verketten() walks the chain and
    // translates each part itself.
    if (op == u"&") return verketten(e, b);
    W x = ausdruck(*e.args[0], b);
    W y = ausdruck(*e.args[1], b);
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
        return vergleich(op.toStdString(), std::move(x), std::move(y));
    if (op == u"AND" || op == u"OR") {
        // Two whole numbers are combined bit by bit, so 6 AND 3 is 2. As soon as one side is a
        // condition or a Boolean, the logical operator applies.
        if (x.rep != Rep::Bed && y.rep != Rep::Bed && istGanz(x.typ) && istGanz(y.typ) && x.typ != dbBoolean &&
            y.typ != dbBoolean)
            return neuW("(" + x.sql + (op == u"AND" ? " & " : " | ") + y.sql + ")", breiter(x.typ, y.typ));
        // A chain of one operator stays flat, "(a AND b AND c)": nested
        // parentheses fill SQLite's parser stack after some ninety terms.
        std::string links = x.sql;
        // The outer parentheses may be cut off because the left side, with the same operator and a
        // condition as its result, was built by the return below, so its first and last characters
        // belong together.
        const Ausdruck& l = *e.args[0];
        if (l.art == AArt::Binaer && l.op == op && x.rep == Rep::Bed && links.size() > 2 && links.front() == '(')
            links = links.substr(1, links.size() - 2);
        return neuW("(" + links + " " + op.toStdString() + " " + y.sql + ")", dbBoolean, Rep::Bed);
    }
    if (op == u"XOR" || op == u"EQV" || op == u"IMP") {
        // Brings both sides to 1 or 0 before they are compared. A Boolean column holds -1 for True
        // and a condition gives 1, so a direct = would call two true values different.
        auto wahr = [](const W& w) { return w.rep == Rep::Bed ? w.sql : "(" + w.sql + " <> 0)"; };
        if (op == u"XOR") return neuW("(" + wahr(x) + " <> " + wahr(y) + ")", dbBoolean, Rep::Bed);
        if (op == u"EQV") return neuW("(" + wahr(x) + " = " + wahr(y) + ")", dbBoolean, Rep::Bed);
        return neuW("(NOT " + wahr(x) + " OR " + wahr(y) + ")", dbBoolean, Rep::Bed);
    }
    return arithmetik(e, op, std::move(x), std::move(y));
}

// Translates its own argument, because Count accepts a star, which ausdruck() refuses. The other
// aggregates pass their argument through aggArg().
W Uebersetzer::aggregat(const Ausdruck& e, Fn fn, Bereich& b) {
    if (fn == Fn::Count) {
        std::string arg;
        if (e.args[0]->art == AArt::Stern) {
            if (!e.args[0]->tabelle.isEmpty()) fehler(e);
            // count(*) has no argument for aggArg() to work on, so a crosstab counts the constant
            // 1 instead.
            if (m_pivotBed.empty()) return neuW("count(*)", dbLong);
            arg = "1";
        } else {
            // Count asks only whether the value is Null, so its representation does not matter.
            arg = ausdruck(*e.args[0], b).sql;
        }
        // an empty cell of a crosstab stays empty, as Jet shows it
        if (!m_pivotBed.empty()) return neuW("nullif(count(" + aggArg(arg) + "), 0)", dbLong);
        return neuW("count(" + arg + ")", dbLong);
    }
    W x = ausdruck(*e.args[0], b);
    switch (fn) {
    case Fn::Sum:
        // Raw amounts are added in ten-thousandths and the sum stays raw, so no rounding error
        // creeps in as it would when adding doubles.
        if (x.rep == Rep::Roh) return neuW("jet_summe(" + aggArg(x.sql) + ")", dbCurrency, Rep::Roh);
        {
            int t = natTyp(x);
            int typ = istGanz(t) ? dbLong : (t == dbCurrency ? dbCurrency : dbDouble);
            return neuW("sum(" + aggArg(nat(x)) + ")", typ);
        }
    case Fn::Avg:
        // An average can fall between two ten-thousandths: raw 10000 and 10001 give 10000.5, that
        // is 1.00005. It is therefore scaled back and returned as a natural value, still typed as
        // Currency.
        if (x.rep == Rep::Roh) return neuW("(avg(" + aggArg(x.sql) + ") / 10000.0)", dbCurrency);
        return neuW("avg(" + aggArg(nat(x)) + ")", natTyp(x) == dbCurrency ? dbCurrency : dbDouble);
    case Fn::Min:
    case Fn::Max: {
        std::string f = fn == Fn::Min ? "min(" : "max(";
        // The collation has to stand inside the argument, as SQLite's min and max compare with the
        // collation of what they are given.
        if (istText(x.typ)) return neuW(f + aggArg(x.sql + kollation()) + ")", x.typ);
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

// Checks name, number of arguments and star first, so the cases below can index a[] up to minArgs
// without asking. Aggregates branch off before the arguments are translated.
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
    // For optional arguments: the default is put into the SQL text as it stands, so it must be a
    // valid SQL literal.
    auto optNat = [&](int i, const char* vorgabe) { return i < n ? nat(a[i]) : std::string(vorgabe); };

    switch (info->fn) {
    case Fn::IIf: {
        // The condition can stay in either form, as CASE WHEN takes both 1 and -1 as true.
        std::string c = a[0].sql;
        W ja = a[1];
        // A missing third argument takes part as Null, so it does not change the type; without
        // ELSE the CASE yields NULL by itself.
        W nein = n == 3 ? a[2] : neuW("NULL", typNull);
        Rep rep;
        int typ = zusammenfuehren({&ja, &nein}, rep);
        return neuW("(CASE WHEN " + c + " THEN " + ja.sql + (n == 3 ? " ELSE " + nein.sql : std::string()) + " END)", typ, rep);
    }
    case Fn::IsNull: return neuW("(" + a[0].sql + " IS NULL)", dbBoolean, Rep::Bed);
    case Fn::Nz: {
        W x = a[0];
        // Without a second argument the type decides: '' for text, Variant and Null, otherwise 0.
        // That 0 gets a zahlText like a parsed literal, so it can be treated as one when it meets
        // a raw Currency value.
        W vorgabe;
        if (n == 2) vorgabe = a[1];
        else if (istText(x.typ) || x.typ == typVariant || x.typ == typNull) vorgabe = neuW("''", dbText);
        else { vorgabe = neuW("0", dbLong); vorgabe.zahlText = QStringLiteral("0"); }
        Rep rep;
        int typ = zusammenfuehren({&x, &vorgabe}, rep);
        return neuW("coalesce(" + x.sql + ", " + vorgabe.sql + ")", typ, rep);
    }
    case Fn::Switch: {
        // Arguments come in pairs of condition and value. Only the values, at the odd positions,
        // are brought to a common type; the first true condition wins, and if none is true the
        // result is NULL.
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
        // The cast cuts off decimals, so 2.7 picks the second value. a[0] is the index itself, so
        // a[i] is the value for i; an index outside the list gives NULL.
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
        // With two arguments there is no start position, so text and pattern move one place to the
        // left and the search starts at 1. With three or more, a[0] is the start.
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
    case Fn::BelegnummernVergleichen: return neuW(aufruf("jet_belegvergleich", {txt(a[0]), txt(a[1])}), dbInteger);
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
        // A raw value is Currency already and is returned untouched. In the other case the result
        // is marked raw, so jet_ccur has to deliver ten-thousandths.
        if (a[0].rep == Rep::Roh) return a[0];
        return neuW(aufruf("jet_ccur", {var(a[0])}), dbCurrency, Rep::Roh);
    case Fn::CDate: return neuW(aufruf("jet_cdate", {var(a[0])}), dbDate);
    case Fn::DateValue: return neuW(aufruf("jet_datevalue", {var(a[0])}), dbDate);
    case Fn::TimeValue: return neuW(aufruf("jet_timevalue", {var(a[0])}), dbDate);
    // These Boolean functions are typed as values, not as conditions, so nothing turns their sign
    // later: they must return -1 for True themselves.
    case Fn::CBool: return neuW(aufruf("jet_cbool", {var(a[0])}), dbBoolean);
    case Fn::IsNumeric: return neuW(aufruf("jet_isnumeric", {var(a[0])}), dbBoolean);
    case Fn::IsDate: return neuW(aufruf("jet_isdate", {var(a[0])}), dbBoolean);
    case Fn::Format: {
        std::string s = "jet_format(" + var(a[0]);
        // Only the second argument, the format, is passed as text; further ones keep their natural
        // value.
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
        // SQLite's own abs keeps an integer an integer, so the raw amount stays exact.
        if (a[0].rep == Rep::Roh) return neuW("abs(" + a[0].sql + ")", dbCurrency, Rep::Roh);
        return neuW(aufruf("jet_abs", {nat(a[0])}), istZahl(natTyp(a[0])) ? rang(natTyp(a[0])) : dbDouble);
    case Fn::Int:
    case Fn::Fix: {
        int t = natTyp(a[0]);
        // Currency, Single and Date keep their type, whole numbers keep theirs apart from Boolean,
        // which becomes Integer. The argument is a natural value, so a Currency result is not raw.
        int typ = istGanz(t) ? rang(t) : (t == dbCurrency || t == dbSingle || t == dbDate ? t : dbDouble);
        return neuW(aufruf(info->fn == Fn::Int ? "jet_int" : "jet_fix", {nat(a[0])}), typ);
    }
    case Fn::Round:
        // Raw amounts have their own function, since the number of decimals counts from the
        // natural value and not from the ten-thousandths.
        if (a[0].rep == Rep::Roh) return neuW(aufruf("jet_round_roh", {a[0].sql, optNat(1, "0")}), dbCurrency, Rep::Roh);
        return neuW(aufruf("jet_round", {nat(a[0]), optNat(1, "0")}),
                    istZahl(natTyp(a[0])) ? rang(natTyp(a[0])) : dbDouble);
    case Fn::Sgn: return neuW(aufruf("jet_sgn", {nat(a[0])}), dbInteger);
    case Fn::Sqr: return neuW(aufruf("jet_sqr", {nat(a[0])}), dbDouble);
    case Fn::Exp: return neuW(aufruf("jet_exp", {nat(a[0])}), dbDouble);
    case Fn::Log: return neuW(aufruf("jet_log", {nat(a[0])}), dbDouble);
    // Reached by a function that FunktionSuchen() knows but that has no case here, so a new table
    // entry also needs a case above.
    default: fehler(e);
    }
}

}  // namespace dao::jet::intern
