// Archives to restore or to install come from a user's disk or a download:
// any bytes list, test and unpack without a crash and never write outside
// the target folder or make a link; a repaired archive then tests clean.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "platform/zip/ZipSteuerung.h"

namespace {

bool schreiben(const QString& pfad, const uint8_t* data, size_t size) {
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryDir ordner;
    if (!ordner.isValid()) return 0;
    const QString archiv = ordner.filePath(QStringLiteral("a.zip"));
    if (!schreiben(archiv, data, size)) return 0;

    {
        ziparchiv::ZipSteuerung z;
        z.Modus = ziparchiv::ZipModus::Auflisten;
        z.Archiv = archiv;
        z.FileInfo = [](const QString&, int64_t groesse, int64_t gepackt, uint32_t, int, int, int, int, int) {
            if (groesse < 0 || gepackt < 0) std::abort();
        };
        z.Entpacken();
        z.Pruefen(archiv);
    }
    for (bool mitOrdnern : {false, true}) {
        ziparchiv::ZipSteuerung z;
        z.Modus = ziparchiv::ZipModus::Entpacken;
        z.Archiv = archiv;
        z.Zielordner = ordner.filePath(QStringLiteral("ziel"));
        z.MitOrdnern = mitOrdnern;
        z.Entpacken();
        // Only the archive and the target folder may stand in the temporary folder.
        for (const QFileInfo& fi : QDir(ordner.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                     QDir::NoDotAndDotDot))
            if (fi.fileName() != u"a.zip" && fi.fileName() != u"ziel") std::abort();
        QDirIterator it(z.Zielordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileInfo().isSymLink()) std::abort();
        }
        QDir(z.Zielordner).removeRecursively();
    }
    {
        ziparchiv::ZipSteuerung z;
        const int code = z.Reparieren(true, archiv);
        if (code == 0 || code == ziparchiv::ZipEintraegeVerloren) {
            ziparchiv::ZipSteuerung p;
            if (p.Pruefen(archiv) != 0) std::abort();
        }
    }
    return 0;
}
