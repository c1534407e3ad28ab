#pragma once

#include "platform/vb/Currency.h"

namespace ui {
class Zahlenfeld;
}

// The value of an amount field as a currency; a field being typed into
// gives what its text reads as, so that what the mask shows beside it
// follows the typing.
vb::Currency Feldbetrag(const ui::Zahlenfeld* z);
