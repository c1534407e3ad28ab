#pragma once

// "Taldrin --version": prints the program's version and ends with status 0,
// before any window or display is needed, but only when the libraries
// Plessor, Corvexa and Ulmarit load from its own release with its version;
// otherwise status 1 and a German line naming the library.
int VersionsschalterAusfuehren();
