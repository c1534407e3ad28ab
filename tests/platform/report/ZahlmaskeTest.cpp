/*
 * Checks Zahlmaske, a quicker way to format Currency values, against vb::Format, and checks that
 * masks outside its range are turned down.
 */
#include <gtest/gtest.h>

#include "platform/report/Wert.h"
#include "platform/report/Zahlmaske.h"
#include "platform/vb/Format.h"

using namespace report;

// The shortcut must print exactly what Format prints, for every mask it takes.
TEST(Zahlmaske, GleichtFormatFuerJedeMaskeUndJedenWert) {
    const char* masken[] = {"#,##0.00", "###,###,##0.00", "0.00", "0", "#,##0", "000", "#.00", "0.0000", "#", "#,###", "00.0"};
    // Holds half-cent ties, values that round to zero and the largest Currency amount in both
    // signs.
    const char* werte[] = {"0", "0.5", "-0.5", "0.004", "-0.004", "0.005", "-0.005", "1234.5", "-1234567.891", "999.995",
                           "922337203685477.5807", "-922337203685477.5807", "1", "12", "123", "1000", "-0.0001", "99999.9999"};
    for (const char* m : masken) {
        const auto maske = Zahlmaske::lesen(QString::fromUtf8(m));
        // Stops here because maske is dereferenced below.
        ASSERT_TRUE(maske) << m;
        for (const char* w : werte) {
            vb::Currency z;
            QString f;
            ASSERT_TRUE(ZahlAusText(QString::fromUtf8(w), z, f));
            EXPECT_EQ(maske->formatieren(z), vb::Format(vb::Variant(z), QString::fromUtf8(m))) << m << " " << w;
        }
    }
    // Sections, optional decimals, scaling, percent, literals and dates must yield no mask.
    for (const char* m : {"#,##0.00;-#,##0.00", "0.##", "#,##0,", "0%", "\"€\" 0.00", "dd.mm.yyyy", "", "0.00000", ".00"})
        EXPECT_FALSE(Zahlmaske::lesen(QString::fromUtf8(m))) << m;
}
