// Every option is read from the file at start (about a hundred reads) and
// written back at the end, each call going to the file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ini/Profildatei.h"
#include "platform/ini/Profiltext.h"

namespace {

// The section Rechner stands last, behind all the options, so a search from the top passes every
// one of them. Each option holds seven times its number, such as Option5=35.
QByteArray beispiel(int schluessel) {
    QByteArray b = "[FensterStatus]\r\nState=0\r\n[AlleMandanten]\r\n";
    for (int i = 0; i < schluessel; ++i) b += "Option" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
    b += "[Rechner]\r\nPosition=1200;900;6000;4000\r\nState=0\r\n";
    return b;
}

void ProfilLesenAusDatei(benchmark::State& state) {
    QTemporaryDir dir;
    const QString datei = dir.filePath("Taldrin.INI");
    QFile f(datei);
    f.open(QIODevice::WriteOnly);
    f.write(beispiel(static_cast<int>(state.range(0))));
    // Closing writes out what QFile still buffers, so the calls in the loop find the whole file.
    f.close();
    for (auto _ : state) benchmark::DoNotOptimize(ini::ProfilLesen(datei, "Rechner", "Position", ""));
}
BENCHMARK(ProfilLesenAusDatei)->Arg(100)->Arg(1000);

void ProfilSchreibenInDatei(benchmark::State& state) {
    QTemporaryDir dir;
    const QString datei = dir.filePath("Taldrin.INI");
    QFile f(datei);
    f.open(QIODevice::WriteOnly);
    f.write(beispiel(static_cast<int>(state.range(0))));
    f.close();
    int i = 0;
    // The counter makes every written value differ from the last. Option5 is already in the sample
    // at both sizes, 100 and 1000.
    for (auto _ : state) benchmark::DoNotOptimize(ini::ProfilSchreiben(datei, "AlleMandanten", "Option5", QString::number(++i)));
}
BENCHMARK(ProfilSchreibenInDatei)->Arg(100)->Arg(1000);

// Parses the same sample from memory, which shows the share of the parsing without the file
// access.
void ProfiltextZerlegen(benchmark::State& state) {
    const QByteArray b = beispiel(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ini::Profiltext::ausBytes(b));
    state.SetBytesProcessed(state.iterations() * b.size());
}
BENCHMARK(ProfiltextZerlegen)->Arg(100)->Arg(1000);

}  // namespace
