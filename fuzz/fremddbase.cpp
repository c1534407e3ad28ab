// dBase tables come from other programs: any bytes either read or fail with
// 3049, never read past the buffer. The bytes after the marker "DBTMEMO" are
// the memo file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/dao/DaoError.h"
#include "platform/dao/fremd/Dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype marke = bytes.indexOf("DBTMEMO");
    const QByteArray dbf = marke < 0 ? bytes : bytes.left(marke);
    std::optional<QByteArray> dbt;
    if (marke >= 0) dbt = bytes.mid(marke + 7);
    try {
        auto d = dao::fremd::DbaseDatei::AusBytes(dbf, dbt, size % 2 == 0);
        long n = 0;
        while (d->Naechste()) {
            for (size_t i = 0; i < d->Felder().size(); ++i) (void)d->Wert(static_cast<int>(i));
            if (++n > d->Satzanzahl()) std::abort();
        }
    } catch (const vb::Fehler& e) {
        if (e.Nummer() != 3049) {
            std::fprintf(stderr, "Fehler %ld: %s\n", e.Nummer(), qPrintable(e.Beschreibung()));
            std::abort();
        }
    }
    return 0;
}
