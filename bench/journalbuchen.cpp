// Booking in the journal window on a journal of 500,000 bookings of one
// booking year, all on the financial account shown, period "Jahr" (the
// worst case): Speichern of a new booking (checks, row and posting,
// circuit, the balances read again and the next placeholder), Korrektur
// of a booking and Ändern into edit mode.

#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Kontenwerte.h"

namespace {

// Times three actions of the journal window against one shared set-up. Whichever benchmark runs
// first builds the client, fills its Journal by raw SQL and loads a window on it; the others take
// over the same window, with the rows their forerunners left. The actions call the toolbar handler
// directly, and the edit state or row count read afterwards decides whether the round is reported
// as an error.
constexpr long Buchungen = 500000;

class Fenster : public BuchungsTabelle {
public:
    using BuchungsTabelle::Form_Activate;
    using BuchungsTabelle::Form_Load;
};

struct Umgebung : BenchJournalmandant {
    // A pointer, because the window may only be made at the end of the constructor, once journal
    // and settings are in place.
    std::unique_ptr<Fenster> fenster;

    Umgebung() {
        m.Hauptwährung = QStringLiteral("EUR");
        m.Beleghoch = true;
        m.AktuellerBelegkreislauf = 0;
        dao::Database& db = m.MandantDatenbank;
        // Integer division spreads the rows over the 366 days of 2024: 45292 is 1 January, row 1
        // adds 0 and row 500000 adds 365; dividing by Buchungen + 1 keeps the last row from
        // reaching 366. Account 1000 stands on exactly one side of every row, since the other side
        // starts at 1001 or 1020.
        db.SqliteAusfuehren(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
                            QByteArray::number(qlonglong(Buchungen)) +
                            ") INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, "
                            "EA, Brutto, Netto, Währung, Neubuchung) SELECT i, 45292 + (i * 366) / " +
                            QByteArray::number(qlonglong(Buchungen + 1)) +
                            ", printf('%06d', i), 'Buchung', CASE WHEN i % 4 = 0 THEN CAST(1001 + i % 1900 AS TEXT) ELSE '1000' END, "
                            "CASE WHEN i % 4 = 0 THEN '1000' ELSE CAST(1020 + i % 1900 AS TEXT) END, "
                            "CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, (1000 + i % 5000) * 100, (1000 + i % 5000) * 100, 'EUR', 0 FROM n");
        KontenwerteErgaenzen(2024);
        BelegkreislaufSetzen(0, QStringLiteral("000000"));
        EinstellungSchreiben(QStringLiteral("AktuellesFinanzkonto"), QStringLiteral("1000"));
        fenster = std::make_unique<Fenster>();
        fenster->resize(1000, 700);
        fenster->Form_Load();
        fenster->Form_Activate();
        // Works off the events left by loading, so that the first timed click does not pay for
        // them.
        QApplication::processEvents();
    }
    // The name is decoded as UTF-8, which "Ändern" and "Schließen" need, and must exist in the
    // band, as the result is dereferenced.
    ui::Tool& werkzeug(const char* name) {
        return *fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QString::fromUtf8(name));
    }
    void klick(const char* name) { fenster->ActiveBar21_ToolClick(werkzeug(name)); }
    void setzen(const char* spalte, const vb::Variant& wert) {
        fenster->TDBGrid1->Columns().Item(QString::fromUtf8(spalte))->setValue(wert);
    }
    void tippen() {
        setzen("Belegdatum", vb::Variant::Datum(vb::DateSerial(2024, 6, 10)));
        setzen("GegKto", vb::Variant(QStringLiteral("1500")));
        setzen("Einnahme", vb::Variant(vb::Currency::ausDouble(12.5)));
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

void BM_SpeichernNeueBuchung(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    // Opens the first placeholder untimed; from here each click on the same tool saves one and
    // opens the next.
    u.klick("Neu");
    for (auto _ : state) {
        state.PauseTiming();
        u.tippen();
        state.ResumeTiming();
        u.klick("Neu");  // Speichern, then the next placeholder
        if (!f.Zustand().Eingabemodus || !f.Zustand().NeueBuchung) state.SkipWithError("kein neuer Platzhalter");
    }
    // Leaves edit mode, since the window is shared and the next run begins with its own click on
    // Neu.
    u.klick("Schließen");
}
BENCHMARK(BM_SpeichernNeueBuchung)->Unit(benchmark::kMillisecond);

void BM_Korrektur(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    int32_t nr = 100;
    for (auto _ : state) {
        state.PauseTiming();
        nr += 4;  // rows 1 .. of account 1000 on the source side
        const long vorher = f.TDBGrid1->Zeilenzahl();
        dao::Recordset rs = f.Data1->Recordset();
        // Positions start at 400104, go up by 4 and wrap at 1000, so they stay between 400000 and
        // 400996.
        rs.SetAbsolutePosition(400000 + (nr % 1000));
        f.TDBGrid1->setBookmark(rs.Bookmark());
        f.BestandAn(f.TDBGrid1->AktuelleZeile());  // as the screen showing the row has read it
        // Set ahead of the click, so that a question asked inside the handler finds its answer.
        u.anzeige.antworte(ui::vbYes);
        state.ResumeTiming();
        u.klick("Korrektur");
        state.PauseTiming();
        f.TDBGrid1->ZeilenzahlErmitteln();
        if (f.TDBGrid1->Zeilenzahl() != vorher - 1) state.SkipWithError("nicht gelöscht");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Korrektur)->Unit(benchmark::kMillisecond);

void BM_AendernInDenEingabemodus(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    dao::Recordset rs = f.Data1->Recordset();
    rs.SetAbsolutePosition(250000);
    f.TDBGrid1->setBookmark(rs.Bookmark());
    f.BestandAn(250000);  // as the screen showing the row has read it
    for (auto _ : state) {
        u.klick("Ändern");
        state.PauseTiming();
        if (!f.Zustand().Eingabemodus) state.SkipWithError("kein Eingabemodus");
        // Back out of edit mode untimed; no field was changed, so the same row serves every round.
        u.klick("Schließen");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AendernInDenEingabemodus)->Unit(benchmark::kMillisecond);

}  // namespace
