#pragma once

#include <cstdint>

struct UStKuerzelEintrag;

// Rebuilds the active client's UStKuerzelListe from table UStKuerzel of the
// client database (also while the direct link is on): always ten entries,
// entry i for the row with LfdNr i, an empty entry (no number, no account,
// rate 0) where that row is missing or the table cannot be read. A value
// that cannot be converted leaves its field of the entry empty.
void UStKuerzelLaden();

// The first entry of UStKuerzelListe whose number is nr, or nullptr; free
// slots match no number.
const UStKuerzelEintrag* UStKuerzelSuchen(int16_t nr);
