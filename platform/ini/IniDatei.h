#pragma once

#include <QString>

#include "platform/vb/Variant.h"

// The INI routines of the component libraries: the caller names the file;
// an empty file name switches both off.
namespace ini {

// At most 1023 characters come back; a missing key gives the default.
QString IniDateiLesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe,
                      const QString& iniDatei);
// Numbers are written as their decimal text in the user's format. False
// when the file could not be written (nothing else is reported).
bool IniDateiSchreiben(const QString& abschnitt, const QString& schluessel, const vb::Variant& wert,
                       const QString& iniDatei);

}  // namespace ini
