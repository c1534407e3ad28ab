#pragma once

// Compacting and repairing database files. Both work on closed files: they
// take the file for exclusive use (3045 / 3356 while anyone has it open) and
// hold it until they are done.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

struct sqlite3;

namespace dao {

// Prepares a connection before anything is read: the engine passes what it
// registers on its own connections (collation, functions). Without it the
// text collation is registered with the program's German comparison.
using Verbindungseinrichtung = std::function<void(sqlite3*)>;

// Writes a compacted copy of quelle to ziel. The copy is made beside ziel
// under a temporary name, checked for integrity and only then given its
// name; on any failure quelle is unchanged and neither ziel nor a temporary
// file remains.
// Errors: 3024 quelle missing, 3204 ziel exists, 3044 ziel's folder missing,
// 3045 / 3356 quelle in use, 3049 quelle damaged or no database, 3026 disk
// full, 3051 no permission, 3043 other input/output errors.
void CompactDatabase(const QString& quelle, const QString& ziel,
                     const Verbindungseinrichtung& einrichten = {});

// What a repair found and did.
struct Reparaturbericht {
    struct Tabelle {
        QString name;
        int64_t gerettet = 0;     // rows in the repaired file
        int64_t verloren = 0;     // rows that could not be kept; -1 when unknown
        int64_t abgewiesen = 0;   // of those: read, but refused by the table's rules
        bool vollstaendig = true; // every page of the table could be read
    };
    bool beschaedigt = false;     // the check found damage (else nothing was done)
    QString defekteKopie;         // the damaged original, kept under this name
    QStringList befunde;          // the integrity check's findings (the first hundred)
    std::vector<Tabelle> tabellen;
    QStringList verloreneObjekte; // tables, indexes, views, triggers not rebuilt

    // A German summary for the user.
    QString Text() const;
};

// Checks the file; when it is damaged, copies everything that can still be
// read into a fresh file, keeps the damaged original beside it as
// "<name>.defekt-<yyyyMMdd-HHmmss>" and puts the fresh file in its place.
// Errors as CompactDatabase; 3049 when not even the table list can be read
// (the file is then left as it was).
Reparaturbericht RepairDatabase(const QString& pfad, const Verbindungseinrichtung& einrichten = {});

// Makes a file handed to others (year archive, journal backup) readable by
// any SQLite reader: its text columns and indexes compare with SQLite's own
// NOCASE instead of the program's collation, the indexes rebuilt to match,
// all in one transaction. The program reads it as before (umlauts then
// compare with regard to case). Works on a file nobody writes meanwhile;
// errors as CompactDatabase, the file unchanged on failure.
void OhneEigeneKollation(const QString& pfad);

// ---- the consistent copy of an open file --------------------------------------
// The only way the program copies a client database that may be open: other
// stations keep reading and saving meanwhile (see Database::KonsistenteKopie).

struct Kopieeinstellung {
    // Pages read under one read lock. A step of 1024 pages (4 MiB at the
    // client files' page size) holds the lock for a few milliseconds, so
    // that a station saving meanwhile waits far less than its 2 s retry.
    int seitenProSchritt = 1024;
    // A commit of another station between two steps begins the copy again;
    // after this many new beginnings the whole file is read under one lock.
    int hoechstensNeustarts = 3;
    // Called after every step with the pages copied of the round and the
    // file's pages (a progress display); an exception ends the copy.
    std::function<void(int64_t kopiert, int64_t gesamt)> nachSchritt;
    // The copy is put on disk before it takes its name. An image that is
    // read once and removed (a backup's) needs not wait for the disk.
    bool dauerhaft = true;
};

struct Kopiebericht {
    int neustarts = 0;         // copies begun again after another station's commit
    bool ineinemZug = false;   // the last round read the file under one read lock
    int schritte = 0;          // steps that copied pages
    int64_t seiten = 0;        // pages of the copy
};

// Writes a copy of one committed state of the database schema (of the open
// connection quelle, file quellPfad) to ziel, through SQLite's online backup
// into a temporary file in ziel's folder, checked (quick_check), synced and
// only then given its name. Any failure leaves neither ziel nor a temporary
// file. Errors: 3204 ziel exists, 3044 ziel's folder missing, 3246 quelle
// inside a transaction, 3218 quelle stayed locked, 3049 quelle or the copy
// damaged, 3026 disk full, 3051 no permission, 3043 other input/output errors.
Kopiebericht KonsistenteKopie(sqlite3* quelle, const QByteArray& schema, const QString& quellPfad, const QString& ziel,
                              const Kopieeinstellung& einstellung = {}, const Verbindungseinrichtung& einrichten = {});

// The consistent copy of the file datenbank, opened read-only in a session
// of its own, written to ziel; false when it cannot be read as a database
// or the copy fails (nothing is left at ziel then).
bool AbbildSchreiben(const QString& datenbank, const QString& ziel, const Kopieeinstellung& einstellung = {});

}  // namespace dao
