/*
 * Turns a stored picture path into an icon: BildLaden has DateiFinden settle the real file name,
 * then gathers the images in that file.
 */
#include "platform/ui/Bilder.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace ui {

QString DateiFinden(const QString& pfad) {
    if (pfad.isEmpty()) return {};
    QString p = pfad;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(p);
    if (info.isFile()) return info.filePath();
    QDir ordner = info.dir();
    if (!ordner.exists()) return {};
    const QString name = info.fileName();
    // The exact name missed, so the folder's entries are compared; the folder part itself gets no
    // such search.
    const QStringList eintraege = ordner.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : eintraege) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) return ordner.filePath(e);
    }
    return {};
}

bool BilddateiVorhanden(const QString& pfad) { return !DateiFinden(pfad).isEmpty(); }

QIcon BildLaden(const QString& pfad) {
    const QString datei = DateiFinden(pfad);
    if (datei.isEmpty()) return {};
    QIcon icon;
    QImageReader leser(datei);
    leser.setDecideFormatFromContent(true);
    int bilder = 0;
    do {
        QImage bild = leser.read();
        // An unreadable image ends the loop, and the ones before it stay in the icon.
        if (bild.isNull()) break;
        icon.addPixmap(QPixmap::fromImage(bild));
        ++bilder;
    } while (bilder < 64 && leser.jumpToNextImage());
    return icon;
}

}  // namespace ui
