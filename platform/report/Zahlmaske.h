#pragma once

#include <QString>
#include <optional>

#include "platform/vb/Currency.h"

namespace report {

// A plain number mask ("#,##0.00", "###,###,##0.00", "0", "0.0000") read
// once, so a table cell formats its amount without parsing the mask again.
// It gives exactly what vb::Format gives for such masks; any other mask
// (sections, literals, optional decimals, scaling) is left to vb::Format.
struct Zahlmaske {
    int dezimalen = 0;    // fixed decimals
    int mindestens = 0;   // integer digits shown at least ('0' before the point)
    bool gruppiert = false;

    static std::optional<Zahlmaske> lesen(const QString& maske);
    QString formatieren(vb::Currency z) const;
};

}  // namespace report
