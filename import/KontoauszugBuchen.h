#pragma once

// "Import durchführen": every row of the import table checked, then all
// posted as bookings of the chosen bank account in one transaction.

class ImportKontoauszug;

struct Kontoauszugbuchung {
    long erzeugt = 0, fehlerhaft = 0, gesperrt = 0;
    long schonImportiert = 0;  // rows an earlier import posted, left out
    long andererJahr = 0;      // rows of another booking year left for later
    long verblieben = 0;       // rows left in the table (their month locked or year other)
    bool abgebrochen = false;
    bool dateiGeloescht = false;
};

// Checks, posts and reports; true when the run was committed. The posted
// rows (and those an earlier import posted) then leave the table; the window
// closes once no row is left. Refused or failed runs leave every row.
bool KontoauszugBuchen(ImportKontoauszug& fenster, Kontoauszugbuchung* ergebnis = nullptr);
