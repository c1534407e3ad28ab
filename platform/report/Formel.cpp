/*
 * Compiles report formulas into a flat node tree and evaluates that tree against the values of a
 * context. Namensmenge gives each name, regardless of case, a small number, so nodes carry ids
 * instead of strings. Formel::kompilieren runs Formelparser, which appends nodes, argument lists
 * and number masks to the Formel; the formula is const from then on. auswerten and auswertenRoh
 * walk it from the root with a fresh Formelauswerter, and ids must be looked up in the Namensmenge
 * used for compiling. Both halves report errors by exceptions of their own, which the public
 * methods turn into German messages.
 */
#include "platform/report/Formel.h"

#include <cstring>

#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"

namespace report {

namespace {

// Folds one UTF-16 unit. For ASCII the unsigned subtraction wraps below 'A', so a single
// comparison finds the capitals. Surrogates have no folding of their own, so letters outside the
// BMP stay case-sensitive.
inline char16_t falten(char16_t c) {
    if (c < 128) return char16_t(c + (unsigned(c - u'A') < 26u ? 32 : 0));
    return QChar(c).toCaseFolded().unicode();
}

QString zitiert(const QString& s) { return QStringLiteral("\"") + s + QStringLiteral("\""); }

}  // namespace

// Four UTF-16 units at a time; ASCII letters fold by setting bit 5, which
// only lets a few non-letters share a hash, never an equality.
size_t NamenHash::operator()(QStringView s) const noexcept {
    // Must give the same number for any two units that falten treats as equal, or a name would be
    // missed when spelled in another case.
    auto einzeln = [](char16_t c) -> uint64_t { return c < 128 ? (c | 0x20u) : falten(c); };
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    uint64_t h = 0x243F6A8885A308D3ull ^ uint64_t(n);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // True as soon as one of the four units is 128 or above; then setting bit 5 is not enough
        // and each unit is folded singly.
        if (w & 0xFF80FF80FF80FF80ull) {
            w = 0;
            // Unit k lands where memcpy puts it on a little-endian machine. Both branches need the
            // same layout because the Kelvin sign folds to the ASCII letter k, so equal names can
            // take different branches.
            for (int k = 0; k < 4; ++k) w |= einzeln(p[i + k]) << (16 * k);
        } else {
            w |= 0x0020002000200020ull;
        }
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    }
    // The last zero to three units. The length went into the start value, so a short rest cannot
    // be mistaken for one padded with zero units.
    uint64_t rest = 0;
    for (int k = 0; i + k < n; ++k) rest |= einzeln(p[i + k]) << (16 * k);
    h = (h ^ rest) * 0x9E3779B97F4A7C15ull;
    // Brings the high half down, because the table picks a slot from the low bits only.
    return size_t(h ^ (h >> 32));
}

bool NamenGleich::operator()(QStringView a, QStringView b) const noexcept {
    // Folding works unit by unit and never changes the length, so names of different length cannot
    // be equal.
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && falten(a[i].unicode()) != falten(b[i].unicode())) return false;
    return true;
}

// Returns the id of the name, adding it when new. Ids count up from 0 and index both m_namen and
// m_hashes. The first spelling stays: after "Ort", "ORT" returns the same id and is still stored
// as "Ort".
int Namensmenge::eintragen(QStringView name) {
    const int vorhanden = id(name);
    if (vorhanden >= 0) return vorhanden;
    const int neu = int(m_namen.size());
    m_namen.push_back(name.toString());
    m_hashes.push_back(NamenHash()(name));
    // Keeps the table at most half full, so that probing always meets a free slot and ends. Eight
    // names fit in 16 slots; the ninth makes 18 > 16 and doubles the table to 32.
    if (m_namen.size() * 2 > m_plaetze.size()) {
        m_plaetze.assign(std::max<size_t>(16, m_plaetze.size() * 2), -1);
        // A new size changes the mask and with it each slot, so the ids are placed again from
        // their stored hashes, the new one included.
        for (int i = 0; i <= neu; ++i) einordnen(i);
    } else {
        einordnen(neu);
    }
    return neu;
}

// Linear probing from the hash's own slot. The mask works as a modulo only because the table size
// is a power of two. Duplicates are not checked here; eintragen has done that.
void Namensmenge::einordnen(int id) {
    const size_t maske = m_plaetze.size() - 1;
    size_t i = m_hashes[size_t(id)] & maske;
    while (m_plaetze[i] >= 0) i = (i + 1) & maske;
    m_plaetze[i] = id;
}

int Namensmenge::id(QStringView name) const {
    if (m_plaetze.empty()) return -1;
    const size_t h = NamenHash()(name);
    const size_t maske = m_plaetze.size() - 1;
    for (size_t i = h & maske;; i = (i + 1) & maske) {
        const int p = m_plaetze[i];
        // A free slot ends the search: einordnen would have put the name here at the latest.
        if (p < 0) return -1;
        // Comparing the stored hash first spares the text comparison for nearly all foreign
        // entries on the probe path.
        if (m_hashes[size_t(p)] == h && NamenGleich()(m_namen[size_t(p)], name)) return p;
    }
}

// ---------------------------------------------------------------- parser

namespace {

// One callable function with the smallest and largest number of arguments that the parser accepts.
struct Funktionsbeschreibung {
    const char16_t* name;
    Formel::Fn fn;
    int min, max;
};

// "Länge" and "Laenge" are two spellings of one function. Datum takes one or three arguments,
// which a range cannot express, so two pass the parser and are refused during evaluation.
const Funktionsbeschreibung funktionen[] = {
    {u"Wenn", Formel::Fn::Wenn, 2, 3},     {u"Format", Formel::Fn::Format, 2, 2},
    {u"Datum", Formel::Fn::Datum, 1, 3},   {u"Text", Formel::Fn::Text, 1, 2},
    {u"Zahl", Formel::Fn::Zahl, 1, 1},     {u"Links", Formel::Fn::Links, 2, 2},
    {u"Rechts", Formel::Fn::Rechts, 2, 2}, {u"Teil", Formel::Fn::Teil, 2, 3},
    {u"Länge", Formel::Fn::Laenge, 1, 1},  {u"Laenge", Formel::Fn::Laenge, 1, 1},
    {u"Trim", Formel::Fn::Trim, 1, 1},     {u"Runden", Formel::Fn::Runden, 1, 2},
    {u"Abs", Formel::Fn::Abs, 1, 1},       {u"Leer", Formel::Fn::Leer, 1, 1},
    {u"Seite", Formel::Fn::Seite, 0, 0},
};

// Thrown by Formelparser and caught in Formel::kompilieren, so it does not leave this file.
struct Kompilierfehler {
    QString text;
};

enum class T : uint8_t { Ende, Zahl, Text, Name, Wahr, Falsch, Und, Oder, Nicht, Op, Auf, Zu, Komma };

struct Token {
    T art = T::Ende;
    QString text;  // name, literal text or operator
    // Zero-based index of the token's first character; fehler adds 1 for the user.
    int stelle = 0;
    // Set for "[...]". Such a name is never taken as a function or a keyword, so a field may be
    // called [Format] or [Und].
    bool klammerName = false;
};

bool nameAnfang(QChar c) { return c.isLetter() || c == u'_' || c == u'@'; }
// A point or digit may continue a name but not start one, so "Kunde.Ort" is one name while "2a"
// splits into a number and a name.
bool nameZeichen(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'.'; }

}  // namespace

// Recursive descent with one token of lookahead. Each grammar method expects m_t on its first
// token, leaves it on the first token after its part and returns the index of the node built. From
// weakest to strongest binding: Oder, Und, Nicht, comparison, &, + and -, * and /, sign. Children
// are stored before their parent.
class Formelparser {
public:
    Formelparser(const QString& text, Namensmenge& namen, Formel& f) : m_s(text), m_namen(namen), m_f(f) {}

    void parsen() {
        weiter();
        m_f.m_wurzel = ausdruck();
        // The whole text must be used up: "1 2" parses the 1 and then fails on the 2 at position
        // 3.
        if (m_t.art != T::Ende) fehler(QStringLiteral("Unerwartetes ") + beschreibung(m_t));
    }

private:
    // Only a reference, so the text must outlive the parser.
    const QString& m_s;
    Namensmenge& m_namen;
    Formel& m_f;
    qsizetype m_pos = 0;
    Token m_t;
    int m_tiefe = 0;
    std::vector<int> m_hoehe;  // per node: the depth of its subtree

    // Reports the position of the current token. A caller that means an earlier place sets
    // m_t.stelle first.
    [[noreturn]] void fehler(const QString& text) {
        throw Kompilierfehler{text + QStringLiteral(" an Stelle ") + QString::number(m_t.stelle + 1)};
    }

    static QString beschreibung(const Token& t) {
        switch (t.art) {
        case T::Ende: return QStringLiteral("Ende der Formel");
        case T::Text: return QStringLiteral("Text ") + zitiert(t.text);
        default: return QStringLiteral("Zeichen ") + zitiert(t.text);
        }
    }

    // Reads the next token into m_t. At the end of the text it leaves the kind at Ende, however
    // often it is called.
    void weiter() {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace()) ++m_pos;
        m_t = Token();
        m_t.stelle = int(m_pos);
        if (m_pos >= m_s.size()) return;
        const QChar c = m_s[m_pos];
        // isDigit also accepts digits of other scripts, hence the extra ASCII test.
        if (c.isDigit() && c.unicode() < 128) {
            const qsizetype a = m_pos;
            while (m_pos < m_s.size() && m_s[m_pos].unicode() < 128 && m_s[m_pos].isDigit()) ++m_pos;
            // The point belongs to the number only when a digit follows. The decimal sign is a
            // point because the comma separates arguments: "Runden(1.5, 0)" has two of them.
            if (m_pos + 1 < m_s.size() && m_s[m_pos] == u'.' && m_s[m_pos + 1].isDigit()) {
                ++m_pos;
                while (m_pos < m_s.size() && m_s[m_pos].unicode() < 128 && m_s[m_pos].isDigit()) ++m_pos;
            }
            m_t.art = T::Zahl;
            m_t.text = m_s.mid(a, m_pos - a);
            return;
        }
        if (c == u'"') {
            ++m_pos;
            QString t;
            for (;;) {
                // m_t.stelle still holds the start of the token, so the message points at the
                // opening quote, not at the end of the formula.
                if (m_pos >= m_s.size()) fehler(QStringLiteral("Text ohne schließendes Anführungszeichen"));
                if (m_s[m_pos] == u'"') {
                    // A doubled quote stands for one quote within the text: "a""b" reads as a"b,
                    // while "" alone is the empty text.
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'"') { t += u'"'; m_pos += 2; continue; }
                    ++m_pos;
                    break;
                }
                t += m_s[m_pos++];
            }
            m_t.art = T::Text;
            m_t.text = t;
            return;
        }
        if (c == u'[') {
            // Everything up to the next "]" is the name, including blanks and operators; a "]"
            // itself cannot be part of it.
            const qsizetype zu = m_s.indexOf(u']', m_pos + 1);
            if (zu < 0) fehler(QStringLiteral("Name ohne schließende Klammer \"]\""));
            m_t.art = T::Name;
            m_t.text = m_s.mid(m_pos + 1, zu - m_pos - 1);
            m_t.klammerName = true;
            m_pos = zu + 1;
            // Trimming serves this check only. The name keeps its blanks, so [ Ort ] and [Ort] are
            // two names.
            if (m_t.text.trimmed().isEmpty()) fehler(QStringLiteral("Leerer Name in eckigen Klammern"));
            return;
        }
        if (nameAnfang(c)) {
            const qsizetype a = m_pos;
            while (m_pos < m_s.size() && nameZeichen(m_s[m_pos])) ++m_pos;
            m_t.text = m_s.mid(a, m_pos - a);
            m_t.art = T::Name;
            static const std::pair<const char*, T> worte[] = {
                {"Wahr", T::Wahr}, {"Falsch", T::Falsch}, {"Und", T::Und}, {"Oder", T::Oder}, {"Nicht", T::Nicht}};
            // Keywords match in any case, and only as whole words: "Undine" remains a name.
            for (const auto& [w, art] : worte)
                if (m_t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) m_t.art = art;
            return;
        }
        ++m_pos;
        m_t.text = QString(c);
        switch (c.unicode()) {
        case u'(': m_t.art = T::Auf; return;
        case u')': m_t.art = T::Zu; return;
        case u',': m_t.art = T::Komma; return;
        case u'+': case u'-': case u'*': case u'/': case u'&': case u'=':
            m_t.art = T::Op;
            return;
        case u'<':
            m_t.art = T::Op;
            // Takes the longer operator when its second character follows at once; "< =" with a
            // blank gives two operators and fails later.
            if (m_pos < m_s.size() && (m_s[m_pos] == u'>' || m_s[m_pos] == u'=')) m_t.text += m_s[m_pos++];
            return;
        case u'>':
            m_t.art = T::Op;
            if (m_pos < m_s.size() && m_s[m_pos] == u'=') m_t.text += m_s[m_pos++];
            return;
        default: break;
        }
        fehler(QStringLiteral("Unerwartetes Zeichen ") + zitiert(m_t.text));
    }

    bool istOp(const char* op) const { return m_t.art == T::Op && m_t.text == QLatin1String(op); }

    // Long chains ("a + b + c ...") nest without brackets; the evaluation
    // recurses along them, so their depth is bounded too.
    int knoten(Formel::Knoten k) {
        // Works out the height of the new subtree: a leaf has 1, any other node one more than its
        // highest child. In "a + b + c" the first sum gets 2 and the second 3.
        int h = 0;
        auto kind = [&](int i) { if (i >= 0) h = std::max(h, m_hoehe[size_t(i)]); };
        if (k.op == Formel::Op::Funktion) {
            // For a function k.a points into m_argumente, not at a node, so the arguments must
            // already be entered there when knoten is called.
            for (int i = 0; i < k.anzahl; ++i) kind(m_f.m_argumente[size_t(k.a + i)]);
        } else if (k.op != Formel::Op::Konstante && k.op != Formel::Op::Name) {
            kind(k.a);
            kind(k.b);
        }
        if (++h > MaxBaumtiefe)
            fehler(QStringLiteral("Die Formel ist tiefer als ") + QString::number(MaxBaumtiefe) +
                   QStringLiteral(" Stufen verschachtelt"));
        // Pushed together with the node, because m_hoehe and m_knoten share their index.
        m_hoehe.push_back(h);
        m_f.m_knoten.push_back(std::move(k));
        return int(m_f.m_knoten.size()) - 1;
    }
    // Operators with one operand pass -1 as b, which the height calculation skips.
    int zweistellig(Formel::Op op, int a, int b) {
        Formel::Knoten k;
        k.op = op;
        k.a = a;
        k.b = b;
        return knoten(std::move(k));
    }

    // Counts the nesting of the parser's own calls for as long as it lives. The tree height cannot
    // replace it, since brackets leave no node and "((((" would otherwise recurse without limit. A
    // bracket counts twice, once in einfach and once in ausdruck.
    struct Tiefe {
        Formelparser& p;
        explicit Tiefe(Formelparser& pp) : p(pp) {
            // When this throws, the destructor does not run and the count stays raised; that has
            // no effect, as the error ends the parse.
            if (++p.m_tiefe > MaxVerschachtelung)
                p.fehler(QStringLiteral("Die Formel ist tiefer als ") + QString::number(MaxVerschachtelung) +
                         QStringLiteral(" Stufen verschachtelt"));
        }
        ~Tiefe() { --p.m_tiefe; }
    };

    int ausdruck() {
        Tiefe t(*this);
        int a = undAusdruck();
        // Looping instead of recursing groups chains from the left; the same pattern makes "10 - 3
        // - 2" in summe give 5, not 9.
        while (m_t.art == T::Oder) { weiter(); a = zweistellig(Formel::Op::Oder, a, undAusdruck()); }
        return a;
    }
    int undAusdruck() {
        int a = nichtAusdruck();
        while (m_t.art == T::Und) { weiter(); a = zweistellig(Formel::Op::Und, a, nichtAusdruck()); }
        return a;
    }
    // Binds weaker than a comparison: "Nicht a = b" means Nicht (a = b).
    int nichtAusdruck() {
        if (m_t.art == T::Nicht) {
            Tiefe t(*this);
            weiter();
            return zweistellig(Formel::Op::Nicht, nichtAusdruck(), -1);
        }
        return vergleich();
    }
    // Comparisons may be chained and group from the left: "1 < 2 = Wahr" compares the truth value
    // of 1 < 2 with Wahr. "3 > 2 > 1" compiles but fails in evaluation, where a truth value meets
    // a number.
    int vergleich() {
        int a = verkettung();
        static const std::pair<const char*, Formel::Op> ops[] = {
            {"=", Formel::Op::Gleich},         {"<>", Formel::Op::Ungleich},        {"<", Formel::Op::Kleiner},
            {">", Formel::Op::Groesser},       {"<=", Formel::Op::KleinerGleich}, {">=", Formel::Op::GroesserGleich}};
        for (;;) {
            bool gefunden = false;
            for (const auto& [s, op] : ops)
                if (istOp(s)) {
                    weiter();
                    a = zweistellig(op, a, verkettung());
                    gefunden = true;
                    break;
                }
            if (!gefunden) return a;
        }
    }
    // Binds weaker than "+", so "Nr. " & 1 + 2 adds first and then joins the text with 3.
    int verkettung() {
        int a = summe();
        while (istOp("&")) { weiter(); a = zweistellig(Formel::Op::Verketten, a, summe()); }
        return a;
    }
    int summe() {
        int a = produkt();
        for (;;) {
            if (istOp("+")) { weiter(); a = zweistellig(Formel::Op::Plus, a, produkt()); }
            else if (istOp("-")) { weiter(); a = zweistellig(Formel::Op::Minus, a, produkt()); }
            else return a;
        }
    }
    int produkt() {
        int a = vorzeichen();
        for (;;) {
            if (istOp("*")) { weiter(); a = zweistellig(Formel::Op::Mal, a, vorzeichen()); }
            else if (istOp("/")) { weiter(); a = zweistellig(Formel::Op::Durch, a, vorzeichen()); }
            else return a;
        }
    }
    int vorzeichen() {
        if (istOp("-") || istOp("+")) {
            // Signs such as "---1" recurse without any bracket, so they need the depth count too.
            Tiefe t(*this);
            const bool minus = istOp("-");
            weiter();
            const int a = vorzeichen();
            // A plus sign leaves no node; its operand is returned as it is.
            return minus ? zweistellig(Formel::Op::Neg, a, -1) : a;
        }
        return einfach();
    }
    int einfach() {
        // Stays at its default op for numbers, texts and truth values, which makes it a constant
        // node.
        Formel::Knoten k;
        switch (m_t.art) {
        case T::Zahl: {
            vb::Currency z;
            QString f;
            if (!ZahlAusText(m_t.text, z, f)) fehler(f);
            k.konstante = Wert::zahl(z);
            weiter();
            return knoten(std::move(k));
        }
        case T::Text:
            if (m_t.text.size() > MaxTextlaenge) fehler(QStringLiteral("Text zu lang"));
            k.konstante = Wert::text(m_t.text);
            weiter();
            return knoten(std::move(k));
        case T::Wahr:
        case T::Falsch:
            k.konstante = Wert::wahrheit(m_t.art == T::Wahr);
            weiter();
            return knoten(std::move(k));
        case T::Auf: {
            Tiefe t(*this);
            weiter();
            const int a = ausdruck();
            if (m_t.art != T::Zu) fehler(QStringLiteral("\")\" fehlt vor ") + beschreibung(m_t));
            weiter();
            // The inner node stands for the bracket, as the order is already fixed by the tree.
            return a;
        }
        case T::Name: {
            // A copy, because weiter overwrites m_t while the name is still needed.
            const Token name = m_t;
            weiter();
            // Only an opening bracket makes a call: "Seite()" is the function, "Seite" alone an
            // ordinary name.
            if (m_t.art == T::Auf && !name.klammerName) return aufruf(name);
            k.op = Formel::Op::Name;
            // Entered at once, so names read before a later syntax error stay in the Namensmenge.
            k.id = m_namen.eintragen(name.text);
            bool neu = true;
            // m_ids lists each id once, in the order of first use, however often the formula names
            // it.
            for (int i : m_f.m_ids) neu &= i != k.id;
            if (neu) m_f.m_ids.push_back(k.id);
            return knoten(std::move(k));
        }
        default: break;
        }
        fehler(QStringLiteral("Unerwartetes ") + beschreibung(m_t));
    }
    int aufruf(const Token& name) {
        const Funktionsbeschreibung* fb = nullptr;
        for (const auto& f : funktionen)
            if (name.text.compare(QStringView(f.name), Qt::CaseInsensitive) == 0) fb = &f;
        if (!fb) {
            // m_t is already on the bracket; the message should point at the function's name.
            m_t.stelle = name.stelle;
            fehler(QStringLiteral("Unbekannte Funktion ") + zitiert(name.text));
        }
        Tiefe t(*this);
        weiter();  // "("
        std::vector<int> args;
        if (m_t.art != T::Zu) {
            for (;;) {
                // After a comma another argument is required, so "Trim(a,)" fails on the closing
                // bracket.
                args.push_back(ausdruck());
                if (m_t.art == T::Komma) { weiter(); continue; }
                break;
            }
        }
        if (m_t.art != T::Zu) fehler(QStringLiteral("\")\" fehlt vor ") + beschreibung(m_t));
        if (int(args.size()) < fb->min || int(args.size()) > fb->max) {
            const QString n = QString::fromUtf16(fb->name);
            const QString anzahl = fb->min == fb->max ? QString::number(fb->min)
                                                      : QString::number(fb->min) + QStringLiteral(" bis ") + QString::number(fb->max);
            m_t.stelle = name.stelle;
            fehler(QStringLiteral("Die Funktion ") + n + QStringLiteral(" erwartet ") + anzahl +
                   (fb->max == 1 && fb->min == 1 ? QStringLiteral(" Argument") : QStringLiteral(" Argumente")));
        }
        weiter();
        Formel::Knoten k;
        k.op = Formel::Op::Funktion;
        k.fn = fb->fn;
        k.anzahl = uint8_t(args.size());
        // Taken only after the arguments are parsed, since nested calls append theirs meanwhile.
        // In "Wenn(a, Trim(b))" Trim takes entry 0, and Wenn then starts at 1 with entries 1 and 2
        // next to each other.
        k.a = int(m_f.m_argumente.size());
        if ((fb->fn == Formel::Fn::Format || fb->fn == Formel::Fn::Text) && args.size() == 2) {
            const Formel::Knoten& m = m_f.m_knoten[size_t(args[1])];
            // A constant mask that Zahlmaske can read is prepared once here. Any other mask leaves
            // k.maske unset and goes through vb::Format at each evaluation.
            if (m.op == Formel::Op::Konstante && m.konstante.typ() == Wert::Typ::Text)
                if (auto z = Zahlmaske::lesen(m.konstante.textWert())) {
                    k.maske = int(m_f.m_masken.size());
                    m_f.m_masken.push_back(*z);
                }
        }
        m_f.m_argumente.insert(m_f.m_argumente.end(), args.begin(), args.end());
        return knoten(std::move(k));
    }
};

QStringList Formel::funktionen() {
    QStringList r;
    // The qualified name is needed because the method hides the table of the same name.
    for (const Funktionsbeschreibung& f : ::report::funktionen)
        if (f.name != std::u16string_view(u"Laenge")) r << QString::fromUtf16(f.name);
    return r;
}

// Returns nullptr with fehler set when the formula is too long or wrong; on success fehler is left
// as it was.
std::shared_ptr<const Formel> Formel::kompilieren(const QString& text, Namensmenge& namen, QString& fehler) {
    if (text.size() > MaxFormellaenge) {
        fehler = QStringLiteral("Die Formel ist länger als ") + QString::number(MaxFormellaenge) + QStringLiteral(" Zeichen");
        return nullptr;
    }
    auto f = std::make_shared<Formel>();
    f->m_text = text;
    // Handled ahead of the parser, which would reject a blank text with "Unerwartetes Ende der
    // Formel".
    if (text.trimmed().isEmpty()) {
        Knoten k;  // an empty formula is the empty value
        f->m_knoten.push_back(k);
        f->m_wurzel = 0;
        f->m_leer = true;
        return f;
    }
    try {
        Formelparser p(text, namen, *f);
        p.parsen();
    } catch (const Kompilierfehler& e) {
        fehler = e.text + QStringLiteral(" in der Formel ") + zitiert(text.left(200));
        return nullptr;
    }
    return f;
}

// ------------------------------------------------------------- evaluation

namespace {
// Carries a failed evaluation up through the recursion to auswerten or auswertenRoh, which add the
// formula's text.
struct Auswertfehler {
    QString text;
};
[[noreturn]] void scheitern(QString t) { throw Auswertfehler{std::move(t)}; }

QString typen(const Wert& a, const Wert& b, const char* op) {
    return QStringLiteral("Typen unverträglich: ") + QLatin1String(TypName(a.typ())) + QStringLiteral(" und ") +
           QLatin1String(TypName(b.typ())) + QStringLiteral(" bei ") + zitiert(QString::fromUtf8(op));
}
}  // namespace

// Serves a single evaluation, since m_schritte is not reset. The recursion goes no deeper than the
// height that the parser allowed.
class Formelauswerter {
public:
    Formelauswerter(const Formel& f, const Auswertungskontext& k) : m_f(f), m_k(k) {}

    Wert wert(int n) {
        if (++m_schritte > MaxRechenschritte) scheitern(QStringLiteral("Zu viele Rechenschritte"));
        const Formel::Knoten& k = m_f.m_knoten[size_t(n)];
        switch (k.op) {
        case Formel::Op::Konstante: return k.konstante;
        case Formel::Op::Name: return name(k.id);
        case Formel::Op::Neg: {
            Wert a = wert(k.a);
            // An empty value negates to the number 0, in line with arithmetik, where empty counts
            // as 0.
            if (a.typ() == Wert::Typ::Leer) return Wert::zahl({});
            if (a.typ() != Wert::Typ::Zahl) scheitern(QStringLiteral("Typen unverträglich: ") + QLatin1String(TypName(a.typ())) + QStringLiteral(" bei \"-\""));
            return Wert::zahl(rechnen([&] { return -a.zahlWert(); }));
        }
        case Formel::Op::Nicht: return Wert::wahrheit(!wahr(wert(k.a), "Nicht"));
        // The right side is evaluated only when the left is true. With a empty, "Nicht Leer(a) Und
        // 10 / a > 1" gives Falsch and never reaches the division by zero.
        case Formel::Op::Und: return Wert::wahrheit(wahr(wert(k.a), "Und") && wahr(wert(k.b), "Und"));
        case Formel::Op::Oder: return Wert::wahrheit(wahr(wert(k.a), "Oder") || wahr(wert(k.b), "Oder"));
        case Formel::Op::Plus:
        case Formel::Op::Minus:
        case Formel::Op::Mal:
        case Formel::Op::Durch: return arithmetik(k.op, wert(k.a), wert(k.b));
        case Formel::Op::Verketten: {
            QString t = wert(k.a).anzeige();
            t += wert(k.b).anzeige();
            return Wert::text(begrenzt(std::move(t)));
        }
        case Formel::Op::Gleich:
        case Formel::Op::Ungleich:
        case Formel::Op::Kleiner:
        case Formel::Op::Groesser:
        case Formel::Op::KleinerGleich:
        case Formel::Op::GroesserGleich: return vergleich(k.op, wert(k.a), wert(k.b));
        case Formel::Op::Funktion: return funktion(k);
        }
        return {};
    }

private:
    const Formel& m_f;
    const Auswertungskontext& m_k;
    int m_schritte = 0;

    Wert name(int id) {
        // Without a source each name counts as unknown.
        const Wert* w = m_k.quelle ? m_k.quelle->wert(id) : nullptr;
        if (w) return *w;
        if (!m_k.unbekannteLeer) {
            // The id itself is shown when the context brings no Namensmenge or one that does not
            // reach that far.
            const QString n = m_k.namen && id < m_k.namen->anzahl() ? m_k.namen->name(id) : QString::number(id);
            scheitern(QStringLiteral("Unbekannter Name ") + zitiert(n));
        }
        // Records the id once per evaluated use, so the list can hold duplicates.
        if (m_k.unbekannte) m_k.unbekannte->push_back(id);
        return {};
    }

    // Fails rather than cutting the text, so a report does not show a shortened value unnoticed.
    static QString begrenzt(QString t) {
        if (t.size() > MaxTextlaenge)
            scheitern(QStringLiteral("Der Text wird länger als ") + QString::number(MaxTextlaenge) + QStringLiteral(" Zeichen"));
        return t;
    }

    // Turns a vb::Fehler raised by the Currency operators into an Auswertfehler, the only kind
    // that auswerten catches.
    template <class F>
    static vb::Currency rechnen(F&& f) {
        try {
            return f();
        } catch (const vb::Fehler& e) {
            scheitern(e.Beschreibung());
        }
    }

    // Empty counts as false. Numbers and texts are not converted, so "Wenn(1, ...)" fails.
    static bool wahr(const Wert& w, const char* op) {
        if (w.typ() == Wert::Typ::Wahrheit) return w.wahrWert();
        if (w.typ() == Wert::Typ::Leer) return false;
        scheitern(QStringLiteral("Typen unverträglich: ") + QLatin1String(TypName(w.typ())) + QStringLiteral(" bei ") +
                  zitiert(QString::fromUtf8(op)));
    }

    // Empty counts as 0, but a text is refused even when it holds digits; the formula has to
    // convert it with Zahl first.
    static vb::Currency zahl(const Wert& w, const char* wofuer) {
        if (w.typ() == Wert::Typ::Zahl) return w.zahlWert();
        if (w.typ() == Wert::Typ::Leer) return {};
        scheitern(QStringLiteral("Typen unverträglich: ") + QLatin1String(TypName(w.typ())) + QStringLiteral(" statt Zahl bei ") +
                  zitiert(QString::fromUtf8(wofuer)));
    }

    static vb::Currency geteilt(vb::Currency a, vb::Currency b) {
        if (b.roh() == 0) scheitern(QStringLiteral("Division durch Null"));
        // Scaling the numerator first keeps the decimals of the quotient. The product can exceed
        // 64 bits, hence __int128.
        const __int128 n = __int128(a.roh()) * vb::Currency::Skala;
        __int128 q = n / b.roh(), r = n % b.roh();
        const __int128 d = b.roh() < 0 ? -__int128(b.roh()) : __int128(b.roh());
        if (r < 0) r = -r;
        // Rounds to the nearest raw unit, ties to the even one: 5 / 2 stays at 2, 7 / 2 goes from
        // 3 to 4. The sign comes from the operands because q may be 0, as in -2 / 3, which becomes
        // -1.
        if (r * 2 > d || (r * 2 == d && q % 2 != 0)) q += ((n < 0) != (b.roh() < 0)) ? -1 : 1;
        if (q > INT64_MAX || q < INT64_MIN) scheitern(QStringLiteral("Überlauf"));
        return vb::Currency::ausRoh(int64_t(q));
    }

    static double tage(vb::Currency z) { return z.toDouble(); }

    Wert arithmetik(Formel::Op op, const Wert& a, const Wert& b) {
        const char* zeichen = op == Formel::Op::Plus ? "+" : op == Formel::Op::Minus ? "-" : op == Formel::Op::Mal ? "*" : "/";
        using Typ = Wert::Typ;
        // Empty passes as a number on either side, so empty + empty is 0 and a date plus empty is
        // the same date.
        const bool zahlA = a.typ() == Typ::Zahl || a.typ() == Typ::Leer;
        const bool zahlB = b.typ() == Typ::Zahl || b.typ() == Typ::Leer;
        if (zahlA && zahlB) {
            const vb::Currency x = zahl(a, zeichen), y = zahl(b, zeichen);
            switch (op) {
            case Formel::Op::Plus: return Wert::zahl(rechnen([&] { return x + y; }));
            case Formel::Op::Minus: return Wert::zahl(rechnen([&] { return x - y; }));
            case Formel::Op::Mal: return Wert::zahl(rechnen([&] { return x * y; }));
            default: return Wert::zahl(geteilt(x, y));
            }
        }
        // Dates: date ± days, date - date in days.
        if (a.typ() == Typ::Datum && zahlB && (op == Formel::Op::Plus || op == Formel::Op::Minus)) {
            const double d = a.datumWert() + (op == Formel::Op::Plus ? 1 : -1) * tage(zahl(b, zeichen));
            if (!vb::DatumImBereich(d)) scheitern(QStringLiteral("Überlauf"));
            return Wert::datum(d);
        }
        // Swaps the operands so that the branch above handles "3 + date" as well. A number minus a
        // date has no meaning and ends in the type error.
        if (zahlA && b.typ() == Typ::Datum && op == Formel::Op::Plus) return arithmetik(op, b, a);
        if (a.typ() == Typ::Datum && b.typ() == Typ::Datum && op == Formel::Op::Minus) {
            vb::Currency z;
            QString f;
            // Goes through a text with six decimals, so that ZahlAusText makes the Currency and
            // reports a value it cannot take: 2.25 days become "2.250000".
            if (!ZahlAusText(QString::number(a.datumWert() - b.datumWert(), 'f', 6), z, f)) scheitern(f);
            return Wert::zahl(z);
        }
        scheitern(typen(a, b, zeichen));
    }

    // Gives a negative number, 0 or a positive one, as a lies before, level with or after b.
    // Values of different types are an error, not simply unequal.
    static int ordnung(const Wert& a, const Wert& b, const char* op) {
        using Typ = Wert::Typ;
        Typ ta = a.typ(), tb = b.typ();
        if (ta == Typ::Leer && tb == Typ::Leer) return 0;
        // An empty side takes the type of the other and then stands for 0 or Falsch, so an empty
        // value equals both.
        if (ta == Typ::Leer) ta = tb;
        if (tb == Typ::Leer) tb = ta;
        if (ta != tb) scheitern(typen(a, b, op));
        switch (ta) {
        // The text comparison ignores case, so "abc" = "ABC" holds.
        case Typ::Text: return vb::StrComp(a.anzeige(), b.anzeige(), vb::vbTextCompare);
        case Typ::Zahl: {
            const vb::Currency x = zahl(a, op), y = zahl(b, op);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case Typ::Datum: {
            const double x = a.typ() == Typ::Leer ? 0 : a.datumWert(), y = b.typ() == Typ::Leer ? 0 : b.datumWert();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case Typ::Wahrheit: {
            const bool x = a.typ() == Typ::Leer ? false : a.wahrWert(), y = b.typ() == Typ::Leer ? false : b.wahrWert();
            return int(x) - int(y);
        }
        // Types without an order, such as Bild, fail even against their own kind and also under
        // "=".
        default: scheitern(typen(a, b, op));
        }
    }

    Wert vergleich(Formel::Op op, const Wert& a, const Wert& b) {
        switch (op) {
        case Formel::Op::Gleich: return Wert::wahrheit(ordnung(a, b, "=") == 0);
        case Formel::Op::Ungleich: return Wert::wahrheit(ordnung(a, b, "<>") != 0);
        case Formel::Op::Kleiner: return Wert::wahrheit(ordnung(a, b, "<") < 0);
        case Formel::Op::Groesser: return Wert::wahrheit(ordnung(a, b, ">") > 0);
        case Formel::Op::KleinerGleich: return Wert::wahrheit(ordnung(a, b, "<=") <= 0);
        default: return Wert::wahrheit(ordnung(a, b, ">=") >= 0);
        }
    }

    Wert arg(const Formel::Knoten& k, int i) { return wert(m_f.m_argumente[size_t(k.a + i)]); }

    // Reads a count, position or date part: a whole number from 0 to MaxTextlaenge. The remainder
    // test refuses 2.5, and empty reads as 0.
    int ganzzahl(const Wert& w, const char* fn) {
        const vb::Currency z = zahl(w, fn);
        if (z.roh() % vb::Currency::Skala != 0) scheitern(QStringLiteral("Ganze Zahl erwartet bei ") + zitiert(QString::fromUtf8(fn)));
        const int64_t n = z.roh() / vb::Currency::Skala;
        if (n < 0 || n > MaxTextlaenge) scheitern(QStringLiteral("Ungültige Länge oder Stelle bei ") + zitiert(QString::fromUtf8(fn)));
        return int(n);
    }

    Wert funktion(const Formel::Knoten& k) {
        using Fn = Formel::Fn;
        switch (k.fn) {
        case Fn::Wenn: {
            // Only the chosen branch is evaluated, so an error in the other does not surface.
            // Without a third argument a false condition gives the empty value.
            if (wahr(arg(k, 0), "Wenn")) return arg(k, 1);
            return k.anzahl > 2 ? arg(k, 2) : Wert();
        }
        case Fn::Format: {
            const Wert w = arg(k, 0);
            // The prepared mask fits numbers only; a date or text with the same constant mask
            // takes the general way below.
            if (k.maske >= 0 && w.typ() == Wert::Typ::Zahl) return Wert::text(m_f.m_masken[size_t(k.maske)].formatieren(w.zahlWert()));
            const Wert m = arg(k, 1);
            if (m.typ() != Wert::Typ::Text && m.typ() != Wert::Typ::Leer) scheitern(QStringLiteral("Format erwartet eine Maske als Text"));
            return Wert::text(format(w, m.textWert()));
        }
        case Fn::Text: {
            const Wert w = arg(k, 0);
            if (k.maske >= 0 && w.typ() == Wert::Typ::Zahl) return Wert::text(m_f.m_masken[size_t(k.maske)].formatieren(w.zahlWert()));
            // Unlike Format, Text takes a mask of any type by its display text.
            if (k.anzahl == 2) return Wert::text(format(w, arg(k, 1).anzeige()));
            return Wert::text(w.anzeige());
        }
        case Fn::Datum: {
            if (k.anzahl == 3) {
                const int j = ganzzahl(arg(k, 0), "Datum"), m = ganzzahl(arg(k, 1), "Datum"), t = ganzzahl(arg(k, 2), "Datum");
                try {
                    return Wert::datum(vb::DateSerial(j, m, t));
                } catch (const vb::Fehler& e) {
                    scheitern(QStringLiteral("Ungültiges Datum: ") + e.Beschreibung());
                }
            }
            // The argument table admits two, so they have to be refused here.
            if (k.anzahl == 2) scheitern(QStringLiteral("Die Funktion Datum erwartet 1 oder 3 Argumente"));
            const Wert w = arg(k, 0);
            // Empty stays empty instead of turning into day 0.
            if (w.typ() == Wert::Typ::Datum || w.typ() == Wert::Typ::Leer) return w;
            if (w.typ() == Wert::Typ::Zahl) return Wert::datum(w.zahlWert().toDouble());
            double d = 0;
            if (w.typ() == Wert::Typ::Text && vb::TextAlsDatum(w.textWert(), d)) return Wert::datum(d);
            scheitern(zitiert(w.anzeige()) + QStringLiteral(" ist kein Datum"));
        }
        case Fn::Zahl: {
            const Wert w = arg(k, 0);
            if (w.typ() == Wert::Typ::Zahl) return w;
            // Comes before the text branch, so a value that counts as empty gives 0 and is not
            // parsed as a number.
            if (w.leer()) return Wert::zahl({});
            if (w.typ() == Wert::Typ::Text) {
                vb::Currency z;
                QString f;
                if (!ZahlAusText(w.textWert(), z, f)) scheitern(f);
                return Wert::zahl(z);
            }
            scheitern(QStringLiteral("Typen unverträglich: ") + QLatin1String(TypName(w.typ())) + QStringLiteral(" bei \"Zahl\""));
        }
        case Fn::Links: {
            const QString t = arg(k, 0).anzeige();
            // A count beyond the length gives the whole text. Negative counts, which QString::left
            // would not treat as zero, are stopped by ganzzahl.
            return Wert::text(t.left(ganzzahl(arg(k, 1), "Links")));
        }
        case Fn::Rechts: {
            const QString t = arg(k, 0).anzeige();
            return Wert::text(t.right(ganzzahl(arg(k, 1), "Rechts")));
        }
        case Fn::Teil: {
            const QString t = arg(k, 0).anzeige();
            const int start = ganzzahl(arg(k, 1), "Teil");
            // Positions count from 1, and ganzzahl lets 0 through. Teil("Rechnung", 3, 4) becomes
            // mid(2, 4) and gives "chnu".
            if (start < 1) scheitern(QStringLiteral("Ungültige Länge oder Stelle bei \"Teil\""));
            const int laenge = k.anzahl > 2 ? ganzzahl(arg(k, 2), "Teil") : MaxTextlaenge;
            return Wert::text(t.mid(start - 1, laenge));
        }
        // Counts UTF-16 units, so a character outside the BMP counts as two.
        case Fn::Laenge: return Wert::zahl(vb::Currency::ausGanzzahl(arg(k, 0).anzeige().size()));
        case Fn::Trim: return Wert::text(vb::Trim(arg(k, 0).anzeige()));
        case Fn::Runden: {
            const vb::Currency z = zahl(arg(k, 0), "Runden");
            const int stellen = k.anzahl > 1 ? ganzzahl(arg(k, 1), "Runden") : 0;
            // Currency holds four decimals, so a larger number of places is treated as 4.
            return Wert::zahl(rechnen([&] { return z.gerundet(std::min(stellen, 4)); }));
        }
        case Fn::Abs: {
            const vb::Currency z = zahl(arg(k, 0), "Abs");
            return Wert::zahl(rechnen([&] { return z < vb::Currency() ? -z : z; }));
        }
        case Fn::Leer: return Wert::wahrheit(arg(k, 0).leer());
        case Fn::Seite: return Wert::zahl(vb::Currency::ausGanzzahl(m_k.seite));
        }
        return {};
    }

    static QString format(const Wert& w, const QString& maske) {
        if (w.typ() == Wert::Typ::Bild) scheitern(QStringLiteral("Ein Bild lässt sich nicht formatieren"));
        try {
            // An overlong result throws Auswertfehler, which the handler below does not catch, so
            // its message arrives unchanged.
            return begrenzt(vb::Format(w.alsVariant(), maske));
        } catch (const vb::Fehler& e) {
            scheitern(e.Beschreibung());
        }
    }
};

// Changes nothing in the formula, so one compiled formula serves many contexts. On failure
// ergebnis keeps its old value.
bool Formel::auswerten(const Auswertungskontext& k, Wert& ergebnis, QString& fehler) const {
    try {
        Formelauswerter a(*this, k);
        ergebnis = a.wert(m_wurzel);
        return true;
    } catch (const Auswertfehler& e) {
        fehler = e.text + QStringLiteral(" in der Formel ") + zitiert(m_text.left(200));
        return false;
    }
}

// Hands over value and mask apart when the outermost call is Format or Text with two arguments:
// Format([Summe], "0.00") with 12.5 gives the number 12.5 and the mask "0.00". In other cases
// maske is empty and wert is the ordinary result.
bool Formel::auswertenRoh(const Auswertungskontext& k, Wert& wert, QString& maske, QString& fehler) const {
    maske.clear();
    if (m_wurzel >= 0) {
        const Knoten& w = m_knoten[size_t(m_wurzel)];
        if (w.op == Op::Funktion && (w.fn == Fn::Format || w.fn == Fn::Text) && w.anzahl == 2) {
            // The mask may itself be worked out (decimals from a variable):
            // the number still goes on raw, with the mask that results.
            try {
                Formelauswerter a(*this, k);
                const Wert m = a.wert(m_argumente[size_t(w.a + 1)]);
                if (m.typ() == Wert::Typ::Text) {
                    // maske is set only after the value has succeeded, so it stays empty on
                    // failure. Mask and value share one step count.
                    wert = a.wert(m_argumente[size_t(w.a)]);
                    maske = m.textWert();
                    return true;
                }
            } catch (const Auswertfehler& e) {
                fehler = e.text + QStringLiteral(" in der Formel ") + zitiert(m_text.left(200));
                return false;
            }
        }
    }
    // Also reached when the mask is not a text; the whole formula is then evaluated afresh, the
    // mask included.
    return auswerten(k, wert, fehler);
}

}  // namespace report
