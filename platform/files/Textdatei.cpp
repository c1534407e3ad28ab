/*
 * Replaces a file's content as a whole through QSaveFile and reports failure as a number with a
 * German text. Every failing exit goes through one lambda, and only a successful commit puts the
 * new content under the target name.
 */
#include "platform/files/Textdatei.h"

#include <QFileInfo>
#include <QSaveFile>

namespace dateien {

bool AtomarSchreiben(const QString& pfad, const QByteArray& inhalt, Schreibfehler* fehler) {
    auto fehlschlag = [&](long nummer, const QString& text) {
        if (fehler) *fehler = {nummer, text};
        return false;
    };
    // 75: VB's "Fehler beim Zugriff auf Pfad/Datei", 57 "Fehler beim Lesen/Schreiben".
    if (QFileInfo(pfad).isDir())
        return fehlschlag(75, QStringLiteral("Fehler beim Zugriff auf Pfad/Datei: %1 ist ein Ordner.").arg(pfad));
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly))
        return fehlschlag(75, QStringLiteral("Fehler beim Zugriff auf Pfad/Datei: %1 (%2)").arg(pfad, f.errorString()));
    if (f.write(inhalt) != inhalt.size()) {
        // The reason is read first, because cancelWriting sets an error state of its own.
        const QString grund = f.errorString();
        f.cancelWriting();
        return fehlschlag(57, QStringLiteral("Fehler beim Schreiben der Datei %1 (%2)").arg(pfad, grund));
    }
    if (!f.commit())
        return fehlschlag(57, QStringLiteral("Fehler beim Schreiben der Datei %1 (%2)").arg(pfad, f.errorString()));
    return true;
}

}  // namespace dateien
