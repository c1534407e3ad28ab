// Speed of the chart windows: the value chart over five years of monthly
// totals (60 rows, 3 series) built and drawn to a picture, and the income
// and expense window's build over a client of 1,500 accounts (150 revenue
// and expense accounts with values in both years, previous year on), all
// four charts built and drawn.
#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QImage>

#include "platform/chart/Diagramm.h"
#include "platform/ui/TabellenArray.h"
#include "reports/GrafikDarstellung.h"
#include "reports/GrafikEA.h"

namespace {

using vb::Currency;
using vb::Variant;

// The table is filled once; each pass then rebuilds the chart in the same control and renders it,
// so both steps are in the measured time. Row 0 holds the series names and column 0 the month
// labels, which leaves rows 1 to 60 and columns 1 to 3 for values.
void WertgrafikFuenfJahre(benchmark::State& state) {
    BenchMandant mandant;
    ui::TabellenArray t(0, 60, 0, 3);
    const char* reihen[] = {"Soll", "Haben", "Budget"};
    for (long c = 1; c <= 3; ++c) t.SetValue(0, c, Variant(QString::fromLatin1(reihen[c - 1])));
    for (long r = 1; r <= 60; ++r) {
        // Row 1 becomes 1/2020, row 13 becomes 1/2021 and row 60 becomes 12/2024.
        t.SetValue(r, 0, Variant(QStringLiteral("%1/%2").arg((r - 1) % 12 + 1).arg(2020 + (r - 1) / 12)));
        for (long c = 1; c <= 3; ++c) t.SetValue(r, c, Variant(Currency::ausRoh((r * 7919 + c * 104729) % 90000000)));
    }
    Grafikdarstellung g;
    // The presets come first so that the settings below have the last word.
    GrafikdarstellungVorbelegen(g);
    g.Art = int(state.range(0));
    g.Label = g.Legende = true;
    g.Werte = state.range(1) != 0;
    ui::Diagramm d;
    d.resize(1000, 640);
    for (auto _ : state) {
        WerteGrafikAufbauen(d, t, QStringLiteral("Konto 8400 Erlöse 2020 bis 2024"), 0, g);
        const QImage bild = d.Bild();
        benchmark::DoNotOptimize(bild.constBits());
    }
}
// Kind, value labels.
BENCHMARK(WertgrafikFuenfJahre)->Args({1, 0})->Args({1, 1})->Args({3, 1})->Unit(benchmark::kMillisecond);

struct EAMandant : BenchMandant {
    EAMandant() {
        dao::Database& db = m.MandantDatenbank;
        dao::Workspace ws = m.Arbeitsbereich;
        // One transaction spans all 4,500 inserts, 1,500 accounts and two yearly rows for each,
        // which spares a commit per row.
        ws.BeginTrans();
        dao::Anweisung k(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)");
        dao::Anweisung w(db, "INSERT INTO Kontenwerte(KontoNr, Buchungsjahr, ABHaben, Monat01Soll, Monat02Haben, "
                             "Monat05Soll, Monat07Haben, Monat11Soll, Monat12Haben) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < 1500; ++i) {
            const bool ea = i % 5 == 0;  // 300 revenue and expense accounts
            const Variant nr(QString::number(10000 + i));
            k.Binden(1, nr);
            k.Binden(2, Variant(QStringLiteral("Konto %1").arg(i)));
            // Among the multiples of five, those of ten become E and the others A, 150 of each.
            // The remaining accounts get S or B, B where i is divisible by three.
            k.Binden(3, Variant(QString::fromLatin1(ea ? (i % 10 ? "A" : "E") : (i % 3 ? "S" : "B"))));
            k.Schritt();
            k.Zuruecksetzen();
            // half of each side with values; every account has its rows
            const bool mitWerten = ea && i % 20 < 10;
            // Of i = 0, 5, 10 and 15 the first two, one E and one A, get monthly values; the
            // pattern repeats every 20 accounts.
            for (int jahr = 2023; jahr <= 2024; ++jahr) {
                w.Binden(1, nr);
                w.Binden(2, Variant(int16_t(jahr)));
                // The amount depends on account and year, so the two years differ: f = 300 with i
                // = 5 gives raw 608400 for 2023 and 608700 for 2024. Accounts without values get
                // Null, not zero.
                const auto betrag = [&](int64_t f) { return mitWerten ? Variant(Currency::ausRoh(f * (i + jahr))) : Variant::Null(); };
                w.Binden(3, Variant(Currency::ausRoh(5000000)));
                w.Binden(4, betrag(300));
                w.Binden(5, betrag(900));
                w.Binden(6, betrag(200));
                w.Binden(7, betrag(700));
                w.Binden(8, betrag(100));
                w.Binden(9, betrag(400));
                w.Schritt();
                w.Zuruecksetzen();
            }
        }
        ws.CommitTrans();
    }
    // Runs before the base class is destroyed, so daten still exists when the client is closed.
    ~EAMandant() { daten.mandantSchliessen(); }
};

void EinnahmenAusgabenVierGrafiken(benchmark::State& state) {
    // Declared before the form, so the form is destroyed first and the client stays open for as
    // long as the form exists.
    EAMandant mandant;
    GrafikEA f;
    f.resize(1280, 820);
    f.Zeigen(nullptr);
    f.SchalterVorjahr->setValue(1);
    f.SchalterWertanzeige->setValue(int(state.range(0)));
    f.Combo1[1]->setCurrentIndex(1);
    f.Form_Activate();
    int spalten = 0;
    for (auto _ : state) {
        f.GrafikAufbauen();
        for (ui::Diagramm* d : f.VtChart1) {
            const QImage bild = d->Bild();
            benchmark::DoNotOptimize(bild.constBits());
        }
        // Each pass overwrites the sum of the first two charts' columns; the last one is reported,
        // which shows how much was charted.
        spalten = f.VtChart1[0]->ColumnCount() + f.VtChart1[1]->ColumnCount();
    }
    state.counters["Kontenspalten"] = spalten;
}
// Value labels off and on.
BENCHMARK(EinnahmenAusgabenVierGrafiken)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
