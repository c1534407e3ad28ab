// Speed of the list window's refresh as the user sees it: the statement
// opened, its rows counted, the footers summed. The trial balance over
// 3,000 accounts with month columns, the journal list and each of its
// groupings over 500,000 bookings, the weekly cash report over 500,000
// invoices; and the footer sums of the journal walked and by one SUM.
#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "framework/GridAllgemein.h"
#include "lists/StammTabellen.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/vb/Datum.h"
#include "platform/report/ReportJob.h"
#include "reports/DruckLL.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportEinstellungen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using vb::Currency;
using vb::Variant;

// Refreshes the real list window over one large client that all benchmarks of this program share.
// The client is built on first use, a helper opens a window of the wanted kind and grouping and
// fills it once, and a common loop then times repeated refreshes and deletes the window. Two
// benchmarks leave that loop: one compares two ways of summing the footers on a single recordset,
// the other prints to a PDF file through the report engine. That last one replaces global report
// hooks and has to put them back.
constexpr int Buchungen = 500000;
constexpr int Rechnungen = 500000;
constexpr int Konten = 3000;

QApplication& app() { return benchApp(); }

struct Mandant : BenchMandant {
    Mandant() {
        dao::Database& db = m.MandantDatenbank;
        dao::Workspace ws = m.Arbeitsbereich;
        // Over a million rows go into one transaction. Separate commits would make the setup far
        // slower than anything measured here.
        ws.BeginTrans();
        dao::Anweisung k(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)");
        dao::Anweisung w(db, "INSERT INTO Kontenwerte(KontoNr, Buchungsjahr, ABSoll, Monat01Soll, Monat03Haben, "
                             "Monat07Soll, Monat12Haben) VALUES(?, 2024, ?, ?, ?, ?, ?)");
        static const char* arten[] = {"A", "E", "A", "E", "B", "M"};
        for (int i = 0; i < Konten; ++i) {
            const Variant nr(QString::number(10000 + i));
            k.Binden(1, nr);
            k.Binden(2, Variant(QStringLiteral("Konto %1").arg(i)));
            k.Binden(3, Variant(QString::fromLatin1(arten[i % 6])));
            k.Schritt();
            k.Zuruecksetzen();
            w.Binden(1, nr);
            // Parameters 2 to 6 are the opening value and the four month values, filled by one
            // formula. For i = 1 and s = 2 it gives (7 + 2) % 1000 * 10000 = 90000.
            for (int s = 2; s <= 6; ++s) w.Binden(s, Variant(Currency::ausRoh((i * 7 + s) % 1000 * 10000)));
            w.Schritt();
            w.Zuruecksetzen();
        }
        dao::Anweisung kst(db, "INSERT INTO Kostenstellen(Kostenstelle, Text, Saldovortrag) VALUES(?, ?, 0)");
        for (int i = 1; i <= 40; ++i) {
            kst.Binden(1, Variant(int32_t(i)));
            kst.Binden(2, Variant(QStringLiteral("Kostenstelle %1").arg(i)));
            kst.Schritt();
            kst.Zuruecksetzen();
        }
        // The fixed account 10004 is the one made above with i = 4, and so of type B.
        dao::Anweisung j(db, "INSERT INTO Journal(LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, "
                             "Gegenkonto, EA, Brutto, Netto, UStBetrag, Kostenstelle) VALUES(?, ?, ?, 'Buchung', "
                             "'10004', ?, ?, ?, ?, 0, ?)");
        const double jahresanfang = vb::DateSerial(2024, 1, 1);
        for (int i = 1; i <= Buchungen; ++i) {
            j.Binden(1, Variant(int32_t(i)));
            j.Binden(2, Variant::Datum(jahresanfang + i % 366));
            // Numbers repeat after 99998: i = 99999 gives 0 and i = 100000 gives 1. A voucher
            // number therefore does not identify a booking in this journal, but LfdNr does.
            j.Binden(3, Variant(QString::number(i % 99999)));
            // Only the first 200 accounts occur as counter account, with 500000 / 200 = 2500
            // bookings each.
            j.Binden(4, Variant(QString::number(10000 + i % 200)));
            j.Binden(5, Variant(i % 2 == 0));
            j.Binden(6, Variant(Currency::ausRoh((i % 5000) * 100)));
            j.Binden(7, Variant(Currency::ausRoh((i % 5000) * 100)));
            // i % 41 gives 0 to 40, but cost centres exist only for 1 to 40. Every 41st booking
            // thus carries a 0 that has no row in Kostenstellen, and a grouping by cost centre has
            // to allow for it.
            j.Binden(8, Variant(int32_t(i % 41)));
            j.Schritt();
            j.Zuruecksetzen();
        }
        dao::Anweisung v(db, "INSERT INTO Vorgang(RgNr, RgNrText, KdNr, Datum, Zahlungsart, Brutto, Netto, Währung) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?, 'EUR')");
        static const char* zahlung[] = {"B", "S", "K", "Z"};
        for (int i = 1; i <= Rechnungen; ++i) {
            v.Binden(1, Variant(int32_t(i)));
            v.Binden(2, Variant(QString::number(i)));
            v.Binden(3, Variant(int32_t(i % 300)));
            v.Binden(4, Variant::Datum(jahresanfang + i % 366));
            // The four payment codes take turns, so each has a quarter of the invoices. The first
            // invoice, i = 1, gets S.
            v.Binden(5, Variant(QString::fromLatin1(zahlung[i % 4])));
            v.Binden(6, Variant(Currency::ausRoh((i % 900) * 10000)));
            // Net is 84 percent of gross by construction. Both are 0 for every 900th invoice.
            v.Binden(7, Variant(Currency::ausRoh((i % 900) * 8400)));
            v.Schritt();
            v.Zuruecksetzen();
        }
        ws.CommitTrans();
    }
};

Mandant& mandant() {
    // Never deleted, so the client lasts until the process ends. Tests that change its data would
    // change it for the benchmarks that follow.
    static Mandant* m = new Mandant;
    return *m;
}

// A window of the kind, loaded and activated; footers on.
StammTabellen* fenster(int16_t art, int gruppierung = -1, bool fuesse = true) {
    // Makes sure the data exists before the window opens. Only the first call does any work.
    mandant();
    auto* f = new StammTabellen;
    f->Daten(art);
    f->resize(1200, 700);
    f->Zeigen(nullptr);
    f->Form_Activate();
    f->TDBGrid1->setColumnFooters(fuesse);
    // The cash report needs a period before it is filled, so the first entry is chosen and its
    // dates are set here.
    if (art == listenart::Kassenbericht) {
        f->Combo1[0]->setCurrentIndex(0);
        f->ZeitraumDatenSetzen(0);
    }
    // A negative grouping leaves the window's own choice alone. Any other is followed by a request
    // to rebuild the columns, which must be made before the list is filled below.
    if (gruppierung >= 0) {
        f->Combo1[1]->setCurrentIndex(gruppierung);
        f->liste.SpaltenNeuAufbau = true;
    }
    // Fills the list once before anything is timed, so the measured rounds are refreshes and not
    // first loads.
    f->DatenSelektieren();
    return f;
}

// Takes over the window and deletes it at the end, so the caller must not use it afterwards.
void messen(benchmark::State& state, StammTabellen* f, bool neuAufbau) {
    long zeilen = 0;
    for (auto _ : state) {
        // Asks for new columns in every round, so that each one includes the rebuild and not just
        // the first.
        if (neuAufbau) f->liste.SpaltenNeuAufbau = true;
        f->DatenSelektieren();
        // Counting the rows is part of the timed refresh.
        zeilen = f->Data1->Recordset().RecordCount();
    }
    state.counters["Zeilen"] = double(zeilen);
    if (zeilen == 0) state.SkipWithError("keine Zeilen");
    delete f;
}

// The window is opened while the arguments are evaluated, before the timing loop starts, so
// opening it is not counted. The other callers of messen work the same way.
void BM_Summen_und_Saldenliste(benchmark::State& state) { messen(state, fenster(listenart::Summensaldenliste), false); }
BENCHMARK(BM_Summen_und_Saldenliste)->Unit(benchmark::kMillisecond);

void BM_Journalliste(benchmark::State& state) { messen(state, fenster(listenart::Journalliste), false); }
BENCHMARK(BM_Journalliste)->Unit(benchmark::kMillisecond);

// Arg: the grouping 1 to 6; 100 + g the same without footers.
void BM_Journalgruppierung(benchmark::State& state) {
    // The argument holds two settings. 5 means grouping 5 with footers. 105 gives 105 % 100 = 5
    // again, but since it is not below 100 the footers are off, and the difference between the two
    // is the cost of the footers.
    messen(state, fenster(listenart::Journalliste, int(state.range(0)) % 100, state.range(0) < 100), true);
}
BENCHMARK(BM_Journalgruppierung)->DenseRange(1, 6)->Arg(105)->Arg(106)->Unit(benchmark::kMillisecond);

// Arg: the grouping, 0 days, 1 weeks, 2 months.
void BM_Kassenbericht(benchmark::State& state) {
    messen(state, fenster(listenart::Kassenbericht, int(state.range(0))), true);
}
BENCHMARK(BM_Kassenbericht)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The journal's footers: walking a clone (before) and one SUM (now).
void BM_Fusssummen(benchmark::State& state) {
    StammTabellen* f = fenster(listenart::Journalliste);
    // The recordset is fetched once, so both variants sum the same open result and no query for
    // the list itself is timed.
    dao::Recordset rs = f->Data1->Recordset();
    for (auto _ : state) {
        if (state.range(0) == 0) SpaltenSummenAnzeigen(rs, *f->TDBGrid1);
        else SpaltenSummenAnzeigen(rs, *f->TDBGrid1, AktiverMandant().MandantDatenbank);
    }
    delete f;
}
BENCHMARK(BM_Fusssummen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Drucken" of the trial balance over the 3,000 accounts through the
// chooser (its dialog answered: PDF into a file) and the real engine with the
// shipped project.
void BM_SaldenlisteDruckenPdf(benchmark::State& state) {
    StammTabellen* f = fenster(listenart::Summensaldenliste);
    // The report projects come from the build directory and are copied to where the program looks
    // for them. QFile::copy does not overwrite, so a file already there stays as it is.
    const QDir geliefert(QStringLiteral(TALDRIN_BINARY_DIR) + QStringLiteral("/app"));
    for (const QString& n : geliefert.entryList({QStringLiteral("SuSa*.LST")}))
        QFile::copy(geliefert.filePath(n), Programmverzeichnis + n);
    // The job handle is global. The old value is kept so that it can be put back once the
    // benchmark's own job is closed.
    const int32_t vorherJob = ReportJob;
    ReportJob = report::JobOeffnen(0);
    ReportDialogeAktuell() = {};
    ListenReportAuswahl = ReportAuswahl;
    ListenReportAusgeben = ReportAusgeben;
    const QString pdf = Programmverzeichnis + QStringLiteral("susa.pdf");
    // Called in place of showing the dialog, it fills in the choices and presses the button
    // itself, so no one has to be there. It refers to the local pdf and must therefore be cleared
    // before this function returns.
    DruckLLZeigen = [&](DruckLL& d) {
        d.ArtSetzen(3);
        d.DateiArtSetzen(0);
        d.Exportdatei->setText(pdf);
        d.commask_Click(1);
    };
    ui::Tool* drucken = f->Werkzeugband ? f->Werkzeugband->ToolNamens(QStringLiteral("Drucken")) : nullptr;
    if (!drucken) return state.SkipWithError("kein Werkzeug Drucken");
    for (auto _ : state) {
        // Deletes the previous output, so the file found after the loop can only come from the
        // last print.
        QFile::remove(pdf);
        f->ActiveBar21_ToolClick(*drucken);
    }
    if (!QFileInfo::exists(pdf)) state.SkipWithError("keine PDF-Datei");
    state.counters["pdf_kb"] = double(QFileInfo(pdf).size()) / 1024;
    // Takes the hook and the dialog replacements out again, then closes the job and restores the
    // old handle. Anything that runs later in this process would otherwise use them.
    DruckLLZeigen = nullptr;
    ReportDialogeAktuell() = ReportDialogeDerMaschine();
    report::JobSchliessen(ReportJob);
    ReportJob = vorherJob;
    delete f;
}
BENCHMARK(BM_SaldenlisteDruckenPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
