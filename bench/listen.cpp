// Speed of the list window's array evaluations: the budget as a two-year
// comparison and the forecast over 2,000 accounts, the due standing
// bookings over 5,000 schedule entries; each run as the window runs it
// again (query, rows, footers, the grid reading the table once).
#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "lists/Arrayauswertung.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Currency;
using vb::Variant;

// Drives the array evaluation without a real list window. A stub answers what the evaluation asks
// of its window, a filled client supplies accounts, yearly values and schedule entries, and the
// benchmark joins both with two grids. One run before the clock starts leaves the repeat runs to
// be measured. Each repeat selects the list kind again, evaluates it and compares the row count
// with a number that follows from the data.
QApplication& app() { return benchApp(); }

// Stands in for the window with fixed answers: no account type or search filter, five years, and
// the whole of 2024 as the period. The members that would act on a window do nothing, so the
// benchmark alone decides when an evaluation runs.
struct Fenster : Auswertungsfenster {
    bool zweiJahre = false;
    int16_t Kontenartwahl() const override { return 0; }
    QString Suchvorlagenbedingung() const override { return {}; }
    void SuchvorlageAbwaehlen() override {}
    bool OhneNullkonten() const override { return false; }
    bool Jahresvergleich() const override { return zweiJahre; }
    Variant AnzJahre() const override { return Variant(int16_t(5)); }
    Variant VonBisDatum(int index) const override {
        return Variant::Datum(index == 0 ? vb::DateSerial(2024, 1, 1) : vb::DateSerial(2024, 12, 31));
    }
    QString StartbelegNr() const override { return QStringLiteral("1"); }
    void NummernbereichAnfuegen(QString&) override {}
    void FenstertitelSetzen(const QString&) override {}
    void DatenSelektieren() override {}
};

// A client of 2024 with 2,000 accounts, their values of 2019 to 2024, and
// 5,000 schedule entries of 500 standing-booking templates.
struct Mandant : BenchMandant {
    Mandant() {
        dao::Database& db = m.MandantDatenbank;
        dao::Workspace ws = m.Arbeitsbereich;
        // One transaction encloses all inserts. Without it SQLite would commit after each of the
        // many thousand statements and setup would take far longer.
        ws.BeginTrans();
        dao::Anweisung k(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)");
        dao::Anweisung w(db, "INSERT INTO Kontenwerte(KontoNr, Buchungsjahr, Budget, Monat01Soll, Monat03Haben, "
                             "Monat07Soll, Monat12Haben, BudgetMonat01, BudgetMonat02) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Types repeat every six accounts. 333 full rounds give 1332 accounts of type A or E, and
        // the last two, i = 1998 and 1999, are A and E as well, which makes 1334.
        static const char* arten[] = {"A", "E", "A", "E", "B", "M"};
        for (int i = 0; i < 2000; ++i) {
            const Variant nr(QString::number(10000 + i));
            k.Binden(1, nr);
            k.Binden(2, Variant(QStringLiteral("Konto %1").arg(i)));
            k.Binden(3, Variant(QString::fromLatin1(arten[i % 6])));
            k.Schritt();
            k.Zuruecksetzen();
            for (int jahr = 2019; jahr <= 2024; ++jahr) {
                w.Binden(1, nr);
                w.Binden(2, Variant(int16_t(jahr)));
                // The yearly budget is 0 for every seventh account. That is 286 of the 2000 (i =
                // 0, 7, up to 1995), which leaves 1714 accounts with a budget.
                w.Binden(3, Variant(Currency::ausRoh((i % 7) * 12000000)));
                w.Binden(4, Variant(Currency::ausRoh(i * 1000 + jahr)));
                w.Binden(5, Variant(Currency::ausRoh(i * 300)));
                w.Binden(6, Variant(Currency::ausRoh(jahr * 50)));
                // Every third account gets Null here and not 0, so the evaluation also has to cope
                // with missing month values.
                w.Binden(7, i % 3 ? Variant(Currency::ausRoh(i * 70)) : Variant::Null());
                w.Binden(8, Variant(Currency::ausRoh(i % 5 * 10000)));
                w.Binden(9, Variant(Currency::ausRoh(20000)));
                w.Schritt();
                w.Zuruecksetzen();
            }
        }
        dao::Anweisung v(db, "INSERT INTO Buchungsvorlagen(Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, "
                             "Brutto, Netto, UStBetrag, UStProzent, EA, Dauerbuchung, Kostenstelle, Rechenart) "
                             "VALUES(?, 'Miete', '1200', ?, '1576', ?, ?, ?, 19, ?, -1, 0, 'B')");
        for (int nr = 1; nr <= 500; ++nr) {
            v.Binden(1, Variant(int16_t(nr)));
            v.Binden(2, Variant(QString::number(6000 + nr)));
            // The three amounts fit together: gross 1190000 is net 1000000 plus tax 190000, at the
            // 19 percent in the statement.
            v.Binden(3, Variant(Currency::ausRoh(1190000)));
            v.Binden(4, Variant(Currency::ausRoh(1000000)));
            v.Binden(5, Variant(Currency::ausRoh(190000)));
            v.Binden(6, Variant(nr % 2 == 0));
            v.Schritt();
            v.Zuruecksetzen();
        }
        dao::Anweisung d(db, "INSERT INTO Dauerbuchungen(VorlagenNr, Monat, Tag, Status) VALUES(?, ?, ?, 0)");
        for (int i = 0; i < 5000; ++i) {
            d.Binden(1, Variant(int16_t(i % 500 + 1)));
            // i / 500 runs from 0 to 9, so each of the 500 templates gets one entry in each of the
            // months 1 to 10.
            d.Binden(2, Variant(int16_t(i / 500 % 12 + 1)));
            // Days are 1 to 28, and three more for every 97th entry, so some pass the end of their
            // month. For i = 4171 the day is 27 + 1 + 3 = 31 and the month 4171 / 500 + 1 = 9,
            // though September has 30 days.
            d.Binden(3, Variant(int16_t(i % 28 + 1 + (i % 97 == 0 ? 3 : 0))));
            d.Schritt();
            d.Zuruecksetzen();
        }
        ws.CommitTrans();
    }
    ~Mandant() {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }
};

Mandant& mandant() {
    // Held by a pointer that is never deleted, so the client lives as long as the process and its
    // teardown does not run among the destructors of other statics at exit.
    static Mandant* m = new Mandant;
    return *m;
}

// Arg: the Listenart; the budget as a two-year comparison, the forecast over five years.
void BM_AuswertungErmitteln(benchmark::State& state) {
    mandant();
    const auto art = static_cast<int16_t>(state.range(0));
    Listenauswahl liste;
    Fenster fenster;
    fenster.zweiJahre = true;
    ui::TDBGrid grid1, grid2;
    grid2.resize(1000, 500);
    ui::Datensteuerung daten1;
    // Declared after the objects it is given, so it is destroyed before them.
    Arrayauswertung auswertung(liste, fenster, grid1, daten1, grid2);
    liste.Daten(art);
    auswertung.AuswertungErmitteln();  // the first run builds the grid
    liste.FensterBereit = true;
    // The row counts follow from the data above: all 5000 schedule entries, the 1334 accounts of
    // type A or E, or the 1714 accounts whose budget is not 0. Changing the modulo rules in the
    // setup means changing these numbers.
    const long erwartet = art == listenart::Dauerbuchungen ? 5000 : art == listenart::Prognose ? 1334 : 1714;
    for (auto _ : state) {
        // The kind is set again in each round, so its cost is part of the time.
        liste.Daten(art);
        auswertung.AuswertungErmitteln();
        if (auswertung.Tabelle()->Count(1) != erwartet) state.SkipWithError("falsche Zeilenzahl");
    }
    // Lets the report show rows per second, which makes the three kinds comparable despite their
    // different sizes.
    state.SetItemsProcessed(state.iterations() * erwartet);
}
BENCHMARK(BM_AuswertungErmitteln)
    ->Arg(listenart::Budget)
    ->Arg(listenart::Prognose)
    ->Arg(listenart::Dauerbuchungen)
    ->Unit(benchmark::kMillisecond);

}  // namespace
