// The user's booking-mask layout comes from a shared INI file that any
// station or an old version may have written: the reader must take any
// text, and an incomplete user mask must end on the first standard mask.
#include <QHash>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "framework/Maskenlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QHash<QString, QString> werte;
    for (const QString& zeile : text.split(u'\n')) {
        const qsizetype gleich = zeile.indexOf(u'=');
        if (gleich > 0) werte.insert(zeile.left(gleich).trimmed(), zeile.mid(gleich + 1).trimmed());
    }
    int16_t code = Benutzermaske;
    MaskenlayoutAusTexten(code, [&werte](const QString& k) { return werte.value(k); });
    if (code != Benutzermaske && code != 0) std::abort();
    for (int n = 1; n <= MaskenElementAnzahl; ++n) {
        const MaskenFeldLayout& e = MaskenLayout[n];
        // Stored numbers are whatever was written; the reader must not turn them into NaN.
        if (e.Links != e.Links || e.Oben != e.Oben || e.Breite != e.Breite || e.Hoehe != e.Hoehe) std::abort();
    }
    return 0;
}
