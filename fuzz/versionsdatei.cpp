// The version file of the web update comes from a server: any bytes decode
// and read without a crash, version and release are plain numbers or empty,
// and every release file offered is a plain name in the download folder.
#include <cstdint>
#include <cstdlib>

#include "dialogs/Versionsdatei.h"

namespace {

bool ziffernOderLeer(const QString& t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return t.size() <= 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString text = corvexa::VersionstextDekodieren(
        QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1)));
    const corvexa::Versionsangaben a = corvexa::VersionsdateiLesen(text, (data[0] & 1) != 0);
    if (!ziffernOderLeer(a.version) || !ziffernOderLeer(a.release)) std::abort();
    if (!a.datei.isEmpty() && !corvexa::SchlichterDateiname(a.datei)) std::abort();
    for (const corvexa::Releasevariante& v : a.varianten)
        if (!corvexa::SchlichterDateiname(v.datei)) std::abort();
    (void)corvexa::UpdateAngeboten(a.release, data[0] >> 1, a.datei);
    QString anzeige;
    (void)corvexa::NeuereHinweise(a.hinweise, a.version, a.release, data[0] >> 1, &anzeige);
    return 0;
}
