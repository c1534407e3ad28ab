// The window "Währungsangaben" on a client of 500,000 bookings and 100,000
// rate rows. Measured: opening until its first screen shows, Ctrl+End to
// the last row, a changed rate row saved, and 10,000 rates imported from
// another client's file.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "bench/BenchMandant.h"
#include "core/Mandantendatei.h"
#include "options/Waehrungsangaben.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Each benchmark drives the rate window through its grid or its import, on one client whose tables
// are filled by SQL the first time umgebung() is called. Fenster makes Form_Load public, so
// oeffnen() can load the window without showing it, and bildschirmLesen() then reads the cells a
// first screen would need. Saved rates stay in the shared database, while the import benchmark
// deletes its rows again after each run, so that the next one starts from the same row count.
class Fenster : public Währungsangaben {
public:
    using Währungsangaben::Form_Load;
};

constexpr int Kurse = 100000;
constexpr int Importkurse = 10000;

// The row count goes in for %1; the space after the other percent signs keeps QString::arg from
// taking the modulo operators for markers. Row i gets currency W(i % 2000), so 100,000 rows give
// 50 per currency. Currency and start date repeat together every 18,000 rows: row 1 and row 18,001
// are both W1 from 36527.
const char* const Kurszeilen =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
    "INSERT INTO Wechselkurse (Einheit, \"Währung\", Kurs, \"Hauptwährung\", Von, Nachkommastellen) "
    "SELECT 1, 'W' || (i % 2000), 0.5 + (i % 97) / 100.0, 'EUR', 36526 + i % 9000, 2 FROM n";

// mandant must stay declared before m, because members are initialised in that order and m refers
// into it.
struct Umgebung {
    BenchMandant mandant;
    MandantZustand& m = mandant.m;

    Umgebung() {
        m.Hauptwährung = QStringLiteral("EUR");
        dao::Database& db = m.MandantDatenbank;
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
            "SELECT i, 43831 + i % 1800, printf('%06d', i), '1000', '8400', 0, 10000, 10000 FROM n");
        db.SqliteAusfuehren(QByteArray(QString::fromUtf8(Kurszeilen).arg(Kurse).toUtf8()));
        // Client 2 of the same folder, whose rates are imported.
        mandant.daten.mandantAnlegen(2, 2024);
        // The second client is filled through a workspace of its own, so the first remains the
        // active client. Its rows match the first 10,000 of client 1 in currency and start date,
        // so the import has to append them for the later count to be right.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database anderer = ws.OpenDatabase(mandant.daten.mandantPfad(2));
        anderer.SqliteAusfuehren(QByteArray(QString::fromUtf8(Kurszeilen).arg(Importkurse).toUtf8()));
        anderer.Close();
    }
};

// Built on the first call, which each benchmark makes before its timed loop.
Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

std::unique_ptr<Fenster> oeffnen() {
    auto f = std::make_unique<Fenster>();
    f->resize(900, 520);
    f->Form_Load();
    return f;
}

// Reads at most 20 rows of seven columns from the current row on and stops at the end of the
// table. From row 99,999 of 100,000, counted from zero, that is a single row.
void bildschirmLesen(ui::TDBGrid& g) {
    for (long z = g.AktuelleZeile(), bis = z + 20; z < bis && z < g.Zeilenzahl(); ++z)
        for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(g.Zelltext(z, c));
}

void BM_FensterOeffnen(benchmark::State& state) {
    umgebung();
    for (auto _ : state) {
        std::unique_ptr<Fenster> f = oeffnen();
        bildschirmLesen(*f->TDBGrid1);
        state.PauseTiming();
        f.reset();
        // Events left over from closing are handled here, untimed, instead of during the next
        // opening.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FensterOeffnen)->Unit(benchmark::kMillisecond);

void BM_StrgEndeZurLetztenZeile(benchmark::State& state) {
    umgebung();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Fenster> f = oeffnen();
        f->show();
        QApplication::processEvents();
        f->TDBGrid1->setFocus();
        state.ResumeTiming();
        QKeyEvent druck(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        // sendEvent returns only after the key has been handled, so the new row can be read at
        // once and the event may live on the stack.
        QApplication::sendEvent(f->TDBGrid1->ansicht(), &druck);
        bildschirmLesen(*f->TDBGrid1);
        // Rows count from zero, so the last one is 99,999.
        if (f->TDBGrid1->AktuelleZeile() < Kurse - 1) state.SkipWithError("nicht am Ende");
        state.PauseTiming();
        f.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
// A fixed count: the opening before each run is not timed, and the
// automatic count would repeat it hundreds of times.
BENCHMARK(BM_StrgEndeZurLetztenZeile)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_KurszeileSpeichern(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    ui::TDBGrid& g = *f->TDBGrid1;
    g.setAktuelleZeile(10);
    ui::Column& kurs = g.Columns(QStringLiteral("Kurs"));
    double wert = 1.0;
    for (auto _ : state) {
        // The value rises with each run (1.01, 1.02 and so on), so Update() is given a changed row
        // each time.
        wert += 0.01;
        kurs.setValue(vb::Variant(wert));
        if (!g.Update()) state.SkipWithError("nicht gespeichert");
    }
}
BENCHMARK(BM_KurszeileSpeichern)->Unit(benchmark::kMillisecond);

void BM_KurseImportieren(benchmark::State& state) {
    Umgebung& u = umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    for (auto _ : state) {
        ui::AntwortSkript skript;
        // Answers the import's input box with client number 2.
        skript.inputBox(QStringLiteral("2"));
        f->KurseImportieren();
        state.PauseTiming();
        dao::Recordset n = u.m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Wechselkurse"),
                                                              dao::dbOpenSnapshot);
        // Leaves before the delete below, which after a failed import would remove original rows.
        if (vb::CLng(n.Wert(0)) < Kurse + Importkurse) {
            state.ResumeTiming();
            state.SkipWithError("nicht importiert");
            break;
        }
        // Takes out the 10,000 highest numbers: with a maximum of 110,000, rows 100,001 to 110,000
        // go. This fits only while the imported rows are numbered last and without gaps.
        u.m.MandantDatenbank.SqliteAusfuehren(
            QByteArray("DELETE FROM Wechselkurse WHERE LfdNr > (SELECT MAX(LfdNr) FROM Wechselkurse) - ") +
            QByteArray::number(Importkurse));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KurseImportieren)->Unit(benchmark::kMillisecond);

}  // namespace
