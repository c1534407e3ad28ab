/*
 * Checks how Format turns a value and a mask into German text, and where FormatFeld, used for
 * input fields, differs. Masks write "," for grouping and "." for decimals, while the output has
 * them the other way round. Both the mask and the kind of value decide the path: text that reads
 * as a number or date is converted first, and other text comes back unchanged under such masks.
 * Further tables cover named formats and text masks, and the last test checks the same rounding as
 * a plain number.
 */
#include <gtest/gtest.h>

#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

using namespace vb;

namespace {
// CVDate keeps the date type inside the Variant. As a plain double the same value would print as a
// number under an empty mask.
Variant D(const char* text) { return CVDate(Variant(text)); }
}  // namespace

TEST(Format, Zahlenmasken) {
    // The value is a Variant because its type matters: true formats as -1, a float from its short
    // decimal form, and a date under a number mask as its day number.
    struct Fall { Variant wert; const char* maske; const char* erwartet; };
    // Ties round away from zero, on the decimal digits and not on the stored binary value: 2.675
    // is stored slightly below the tie and still gives "2,68". "0" forces a digit and "#" leaves
    // out a missing one, so 0.5 under "#,###.00" gives ",50". An unescaped "%" multiplies by 100,
    // an escaped one is plain text. Each comma right after the last integer placeholder divides by
    // 1000: 1234567 under "#,##0," becomes 1235. With an exponent, the integer placeholders set
    // the digits before the comma, and 9.99 rounds up to 10 and is shifted to "1,0E+01".
    const Fall faelle[] = {
        // grouping and decimals: "," groups, "." is the decimal place; output German
        {1234567.891, "###,###,##0.00", "1.234.567,89"},  {0.0, "###,###,##0.00", "0,00"},
        {-1234.5, "###,###,##0.00", "-1.234,50"},          {999.999, "###,###,##0.00", "1.000,00"},
        {123456789012.0, "###,###,##0", "123.456.789.012"}, {-5.0, "###,###,##0;-###,###,##0", "-5"},
        {9999.99, "#,###.00", "9.999,99"},                 {0.5, "#,###.00", ",50"},
        {1234.0, "#,###,###,###", "1.234"},                {0.0, "#,###,###,###", ""},
        {Currency::ausRoh(12345678), "#,##0.00##", "1.234,5678"},
        {Currency::ausRoh(12345000), "#,##0.00##", "1.234,50"},
        {2.345, "##############0.00", "2,35"},             {-2.345, "##############0.00", "-2,35"},
        {Currency::ausRoh(23450), "0.00", "2,35"},         {Currency::ausRoh(-23450), "0.00", "-2,35"},
        {2.675, "0.00", "2,68"},                           {1.005, "0.00", "1,01"},
        {0.5, "0", "1"},                                   {1.5, "0", "2"},  {2.5, "0", "3"},  {-0.5, "0", "-1"},
        {-0.004, "0.00", "-0,00"},                         {static_cast<float>(0.1), "0.000000000", "0,100000000"},
        {12.0, "#.##", "12,"},                             {3.0, "0.0000", "3,0000"},
        // percent
        {0.1234, "#,##0.00 %", "12,34 %"}, {0.0, "#,##0.00 %", "0,00 %"},               {12.3456, "#,##0.00 %", "1.234,56 %"},
        {0.125, "##0.00##%", "12,50%"},                    {0.123456, "##0.00##%", "12,3456%"},
        {0.1234567, "##0.00##%", "12,3457%"},              {16.0, "#0.00## \\%", "16,00 %"},
        {Variant(19.0f), "##0.00##", "19,00"},             {7.0, "##0.00##; ; ;", "7,00"},
        {0.0, "##0.00##; ; ;", " "},
        // padding
        {7.0, "#000", "007"},                              {int16_t(1234), "#000", "1234"},
        {int32_t(3), "00", "03"},                          {int32_t(12), "00", "12"},
        {int32_t(42), "0000000000", "0000000042"},         {0.0, "#", ""},
        // sections; an empty one formats as the first
        {int16_t(5), "#0;;", "5"},                         {int16_t(0), "#0;;", "0"},
        {int16_t(-5), "#0;;", "-5"},                       {int16_t(3), "#0 Jahre;;", "3 Jahre"},
        {1234.5, "#,##0.00;-#,##0.00;0,00", "1.234,50"},   {-1234.5, "#,##0.00;-#,##0.00;0,00", "-1.234,50"},
        {0.0, "#,##0.00;-#,##0.00;0,00", "000"},           // "," groups here too
        {0.0, "#,##0.00;-#,##0.00;\\0\\,\\0\\0", "0,00"},  {-3.0, "0.00;(0.00)", "(3,00)"},
        {0.0, "0;-0;zero;nil", "zero"},                    {-1.0, "0;-0;zero;nil", "-1"},
        {0.001, "0.00;-0.00;\"null\"", "0,00"},            // only an exact zero takes the zero section
        {int16_t(0), "Mandant-Nr: ###0;;Alle Mandanten", "Alle Mandanten"},
        {int16_t(12), "Mandant-Nr: ###0;;Alle Mandanten", "Mandant-Nr: 12"},
        {int16_t(5), "## \\.Tag", "5 .Tag"},               {int16_t(7), "\"Nr. \"0", "Nr. 7"},
        // thousands scaling and exponent
        {1234567.0, "#,##0,", "1.235"},                    {1234567.0, "0,,.0", "1,2"},
        {1234.0, "0.00E+00", "1,23E+03"},                  {0.00012, "0.0E-00", "1,2E-04"},
        {1234.0, "00.0E+0", "12,3E+2"},                    {9.99, "0.0E+00", "1,0E+01"},
        // commas with blanks between the groups group; they do not scale
        {123456789.0, "###, ###, ###", "123. 456. 789"},   {1234567.0, "###, ###, ###", "1. 234. 567"},
        {12.0, "###, ###, ###", "  12"},                   {1234567.0, "#,##0, \"Tsd\"", "1.235 Tsd"},
        // other kinds of value
        {true, "0", "-1"},                                 {Variant(), "0.00", "0,00"},
        {Variant("12,5"), "0.00", "12,50"},                {Variant("abc"), "0.00", "abc"},
        {D("31.12.2024"), "0", "45657"},
    };
    // Sections are chosen by the value before rounding. The negative section gets the number
    // without its sign, so "(0.00)" turns -3 into "(3,00)"; a negative number that falls back to
    // the first section keeps its minus. The failure message uses CStr, which throws on Null, so
    // Null rows belong in the test below.
    for (const auto& f : faelle)
        EXPECT_EQ(Format(f.wert, QString::fromUtf8(f.maske)).toStdString(), f.erwartet) << f.maske << " / " << CStr(f.wert).toStdString();
}

TEST(Format, NullUndLeereAbschnitte) {
    struct Fall { const char* maske; const char* format; const char* feld; };
    // Null takes the fourth section. A mask without one gives an empty text in both functions,
    // date masks included.
    const Fall faelle[] = {
        {"0;-0;zero;nil", "nil", "nil"}, {"0.00", "", ""}, {"#0;;", "", ""}, {"", "", ""}, {"dd.mm.yyyy", "", ""},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(Format(Variant::Null(), f.maske).toStdString(), f.format) << f.maske;
        EXPECT_EQ(FormatFeld(Variant::Null(), f.maske).toStdString(), f.feld) << f.maske;
    }
    // The input fields show nothing for an empty section.
    struct Feld { Variant wert; const char* maske; const char* erwartet; };
    // Where Format falls back to the first section, FormatFeld stays blank: 0 under "#0;;" gives
    // "" here and "0" there. This needs a section that is present but empty; a mask with no
    // semicolon still prints zero, as the last row shows.
    const Feld felder[] = {
        {int16_t(0), "#0;;", ""},           {int16_t(4), "#0;;", "4"},         {int16_t(-4), "#0;;", ""},
        {int16_t(0), "##0 Tage;;", ""},     {int16_t(30), "##0 Tage;;", "30 Tage"},
        {int16_t(0), "Mandant-Nr: ###0;;Alle Mandanten", "Alle Mandanten"},
        {0.0, "#,##0.00## %", "0,00 %"},
    };
    for (const auto& f : felder) EXPECT_EQ(FormatFeld(f.wert, f.maske).toStdString(), f.erwartet) << f.maske;
}

TEST(Format, Datumsmasken) {
    // Day 05, month 03, hour 14, minute 07 and second 09 all differ, so a mask that picks the
    // wrong part shows up in the text.
    const Variant d = D("05.03.2024 14:07:09");  // a Tuesday
    struct Fall { Variant wert; const char* maske; const char* erwartet; };
    // "mm" means minutes when the nearest date part before it is the hour; literal text in
    // between, such as "Uhr", does not matter. In "dd:hh :mm:mm" the first "mm" follows the hour
    // and gives 07, the second follows the minutes and gives month 03. In "hh:dd :mm:mm" the day
    // breaks the link, so both give 03. "n" stands for minutes in either position. An AM/PM marker
    // switches the hours to twelve, so 00:30 becomes "12:30 AM".
    const Fall faelle[] = {
        {d, "dd.mm.yyyy", "05.03.2024"},                 {d, "d.m.yy", "5.3.24"},
        {d, "dd/mm/yyyy", "05.03.2024"},                 {d, "mm-dd-yyyy", "03-05-2024"},
        {d, "ddd, dddd", "Di, Dienstag"},                {d, "mmm mmmm", "Mrz März"},
        {d, "yyyy \\K\\W\\:\\ ww", "2024 KW: 10"},       {d, "yyyy \\M\\o\\n\\a\\t\\:\\ mm", "2024 Monat: 03"},
        {d, "hh:nn:ss", "14:07:09"},                     {d, "h:n:s", "14:7:9"},
        {d, "hh:mm", "14:07"},                           {d, "mm:ss", "03:09"},  // minutes only after an hour
        {d, "hh:nn AM/PM", "02:07 PM"},                  {d, "h am/pm", "2 pm"},
        {d, "h A/P", "2 P"},                             {D("05.03.2024 00:30"), "hh:nn AM/PM", "12:30 AM"},
        {d, "A/P", "P"},                                 {d, "a/p", "p"},
        {D("05.03.2024 09:00"), "A/P", "A"},            {d, "AM/PM", "PM"},
        // after a ":" that does not follow an hour, "mm" is the month
        {d, "dd :mm", "05 :03"},                         {d, "mm :mm:ss", "03 :03:09"},
        {d, "hh:mm :ss:mm", "14:07 :09:03"},             {d, "hh:dd :mm:mm", "14:05 :03:03"},
        {d, "dd:hh :mm:mm", "05:14 :07:03"},             {d, "dd :mm:nn", "05 :03:07"},
        {d, "hh \"Uhr\" mm", "14 Uhr 07"},
        {d, "q \"Quartal\" yyyy", "1 Quartal 2024"},    {d, "y", "65"},
        {d, "w", "3"},                                   {d, "ddddd", "05.03.2024"},
        {d, "dddddd", "Dienstag, 5. März 2024"},         {d, "ttttt", "14:07:09"},
        {d, "c", "05.03.2024 14:07:09"},                 {D("01.01.2027"), "yyyy \\K\\W\\:\\ ww", "2027 KW: 1"},
        {D("31.12.2024"), "ww", "53"},                   {int32_t(45657), "dd.mm.yyyy", "31.12.2024"},
        {Variant("24.12.2024"), "dd.mm.yyyy", "24.12.2024"},  {Variant("kein Datum"), "dd.mm.yyyy", "kein Datum"},
        {Variant::Datum(-1.25), "dd.mm.yyyy hh:nn", "29.12.1899 06:00"},
        // named formats
        {d, "Short Date", "05.03.2024"},                 {d, "Long Date", "Dienstag, 5. März 2024"},
        {d, "Medium Date", "05. Mrz 24"},                {d, "Short Time", "14:07"},
        {d, "Long Time", "14:07:09"},                    {d, "Medium Time", "02:07 PM"},
        {d, "General Date", "05.03.2024 14:07:09"},      {d, "", "05.03.2024 14:07:09"},
    };
    // toStdString yields UTF-8, so umlauts in the expected texts compare byte by byte and this
    // source must stay UTF-8 too.
    for (const auto& f : faelle)
        EXPECT_EQ(Format(f.wert, QString::fromUtf8(f.maske)).toStdString(), f.erwartet) << f.maske;
    // The week under other rules.
    EXPECT_EQ(Format(D("31.12.2024"), "ww", vbMonday, vbFirstFourDays).toStdString(), "1");
}

TEST(Format, BenannteZahlenformate) {
    struct Fall { Variant wert; const char* maske; const char* erwartet; };
    // Names match in either case, as "currency" shows. An empty mask gives the plain text of the
    // value, so Empty gives "" here, although it counts as zero under "0.00".
    const Fall faelle[] = {
        {1234.5, "Standard", "1.234,50"},      {-0.005, "Standard", "-0,01"},   {1234.5, "Fixed", "1234,50"},
        {0.125, "Percent", "12,50%"},          {1234.5, "Currency", "1.234,50 €"},
        {-1234.5, "currency", "-1.234,50 €"},  {1234.5, "General Number", "1234,5"},
        {1234.5, "Scientific", "1,23E+03"},    {int16_t(1), "Yes/No", "Ja"},    {0.0, "Yes/No", "Nein"},
        {true, "True/False", "Wahr"},          {int16_t(0), "On/Off", "Aus"},   {12.5, "", "12,5"},
        {true, "", "Wahr"},                    {Variant(), "", ""},             {Variant("x"), "", "x"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Format(f.wert, QString::fromUtf8(f.maske)).toStdString(), f.erwartet) << f.maske;
}

TEST(Format, Textmasken) {
    struct Fall { const char* wert; const char* maske; const char* erwartet; };
    // "@" prints a blank where a character is missing, "&" prints nothing. Placeholders fill from
    // the right unless the mask holds "!", so "abc" under five "@" gets its blanks in front, and
    // with "!" behind. "<" and ">" act on the whole text, wherever they stand in the mask.
    const Fall faelle[] = {
        {"Müller", ">", "MÜLLER"},  {"ÄRGER", "<", "ärger"},  {"abc", "@@@@@", "  abc"}, {"abc", "!@@@@@", "abc  "},
        {"abc", "&&&&&", "abc"},    {"12345", "@@-@@@", "12-345"},  {"abcdef", "@@@", "abcdef"},
        // more characters than placeholders: they fill from the left, the rest follows the mask
        {"Microsoft", "@-@", "M-icrosoft"},   {"testing", "\\x@\\x@", "xtxesting"}, {"testing", "\\x&\\x&", "xtxesting"},
        {"testing", "@\\x", "txesting"},      {"abcdef", "!@@\\-@@", "ab-cdef"},  {"abcdef", "@@\\-@@", "ab-cdef"},
        // fewer: right to left leaves the first placeholders empty
        {"testing", "@@@@@@@@", " testing"},  {"testing", "@\\x@@@@@@@", " xtesting"}, {"ab", "&&\\-&&", "-ab"},
        {"ab", "!&&\\-&&", "ab-"},             {"testing", "!&&&&&&&", "testing"}, {"testing", "&&&&&&&!", "testing"},
        // "<" wins over ">"
        {"Testing", "<&>&", "testing"},       {"Testing", "><", "testing"},     {"Testing", ">&&", "TESTING"},
    };
    // The value stays text even when it looks like a number, so "12345" is spread over the
    // placeholders digit by digit.
    for (const auto& f : faelle)
        EXPECT_EQ(Format(Variant(f.wert), QString::fromUtf8(f.maske)).toStdString(), f.erwartet) << f.maske;
    // A number under a text mask is formatted as its text.
    EXPECT_EQ(Format(Variant(int16_t(1)), "<&>&").toStdString(), "1");
}

TEST(Format, RundenWieFormat) {
    struct Fall { double wert; int stellen; double erwartet; };
    // 2.675 and 1.005 are stored just below the tie, so rounding the binary value would give 2.67
    // and 1.00. For -0.0001 the sign of the zero is not checked, because the comparison treats
    // -0.0 and 0 as equal.
    const Fall faelle[] = {{2.345, 2, 2.35}, {-2.345, 2, -2.35}, {2.675, 2, 2.68}, {0.5, 0, 1}, {1.005, 2, 1.01},
                           {123.4567, 3, 123.457}, {-0.0001, 2, 0}, {99.995, 2, 100}};
    for (const auto& f : faelle) EXPECT_DOUBLE_EQ(FormatRunden(f.wert, f.stellen), f.erwartet) << f.wert;
}
