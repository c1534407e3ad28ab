// The journal backup and restore on a year of 500,000 bookings over 3,000
// accounts: a backup of every booking into a new file; a restore of 100,000
// bookings with the deletion of the range, its history copies and the
// reorganisation of the year; the window's list to its first screen; and
// the voucher-number range counted by text (as before) and by number. Run
// each alone (--benchmark_filter) for its peak memory. Targets: the backup
// under 5 s, the restore under 15 s, both under 400 MB; the list under 1 s.

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchJahresjournal.h"
#include "maintenance/JournalSicherung.h"
#include "maintenance/JournalsicherungLauf.h"
#include "posting/Einrichtung.h"
#include "platform/vb/Konvertierung.h"

namespace {

constexpr int buchungen = 500000;
constexpr int konten = 3000;

struct Umgebung : BenchJahresjournal {
    QTemporaryDir ablage;
    Umgebung() : BenchJahresjournal(buchungen, konten) {
        m.GoBDProtokoll = 2;
        m.GeschaeftsjahrBeginn = vb::DateSerial(2024, 1, 1);
        m.GeschaeftsjahrEnde = vb::DateSerial(2024, 12, 31);
        // The journal's indexes exist in a client any journal window opened.
        JournalIndizesSicherstellen();
    }
    QString pfad(const char* name) const { return ablage.filePath(QString::fromLatin1(name)); }
    long zaehlen(const QString& sql) {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(sql, dao::dbOpenSnapshot);
        const long n = vb::CLng(rs.Wert(0));
        rs.Close();
        return n;
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_SicherungNeu(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state)
        if (!JournalSichern(u.pfad("JOUR0001.MDB"), true, QString())) state.SkipWithError("Sicherung gescheitert");
    state.SetItemsProcessed(state.iterations() * buchungen);
    SpitzeMelden(state);
}

void BM_Ruecksicherung(benchmark::State& state) {
    Umgebung& u = umgebung();
    // About 100,000 bookings: 1 January to 13 March.
    const double von = vb::DateSerial(2024, 1, 1), bis = vb::DateSerial(2024, 3, 13);
    const QString bereich = QStringLiteral("(Belegdatum >= #01-01-2024#) AND (Belegdatum < #03-14-2024#)");
    const QString datei = u.pfad("JOUR0100.MDB");
    if (!JournalSichern(datei, true, bereich)) state.SkipWithError("Sicherung gescheitert");
    const long n = u.zaehlen(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE ") + bereich);
    for (auto _ : state) {
        u.anzeige.meldungen.clear();
        u.anzeige.antworte(knopf::vbYes);
        if (!JournalZuruecksichern(datei, true, von, bis, QStringLiteral("Journal-RückSicherung"), QStringLiteral("01.01.2024"),
                                   QStringLiteral("13.03.2024")))
            state.SkipWithError("Rücksicherung gescheitert");
    }
    state.counters["Buchungen"] = double(n);
    state.SetItemsProcessed(state.iterations() * n);
    SpitzeMelden(state);
}

void BM_ListeErsterBildschirm(benchmark::State& state) {
    Umgebung& u = umgebung();
    (void)u;
    for (auto _ : state) {
        JournalSicherung f;
        f.Daten(true);
        f.resize(1000, 600);
        f.show();
        QApplication::processEvents();
        if (f.Zeilenanzahl() != buchungen) state.SkipWithError("falsche Anzahl");
    }
    SpitzeMelden(state);
}

// The voucher range 100-200 over the year: 0 as text (BETWEEN), as it was;
// 1 as numbers through the engine's comparison.
void BM_Belegbereich(benchmark::State& state) {
    Umgebung& u = umgebung();
    const QString text = QStringLiteral("Belegnummer BETWEEN '100' AND '200'");
    const QString zahl = BelegnummernBedingung(QStringLiteral("100-200"));
    const QString& b = state.range(0) ? zahl : text;
    long n = 0;
    for (auto _ : state) n = u.zaehlen(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE ") + b);
    state.counters["Treffer"] = double(n);
    SpitzeMelden(state);
}

BENCHMARK(BM_SicherungNeu)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ruecksicherung)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListeErsterBildschirm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Belegbereich)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
