#pragma once

#include <vector>

#include "platform/vb/Fehler.h"

namespace dao {

// A database error with Jet's number and German text.
class DaoError : public vb::Fehler {
public:
    using vb::Fehler::Fehler;
};

// Jet's German text for an error number; detail fills the "|" place holders
// of the text (the offending name or expression). Texts with two place
// holders (computer and user) take detail as "computer|user".
QString JetFehlerText(long nummer, const QString& detail = {});
[[noreturn]] void JetFehler(long nummer, const QString& detail = {});

// The engine's error list (DBEngine.Errors): the errors of the last failed
// operation, the first one first. JetFehler replaces it with its error; a
// layer that wraps an error (the data control's 3426 over a 3021) appends.
void FehlerMerken(const DaoError& e, bool anhaengen = false);
const std::vector<DaoError>& FehlerListe();

}  // namespace dao
