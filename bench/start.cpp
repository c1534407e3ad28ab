// The start of the program up to the main window with its client, and the
// end that stores the state; and the check of every command that the
// toolbar control runs whenever it draws its tools.
#include "bench/Benchanwendung.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/Befehlstabelle.h"
#include "app/MainZuvodideruzori.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/MsgBox.h"

namespace {

QApplication& app() { return benchApp(); }

// A program folder whose INI file names one existing client.
struct Ordner {
    QTemporaryDir programm;
    Ordner() {
        app();
        ProgrammverzeichnisErmitteln();
        Programmverzeichnis = programm.path() + QLatin1Char('/');
        AktiverMandant().Datenverzeichnis = Programmverzeichnis;
        bool ok = false;
        MandantAnlegen(1, 2026, QStringLiteral("EUR"), 2, ok, QStringLiteral("Messung"));
        for (auto [s, k, w] : {std::tuple{"FensterStatus", "State", "0"}, {"AlleMandanten", "Aktiver Mandant", "1"},
                               {"AlleMandanten", "KurzesDatumsformat", "dd.MM.yyyy"}}) {
            IniSchreiben(QStringLiteral("Taldrin"), QString::fromUtf8(s), QString::fromUtf8(k),
                         vb::Variant(QString::fromUtf8(w)));
        }
    }
};

void BM_StartBisHauptfensterUndEnde(benchmark::State& state) {
    Ordner ordner;
    ui::AntwortSkript still;
    for (auto _ : state) {
        Programmlauf lauf = MainZuvodideruzori(QString());
        benchmark::DoNotOptimize(lauf.laeuft());
        lauf.fenster->close();
        lauf.anbindung.reset();
        lauf.fenster.reset();
    }
}
BENCHMARK(BM_StartBisHauptfensterUndEnde)->Unit(benchmark::kMillisecond);

void BM_AlleBefehleFreigeben(benchmark::State& state) {
    app();
    QTemporaryDir programm;
    Programmverzeichnis = programm.path() + QLatin1Char('/');
    MDIForm1 f;
    QStringList namen;
    for (const Befehlszeile& z : Befehlstabelle()) namen << QString::fromUtf8(z.name);
    for (auto _ : state) {
        int frei = 0;
        for (const QString& n : namen) frei += f.BefehlErlaubt(n);
        benchmark::DoNotOptimize(frei);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * namen.size());
}
BENCHMARK(BM_AlleBefehleFreigeben)->Unit(benchmark::kMicrosecond);

}  // namespace
