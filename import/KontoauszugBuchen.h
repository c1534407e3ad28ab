#pragma once

// "Import durchführen": every row of the import table checked, then all
// posted as bookings of the chosen bank account in one transaction.

class ImportKontoauszug;

struct Kontoauszugbuchung {
    long erzeugt = 0, fehlerhaft = 0, gesperrt = 0;
    long schonImportiert = 0;  // rows an earlier import posted, left out
    bool abgebrochen = false;
};

// Checks, posts and reports; true when the run was committed (the window
// then closes). Refused or failed runs leave every row in the window.
bool KontoauszugBuchen(ImportKontoauszug& fenster, Kontoauszugbuchung* ergebnis = nullptr);
