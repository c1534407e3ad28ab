/*
 * Packs a signed release tree into a ZIP archive, reads its list back and prepares the unpacking.
 * Packing takes its names from the list passed in, not from what lies in the folder. Reading
 * fetches list and signature into memory and parses the list after the signature has held. The
 * unpacking setup copies file modes out of a list the caller hands over.
 */
#include "platform/freigabe/Releasearchiv.h"

#include "platform/freigabe/Signatur.h"
#include "platform/zip/Zip.h"
#include "platform/zip/ZipSteuerung.h"

namespace freigabe {

namespace {

QString listenname() { return QString::fromLatin1(ListenName); }
QString signaturname() { return listenname() + QLatin1String(SignaturEndung); }

}  // namespace

bool ReleaseArchivPacken(const QString& ordner, const Releaseliste& liste, const QString& archiv, QString* fehler) {
    ziparchiv::ZipSteuerung zip;
    zip.Modus = ziparchiv::ZipModus::Packen;
    zip.Archiv = archiv;
    zip.Quellordner = ordner;
    zip.MitOrdnern = true;
    // ListeErstellen leaves the list and its signature out of the entries, so both are added by
    // hand.
    for (const QString& n : {listenname(), signaturname()}) zip.Namen << ziparchiv::ZipName(n, n);
    for (const Listeneintrag& e : liste.dateien) zip.Namen << ziparchiv::ZipName(e.pfad, e.pfad);
    if (const int code = zip.Packen(); code != 0) {
        if (fehler) *fehler = zip.BeschreibungPacken(code);
        return false;
    }
    return true;
}

bool ArchivListeLesen(const QString& archiv, Releaseliste* liste, QString* fehler) {
    QByteArray text, signatur;
    if (!ziparchiv::EintragLesen(archiv, listenname(), &text, 16 * 1024 * 1024).ok() ||
        !ziparchiv::EintragLesen(archiv, signaturname(), &signatur, 1024).ok()) {
        if (fehler) *fehler = QStringLiteral("Das Archiv enthält keine Freigabeliste mit Signatur.");
        return false;
    }
    // The order of the && matters: unverified bytes never reach the parser.
    return DatenPruefen(text, signatur, listenname(), fehler) && ListeLesen(text, liste, fehler);
}

void ReleaseEntpackenVorbereiten(ziparchiv::ZipSteuerung& zip, const QString& archiv, const QString& ziel,
                                 const Releaseliste& liste) {
    zip.Modus = ziparchiv::ZipModus::Entpacken;
    zip.Archiv = archiv;
    zip.Zielordner = ziel;
    zip.Namen = {QStringLiteral("*")};
    zip.MitOrdnern = true;
    // Modes left from an earlier use of the same object must not mix with this list's.
    zip.Modi.clear();
    for (const Listeneintrag& e : liste.dateien) zip.Modi.insert(e.pfad, e.modus);
}

}  // namespace freigabe
