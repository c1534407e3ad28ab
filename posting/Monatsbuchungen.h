#pragma once

#include <QString>
#include <cstdint>

#include "platform/vb/Variant.h"

// Where a row stands in its month: the account, the month's first day, the
// row's date (a whole day), voucher number and running number.
struct Monatsbuchungsort {
    QString konto;
    double monatsbeginn = 0, datum = 0;
    vb::Variant belegnummer;        // Null sorts first
    int32_t lfdNr = 0;
    int32_t ohneLfdNr = 0;          // a row not to count (0: none)
    bool direktverbindung = false;  // split bookings count through their lines
    // The days of the month before the row's are summed apart
    // (MonatsspanneSql) and left out here.
    bool ohneFruehereTage = false;
};
// One row, one column: the signed sum of what the rows of the month before
// the row in the window's order (Belegdatum, Belegnummer, LfdNr) post on
// the account, in every role it has in them (source, counter and VAT
// account), as posting books them. Each role is read from its account's
// index; only the rows of the row's own day are looked up further.
QString MonatsbuchungenSql(const Monatsbuchungsort& ort);
// Rows of Belegdatum and Summe: what the rows of the account dated from von
// to before bis post on it, as MonatsbuchungenSql counts them outside split
// bookings, by date and role (a date may come once per role). The part of a
// row's month before its day is the sum of its days (Tagessummen), which are
// kept, so that moving between the rows of a month reads few rows.
QString MonatsspanneSql(const Monatsbuchungsort& ort, double von, double bis);
