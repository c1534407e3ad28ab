/*
 * Checks the conversions between Variant and typed values, with German text going in and coming
 * out. The C... functions and Val report bad input by throwing Fehler, and the tests compare its
 * number: type mismatch for unreadable text, overflow for values out of range, and a separate
 * number for Null. The als... functions in the last test return an empty optional instead. The
 * date test fixes the clock, because a text without a year takes the current one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>

#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

using namespace vb;

namespace {
// 0 stands for no error, which is why the tables put 0 in their fehler column for good values.
long fehlerNr(const std::function<void()>& f) {
    try {
        f();
    } catch (const Fehler& e) {
        return e.Nummer();
    }
    return 0;
}
Variant T(const char* s) { return Variant(s); }
}  // namespace

TEST(Konvertierung, GanzzahlenRundenZurGeradenZahl) {
    struct Fall { Variant v; int erwartet; long fehler; };
    // Ties go to the even number: 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, so -32768.5 becomes -32768 and fits, while 32767.5 becomes 32768 and overflows. An
    // empty Variant counts as 0, but an empty text is a type mismatch.
    const Fall faelle[] = {
        {2.5, 2, 0},          {3.5, 4, 0},          {-2.5, -2, 0},       {-3.5, -4, 0},
        {2.4999, 2, 0},       {0.5, 0, 0},          {1.5, 2, 0},         {T("2,5"), 2, 0},
        {T(" 7 "), 7, 0},     {true, -1, 0},        {Variant(), 0, 0},   {Currency::ausRoh(25000), 2, 0},
        {Currency::ausRoh(-35000), -4, 0},          {32767.4, 32767, 0}, {32767.5, 0, vbUeberlauf},
        {-32768.5, -32768, 0}, {-32768.6, 0, vbUeberlauf}, {T("abc"), 0, vbTypenUnvertraeglich},
        {T(""), 0, vbTypenUnvertraeglich},          {Variant::Null(), 0, vbUnzulaessigeNullVerwendung},
    };
    for (const auto& f : faelle) {
        int16_t r = 0;
        // CStr would throw on Null, so the message puts a text in its place.
        EXPECT_EQ(fehlerNr([&] { r = CInt(f.v); }), f.fehler) << CStr(f.v.istNull() ? Variant("Null") : f.v).toStdString();
        if (!f.fehler) { EXPECT_EQ(r, f.erwartet) << CStr(f.v).toStdString(); }
    }
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(CLng(T("-1.234.567")), -1234567);
    EXPECT_EQ(fehlerNr([] { CLng(2147483647.5); }), vbUeberlauf);
    // The text is read as a number first, so this is an overflow and not a type mismatch.
    EXPECT_EQ(fehlerNr([] { CLng(T("1E300")); }), vbUeberlauf);
}

TEST(Konvertierung, TexteAlsZahlenMitDeutschenTrennzeichen) {
    struct Fall { const char* text; bool zahl; double wert; };
    // A point groups thousands when the digits fit that pattern, so "1.234" is 1234; otherwise it
    // is the decimal sign, as in "12.5" and in "0.125" with its leading zero. Four hex digits are
    // read as a signed 16-bit number, so "&HFFFF" is -1. Digits outside ASCII are refused, also
    // after "&H" and "&O".
    const Fall faelle[] = {
        {"12,5", true, 12.5},          {"-1.234,56", true, -1234.56}, {"1.234", true, 1234},
        {"1.234.567", true, 1234567},  {"12.5", true, 12.5},          {"0.125", true, 0.125},
        {"  +3 ", true, 3},            {"12-", true, -12},            {"(12,50)", true, -12.5},
        {"12,50 €", true, 12.5},       {"€ -3", true, -3},            {"1,5E3", true, 1500},
        {"2e-2", true, 0.02},          {"&HFF", true, 255},           {"&HFFFF", true, -1},
        {",5", true, 0.5},             {"", false, 0},                {"-", false, 0},
        {"1,2,3", false, 0},           {"1.2.3", false, 0},           {"12,5.3", false, 0},
        {"12a", false, 0},             {"1E", false, 0},              {"Wahr", false, 0},
        {"--1", false, 0},             {"1 2", false, 0},
        {"\u0661\u0662", false, 0},       {"&H\u0661", false, 0},         {"&O\u0661", false, 0},
    };
    for (const auto& f : faelle) {
        // IsNumeric and CDbl have to agree: a text that one refuses must make the other throw.
        EXPECT_EQ(IsNumeric(T(f.text)), f.zahl) << f.text;
        if (f.zahl) {
            EXPECT_DOUBLE_EQ(CDbl(T(f.text)), f.wert) << f.text;
        } else {
            EXPECT_EQ(fehlerNr([&] { CDbl(T(f.text)); }), vbTypenUnvertraeglich) << f.text;
        }
    }
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(true));
    EXPECT_FALSE(IsNumeric(Variant::Null()));
    // A date is not numeric, although it holds a day number.
    EXPECT_FALSE(IsNumeric(Variant::Datum(45000)));
}

TEST(Konvertierung, CCurIstExakt) {
    struct Fall { Variant v; int64_t roh; };
    // Text must reach the raw value without passing through a double: "922.337.203.685.477,5807"
    // has 19 digits, more than a double can hold. Ties go to the even raw unit: 2.00005 is 20000.5
    // units and gives 20000, 2.00015 is 20001.5 and gives 20002.
    const Fall faelle[] = {
        {T("0,1"), 1000},                 {T("-1.234,5678"), -12345678}, {T("0,00005"), 0},
        {T("0,00015"), 2},                {T("0,000051"), 1},            {T("1,23456789E2"), 1234568},
        {T("922.337.203.685.477,5807"), INT64_MAX},                      {0.1, 1000},
        {static_cast<float>(0.1), 1000},  {2.00005, 20000},              {2.00015, 20002},
        {true, -10000},                   {int16_t(7), 70000},
    };
    for (const auto& f : faelle) EXPECT_EQ(CCur(f.v).roh(), f.roh) << CStr(f.v).toStdString();
    EXPECT_EQ(fehlerNr([] { CCur(T("922.337.203.685.478")); }), vbUeberlauf);
    EXPECT_EQ(fehlerNr([] { CCur(1e20); }), vbUeberlauf);
    EXPECT_EQ(fehlerNr([] { CCur(T("x")); }), vbTypenUnvertraeglich);
}

TEST(Konvertierung, CBoolUndCSng) {
    struct Fall { Variant v; bool erwartet; long fehler; };
    // A number is true unless it is exactly zero; "0,5" is not rounded first. The words are
    // accepted in English and German, in mixed case and with blanks around them, but "ja" is not
    // among them.
    const Fall faelle[] = {
        {T("-1"), true, 0},     {T("0"), false, 0},     {T("True"), true, 0},  {T("false"), false, 0},
        {T(" Wahr "), true, 0}, {T("FALSCH"), false, 0}, {T("0,5"), true, 0},  {int16_t(0), false, 0},
        {2.0, true, 0},         {Variant(), false, 0},  {T("ja"), false, vbTypenUnvertraeglich},
        {T(""), false, vbTypenUnvertraeglich},          {Variant::Null(), false, vbUnzulaessigeNullVerwendung},
    };
    for (const auto& f : faelle) {
        bool r = false;
        EXPECT_EQ(fehlerNr([&] { r = CBool(f.v); }), f.fehler);
        if (!f.fehler) { EXPECT_EQ(r, f.erwartet) << CStr(f.v).toStdString(); }
    }
    EXPECT_EQ(CSng(T("0,1")), 0.1f);
    // 1e39 is a valid double but lies above the largest float, about 3.4e38.
    EXPECT_EQ(fehlerNr([] { CSng(1e39); }), vbUeberlauf);
}

TEST(Konvertierung, CStrUndStr) {
    struct Fall { Variant v; const char* cstr; const char* str; };
    // CStr writes the German comma; Str writes a point, drops the zero before it and puts a blank
    // where a minus would stand, so -0.25 gives "-0,25" and "-.25". Doubles show up to 15
    // significant digits: 123456789012345 stays plain and 1e15 switches to an exponent, as a float
    // already does at 1e7. Dates read the same in both and get no blank.
    const Fall faelle[] = {
        {12.5, "12,5", " 12.5"},                   {-0.25, "-0,25", "-.25"},
        {0.0, "0", " 0"},                          {-0.0, "0", " 0"},
        {1.0 / 3, "0,333333333333333", " .333333333333333"},
        {123456789012345.0, "123456789012345", " 123456789012345"},
        {1e15, "1E+15", " 1E+15"},                 {0.0001, "0,0001", " .0001"},
        {0.00001, "1E-05", " 1E-05"},              {-1.5e-7, "-1,5E-07", "-1.5E-07"},
        {static_cast<float>(0.1), "0,1", " .1"},   {static_cast<float>(1e7), "1E+07", " 1E+07"},
        {Currency::ausRoh(-12345678), "-1234,5678", "-1234.5678"},
        {int16_t(-5), "-5", "-5"},                 {int32_t(70000), "70000", " 70000"},
        {true, "Wahr", "-1"},                      {false, "Falsch", " 0"},
        {Variant(), "", " 0"},                     {T("12,5"), "12,5", " 12.5"},
        {Variant::Datum(45650), "24.12.2024", "24.12.2024"},
        {Variant::Datum(45650.5451388889), "24.12.2024 13:05:00", "24.12.2024 13:05:00"},
        {Variant::Datum(0.75), "18:00:00", "18:00:00"},
        {Variant::Datum(0), "30.12.1899", "30.12.1899"},
        {Variant::Datum(-1.25), "29.12.1899 06:00:00", "29.12.1899 06:00:00"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(CStr(f.v).toStdString(), f.cstr);
        EXPECT_EQ(Str(f.v).toStdString(), f.str);
    }
    EXPECT_EQ(fehlerNr([] { CStr(Variant::Null()); }), vbUnzulaessigeNullVerwendung);
}

TEST(Konvertierung, ValLiestBisZumErstenFremdenZeichen) {
    struct Fall { Variant v; double erwartet; };
    // Val knows just the point as decimal sign, so "12,5" stops at the comma and gives 12. Blanks
    // are skipped, so " 1 2 3abc" gives 123. "d" works as an exponent letter like "e", and an
    // exponent without digits is ignored. A Variant holding the number 12.5 keeps its fraction;
    // going through its German text would lose it.
    const Fall faelle[] = {
        {T("12,5"), 12},        {T("12.5"), 12.5},       {T(" 1 2 3abc"), 123},   {T("-4.5e2x"), -450},
        {T("1.2.3"), 1.2},      {T("abc"), 0},           {T(""), 0},              {T("&H1F"), 31},
        {T("&O17"), 15},        {T("&HFFFF"), -1},       {T("1e"), 1},            {T("+.5"), 0.5},
        {T("- 3"), -3},         {T("1d2"), 100},         {T("1e-400"), 0},        {12.5, 12.5},
        {Variant(), 0},
    };
    for (const auto& f : faelle) EXPECT_DOUBLE_EQ(Val(f.v), f.erwartet) << CStr(f.v).toStdString();
    // Too large an exponent raises an error, while the too small 1e-400 in the table becomes 0.
    EXPECT_EQ(fehlerNr([] { Val(T("1e400")); }), vbUeberlauf);
    EXPECT_EQ(fehlerNr([] { Val(Variant::Null()); }), vbUnzulaessigeNullVerwendung);
}

TEST(Konvertierung, DatumstexteDeutsch) {
    // The row "1.2." has no year and takes 2024 from this clock.
    UhrSetzen([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
    struct Fall { const char* text; bool datum; int j, m, t, h, n, s; };
    // Two-digit years up to 29 belong to the 2000s, from 30 on to the 1900s. A time without a date
    // falls on day 0, 30.12.1899. Impossible days are refused and not carried over as in
    // DateSerial, so "31.02.2024" is no date. "45000" is refused as text although it would be a
    // valid day number.
    const Fall faelle[] = {
        {"24.12.2024", true, 2024, 12, 24, 0, 0, 0},  {"24.12.24", true, 2024, 12, 24, 0, 0, 0},
        {"1.2.29", true, 2029, 2, 1, 0, 0, 0},        {"1.2.30", true, 1930, 2, 1, 0, 0, 0},
        {"01.01.00", true, 2000, 1, 1, 0, 0, 0},      {"31.12.99", true, 1999, 12, 31, 0, 0, 0},
        {"29.02.2024", true, 2024, 2, 29, 0, 0, 0},   {"1.2.", true, 2024, 2, 1, 0, 0, 0},
        {"24/12/2024", true, 2024, 12, 24, 0, 0, 0},  {"2024-12-24", true, 2024, 12, 24, 0, 0, 0},
        {"24. Dezember 2024", true, 2024, 12, 24, 0, 0, 0},  {"3. Mär 2023", true, 2023, 3, 3, 0, 0, 0},
        {"24.12.2024 13:05", true, 2024, 12, 24, 13, 5, 0},  {"24.12.2024 13:05:30", true, 2024, 12, 24, 13, 5, 30},
        {"13:05", true, 1899, 12, 30, 13, 5, 0},      {"1:05 PM", true, 1899, 12, 30, 13, 5, 0},
        {"12:00 AM", true, 1899, 12, 30, 0, 0, 0},    {"01.01.0100", true, 100, 1, 1, 0, 0, 0},
        {"31.02.2024", false, 0, 0, 0, 0, 0, 0},      {"29.02.2023", false, 0, 0, 0, 0, 0, 0},
        {"13.13.2024", false, 0, 0, 0, 0, 0, 0},      {"0.1.2024", false, 0, 0, 0, 0, 0, 0},
        {"24.12.2024 25:00", false, 0, 0, 0, 0, 0, 0}, {"12:60", false, 0, 0, 0, 0, 0, 0},
        {"45000", false, 0, 0, 0, 0, 0, 0},           {"", false, 0, 0, 0, 0, 0, 0},
        {"abc", false, 0, 0, 0, 0, 0, 0},             {"1.2.3.4", false, 0, 0, 0, 0, 0, 0},
        {"24.12.2024x", false, 0, 0, 0, 0, 0, 0},     {"..", false, 0, 0, 0, 0, 0, 0},
        {"1.1.10000", false, 0, 0, 0, 0, 0, 0},       {"13 PM", false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(IsDate(T(f.text)), f.datum) << f.text;
        if (!f.datum) {
            EXPECT_EQ(fehlerNr([&] { CDate(T(f.text)); }), vbTypenUnvertraeglich) << f.text;
            continue;
        }
        DatumTeile d = DatumZerlegen(CDate(T(f.text)));
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the commas inside the braces.
        EXPECT_EQ((std::array{d.jahr, d.monat, d.tag, d.stunde, d.minute, d.sekunde}),
                  (std::array{f.j, f.m, f.t, f.h, f.n, f.s})) << f.text;
    }
    UhrSetzen({});
    EXPECT_DOUBLE_EQ(CDate(T("30.12.1899")), 0);
    // 29.12.1899 is day -1, and its 06:00 counts away from zero, which gives -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(CDate(T("29.12.1899 06:00")), -1.25);
    EXPECT_DOUBLE_EQ(CDate(T("01.01.1900")), 2);
    // CVDate returns a Variant and can pass Null on.
    EXPECT_TRUE(CVDate(Variant::Null()).istNull());
    EXPECT_EQ(CVDate(T("24.12.2024")).typ(), VarType::Date);
    // IsDate refuses a plain number, but CDate accepts the type: 1e8 below fails for its range, as
    // an overflow, and not as a type mismatch.
    EXPECT_FALSE(IsDate(45000.0));
    EXPECT_EQ(fehlerNr([] { CDate(1e8); }), vbUeberlauf);
}

TEST(Konvertierung, OhneFehlerFuerDieDatenbank) {
    // Null and unreadable text both give an empty optional, so a caller cannot tell the two apart
    // from the result.
    EXPECT_FALSE(alsDouble(Variant::Null()).has_value());
    EXPECT_FALSE(alsDouble(T("x")).has_value());
    EXPECT_EQ(alsDouble(T("1,5")).value(), 1.5);
    EXPECT_EQ(alsCurrency(T("1,5")).value().roh(), 15000);
    EXPECT_FALSE(alsText(Variant::Null()).has_value());
    EXPECT_EQ(alsText(true).value(), QStringLiteral("Wahr"));
    EXPECT_EQ(alsBool(T("Falsch")).value(), false);
    EXPECT_FALSE(alsDatum(T("31.02.2024")).has_value());
}
