// Field-assignment files may be edited by hand or come from an older
// version: any bytes give at most eleven lines, and what they hold writes
// back to the same lines.
#include <cstdint>
#include <cstdlib>

#include "import/Importzuweisung.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList zeilen = ZuweisungsdateiZeilen(bytes);
    if (zeilen.size() > 11) std::abort();
    Importzuweisung z;
    auto zeile = [&](int n) { return n <= zeilen.size() ? zeilen[n - 1] : QString(); };
    z.quellart = zeile(1);
    z.ordner = zeile(2);
    z.datei = zeile(3);
    z.oem = ZuweisungsdateiSchalter(zeile(4));
    z.feldnamen = ZuweisungsdateiSchalter(zeile(5));
    z.anfuehrung = ZuweisungsdateiSchalter(zeile(6));
    z.trenner = zeile(7);
    z.accesstabelle = zeile(8);
    z.automatisch = ZuweisungsdateiSchalter(zeile(9));
    z.zieltabelle = zeile(10);
    z.zuweisungen = ZuweisungenAusZeile(zeile(11));
    // Line breaks inside an item cannot survive a line-based file.
    for (const QString& t : {z.quellart, z.ordner, z.datei, z.trenner, z.accesstabelle, z.zieltabelle})
        if (t.contains(u'\r') || t.contains(u'\n')) std::abort();
    const QStringList wieder = ZuweisungsdateiZeilen(ZuweisungsdateiText(z));
    if (wieder.size() != 11) std::abort();
    for (int i : {1, 2, 3, 7, 8, 10})
        if (wieder[i - 1] != zeile(i)) std::abort();
    if (ZuweisungenAusZeile(wieder[10]) != z.zuweisungen) std::abort();
    (void)ZuweisungsnamePruefen(zeile(1));
    return 0;
}
