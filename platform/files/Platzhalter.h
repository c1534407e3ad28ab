#pragma once

// File names against wildcard patterns, as the file lists and searches of
// the program read them: without regard to case, umlauts included.

#include <QString>
#include <QStringList>

namespace dateien {

// "?" one character, "*" any run, "#" one digit, "[..]" one of a set or
// range, "[!..]" none of them; any other character stands for itself. An
// unclosed "[" is a plain character.
bool PlatzhalterPasst(const QString& name, const QString& muster);

// A list of patterns separated by ";" (such as "*.TXT;*.STA"); "*.*" is
// every name, with or without a dot. An empty list lets everything through.
bool MusterlistePasst(const QString& name, const QString& musterliste);

// The visible regular files of a folder whose names pass the pattern list,
// sorted by name without regard to case. A missing or unreadable folder
// gives an empty list.
QStringList DateienAuflisten(const QString& ordner, const QString& musterliste);

// The visible subfolders of a folder, sorted as above; links to folders
// are listed as folders.
QStringList OrdnerAuflisten(const QString& ordner);

}  // namespace dateien
