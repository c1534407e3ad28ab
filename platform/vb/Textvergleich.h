#pragma once

#include <QString>
#include <QStringView>

namespace vb {

// Text comparison as the program's data expects it (VB's text compare, Jet's
// German sort order): case does not count, umlauts included ("müller" =
// "Müller"); a letter with diacritic sorts with its base letter ("Ä" with "A",
// "ß" as "ss") and only after it when everything else is equal.
// Returns <0, 0, >0.
int TextVergleichen(QStringView a, QStringView b);
// The same on UTF-8 bytes (for SQLite collations and LIKE), with a fast path
// for ASCII.
int TextVergleichenUtf8(const char* a, int laengeA, const char* b, int laengeB);

// Case folding as the comparison sees it (for hashing and look-ups by name):
// two texts are equal under TextVergleichen exactly when their keys are equal.
QString TextSchluessel(QStringView a);

}  // namespace vb
