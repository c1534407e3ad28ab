/*
 * Checks how PositionPreisen completes an invoice line: from a quantity, a unit price or a total,
 * and a tax rate it works out the missing total and the amounts on the other side of the tax. Each
 * table row fills the net or the gross side, calls the function once and compares all four prices
 * as text. A second test covers how the number of decimals is read from a number format.
 */
#include <gtest/gtest.h>

#include "invoicing/Positionspreise.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Keeps two kinds of blank apart: a null pointer gives an Empty variant, a cell never filled, and
// "" gives an empty text, a cell that was cleared.
vb::Variant betrag(const char* text) {
    if (!text) return vb::Variant();
    if (!*text) return vb::Variant(QString());
    vb::Currency c;
    EXPECT_TRUE(vb::Currency::ausText(QString::fromUtf8(text), c)) << text;
    return vb::Variant(c);
}

// "" for an emptied cell, else the amount with a decimal point.
std::string zeigen(const vb::Variant& v) {
    // Leftover text is put in quotes so that it cannot pass for an amount. "-" marks a value that
    // is Empty or Null.
    if (v.istText()) return v.textWert().isEmpty() ? "" : ("'" + v.textWert().toStdString() + "'");
    if (v.istEmpty() || v.istNull()) return "-";
    return vb::CCur(v).toInvariantString().toStdString();
}

struct Fall {
    const char* name;
    bool brutto;
    vb::Variant menge;
    const char* einzel;  // the entered unit price
    const char* gesamt;  // the entered total (typed without unit price)
    const char* prozent;
    int preisstellen;
    // expected: entered unit, entered total, other unit, other total
    std::string eEinzel, eGesamt, aEinzel, aGesamt;
};

}  // namespace

TEST(Positionspreise, TabelleDerFaelle) {
    // Halves round up: 0.50 plus 7 % is 0.535 and gives 0.54, while 0.05 gives 0.0535 and stays
    // 0.05. With three decimals, 3 times 1.235 is 3.705, and the total still has two decimals,
    // 3.71. A total without a unit price is taxed as it stands, whatever the quantity.
    const Fall faelle[] = {
        {"netto 19 %", false, vb::Variant(3.0f), "10", nullptr, "19", 2, "10", "30", "11.9", "35.7"},
        {"brutto 19 %", true, vb::Variant(3.0f), "11,90", nullptr, "19", 2, "11.9", "35.7", "10", "30"},
        {"halber Cent auf", false, vb::Variant(1.0f), "0,50", nullptr, "7", 2, "0.5", "0.5", "0.54", "0.54"},
        {"halber Cent ab", false, vb::Variant(1.0f), "0,05", nullptr, "7", 2, "0.05", "0.05", "0.05", "0.05"},
        {"Menge 0 zählt 1", false, vb::Variant(0.0f), "10", nullptr, "19", 2, "10", "10", "11.9", "11.9"},
        {"Menge leer zählt 1", false, vb::Variant(), "10", nullptr, "19", 2, "10", "10", "11.9", "11.9"},
        {"Menge negativ", false, vb::Variant(-2.0f), "10", nullptr, "19", 2, "10", "-20", "11.9", "-23.8"},
        {"Menge 0,1", false, vb::Variant(0.1f), "10", nullptr, "0", 2, "10", "1", "10", "1"},
        {"Menge 0,1 brutto", true, vb::Variant(0.1f), "3,33", nullptr, "19", 2, "3.33", "0.33", "2.8", "0.28"},
        {"ohne Steuer", false, vb::Variant(2.0f), "4,99", nullptr, "0", 2, "4.99", "9.98", "4.99", "9.98"},
        {"Summe ohne Einzelpreis", false, vb::Variant(2.0f), "", "100", "19", 2, "", "100", "", "119"},
        {"Summe brutto ohne Einzelpreis", true, vb::Variant(), nullptr, "119", "19", 2, "-", "119", "", "100"},
        {"nichts", false, vb::Variant(1.0f), nullptr, nullptr, "19", 2, "-", "-", "", ""},
        {"drei Nachkommastellen", false, vb::Variant(3.0f), "1,235", nullptr, "19", 3, "1.235", "3.71", "1.47", "4.41"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Positionszeile z;
        z.Menge = f.menge;
        // References into the line, so after the call they show the side that was entered,
        // including a total worked out by the function.
        vb::Variant& einzel = f.brutto ? z.EinzelpreisBrutto : z.EinzelpreisNetto;
        vb::Variant& gesamt = f.brutto ? z.GesamtpreisBrutto : z.GesamtpreisNetto;
        einzel = betrag(f.einzel);
        gesamt = betrag(f.gesamt);
        vb::Currency p;
        vb::Currency::ausText(QString::fromUtf8(f.prozent), p);
        PositionPreisen(z, f.brutto, p, {2, f.preisstellen});
        EXPECT_EQ(zeigen(einzel), f.eEinzel);
        EXPECT_EQ(zeigen(gesamt), f.eGesamt);
        EXPECT_EQ(zeigen(f.brutto ? z.EinzelpreisNetto : z.EinzelpreisBrutto), f.aEinzel);
        EXPECT_EQ(zeigen(f.brutto ? z.GesamtpreisNetto : z.GesamtpreisBrutto), f.aGesamt);
    }
}

TEST(Positionspreise, NachkommastellenDesFormats) {
    EXPECT_EQ(FormatNachkommastellen(QStringLiteral("###,###,##0.00")), 2);
    // Only the section before the semicolon counts: three decimals, not six.
    EXPECT_EQ(FormatNachkommastellen(QStringLiteral("###,###,##0.000;-###,###,##0.000")), 3);
    EXPECT_EQ(FormatNachkommastellen(QStringLiteral("###,###,##0")), 0);
}
