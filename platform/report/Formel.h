#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

#include "platform/report/Wert.h"
#include "platform/report/Zahlmaske.h"

namespace report {

// Bounds of the formula language: a project file is outside input.
constexpr int MaxFormellaenge = 10000;     // characters of one formula
constexpr int MaxVerschachtelung = 64;     // brackets, calls and signs inside each other
constexpr int MaxBaumtiefe = 1000;         // operators in a chain ("1 + 1 + ...")
constexpr int MaxRechenschritte = 100000;  // evaluated nodes per evaluation
constexpr int MaxTextlaenge = 100000;      // characters of a text result

// Names compare without regard to case ("Kontonr" is "KontoNr"); the hash
// folds case on the fly, so a look-up allocates nothing.
struct NamenHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const noexcept;
    size_t operator()(const QString& s) const noexcept { return (*this)(QStringView(s)); }
};
struct NamenGleich {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept;
};

// Every name a project refers to, each with a number. Formulas keep the
// numbers, so evaluating a name is an index, not a search.
class Namensmenge {
public:
    int eintragen(QStringView name);
    int id(QStringView name) const;
    bool enthaelt(QStringView name) const { return id(name) >= 0; }
    const QString& name(int id) const { return m_namen[size_t(id)]; }
    int anzahl() const { return int(m_namen.size()); }
    const std::vector<QString>& namen() const { return m_namen; }

private:
    void einordnen(int id);
    // Open addressing over a power-of-two table: a look-up is a hash and
    // usually one comparison.
    std::vector<QString> m_namen;
    std::vector<size_t> m_hashes;
    std::vector<int> m_plaetze;  // -1 free
};

// Where a formula's names get their values.
class Namensquelle {
public:
    virtual ~Namensquelle() = default;
    // The value of the name, nullptr when nobody defined it.
    virtual const Wert* wert(int id) const = 0;
};

struct Auswertungskontext {
    const Namensquelle* quelle = nullptr;
    const Namensmenge* namen = nullptr;
    int seite = 1;
    // A name nobody defined reads as empty instead of failing; its number is
    // noted here when given.
    bool unbekannteLeer = false;
    std::vector<int>* unbekannte = nullptr;
};

// A formula compiled once: numbers with ".", texts in double quotes, Wahr
// and Falsch, names, + - * /, & for texts, comparisons, Und/Oder/Nicht and
// a fixed list of pure functions.
class Formel {
public:
    // nullptr and a German detail when the text does not compile.
    static std::shared_ptr<const Formel> kompilieren(const QString& text, Namensmenge& namen, QString& fehler);

    // False with a German detail that names the formula, for example
    // "Division durch Null in der Formel "Netto / Menge"".
    bool auswerten(const Auswertungskontext& k, Wert& ergebnis, QString& fehler) const;

    // The value behind a formatted result: for Format(x, "Maske") or
    // Text(x, "Maske") with a constant mask the value of x and the mask,
    // else the formula's own value and an empty mask.
    bool auswertenRoh(const Auswertungskontext& k, Wert& wert, QString& maske, QString& fehler) const;

    // The functions' names, for the designer's list.
    static QStringList funktionen();

    const QString& text() const { return m_text; }
    // A blank formula: the empty value, and a condition that always holds.
    bool leer() const { return m_leer; }
    // The numbers of the names the formula refers to.
    const std::vector<int>& namensIds() const { return m_ids; }

    enum class Op : uint8_t {
        Konstante, Name, Neg, Nicht, Plus, Minus, Mal, Durch, Verketten,
        Gleich, Ungleich, Kleiner, Groesser, KleinerGleich, GroesserGleich, Und, Oder, Funktion,
    };
    enum class Fn : uint8_t { Wenn, Format, Datum, Text, Zahl, Links, Rechts, Teil, Laenge, Trim, Runden, Abs, Leer, Seite };
    struct Knoten {
        Op op = Op::Konstante;
        Fn fn = Fn::Wenn;
        uint8_t anzahl = 0;
        int a = -1, b = -1;  // operands, or the first argument's slot in m_argumente
        int id = -1;         // name number
        int maske = -1;      // a constant number mask read once, in m_masken
        Wert konstante;
    };

private:
    friend class Formelparser;
    friend class Formelauswerter;
    QString m_text;
    std::vector<Knoten> m_knoten;
    std::vector<int> m_argumente;
    std::vector<int> m_ids;
    std::vector<Zahlmaske> m_masken;
    int m_wurzel = -1;
    bool m_leer = false;
};

using FormelPtr = std::shared_ptr<const Formel>;

}  // namespace report
