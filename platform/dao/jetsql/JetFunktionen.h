#pragma once

#include <QStringView>

struct sqlite3;

namespace dao::jet {

// The functions a Jet text may call. The translator prints each one in its
// own way; the check of outside conditions accepts exactly these (without
// the aggregates).
enum class Fn {
    IIf, IsNull, Nz, Switch, Choose,
    Trim, LTrim, RTrim, Left, Right, Mid, Len, InStr, UCase, LCase, Replace, Space, String, Chr, Asc, StrComp,
    BelegnummernVergleichen,
    Str, Val, CStr, CInt, CLng, CSng, CDbl, CCur, CDate, CBool, CByte, Format, IsNumeric, IsDate,
    Year, Month, Day, Weekday, Hour, Minute, Second, DatePart, DateSerial, TimeSerial, DateAdd, DateDiff,
    DateValue, TimeValue, Date, Now, Time,
    Abs, Int, Fix, Round, Sgn, Sqr, Exp, Log,
    Sum, Avg, Min, Max, Count, First, Last, StDev, StDevP, Var, VarP,
};

struct FunktionInfo {
    const char16_t* name;
    Fn fn;
    int minArgs;
    int maxArgs;
    bool aggregat;
};

// Looks a function up by its Jet name without regard to case; a trailing "$"
// (Left$, Trim$) names the same function. nullptr when unknown.
const FunktionInfo* FunktionSuchen(QStringView name);

// Type tags the translator passes to the functions whose result depends on
// the Jet type of a value (Format, CStr, ...): the Jet type code, or
// TagCurrencyRoh for a Currency in ten-thousandths.
inline constexpr int TagCurrencyRoh = 105;

}  // namespace dao::jet
