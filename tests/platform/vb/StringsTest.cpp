/*
 * Runs the VB-style string functions over tables of literal cases and compares each result with a
 * fixed expected value. Text enters through Q, which reads the source literals as UTF-8, and
 * leaves through U, so failures print readably. Errors are thrown as Fehler, and fehlerNr turns
 * them into plain numbers that can be compared like other results. The last test covers the
 * Windows-1252 conversion. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "platform/vb/Cp1252.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Strings.h"

using namespace vb;

namespace {
// Reads UTF-8 explicitly, so "ü" becomes one character although it takes two bytes in the source.
QString Q(const char* s) { return QString::fromUtf8(s); }
std::string U(const QString& s) { return s.toStdString(); }
// Returns 0 when f throws nothing, so a call that wrongly succeeds shows up as a mismatch. Only
// Fehler is caught; other exceptions reach the test framework and fail the test.
long fehlerNr(const std::function<void()>& f) {
    try {
        f();
    } catch (const Fehler& e) {
        return e.Nummer();
    }
    return 0;
}
}  // namespace

TEST(Strings, TeileUndSuche) {
    // Lengths count characters, not bytes: three of them reach past the two-byte "ü" to the "l".
    EXPECT_EQ(U(Left("Müller", 3)), "Mül");
    EXPECT_EQ(U(Left("ab", 5)), "ab");
    EXPECT_EQ(U(Right("Müller", 2)), "er");
    EXPECT_EQ(U(Mid("Müller", 2)), "üller");
    EXPECT_EQ(U(Mid("Müller", 2, 3)), "üll");
    // A start one past the end gives an empty text, not an error; only a start below 1 is refused,
    // as the cases below show.
    EXPECT_EQ(U(Mid("abc", 4)), "");
    EXPECT_EQ(U(Mid("abc", 3, 10)), "c");
    EXPECT_EQ(Len(Q("Straße")), 6);
    // Bad arguments must raise the same error number throughout: negative lengths, positions of 0,
    // a code above 255 and the code of an empty text.
    for (auto f : std::vector<std::function<void()>>{[] { Left("a", -1); }, [] { Mid("a", 0); }, [] { Mid("a", 1, -1); },
                                                     [] { InStr(0, "a", "a"); }, [] { InStrRev("a", "a", 0); },
                                                     [] { Space(-1); }, [] { Chr(256); }, [] { Asc(""); }})
        EXPECT_EQ(fehlerNr(f), vbUngueltigerAufruf);

    struct Fall { int start; const char* s1; const char* s2; int modus; int erwartet; };
    // Positions count from 1 and 0 means not found. The start itself is searched (start 4 finds
    // the "l" at 4), and the result counts from the beginning of the text, not from start. An
    // empty search text is found at start. In text mode "ß" matches itself but not "SS", because a
    // match of a different length would upset the positions.
    const Fall faelle[] = {
        {1, "Hallo Welt", "l", vbBinaryCompare, 3},   {4, "Hallo Welt", "l", vbBinaryCompare, 4},
        {5, "Hallo Welt", "l", vbBinaryCompare, 9},   {1, "Hallo Welt", "W", vbBinaryCompare, 7},
        {1, "Hallo Welt", "w", vbBinaryCompare, 0},   {1, "Hallo Welt", "w", vbTextCompare, 7},
        {1, "GRÜN grün", "grün", vbTextCompare, 1},   {2, "GRÜN grün", "grün", vbTextCompare, 6},
        {1, "abc", "", vbBinaryCompare, 1},           {2, "abc", "", vbBinaryCompare, 2},
        {4, "abc", "c", vbBinaryCompare, 0},          {1, "", "a", vbBinaryCompare, 0},
        {1, "Straße", "SS", vbTextCompare, 0},        {1, "Straße", "ß", vbTextCompare, 5},
    };
    for (const auto& f : faelle) EXPECT_EQ(InStr(f.start, Q(f.s1), Q(f.s2), f.modus), f.erwartet) << f.s1 << " / " << f.s2;
    EXPECT_EQ(InStr("Hallo", "l"), 3);

    struct Rev { const char* s1; const char* s2; int start; int modus; int erwartet; };
    // The whole match must lie at or before start. In "abcabc" with start 5, the "bc" at 5 would
    // end at 6, so the one at 2 is returned; start 6 finds the later one. A start of -1 means the
    // end of the text, and a start beyond the end gives 0.
    const Rev rev[] = {
        {"a\\b\\c.txt", "\\", -1, vbBinaryCompare, 4}, {"a\\b\\c.txt", "\\", 3, vbBinaryCompare, 2},
        {"abcabc", "bc", 5, vbBinaryCompare, 2},      {"abcabc", "bc", 6, vbBinaryCompare, 5},
        {"abcABC", "abc", -1, vbTextCompare, 4},      {"abc", "x", -1, vbBinaryCompare, 0},
        {"abc", "", -1, vbBinaryCompare, 3},          {"abc", "a", 4, vbBinaryCompare, 0},
    };
    for (const auto& f : rev) EXPECT_EQ(InStrRev(Q(f.s1), Q(f.s2), f.start, f.modus), f.erwartet) << f.s1 << " / " << f.s2;
}

TEST(Strings, ErsetzenTrimmenGrossKlein) {
    struct Fall { const char* s; const char* such; const char* ers; int start, anzahl, modus; const char* erwartet; };
    // Matches do not overlap and replaced text is not searched again: "aaa" with "aa" to "a" gives
    // "aa", where a second pass would shrink it to "a". An anzahl of -1 replaces all matches, 1
    // only the first. An empty search text leaves the input unchanged.
    const Fall faelle[] = {
        {"a-b-c", "-", "+", 1, -1, vbBinaryCompare, "a+b+c"},     {"a-b-c", "-", "", 1, 1, vbBinaryCompare, "ab-c"},
        {"a-b-c", "-", "+", 3, -1, vbBinaryCompare, "b+c"},       // the result begins at start
        {"Maße MASSE", "masse", "x", 1, -1, vbTextCompare, "Maße x"}, {"aAa", "a", "b", 1, -1, vbTextCompare, "bbb"},
        {"aAa", "a", "b", 1, -1, vbBinaryCompare, "bAb"},         {"aaa", "aa", "a", 1, -1, vbBinaryCompare, "aa"},
        {"abc", "", "x", 1, -1, vbBinaryCompare, "abc"},          {"'O'Neil'", "'", "''", 1, -1, vbBinaryCompare, "''O''Neil''"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(U(Replace(Q(f.s), Q(f.such), Q(f.ers), f.start, f.anzahl, f.modus)), f.erwartet) << f.s;

    EXPECT_EQ(U(Trim("  a b  ")), "a b");
    EXPECT_EQ(U(Trim("\ta\t")), "\ta\t");  // only blanks
    EXPECT_EQ(U(LTrim("  a ")), "a ");
    EXPECT_EQ(U(RTrim("  a ")), "  a");
    // "ß" must stay as it is. Full Unicode upper-casing would turn it into "SS" and change the
    // length of the text.
    EXPECT_EQ(U(UCase(Q("äöü straße é"))), "ÄÖÜ STRAßE É");
    EXPECT_EQ(U(LCase(Q("ÄÖÜ MÜLLER"))), "äöü müller");
    EXPECT_EQ(U(Space(3)), "   ");
    // Only the first character of the text is repeated.
    EXPECT_EQ(U(String(3, Q("xyz"))), "xxx");
    EXPECT_EQ(U(String(2, QChar(u'-'))), "--");
    EXPECT_EQ(U(StrReverse("abc")), "cba");
    EXPECT_EQ(U(Hex(255)), "FF");
    // Negative values show as two's complement in the narrowest of 16 or 32 bits that holds them.
    // -1 fits in 16 bits and gives four digits; -40000 does not and gives eight.
    EXPECT_EQ(U(Hex(-1)), "FFFF");
    EXPECT_EQ(U(Hex(-40000)), "FFFF63C0");
}

TEST(Strings, AscChrUndVergleich) {
    struct Fall { const char* zeichen; int asc; int ascw; };
    // Asc gives the Windows-1252 byte, AscW the UTF-16 value, and the two part ways for "€", 128
    // against 0x20AC. "Ω" has no byte in that code page and becomes 63, the question mark. Only
    // the first character of "Abc" counts.
    const Fall faelle[] = {{"A", 65, 65}, {"ä", 228, 228}, {"€", 128, 0x20AC}, {"„", 132, 0x201E},
                           {"Ÿ", 159, 0x178}, {"Ω", 63, 0x3A9}, {"Abc", 65, 65}};
    for (const auto& f : faelle) {
        EXPECT_EQ(Asc(Q(f.zeichen)), f.asc) << f.zeichen;
        EXPECT_EQ(AscW(Q(f.zeichen)), f.ascw) << f.zeichen;
    }
    EXPECT_EQ(U(Chr(128)), "€");
    // Byte 0x81 has no assigned character in Windows-1252, so it maps to the code point of the
    // same number.
    EXPECT_EQ(Chr(0x81)[0].unicode(), 0x81);
    EXPECT_EQ(U(Chr(13) + Chr(10)), "\r\n");
    EXPECT_EQ(U(ChrW(0x20AC)), "€");
    // Negative codes wrap to 16 bits, so -1 stands for 0xFFFF.
    EXPECT_EQ(ChrW(-1)[0].unicode(), 0xFFFF);

    EXPECT_EQ(StrComp("a", "B"), 1);  // binary: "a" after "B"
    EXPECT_EQ(StrComp("a", "B", vbTextCompare), -1);
    EXPECT_EQ(StrComp(Q("MÜLLER"), Q("müller"), vbTextCompare), 0);
    EXPECT_EQ(StrComp("x", "x"), 0);
    // Only the binary and text modes are accepted; 2 is refused rather than treated as one of
    // them.
    EXPECT_EQ(fehlerNr([] { StrComp("a", "b", 2); }), vbUngueltigerAufruf);
}

TEST(Strings, SplitUndJoin) {
    struct Fall { const char* s; const char* trenner; int limit; int modus; QStringList erwartet; };
    // A limit of 2 gives two pieces and leaves the rest unsplit, "b;c"; a limit of 0 gives none.
    // Empty pieces between delimiters are kept, so ";" alone yields two, yet an empty text yields
    // an empty list. An empty delimiter returns the text whole.
    const Fall faelle[] = {
        {"a;b;;c", ";", -1, vbBinaryCompare, {"a", "b", "", "c"}},  {"a;b;c", ";", 2, vbBinaryCompare, {"a", "b;c"}},
        {"", ";", -1, vbBinaryCompare, {}},                         {"abc", "", -1, vbBinaryCompare, {"abc"}},
        {"a und b UND c", " und ", -1, vbTextCompare, {"a", "b", "c"}},
        {"a b", " ", 0, vbBinaryCompare, {}},                       {";", ";", -1, vbBinaryCompare, {"", ""}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Split(Q(f.s), Q(f.trenner), f.limit, f.modus), f.erwartet) << f.s;
    EXPECT_EQ(U(Join({"a", "b", ""}, ";")), "a;b;");
    EXPECT_EQ(U(Join(Split("x y z"))), "x y z");
}

TEST(Strings, LikeMusterWieVB) {
    // Each row holds two expectations for the same pattern: binaer for the default mode, text_ for
    // text comparison.
    struct Fall { const char* text; const char* muster; bool binaer; bool text_; };
    // Inside brackets the wildcards stand for themselves, a closing "-" is a plain character and
    // "[]" matches nothing at all, so "a[]b" fits "ab". In text mode a range follows the sort
    // order, which places "ä" and "M" within "[a-z]". "a*a*a" needs three separate letters, so
    // "aa" fails.
    const Fall faelle[] = {
        {"Müller", "M*", true, true},          {"müller", "M*", false, true},     {"Müller", "M?ller", true, true},
        {"Mller", "M?ller", false, false},     {"abc", "*", true, true},          {"", "*", true, true},
        {"", "?", false, false},               {"a1b", "a#b", true, true},        {"aXb", "a#b", false, false},
        {"b", "[abc]", true, true},            {"B", "[abc]", false, true},       {"d", "[!abc]", true, true},
        {"a", "[!abc]", false, false},         {"m", "[a-z]", true, true},        {"M", "[a-z]", false, true},
        {"ä", "[a-z]", false, true},           {"*", "[*]", true, true},          {"x", "[*]", false, false},
        {"-", "[a-]", true, true},             {"?", "[?]", true, true},          {"#", "[#]", true, true},
        {"abcde", "a*e", true, true},          {"abcdef", "a*e", false, false},   {"aXbXc", "*X*X*", true, true},
        {"Rechnung 2024-17", "Rechnung ####-*", true, true},                     {"10", "1[0-5]", true, true},
        {"16", "1[0-5]", false, false},        {"ab", "a[]b", true, true},        {"abc", "ab", false, false},
        {"ab", "abc", false, false},           {"aaa", "a*a*a", true, true},      {"aa", "a*a*a", false, false},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(Like(Q(f.text), Q(f.muster)), f.binaer) << f.text << " Like " << f.muster;
        EXPECT_EQ(Like(Q(f.text), Q(f.muster), vbTextCompare), f.text_) << f.text << " Like " << f.muster << " (Text)";
    }
    // An unclosed bracket and a range running backwards are errors, not patterns that merely fail
    // to match.
    EXPECT_EQ(fehlerNr([] { Like("a", "[a"); }), vbUngueltigesMuster);
    EXPECT_EQ(fehlerNr([] { Like("a", "[z-a]"); }), vbUngueltigesMuster);
}

TEST(Cp1252, AlleBytesHinUndZurueck) {
    QByteArray alle;
    // Byte b lands at index b, which lets the checks below use a byte value as the index into the
    // decoded text.
    for (int b = 0; b < 256; ++b) alle.append(static_cast<char>(b));
    QString text = Cp1252Dekodieren(alle);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1252Kodieren(text), alle);
    QSet<char16_t> gesehen;
    for (QChar c : text) gesehen.insert(c.unicode());
    EXPECT_EQ(gesehen.size(), 256);  // no two bytes share a character
    // These five bytes are unassigned in the code page; keeping their own number is what makes the
    // round trip lossless.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[b].unicode(), b);
    EXPECT_TRUE(Cp1252Darstellbar(text));

    struct Fall { char16_t zeichen; int byte; };
    // -1 means the character has no byte. That holds for U+0080 too, because byte 0x80 already
    // belongs to "€".
    const Fall faelle[] = {{0x20AC, 0x80}, {0x201E, 0x84}, {0x0160, 0x8A}, {0x00E4, 0xE4}, {0x00DF, 0xDF},
                           {0x0080, -1}, {0x0100, -1}, {0x2122, 0x99}, {0x0178, 0x9F}};
    for (const auto& f : faelle) EXPECT_EQ(Cp1252Byte(f.zeichen), f.byte) << int(f.zeichen);
    // The emoji is two UTF-16 units but must yield a single "?". The expected literal is split
    // after \xDF because the following "e" would otherwise be read as another hex digit.
    EXPECT_EQ(Cp1252Kodieren(Q("Größe: 5€ Ω 😀")), QByteArray("Gr\xF6\xDF" "e: 5\x80 ? ?"));
    EXPECT_FALSE(Cp1252Darstellbar(Q("Ω")));
}
