// Speed of the list window's processing commands: marking every row of a
// renumbering list of 50,000 bookings (the questions answered Yes), and
// renumbering 10,000 marked bookings with a history copy of each; booking
// 1,000 marked due standing bookings in one run; the collective voucher
// over 50,000 bookings.
#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include "lists/Sammelbeleg.h"
#include "lists/StammTabellen.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Currency;
using vb::Variant;

// Operates the real list window by clicking its tools by name, and times what each click does to a
// freshly made client. Helpers fill the journal, open the renumbering list and press a tool. A
// command changes the very data it works on, so each benchmark puts its starting state back with
// the clock stopped before the next click. Counts read afterwards show whether the command reached
// every row. The collective voucher is the exception, since it is computed without a window.
void buchungenAnlegen(BenchMandant& b, int anzahl) {
    dao::Database& db = b.m.MandantDatenbank;
    dao::Workspace ws = b.m.Arbeitsbereich;
    // One transaction for the whole journal, since a commit per row would dominate the setup.
    ws.BeginTrans();
    dao::Anweisung j(db, "INSERT INTO Journal(LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, "
                         "Gegenkonto, EA, Brutto, Netto, UStBetrag) VALUES(?, ?, ?, 'Buchung', '1000', '4400', ?, ?, ?, 0)");
    const double jahresanfang = vb::DateSerial(2024, 1, 1);
    for (int i = 1; i <= anzahl; ++i) {
        j.Binden(1, Variant(int32_t(i)));
        // i % 366 covers each day of the leap year 2024: i = 365 falls on 31 December and i = 366
        // on 1 January again.
        j.Binden(2, Variant::Datum(jahresanfang + i % 366));
        j.Binden(3, Variant(QString::number(i % 99999)));
        j.Binden(4, Variant(i % 2 == 0));
        j.Binden(5, Variant(Currency::ausRoh((i % 5000) * 100)));
        j.Binden(6, Variant(Currency::ausRoh((i % 5000) * 100)));
        j.Schritt();
        j.Zuruecksetzen();
    }
    ws.CommitTrans();
}

// The caller owns the returned window and must delete it. It is shown and activated here because
// the tools are clicked on a finished list.
StammTabellen* renumberingWindow() {
    auto* f = new StammTabellen;
    f->Daten(listenart::Hochzaehlautomatik);
    f->resize(1200, 700);
    f->Zeigen(nullptr);
    f->Form_Activate();
    return f;
}

void klick(StammTabellen* f, const char* name) {
    // An unknown tool name does nothing and reports nothing. A misspelt or renamed tool therefore
    // shows up only in the counts the benchmarks check after their loops.
    if (ui::Tool* t = f->Werkzeugband->ToolNamens(QString::fromUtf8(name))) f->ActiveBar21_ToolClick(*t);
}

void BM_MarkierenEin(benchmark::State& state) {
    BenchMandant b;
    buchungenAnlegen(b, int(state.range(0)));
    StammTabellen* f = renumberingWindow();
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the selection, so that each round marks all rows from nothing and not rows
        // already marked.
        f->TDBGrid1->SelBookmarks().Clear();
        state.ResumeTiming();
        klick(f, "Markieren ein");  // the questions take their default, Yes
    }
    state.counters["Markiert"] = f->TDBGrid1->SelBookmarks().Count();
    if (f->TDBGrid1->SelBookmarks().Count() != state.range(0)) state.SkipWithError("nicht alle markiert");
    // The window is deleted by hand while the client b still exists, since b goes away only at the
    // end of the function.
    delete f;
}
BENCHMARK(BM_MarkierenEin)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Hochzaehlen(benchmark::State& state) {
    BenchMandant b;
    // Arg 1: a history copy of every booking; 0 none
    b.m.GoBDProtokoll = state.range(1) ? 2 : 0;
    buchungenAnlegen(b, int(state.range(0)));
    StammTabellen* f = renumberingWindow();
    // The rows are marked once, before the loop. The rounds below rely on that selection staying
    // in place.
    klick(f, "Markieren ein");
    for (auto _ : state) {
        state.PauseTiming();
        // Puts back the state before renumbering: the same number everywhere, no history flag and
        // an empty history table. Without it the history would grow from round to round and the
        // check below would fail.
        b.m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Belegnummer = 'A', HistorieVorhanden = 0");
        b.m.MandantDatenbank.SqliteAusfuehren("DELETE FROM JournalHistorie");
        f->StartbelegNr->setText(QStringLiteral("R0001"));
        state.ResumeTiming();
        klick(f, "Hochzählen");  // the question takes its default, Yes
    }
    dao::Recordset h = b.m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT Count(*) FROM JournalHistorie"),
                                                          dao::dbOpenSnapshot);
    state.counters["Kopien"] = double(vb::CLng(h.Wert(0)));
    // Two history rows are expected per renumbered booking: 2 * 10000 * 1 = 20000 with the
    // protocol on, and 2 * 10000 * 0 = 0 with it off. The table is emptied in each round, so this
    // checks the last one.
    if (vb::CLng(h.Wert(0)) != 2 * state.range(0) * state.range(1)) state.SkipWithError("Historie fehlt");
    delete f;
}
BENCHMARK(BM_Hochzaehlen)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DauerbuchungenBuchen(benchmark::State& state) {
    BenchMandant b;
    dao::Database& db = b.m.MandantDatenbank;
    // Ten months per template, so an argument of 1000 gives 100 templates with ten entries each.
    // An argument that is not a multiple of 10 would lose the remainder and fail the final check.
    const int vorlagen = int(state.range(0)) / 10;
    for (int nr = 1; nr <= vorlagen; ++nr) {
        db.SqliteAusfuehren("INSERT INTO Buchungsvorlagen(Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, Brutto, "
                            "Netto, UStBetrag, EA, Dauerbuchung, Rechenart) VALUES(?, 'Miete', ?, '6000', '1576', "
                            "1190000, 1000000, 190000, ?, -1, 'B')",
                            {Variant(int16_t(nr)), Variant(QString::number(1000 + nr % 50)), Variant(nr % 2 == 0)});
        for (int monat = 1; monat <= 10; ++monat)
            db.SqliteAusfuehren("INSERT INTO Dauerbuchungen(VorlagenNr, Monat, Tag, Status) VALUES(?, ?, 15, 0)",
                                {Variant(int16_t(nr)), Variant(int16_t(monat))});
    }
    auto* f = new StammTabellen;
    f->Daten(listenart::Dauerbuchungen);
    f->resize(1200, 700);
    f->Zeigen(nullptr);
    f->Form_Activate();
    long gebucht = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Undoes the previous run: bookings and account values are removed and all entries are set
        // back to status 0. The list is then read again and marked afresh, because it must show
        // the entries as open before they can be booked once more.
        db.SqliteAusfuehren("DELETE FROM Journal");
        db.SqliteAusfuehren("DELETE FROM Kontenwerte");
        db.SqliteAusfuehren("UPDATE Dauerbuchungen SET Status = 0");
        f->StartbelegNr->setText(QStringLiteral("1"));
        f->DatenSelektieren();
        klick(f, "Markieren ein");
        state.ResumeTiming();
        klick(f, "Buchen");  // the question takes its default, Yes
        state.PauseTiming();
        // Counts the journal itself and not the marked rows, so entries the command left out are
        // noticed.
        dao::Recordset h = db.OpenRecordset(QStringLiteral("SELECT Count(*) FROM Journal"), dao::dbOpenSnapshot);
        gebucht = vb::CLng(h.Wert(0));
        state.ResumeTiming();
    }
    state.counters["Buchungen"] = double(gebucht);
    if (gebucht != state.range(0)) state.SkipWithError("nicht alle gebucht");
    delete f;
}
BENCHMARK(BM_DauerbuchungenBuchen)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sammelbeleg(benchmark::State& state) {
    BenchMandant b;
    buchungenAnlegen(b, int(state.range(0)));
    // many pairs: counter accounts spread over 500 numbers
    b.m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Gegenkonto = CAST(4000 + LfdNr % 500 AS TEXT)");
    Sammelbelegdaten s;
    vb::ErrObjekt f;
    for (auto _ : state) {
        // The same object is evaluated again in each round, over the full year that the booking
        // dates cover.
        if (!s.Ermitteln(vb::DateSerial(2024, 1, 1), vb::DateSerial(2024, 12, 31), f)) state.SkipWithError("Fehler");
    }
}
BENCHMARK(BM_Sammelbeleg)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
