// Saved booking tables of the statement import are files a user may have
// edited or an older version wrote: any bytes either read whole or leave the
// table untouched, and what was read writes back to the same table.
#include <cstdint>
#include <cstdlib>

#include "import/Importtabellendatei.h"
#include "platform/vb/Konvertierung.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ui::TabellenArray t(1, 1, 0, 7);
    t.SetValue(1, 0, vb::Variant(QStringLiteral("vorher")));
    QString fehler;
    if (!ImporttabelleAusText(bytes, t, &fehler)) {
        if (t.Count(1) != 1 || vb::alsText(t.Value(1, 0)).value_or(QString()) != QStringLiteral("vorher")) std::abort();
        return 0;
    }
    ui::TabellenArray zurueck(1, 0, 0, 7);
    if (!ImporttabelleAusText(ImporttabelleText(t), zurueck, &fehler)) std::abort();
    if (ImporttabelleText(zurueck) != ImporttabelleText(t)) std::abort();
    // The search-word list's stored form takes any text too.
    ui::TabellenArray liste;
    SuchwortlisteAusText(QString::fromUtf8(bytes), liste);
    ui::TabellenArray wieder;
    SuchwortlisteAusText(SuchwortlisteText(liste), wieder);
    if (wieder.Count(1) != liste.Count(1) && !SuchwortlisteText(liste).contains(u'=')) std::abort();
    return 0;
}
