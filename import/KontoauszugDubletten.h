#pragma once

// The duplicate check of the statement import: every row posted leaves a
// fingerprint in the client's table KontoauszugImporte, made of the bank
// account, the statement's own fields and the row's place among equal rows
// of its file, with the booking's running number, date and amount beside.
// A row counts as imported while its booking still stands as it was made.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "import/KontoauszugZustand.h"
#include "platform/vb/Currency.h"

namespace dao {
class Database;
}

// Gives every row that has none its key; rows of equal fields are told
// apart by their order in the file, places other rows hold are skipped.
void AuszugsschluesselSetzen(KontoauszugZustand& z);
// 64 hex digits.
QString Fingerabdruck(const QString& bankkonto, const QByteArray& schluessel);

// The look-ups and writes of one check or run, prepared once.
class Importabgleich {
public:
    // Fingerprints in mandant, bookings in buchungen (the same database
    // unless the direct link is on).
    Importabgleich(dao::Database& mandant, dao::Database& buchungen);
    ~Importabgleich();
    Importabgleich(const Importabgleich&) = delete;
    Importabgleich& operator=(const Importabgleich&) = delete;

    bool Importiert(const QString& fingerabdruck);
    // The fingerprint of a booking just made; a stale one of the same print
    // (its booking deleted or changed) is replaced.
    void Eintragen(const QString& fingerabdruck, const QString& bankkonto, int32_t lfdNr, double datum,
                   vb::Currency betrag);

private:
    struct Kern;
    std::unique_ptr<Kern> k;
};

// Gives every row its key and sets every row's imported mark for the bank
// account; how many rows are marked. Without a bank account or the table no
// row is marked. A failed look-up marks no row and, with werfen, throws.
long ImportierteMarkieren(KontoauszugZustand& z, const QString& bankkonto, bool werfen = false);
