// The grid control: a screenful read from a large dynaset (at its start,
// at its end and by a jump into the middle), cell texts with number
// formats, the in-memory table's sort, the layout file, and the footer sum
// over all rows; a shown grid drawn at another window width.
#include "bench/Benchanwendung.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/Programmverzeichnis.h"
#include "framework/GridAllgemein.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridLayoutDatei.h"
#include "platform/ui/TabellenArray.h"

namespace {

QApplication& app() { return benchApp(); }

constexpr long Zeilen = 100000;

// A journal of 100,000 bookings in a file of its own.
dao::Database& journal() {
    static QTemporaryDir dir;
    static dao::Database db = [] {
        dao::Database d = dao::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("bench.mdb")));
        d.Execute(QStringLiteral("CREATE TABLE Journal (LfdNr LONG, Buchungstext TEXT(50), "
                                 "Betrag CURRENCY, Belegdatum DATETIME)"));
        d.SqliteAusfuehren(QByteArray("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < ") +
                           QByteArray::number(qlonglong(Zeilen)) +
                           ") INSERT INTO Journal SELECT i, 'Buchung ' || i, (i % 997 - 400) * 10000, 45000 + i % 365 FROM z");
        return d;
    }();
    return db;
}

// Opens the journal in a grid and reads the rows of one screen at a place.
void bildschirm(benchmark::State& state, double anteil) {
    app();
    dao::Database& db = journal();
    long gelesen = 0;
    for (auto _ : state) {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
        ui::TDBGrid g;
        g.setDataSource(rs);
        g.Columns(2).setNumberFormat(QStringLiteral("#,##0.00"));
        const long oben = static_cast<long>((g.Zeilenzahl() - 30) * anteil);
        for (long z = oben; z < oben + 30; ++z)
            for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(g.Zelltext(z, c));
        gelesen = g.geholteZeilen();
    }
    state.counters["geholt"] = static_cast<double>(gelesen);
}

void BM_BildschirmAnfang(benchmark::State& s) { bildschirm(s, 0.0); }
void BM_BildschirmMitte(benchmark::State& s) { bildschirm(s, 0.5); }
void BM_BildschirmEnde(benchmark::State& s) { bildschirm(s, 1.0); }
BENCHMARK(BM_BildschirmAnfang)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BildschirmMitte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BildschirmEnde)->Unit(benchmark::kMillisecond);

// Scrolling through pages already read: formatting and styles per cell.
void BM_ZelltextMitFormatUndStil(benchmark::State& state) {
    app();
    dao::Recordset rs = journal().OpenRecordset(QStringLiteral("SELECT * FROM Journal"), dao::dbOpenDynaset);
    ui::TDBGrid g;
    g.setDataSource(rs);
    g.Columns(2).setNumberFormat(QStringLiteral("#,##0.00"));
    NegativWerteRot(g, rs);
    long z = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.Zelltext(z, 2));
        benchmark::DoNotOptimize(g.Zellstil(z, 2));
        z = (z + 1) % 2000;
    }
}
BENCHMARK(BM_ZelltextMitFormatUndStil);

void BM_TabellenArraySortieren(benchmark::State& state) {
    ui::TabellenArray vorlage(1, Zeilen, 0, 2);
    vorlage.SetDefaultColumnType(1, ui::XTYPE_CURRENCY);
    for (long z = 1; z <= Zeilen; ++z) {
        vorlage.SetValue(z, 0, vb::Variant(QStringLiteral("Konto %1").arg((z * 7919) % Zeilen)));
        vorlage.SetValue(z, 1, vb::Variant(vb::Currency::ausGanzzahl((z * 104729) % 100003 - 50000)));
    }
    const int spalte = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ui::TabellenArray a = vorlage;
        state.ResumeTiming();
        a.QuickSort(1, Zeilen, spalte, ui::XORDER_ASCEND, spalte == 0 ? ui::XTYPE_STRINGCASELESS : ui::XTYPE_CURRENCY);
        benchmark::DoNotOptimize(a.Value(1, 0));
    }
}
BENCHMARK(BM_TabellenArraySortieren)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A layout file with 60 named layouts: saving one more, loading one.
void BM_LayoutdateiSpeichernLaden(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("TaldrinTabellenLayout.GRD"));
    ui::TDBGrid g;
    for (int i = 0; i < 15; ++i) g.Columns().Add(i).setCaption(QStringLiteral("Spalte %1").arg(i));
    g.setLayoutFileName(datei);
    for (int i = 0; i < 60; ++i) g.Layouts().Add(QStringLiteral("Layout %1").arg(i));
    g.setLayoutName(QStringLiteral("Layout 30"));
    for (auto _ : state) {
        g.Layouts().Add(QStringLiteral("Layout 30"));
        benchmark::DoNotOptimize(g.LoadLayout());
    }
}
BENCHMARK(BM_LayoutdateiSpeichernLaden)->Unit(benchmark::kMillisecond);

void BM_SpaltensummeAllerZeilen(benchmark::State& state) {
    app();
    dao::Recordset rs = journal().OpenRecordset(QStringLiteral("SELECT * FROM Journal"), dao::dbOpenDynaset);
    ui::TDBGrid g;
    g.setDataSource(rs);
    g.setColumnFooters(true);
    for (auto _ : state) {
        SpaltenSummenAnzeigen(rs, g);
        benchmark::DoNotOptimize(g.Columns(2).FooterText());
    }
}
BENCHMARK(BM_SpaltensummeAllerZeilen)->Unit(benchmark::kMillisecond);

// The window made wider or narrower and drawn: the columns fit the new
// width (headings, formats' widest values and the rows on screen measured).
void BM_FensterbreiteAendernUndZeichnen(benchmark::State& state) {
    app();
    dao::Recordset rs = journal().OpenRecordset(QStringLiteral("SELECT * FROM Journal ORDER BY LfdNr"), dao::dbOpenDynaset);
    ui::TDBGrid g;
    g.setDataSource(rs);
    g.Columns(2).setNumberFormat(QStringLiteral("#,##0.00"));
    g.Columns(3).setNumberFormat(QStringLiteral("dd.mm.yyyy"));
    g.resize(700, 500);
    g.show();
    QApplication::processEvents();
    int breite = 700;
    for (auto _ : state) {
        breite = breite == 700 ? 1000 : 700;
        g.resize(breite, 500);
        benchmark::DoNotOptimize(g.grab());
    }
}
BENCHMARK(BM_FensterbreiteAendernUndZeichnen)->Unit(benchmark::kMillisecond);

}  // namespace
