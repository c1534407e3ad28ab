#pragma once

// A year of bookings as the maintenance benches need it: 2024 with the
// given number of bookings spread over the whole year and the given number
// of accounts (the first 100 balance accounts), posted into the monthly
// totals.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/BenchMandant.h"
#include "posting/Reorganisation.h"

struct BenchJahresjournal : BenchMandant {
    BenchJahresjournal(int buchungen, int konten) {
        m.Hauptwährung = QStringLiteral("EUR");
        dao::Database db = m.MandantDatenbank;
        m.Arbeitsbereich.BeginTrans();
        dao::Anweisung konto(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?1, 'Konto', ?2)");
        for (int k = 0; k < konten; ++k) {
            konto.Binden(1, vb::Variant(QString::number(10000 + k)));
            konto.Binden(2, vb::Variant(QString(k < 100 ? "B" : "S")));
            konto.Schritt();
            konto.Zuruecksetzen();
        }
        const double erster = vb::DateSerial(2024, 1, 1);
        dao::Anweisung ein(db, "INSERT INTO Journal(LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, "
                               "UStKonto, Belegdatum, Währung, Währungsbetrag, Rechenart, Belegnummer, Buchungstext, "
                               "Neubuchung) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'EUR', ?3, 'B', ?10, 'Buchung', 0)");
        for (int i = 1; i <= buchungen; ++i) {
            const int64_t netto = 10000 + (int64_t(i) * 7919) % 5000000;
            ein.Binden(1, vb::Variant(int32_t(i)));
            ein.Binden(2, vb::Variant(i % 3 == 0));
            ein.Binden(3, vb::Variant(vb::Currency::ausRoh(netto + netto / 5)));
            ein.Binden(4, vb::Variant(vb::Currency::ausRoh(netto)));
            ein.Binden(5, vb::Variant(vb::Currency::ausRoh(netto / 5)));
            ein.Binden(6, vb::Variant(QString::number(10000 + i % 100)));
            ein.Binden(7, vb::Variant(QString::number(10100 + (i * 13) % (konten - 100))));
            ein.Binden(8, vb::Variant(QString::number(10000 + (i % 2))));
            ein.Binden(9, vb::Variant::Datum(erster + (i * 37) % 366));
            ein.Binden(10, vb::Variant(QString::number(i % 100000)));
            ein.Schritt();
            ein.Zuruecksetzen();
            // In parts, so that the page cache never spills into the file.
            if (i % 50000 == 0) {
                m.Arbeitsbereich.CommitTrans();
                m.Arbeitsbereich.BeginTrans();
            }
        }
        m.Arbeitsbereich.CommitTrans();
        Buchungsreorganisation(false, false);
        anzeige.meldungen.clear();
    }
};

// The process's peak resident memory so far, as the counter "SpitzeMB".
inline void SpitzeMelden(benchmark::State& state) { state.counters["SpitzeMB"] = SpitzeMb(); }
