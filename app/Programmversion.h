#pragma once

#include <QString>

// The program's name and version as its version information gives them.
QString Produktname();     // "Taldrin Rodezuz"
int Hauptversion();        // 13
int Unterversion();
int Revision();
// "13.0.0": what the application object carries as its version.
QString Versionstext();
