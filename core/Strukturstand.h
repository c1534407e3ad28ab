#pragma once

#include <QString>

namespace dao {
class Database;
}

// The structure stand of client files: the number of the last upgrade step
// that changes them. Raise it with every such step in the upgrade list. A
// file upgraded by a newer release carries a higher stand and is refused,
// so that a release rolled back to never writes into a layout it does not
// know. Header only, so that the packer names it in the release list.
inline constexpr int ProgrammStrukturstand = 15;

// The stand the file carries; 0 for a file never upgraded with a stand.
int StrukturstandLesen(const dao::Database& db);
// The program's version ("13.0.8"), set at the start, stored beside a stand
// it raises so that an older release can name the version a file needs.
void StrukturstandVersionSetzen(const QString& version);
// The version that raised the file's stand; empty when it did not say.
QString StrukturstandVersionLesen(const dao::Database& db);
// Stores the program's stand after the upgrade; a higher one stays.
void StrukturstandVermerken(dao::Database& db);
// The refusal of a file of a higher stand, naming the file and what it needs.
QString StrukturstandMeldung(const QString& datei, int stand, const QString& version);
