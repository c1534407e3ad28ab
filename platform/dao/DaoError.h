#pragma once

#include "platform/vb/Fehler.h"

namespace dao {

// A database error with Jet's number and German text.
class DaoError : public vb::Fehler {
public:
    using vb::Fehler::Fehler;
};

// Jet's German text for an error number; detail fills the "|" place holders
// of the text (the offending name or expression).
QString JetFehlerText(long nummer, const QString& detail = {});
[[noreturn]] void JetFehler(long nummer, const QString& detail = {});

}  // namespace dao
