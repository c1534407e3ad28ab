#pragma once

// What keeps a master record from being deleted: the rows of other tables
// that name its key. Bookings, templates and invoices that name a key that
// no longer exists would take another record's values once the key is
// given out again.

#include <QString>
#include <cstdint>

#include "platform/vb/Variant.h"

// The refusal text for deleting the record of the kind with this key (an
// account number as text, the other keys as numbers); empty when nothing
// uses it. For accounts the first year with a posting comes first. Throws
// vb::Fehler when a check cannot run.
QString StammdatenVerwendung(int16_t art, const vb::Variant& schluessel);
