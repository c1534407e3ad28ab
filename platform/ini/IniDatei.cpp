/*
 * Thin wrappers over the profile-file functions for which an empty file name means that nothing is
 * read or written.
 */
#include "platform/ini/IniDatei.h"

#include "platform/ini/Profildatei.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace ini {

QString IniDateiLesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe,
                      const QString& iniDatei) {
    // Not even the default comes back here: without a file the result is an empty string.
    if (iniDatei.isEmpty()) return {};
    return ProfilLesen(iniDatei, abschnitt, schluessel, vorgabe, 1024);
}

bool IniDateiSchreiben(const QString& abschnitt, const QString& schluessel, const vb::Variant& wert,
                       const QString& iniDatei) {
    if (iniDatei.isEmpty()) return false;
    // A vb::Fehler thrown during the conversion ends as a plain false.
    try {
        return ProfilSchreiben(iniDatei, abschnitt, schluessel, vb::CStr(wert));
    } catch (const vb::Fehler&) {
        return false;
    }
}

}  // namespace ini
