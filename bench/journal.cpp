// The journal window on a journal of 500,000 bookings of one booking year,
// all on one financial account (the worst case), period "Jahr": the first
// screen with every computed cell, the exact row count with the last
// screen, the key set of the window's query beside the plain MoveLast, and
// a later activation that reads the selector lists anew.

#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Journalabfrage.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Abfrage.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Datum.h"
#include "posting/Einrichtung.h"
#include "posting/Kontenwerte.h"
#include "platform/report/ReportJob.h"
#include "reports/KontoblattDienste.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportEinstellungen.h"
#include "reports/ReportVariablen.h"
#include "reports/Standardprojekte.h"

namespace {

constexpr long Buchungen = 500000;

QApplication& app() { return benchApp(); }

// The window with its load and activation reachable from here.
class Fenster : public BuchungsTabelle {
public:
    using BuchungsTabelle::Form_Activate;
    using BuchungsTabelle::Form_Load;
};

struct Umgebung : BenchJournalmandant {
    std::unique_ptr<Fenster> fenster;

    Umgebung() {
        app();
        dao::Database& db = m.MandantDatenbank;
        // 2,000 accounts (the financial one among them) and 1,000 templates.
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                            "INSERT INTO Buchungsvorlagen (Nr, Buchungstext) SELECT i, 'Vorlage ' || i FROM n");
        // Every booking on account 1000: as the source account or as the counter account.
        db.SqliteAusfuehren(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
                            QByteArray::number(qlonglong(Buchungen)) +
                            ") INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, "
                            "EA, Brutto, Netto) SELECT i, 45292 + (i * 366) / " +
                            QByteArray::number(qlonglong(Buchungen + 1)) +
                            ", printf('%06d', i), 'Buchung', CASE WHEN i % 4 = 0 THEN CAST(1001 + i % 1900 AS TEXT) ELSE '1000' END, "
                            "CASE WHEN i % 4 = 0 THEN '1000' ELSE CAST(1020 + i % 1900 AS TEXT) END, "
                            "CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, (1000 + i % 5000) * 100, (900 + i % 5000) * 100 FROM n");
        KontenwerteErgaenzen(2024);
        EinstellungSchreiben(QStringLiteral("AktuellesFinanzkonto"), QStringLiteral("1000"));
        fenster = std::make_unique<Fenster>();
        fenster->resize(1000, 700);
        fenster->Form_Load();
        fenster->Form_Activate();
        QApplication::processEvents();
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

// The texts of a screen of rows, every visible column, "Bestand" included.
void bildschirmLesen(ui::TDBGrid& g, long oben, long zeilen) {
    for (long z = oben; z < oben + zeilen; ++z)
        for (int c = 0; c < g.Columns().Count(); ++c)
            if (g.Columns(c).Visible()) benchmark::DoNotOptimize(g.Zelltext(z, c));
}

constexpr long Bildschirm = 30;

void BM_JournalErsterBildschirm(benchmark::State& state) {
    Umgebung& u = umgebung();
    ui::TDBGrid& g = *u.fenster->TDBGrid1;
    long geholt = 0, summiert = 0;
    for (auto _ : state) {
        u.fenster->JournalLaden();
        bildschirmLesen(g, 0, Bildschirm);
        geholt = g.geholteZeilen();
        summiert = u.fenster->Zustand().Bestaende.gelesen();
        state.PauseTiming();
        if (!g.ZeilenzahlVorlaeufig()) state.SkipWithError("Zeilenzahl schon ermittelt");
        QApplication::processEvents();  // the queued count, outside the measure
        state.ResumeTiming();
    }
    state.counters["geholt"] = static_cast<double>(geholt);
    state.counters["summiert"] = static_cast<double>(summiert);
}
BENCHMARK(BM_JournalErsterBildschirm)->Unit(benchmark::kMillisecond);

// A row written without changing it: what the window read of the journal
// no longer counts as current.
void journalBeruehren(Umgebung& u) {
    u.m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Buchungstext = Buchungstext WHERE LfdNr = 1");
}

// Arg 0: the same account and period loaded again; 1: after a change to
// the journal (the first load of an account costs as much).
void BM_JournalZeilenzahlUndLetzterBildschirm(benchmark::State& state) {
    Umgebung& u = umgebung();
    ui::TDBGrid& g = *u.fenster->TDBGrid1;
    long geholt = 0, summiert = 0;
    const long summen = u.fenster->Summenlesungen(), nebenbei = u.fenster->SummenlesungenNebenbei();
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0)) journalBeruehren(u);
        u.fenster->JournalLaden();
        bildschirmLesen(g, 0, Bildschirm);
        const long vorher = g.geholteZeilen(), vorherSumme = u.fenster->Zustand().Bestaende.gelesen();
        state.ResumeTiming();
        QApplication::processEvents();  // the exact count
        if (g.Zeilenzahl() != Buchungen || u.fenster->Zustand().LetzterIndex != Buchungen - 1)
            state.SkipWithError("Zeilenzahl falsch");
        bildschirmLesen(g, Buchungen - Bildschirm, Bildschirm);
        geholt = g.geholteZeilen() - vorher;
        summiert = u.fenster->Zustand().Bestaende.gelesen() - vorherSumme;
    }
    state.counters["geholt"] = static_cast<double>(geholt);
    state.counters["summiert"] = static_cast<double>(summiert);
    // Totals read per run, and those read beside the count's pass.
    const double laeufe = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["summen"] = static_cast<double>(u.fenster->Summenlesungen() - summen) / laeufe;
    state.counters["nebenbei"] = static_cast<double>(u.fenster->SummenlesungenNebenbei() - nebenbei) / laeufe;
}
BENCHMARK(BM_JournalZeilenzahlUndLetzterBildschirm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window's query to its end, beside the same without a condition.
// 2: the period alone, what reading the index in the window's order costs;
// 3: the window's query, after MoveLast the middle row (every key read).
void BM_DynasetMoveLast(benchmark::State& state) {
    Umgebung& u = umgebung();
    const QString bedingung = state.range(0) == 2 ? QStringLiteral("Belegdatum BETWEEN #01-01-2024# AND #12-31-2024#")
                                                  : u.fenster->JournalBedingungText();
    const QString sql = state.range(0) ? QStringLiteral("SELECT * FROM Journal WHERE ") + bedingung +
                                             QStringLiteral(" ORDER BY Belegdatum ASC, Belegnummer ASC, LfdNr ASC")
                                       : QStringLiteral("SELECT * FROM Journal");
    for (auto _ : state) {
        dao::Recordset rs = u.m.MandantDatenbank.OpenRecordset(sql, dao::dbOpenDynaset);
        rs.MoveLast();
        if (rs.RecordCount() != Buchungen) state.SkipWithError("RecordCount falsch");
        if (state.range(0) == 3) {
            rs.SetAbsolutePosition(Buchungen / 2);
            benchmark::DoNotOptimize(rs.Wert(QStringLiteral("LfdNr")));
        }
    }
}
BENCHMARK(BM_DynasetMoveLast)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A later activation: Finanzkonto and the four lists read anew.
void BM_JournalSpaeteresAktivieren(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    const char* quellen[] = {
        "",
        "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS KontoNrBezeichnung FROM Konten "
        "WHERE Kontoart IN('B', 'A', 'E', 'S') ORDER BY KontoNr ASC",
        "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS KontoNrBezeichnung FROM Konten "
        "WHERE Kontoart IN('V', 'M') ORDER BY KontoNr ASC",
        "SELECT * FROM Buchungsvorlagen ORDER BY Nr ASC",
        "SELECT * FROM Buchungsvorlagen ORDER BY Buchungstext ASC",
    };
    for (int i = 1; i <= 4; ++i) {
        f.Data2[size_t(i)]->Database = u.m.MandantDatenbank;
        f.Data2[size_t(i)]->RecordSource = QString::fromLatin1(quellen[i]);
        f.Data2[size_t(i)]->ReadOnly = true;
        f.Data2[size_t(i)]->Refresh();
    }
    f.Konto[1]->setRowSource(f.Data2[1]);
    f.Konto[2]->setRowSource(f.Data2[2]);
    f.Vorlage[0]->setRowSource(f.Data2[3]);
    f.Vorlage[1]->setRowSource(f.Data2[4]);
    f.Zustand().AuswahllistenGeladen = true;
    const int laden = f.Ladevorgaenge();
    for (auto _ : state) f.Form_Activate();
    if (f.Ladevorgaenge() != laden) state.SkipWithError("Journal neu gelesen");
    if (f.Finanzkontonummer() != QStringLiteral("1000")) state.SkipWithError("Finanzkonto verloren");
}
BENCHMARK(BM_JournalSpaeteresAktivieren)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The total of the balances' amounts over the window's query.
void BM_JournalSumme(benchmark::State& state) {
    Umgebung& u = umgebung();
    const QString sql = JournalSummenSql(QStringLiteral("1000"), u.m.ZeitraumBeginn, u.m.ZeitraumEnde, {});
    for (auto _ : state) {
        Abfrage a(u.m.MandantDatenbank, sql);
        a.Naechste();
        if (vb::CLng(a.Wert(0)) != Buchungen) state.SkipWithError("Anzahl falsch");
    }
}
BENCHMARK(BM_JournalSumme)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {

// The window on the journal's last row: the month before it has about
// 40,000 bookings on the financial account.
void aufLetzteZeile(Fenster& f) {
    dao::Recordset rs = f.Data1->Recordset();
    rs.MoveLast();
    f.TDBGrid1->setBookmark(rs.Bookmark());
    f.Zustand().SaldenAnzeigen = true;
}

// A second connection on the client file, as another station has it.
sqlite3* andereStation(Umgebung& u) {
    static sqlite3* h = [&] {
        sqlite3* c = nullptr;
        sqlite3_open(u.m.MandantDatenbank.Name().toUtf8().constData(), &c);
        sqlite3_busy_timeout(c, 5000);
        sqlite3_create_collation(c, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
            return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
        });
        return c;
    }();
    return h;
}

// One refresh of the T-account panel, both accounts, while browsing.
// Arg 0: the same row again; 1: the first refresh in the month after a
// change to the journal; 2: browsing back one row per refresh through the
// last month; 3: the first refresh after a change to a row of the month
// on a day before the row (15 December); 4: the first after a change by
// another station to a text (nothing the sums count); 5: the first after
// another station changed an amount on 15 December (that day read again).
void BM_TKontoAktualisieren(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    if (f.Zustand().Eingabemodus) f.ModusSetzen(true, false);
    aufLetzteZeile(f);
    dao::Recordset rs = f.Data1->Recordset();
    long schritte = 0;
    const long abfragenVorher = f.Tagesabfragen();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            journalBeruehren(u);
            state.ResumeTiming();
        } else if (state.range(0) == 3) {
            state.PauseTiming();
            u.m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Buchungstext = Buchungstext WHERE LfdNr = 477000");
            state.ResumeTiming();
        } else if (state.range(0) == 4 || state.range(0) == 5) {
            state.PauseTiming();
            // A text that differs (or SQLite leaves the page as it is), or an amount.
            const char* sql =
                state.range(0) == 4
                    ? "UPDATE Journal SET Buchungstext = IIF(Buchungstext = 'Buchung', 'Buchung 1', 'Buchung') WHERE LfdNr = 1"
                    : "UPDATE Journal SET Netto = IIF(Netto % 2 = 0, Netto + 1, Netto - 1) WHERE LfdNr = 477000";
            if (sqlite3_exec(andereStation(u), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(andereStation(u)));
                break;
            }
            state.ResumeTiming();
        } else if (state.range(0) == 2) {
            if (++schritte > 30000) {
                state.PauseTiming();
                rs.MoveLast();
                schritte = 0;
                state.ResumeTiming();
            }
            rs.MovePrevious();
        }
        f.TKontoAktualisieren();
    }
    if (f.Zustand().TKontoWerte.Value(0, 1).istText() && f.Zustand().TKontoWerte.Value(0, 2).istText())
        state.SkipWithError("kein Vorsaldo");
    // Queries for the days of the month per refresh.
    state.counters["Tagesabfragen"] =
        benchmark::Counter(static_cast<double>(f.Tagesabfragen() - abfragenVorher), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TKontoAktualisieren)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The after-column-update of a typed receipt: amounts, panel, booking line.
void BM_NachSpaltenaktualisierung(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    aufLetzteZeile(f);
    f.ModusSetzen(false, false);
    ui::Column* einnahme = nullptr;
    for (int i = 0; i < f.TDBGrid1->Columns().Count(); ++i)
        if (f.TDBGrid1->Columns(i).Caption() == QStringLiteral("Einnahme")) einnahme = &f.TDBGrid1->Columns(i);
    if (!einnahme) {
        state.SkipWithError("keine Spalte Einnahme");
        return;
    }
    long n = 0;
    for (auto _ : state) {
        einnahme->setValue(vb::Variant(vb::Currency::ausGanzzahl(100 + (n++ % 50))));
    }
    f.TDBGrid1->CancelUpdate();
    f.ModusSetzen(true, false);
}
BENCHMARK(BM_NachSpaltenaktualisierung)->Unit(benchmark::kMillisecond);

// The first switch into entry mode: the four lists of 2,000 accounts and
// 1,000 templates read and sized.
void BM_ErsterEingabemodus(benchmark::State& state) {
    Umgebung& u = umgebung();
    Fenster& f = *u.fenster;
    for (auto _ : state) {
        state.PauseTiming();
        f.Zustand().AuswahllistenGeladen = false;
        state.ResumeTiming();
        f.ModusSetzen(false, false);
        state.PauseTiming();
        f.ModusSetzen(true, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ErsterEingabemodus)->Unit(benchmark::kMillisecond);

}  // namespace

// "Minusprüfung" once the balance engine knows every balance (Arg 0) and
// on a freshly loaded journal, every amount read once (Arg 1).
void BM_Minuspruefung(benchmark::State& state) {
    Umgebung& u = umgebung();
    u.fenster->JournalLaden();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            u.fenster->JournalLaden();
            state.ResumeTiming();
        }
        u.fenster->Minuspruefung();
        state.PauseTiming();
        u.anzeige.meldungen.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Minuspruefung)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A voucher swap with the neighbour of the same day, there and back,
// with the journal read again after it.
void BM_Belegtausch(benchmark::State& state) {
    Umgebung& u = umgebung();
    // Numbers that fit the field: the generated ones are longer than it.
    u.m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Belegnummer = printf('A%04d', LfdNr) WHERE LfdNr <= 3");
    u.fenster->JournalLaden();
    u.fenster->BuchungFinden(2);
    bool vor = true;
    for (auto _ : state) {
        u.fenster->BelegTauschen(vor);
        vor = !vor;
    }
    if (!u.anzeige.meldungen.empty()) state.SkipWithError(u.anzeige.meldungen.back().text.toStdString().c_str());
}
BENCHMARK(BM_Belegtausch)->Unit(benchmark::kMillisecond);

// The cash book of account 1000 over a booking year of 100,000 bookings
// (the bookings above 100,000 dropped, the rest spread over the year),
// printed through the report output to a PDF file with the shipped project
// (Arg 0); and the window's own part alone, the output a stand-in (Arg 1).
// Runs last: it leaves the journal at 100,000 bookings.
void BM_KassenbuchPdf(benchmark::State& state) {
    Umgebung& u = umgebung();
    dao::Database& db = u.m.MandantDatenbank;
    db.SqliteAusfuehren("DELETE FROM Journal WHERE LfdNr > 100000");
    db.SqliteAusfuehren("UPDATE Journal SET Belegdatum = 45292 + (LfdNr * 366) / 100001");
    QString fehler;
    if (!standardprojekte::AlleSchreiben(Programmverzeichnis, fehler)) return state.SkipWithError(fehler.toStdString().c_str());
    u.fenster->JournalLaden();
    const int32_t job = report::JobOeffnen(0);
    ReportJob = job;
    ReportDialogeAktuell() = ReportDialogeDerMaschine();
    KontoblattDienste& d = KontoblattDiensteAktuell();
    const KontoblattDienste vorher = d;
    // The chooser as its dialog leaves it: the cash-book project, PDF to a file.
    d.ReportAuswahl = [](const QString&, bool& abbruch, const QFont&) {
        ReportEinstellungen& re = ReportEinstellung;
        abbruch = false;
        re.Wiederholen = false;
        re.Reportdatei = Programmverzeichnis + QStringLiteral("Kassenbuch1.LST");
        re.ProjektTyp = projekttyp::Liste;
        re.Ausgabeziel = ausgabeziel::Datei;
        re.Kopien = 1;
        re.ExportFormat = QStringLiteral("PDF");
        re.ExportPfad = QString(Programmverzeichnis).replace(u'/', u'\\');
        re.ExportDatei = QStringLiteral("Kassenbuch.pdf");
    };
    long konten = 0;
    if (state.range(0) == 1)
        d.Ausgeben = [&konten](dao::Recordset& k, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                               ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&) {
            for (; !k.Eof(); k.MoveNext()) ++konten;
        };
    else
        d.Ausgeben = nullptr;
    const QString pdf = Programmverzeichnis + QStringLiteral("Kassenbuch.pdf");
    for (auto _ : state) u.fenster->KassenbuchDrucken();
    if (!u.anzeige.meldungen.empty()) state.SkipWithError(u.anzeige.meldungen.front().text.toStdString().c_str());
    if (state.range(0) == 0) {
        state.counters["pdf_kb"] = double(QFileInfo(pdf).size()) / 1024;
        if (!QFileInfo::exists(pdf)) state.SkipWithError("keine PDF-Datei");
    } else if (konten != long(state.iterations())) {
        state.SkipWithError("nicht ein Konto je Lauf");
    }
    d = vorher;
    report::JobSchliessen(job);
    ReportJob = 0;
}
BENCHMARK(BM_KassenbuchPdf)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KassenbuchPdf)->Arg(1)->Unit(benchmark::kMillisecond);
