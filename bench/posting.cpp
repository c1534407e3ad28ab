// Speed of posting (journal row and monthly totals together), of an
// account's balance over a large journal and of the account-balance view.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "posting/Abfrage.h"
#include "posting/Buchen.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Currency;
using vb::Variant;

// A client of booking year 2024, open as the program opens it.
struct Mandant {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    // Refers to the program's one active client. A Mandant built later opens its client in that
    // same state, and an older one then sees the new client through its own m. Keep this in mind
    // before using grossesJournal() after a benchmark that builds another Mandant.
    MandantZustand& m = AktiverMandant();

    Mandant() {
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        // Set after the opening, so these values hold whatever the opening put there.
        m.AktuellesBuchungsjahr = 2024;
        m.GeschaeftsjahrBeginn = vb::DateSerial(2024, 1, 1);
        m.GeschaeftsjahrEnde = vb::DateSerial(2024, 12, 31);
    }
    // Runs before the members are destroyed, so the client and the default workspace are closed
    // before the test directory goes.
    ~Mandant() {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }
};

// Gives 4000 to 6999 and then starts over: i = 3000 is 4000 again.
QString gegenkonto(int i) { return QString::number(4000 + i % 3000); }
QString bankkonto(int i) { return QString::number(1000 + i % 20); }

// Starts a new row and fills it but does not save it. The caller has to finish it, either with
// Update or through BuchungSpeichernUndVerbuchen. The constants are static so that they are built
// once and not for each of the 100,000 rows.
void zeileSetzen(dao::Recordset& rs, int i) {
    static const Variant ust(QStringLiteral("1576")), text(QStringLiteral("Büromaterial"));
    static const double beginn = vb::DateSerial(2024, 1, 1);
    rs.AddNew();
    rs.SetzeWert("LfdNr", Variant(int32_t(i)));
    rs.SetzeWert("Belegdatum", Variant::Datum(beginn + i % 366));
    rs.SetzeWert("Belegnummer", Variant(QString::number(i % 10000)));
    rs.SetzeWert("Buchungstext", text);
    rs.SetzeWert("EA", Variant(i % 2 == 0));
    // Raw amounts, with i added to gross and net alike, so net plus 190000 tax equals gross in
    // each row.
    rs.SetzeWert("Brutto", Variant(Currency::ausRoh(1190000 + i)));
    rs.SetzeWert("Netto", Variant(Currency::ausRoh(1000000 + i)));
    rs.SetzeWert("UStBetrag", Variant(Currency::ausRoh(190000)));
    rs.SetzeWert("Ausgangskonto", Variant(bankkonto(i)));
    rs.SetzeWert("Gegenkonto", Variant(gegenkonto(i)));
    rs.SetzeWert("UStKonto", ust);
}

// 100,000 bookings over 3,000 counter accounts in one transaction, each row
// written through a table recordset and captured from it. Arg 0: each
// booking posted on its own with its row (the booking mask's path, three
// locked row edits per booking); 1: bulk work, the postings summed per
// account row and written once at the end.
void BM_BuchenMitZeile(benchmark::State& state) {
    const int n = 100000;
    const bool sammeln = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh client for each round, built while the clock is stopped, so that neither path
        // finds postings of the other.
        auto mandant = std::make_unique<Mandant>();
        dao::Recordset rs = mandant->m.MandantDatenbank.OpenRecordset("Journal", dao::dbOpenTable);
        BuchungsWerteFeld w;
        bool ok = true;
        state.ResumeTiming();

        dao::Workspace ws = mandant->m.Arbeitsbereich;
        ws.BeginTrans();
        if (sammeln) {
            Sammelbuchung sammlung;
            for (int i = 1; i <= n; ++i) {
                zeileSetzen(rs, i);
                // Captures the values from the row while it is still pending, hence before Update.
                // w is reused for each booking.
                BuchungswerteMerken(2, w, rs);
                // The call stands to the left of &&, so it runs even after an earlier failure, and
                // one false result stays until the end.
                ok = sammlung.Hinzufuegen(w) && ok;
                rs.Update();
            }
            // Writes the collected sums. It has to come before CommitTrans so that they are
            // committed together with the journal rows.
            ok = sammlung.Abschliessen(false) && ok;
        } else {
            for (int i = 1; i <= n; ++i) {
                zeileSetzen(rs, i);
                BuchungswerteMerken(2, w, rs);
                // No Update follows here, since this call receives the pending row as well as the
                // captured values.
                ok = BuchungSpeichernUndVerbuchen(rs, w, false) && ok;
            }
        }
        ws.CommitTrans();

        state.PauseTiming();
        if (!ok) state.SkipWithError("Buchung gescheitert");
        // The recordset belongs to the client's database and is closed before the client is
        // destroyed.
        rs.Close();
        mandant.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuchenMitZeile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A journal of 500,000 bookings over 20 bank and 3,000 counter accounts.
Mandant& grossesJournal() {
    static Mandant* mandant = [] {
        auto* m = new Mandant;
        dao::Database& db = m->m.MandantDatenbank;
        dao::Workspace ws = m->m.Arbeitsbereich;
        ws.BeginTrans();
        // Prepared once and bound anew for each row, which spares parsing the SQL 500,000 times.
        dao::Anweisung a(db, "INSERT INTO Journal(LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, UStKonto, EA, Brutto, "
                             "Netto, UStBetrag) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const double beginn = vb::DateSerial(2024, 1, 1);
        for (int i = 1; i <= 500000; ++i) {
            a.Binden(1, Variant(int32_t(i)));
            a.Binden(2, Variant::Datum(beginn + i % 366));
            a.Binden(3, Variant(bankkonto(i)));
            // The division by 20 separates the two account numbers. With plain i, each counter
            // account would meet one bank account only, because 20 divides 3000. Now 20
            // consecutive bookings share a counter account across the bank accounts: i = 45 gives
            // bank 1005 and counter account 4002.
            a.Binden(4, Variant(gegenkonto(i / 20)));
            a.Binden(5, Variant(i % 3 ? QStringLiteral("1576") : QStringLiteral("1571")));
            a.Binden(6, Variant(i % 2 == 0));
            a.Binden(7, Variant(Currency::ausRoh(1190000 + i)));
            a.Binden(8, Variant(Currency::ausRoh(1000000 + i)));
            a.Binden(9, Variant(Currency::ausRoh(190000)));
            a.Schritt();
            // SQLite accepts new values for a statement only after it has been reset.
            a.Zuruecksetzen();
        }
        ws.CommitTrans();
        // Called after the commit, so an index created here is built over the finished rows
        // instead of being updated with each insert.
        JournalIndizesSicherstellen();
        return m;
    }();
    return *mandant;
}

// Arg 0: a counter account (about 170 bookings); 1: a bank account (25,000).
void BM_KontoSaldoErmitteln(benchmark::State& state) {
    grossesJournal();
    const QString konto = state.range(0) ? bankkonto(7) : gegenkonto(1234);
    const double von = vb::DateSerial(2024, 7, 1), bis = vb::DateSerial(2024, 7, 31);
    // The brackets keep the condition whole when it is joined to others with AND. Both texts are
    // built before the loop and do not count. periode must describe the same days as von and bis.
    const QString kontoBedingung = u'(' + KontoBedingung(konto) + u')';
    const QString periode = QStringLiteral("Belegdatum BETWEEN ") + SqlDatum(Variant::Datum(von)) +
                            QStringLiteral(" AND ") + SqlDatum(Variant::Datum(bis));
    Currency s[6];
    for (auto _ : state) {
        KontoSaldoErmitteln(konto, von, bis, s[0], s[1], s[2], s[3], s[4], s[5], false, kontoBedingung, periode);
        benchmark::DoNotOptimize(s);
    }
    // Guards against a fast figure for a query that found nothing: if both sums are zero after the
    // last round, the run is marked as failed.
    if (s[2] == Currency() && s[3] == Currency()) state.SkipWithError("keine Summen");
}
BENCHMARK(BM_KontoSaldoErmitteln)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The account-balance view of 3,000 accounts, every row read.
void BM_KontensaldenSql(benchmark::State& state) {
    static Mandant* mandant = [] {
        auto* m = new Mandant;
        dao::Database& db = m->m.MandantDatenbank;
        dao::Workspace ws = m->m.Arbeitsbereich;
        ws.BeginTrans();
        dao::Anweisung k(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)");
        // The year is fixed in the text, so the second placeholder is ABSoll and not the year.
        dao::Anweisung w(db, "INSERT INTO Kontenwerte(KontoNr, Buchungsjahr, ABSoll, Monat01Soll, Monat06Haben, "
                             "Monat12Soll) VALUES(?, 2024, ?, ?, ?, ?)");
        static const char* arten[] = {"B", "A", "E", "V", "M", "S"};
        for (int i = 0; i < 3000; ++i) {
            k.Binden(1, Variant(gegenkonto(i)));
            k.Binden(2, Variant(QStringLiteral("Konto %1").arg(i)));
            // Cycles through the six kinds, which gives 500 accounts of each.
            k.Binden(3, Variant(arten[i % 6]));
            k.Schritt();
            k.Zuruecksetzen();
            w.Binden(1, Variant(gegenkonto(i)));
            w.Binden(2, Variant(Currency::ausRoh(i * 10000)));
            w.Binden(3, Variant(Currency::ausRoh(i * 100)));
            // Every fourth account gets NULL instead of an amount, so the view also meets empty
            // months.
            w.Binden(4, i % 4 ? Variant(Currency::ausRoh(i * 7)) : Variant::Null());
            w.Binden(5, Variant(Currency::ausRoh(5)));
            w.Schritt();
            w.Zuruecksetzen();
        }
        ws.CommitTrans();
        return m;
    }();
    // The condition is appended as text, so the SQL from KontensaldenSql must end where a WHERE
    // may follow.
    const QString sql = KontensaldenSql(false) + QStringLiteral(" WHERE Buchungsjahr = 2024 ORDER BY Konten.KontoNr");
    int64_t zeilen = 0;
    for (auto _ : state) {
        // Created anew in each round, so preparing the query is part of the time.
        Abfrage a(mandant->m.MandantDatenbank, sql);
        Currency summe;
        while (a.Naechste()) {
            // Reading the balance and the kind's text from each row makes sure that these columns
            // are fetched, not just stepped over.
            summe += a.Wert(QStringLiteral("Saldo")).currencyWert();
            benchmark::DoNotOptimize(a.Wert(QStringLiteral("KontoartText")));
            ++zeilen;
        }
        benchmark::DoNotOptimize(summe);
    }
    // zeilen already adds up over all rounds and must not be multiplied by the iterations.
    state.SetItemsProcessed(zeilen);
}
BENCHMARK(BM_KontensaldenSql)->Unit(benchmark::kMillisecond);

}  // namespace
