#pragma once

// The version file of the web update: its keys, the variants of the release
// file, the rule for release file names and the notes of newer releases.

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvexa {

struct Releasevariante {
    QString datei;
    QString beschreibung;
};

struct Versionsangaben {
    bool versionGefunden = false;
    QString version;        // decimal text without leading zeros, or empty
    bool releaseGefunden = false;
    QString release;
    bool hinweiseGefunden = false;
    QString hinweise;       // empty without "ReleaseHinweiseEnde:"
    bool dateiGefunden = false;
    QString datei;          // a plain name, else empty
    QList<Releasevariante> varianten;  // with variants: only plain names
    bool folgeversion = false;
    bool setupNeu = false;
};

// UTF-8 when the bytes are valid UTF-8, else CP1252.
QString VersionstextDekodieren(const QByteArray& bytes);
// Keys found at their first place without regard to case.
Versionsangaben VersionsdateiLesen(const QString& text, bool mitVarianten);
// Not empty, not "." or "..", no folder, no wildcard, no quote, "<", ">",
// "|" and no control character.
bool SchlichterDateiname(const QString& name);
// The offer: a release above the installed one and a release file.
bool UpdateAngeboten(const QString& release, int installiertesRelease, const QString& datei);
// The notes of the releases after the installed one plus the closing block
// from "Fennrick" on; false when the notes should stay as they are.
bool NeuereHinweise(const QString& hinweise, const QString& letzteVersion, const QString& letztesRelease,
                    int installiertesRelease, QString* anzeige);

}  // namespace corvexa
