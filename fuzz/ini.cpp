// Profile files come from other installations and old versions: the parser
// must take any bytes, and a write must read back whatever was there before.
#include <cstdint>
#include <cstdlib>

#include "platform/ini/Profiltext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ini::Profiltext t = ini::Profiltext::ausBytes(bytes);
    QString wert;
    for (const QString& a : t.abschnitte())
        for (const QString& k : t.schluessel(a)) t.lesen(a, k, wert);
    t.schreiben(QStringLiteral("Fuzz"), QStringLiteral("Schlüssel"), QStringLiteral("Wert \"x\""));
    ini::Profiltext zurueck = ini::Profiltext::ausBytes(t.alsUtf8());
    if (!zurueck.lesen(QStringLiteral("FUZZ"), QStringLiteral("schlüssel"), wert) || wert != QStringLiteral("Wert \"x\""))
        std::abort();
    return 0;
}
