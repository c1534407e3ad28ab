// The invoice window on a client of 500,000 bookings, 20,000 invoices with
// 200,000 lines, 5,000 customers, 10,000 articles and 3,000 accounts.
// Measured: opening the window on the newest invoice with its lines, moving
// to the next invoice, a later activation reading the four look-up lists
// again, pricing one line of an invoice of 200 lines with the totals, and
// inserting a line at position 2 of 50 in one transaction; re-sorting the
// customer list by a heading, choosing an article in a line of the 200-line
// invoice, and repricing those 200 lines after a currency change; saving a
// new invoice of 50 lines at three VAT rates with booking, stock and
// turnover in one commit, a new invoice, cancelling one of 50 lines, and
// deleting one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "bench/BenchMandant.h"
#include "core/Optionen.h"
#include "core/Waehrung.h"
#include "framework/clsTDBCombo.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"
#include "posting/UStKuerzel.h"

namespace {

// Google Benchmark cases that drive the real invoice window over one shared client. umgebung()
// builds that client on its first call, oeffnen() creates a window on it, and buchungsfenster()
// sets up the fiscal year before doing the same. Most cases put the client or the window back as
// they found it, but the saving case leaves its invoices in the database. It is registered after
// the cases that count on invoice 20000 being the newest, because the library runs cases in
// registration order by default. Fenster only makes the two form handlers callable from here.
class Fenster : public Rechnung {
public:
    using Rechnung::Form_Activate;
    using Rechnung::Form_Load;
};

struct Umgebung {
    BenchMandant mandant;
    // A reference into mandant, so it must stay declared after it: members are initialised in
    // declaration order.
    MandantZustand& m = mandant.m;

    Umgebung() {
        Optionen() = ProgrammOptionen{};
        Optionen().MaximalZeilenSuchlisten = 15;
        m.Hauptwährung = QStringLiteral("EUR");
        ZahlenformateSetzen();
        dao::Database& db = m.MandantDatenbank;
        // Percentages are stored with four decimals as integers, so 190000 is 19 % and 70000 is 7
        // %. The rows must be in the table before UStKuerzelLaden reads them.
        db.SqliteAusfuehren("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (1, 1, '1776', 190000), (2, 2, '1771', 70000)");
        UStKuerzelLaden();
        // Dates are serial day numbers: 36526 is 1 January 2000, so the rate covers the invoices
        // of 2024. BM_Umrechnen200 checks for exactly this rate of 2.
        db.SqliteAusfuehren("INSERT INTO Wechselkurse (LfdNr, Einheit, Währung, Kurs, Hauptwährung, Von) "
                            "VALUES (90, 1, 'USD', 2, 'EUR', 36526)");
        // Gives accounts 1000 to 3999. The first ten are of kind B, then A and E alternate: 1010
        // is A, 1011 is E. neueRechnung50 relies on 1000 and 1011.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                            "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) "
                            "SELECT CAST(1000 + i AS TEXT), 'Konto ' || i, CASE WHEN i < 10 THEN 'B' WHEN i % 2 = 0 THEN 'A' ELSE 'E' END FROM n");
        // Day 45292 is 1 January 2024, and i % 365 spreads the bookings up to 30 December. The
        // contra accounts run from 1010 to 1199, all of which exist in Konten.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
                            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) "
                            "SELECT i, 45292 + i % 365, printf('%06d', i), 'Buchung ' || i, '1000', CAST(1010 + i % 190 AS TEXT), 0, "
                            "1000000, 1000000 FROM n");
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                            "INSERT INTO Kunden (Nr, Suchname, Zahlungsziel) SELECT i, 'Kunde ' || i, '14 Tage' FROM n");
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                            "INSERT INTO Artikel (Nr, Suchname, Text, Netto, Brutto, UStKuerzel, Bestand) "
                            "SELECT i, 'Artikel ' || i, 'Text ' || i, 100000, 119000, 1, 100 FROM n");
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Rechenart, Zahlungsart, Netto, Brutto, Verbucht) "
                            "SELECT i, printf('RE-%06d', i), 1 + i % 5000, 45292 + i % 365, -1, 'B', 0, 0, 0 FROM n");
        // Ten lines per invoice; the newest has 200 and the one before 50.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199799) "
                            "INSERT INTO Vorgangszeilen (RgNr, Zeile, ArtikelNr, Text, Menge, UStKuerzel, EinzelpreisNetto, "
                            "GesamtpreisNetto, GesamtpreisBrutto) SELECT 1 + i / 10, 1 + i % 10, CAST(1 + i % 10000 AS TEXT), "
                            "'Zeile', 1, 1, 100000, 100000, 119000 FROM n WHERE 1 + i / 10 < 19999");
        // Invoice 20000 is the one the window opens on. BM_RechnungOeffnen checks for these 200
        // lines, so the two numbers must change together.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                            "INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, UStKuerzel, EinzelpreisNetto, GesamtpreisNetto, "
                            "GesamtpreisBrutto) SELECT 20000, i, 'Zeile', 1, 1, 100000, 100000, 119000 FROM n");
        // Invoice 19999 is one MoveNext away from the newest. The insert case names this number in
        // its clean-up SQL.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                            "INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, UStKuerzel, EinzelpreisNetto, GesamtpreisNetto, "
                            "GesamtpreisBrutto) SELECT 19999, i, 'Zeile', 1, 1, 100000, 100000, 119000 FROM n");
    }
};

Umgebung& umgebung() {
    // The library may call a case several times while it looks for an iteration count. The static
    // keeps the client from being filled again, and calling this ahead of the timed loop keeps the
    // filling out of the result.
    static Umgebung u;
    return u;
}

std::unique_ptr<Fenster> oeffnen() {
    auto f = std::make_unique<Fenster>();
    f->resize(1200, 800);
    // The handlers are called by hand, load before activate. The first activation is therefore
    // over when the window is returned, and BM_SpaetereAktivierung times only later ones.
    f->Form_Load();
    f->Form_Activate();
    return f;
}

void BM_RechnungOeffnen(benchmark::State& state) {
    umgebung();
    for (auto _ : state) {
        std::unique_ptr<Fenster> f = oeffnen();
        if (f->TDBGrid1->Zeilenzahl() != 200) state.SkipWithError("Zeilen der neuesten Rechnung fehlen");
        // Pending events and the destruction of the window are kept out of the time. Without the
        // reset here, the destructor would run at the end of the scope with the clock on.
        state.PauseTiming();
        QApplication::processEvents();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RechnungOeffnen)->Unit(benchmark::kMillisecond);

void BM_NaechsteRechnung(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    bool vor = true;
    for (auto _ : state) {
        // Swings between invoice 20000 with 200 lines and 19999 with 50, so the reported time is a
        // mean of both and the cursor never runs off the end.
        if (vor) {
            f->Data1->MoveNext();
        } else {
            f->Data1->MovePrevious();
        }
        vor = !vor;
        // Reads the cells of the first 20 rows as a painted screen would, so work put off until a
        // cell is asked for is counted as well.
        for (long z = 0; z < 20 && z < f->TDBGrid1->Zeilenzahl(); ++z)
            for (int c = 0; c < f->TDBGrid1->Columns().Count(); ++c) benchmark::DoNotOptimize(f->TDBGrid1->Zelltext(z, c));
    }
}
BENCHMARK(BM_NaechsteRechnung)->Unit(benchmark::kMillisecond);

void BM_SpaetereAktivierung(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    for (auto _ : state) f->Form_Activate();
}
BENCHMARK(BM_SpaetereAktivierung)->Unit(benchmark::kMillisecond);

void BM_PositionBerechnen200(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    f->EingabemodusSetzen(false, false);
    // Rows count from 0, so this is the 101st of the 200 lines.
    f->TDBGrid1->setAktuelleZeile(100);
    for (auto _ : state) f->PositionBerechnen();
    f->EingabemodusSetzen(true, false);
}
BENCHMARK(BM_PositionBerechnen200)->Unit(benchmark::kMillisecond);

void BM_ZeileEinfuegenBei2Von50(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    f->Data1->MoveNext();  // the invoice of 50 lines
    f->EingabemodusSetzen(false, false);
    for (auto _ : state) {
        if (!f->ZeileEinfügen(2)) state.SkipWithError("nicht eingefügt");
        state.PauseTiming();
        f->Mandantdatenbank().SqliteAusfuehren(
            "DELETE FROM Vorgangszeilen WHERE RgNr = 19999 AND Zeile = 2", {});
        f->Mandantdatenbank().SqliteAusfuehren(
            "UPDATE Vorgangszeilen SET Zeile = Zeile - 1 WHERE RgNr = 19999 AND Zeile > 2", {});
        // The SQL went past the window, which still holds 51 lines until they are loaded again.
        f->PositionenLaden();
        state.ResumeTiming();
    }
    f->EingabemodusSetzen(true, false);
}
BENCHMARK(BM_ZeileEinfuegenBei2Von50)->Unit(benchmark::kMillisecond);

void BM_KundenlisteNeuSortieren(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    int suchname = -1;
    for (int i = 0; i < f->Kunde->Columns().Count(); ++i)
        if (f->Kunde->Columns()(i).DataField() == QStringLiteral("Suchname")) suchname = i;
    // An error reported before the loop makes the range-for run zero times, so the heading click
    // is never called with -1.
    if (suchname < 0) state.SkipWithError("keine Spalte Suchname");
    for (auto _ : state) {
        f->KundeListe->pCombo_HeadClick(suchname);
        // the first screen of the list
        dao::Recordset rs = f->Data3[0]->Recordset();
        // 15 rows match MaximalZeilenSuchlisten. They are read on the clock so that sorting which
        // a recordset leaves until the first read is included.
        rs.MoveFirst();
        for (int z = 0; z < 15 && !rs.Eof(); ++z, rs.MoveNext()) benchmark::DoNotOptimize(rs.Wert(QStringLiteral("NrSuchname")));
    }
}
BENCHMARK(BM_KundenlisteNeuSortieren)->Unit(benchmark::kMillisecond);

void BM_ArtikelWaehlen(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();  // the invoice of 200 lines
    f->EingabemodusSetzen(false, false);
    ui::TDBGrid& g = *f->TDBGrid1;
    ui::Column& artikel = g.Columns(QStringLiteral("ArtikelNr"));
    // Walks through articles 1 to 10000 and starts over: nr 9999 gives 10000, nr 10000 gives 1.
    // The article differs from one pass to the next and is always one that exists.
    int nr = 0;
    for (auto _ : state) {
        // The index equal to the row count lies one past the last line, so the article goes into a
        // new line and not over an existing one.
        g.setAktuelleZeile(g.Zeilenzahl());
        // the take-over, the line priced and the totals refreshed
        artikel.setValue(vb::Variant(QString::number(1 + nr++ % 10000)));
        state.PauseTiming();
        // Has to come before CancelUpdate, which drops the pending line along with the text taken
        // over. Dropping it keeps the invoice at 200 lines for the next pass.
        if (g.Columns(QStringLiteral("Text")).Text().isEmpty()) state.SkipWithError("nicht übernommen");
        g.CancelUpdate();
        state.ResumeTiming();
    }
    f->EingabemodusSetzen(true, false);
}
BENCHMARK(BM_ArtikelWaehlen)->Unit(benchmark::kMillisecond);

void BM_Umrechnen200(benchmark::State& state) {
    umgebung();
    std::unique_ptr<Fenster> f = oeffnen();
    f->EingabemodusSetzen(false, false);
    bool usd = true;
    for (auto _ : state) {
        const QString w = usd ? QStringLiteral("USD") : QStringLiteral("EUR");
        f->Währung->setBoundText(w);
        f->Währung->setText(w);
        f->Währung_ItemChange();
        // Covers both directions: after USD the rate must be 2, after EUR it must not be.
        if ((f->Kurs == 2.0) != usd) state.SkipWithError("nicht umgerechnet");
        usd = !usd;
    }
    f->EingabemodusSetzen(true, false);
}
BENCHMARK(BM_Umrechnen200)->Unit(benchmark::kMillisecond);

// A new invoice for customer 1 with 50 lines at 19 %, 7 % and without VAT,
// articles 1..50; booked with stock and turnover when saved.
void neueRechnung50(Fenster& f) {
    // Has to come first, as it creates the record whose RgNr is read below for the lines.
    f.Neu(false);
    // These two boxes ask for booking and stock on saving; BM_Loeschen clears the same two.
    f.Mh3dCheck1[0]->setValue(1);
    f.Mh3dCheck1[2]->setValue(1);
    f.Konto[0]->setBoundText(QStringLiteral("1000"));
    f.Konto[0]->setDataChanged(true);
    f.Konto[1]->setBoundText(QStringLiteral("1011"));
    f.Konto[1]->setDataChanged(true);
    f.Kunde->setBoundText(QStringLiteral("1"));
    f.Kunde->setDataChanged(true);
    // 45366 is 15 March 2024, inside the fiscal year that buchungsfenster sets.
    f.TDBDate1[0]->setValue(vb::Variant::Datum(45366));
    f.TDBDate1[0]->setDataChanged(true);
    const QByteArray nr = QByteArray::number(vb::CLng(f.Data1->Recordset().Wert(QStringLiteral("RgNr"))));
    // Written directly to keep the preparation short. Over i = 1 to 50, i % 3 gives 16 lines at 19
    // %, 17 at 7 % and 17 without VAT: net 5000000, gross 16 * 119000 + 17 * 107000 + 17 * 100000
    // = 5423000.
    f.Mandantdatenbank().SqliteAusfuehren(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
        "INSERT INTO Vorgangszeilen (RgNr, Zeile, ArtikelNr, Text, Menge, UStKuerzel, EinzelpreisNetto, GesamtpreisNetto, "
        "GesamtpreisBrutto) SELECT " + nr + ", i, CAST(i AS TEXT), 'Zeile', 1, CASE i % 3 WHEN 0 THEN 1 WHEN 1 THEN 2 ELSE NULL END, "
        "100000, 100000, CASE i % 3 WHEN 0 THEN 119000 WHEN 1 THEN 107000 ELSE 100000 END FROM n", {});
    // The grid knows nothing of lines inserted by SQL, so they are loaded before the totals are
    // formed.
    f.PositionenLaden();
    f.RechnungSummieren(vb::Variant(), false);
}

std::unique_ptr<Fenster> buchungsfenster() {
    MandantZustand& m = umgebung().m;
    // The client is shared, so its fiscal year is set up once, however many cases ask for a
    // window.
    static bool eingerichtet = false;
    if (!eingerichtet) {
        eingerichtet = true;
        m.GeschaeftsjahrStartmonat = 1;
        // 1 January to 31 December 2024; a leap year, hence 366 days counting both ends.
        m.GeschaeftsjahrBeginn = 45292;
        m.GeschaeftsjahrEnde = 45657;
        m.Monatssperren = {};
        KontenwerteErgaenzen(2024);
    }
    return oeffnen();
}

void BM_SpeichernNeu50Gebucht(benchmark::State& state) {
    std::unique_ptr<Fenster> f = buchungsfenster();
    for (auto _ : state) {
        state.PauseTiming();
        neueRechnung50(*f);
        state.ResumeTiming();
        if (!f->Speichern()) state.SkipWithError("nicht gespeichert");
        state.PauseTiming();
        // Checked off the clock: a save that succeeds without booking would give a time that is
        // too good.
        if (!f->Mh3dCheck1[3]->isChecked()) state.SkipWithError("nicht gebucht");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpeichernNeu50Gebucht)->Unit(benchmark::kMillisecond);

void BM_Neu(benchmark::State& state) {
    std::unique_ptr<Fenster> f = buchungsfenster();
    for (auto _ : state) {
        f->Neu(false);
        state.PauseTiming();
        if (!f->Eingabemodus) state.SkipWithError("keine neue Rechnung");
        // Discards the new invoice so that the next pass starts outside input mode; its cost
        // belongs to BM_NeueMit50Abbrechen.
        f->Abbrechen();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Neu)->Unit(benchmark::kMillisecond);

void BM_NeueMit50Abbrechen(benchmark::State& state) {
    std::unique_ptr<Fenster> f = buchungsfenster();
    for (auto _ : state) {
        state.PauseTiming();
        neueRechnung50(*f);
        state.ResumeTiming();
        f->Abbrechen();
    }
}
BENCHMARK(BM_NeueMit50Abbrechen)->Unit(benchmark::kMillisecond);

void BM_Loeschen(benchmark::State& state) {
    std::unique_ptr<Fenster> f = buchungsfenster();
    for (auto _ : state) {
        state.PauseTiming();
        neueRechnung50(*f);
        // Takes back the two boxes set by neueRechnung50 before saving, so the invoice deleted
        // here was saved without booking and stock.
        f->Mh3dCheck1[0]->setValue(0);
        f->Mh3dCheck1[2]->setValue(0);
        if (!f->Speichern()) state.SkipWithError("nicht gespeichert");
        // 6 is vbYes. The answer has to be waiting before Loeschen asks, since nobody is there to
        // press a button.
        umgebung().mandant.anzeige.antworte(6);
        state.ResumeTiming();
        f->Loeschen();
    }
}
BENCHMARK(BM_Loeschen)->Unit(benchmark::kMillisecond);

}  // namespace
