// Jet databases of other programs are read for the foreign-data import: any
// bytes either open and read table by table or fail with 3049 (3078 for a
// table the catalogue names but cannot give), never past a buffer.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "platform/dao/DaoError.h"
#include "platform/dao/fremd/FremdDatenbank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir ordner;
    if (!ordner.isValid()) return 0;
    const QString pfad = ordner.filePath(QStringLiteral("fremd.mdb"));
    {
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        auto db = dao::fremd::FremdDatenbank::Oeffnen(pfad);
        (void)db->JetVersion();
        for (const QString& name : db->Tabellen()) {
            try {
                auto t = db->TabelleOeffnen(name);
                for (int zeilen = 0; zeilen < 200 && t->Naechste(); ++zeilen)
                    for (size_t i = 0; i < t->Felder().size(); ++i) {
                        (void)t->Wert(static_cast<int>(i));
                        (void)t->Binaer(static_cast<int>(i));
                    }
            } catch (const vb::Fehler& e) {
                if (e.Nummer() != 3049 && e.Nummer() != 3078) std::abort();
            }
        }
    } catch (const vb::Fehler& e) {
        if (e.Nummer() != 3049) std::abort();
    }
    return 0;
}
