// The report engine: loading a project, evaluating a cell formula, looking
// names up in a project's name set.
#include <benchmark/benchmark.h>

#include "platform/report/Projektdatei.h"

using namespace report;

namespace {

QByteArray grossesProjekt() {
    ProjektBauer b(Projektart::Liste);
    b.beschreibung(QStringLiteral("200 Objekte und eine Tabelle mit 20 Spalten"));
    for (int i = 0; i < 200; ++i)
        b.text(QStringLiteral("Text%1").arg(i), {20, 10.0 + i, 100, 5},
               {QStringLiteral("\"Feld \" & Mandant.Feld%1 & \": \" & Format(Mandant.Betrag%1, \"#,##0.00\")").arg(i)})
            .bedingung = QStringLiteral("Nicht Leer(Mandant.Feld%1)").arg(i);
    Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {20, 40, 170, 230}, std::vector<double>(20, 8.5));
    Tabellenzeile kopf, daten, fuss;
    for (int c = 0; c < 20; ++c) {
        Zelle z;
        z.formel = QStringLiteral("\"Spalte %1\"").arg(c);
        kopf.zellen.push_back(z);
        z.formel = QStringLiteral("Format(Journal.Betrag%1, \"###,###,##0.00\")").arg(c);
        daten.zellen.push_back(z);
        z.formel = QStringLiteral("Format(@Summe01, \"###,###,##0.00\")");
        fuss.zellen.push_back(z);
    }
    t.kopfzeilen.push_back(kopf);
    t.datenzeilen.push_back(daten);
    t.fusszeilen.push_back(fuss);
    b.summe(QStringLiteral("@Summe01"), QStringLiteral("Journal.Betrag0"));
    return ProjektAlsJson(b.roh());
}

void BM_ProjektLaden(benchmark::State& state) {
    const QByteArray json = grossesProjekt();
    for (auto _ : state) {
        Projekt p;
        Projektfehler f;
        if (!ProjektAusBytes(json, p, f)) state.SkipWithError("nicht geladen");
        benchmark::DoNotOptimize(p);
    }
    state.counters["kB"] = json.size() / 1024.0;
}
BENCHMARK(BM_ProjektLaden)->Unit(benchmark::kMillisecond);

struct EinWert : Namensquelle {
    Wert w;
    const Wert* wert(int) const override { return &w; }
};

void BM_Zellformel1000000(benchmark::State& state) {
    Namensmenge namen;
    QString fehler;
    auto f = Formel::kompilieren(QStringLiteral("Format(Betrag, \"###,###,##0.00\")"), namen, fehler);
    EinWert q;
    vb::Currency z;
    ZahlAusText(u"1234.5", z, fehler);
    q.w = Wert::zahl(z);
    Auswertungskontext k;
    k.quelle = &q;
    for (auto _ : state) {
        Wert w;
        for (int i = 0; i < 1000000; ++i) {
            f->auswerten(k, w, fehler);
            benchmark::DoNotOptimize(w);
        }
    }
}
BENCHMARK(BM_Zellformel1000000)->Unit(benchmark::kMillisecond);

void BM_Namenssuche1000000(benchmark::State& state) {
    Projekt p;
    Projektfehler f;
    ProjektAusBytes(grossesProjekt(), p, f);
    std::vector<QString> gesucht;
    for (int i = 0; i < 100; ++i) {
        gesucht.push_back(QStringLiteral("mandant.feld%1").arg(i * 2));
        gesucht.push_back(QStringLiteral("Journal.Unbenutzt%1").arg(i));
    }
    for (auto _ : state) {
        int treffer = 0;
        for (int i = 0; i < 1000000; ++i) treffer += p.namen.enthaelt(gesucht[size_t(i % 200)]);
        benchmark::DoNotOptimize(treffer);
    }
    state.counters["Namen"] = p.namen.anzahl();
}
BENCHMARK(BM_Namenssuche1000000)->Unit(benchmark::kMillisecond);

}  // namespace
