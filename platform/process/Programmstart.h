#pragma once

#include <QString>
#include <QStringList>

namespace prozess {

// Starts a program detached from this one: it keeps running after this
// program ends (the updater replaces this program's file and starts it
// again). The arguments reach the program as they are, one each, never
// through a shell. An empty working folder keeps the current one. False
// when the program could not be started (missing, not executable).
bool ProgrammStarten(const QString& programm, const QStringList& argumente, const QString& arbeitsverzeichnis = {},
                     qint64* prozessnummer = nullptr);

}  // namespace prozess
