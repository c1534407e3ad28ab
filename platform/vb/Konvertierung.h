#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

namespace vb {

// VB's conversion functions as they behave on a German system, whatever the
// user's locale: "," is the decimal comma, "." the thousands point, dates are
// dd.mm.yyyy. Null raises error 94, a text that is no number error 13, a value
// out of range error 6 (all as vb::Fehler). Empty converts to 0, "" or False.

Currency CCur(const Variant& v);   // rounds half to even to four decimals
int16_t CInt(const Variant& v);    // banker's rounding: CInt(2.5) = 2, CInt(3.5) = 4
int32_t CLng(const Variant& v);
float CSng(const Variant& v);
double CDbl(const Variant& v);
bool CBool(const Variant& v);      // texts: numbers, "True"/"False", "Wahr"/"Falsch"
QString CStr(const Variant& v);    // "12,5", "Wahr", "24.12.2024 13:05:00"
double CDate(const Variant& v);    // OLE day number; a text must be a valid date
Variant CVDate(const Variant& v);  // as CDate, typed Date; Null stays Null

// Str: number with a leading blank for non-negative values and "." as decimal
// point (" 12.5", "-3"); texts are converted to a number first.
QString Str(const Variant& v);
// Val: reads a number from the start of the text ("." decimal point, blanks
// ignored, &H / &O prefixes, E exponent) and stops at the first other
// character: Val("12,5") = 12, Val("abc") = 0.
double Val(const Variant& v);

bool IsNumeric(const Variant& v);
bool IsDate(const Variant& v);
inline bool IsNull(const Variant& v) { return v.istNull(); }
inline bool IsEmpty(const Variant& v) { return v.istEmpty(); }

// Rounds half to even (CInt, CLng); throws Überlauf outside the int64 range.
int64_t BankRunden(double d);

// A digit as numbers are written in texts, SQL and input fields: ASCII only
// (QChar::isDigit takes the digits of every script).
inline bool IstZiffer(QChar c) { return c >= u'0' && c <= u'9'; }

// Parsers and writers for texts, without errors.
// A number as CDbl reads it ("-1.234,56", "12,5 €", "(3)", "1,5E3", "&HFF").
bool TextAlsZahl(QStringView text, double& ergebnis);
// The same, exact to four decimals (rounded half to even).
bool TextAlsCurrency(QStringView text, Currency& ergebnis);
// A date and/or time as CDate reads it: "24.12.2024", "24.12.24", "1.2.",
// "2024-12-24", "24. Dezember 2024", "13:05", "24.12.2024 13:05:30", "1:05 PM".
bool TextAlsDatum(QStringView text, double& oleTage);
// Numbers as CStr writes them: 15 significant digits for Double, 7 for Single.
QString ZahlAlsText(double d, bool single = false);
// A day number as CStr writes it (date, time or both).
QString DatumAlsText(double oleTage);

// Null-tolerant conversions for the database engine: Null and values that do
// not convert give std::nullopt instead of an error.
std::optional<double> alsDouble(const Variant& v);
std::optional<Currency> alsCurrency(const Variant& v);
std::optional<QString> alsText(const Variant& v);
std::optional<bool> alsBool(const Variant& v);
std::optional<double> alsDatum(const Variant& v);

// The default when wert lies outside unten..oben, else wert.
int16_t WertImBereich(int wert, int unten, int oben, int16_t vorgabe);

}  // namespace vb
