#pragma once

// The journal of the reposting benches: 200 accounts (the first 40 balance
// accounts) and the given number of bookings spread over the five years
// 2020 to 2024, written into the active client in parts.

#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "posting/Rohsql.h"

inline void BenchBuchungenAnlegen(int buchungen) {
    MandantZustand& m = AktiverMandant();
    dao::Database db = m.MandantDatenbank;
    m.Arbeitsbereich.BeginTrans();
    dao::Anweisung konto(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?1, 'Konto', ?2)");
    for (int k = 0; k < 200; ++k) {
        konto.Binden(1, vb::Variant(QString::number(1000 + k * 10)));
        konto.Binden(2, vb::Variant(QString(k < 40 ? "B" : "S")));
        konto.Schritt();
        konto.Zuruecksetzen();
    }
    const double erster = vb::DateSerial(2020, 1, 1);
    dao::Anweisung ein(db, "INSERT INTO Journal(LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, "
                           "UStKonto, Belegdatum, Währung) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'EUR')");
    for (int i = 1; i <= buchungen; ++i) {
        const int64_t netto = 10000 + (int64_t(i) * 7919) % 5000000;
        ein.Binden(1, vb::Variant(int32_t(i)));
        ein.Binden(2, vb::Variant(i % 3 == 0));
        ein.Binden(3, vb::Variant(vb::Currency::ausRoh(netto + netto / 5)));
        ein.Binden(4, vb::Variant(vb::Currency::ausRoh(netto)));
        ein.Binden(5, vb::Variant(vb::Currency::ausRoh(netto / 5)));
        ein.Binden(6, vb::Variant(QString::number(1000 + (i % 40) * 10)));
        ein.Binden(7, vb::Variant(QString::number(1400 + (i % 160) * 10)));
        ein.Binden(8, vb::Variant(QString::number(1000 + (i % 2) * 10)));
        ein.Binden(9, vb::Variant::Datum(erster + (i * 37) % 1826));
        ein.Schritt();
        ein.Zuruecksetzen();
        // In parts, so that the page cache never spills into the file.
        if (i % 50000 == 0) {
            m.Arbeitsbereich.CommitTrans();
            m.Arbeitsbereich.BeginTrans();
        }
    }
    m.Arbeitsbereich.CommitTrans();
}

// A large client in plain SQL, inside the caller's transaction: 3,000
// accounts "10001".."13000" and the given number of bookings of the year
// 2024 from ausgangskonto against them.
inline void BenchGrossesJournalAnlegen(dao::Database& db, int buchungen, const char* ausgangskonto) {
    db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 3000) INSERT INTO " +
                        rohsql::Tabelle(db, QStringLiteral("Konten")) +
                        " (KontoNr, Bezeichnung, Kontoart) SELECT CAST(10000 + i AS TEXT), 'Konto ' || i, 'A' FROM z");
    db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < ?1) INSERT INTO " +
                            rohsql::Tabelle(db, QStringLiteral("Journal")) +
                            " (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, Brutto, Netto, EA, Buchungstext)"
                            " SELECT i, 45292.0 + i % 365, CAST(i % 99999 AS TEXT), ?2, CAST(10000 + i % 3000 AS TEXT),"
                            " i * 10000, i * 10000, -1, 'Buchung ' || i FROM z",
                        {vb::Variant(int32_t(buchungen)), vb::Variant(QString::fromLatin1(ausgangskonto))});
}
