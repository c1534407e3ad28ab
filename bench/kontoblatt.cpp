// The cash book on a journal of 500,000 bookings of one booking year: the
// window opens (load and first activation, running balance included) on a
// cash account with 31,250 bookings, and moves to an account with 1,000.

#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Datum.h"
#include "posting/Kontenwerte.h"
#include "reports/Kontoblatt.h"

namespace {

// Times two paths through the same cash book window. A shared environment fills one journal on
// first use, and a helper then builds a window, switches it to cash-book mode, loads and activates
// it. The first benchmark repeats that whole opening, while the second keeps one window and only
// changes its account and reloads. After their loops both compare the row count with what the
// insert's modulo rules must yield, so a wrong data set ends as an error and not as a fast time.
constexpr long Buchungen = 500000;

// The using-declarations make both form events public here, so the free function kassenbuch can
// call them from outside the class.
class Fenster : public Kontoblatt {
public:
    using Kontoblatt::Form_Activate;
    using Kontoblatt::Form_Load;
};

// 20 financial accounts first (1000 with 31,250 bookings, 1001 with 1,000),
// then 1,980 revenue and expense accounts.
struct Umgebung : BenchJournalmandant {
    // Account 1000 takes each i divisible by 16, which is 500000 / 16 = 31250 rows. Account 1001
    // takes i % 500 = 1, which is 1000 rows. Such an i is odd, so the two cases never compete. The
    // date offset (i * 366) / 500001 is an integer division that runs from 0 for i = 1 to 365 for
    // i = 500000, so dates rise with LfdNr and stay within the 366 days of 2024.
    Umgebung() {
        dao::Database& db = m.MandantDatenbank;
        db.SqliteAusfuehren(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
                            QByteArray::number(qlonglong(Buchungen)) +
                            ") INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, "
                            "EA, Brutto, Netto) SELECT i, 45292 + (i * 366) / " +
                            QByteArray::number(qlonglong(Buchungen + 1)) +
                            ", printf('%06d', i), 'Buchung', CASE WHEN i % 16 = 0 THEN '1000' WHEN i % 500 = 1 THEN '1001' "
                            "ELSE CAST(1002 + i % 18 AS TEXT) END, CAST(1020 + i % 1900 AS TEXT), "
                            "CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, (1000 + i % 5000) * 100, (900 + i % 5000) * 100 FROM n");
        KontenwerteErgaenzen(2024);
    }
};

// Built on the first call and kept until the process ends, so both benchmarks share one journal
// and only the first one called pays for filling it.
Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

std::unique_ptr<Fenster> kassenbuch() {
    auto f = std::make_unique<Fenster>();
    f->KassenBuchAusgabe(true);
    f->resize(1000, 700);
    f->Form_Load();
    f->Form_Activate();
    return f;
}

void BM_KassenbuchOeffnen(benchmark::State& state) {
    umgebung();
    long zeilen = 0, salden = 0;
    // The time covers construction, load, activation and the two reads. Destroying the window and
    // handling the events it leaves behind happen with the clock stopped.
    for (auto _ : state) {
        std::unique_ptr<Fenster> f = kassenbuch();
        zeilen = f->Data2->Recordset().RecordCount();
        salden = f->SaldoIndex + 1;
        state.PauseTiming();
        f.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["zeilen"] = double(zeilen);
    state.counters["salden"] = double(salden);
    // SaldoIndex is read as the index of the last balance, so adding 1 gives a count. It must
    // equal the row count, 31250, which means one running balance per booking. Only the last
    // iteration is checked.
    if (zeilen != Buchungen / 16 || salden != zeilen) state.SkipWithError("falsche Zeilen");
}
BENCHMARK(BM_KassenbuchOeffnen)->Unit(benchmark::kMillisecond);

void BM_KontowechselAufTausendBuchungen(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = kassenbuch();
    long zeilen = 0;
    for (auto _ : state) {
        // Goes back to the large account off the clock. Without this, from the second iteration on
        // the timed part would reload 1001 on top of 1001 and no longer measure a change of
        // account.
        state.PauseTiming();
        f->AktuellesKonto = QStringLiteral("1000");
        f->BuchungenLaden();
        state.ResumeTiming();
        f->AktuellesKonto = QStringLiteral("1001");
        f->BuchungenLaden();
        zeilen = f->Data2->Recordset().RecordCount();
    }
    state.counters["zeilen"] = double(zeilen);
    if (zeilen != 1000) state.SkipWithError("falsche Zeilen");
}
BENCHMARK(BM_KontowechselAufTausendBuchungen)->Unit(benchmark::kMillisecond);

}  // namespace
