/*
 * Checks date functions that store a date as a double: the whole part counts days from 30.12.1899,
 * the fraction is the time of day. The tables write dates as German text; D parses them into
 * numbers and S turns results back into text, so a failing row can also come from either
 * conversion. Error cases run through fehlerNr and compare the error number.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

using namespace vb;

namespace {
double D(const char* text) { return CDate(Variant(text)); }
// The text leaves out what is zero: midnight drops the time, and day 0 with a time drops the date,
// so 1 gives "31.12.1899" and -0.5 gives "12:00:00".
std::string S(double d) { return DatumAlsText(d).toStdString(); }
// Returns 0 when f does not throw. Exceptions other than Fehler pass through and fail the test.
long fehlerNr(const std::function<void()>& f) {
    try {
        f();
    } catch (const Fehler& e) {
        return e.Nummer();
    }
    return 0;
}
}  // namespace

TEST(Datum, OleTagnummern) {
    struct Fall { double ole; const char* text; int wochentag; };
    // Weekdays run from 1 for Sunday to 7 for Saturday, and day 0 is a Saturday. 1900 has no 29
    // February: day 2 is 1 January, so day 60 is 28 February and day 61 is 1 March. -1.25 is day
    // -1 plus a quarter day, 06:00 on 29.12.1899. The last two rows are the ends of the supported
    // range.
    const Fall faelle[] = {
        {0, "30.12.1899", 7},      {1, "31.12.1899", 1},          {2, "01.01.1900", 2},
        {60, "28.02.1900", 4},     {61, "01.03.1900", 5},         {45351, "29.02.2024", 5},
        {-1, "29.12.1899", 6},     {-1.25, "29.12.1899 06:00:00", 6}, {-0.5, "12:00:00", 7},
        {0.999999, "31.12.1899", 1},  // rounds up to midnight of the next day
        {-657434, "01.01.0100", 6},   {2958465, "31.12.9999", 6},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(S(f.ole), f.text) << f.ole;
        EXPECT_EQ(Weekday(f.ole), f.wochentag) << f.ole;
    }
    // Negative days: the time counts away from zero, and back again.
    EXPECT_DOUBLE_EQ(DatumZusammensetzen(1899, 12, 29, 18, 0, 0), -1.75);
    EXPECT_EQ(Hour(-1.75), 18);
    EXPECT_EQ(fehlerNr([] { DatumZusammensetzen(10000, 1, 1); }), vbUeberlauf);
}

TEST(Datum, DateSerialUndTimeSerialLaufenUeber) {
    struct Fall { int j, m, t; const char* erwartet; };
    // Months and days outside their range carry over. Month -1 of 2024 is November 2023, which has
    // 30 days, so day 31 becomes 01.12.2023; day 0 is the last day of the month before. Years 24
    // and 29 fall in the 2000s, 30 and 99 in the 1900s, and 100 is taken literally.
    const Fall faelle[] = {
        {2024, 13, 1, "01.01.2025"},  {2024, 3, 0, "29.02.2024"},  {2023, 3, 0, "28.02.2023"},
        {2024, 0, 1, "01.12.2023"},   {2024, -1, 31, "01.12.2023"}, {2024, 1, 32, "01.02.2024"},
        {2024, 2, -1, "30.01.2024"},  {2024, 25, 1, "01.01.2026"}, {24, 1, 1, "01.01.2024"},
        {29, 12, 31, "31.12.2029"},   {30, 1, 1, "01.01.1930"},    {99, 1, 1, "01.01.1999"},
        {100, 1, 1, "01.01.0100"},    {1899, 12, 29, "29.12.1899"},
    };
    for (const auto& f : faelle) EXPECT_EQ(S(DateSerial(f.j, f.m, f.t)), f.erwartet) << f.j << "-" << f.m << "-" << f.t;
    // The range is checked after the carry: month 13 of 9999 lands in year 10000, and day 0 of
    // January 100 in year 99. DateSerial reports this as an invalid call, while
    // DatumZusammensetzen reports an overflow for year 10000.
    EXPECT_EQ(fehlerNr([] { DateSerial(9999, 13, 1); }), vbUngueltigerAufruf);
    EXPECT_EQ(fehlerNr([] { DateSerial(100, 1, 0); }), vbUngueltigerAufruf);

    EXPECT_EQ(S(TimeSerial(13, 5, 0)), "13:05:00");
    EXPECT_EQ(S(TimeSerial(0, 90, 0)), "01:30:00");
    EXPECT_EQ(S(TimeSerial(25, 0, 0)), "31.12.1899 01:00:00");
    // One second before day 0 belongs to day -1, so the value lies near -1.99999. A plain -1/86400
    // would read as 00:00:01 on day 0.
    EXPECT_EQ(S(TimeSerial(0, 0, -1)), "29.12.1899 23:59:59");
    EXPECT_EQ(S(TimeSerial(12, -30, 0)), "11:30:00");
}

TEST(Datum, TeileUndWochen) {
    // year month day hour minute second / Weekday Sunday-first and Monday-first /
    // week of the year: default (Sunday, 1 Jan), ISO (Monday, four days), Monday full week
    struct Fall { const char* datum; int teile[6]; int wtSo, wtMo; int kw, iso, voll; int tagImJahr, quartal; };
    // The rows sit where the week rules part. 01.01.2021 is a Friday: week 1 by default, but its
    // Monday week has just three days in 2021, so ISO gives week 53 of 2020, and the full-week
    // rule gives week 52. 31.12.2000 reaches week 54 because that leap year began on a Saturday,
    // which made week 1 a single day.
    const Fall faelle[] = {
        {"01.01.2024 13:05:09", {2024, 1, 1, 13, 5, 9}, 2, 1, 1, 1, 1, 1, 1},
        {"31.12.2024", {2024, 12, 31, 0, 0, 0}, 3, 2, 53, 1, 53, 366, 4},
        {"29.12.2003", {2003, 12, 29, 0, 0, 0}, 2, 1, 53, 1, 52, 363, 4},
        {"01.01.2021", {2021, 1, 1, 0, 0, 0}, 6, 5, 1, 53, 52, 1, 1},
        {"03.01.2021", {2021, 1, 3, 0, 0, 0}, 1, 7, 2, 53, 52, 3, 1},
        {"04.01.2021", {2021, 1, 4, 0, 0, 0}, 2, 1, 2, 1, 1, 4, 1},
        {"31.12.2000", {2000, 12, 31, 0, 0, 0}, 1, 7, 54, 52, 52, 366, 4},
        {"01.07.2024 23:59:59", {2024, 7, 1, 23, 59, 59}, 2, 1, 27, 27, 27, 183, 3},
    };
    for (const auto& f : faelle) {
        double d = D(f.datum);
        int teile[6] = {Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d)};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(teile[i], f.teile[i]) << f.datum << " Teil " << i;
        EXPECT_EQ(Weekday(d), f.wtSo) << f.datum;
        EXPECT_EQ(Weekday(d, vbMonday), f.wtMo) << f.datum;
        // The system settings are expected to be the German ones: Monday comes first, and with
        // vbUseSystem the week numbers match ISO.
        EXPECT_EQ(Weekday(d, vbUseSystemDayOfWeek), f.wtMo) << f.datum;
        EXPECT_EQ(DatePart("ww", d), f.kw) << f.datum;
        EXPECT_EQ(DatePart("ww", d, vbMonday, vbFirstFourDays), f.iso) << f.datum;
        EXPECT_EQ(DatePart("ww", d, vbUseSystemDayOfWeek, vbUseSystem), f.iso) << f.datum;
        EXPECT_EQ(DatePart("ww", d, vbMonday, vbFirstFullWeek), f.voll) << f.datum;
        EXPECT_EQ(DatePart("y", d), f.tagImJahr) << f.datum;
        EXPECT_EQ(DatePart("q", d), f.quartal) << f.datum;
        EXPECT_EQ(DatePart("w", d, vbMonday), f.wtMo) << f.datum;
        int teileDp[6] = {DatePart("yyyy", d), DatePart("m", d), DatePart("d", d),
                          DatePart("h", d), DatePart("n", d), DatePart("s", d)};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(teileDp[i], f.teile[i]) << f.datum << " DatePart " << i;
    }
    EXPECT_EQ(fehlerNr([] { DatePart("x", 0); }), vbUngueltigerAufruf);
    // 8 lies past the seventh weekday and is refused, not wrapped round to 1.
    EXPECT_EQ(fehlerNr([] { Weekday(0, 8); }), vbUngueltigerAufruf);
}

TEST(Datum, DateAddUndDateDiff) {
    struct Fall { const char* iv; double n; const char* von; const char* ergebnis; };
    // Month, quarter and year steps cut the day to the end of the target month: 31.01.2024 plus
    // one month is 29.02.2024. "d", "y" and "w" each add plain days, and 2.9 days count as 2.
    // Hours must not be added to the raw double below day 0: 29.12.1899 23:30 is about -1.979, and
    // adding 1/24 would read as 22:30 instead of 00:30 on the next day.
    const Fall add[] = {
        {"m", 1, "31.01.2024", "29.02.2024"},         {"m", 1, "31.01.2023", "28.02.2023"},
        {"M", -2, "31.03.2024 10:30", "31.01.2024 10:30:00"},  {"q", 1, "30.11.2024", "28.02.2025"},
        {"yyyy", 1, "29.02.2024", "28.02.2025"},      {"yyyy", -1, "15.06.2024", "15.06.2023"},
        {"d", 1, "31.12.2024", "01.01.2025"},         {"y", -1, "01.03.2024", "29.02.2024"},
        {"w", 3, "01.01.2024", "04.01.2024"},         {"ww", 2, "01.01.2024", "15.01.2024"},
        {"h", 25, "01.01.2024 12:00", "02.01.2024 13:00:00"},  {"n", -1, "01.01.2024", "31.12.2023 23:59:00"},
        {"s", 86400, "30.12.1899", "31.12.1899"},    {"h", -31, "31.12.1899 06:00", "29.12.1899 23:00:00"},
        {"h", 1, "29.12.1899 23:30", "00:30:00"},  {"d", 2.9, "01.01.2024", "03.01.2024"},
    };
    for (const auto& f : add) EXPECT_EQ(S(DateAdd(f.iv, f.n, D(f.von))), f.ergebnis) << f.iv << " " << f.n << " " << f.von;
    EXPECT_EQ(fehlerNr([] { DateAdd("d", 1, D("31.12.9999")); }), vbUngueltigerAufruf);
    EXPECT_EQ(fehlerNr([] { DateAdd("t", 1, 0); }), vbUngueltigerAufruf);

    struct Diff { const char* iv; const char* a; const char* b; int64_t erwartet; };
    // Most intervals count the boundaries crossed, not the time elapsed: 10:59 to 11:00 is one
    // hour, 11:00 to 11:59 is none. "w" differs and counts full spans of seven days, cut towards
    // zero, so 13 days give 1, or -1 backwards. "ww" counts the first weekdays passed, without the
    // start day itself.
    const Diff diff[] = {
        {"yyyy", "31.12.2023", "01.01.2024", 1},      {"yyyy", "01.01.2024", "31.12.2024", 0},
        {"q", "31.03.2024", "01.04.2024", 1},         {"q", "01.01.2023", "31.12.2024", 7},
        {"m", "31.01.2024", "01.02.2024", 1},         {"m", "01.03.2024", "28.02.2024", -1},
        {"d", "01.01.2024 23:00", "02.01.2024 01:00", 1},  {"y", "01.01.2024", "01.01.2025", 366},
        {"w", "01.01.2024", "14.01.2024", 1},         {"w", "14.01.2024", "01.01.2024", -1},
        {"ww", "06.01.2024", "07.01.2024", 1},        // Saturday to Sunday: one Sunday passed
        {"ww", "07.01.2024", "13.01.2024", 0},        {"ww", "01.01.2024", "31.12.2024", 52},
        {"h", "01.01.2024 10:59", "01.01.2024 11:00", 1},  {"h", "01.01.2024 11:00", "01.01.2024 11:59", 0},
        {"n", "01.01.2024 10:00:59", "01.01.2024 10:01", 1},  {"s", "30.12.1899 00:00", "29.12.1899 23:59:59", -1},
        {"h", "29.12.1899 23:00", "30.12.1899 01:00", 2},
    };
    for (const auto& f : diff) EXPECT_EQ(DateDiff(f.iv, D(f.a), D(f.b)), f.erwartet) << f.iv << " " << f.a << " " << f.b;
    // 07.01.2024 is a Sunday, so with Monday as first day the step to the 8th enters a new week.
    EXPECT_EQ(DateDiff("ww", D("07.01.2024"), D("08.01.2024"), vbMonday), 1);
}

TEST(Datum, UhrUndQt) {
    // A fixed clock makes Date and Now predictable. It stays in place after the call, so the empty
    // function below has to take it out again.
    UhrSetzen([] { return QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)); });
    EXPECT_EQ(S(Date()), "29.02.2024");
    EXPECT_EQ(S(Now()), "29.02.2024 13:05:09");
    UhrSetzen({});
    EXPECT_GT(Date(), 45000);

    EXPECT_EQ(alsQDate(D("24.12.2024 13:00")), QDate(2024, 12, 24));
    EXPECT_EQ(alsQDateTime(D("24.12.2024 13:05:09")), QDateTime(QDate(2024, 12, 24), QTime(13, 5, 9)));
    EXPECT_EQ(alsQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(ausQDate(QDate(1900, 1, 1)), 2);
    EXPECT_DOUBLE_EQ(ausQDateTime(QDateTime(QDate(1899, 12, 29), QTime(18, 0))), -1.75);
    // An invalid QDate has no day number, so it must raise an error and not turn into some date.
    EXPECT_EQ(fehlerNr([] { ausQDate(QDate()); }), vbTypenUnvertraeglich);

    EXPECT_DOUBLE_EQ(DateValue("24.12.2024 18:00"), D("24.12.2024"));
    EXPECT_DOUBLE_EQ(TimeValue("24.12.2024 18:00"), 0.75);
    EXPECT_EQ(MonthName(3).toStdString(), "März");
    EXPECT_EQ(MonthName(12, true).toStdString(), "Dez");
    EXPECT_EQ(WeekdayName(1).toStdString(), "Sonntag");
    // The index counts from the given first day, so 1 is Sunday by default and Monday here.
    EXPECT_EQ(WeekdayName(1, true, vbMonday).toStdString(), "Mo");
}
