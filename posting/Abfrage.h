#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/dao/Dao.h"

// The database that holds Journal, Konten and Kontenwerte of the active
// client: the linked Morbek database while the direct link is on, else the
// client database.
dao::Database& BuchungsDatenbank();

// A read-only Jet SQL query, read forward row by row. Values come typed as
// the fields and expressions they stand for (Currency exact, Date, Boolean).
// Opening throws vb::Fehler (a database error) for a text the engine cannot
// run; the statement holds no lock once the last row was read or the object
// is gone.
class Abfrage {
public:
    Abfrage(const dao::Database& db, const QString& jetSql);
    ~Abfrage();
    Abfrage(const Abfrage&) = delete;
    Abfrage& operator=(const Abfrage&) = delete;

    // Moves to the next row; false after the last.
    bool Naechste();
    // The value of a column of the current row, by position or by name
    // (without regard to case; the first of equal names). 3265 for a name
    // that is no column.
    vb::Variant Wert(int spalte) const;
    vb::Variant Wert(const QString& spalte) const;
    int Spalten() const;
    // The position of a column by name (as Wert), -1 when there is none.
    int Spalte(const QString& name) const;

private:
    struct Daten;
    std::unique_ptr<Daten> d;
};
