/*
 * Runs a table of texts and patterns through LikeMuster and through vb::Like and expects the same
 * verdict from both, then checks that malformed patterns are refused.
 */
#include <gtest/gtest.h>

#include "platform/dao/jetsql/JetLike.h"
#include "platform/vb/Strings.h"

// The LIKE of the queries must judge as VB's Like with text compare does.
TEST(JetLike, WieVbLikeOhneGrossKlein) {
    struct Fall { const char* text; const char* muster; bool passt; };
    // Umlauts fall into the range of their base letter, so Ä matches [a-c], yet ü does not equal
    // u. The characters % and _ are ordinary here, unlike in SQL's LIKE. The row with many stars
    // has no match and punishes a matcher that tries every split.
    const Fall faelle[] = {
        {"Müller", "mü*", true},      {"MÜLLER", "mü*", true},      {"Muller", "mü*", false},
        {"Straße", "*SSE", false},    {"Straße", "*ße", true},      {"abc", "a?c", true},
        {"ac", "a?c", false},         {"a1c", "a#c", true},         {"abc", "a#c", false},
        {"Bank's", "*'s", true},      {"b", "[a-c]", true},         {"B", "[a-c]", true},
        {"d", "[a-c]", false},        {"d", "[!a-c]", true},        {"Ä", "[a-c]", true},
        {"*", "[*]", true},           {"x", "[*]", false},          {"a-", "a[-]", true},
        {"", "*", true},              {"", "?", false},             {"abc", "*b*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},
        {"50%", "50%", true},         {"5_0", "5_0", true},         {"x5_0", "5_0", false},
        {"12,5", "12*", true},        {"Kä'1", "K[äa]'#", true},
    };
    for (const auto& f : faelle) {
        dao::jet::LikeMuster m;
        ASSERT_TRUE(m.uebersetzen(f.muster)) << f.muster;
        EXPECT_EQ(m.passt(f.text), f.passt) << f.text << " LIKE " << f.muster;
        EXPECT_EQ(vb::Like(QString::fromUtf8(f.text), QString::fromUtf8(f.muster), vb::vbTextCompare), f.passt)
            << "vb: " << f.text << " LIKE " << f.muster;
    }
    // An unclosed bracket and a descending range must already fail in uebersetzen, before any text
    // is compared.
    dao::jet::LikeMuster kaputt;
    EXPECT_FALSE(kaputt.uebersetzen("[abc"));
    EXPECT_FALSE(kaputt.uebersetzen("[z-a]"));
}
