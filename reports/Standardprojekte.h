#pragma once

// The default report projects that ship with the program: one table of
// columns per category, drawn into projects in one house style. The tool
// StandardprojekteErzeugen writes them next to the program at build time;
// this file needs nothing but the report engine, so the tool, the tests and
// the program share it.

#include <QString>
#include <vector>

#include "platform/report/Projekt.h"

namespace standardprojekte {

// Saldo: an amount as the windows show a balance, its size with "S" (debit)
// or "H" (credit); Laufsaldo: the cash book's balance after each row.
enum class Spaltenart { Text, Betrag, Datum, Zahl, Saldo, Laufsaldo };

struct Spalte {
    const char* titel;
    const char* formel;  // a formula of the report engine over the caller's names
    double breite;       // mm
    Spaltenart art = Spaltenart::Text;
    bool summe = false;  // totalled per page, carried over and at the end
};

// How a project prints its records.
enum class Form {
    Liste,       // one table row per record
    Kontoblatt,  // a sheet per account: the record's variables above, the bookings in the table
    Kassenbuch,  // a sheet per cash account with its balance after every row
    Endlos,      // all accounts in one table, a group per account
    Rechnung,    // an invoice per record, its lines in the table
    Karte,       // one record per page, label and value in two columns
    Grafik,      // one record per page with the images of the caller
};

struct Standardprojekt {
    const char* kategorie;
    report::Projektart art;
    const char* beschreibung;
    const char* titel;     // a formula
    const char* mandant;   // formula of the client's name in the heading; nullptr: none
    const char* zeitraum;  // formula of the period line; nullptr: none
    bool datum;            // the report date in the heading
    Form form;
    std::vector<Spalte> spalten;
    bool quer = false;  // landscape
    int nummer = 1;     // the n of category & n & extension
    std::vector<const char*> bilder = {};  // image variables (Form::Grafik)
    // A card over a grid handed over as numbered variables: the column's
    // name followed by the row, 01 to rasterzeilen.
    int rasterzeilen = 0;
};

// Every default project, in a fixed order.
const std::vector<Standardprojekt>& Standardprojekte();

// Category & n & ".LST" / ".CRD" / ".LBL".
QString Dateiname(const Standardprojekt& s);

// The project in the house style, not yet compiled.
report::Projekt ProjektBauen(const Standardprojekt& s);

// Writes every default project into ordner; false with a German detail of
// the first that could not be built or written.
bool AlleSchreiben(const QString& ordner, QString& fehler);

}  // namespace standardprojekte
