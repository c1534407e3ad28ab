#pragma once

// The web update of the program: the window of the library Corvexa, and
// when it has unpacked a release, the updater Vendrake of the running
// release started in the installation root and the main window closed.

#include <QString>
#include <QStringList>

#include <functional>

// "/Download:" & release folder & " /Prog:" & program & " /ProgBackup:" &
// program & "V" & major & "R" & revision, as separate arguments.
QStringList UpdaterArgumente(const QString& download, const QString& programm, int major, int revision);

// The installation root: two levels above the running program's real file
// when that lies in a release folder of a root with the link "current";
// otherwise the program's own folder. With a trailing "/".
QString InstallationsWurzel(const QString& programmdatei);

// What happens after the window has closed, for the program and its tests.
struct WebUpdateUmgebung {
    QString programmdatei;   // the running program's real file
    QString iniDatei;
    int major = 0, revision = 0;
    std::function<void()> hauptfensterSchliessen;
};
// Reads the hand-over key and, when it names a release folder of the root
// other than the one in use, starts Vendrake; true when it was started.
bool WebUpdateUebergeben(const WebUpdateUmgebung& u);

// The routine "WebUpdateStarten" (command 43 and the start reminder).
void WebUpdateStarten();
