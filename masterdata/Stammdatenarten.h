#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The seven kinds of master data the one master-data window keeps, with the
// names every part of the window takes from its kind.
struct Stammdatenartinfo {
    int16_t Art = 0;
    QString Befehl;            // the main window's command
    int16_t Recht = 0;         // the right checked before opening
    QString Titel;             // the window caption, by which an open window is found again
    QString Maskenname;        // INI section of the window's settings
    QString Symbolname;        // window icon: Symbolname & "32.ico"
    QString Tabelle;
    QString Grundabfrage;
    QString Schluesselfeld;
    QString Anzeigefeld;       // shown by the navigator
    QString Listenlayout;      // layout name of the record list
    QString KartenKategorie;   // report categories ("" none)
    QString ListenKategorie;
    bool Verknuepfbar = false; // read from the linked database while the direct link is on
    int HilfeKontext = 0;
};

const std::vector<Stammdatenartinfo>& Stammdatenarten();
// nullptr for a code that is no kind.
const Stammdatenartinfo* StammdatenartSuchen(int16_t art);
