/*
 * Turns Jet SQL text into a syntax tree by recursive descent. Zerlegen first cuts the whole text
 * into tokens closed by an end token; a Parser then walks that list with one index, m_i, and
 * builds the tree from the statement down to single operands. The three functions at the end make
 * a fresh Parser for a statement, a lone expression or a sort list, and reject text left over.
 * Errors leave through Fehler, which does not return; clauses set m_fehlerNr beforehand so that
 * the shared fehler() reports the number that fits the place.
 */
#include "platform/dao/jetsql/JetParser.h"

#include <QSet>
#include <cmath>
#include <cstring>

#include "platform/dao/DaoError.h"
#include "platform/dao/JetTypen.h"
#include "platform/dao/jetsql/JetFehler.h"

namespace dao::jet {

// Clamps the span before cutting, so a caller may pass an end beyond the text: Zerlegen passes i +
// 1 for a "[" still open at the end.
void FehlerMitStelle(long nummer, const QString& quelle, int pos, int ende) {
    if (pos < 0) pos = 0;
    if (ende > quelle.size()) ende = quelle.size();
    if (ende < pos) ende = pos;
    QString stueck = quelle.mid(pos, ende - pos).trimmed();
    // 117 characters and three dots keep the excerpt within 120.
    if (stueck.size() > 120) stueck = stueck.left(117) + QStringLiteral("...");
    Fehler(nummer, stueck);
}

namespace {

// Neither a digit nor "$" can start a name, so "2a" becomes the number 2 and the name a, while
// "Left$" stays one name.
bool istNamensanfang(QChar c) { return c.isLetter() || c == u'_'; }
// Letters of every script (umlauts above all), but digits only ASCII ones.
bool istNamenszeichen(QChar c) { return c.isLetter() || IstZiffer(c) || c == u'_' || c == u'$'; }

// Years are counted from March, which puts the leap day last and spares the month formula a leap
// case. For 1970-01-01, j becomes 1969 and the month 10, so doy = (153 * 10 + 2) / 5 = 306 and doe
// = 135080; 4 * 146097 + 135080 - 719468 is 0, which leaves 25569. The date must have passed
// gueltig first.
int64_t tagNummer(int j, int m, int t) {
    // Days from 1899-12-30 in the proleptic Gregorian calendar.
    j -= m <= 2;
    const int64_t era = (j >= 0 ? j : j - 399) / 400;
    const int64_t yoe = j - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;  // 25569 = 1970-01-01 as OLE day
}

// Takes years 100 to 9999 and applies the full leap rule: February has 29 days in 2000 but 28 in
// 1900.
bool gueltig(int j, int m, int t) {
    static const int tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (j < 100 || j > 9999 || m < 1 || m > 12 || t < 1) return false;
    int max = tage[m - 1];
    if (m == 2 && ((j % 4 == 0 && j % 100 != 0) || j % 400 == 0)) max = 29;
    return t <= max;
}

// "#...#" as Jet reads it: month first (m-d-y, m/d/y), or y-m-d; an optional
// time "hh:mm[:ss] [AM|PM]"; a time alone is a time on day 0.
bool datumLesen(const QString& s, double& ergebnis) {
    qsizetype von = 0, bis = s.size();
    while (von < bis && IstLeerzeichen(s[von])) ++von;
    while (bis > von && IstLeerzeichen(s[bis - 1])) --bis;
    const QString t = s.mid(von, bis - von);
    if (t.isEmpty()) return false;
    std::vector<int> zahlen;
    std::vector<QChar> trenner;
    int i = 0;
    double tag = 0;
    bool hatDatum = false;
    // date part: numbers separated by - / or .
    auto zahlLesen = [&](int& wert) {
        // At most six digits are taken, so wert cannot overflow; further digits stay unread for
        // the checks that follow.
        int start = i;
        wert = 0;
        while (i < t.size() && IstZiffer(t[i]) && i - start < 6) wert = wert * 10 + (t[i++].unicode() - u'0');
        return i > start;
    };
    int a;
    // The first number may belong to a date or be the hour of a time, and the character behind it
    // decides. Without a date separator, i returns to merk and the time part reads the number
    // again.
    int merk = i;
    if (zahlLesen(a) && i < t.size() && (t[i] == u'-' || t[i] == u'/' || t[i] == u'.')) {
        QChar tr = t[i];
        int b, c;
        int laengeA = i - merk;
        ++i;
        // The second separator must equal the first: "1/2-2019" is rejected.
        if (!zahlLesen(b) || i >= t.size() || t[i] != tr) return false;
        ++i;
        int startC = i;
        if (!zahlLesen(c)) return false;
        int laengeC = i - startC;
        int j, m, d;
        // Four digits in front mean year first, whatever the separator; otherwise a dot means day
        // first and "/" or "-" month first.
        if (laengeA == 4) { j = a; m = b; d = c; }
        else if (tr == u'.') { d = a; m = b; j = c; }  // 31.12.2019
        else { m = a; d = b; j = c; }
        // Short years are completed: 29 becomes 2029, 30 becomes 1930. The number of digits
        // counts, not the value, so "1/2/0019" stays year 19 and fails in gueltig.
        if (laengeA != 4 && laengeC <= 2) j += j < 30 ? 2000 : 1900;
        if (!gueltig(j, m, d)) return false;
        tag = static_cast<double>(tagNummer(j, m, d));
        hatDatum = true;
        while (i < t.size() && IstLeerzeichen(t[i])) ++i;
    } else {
        i = merk;
    }
    double zeit = 0;
    if (i < t.size()) {
        int h, mi, se = 0;
        // Whatever follows a date must be a time with hours and minutes; "10 PM" without a colon
        // fails.
        if (!zahlLesen(h) || i >= t.size() || t[i] != u':') return false;
        ++i;
        if (!zahlLesen(mi)) return false;
        if (i < t.size() && t[i] == u':') {
            ++i;
            if (!zahlLesen(se)) return false;
        }
        while (i < t.size() && IstLeerzeichen(t[i])) ++i;
        QString rest = t.mid(i).toUpper();
        // 1 PM becomes 13 and 12 PM stays 12, while 12 AM becomes 0. An hour above 12 passes
        // unchanged with either suffix.
        if (rest == u"PM") { if (h < 12) h += 12; }
        else if (rest == u"AM") { if (h == 12) h = 0; }
        else if (!rest.isEmpty()) return false;
        if (h > 23 || mi > 59 || se > 59) return false;
        zeit = (h * 3600 + mi * 60 + se) / 86400.0;
    }
    (void)trenner;
    (void)zahlen;
    if (!hatDatum && zeit == 0 && t.indexOf(u':') < 0) return false;
    // OLE dates count the time away from zero on days before day 0: 1899-12-29 06:00 is day -1 and
    // becomes -1.25, not -0.75.
    ergebnis = tag < 0 ? tag - zeit : tag + zeit;
    return true;
}

// Expects upper case. LEFT, RIGHT, NULL, TRUE, FALSE and TABLE are not in the set, and the parser
// tests for them where they matter. With LEFT in it, primaer would reject the call Left(x, 2).
bool reserviert(const QString& gross) {
    static const QSet<QString> woerter = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("HAVING"), QStringLiteral("BY"), QStringLiteral("AS"),
        QStringLiteral("INTO"), QStringLiteral("IN"), QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("NOT"), QStringLiteral("XOR"), QStringLiteral("EQV"), QStringLiteral("IMP"),
        QStringLiteral("MOD"), QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("BETWEEN"),
        QStringLiteral("ON"), QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("OUTER"),
        QStringLiteral("UNION"), QStringLiteral("PIVOT"), QStringLiteral("TRANSFORM"), QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("EXISTS"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("PARAMETERS"), QStringLiteral("ALL"),
    };
    return woerter.contains(gross);
}

QString gross(QStringView t) {
    QString g(t.size(), Qt::Uninitialized);
    QChar* z = g.data();
    for (qsizetype i = 0; i < t.size(); ++i) {
        char16_t c = t[i].unicode();
        // Upper case can change the length ("ß" becomes "SS"), so text beyond ASCII goes through
        // Qt as a whole instead of into the buffer of fixed size.
        if (c >= 0x80) return t.toString().toUpper();
        z[i] = QChar(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    return g;
}

}  // namespace

// The first character selects the branch, and a branch either moves i past what it took or raises
// an error; one that did neither would loop forever. Blanks separate tokens and leave none
// themselves.
std::vector<Token> Zerlegen(const QString& text) {
    std::vector<Token> toks;
    const int n = text.size();
    if (n > MaxSqlLaenge) Fehler(3360, {});
    int i = 0;
    while (i < n) {
        QChar c = text[i];
        if (IstLeerzeichen(c)) { ++i; continue; }
        Token t;
        t.pos = i;
        if (istNamensanfang(c)) {
            int s = i;
            while (i < n && istNamenszeichen(text[i])) ++i;
            t.art = TokArt::Name;
            t.text = text.mid(s, i - s);
            // text keeps the spelling for names in the tree; gross is what keyword tests compare.
            t.gross = gross(t.text);
            t.schluessel = reserviert(t.gross);
        } else if (IstZiffer(c) || (c == u'.' && i + 1 < n && IstZiffer(text[i + 1]))) {
            // Covers "12", "1.5", ".5" and "1."; a sign is not part of the number and is left to
            // unaer.
            int s = i;
            while (i < n && IstZiffer(text[i])) ++i;
            if (i < n && text[i] == u'.') {
                ++i;
                while (i < n && IstZiffer(text[i])) ++i;
            }
            if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                // The exponent is taken when at least one digit follows: "2e5" is one number, but
                // "2e" gives the number 2 and the name e.
                int e = i + 1;
                if (e < n && (text[e] == u'+' || text[e] == u'-')) ++e;
                if (e < n && IstZiffer(text[e])) {
                    i = e;
                    while (i < n && IstZiffer(text[i])) ++i;
                }
            }
            t.art = TokArt::Zahl;
            t.text = text.mid(s, i - s);
            // a number beyond the range of Double is no number ("2e555")
            bool ok = false;
            if (!std::isfinite(t.text.toDouble(&ok)) || !ok) FehlerMitStelle(3075, text, s, i);
        } else if (c == u'\'' || c == u'"') {
            ++i;
            QString wert;
            bool zu = false;
            while (i < n) {
                if (text[i] == c) {
                    // A doubled quote stands for one: 'it''s' yields it's. The other kind of quote
                    // needs no doubling.
                    if (i + 1 < n && text[i + 1] == c) { wert += c; i += 2; continue; }
                    ++i;
                    zu = true;
                    break;
                }
                // A NUL stops the literal, which is then reported as unclosed.
                if (text[i].unicode() == 0) break;
                wert += text[i++];
            }
            if (!zu) FehlerMitStelle(3075, text, t.pos, n);
            t.art = TokArt::Text;
            t.text = wert;
        } else if (c == u'[') {
            // Brackets allow blanks and reserved words in a name, but no further "[", and "[]" is
            // refused by the test i == s.
            int s = ++i;
            while (i < n && text[i] != u']' && text[i] != u'[' && text[i].unicode() != 0) ++i;
            if (i >= n || text[i] != u']' || i == s) FehlerMitStelle(3075, text, t.pos, i + 1);
            t.art = TokArt::KlammerName;
            t.text = text.mid(s, i - s);
            ++i;
        } else if (c == u'#') {
            // The closing "#" must come within 40 characters, so a stray "#" does not pair with
            // one far down the text.
            int s = ++i;
            while (i < n && text[i] != u'#' && i - s < 40) ++i;
            if (i >= n || text[i] != u'#') FehlerMitStelle(3075, text, t.pos, i);
            // The literal is converted here, so a Datum token carries a valid day number and the
            // parser need not check it again.
            if (!datumLesen(text.mid(s, i - s), t.datum)) FehlerMitStelle(3075, text, t.pos, i + 1);
            t.art = TokArt::Datum;
            t.text = text.mid(s, i - s);
            ++i;
        } else {
            // Two-character operators are tried first, or "<=" would fall apart into "<" and "=".
            // In the last test the range check must precede the cast to char, and the test for 0
            // is needed because strchr also finds the closing NUL.
            t.art = TokArt::Symbol;
            if ((c == u'<' || c == u'>') && i + 1 < n && text[i + 1] == u'=') { t.text = text.mid(i, 2); i += 2; }
            else if (c == u'<' && i + 1 < n && text[i + 1] == u'>') { t.text = QStringLiteral("<>"); i += 2; }
            else if (c.unicode() < 0x80 && std::strchr("(),.;*+-/\\^&=<>!", static_cast<char>(c.unicode())) && c.unicode() != 0) {
                t.text = QString(c);
                ++i;
            }
            else FehlerMitStelle(3075, text, t.pos, t.pos + 1);
        }
        // Includes quotes, brackets and hashes, which t.text lacks, so pos and laenge describe the
        // source text.
        t.laenge = i - t.pos;
        toks.push_back(std::move(t));
    }
    // Thanks to this token the list is not empty even for empty text, and errors at the end have a
    // position.
    Token ende;
    ende.pos = n;
    toks.push_back(ende);
    return toks;
}

// Looks the name up without regard to case. 0 comes back for an unknown name and for VALUE alike,
// so a caller that accepts VALUE must test for the word itself. INTEGER is a dbLong here; SHORT
// and SMALLINT give dbInteger.
int TypAusName(const QString& name) {
    static const struct { const char16_t* n; int t; } tabelle[] = {
        {u"TEXT", dbText}, {u"CHAR", dbText}, {u"VARCHAR", dbText}, {u"STRING", dbText}, {u"ALPHANUMERIC", dbText},
        {u"MEMO", dbMemo}, {u"LONGTEXT", dbMemo}, {u"NOTE", dbMemo},
        {u"BYTE", dbByte}, {u"INTEGER1", dbByte}, {u"TINYINT", dbByte},
        {u"SHORT", dbInteger}, {u"SMALLINT", dbInteger}, {u"INTEGER2", dbInteger},
        {u"LONG", dbLong}, {u"INTEGER", dbLong}, {u"INT", dbLong}, {u"INTEGER4", dbLong},
        {u"COUNTER", dbLong}, {u"AUTOINCREMENT", dbLong},
        {u"CURRENCY", dbCurrency}, {u"MONEY", dbCurrency},
        {u"SINGLE", dbSingle}, {u"REAL", dbSingle}, {u"FLOAT4", dbSingle}, {u"IEEESINGLE", dbSingle},
        {u"DOUBLE", dbDouble}, {u"FLOAT", dbDouble}, {u"FLOAT8", dbDouble}, {u"NUMBER", dbDouble}, {u"NUMERIC", dbDouble}, {u"IEEEDOUBLE", dbDouble},
        {u"DATETIME", dbDate}, {u"DATE", dbDate}, {u"TIME", dbDate}, {u"TIMESTAMP", dbDate},
        {u"BIT", dbBoolean}, {u"YESNO", dbBoolean}, {u"LOGICAL", dbBoolean}, {u"LOGICAL1", dbBoolean}, {u"BOOLEAN", dbBoolean},
        {u"BINARY", dbBinary}, {u"VARBINARY", dbBinary},
        {u"LONGBINARY", dbLongBinary}, {u"OLEOBJECT", dbLongBinary}, {u"GENERAL", dbLongBinary}, {u"IMAGE", dbLongBinary},
        {u"GUID", dbGUID}, {u"UNIQUEIDENTIFIER", dbGUID},
        {u"VALUE", 0},
    };
    for (const auto& e : tabelle)
        if (name.compare(QStringView(e.n), Qt::CaseInsensitive) == 0) return e.t;
    return 0;
}

namespace {

class Parser {
public:
    // Keeps a reference to the text for error excerpts, so the string must outlive the Parser.
    explicit Parser(const QString& text) : m_text(text), m_toks(Zerlegen(text)) {}

    Anweisung anweisung();
    AusdruckP nurAusdruck();
    std::vector<Sortierung> nurSortierung();

private:
    const QString& m_text;
    std::vector<Token> m_toks;
    size_t m_i = 0;
    int m_tiefe = 0;
    // Where the current top-level expression starts; fehler() begins its excerpt there.
    int m_ausdruckStart = 0;
    // The number fehler() raises by default. Clauses change it around their parts and put it back
    // when they succeed; after an error nothing needs restoring, since parsing ends.
    long m_fehlerNr = 3075;

    // Counts nesting while the guard lives and raises 3360 beyond MaxTiefe, before deep input such
    // as thousands of "(" can exhaust the stack. A new method that can call itself, directly or
    // through others, needs a guard somewhere on that cycle.
    struct Tiefe {
        Parser& p;
        explicit Tiefe(Parser& pp) : p(pp) { if (++p.m_tiefe > MaxTiefe) Fehler(3360, {}); }
        ~Tiefe() { --p.m_tiefe; }
    };

    const Token& akt() const { return m_toks[m_i]; }
    // Looks ahead without moving; beyond the end it yields the end token.
    const Token& vor(size_t k = 1) const { return m_toks[std::min(m_i + k, m_toks.size() - 1)]; }
    // Stays on the end token, so m_i is a valid index at any time.
    void weiter() { if (m_i + 1 < m_toks.size()) ++m_i; }
    bool ende() const { return akt().art == TokArt::Ende; }

    // The words and symbols are literals: their length is known at compile time.
    template <size_t N>
    bool istWort(const Token& t, const char16_t (&w)[N]) const {
        // N counts the closing NUL, hence N - 1. The word must be given in upper case. A bracketed
        // name has another token kind and so does not match: [Select] is a plain name.
        return t.art == TokArt::Name && t.gross == QStringView(w, N - 1);
    }
    template <size_t N>
    bool istWort(const char16_t (&w)[N]) const { return istWort(akt(), w); }
    template <size_t N>
    bool istSymbol(const char16_t (&s)[N]) const { return akt().art == TokArt::Symbol && akt().text == QStringView(s, N - 1); }
    template <size_t N>
    bool wort(const char16_t (&w)[N]) { if (istWort(w)) { weiter(); return true; } return false; }
    template <size_t N>
    bool symbol(const char16_t (&s)[N]) { if (istSymbol(s)) { weiter(); return true; } return false; }

    // For 3075 the excerpt runs from the start of the expression through the offending token: in
    // "SELECT a + ) FROM t" it is "a + )". Other numbers go out without text.
    [[noreturn]] void fehler(long nr = 0) {
        if (nr == 0) nr = m_fehlerNr;
        const Token& t = akt();
        int ende = t.art == TokArt::Ende ? m_text.size() : t.pos + t.laenge;
        if (nr == 3075) FehlerMitStelle(3075, m_text, std::min(m_ausdruckStart, t.pos), ende);
        Fehler(nr, nr == 3075 ? m_text.mid(t.pos, t.laenge) : QString());
    }
    template <size_t N>
    void erwarteWort(const char16_t (&w)[N]) { if (!wort(w)) fehler(); }
    template <size_t N>
    void erwarteSymbol(const char16_t (&s)[N]) { if (!symbol(s)) fehler(); }

    static bool istSchluesselwort(const Token& t);
    QString nameLesen();  // plain or bracketed name
    QString textLiteral();

    // Expressions
    AusdruckP ausdruck();
    AusdruckP imp();
    AusdruckP eqv();
    AusdruckP xorA();
    AusdruckP orA();
    AusdruckP andA();
    AusdruckP notA();
    AusdruckP vergleich();
    AusdruckP konkat();
    AusdruckP addition();
    AusdruckP modulo();
    AusdruckP ganzDiv();
    AusdruckP mult();
    AusdruckP unaer();
    AusdruckP potenz();
    AusdruckP primaer();
    AusdruckP binaer(const QString& op, AusdruckP a, AusdruckP b);
    AusdruckP neu(AArt art, int pos);
    AusdruckP oberAusdruck();  // a top-level expression: remembers its start for messages

    // Queries
    std::unique_ptr<Abfrage> select(bool erlaubeInto);
    std::unique_ptr<Abfrage> selectKern(bool erlaubeInto);
    void sortierungLesen(std::vector<Sortierung>& liste);
    std::unique_ptr<Quelle> fromVerbund();
    std::unique_ptr<Quelle> fromQuelle();
    void pivotLesen(Abfrage& a);
    void zielLesen(Ziel& z);
    bool pfadLesen(QString& pfad);

    void parameterLesen(Anweisung& a);
    void insertLesen(Anweisung& a);
    void updateLesen(Anweisung& a);
    void deleteLesen(Anweisung& a);
    void createLesen(Anweisung& a);
};

bool Parser::istSchluesselwort(const Token& t) { return t.art == TokArt::Name && t.schluessel; }

// Reserved words are refused unless bracketed: Order fails, [Order] is fine.
QString Parser::nameLesen() {
    const Token& t = akt();
    if (t.art == TokArt::KlammerName || (t.art == TokArt::Name && !istSchluesselwort(t))) {
        QString s = t.text;
        weiter();
        return s;
    }
    fehler();
}

QString Parser::textLiteral() {
    if (akt().art != TokArt::Text) fehler();
    QString s = akt().text;
    weiter();
    return s;
}

// Both ends start at pos; the caller sets ende once it knows the last token.
AusdruckP Parser::neu(AArt art, int pos) {
    auto a = std::make_unique<Ausdruck>();
    a->art = art;
    a->pos = pos;
    a->ende = pos;
    return a;
}

// The node spans both operands. Their positions must be read before the pointers are moved into
// args.
AusdruckP Parser::binaer(const QString& op, AusdruckP a, AusdruckP b) {
    auto e = neu(AArt::Binaer, a->pos);
    e->op = op;
    e->ende = b->ende;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

// Saves and restores the start because expressions nest: a subquery in a WHERE has its own
// top-level expressions, and the outer one goes on after them.
AusdruckP Parser::oberAusdruck() {
    int merk = m_ausdruckStart;
    m_ausdruckStart = akt().pos;
    auto a = ausdruck();
    m_ausdruckStart = merk;
    return a;
}

// Also the entry for nested expressions in parentheses, arguments and lists. It leaves
// m_ausdruckStart alone, so a message there quotes from the start of the enclosing expression.
AusdruckP Parser::ausdruck() {
    Tiefe t(*this);
    return imp();
}

// From here on one method stands for one level of precedence, loosest first: IMP, EQV, XOR, OR,
// AND, NOT, comparison, &, + and -, MOD, \, * and /, sign, ^. A method reads its operands from the
// next tighter level, and the loops group to the left: a OR b OR c is (a OR b) OR c.
AusdruckP Parser::imp() {
    auto a = eqv();
    while (istWort(u"IMP")) { weiter(); a = binaer(QStringLiteral("IMP"), std::move(a), eqv()); }
    return a;
}
AusdruckP Parser::eqv() {
    auto a = xorA();
    while (istWort(u"EQV")) { weiter(); a = binaer(QStringLiteral("EQV"), std::move(a), xorA()); }
    return a;
}
AusdruckP Parser::xorA() {
    auto a = orA();
    while (istWort(u"XOR")) { weiter(); a = binaer(QStringLiteral("XOR"), std::move(a), orA()); }
    return a;
}
AusdruckP Parser::orA() {
    auto a = andA();
    while (istWort(u"OR")) { weiter(); a = binaer(QStringLiteral("OR"), std::move(a), andA()); }
    return a;
}
AusdruckP Parser::andA() {
    auto a = notA();
    while (istWort(u"AND")) { weiter(); a = binaer(QStringLiteral("AND"), std::move(a), notA()); }
    return a;
}
// NOT sits above the comparisons, so NOT a = b means NOT (a = b). It calls itself to allow NOT NOT
// a.
AusdruckP Parser::notA() {
    if (istWort(u"NOT")) {
        Tiefe t(*this);
        int pos = akt().pos;
        weiter();
        auto e = neu(AArt::Unaer, pos);
        e->op = QStringLiteral("NOT");
        auto x = notA();
        e->ende = x->ende;
        e->args.push_back(std::move(x));
        return e;
    }
    return vergleich();
}

// Comparisons, LIKE, BETWEEN, IN and IS share one level and chain to the left: a = b = c is (a =
// b) = c. The finished node becomes the left operand of the next round.
AusdruckP Parser::vergleich() {
    auto a = konkat();
    for (;;) {
        const Token& t = akt();
        if (t.art == TokArt::Symbol && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" ||
                                        t.text == u"<=" || t.text == u">=")) {
            QString op = t.text;
            weiter();
            a = binaer(op, std::move(a), konkat());
            continue;
        }
        bool nicht = false;
        size_t merk = m_i;
        // NOT belongs to the operator only directly before LIKE, IN or BETWEEN; the look ahead
        // avoids consuming it in other places.
        if (istWort(u"NOT") && (istWort(vor(), u"LIKE") || istWort(vor(), u"IN") || istWort(vor(), u"BETWEEN"))) {
            nicht = true;
            weiter();
        }
        if (wort(u"LIKE")) {
            auto e = neu(AArt::Wie, a->pos);
            e->nicht = nicht;
            auto m = konkat();
            e->ende = m->ende;
            e->args.push_back(std::move(a));
            e->args.push_back(std::move(m));
            a = std::move(e);
            continue;
        }
        if (wort(u"BETWEEN")) {
            auto e = neu(AArt::Zwischen, a->pos);
            e->nicht = nicht;
            // The bounds are read with konkat, which stops at AND. In x BETWEEN 1 AND 5 AND y the
            // first AND separates the bounds and the second is left for andA. args holds value,
            // lower and upper bound in that order.
            auto v = konkat();
            erwarteWort(u"AND");
            auto b = konkat();
            e->ende = b->ende;
            e->args.push_back(std::move(a));
            e->args.push_back(std::move(v));
            e->args.push_back(std::move(b));
            a = std::move(e);
            continue;
        }
        if (wort(u"IN")) {
            erwarteSymbol(u"(");
            // SELECT decides between a subquery and a list. Both keep the tested value in args[0];
            // the subquery goes to sub, the list items follow from args[1].
            if (istWort(u"SELECT")) {
                auto e = neu(AArt::InAbfrage, a->pos);
                e->nicht = nicht;
                e->sub = select(false);
                // Taken while ")" is still the current token, so the span includes it; after
                // erwarteSymbol the position would be that of the next token.
                e->ende = akt().pos + 1;
                erwarteSymbol(u")");
                e->args.push_back(std::move(a));
                a = std::move(e);
            } else {
                auto e = neu(AArt::InListe, a->pos);
                e->nicht = nicht;
                e->args.push_back(std::move(a));
                // At least one item is required: IN () fails in primaer.
                do {
                    e->args.push_back(ausdruck());
                } while (symbol(u","));
                e->ende = akt().pos + 1;
                erwarteSymbol(u")");
                a = std::move(e);
            }
            continue;
        }
        m_i = merk;
        if (istWort(u"IS")) {
            weiter();
            auto e = neu(AArt::IstNull, a->pos);
            e->nicht = wort(u"NOT");
            // Read before NULL is consumed, as akt() must still be that word.
            e->ende = akt().pos + akt().laenge;
            erwarteWort(u"NULL");
            e->args.push_back(std::move(a));
            a = std::move(e);
            continue;
        }
        return a;
    }
}

// Binds looser than "+": "a" & 1 + 2 joins "a" with 3.
AusdruckP Parser::konkat() {
    auto a = addition();
    while (istSymbol(u"&")) { weiter(); a = binaer(QStringLiteral("&"), std::move(a), addition()); }
    return a;
}
AusdruckP Parser::addition() {
    auto a = modulo();
    while (istSymbol(u"+") || istSymbol(u"-")) {
        QString op = akt().text;
        weiter();
        a = binaer(op, std::move(a), modulo());
    }
    return a;
}
// Looser than "\" and "*": 10 MOD 2 * 3 is 10 MOD 6 = 4.
AusdruckP Parser::modulo() {
    auto a = ganzDiv();
    while (istWort(u"MOD")) { weiter(); a = binaer(QStringLiteral("MOD"), std::move(a), ganzDiv()); }
    return a;
}
AusdruckP Parser::ganzDiv() {
    auto a = mult();
    while (istSymbol(u"\\")) { weiter(); a = binaer(QStringLiteral("\\"), std::move(a), mult()); }
    return a;
}
AusdruckP Parser::mult() {
    auto a = unaer();
    while (istSymbol(u"*") || istSymbol(u"/")) {
        QString op = akt().text;
        weiter();
        a = binaer(op, std::move(a), unaer());
    }
    return a;
}
// A sign binds looser than "^", so -2 ^ 2 is -(2 ^ 2) = -4.
AusdruckP Parser::unaer() {
    if (istSymbol(u"-") || istSymbol(u"+")) {
        Tiefe t(*this);
        int pos = akt().pos;
        QString op = akt().text;
        weiter();
        auto x = unaer();
        // A plus sign leaves no node.
        if (op == u"+") return x;
        // The minus goes into the number itself, so -5 is one Zahl node. A number that already has
        // one gets a Unaer node instead, or - -5 would become the text "--5".
        if (x->art == AArt::Zahl && !x->text.startsWith(u'-')) {
            x->text.prepend(u'-');
            x->pos = pos;
            return x;
        }
        auto e = neu(AArt::Unaer, pos);
        e->op = op;
        e->ende = x->ende;
        e->args.push_back(std::move(x));
        return e;
    }
    return potenz();
}
// Groups to the left like the other operators: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
AusdruckP Parser::potenz() {
    auto a = primaer();
    while (istSymbol(u"^")) {
        Tiefe t(*this);
        weiter();
        // the exponent may carry its own sign: 2 ^ -1
        a = binaer(QStringLiteral("^"), std::move(a), istSymbol(u"-") || istSymbol(u"+") ? unaer() : primaer());
    }
    return a;
}

AusdruckP Parser::primaer() {
    Tiefe tiefe(*this);
    // The token list does not change during parsing, so t still refers to the first token after
    // weiter().
    const Token& t = akt();
    int pos = t.pos;
    switch (t.art) {
    case TokArt::Zahl: {
        auto e = neu(AArt::Zahl, pos);
        e->text = t.text;
        e->ende = pos + t.laenge;
        weiter();
        return e;
    }
    case TokArt::Text: {
        auto e = neu(AArt::Text, pos);
        e->text = t.text;
        e->ende = pos + t.laenge;
        weiter();
        return e;
    }
    case TokArt::Datum: {
        auto e = neu(AArt::Datum, pos);
        e->zahl = t.datum;
        e->text = t.text;
        e->ende = pos + t.laenge;
        weiter();
        return e;
    }
    case TokArt::Symbol:
        if (t.text == u"(") {
            weiter();
            // A SELECT after "(" makes a subquery used as a value.
            if (istWort(u"SELECT")) {
                auto e = neu(AArt::Unterabfrage, pos);
                e->sub = select(false);
                e->ende = akt().pos + 1;
                erwarteSymbol(u")");
                return e;
            }
            // Parentheses leave no node of their own; the shape of the tree carries the grouping.
            auto e = ausdruck();
            erwarteSymbol(u")");
            return e;
        }
        // mult consumes a star that follows an operand, so one arriving here stands in place of an
        // operand, as in SELECT * or Count(*).
        if (t.text == u"*") {
            auto e = neu(AArt::Stern, pos);
            e->ende = pos + 1;
            weiter();
            return e;
        }
        fehler();
    case TokArt::Name:
        // NULL, TRUE and FALSE are not in the reserved list and must be caught before the name
        // case, where they would turn into fields. In brackets they are names.
        if (istWort(u"NULL")) { weiter(); auto e = neu(AArt::Null, pos); e->ende = pos + 4; return e; }
        if (istWort(u"TRUE") || istWort(u"FALSE")) {
            auto e = neu(AArt::Wahrheit, pos);
            // True is -1, as in VB. The word has to be tested before weiter() moves on.
            e->zahl = istWort(u"TRUE") ? -1 : 0;
            e->ende = pos + t.laenge;
            weiter();
            return e;
        }
        // EXISTS is reserved, so this test has to stand before the keyword check below.
        if (istWort(u"EXISTS")) {
            weiter();
            erwarteSymbol(u"(");
            auto e = neu(AArt::Existiert, pos);
            e->sub = select(false);
            e->ende = akt().pos + 1;
            erwarteSymbol(u")");
            return e;
        }
        if (istSchluesselwort(t)) fehler();
        [[fallthrough]];
    case TokArt::KlammerName: {
        bool klammer = t.art == TokArt::KlammerName;
        QString name = t.text;
        int ende = pos + t.laenge;
        weiter();
        // A bracketed name cannot be called. The function name is taken over unchecked and may
        // have no arguments, as in Now().
        if (!klammer && istSymbol(u"(")) {
            weiter();
            auto e = neu(AArt::Funktion, pos);
            e->text = name;
            if (!istSymbol(u")")) {
                do {
                    e->args.push_back(ausdruck());
                } while (symbol(u","));
            }
            e->ende = akt().pos + 1;
            erwarteSymbol(u")");
            return e;
        }
        // "." and "!" mean the same here. One qualifier is read: in a.b.c the second dot remains
        // for the caller, which finds no operator in it.
        if (istSymbol(u".") || istSymbol(u"!")) {
            weiter();
            if (istSymbol(u"*")) {
                auto e = neu(AArt::Stern, pos);
                e->tabelle = name;
                e->ende = akt().pos + 1;
                weiter();
                return e;
            }
            // After the separator a reserved word is accepted without brackets, as in t.Order.
            const Token& f = akt();
            if (f.art != TokArt::Name && f.art != TokArt::KlammerName) fehler();
            auto e = neu(AArt::Name, pos);
            e->tabelle = name;
            e->text = f.text;
            e->ende = f.pos + f.laenge;
            weiter();
            return e;
        }
        auto e = neu(AArt::Name, pos);
        e->text = name;
        e->ende = ende;
        return e;
    }
    case TokArt::Ende:
        fehler();
    }
    fehler();
}

// IN counts as a path only with a string literal behind it; otherwise nothing is consumed and pfad
// stays as it was.
bool Parser::pfadLesen(QString& pfad) {
    if (istWort(u"IN") && vor().art == TokArt::Text) {
        weiter();
        pfad = textLiteral();
        return true;
    }
    return false;
}

// Reads the target of SELECT INTO in one of three forms: a plain name, a name with IN "path" and
// an optional type string, or the bracketed form below.
void Parser::zielLesen(Ziel& z) {
    z.name = nameLesen();
    // [TEXT;DATABASE=folder].[file] names the export target in one
    if (istSymbol(u".")) {
        weiter();
        QString teil = z.name;
        z.name = nameLesen();
        int semi = teil.indexOf(u';');
        // The part before the dot must be a connect string with a semicolon, so INTO a.b is an
        // error.
        if (semi < 0) fehler();
        // [TEXT;HDR=Yes;DATABASE=C:\x].[f] gives typ "TEXT;", pfad "C:\x" and name "f"; settings
        // in between are dropped.
        z.typ = teil.left(semi + 1);
        int db = teil.indexOf(QStringLiteral("DATABASE="), 0, Qt::CaseInsensitive);
        if (db >= 0) {
            // 9 is the length of "DATABASE="; the path ends at the next semicolon or at the end of
            // the string.
            z.pfad = teil.mid(db + 9);
            int ende = z.pfad.indexOf(u';');
            if (ende >= 0) z.pfad.truncate(ende);
        }
        z.hatPfad = true;
        return;
    }
    if (pfadLesen(z.pfad)) {
        z.hatPfad = true;
        if (akt().art == TokArt::Text) z.typ = textLiteral();
    }
}

// Reads a SELECT with its UNION parts. ORDER BY is read here and not in selectKern, so it applies
// to the whole union and is kept in the first query. INTO is possible in the first part at most.
std::unique_ptr<Abfrage> Parser::select(bool erlaubeInto) {
    Tiefe tiefe(*this);
    auto a = selectKern(erlaubeInto);
    while (istWort(u"UNION")) {
        weiter();
        Abfrage::Teil teil;
        teil.alle = wort(u"ALL");
        // A part may stand in parentheses, but an ORDER BY inside them is an error, since
        // selectKern stops before it.
        bool klammer = symbol(u"(");
        teil.abfrage = selectKern(false);
        if (klammer) erwarteSymbol(u")");
        a->union_.push_back(std::move(teil));
    }
    if (istWort(u"ORDER")) {
        weiter();
        erwarteWort(u"BY");
        sortierungLesen(a->orderBy);
    }
    return a;
}

void Parser::sortierungLesen(std::vector<Sortierung>& liste) {
    do {
        Sortierung s;
        s.ausdruck = oberAusdruck();
        // ASC is the default and is just skipped.
        if (wort(u"DESC")) s.absteigend = true;
        else wort(u"ASC");
        liste.push_back(std::move(s));
    } while (symbol(u","));
}

// Reads one SELECT without UNION and ORDER BY. The clauses must come in the order of the code; one
// out of place stays unread and makes the caller fail. FROM is optional, so SELECT 1 is valid.
std::unique_ptr<Abfrage> Parser::selectKern(bool erlaubeInto) {
    auto a = std::make_unique<Abfrage>();
    a->pos = akt().pos;
    erwarteWort(u"SELECT");
    if (wort(u"DISTINCTROW")) a->distinctrow = true;
    else if (wort(u"DISTINCT")) a->distinct = true;
    else wort(u"ALL");
    if (istWort(u"TOP")) {
        weiter();
        if (akt().art != TokArt::Zahl) fehler();
        bool ok = false;
        double n = akt().text.toDouble(&ok);
        // Up to 1e15 a double holds whole numbers exactly.
        if (!ok || n < 0 || n > 1e15) fehler();
        a->top = n;
        weiter();
        if (wort(u"PERCENT")) a->topProzent = true;
    }
    do {
        SpaltenAusdruck s;
        s.ausdruck = oberAusdruck();
        // An alias needs AS here, unlike in FROM, and may also be a quoted text.
        if (wort(u"AS")) {
            if (akt().art == TokArt::Text) s.alias = textLiteral();
            else s.alias = nameLesen();
            s.hatAlias = true;
        }
        a->spalten.push_back(std::move(s));
    } while (symbol(u","));
    if (istWort(u"INTO")) {
        // The flag is false for subqueries, later UNION parts and INSERT, where a target table
        // makes no sense.
        if (!erlaubeInto) fehler();
        weiter();
        Ziel z;
        zielLesen(z);
        a->into = std::move(z);
    }
    if (wort(u"FROM")) {
        long merk = m_fehlerNr;
        // Errors in the table list carry 3131; ON conditions and subqueries inside it switch back
        // to 3075 for themselves.
        m_fehlerNr = 3131;
        do {
            a->from.push_back(fromVerbund());
        } while (symbol(u","));
        m_fehlerNr = merk;
    }
    if (wort(u"WHERE")) a->where = oberAusdruck();
    if (istWort(u"GROUP")) {
        weiter();
        erwarteWort(u"BY");
        do {
            a->groupBy.push_back(oberAusdruck());
        } while (symbol(u","));
    }
    if (wort(u"HAVING")) a->having = oberAusdruck();
    return a;
}

// Reads one operand of a join: a subquery with an alias, a join in parentheses, or a table with
// optional path and alias.
std::unique_ptr<Quelle> Parser::fromQuelle() {
    Tiefe tiefe(*this);
    int pos = akt().pos;
    if (symbol(u"(")) {
        if (istWort(u"SELECT")) {
            auto q = std::make_unique<Quelle>();
            q->art = Quelle::Unterabfrage;
            q->pos = pos;
            // The subquery's own errors are expression errors again, not those of the surrounding
            // FROM.
            long merk = m_fehlerNr;
            m_fehlerNr = 3075;
            q->sub = select(false);
            m_fehlerNr = merk;
            erwarteSymbol(u")");
            wort(u"AS");
            // The alias is required for a subquery; AS before it is optional.
            q->alias = nameLesen();
            return q;
        }
        auto q = fromVerbund();
        erwarteSymbol(u")");
        return q;
    }
    auto q = std::make_unique<Quelle>();
    q->pos = pos;
    q->name = nameLesen();
    if (pfadLesen(q->pfad)) q->hatPfad = true;
    // Without AS a following name is the alias. LEFT and RIGHT need their own exclusion because
    // they are not reserved; otherwise "a LEFT JOIN b" would give a the alias LEFT.
    if (wort(u"AS")) q->alias = nameLesen();
    else if ((akt().art == TokArt::Name && !istSchluesselwort(akt()) && !istWort(u"LEFT") && !istWort(u"RIGHT")) ||
             akt().art == TokArt::KlammerName)
        q->alias = nameLesen();
    return q;
}

// Builds joins to the left: a JOIN b ON x JOIN c ON y has the join of a and b as its left side.
// The loop ends at the first token that starts no join.
std::unique_ptr<Quelle> Parser::fromVerbund() {
    auto links = fromQuelle();
    for (;;) {
        Quelle::Verbundart art;
        if (istWort(u"INNER") && istWort(vor(), u"JOIN")) { weiter(); art = Quelle::Inner; }
        else if (istWort(u"JOIN")) art = Quelle::Inner;
        else if (istWort(u"LEFT")) { weiter(); wort(u"OUTER"); art = Quelle::Links; }
        else if (istWort(u"RIGHT")) { weiter(); wort(u"OUTER"); art = Quelle::Rechts; }
        else return links;
        erwarteWort(u"JOIN");
        // links->pos must be read before links is moved into the new node.
        auto v = std::make_unique<Quelle>();
        v->art = Quelle::Verbund;
        v->pos = links->pos;
        v->verbund = art;
        v->links = std::move(links);
        // The right side is a single source; a join there needs parentheses.
        v->rechts = fromQuelle();
        erwarteWort(u"ON");
        long merk = m_fehlerNr;
        m_fehlerNr = 3075;
        v->bedingung = oberAusdruck();
        m_fehlerNr = merk;
        links = std::move(v);
    }
}

void Parser::pivotLesen(Abfrage& a) {
    erwarteWort(u"PIVOT");
    // the pivot expression stops before IN, which lists its values
    int merk = m_ausdruckStart;
    // Does by hand what oberAusdruck does, because the expression is read with konkat: vergleich
    // would take the IN of PIVOT x IN (1, 2) for its own operator.
    m_ausdruckStart = akt().pos;
    {
        // konkat bypasses the depth check in ausdruck, so the guard stands here.
        Tiefe t(*this);
        a.pivot = konkat();
    }
    m_ausdruckStart = merk;
    if (wort(u"IN")) {
        erwarteSymbol(u"(");
        // Set apart from the list itself to record that IN was given.
        a.hatPivotWerte = true;
        do {
            a.pivotWerte.push_back(oberAusdruck());
        } while (symbol(u","));
        erwarteSymbol(u")");
    }
}

// Reads the declarations before the actual statement; the semicolon after them is required.
void Parser::parameterLesen(Anweisung& a) {
    erwarteWort(u"PARAMETERS");
    do {
        ParameterDekl p;
        p.name = nameLesen();
        if (akt().art != TokArt::Name) fehler();
        p.typ = TypAusName(akt().text);
        // Type 0 is valid for VALUE alone; for another word it means the type is unknown.
        if (p.typ == 0 && !istWort(u"VALUE")) fehler();
        weiter();
        if (symbol(u"(")) {
            if (akt().art != TokArt::Zahl) fehler();
            // A length such as TEXT(50) is accepted and not stored.
            weiter();
            erwarteSymbol(u")");
        }
        a.parameter.push_back(p);
    } while (symbol(u","));
    erwarteSymbol(u";");
}

// Reads INSERT INTO with either VALUES or SELECT. The column list is optional; without it
// spaltenNamen stays empty. Structural errors carry 3134, errors in values or in the query 3075.
void Parser::insertLesen(Anweisung& a) {
    m_fehlerNr = 3134;
    erwarteWort(u"INSERT");
    erwarteWort(u"INTO");
    a.art = Anweisung::Insert;
    a.tabelle = nameLesen();
    if (pfadLesen(a.pfad)) a.hatPfad = true;
    if (symbol(u"(")) {
        do {
            QString n = nameLesen();
            // The table qualifier is dropped and the field name kept.
            if (symbol(u".")) n = nameLesen();  // t.field
            a.spaltenNamen.push_back(n);
        } while (symbol(u","));
        erwarteSymbol(u")");
    }
    if (wort(u"VALUES")) {
        erwarteSymbol(u"(");
        m_fehlerNr = 3075;
        do {
            a.werte.push_back(oberAusdruck());
        } while (symbol(u","));
        // Back to 3134 before the closing parenthesis, which belongs to the statement again.
        m_fehlerNr = 3134;
        erwarteSymbol(u")");
    } else if (istWort(u"SELECT")) {
        m_fehlerNr = 3075;
        a.abfrage = select(false);
    } else {
        fehler();
    }
}

// The target may be a join, so an assignment can name its table: t.f = 1 fills tabelle and feld.
// The error number alternates between 3144 for the left side and 3075 for the value.
void Parser::updateLesen(Anweisung& a) {
    m_fehlerNr = 3144;
    erwarteWort(u"UPDATE");
    a.art = Anweisung::Update;
    long merk = m_fehlerNr;
    a.quelle = fromVerbund();
    m_fehlerNr = merk;
    erwarteWort(u"SET");
    do {
        Feldzuweisung z;
        z.pos = akt().pos;
        QString n = nameLesen();
        if (symbol(u".")) { z.tabelle = n; n = nameLesen(); }
        z.feld = n;
        // The first "=" is the assignment; later ones compare: SET a = b = c stores the result of
        // b = c in a.
        erwarteSymbol(u"=");
        m_fehlerNr = 3075;
        z.wert = oberAusdruck();
        m_fehlerNr = 3144;
        a.setzen.push_back(std::move(z));
    } while (symbol(u","));
    m_fehlerNr = 3075;
    if (wort(u"WHERE")) a.where = oberAusdruck();
}

void Parser::deleteLesen(Anweisung& a) {
    m_fehlerNr = 3075;
    erwarteWort(u"DELETE");
    a.art = Anweisung::Delete;
    if (symbol(u"*")) {
    } else if (!istWort(u"FROM")) {
        // DELETE t.* FROM ... / DELETE t FROM ...
        nameLesen();
        if (symbol(u".")) erwarteSymbol(u"*");
    }
    erwarteWort(u"FROM");
    // As in a SELECT, the table part reports 3131 and the condition after it 3075.
    m_fehlerNr = 3131;
    a.quelle = fromVerbund();
    m_fehlerNr = 3075;
    if (wort(u"WHERE")) a.where = oberAusdruck();
}

// Reads the field list of CREATE TABLE; errors carry 3290. A field is a name, a type, an optional
// size and an optional NOT NULL.
void Parser::createLesen(Anweisung& a) {
    m_fehlerNr = 3290;
    erwarteWort(u"CREATE");
    erwarteWort(u"TABLE");
    a.art = Anweisung::ErstelleTabelle;
    a.tabelle = nameLesen();
    erwarteSymbol(u"(");
    do {
        Felddefinition f;
        f.name = nameLesen();
        if (akt().art != TokArt::Name) fehler();
        f.typ = TypAusName(akt().text);
        // VALUE is refused too, since it has no type of its own for a column.
        if (f.typ == 0) fehler();
        // COUNTER and LONG both map to dbLong, so the difference has to be taken from the word,
        // before weiter() leaves it.
        f.zaehler = istWort(u"COUNTER") || istWort(u"AUTOINCREMENT");
        // Text without a size gets 255; a size in parentheses overrides it below.
        if (f.typ == dbText) f.groesse = 255;
        weiter();
        if (symbol(u"(")) {
            if (akt().art != TokArt::Zahl) fehler();
            bool ok = false;
            int g = akt().text.toInt(&ok);
            if (!ok || g < 1 || g > 255) fehler();
            // The range 1 to 255 is checked whatever the type, but the size is kept just for text
            // and binary fields.
            if (f.typ == dbText || f.typ == dbBinary) f.groesse = g;
            weiter();
            erwarteSymbol(u")");
        }
        if (istWort(u"NOT")) {
            weiter();
            erwarteWort(u"NULL");
            f.pflicht = true;
        }
        a.felder.push_back(f);
    } while (symbol(u","));
    erwarteSymbol(u")");
}

// Reads one whole statement, with PARAMETERS possible before any kind. The first word picks the
// branch; an unknown one raises 3129.
Anweisung Parser::anweisung() {
    Anweisung a;
    if (istWort(u"PARAMETERS")) parameterLesen(a);
    if (istWort(u"SELECT")) {
        a.art = Anweisung::Select;
        a.abfrage = select(true);
        // PIVOT needs a TRANSFORM in front.
        if (istWort(u"PIVOT")) fehler();
    } else if (istWort(u"TRANSFORM")) {
        weiter();
        a.art = Anweisung::Select;
        auto wert = oberAusdruck();
        QString alias;
        if (wort(u"AS")) alias = nameLesen();
        if (!istWort(u"SELECT")) fehler();
        // selectKern instead of select, so a crosstab cannot contain a UNION or INTO.
        a.abfrage = selectKern(false);
        auto& q = *a.abfrage;
        if (istWort(u"ORDER")) {
            weiter();
            erwarteWort(u"BY");
            sortierungLesen(q.orderBy);
        }
        pivotLesen(q);
        // ORDER BY may stand before or after PIVOT, but not in both places: a second one stays
        // unread and ends in 3142 below.
        if (istWort(u"ORDER") && q.orderBy.empty()) {
            weiter();
            erwarteWort(u"BY");
            sortierungLesen(q.orderBy);
        }
        q.transformWert = std::move(wert);
        q.transformAlias = alias;
    } else if (istWort(u"INSERT")) {
        insertLesen(a);
    } else if (istWort(u"UPDATE")) {
        updateLesen(a);
    } else if (istWort(u"DELETE")) {
        deleteLesen(a);
    } else if (istWort(u"CREATE")) {
        createLesen(a);
    } else if (istWort(u"DROP")) {
        weiter();
        m_fehlerNr = 3295;
        erwarteWort(u"TABLE");
        a.art = Anweisung::LoescheTabelle;
        a.tabelle = nameLesen();
    } else {
        Fehler(3129, {});
    }
    // One closing semicolon is allowed; anything after it, even a second statement, raises 3142.
    symbol(u";");
    if (!ende()) Fehler(3142, {});
    return a;
}

// Empty text is caught first, as there is no token to quote. The expression must use up the whole
// text: "a b" fails at b.
AusdruckP Parser::nurAusdruck() {
    if (ende()) Fehler(3075, {});
    auto a = oberAusdruck();
    if (!ende()) fehler();
    return a;
}

// Takes the list as it stands after ORDER BY, without those words: "a DESC, b".
std::vector<Sortierung> Parser::nurSortierung() {
    std::vector<Sortierung> s;
    if (ende()) Fehler(3075, {});
    sortierungLesen(s);
    if (!ende()) fehler();
    return s;
}

}  // namespace

// The temporary Parser lives until the end of the full expression, and so does its reference to
// text.
Anweisung AnweisungParsen(const QString& text) { return Parser(text).anweisung(); }
AusdruckP AusdruckParsen(const QString& text) { return Parser(text).nurAusdruck(); }
std::vector<Sortierung> SortierungParsen(const QString& text) { return Parser(text).nurSortierung(); }

}  // namespace dao::jet
