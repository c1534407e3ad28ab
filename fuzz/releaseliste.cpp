// The release list of an update is read before anything is installed: any
// bytes either read as a list or fail with a reason, every file named in it
// lies inside the release folder, and a list read writes back to itself.
#include <cstdint>
#include <cstdlib>

#include "platform/freigabe/Releaseliste.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    freigabe::Releaseliste liste;
    QString fehler;
    if (!freigabe::ListeLesen(text, &liste, &fehler)) {
        if (fehler.isEmpty()) std::abort();
        return 0;
    }
    for (const freigabe::Listeneintrag& e : liste.dateien) {
        if (e.pfad.isEmpty() || e.pfad.startsWith(u'/') || e.groesse < 0 || e.hash.size() != 128) std::abort();
        for (const QString& teil : e.pfad.split(u'/'))
            if (teil.isEmpty() || teil == u"." || teil == u"..") std::abort();
    }
    const QByteArray geschrieben = freigabe::ListeSchreiben(liste);
    freigabe::Releaseliste zurueck;
    if (!freigabe::ListeLesen(geschrieben, &zurueck, &fehler) || freigabe::ListeSchreiben(zurueck) != geschrieben)
        std::abort();
    return 0;
}
