#pragma once

// A release as one ZIP archive: its signed release list first, then every
// listed file under its relative path. Read back by the list alone before
// anything is unpacked, and unpacked with the list's modes.

#include <QString>

#include "platform/freigabe/Releaseliste.h"

namespace ziparchiv {
class ZipSteuerung;
}

namespace freigabe {

// Packs the tree at ordner, whose signed list is liste, into archiv; false
// with the ZIP layer's text in *fehler.
bool ReleaseArchivPacken(const QString& ordner, const Releaseliste& liste, const QString& archiv, QString* fehler);

// The release list inside the archive, read into memory and its signature
// checked; false when it is missing, damaged or not validly signed.
bool ArchivListeLesen(const QString& archiv, Releaseliste* liste, QString* fehler);

// Sets zip to unpack the whole archive into ziel: entry names with their
// folders, each file's mode from the list, never from the archive.
void ReleaseEntpackenVorbereiten(ziparchiv::ZipSteuerung& zip, const QString& archiv, const QString& ziel,
                                 const Releaseliste& liste);

}  // namespace freigabe
