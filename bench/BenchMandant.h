#pragma once

#include <QTemporaryDir>

#include "bench/Benchanwendung.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"

// n bookings in db's journal (in the caller's transaction): dates through
// 2024, voucher and ident numbers, 3,000 counter accounts, cost centres.
inline void BenchJournalFuellen(dao::Database& db, int n) {
    db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < " + QByteArray::number(n) +
                        ") INSERT INTO \"" + db.schemaName().toUtf8() +
                        "\".Journal (LfdNr, Belegdatum, Belegnummer, Identnummer, Ausgangskonto, Gegenkonto, Brutto, Netto,"
                        " EA, Kostenstelle, Buchungstext) SELECT i, 45292.0 + i % 365, CAST(i % 99999 AS TEXT),"
                        " CAST(i % 777 AS TEXT), '10001', CAST(10000 + i % 3000 AS TEXT), i * 10000, i * 10000, -1,"
                        " i % 50, 'Buchung ' || i FROM z");
}

// Client 1 of the given year in a temporary data folder, opened and active,
// with a program folder of its own; the benches fill it.
struct BenchMandant {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QTemporaryDir programm;
    MandantZustand& m = AktiverMandant();

    explicit BenchMandant(int16_t jahr = 2024) {
        benchApp();
        Programmverzeichnis = programm.path() + u'/';
        daten.mandantAnlegen(1, jahr);
        daten.mandantOeffnen(1);
        m.AktuellesBuchungsjahr = jahr;
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
    }
};

// The same client with the calendar year 2024 as business year, period 0,
// default program options and 2,000 accounts "1000".."2999": the first 20
// financial accounts, then revenue and expense by turns. The journal
// benches add their own bookings.
struct BenchJournalmandant : BenchMandant {
    BenchJournalmandant() {
        m.GeschaeftsjahrBeginn = vb::DateSerial(2024, 1, 1);
        m.GeschaeftsjahrEnde = vb::DateSerial(2024, 12, 31);
        m.AktuellerZeitraum = 0;
        Optionen() = ProgrammOptionen{};
        m.MandantDatenbank.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
            "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) "
            "SELECT CAST(1000 + i AS TEXT), 'Konto ' || i, CASE WHEN i < 20 THEN 'B' WHEN i % 2 = 0 THEN 'A' ELSE 'E' END FROM n");
    }
    // After the derived bench's windows are gone.
    ~BenchJournalmandant() {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }
};
