// The imports into a client of 500,000 bookings: 50,000 bookings of another
// client with their postings (the snapshot of the source included), and
// 30,000 of Sindra's cash-sale invoices with their marks and postings.

#include "bench/BenchMandant.h"
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "core/Strukturupdate.h"
#include "import/Mandantenimport.h"
#include "import/Sindraimport.h"
#include "posting/Kontenwerte.h"

namespace {

// Size of the journal that both imports write into. The 50,000 source bookings and the 30,000
// invoices are set where they are made.
constexpr long Buchungen = 500000;

// Inserts the rows in one statement from a recursive counter that runs from erste to erste +
// anzahl - 1, both included. The counter's first row is produced before any comparison, so anzahl
// = 0 would still insert one booking. Adding i % 366 to the start date covers the leap year 2024
// from 1 January to 31 December. Net plus tax gives gross in both cases: an even i has 1000000 +
// 190000 = 1190000 and the tax account 1010, an odd i has 1190000 + 0 and no tax account.
void journalFuellen(dao::Database& db, long anzahl, long erste) {
    db.SqliteAusfuehren(QByteArray("WITH RECURSIVE n(i) AS (SELECT ") + QByteArray::number(qlonglong(erste)) +
                        " UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(qlonglong(erste + anzahl - 1)) +
                        ") INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, "
                        "UStKonto, EA, Brutto, Netto, UStBetrag, Währung, Neubuchung) SELECT i, 45292 + (i % 366), "
                        "printf('%06d', i), 'Buchung ' || i, '1000', CAST(1020 + i % 1900 AS TEXT), "
                        "CASE WHEN i % 2 = 0 THEN '1010' ELSE NULL END, CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, "
                        "1190000, CASE WHEN i % 2 = 0 THEN 1000000 ELSE 1190000 END, "
                        "CASE WHEN i % 2 = 0 THEN 190000 ELSE 0 END, 'EUR', 0 FROM n");
}

// A local of each benchmark function, so the two imports never share a journal, and the fill lies
// outside the timed loop.
struct Umgebung : BenchJournalmandant {
    Umgebung() {
        m.Hauptwährung = QStringLiteral("EUR");
        journalFuellen(m.MandantDatenbank, Buchungen, 1);
        KontenwerteErgaenzen(2024);
    }
};

void BuchungenEinesAnderenMandanten(benchmark::State& state) {
    Umgebung u;
    if (!u.daten.mandantAnlegen(2, 2024)) state.SkipWithError("Quelle nicht angelegt");
    const QString quelle = u.daten.mandantPfad(2);

    {
        // The source is filled through a workspace of its own and closed again before the loop
        // opens the same file. The structure update comes first because the INSERT names its
        // columns, which must exist by then.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(quelle);
        MandantStrukturAktualisieren(db);
        journalFuellen(db, 50000, 1);
        db.Close();
        ws.Close();
    }
    long geschrieben = 0;
    double kopie = 0;
    for (auto _ : state) {
        // This clock covers the opening alone. The benchmark's own time also includes it, since
        // nothing is paused here.
        QElapsedTimer uhr;
        uhr.start();
        mandantenimport::Quelldatei q;
        vb::ErrObjekt f;
        if (!q.Oeffnen(quelle, f)) state.SkipWithError("Quelle nicht geöffnet");
        kopie = double(uhr.elapsed());
        mandantenimport::Auftrag a;
        a.arten = {false, false, true};
        // The order holds just a pointer into q, so q has to live until Kopieren has returned.
        a.quelle = &q.Datenbank();
        // The range spans the whole year, so all dates made by journalFuellen fall inside it.
        a.von = vb::DateSerial(2024, 1, 1);
        a.bis = vb::DateSerial(2024, 12, 31);
        const mandantenimport::Ergebnis e = mandantenimport::Kopieren(a);
        geschrieben = e.geschrieben[mandantenimport::artJournal];
    }
    // Both counters show the last of the three rounds, as each round overwrites them.
    state.counters["Buchungen"] = double(geschrieben);
    state.counters["Schnappschuss_ms"] = kopie;
}
BENCHMARK(BuchungenEinesAnderenMandanten)->Unit(benchmark::kMillisecond)->Iterations(3);

void SindraBarverkaeufe(benchmark::State& state) {
    Umgebung u;
    const QString pfad = u.daten.pfad(QStringLiteral("SINDRA.MDB"));
    {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.CreateDatabase(pfad);
        dao::TableDef td = db.CreateTableDef(QStringLiteral("Rechnungsbuch"));
        // The INSERT below names no columns, so its SELECT must deliver the values in the order in
        // which these fields are appended.
        td.Fields().Append(td.CreateField(QStringLiteral("KundenNr"), dao::dbText, 10));
        td.Fields().Append(td.CreateField(QStringLiteral("IdentNr"), dao::dbLong));
        td.Fields().Append(td.CreateField(QStringLiteral("VorgangsDatum"), dao::dbDate));
        td.Fields().Append(td.CreateField(QStringLiteral("GesamtBrutto"), dao::dbCurrency));
        td.Fields().Append(td.CreateField(QStringLiteral("GesamtNetto"), dao::dbCurrency));
        td.Fields().Append(td.CreateField(QStringLiteral("Export"), dao::dbBoolean));
        db.TableDefs().Append(td);
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                            "INSERT INTO Rechnungsbuch SELECT CAST(i % 500 AS TEXT), i, 45292 + (i % 366), "
                            "1190000, CASE WHEN i % 2 = 0 THEN 1000000 ELSE 1190000 END, 0 FROM n");
        db.Close();
        ws.Close();
    }
    // In DAO's argument order this means not exclusive and read-only. The database stays open for
    // all rounds.
    dao::Database sindraDb = u.m.Arbeitsbereich.OpenDatabase(pfad, false, true);
    long erzeugt = 0;
    for (auto _ : state) {
        ui::TabellenArray liste;
        sindra::VorgaengeLesen(sindraDb, false, {}, {}, liste);
        const sindra::Ergebnis e = sindra::Buchen(liste, {"1000", "1500", "1010", ""}, true);
        erzeugt = e.erzeugt;
        state.PauseTiming();
        // Gets the same list that was just booked, with the clock stopped, so that the reset does
        // not count towards the import.
        sindra::Zuruecksetzen(liste);
        state.ResumeTiming();
    }
    state.counters["Buchungen"] = double(erzeugt);
    sindraDb.Close();
}
BENCHMARK(SindraBarverkaeufe)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
