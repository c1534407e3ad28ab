// Text files of the foreign-data import: the first byte chooses separator,
// quoting and decoding; any rest reads record by record to its end or to a
// clear error, never beyond the buffer.
#include <cstdint>
#include <cstdlib>

#include "import/Fremdtextquelle.h"
#include "platform/files/Textfelder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t wahl = data[0];
    static const char* trenner[] = {";", ",", "|", "", "\t", ";,", "  ", "\""};
    Textoptionen o;
    o.trenner = QString::fromUtf8(trenner[wahl & 7]).trimmed();
    o.anfuehrung = (wahl & 8) != 0;
    o.oem = (wahl & 16) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    Textquelle q;
    if (!q.AusBytes(bytes, o)) {
        if (!bytes.contains('\0') && !dateien::IstUtf16MitBom(bytes)) std::abort();
        return 0;
    }
    QStringList felder;
    long vorher = 0, saetze = 0;
    Textquelle::Stand s;
    while ((s = q.Naechster(felder)) == Textquelle::Stand::Satz) {
        if (q.Zeile() <= vorher || felder.isEmpty()) std::abort();
        vorher = q.Zeile();
        if (q.Prozent() < 0 || q.Prozent() > 100) std::abort();
        if (++saetze > bytes.size() + 1) std::abort();
    }
    if (s == Textquelle::Stand::Fehler && q.Meldung().isEmpty()) std::abort();
    return 0;
}
