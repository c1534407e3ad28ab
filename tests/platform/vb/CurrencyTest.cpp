/*
 * Checks a fixed-point currency type through its raw integer, which counts ten-thousandths, so
 * "12,5" is 125000. One test parses German text, the other covers sums, rounding and overflow.
 */
#include <gtest/gtest.h>

#include "platform/vb/Currency.h"
#include "platform/vb/Fehler.h"

using vb::Currency;

TEST(Currency, TextUndRundung) {
    struct Fall { const char* text; bool ok; int64_t roh; };
    // Ties at the fifth decimal go to the even neighbour: 0,00005 is half a unit and gives 0,
    // 0,00015 is one and a half units and gives 2. 0,000051 lies past the tie and gives 1.
    const Fall faelle[] = {
        {"12,5", true, 125000},       {"-1.234,5678", true, -12345678}, {"12.5", true, 125000},
        {"0,00005", true, 0},         {"0,00015", true, 2},             {"0,000051", true, 1},
        {"", false, 0},               {"abc", false, 0},                {"1,2,3", false, 0},
        {"922337203685477,5807", true, INT64_MAX},
        {"\u0661\u0662", false, 0},     {"1,\u0665", false, 0},          {"\uff11", false, 0},
    };
    for (const auto& f : faelle) {
        Currency c;
        EXPECT_EQ(Currency::ausText(QString::fromUtf8(f.text), c), f.ok) << f.text;
        if (f.ok) { EXPECT_EQ(c.roh(), f.roh) << f.text; }
    }
}

TEST(Currency, ExakteSummeUndUeberlauf) {
    Currency s;
    for (int i = 0; i < 1000000; ++i) s += Currency::ausRoh(1);  // 0.0001 each
    EXPECT_EQ(s, Currency::ausGanzzahl(100));
    EXPECT_EQ(Currency::ausDouble(2.5).roh(), 25000);
    EXPECT_EQ((Currency::ausRoh(15) * Currency::ausRoh(5000)).roh(), 8);  // 0.0015*0.5 = 0.00075 -> 0.0008
    EXPECT_EQ(Currency::ausRoh(-125).gerundet(2).roh(), -100);  // half away from zero: -0.0125 -> -0.01
    EXPECT_THROW(Currency::ausRoh(INT64_MAX) + Currency::ausRoh(1), vb::Fehler);
}
