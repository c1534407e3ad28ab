// The backup list ".Sicherungsstand" lies in a user's folder, where anything
// may write it: any bytes must read as a list or as damaged (no entries), and
// a list written must read back to the same entries.
#include <cstdint>
#include <cstdlib>

#include "dialogs/Archivattribut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QHash<QByteArray, corvexa::Dateistand> staende;
    if (!corvexa::SicherungsstandTextLesen(text, staende)) {
        if (!staende.isEmpty()) std::abort();
        return 0;
    }
    for (auto it = staende.cbegin(); it != staende.cend(); ++it)
        if (it.key().isEmpty() || it->groesse < 0 || it->sekunden < 0 || it->nanosekunden < 0) std::abort();
    QHash<QByteArray, corvexa::Dateistand> zurueck;
    if (!corvexa::SicherungsstandTextLesen(corvexa::SicherungsstandText(staende), zurueck) || zurueck != staende)
        std::abort();
    return 0;
}
