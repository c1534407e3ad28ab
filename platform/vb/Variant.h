#pragma once

#include <QString>
#include <cstdint>

#include "platform/vb/Currency.h"

namespace vb {

// VarType codes as VB reports them.
enum class VarType : uint8_t {
    Empty = 0,
    Null = 1,
    Integer = 2,   // 16 bit
    Long = 3,      // 32 bit
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,      // OLE day number: day 0 = 1899-12-30, fraction = time of day
    String = 8,
    Boolean = 11,  // -1 / 0
};

// Marker for a Date value built from an OLE day number.
struct DatumWert {
    double tage;
};

// The VB Variant. Empty, Null and "" stay distinct.
class Variant {
public:
    Variant() = default;                       // Empty
    Variant(bool b);                           // Boolean
    Variant(int16_t i);                        // Integer
    Variant(int32_t l);                        // Long
    Variant(float f);                          // Single
    Variant(double d);                         // Double
    Variant(Currency c);                       // Currency
    Variant(DatumWert d);                      // Date
    Variant(const QString& s);                 // String
    Variant(QString&& s);
    Variant(const char* utf8);                 // String
    Variant(int64_t) = delete;                 // no implicit narrowing: use CLng / Currency

    static Variant Null();
    static Variant Empty() { return {}; }
    static Variant Datum(double oleTage) { return Variant(DatumWert{oleTage}); }
    static Variant Integer(int v);  // checks the 16-bit range (Überlauf)
    static Variant Long(int64_t v); // checks the 32-bit range (Überlauf)

    VarType typ() const { return m_typ; }
    bool istEmpty() const { return m_typ == VarType::Empty; }
    bool istNull() const { return m_typ == VarType::Null; }
    bool istText() const { return m_typ == VarType::String; }
    bool istZahl() const;   // Integer, Long, Single, Double, Currency, Boolean
    bool istDatum() const { return m_typ == VarType::Date; }

    // Raw access; only valid for the matching type (asserted).
    bool boolWert() const;
    int64_t ganzWert() const;      // Integer, Long, Boolean (-1/0)
    double doubleWert() const;     // Single, Double, Date
    Currency currencyWert() const;
    const QString& textWert() const;

    // Exact equality of type and value (for tests and containers), not VB's "=".
    bool identisch(const Variant& o) const;

private:
    VarType m_typ = VarType::Empty;
    int64_t m_i = 0;   // Integer, Long, Boolean, Currency raw
    double m_d = 0;    // Single, Double, Date
    QString m_s;
};

// VB's operators. Null propagates (except where VB says otherwise: & and
// the logical operators with a decisive operand); Empty is 0 or "".
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant Verketten(const Variant& a, const Variant& b);   // the & operator
Variant GanzzahlDivision(const Variant& a, const Variant& b);  // the \ operator
Variant Modulo(const Variant& a, const Variant& b);            // Mod
Variant Negieren(const Variant& a);
Variant Und(const Variant& a, const Variant& b);   // And (bitwise on -1/0)
Variant Oder(const Variant& a, const Variant& b);  // Or
Variant Nicht(const Variant& a);                   // Not

// VB comparison: returns Null when either side is Null, else Boolean.
// Text against text compares binary unless textVergleich (Option Compare Text:
// without regard to case, umlauts included).
Variant Vergleich(const Variant& a, const char* op, const Variant& b, bool textVergleich = false);
// -1, 0, 1 for ordering (Null and Empty first); for sort and tests.
int VergleichWert(const Variant& a, const Variant& b, bool textVergleich = false);

}  // namespace vb
