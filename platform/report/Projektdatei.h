#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/Projekt.h"

namespace report {

// Project files: readable JSON in UTF-8 under ".LST", ".CRD" and ".LBL".
// They lie in the program folder where anyone can edit them, so the reader
// takes any bytes: a damaged or hostile file is refused whole (-24) with a
// German detail, nothing is half loaded.
inline constexpr const char* Dateiformat = "Taldrin-Report";
constexpr int Dateiversion = 1;

// Bounds of the reader.
constexpr qint64 MaxDateigroesse = 16 * 1024 * 1024;
constexpr int MaxJsonTiefe = 32;
constexpr int MaxObjekte = 2000;
constexpr int MaxSpalten = 100;
constexpr int MaxTabellenzeilen = 200;  // per kind of line
constexpr int MaxAbsaetze = 200;
constexpr int MaxGruppen = 16;
constexpr int MaxSummen = 200;
constexpr int MaxEtiketten = 1000;  // labels on one sheet
constexpr double MaxLaenge = 10000;  // mm
constexpr int MaxBildseite = 10000;  // pixels
constexpr int MaxBildMegabyte = 256;  // QImageReader's allocation limit
constexpr int64_t MaxBildpixelGesamt = 64 * 1000 * 1000;  // all images of a project

// The message of result -24, and that of a file of a newer version.
QString DateiDefektMeldung();
QString NeuereVersionMeldung();

// -22 when the file is missing, -24 when it is damaged, -4 when a formula
// does not compile. Without uebersetzen the formulas stay texts (the
// designer repairs a hand-edited project), so -4 does not occur.
bool ProjektLesen(const QString& datei, Projekt& p, Projektfehler& fehler, bool uebersetzen = true);
bool ProjektAusBytes(const QByteArray& bytes, Projekt& p, Projektfehler& fehler, bool uebersetzen = true);

QByteArray ProjektAlsJson(const Projekt& p);
// Atomic: the old file stays whole until the new one is complete.
bool ProjektSchreiben(const QString& datei, const Projekt& p, QString& fehler);

// The description of a project file: "Description" / "Text" of our JSON,
// else the profile key of that section (a file that is not ours).
QString ProjektBeschreibung(const QString& datei);

// The kind from the file name's last four characters; nullopt for others.
std::optional<Projektart> ProjektartAusDateiname(const QString& datei);

// Decodes an embedded PNG within the bounds above; restPixel is what the
// project's earlier images leave of their common budget.
bool BildLesen(const QByteArray& png, QImage& bild, QString& fehler, int64_t restPixel = MaxBildpixelGesamt);

}  // namespace report
