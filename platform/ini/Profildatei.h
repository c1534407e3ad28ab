#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ini {

// Profile-file access with the semantics of the Windows profile functions:
// every call goes to the file (nothing is cached, the file is never held
// open), sections and keys compare without regard to case, the first key of
// a name wins. Files of the old Windows program (CP1252) are read correctly;
// whatever is written is UTF-8. Several workstations may share the file:
// each read-modify-write runs under a file lock and replaces the file in one
// step, so a reader sees the old or the new text, never a half-written one.

// The key's value (blanks around it and one pair of enclosing quotation
// marks removed), else the default with its trailing blanks removed; at most
// puffergroesse - 1 characters. A key present with an empty value gives "".
QString ProfilLesen(const QString& datei, const QString& abschnitt, const QString& schluessel,
                    const QString& vorgabe, int puffergroesse = 1024);
// Replaces the key's line, else adds it at the end of its section, else adds
// the section; creates the file. False when the file cannot be written or the
// lock is not granted in time (another station holds it).
bool ProfilSchreiben(const QString& datei, const QString& abschnitt, const QString& schluessel,
                     const QString& wert);
// Several keys in one locked read-modify-write and one replace: all of them
// or, when the file refuses the write, none (the file stays as it was).
struct ProfilEintrag {
    QString abschnitt;
    QString schluessel;
    QString wert;
};
bool ProfilEintraegeSchreiben(const QString& datei, const std::vector<ProfilEintrag>& eintraege);
// Why the last write of this thread failed, in German.
QString ProfilLetzterFehler();
bool ProfilSchluesselLoeschen(const QString& datei, const QString& abschnitt, const QString& schluessel);
bool ProfilAbschnittLoeschen(const QString& datei, const QString& abschnitt);

QStringList ProfilAbschnitte(const QString& datei);
QStringList ProfilSchluessel(const QString& datei, const QString& abschnitt);

// How long a write waits for another station's lock (milliseconds).
void ProfilSperrfristSetzen(int millisekunden);

}  // namespace ini
