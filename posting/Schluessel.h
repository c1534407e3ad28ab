#pragma once

#include <cstdint>

#include "platform/vb/Variant.h"

// Keys of new records, by the master-data kind of their table:
//   1 Konten (KontoNr, text)    2 Journal (LfdNr)      3 Buchungsvorlagen (Nr)
//   5 Kostenstellen             2001 Kunden (Nr)       2002 Artikel (Nr)
//   2003 Vorgang (RgNr)
// The accounts, journal, templates and cost centres are those of the linked
// database while the direct link is on.

// The key that follows the highest one in use below the table's bound
// ("9999999999" for accounts, 32000 for 16-bit cost centres, 10000 for
// templates, else 2000000000): a number + 1, a text counted up. Empty table:
// "0001" for accounts, else 1. With erweitern the key is taken as text, and a
// text that would run over ("9999" to "0000") is first made one "0" longer
// while the field allows, so that the proposal sorts after it ("99991").
// Empty for an unknown kind or a table that cannot be read. Two stations
// asking at once get the same proposal: the caller inserts at once and
// handles the refused duplicate.
vb::Variant NaechsterSchluessel(int16_t art, bool erweitern);

// True when no record of the table has this key; False when it exists, for
// Null or "", for kind 2003 and unknown kinds, and when the table cannot be
// read.
bool SchluesselFrei(int16_t art, const vb::Variant& schluessel);
