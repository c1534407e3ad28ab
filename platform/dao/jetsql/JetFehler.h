#pragma once

#include <QString>

namespace dao::jet {

// Jet's German text for the errors of the translator; detail fills the "|".
QString FehlerText(long nummer, const QString& detail);
// Throws dao::DaoError with that text.
[[noreturn]] void Fehler(long nummer, const QString& detail);

}  // namespace dao::jet
