#pragma once

#include <QString>

#include "framework/Maskenlayout.h"

// The stored text form of the user's booking-mask layout (INI section
// "BuchungsmaskeV9"), as the designer and the options command write it.

// Key of an element: "Element" and the number in two digits.
QString MaskenelementSchluessel(int element);
// " 8.079848; 45.3125; 16.82509; 5.255682;False;-2147483640;-2147483643;;"
QString MaskenelementText(const MaskenFeldLayout& e);
// "0;7;-2147483640;-2147483633;1,2,3,...,13,;-2147483643"
QString MaskenAllgemeinText(const MaskenLayoutAllgemeinTyp& a);
