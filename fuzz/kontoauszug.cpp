// Bank statements come from outside: the first byte chooses the layout
// (every one of the fourteen: MT940, the delimited bank layouts, the
// Postbank tab layout) and two options, the rest is the file's bytes, read
// by one reader call without a file or a window. Any bytes read without a
// crash or hang, and every booking cell is empty, a date or an amount.
#include <cstdint>
#include <cstdlib>

#include "import/Kontoauszugleser.h"
#include "platform/vb/Konvertierung.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    KontoauszugZustand z;
    z.TabelleLeeren();
    z.Format = int16_t(data[0] % int(Kontoauszugformate.size()));
    z.Optionen[2] = (data[0] & 0x40) != 0;
    z.Optionen[5] = (data[0] & 0x80) != 0;
    long zuordnungen = 0;
    KontoauszugTextLesen(z, QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)), 40,
                         [&](const QString&, long) { ++zuordnungen; });
    const ui::TabellenArray& t = z.Importtabelle;
    if (long(z.Zeilen.size()) != std::max<long>(0, t.Count(1))) std::abort();
    for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
        const vb::Variant d = t.Value(r, SpalteDatum);
        if (!d.istEmpty() && !d.istDatum()) std::abort();
        for (long s : {long(SpalteSoll), long(SpalteHaben)}) {
            const vb::Variant b = t.Value(r, s);
            if (!b.istEmpty() && b.typ() != vb::VarType::Currency) std::abort();
        }
        if (vb::alsText(t.Value(r, SpalteText)).value_or(QString()).size() > 40) std::abort();
    }
    return 0;
}
