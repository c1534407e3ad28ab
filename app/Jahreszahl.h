#pragma once

#include <QString>

// The short date format and its four-digit year. Linux has no system-wide
// setting the program could rewrite; the format of the user's locale is
// checked instead, and what the user accepts is kept as a setting of the
// program in the INI file ("AlleMandanten", "KurzesDatumsformat"), which is
// checked in its place from then on.

// The key of the program's own short date format.
QString KurzdatumsformatSchluessel();

// The format to check: the program's own setting when one is stored, else
// the locale's short date format.
QString KurzdatumsformatLesen();

// Asks once per start when the format shows the year with fewer than four
// digits, and on Yes stores the format with every "yy" made "yyyy".
void JahreszahlPruefen();
