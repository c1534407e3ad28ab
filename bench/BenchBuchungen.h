#pragma once

// The journal of the reposting benches: 200 accounts (the first 40 balance
// accounts) and the given number of bookings spread over the five years
// 2020 to 2024, written into the active client in parts.

#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"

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
