#pragma once

// "Taldrin --version": prints the program's version and ends with status 0,
// before any window or display is needed, but only when the libraries
// Plessor, Corvexa and Ulmarit load from its own release with its version;
// otherwise status 1 and a German line naming the library.
int VersionsschalterAusfuehren();

#include <QString>

// Why the library "lib<name>.so" cannot be loaded from the program's
// library folders ("Die Bibliothek ... fehlt." or "... kann nicht geladen
// werden: ..."), empty when it loads.
QString BibliothekLadefehler(const QString& name);
