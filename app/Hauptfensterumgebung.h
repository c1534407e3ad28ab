#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

// What the main window takes from the program options and from the start:
// the options by their INI key names, and the folders.
struct Hauptfensteroptionen {
    bool IconHauptToolbarKlein = false;
    int16_t IconHauptToolbarTextanzeige = 4;
    bool IconFensterLeisteSchliessbar = false;
    QFont ProgrammSchrift;
    QFont SymbolleistenSchrift;
    bool VorschaumitKomprimierung = false;
    bool VorschauSofortAnzeige = true;
    bool SummenZeilenSofortBerechnen = true;
    bool ZeilenAbstandGenauer = false;
};
Hauptfensteroptionen& HauptfensterOptionen();

// The program folder with a trailing "/" (INI file, layout files).
QString HauptfensterProgrammverzeichnis();
// The folder of the icons: the program folder & "Grafik/", unless set.
QString Grafikverzeichnis();
void GrafikverzeichnisSetzen(const QString& ordner);

// A key of the INI file of the program folder.
QString HauptfensterIniLesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe);
