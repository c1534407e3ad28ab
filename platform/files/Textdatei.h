#pragma once

// Writing a file so that it is either the old one or the new one, never
// a cut one: the bytes go to a temporary file beside it, which then takes
// its name.

#include <QByteArray>
#include <QString>

namespace dateien {

// The reason a write failed, as the program's messages show it.
struct Schreibfehler {
    long Nummer = 0;
    QString Beschreibung;
};

// True when the file now holds exactly the bytes. On failure the old file
// (if any) is unchanged and fehler (if given) says why.
bool AtomarSchreiben(const QString& pfad, const QByteArray& inhalt, Schreibfehler* fehler = nullptr);

}  // namespace dateien
