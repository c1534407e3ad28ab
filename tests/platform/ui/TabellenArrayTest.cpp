/*
 * Checks the two-dimensional value array: sorting by column type, searching in both directions,
 * and changing its bounds. Dimension 1 is the rows and dimension 2 the columns, each with a lower
 * bound of its own. The tests fill small arrays, run one operation and compare a whole column read
 * back as text.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"

using namespace ui;
using vb::Variant;

namespace {

// Reads column s from the lower to the upper row bound. Null and empty get names of their own, so
// they can be told apart from each other and from an empty string.
QStringList spalte(const TabellenArray& a, long s) {
    QStringList werte;
    for (long z = a.LowerBound(1); z <= a.UpperBound(1); ++z) {
        const Variant v = a.Value(z, s);
        werte << (v.istNull() ? QStringLiteral("<Null>") : v.istEmpty() ? QStringLiteral("<leer>") : vb::CStr(v));
    }
    return werte;
}

// Builds rows 1 to n with the value in column 0 and its position, counted from 0, in column 1. The
// second column shows whether whole rows moved and in what order equal values ended up.
TabellenArray ausWerten(const std::vector<Variant>& werte) {
    TabellenArray a(1, static_cast<long>(werte.size()), 0, 1);
    for (size_t i = 0; i < werte.size(); ++i) {
        a.SetValue(static_cast<long>(i) + 1, 0, werte[i]);
        a.SetValue(static_cast<long>(i) + 1, 1, Variant(int32_t(i)));  // the original position
    }
    return a;
}

}  // namespace

TEST(TabellenArray, SortierenNachSpaltentyp) {
    struct Fall {
        const char* name;
        std::vector<Variant> werte;
        int typ;
        int ordnung;
        QStringList erwartet;
    };
    // The column type decides the order: as numbers 9 comes before 10 and 100, as text "10" and
    // "100" come before "9". The currency row built from the raw value -1 reads -0,0001, as the
    // raw unit is a ten-thousandth.
    const Fall faelle[] = {
        {"Zahlen als Zahlen", {Variant("10"), Variant("9"), Variant("100")}, XTYPE_NUMBER, XORDER_ASCEND,
         {"9", "10", "100"}},
        {"Zahlentexte als Text", {Variant("10"), Variant("9"), Variant("100")}, XTYPE_STRING, XORDER_ASCEND,
         {"10", "100", "9"}},
        {"Umlaute ohne Gross/Klein", {Variant("zeta"), Variant("Äpfel"), Variant("apfel"), Variant("Birne")},
         XTYPE_STRINGCASELESS, XORDER_ASCEND, {"apfel", "Äpfel", "Birne", "zeta"}},
        {"Betraege absteigend, Null zuletzt",
         {Variant(vb::Currency::ausGanzzahl(5)), Variant::Null(), Variant(vb::Currency::ausRoh(-1)),
          Variant(vb::Currency::ausGanzzahl(12))},
         XTYPE_CURRENCY, XORDER_DESCEND, {"12", "5", "-0,0001", "<Null>"}},
        {"Datumstexte als Datum", {Variant("01.02.2024"), Variant("31.12.2023"), Variant("15.01.2024")}, XTYPE_DATE,
         XORDER_ASCEND, {"31.12.2023", "15.01.2024", "01.02.2024"}},
        {"gemischt: Zahlen vor Text", {Variant("b"), Variant(int32_t(3)), Variant("a"), Variant(1.5)}, XTYPE_DEFAULT,
         XORDER_ASCEND, {"1,5", "3", "a", "b"}},
    };
    for (const Fall& f : faelle) {
        TabellenArray a = ausWerten(f.werte);
        // The arguments are first row, last row, column, order and type.
        a.QuickSort(a.LowerBound(1), a.UpperBound(1), 0, f.ordnung, f.typ);
        EXPECT_EQ(spalte(a, 0), f.erwartet) << f.name;
    }
}

TEST(TabellenArray, SortierenIstStabilUndBewegtGanzeZeilen) {
    TabellenArray a = ausWerten({Variant("b"), Variant("a"), Variant("b"), Variant("a"), Variant("b")});
    a.QuickSort(1, 5, 0, XORDER_ASCEND, XTYPE_STRINGCASELESS);
    EXPECT_EQ(spalte(a, 0), (QStringList{"a", "a", "b", "b", "b"}));
    // The two "a" stood at positions 1 and 3, the three "b" at 0, 2 and 4. Equal keys keep that
    // order, and column 1 moved along with column 0.
    EXPECT_EQ(spalte(a, 1), (QStringList{"1", "3", "0", "2", "4"}));
    // Only the rows inside the bounds move.
    TabellenArray teil = ausWerten({Variant("c"), Variant("b"), Variant("a"), Variant("0")});
    // Row 4 holds "0", which would sort to the front if the upper bound were ignored. Order and
    // type are left to their defaults here.
    teil.QuickSort(1, 3, 0);
    EXPECT_EQ(spalte(teil, 0), (QStringList{"a", "b", "c", "0"}));
}

TEST(TabellenArray, SuchenVorwaertsRueckwaertsUndNachAnfang) {
    TabellenArray a = ausWerten({Variant("Miete"), Variant("Müller"), Variant("Porto"), Variant("müsli")});
    struct Fall {
        long start;
        Variant wert;
        int ordnung;
        int vergleich;
        int typ;
        long erwartet;
    };
    // The result is a row number, or 0 for no match. The search does not wrap round: from row 4
    // upwards "Mü" finds nothing, although "Müller" in row 2 begins with it. XORDER_DESCEND walks
    // back, from row 4 to "Porto" in row 3.
    const Fall faelle[] = {
        {1, Variant("mü"), XORDER_ASCEND, XCOMP_BEGINSWITH, XTYPE_STRINGCASELESS, 2},
        {3, Variant("mü"), XORDER_ASCEND, XCOMP_BEGINSWITH, XTYPE_STRINGCASELESS, 4},
        {4, Variant("Mü"), XORDER_ASCEND, XCOMP_BEGINSWITH, XTYPE_STRING, 0},  // exact case: no match
        {4, Variant("PORTO"), XORDER_DESCEND, XCOMP_EQ, XTYPE_STRINGCASELESS, 3},
        {1, Variant("N"), XORDER_ASCEND, XCOMP_GT, XTYPE_STRINGCASELESS, 3},
        {1, Variant("orto"), XORDER_ASCEND, XCOMP_CONTAINS, XTYPE_DEFAULT, 3},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(a.Find(f.start, 0, f.wert, f.ordnung, f.vergleich, f.typ), f.erwartet) << f.start;
}

TEST(TabellenArray, GrenzenEinfuegenLoeschenUndReDimMitErhalt) {
    TabellenArray a;
    EXPECT_EQ(a.Count(1), 0);
    // An upper bound one below the lower one makes a loop over the rows run zero times. Reading
    // outside the bounds gives an empty value, and writing there returns false.
    EXPECT_EQ(a.UpperBound(1), a.LowerBound(1) - 1);
    EXPECT_TRUE(a.Value(0, 0).istEmpty());
    EXPECT_FALSE(a.SetValue(0, 0, Variant("x")));

    // Rows 1 to 3 and columns 1 to 2; the bounds come in pairs, rows first.
    a.ReDim(1, 3, 1, 2);
    a.SetDefaultColumnType(2, XTYPE_CURRENCY);
    for (long z = 1; z <= 3; ++z) a.SetValue(z, 1, Variant(int32_t(z)));
    a.Insert(1, 2);  // a row before row 2
    EXPECT_EQ(spalte(a, 1), (QStringList{"1", "<leer>", "2", "3"}));
    // Removes two rows starting at row 1, the "1" and the empty row just inserted, and the rest
    // moves up.
    a.Delete(1, 1, 2);
    EXPECT_EQ(spalte(a, 1), (QStringList{"2", "3"}));
    a.Insert(2, 2);  // a column before column 2: its type moves along
    EXPECT_EQ(a.UpperBound(2), 3);
    EXPECT_EQ(a.DefaultColumnType(3), XTYPE_CURRENCY);
    EXPECT_EQ(a.DefaultColumnType(2), XTYPE_DEFAULT);
    // Deleting the inserted column brings the currency type back to column 2.
    a.Delete(2, 2);
    EXPECT_EQ(a.DefaultColumnType(2), XTYPE_CURRENCY);

    // With the last argument true, values stay at their row numbers and not at their distance from
    // the start: "2" and "3" remain in rows 1 and 2, while the new rows 0, 3 and 4 are empty.
    a.ReDim(0, 4, 1, 2, true);
    EXPECT_EQ(spalte(a, 1), (QStringList{"<leer>", "2", "3", "<leer>", "<leer>"}));
    EXPECT_EQ(a.DefaultColumnType(2), XTYPE_CURRENCY);
    // Without that argument the old values are dropped, even in row 1, which lies inside both
    // ranges.
    a.ReDim(0, 1, 1, 1);
    EXPECT_EQ(spalte(a, 1), (QStringList{"<leer>", "<leer>"}));
}
