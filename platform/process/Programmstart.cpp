/*
 * Starts a program as a detached process after checking that a program is named and that a given
 * working folder exists.
 */
#include "platform/process/Programmstart.h"

#include <QFileInfo>
#include <QProcess>

namespace prozess {

bool ProgrammStarten(const QString& programm, const QStringList& argumente, const QString& arbeitsverzeichnis,
                     qint64* prozessnummer) {
    if (programm.isEmpty()) return false;
    if (!arbeitsverzeichnis.isEmpty() && !QFileInfo(arbeitsverzeichnis).isDir()) return false;
    QProcess p;
    p.setProgram(programm);
    p.setArguments(argumente);
    if (!arbeitsverzeichnis.isEmpty()) p.setWorkingDirectory(arbeitsverzeichnis);
    // The null device as input keeps the new program from reading this program's standard input.
    p.setStandardInputFile(QProcess::nullDevice());
    qint64 nr = 0;
    const bool ok = p.startDetached(&nr);
    // A failed start reports process number 0.
    if (prozessnummer) *prozessnummer = ok ? nr : 0;
    return ok;
}

}  // namespace prozess
