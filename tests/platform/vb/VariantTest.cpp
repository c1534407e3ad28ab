/*
 * Checks the VB rules for Variant values: which subtype and value an operation yields, when Null
 * spreads, and which error is raised. The short builders I, L and C fix the subtype of an operand,
 * while N and E supply Null and Empty. Each table row runs through one operation, and identisch
 * compares the outcome with the expected Variant. On a mismatch zeigen prints the type number
 * beside the value, so a right value in a wrong type can be told apart.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Variant.h"

using namespace vb;

namespace {
using Op = std::function<Variant(const Variant&, const Variant&)>;
const Variant N = Variant::Null();
const Variant E;
// The cast selects the 16-bit subtype, on which the widening rules in the tables depend.
Variant I(int v) { return Variant(static_cast<int16_t>(v)); }
Variant L(int v) { return Variant(static_cast<int32_t>(v)); }
// Takes the raw integer in ten-thousandths: C(12500) is 1.25.
Variant C(int64_t roh) { return Variant(Currency::ausRoh(roh)); }
std::string zeigen(const Variant& v) {
    if (v.istNull()) return "Null";
    return std::to_string(static_cast<int>(v.typ())) + ":" + CStr(v).toStdString();
}
// Gives 0 when f throws no Fehler, so a missing error fails the comparison with the expected
// number.
long fehlerNr(const std::function<void()>& f) {
    try {
        f();
    } catch (const Fehler& e) {
        return e.Nummer();
    }
    return 0;
}
}  // namespace

TEST(Variant, RechnenMitTypenregeln) {
    // The operators are wrapped so that they and the named functions fit into the same table
    // column.
    const Op plus = [](const Variant& a, const Variant& b) { return a + b; };
    const Op minus = [](const Variant& a, const Variant& b) { return a - b; };
    const Op mal = [](const Variant& a, const Variant& b) { return a * b; };
    const Op durch = [](const Variant& a, const Variant& b) { return a / b; };
    const Op ganz = GanzzahlDivision;
    const Op mod = Modulo;
    // Works on bits with True as -1: True And 5 gives 5, and 12 And 10 gives 8. Null And False is
    // False because no value in place of Null could change it; Null And True stays Null.
    const Op und = Und;
    const Op oder = Oder;
    // Null joins as an empty text, and only two Nulls give Null. Numbers are written with a
    // decimal comma.
    const Op verk = Verketten;
    struct Fall { const char* name; Op op; Variant a, b, erwartet; };
    const Fall faelle[] = {
        // Integer widens to Long, Long to Double
        {"I+I", plus, I(32767), I(1), L(32768)},          {"I*I", mal, I(2), I(3), I(6)},
        {"L+L", plus, L(2147483647), L(1), Variant(2147483648.0)},
        {"I-L", minus, I(1), L(2), L(-1)},                {"B+B", plus, true, true, I(-2)},
        {"S+I", plus, 1.5f, I(1), 2.5f},                  {"S+L", plus, 1.5f, L(1), 2.5},
        {"D*I", mal, 0.5, I(3), 1.5},
        // texts, Empty and Null
        {"T+T", plus, "a", "b", "ab"},                    {"T+I", plus, "1,5", I(1), 2.5},
        {"T-T", minus, "3", "1", 2.0},                    {"E+T", plus, E, "a", "a"},
        {"E+E", plus, E, E, I(0)},                        {"E+D", plus, E, 2.5, 2.5},
        {"N+I", plus, N, I(1), N},                        {"T+N", plus, "a", N, N},
        {"N*E", mal, N, E, N},
        // Currency stays exact
        {"C+C", plus, C(1000), C(2000), C(3000)},         {"D+C", plus, 0.1, C(2000), C(3000)},
        {"C*I", mal, C(15000), I(3), C(45000)},           {"C*D", mal, C(15000), 0.123456, C(1852)},
        {"C*C", mal, C(15), C(5000), C(8)},               {"C-I", minus, C(5000), I(1), C(-5000)},
        // dates
        {"Dt+I", plus, Variant::Datum(45650), I(1), Variant::Datum(45651)},
        {"Dt-Dt", minus, Variant::Datum(45651.5), Variant::Datum(45650), 1.5},
        {"Dt-I", minus, Variant::Datum(45650), I(10), Variant::Datum(45640)},
        {"Dt*I", mal, Variant::Datum(2), I(2), 4.0},
        // division
        {"I/I", durch, I(7), I(2), 3.5},                  {"S/I", durch, 1.0f, I(4), 0.25f},
        {"C/I", durch, C(10000), I(4), 0.25},             {"N/I", durch, N, I(0), N},
        {"I\\I", ganz, I(7), I(2), I(3)},                 {"-I\\I", ganz, I(-7), I(2), I(-3)},
        {"D\\I", ganz, 7.5, I(2), L(4)},                  {"I Mod I", mod, I(7), I(3), I(1)},
        {"-I Mod I", mod, I(-7), I(3), I(-1)},            {"D Mod I", mod, 10.5, I(3), L(1)},
        {"N Mod I", mod, N, I(3), N},
        // logic: bitwise on -1/0, a decisive operand wins over Null
        {"B And B", und, true, false, false},             {"B Or B", oder, true, false, true},
        {"N And F", und, N, false, false},                {"N And T", und, N, true, N},
        {"N Or T", oder, N, true, true},                  {"N Or F", oder, N, false, N},
        {"N And N", und, N, N, N},                        {"I And I", und, I(12), I(10), I(8)},
        {"I Or L", oder, I(12), L(3), L(15)},             {"B And I", und, true, I(5), I(5)},
        {"T And B", und, "Wahr", true, true},             {"N And 0", und, N, I(0), I(0)},
        // concatenation
        {"N&N", verk, N, N, N},                           {"T&N", verk, "a", N, "a"},
        {"D&B", verk, 1.5, true, "1,5Wahr"},              {"E&I", verk, E, I(3), "3"},
        {"C&Dt", verk, C(12500), Variant::Datum(45650), "1,2524.12.2024"},
    };
    for (const auto& f : faelle) {
        Variant r = f.op(f.a, f.b);
        EXPECT_TRUE(r.identisch(f.erwartet)) << f.name << ": " << zeigen(r) << " statt " << zeigen(f.erwartet);
    }

    struct Fehlerfall { const char* name; std::function<void()> f; long nr; };
    // 0/0 reports an overflow, unlike 1/0; Empty serves as the zero divisor there. Modulo by 0.4
    // is a division by zero because the divisor is rounded to 0 first.
    const Fehlerfall fehler[] = {
        {"x+1", [] { Variant("x") + I(1); }, vbTypenUnvertraeglich},
        {"1/0", [] { I(1) / I(0); }, vbDivisionDurchNull},
        {"0/0", [] { I(0) / E; }, vbUeberlauf},
        {"1\\0", [] { GanzzahlDivision(I(1), I(0)); }, vbDivisionDurchNull},
        {"Mod 0", [] { Modulo(I(1), 0.4); }, vbDivisionDurchNull},
        {"C+C", [] { C(INT64_MAX) + C(1); }, vbUeberlauf},
        {"D*D", [] { Variant(1e308) * Variant(10.0); }, vbUeberlauf},
        {"Dt+", [] { Variant::Datum(2958465) + I(1); }, vbUeberlauf},
        {"x And", [] { Und("x", true); }, vbTypenUnvertraeglich},
    };
    for (const auto& f : fehler) EXPECT_EQ(fehlerNr(f.f), f.nr) << f.name;
}

TEST(Variant, NegierenUndNicht) {
    struct Fall { Variant a; Variant neg; Variant nicht; };
    // Negating -32768 must widen to Long, since 32768 does not fit in 16 bits. Nicht flips the
    // bits, which gives -n - 1, after rounding to a whole number: 1.25 becomes 1 and yields -2,
    // "2,5" becomes 2 and yields -3. A Boolean negates to an Integer but stays Boolean under
    // Nicht.
    const Fall faelle[] = {
        {I(5), I(-5), I(-6)},           {I(-32768), L(32768), I(32767)},  {true, I(1), false},
        {I(0), I(0), I(-1)},            {L(7), L(-7), L(-8)},             {C(12500), C(-12500), L(-2)},
        {"2,5", -2.5, L(-3)},           {E, I(0), I(-1)},                 {N, N, N},
    };
    for (const auto& f : faelle) {
        EXPECT_TRUE(Negieren(f.a).identisch(f.neg)) << zeigen(f.a) << " -> " << zeigen(Negieren(f.a));
        EXPECT_TRUE(Nicht(f.a).identisch(f.nicht)) << zeigen(f.a) << " -> " << zeigen(Nicht(f.a));
    }
}

TEST(Variant, Vergleiche) {
    struct Fall { Variant a; const char* op; Variant b; bool text; Variant erwartet; };
    // Any comparison with Null yields Null, even Null with Null. Empty equals both 0 and the empty
    // text. A number ranks below a text such as "abc", and two texts compare character by
    // character even if they look like numbers, so "10" is not above "9". The text flag switches
    // to the comparison that ignores case.
    const Fall faelle[] = {
        {I(1), "=", 1.0, false, true},                {C(1000), "=", 0.1, false, true},
        {0.1f, "=", 0.1, false, false},               // a Single holds a different 0.1
        {L(3), "<", C(30001), false, true},           {C(-1), "<", C(0), false, true},
        {"abc", "<", "abd", false, true},             {"a", "=", "A", false, false},
        {"a", "=", "A", true, true},                  {"Müller", "=", "MÜLLER", true, true},
        {"a", "<", "B", false, false},                {"a", "<", "B", true, true},
        {"Äpfel", "<", "Birnen", true, true},         {I(5), "<", "abc", false, true},
        {"10", ">", I(9), false, true},               {"10", ">", "9", false, false},
        {Variant::Datum(45650), "=", "24.12.2024", false, true},
        {Variant::Datum(45650), "<", Variant::Datum(45651), false, true},
        {E, "=", I(0), false, true},                  {E, "=", "", false, true},
        {E, "<", I(1), false, true},                  {true, "=", I(-1), false, true},
        {N, "=", N, false, N},                        {I(1), "<>", N, false, N},
        {I(1), "<>", I(2), false, true},              {I(2), ">=", 2.0, false, true},
        {I(2), "<=", 1.5, false, false},
    };
    for (const auto& f : faelle) {
        Variant r = Vergleich(f.a, f.op, f.b, f.text);
        EXPECT_TRUE(r.identisch(f.erwartet)) << zeigen(f.a) << " " << f.op << " " << zeigen(f.b) << " -> " << zeigen(r);
    }
    // An operator VB does not know raises an error instead of counting as false.
    EXPECT_EQ(fehlerNr([] { Vergleich(I(1), "==", I(1)); }), vbUngueltigerAufruf);

    // Ordering for sorts: Null, then Empty, then the values.
    const Variant reihe[] = {N, E, I(-5), 0.5, C(10000), "10", "abc", "b"};
    for (size_t i = 0; i < std::size(reihe); ++i)
        for (size_t j = 0; j < std::size(reihe); ++j) {
            // The array position is the expected rank, so reihe must stay strictly ascending
            // without equal values. On the diagonal Null must equal itself here, where Vergleich
            // would return Null; a sort needs a definite answer.
            int erwartet = (i > j) - (i < j);
            EXPECT_EQ(VergleichWert(reihe[i], reihe[j]), erwartet) << zeigen(reihe[i]) << " / " << zeigen(reihe[j]);
        }
}
