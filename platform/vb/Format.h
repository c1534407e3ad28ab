#pragma once

#include <QString>

#include "platform/vb/Datum.h"
#include "platform/vb/Variant.h"

namespace vb {

// VB's Format as on a German system, whatever the user's locale. In a number
// mask "." is the decimal place holder and "," the thousands place holder;
// the output uses "," and ".". Rounding is half away from zero on the value
// as shown with 15 significant digits (7 for Single, exact for Currency).
//
// Number masks have up to four sections: positive; negative; zero; Null. A
// negative value formatted by the first section gets a leading "-" even when
// it rounds to zero ("-0,00"); an empty section takes the format of the first.
// Date masks: d dd ddd dddd ddddd dddddd w ww m mm mmm mmmm q y yy yyyy h hh
// n nn s ss ttttt c AM/PM am/pm A/P a/p, "/" is the date separator (".");
// \x and "..." are literals. Named formats: "General Number", "Currency",
// "Fixed", "Standard", "Percent", "Scientific", "Yes/No", "True/False",
// "On/Off", "General Date", "Long Date", "Medium Date", "Short Date",
// "Long Time", "Medium Time", "Short Time". Text masks: @ & < > !.
// An empty mask gives CStr's text; Null gives "" unless a fourth section says
// otherwise. Texts that are numbers or dates are formatted as such, other
// texts under a number or date mask come back unchanged.
QString Format(const Variant& wert, const QString& maske = {}, int erster = vbSunday, int ersteWoche = vbFirstJan1);

// The display format of the number and date input fields: the same masks,
// but an empty section shows nothing ("#0;;" shows 0 as "").
QString FormatFeld(const Variant& wert, const QString& maske);

// Rounds half away from zero to the given decimals on the value as Format
// shows it (Round(2.675, 2) = 2.68); for amounts formatted with their mask.
double FormatRunden(double wert, int dezimalen);

}  // namespace vb
