#pragma once

// Vendrake: finishes a web update. Started by the program with
// "/Download:" (the new release folder), "/Prog:" (the program's name) and
// "/ProgBackup:" (the release in use), it waits until no station runs the
// program, checks the new release, switches the link "current" to it in one
// step and starts the program again.

#include <QString>
#include <QStringList>

#include <functional>

namespace vendrake {

// Elements 1..n get the trimmed parts, element 0 keeps its value; the
// separator is found with case taken into account.
void TextZerlegen(const QString& text, const QString& trenner, QStringList& teile);

// The updater's four outside operations, written in.
void Wait(int millisekunden);
bool EXEActive(const QString& programmdatei);  // its program lock is held
bool ffFileExists(const QString& datei);       // a regular file
bool ffExecuteFile(const QString& datei, const QStringList& parameter, const QString& ordner);

struct Einstellungen {
    QString wurzel;            // the installation root
    QByteArray testschluessel;  // test build only
    int pauseMs = 2000;
    int umbenennenFehler = 0;   // test build only: the link's rename fails with this errno
};

// The switch to the release folder of that bare name: a new link beside
// "current" renamed over it in one step, then the root synced. 0, or the
// errno with "current" as it was. umbenennenFehler: the test build's seam.
int Umschalten(const QString& wurzel, const QString& release, int umbenennenFehler = 0);

// The run; returns the exit status.
int Main(const QString& befehlszeile, const Einstellungen& e);

// The root of a Vendrake file: two levels above its resolved file.
QString WurzelVon(const QString& vendrakeDatei);

}  // namespace vendrake
