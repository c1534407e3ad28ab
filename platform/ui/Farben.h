#pragma once

#include <cstdint>

namespace ui {

// An OLE colour as its RGB value (red in the lowest byte): an RGB value
// stays; a system colour (high bit set, index in the low bits) becomes its
// current value from the application's palette, or the standard colour of a
// Windows desktop without one; anything else gives 0.
int32_t FarbeUebersetzen(int32_t farbe);

// The system colour of that index (COLOR_BTNFACE 15 ...).
inline int32_t Systemfarbe(int index) { return FarbeUebersetzen(int32_t(0x80000000u | uint32_t(index))); }

}  // namespace ui
