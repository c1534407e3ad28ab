// Speed of the master-data window: opening the accounts window on a large
// client until list and first record show, a filter-row change over 10,000
// customers up to the first screen of rows, and the price recalculation of
// 10,000 articles; the save of an account with a changed name (with and
// without the edit mode before it), and the
// renumbering of an account used by 2,000 bookings with its cascades; the
// change of record with the year page shown, and the usage checks before a
// deletion on the 500,000 bookings.
#include "bench/BenchMandant.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "framework/clsGrid.h"
#include "masterdata/Artikelpreise.h"
#include "masterdata/StammMaske.h"
#include "masterdata/Stammdatenverwendung.h"
#include "platform/ui/Register.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Currency;
using vb::Variant;

QApplication& app() { return benchApp(); }

// A client of 2024 with 3,000 accounts and their values of 2015 to 2024,
// 500,000 bookings, 10,000 customers and 10,000 articles.
struct Mandant : BenchMandant {
    Mandant() {
        m.EinzelpreisNachkomma = 2;
        ZahlenformateSetzen();
        m.UStKuerzelListe.assign(10, UStKuerzelEintrag{});
        m.UStKuerzelListe[0].Nr = int16_t(1);
        m.UStKuerzelListe[0].UStProzent = Currency::ausDouble(19);
        m.UStKuerzelListe[1].Nr = int16_t(2);
        m.UStKuerzelListe[1].UStProzent = Currency::ausDouble(7);
        dao::Database& db = m.MandantDatenbank;
        dao::Workspace ws = m.Arbeitsbereich;
        ws.BeginTrans();
        dao::Anweisung k(db, "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)");
        dao::Anweisung w(db, "INSERT INTO Kontenwerte(KontoNr, Buchungsjahr, Monat01Soll, Monat03Haben) VALUES(?, ?, ?, ?)");
        static const char* arten[] = {"A", "E", "A", "E", "B", "M"};
        for (int i = 0; i < 3000; ++i) {
            const Variant nr(QString::number(10000 + i));
            k.Binden(1, nr);
            k.Binden(2, Variant(QStringLiteral("Konto %1").arg(i)));
            k.Binden(3, Variant(QString::fromLatin1(arten[i % 6])));
            k.Schritt();
            k.Zuruecksetzen();
            for (int jahr = 2015; jahr <= 2024; ++jahr) {
                w.Binden(1, nr);
                w.Binden(2, Variant(int16_t(jahr)));
                w.Binden(3, Variant(Currency::ausRoh(i * 1000 + jahr)));
                w.Binden(4, Variant(Currency::ausRoh(i * 300)));
                w.Schritt();
                w.Zuruecksetzen();
            }
        }
        dao::Anweisung j(db, "INSERT INTO Journal(LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, "
                             "Buchungstext, Brutto, Netto, EA) VALUES(?, ?, ?, ?, ?, 'Buchung', ?, ?, ?)");
        const double anfang = vb::DateSerial(2024, 1, 1);
        for (int i = 1; i <= 500000; ++i) {
            j.Binden(1, Variant(int32_t(i)));
            j.Binden(2, Variant::Datum(anfang + i % 366));
            j.Binden(3, Variant(QString::number(i % 9999)));
            j.Binden(4, Variant(QString::number(10000 + (i % 500) * 6 + 4)));
            j.Binden(5, Variant(QString::number(10000 + i % 3000)));
            j.Binden(6, Variant(Currency::ausRoh(int64_t(i % 1000) * 10000)));
            j.Binden(7, Variant(Currency::ausRoh(int64_t(i % 1000) * 8400)));
            j.Binden(8, Variant(i % 2 == 0));
            j.Schritt();
            j.Zuruecksetzen();
        }
        dao::Anweisung kd(db, "INSERT INTO Kunden(Nr, Suchname, Adresse1, Adresse5) VALUES(?, ?, ?, ?)");
        dao::Anweisung a(db, "INSERT INTO Artikel(Nr, Suchname, Brutto, Netto, UStKuerzel) VALUES(?, ?, ?, ?, ?)");
        static const char* orte[] = {"Köln", "Bonn", "Aachen", "Düren", "Kerpen"};
        for (int i = 1; i <= 10000; ++i) {
            kd.Binden(1, Variant(int32_t(i)));
            kd.Binden(2, Variant(QStringLiteral("Kunde %1").arg(i, 5, 10, QChar(u'0'))));
            kd.Binden(3, Variant(QStringLiteral("Firma %1").arg(i)));
            kd.Binden(4, Variant(QString::fromUtf8(orte[i % 5])));
            kd.Schritt();
            kd.Zuruecksetzen();
            a.Binden(1, Variant(int32_t(i)));
            a.Binden(2, Variant(QStringLiteral("Artikel %1").arg(i)));
            a.Binden(3, Variant(Currency::ausRoh(0)));
            a.Binden(4, Variant(Currency::ausRoh(int64_t(i % 500 + 1) * 10000)));
            a.Binden(5, Variant(int16_t(i % 3)));
            a.Schritt();
            a.Zuruecksetzen();
        }
        ws.CommitTrans();
    }
    ~Mandant() {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }
};

Mandant& mandant() {
    static Mandant* m = new Mandant;
    return *m;
}

std::unique_ptr<StammMaske> oeffnen(int16_t art) {
    auto f = std::make_unique<StammMaske>();
    f->Daten(art);
    f->resize(1100, 700);
    f->Zeigen(nullptr);
    QApplication::processEvents();
    f->Form_Activate();
    QApplication::processEvents();
    return f;
}

// Until the list and the first record show.
void BM_KontenfensterOeffnen(benchmark::State& state) {
    mandant();
    oeffnen(1);  // the layout file and the page cache are warm from here on
    for (auto _ : state) {
        auto f = oeffnen(1);
        if (f->TDBGrid1->Zelltext(0, 0).isEmpty()) state.SkipWithError("keine Zeile");
        state.PauseTiming();
        f.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KontenfensterOeffnen)->Unit(benchmark::kMillisecond);

// A filter-row change over the customers, up to the first screen of rows.
void BM_FilterzeileKunden(benchmark::State& state) {
    mandant();
    auto f = oeffnen(2001);
    ui::TDBGrid& g = *f->TDBGrid1;
    int spalte = -1;
    for (int c = 0; c < g.Columns().Count(); ++c)
        if (g.Columns(c).DataField() == QStringLiteral("Adresse5")) spalte = c;
    if (spalte < 0) {
        state.SkipWithError("keine Spalte Adresse5");
        return;
    }
    static const char* texte[] = {"Köln", "B", "Aa", ""};
    size_t n = 0;
    for (auto _ : state) {
        g.setCol(spalte);
        g.Columns(spalte).setFilterText(QString::fromUtf8(texte[n++ % 4]));
        f->GridNeuSort->pGrid_FilterChange();
        ui::DoEvents();
        for (int z = 0; z < g.VisibleRows(); ++z) benchmark::DoNotOptimize(g.Zelltext(z, 1));
    }
}
BENCHMARK(BM_FilterzeileKunden)->Unit(benchmark::kMillisecond);

// The recalculation of every article, alternately in both modes.
void BM_ArtikelpreiseNeuBerechnen(benchmark::State& state) {
    mandant();
    auto f = oeffnen(2002);
    bool bruttoZuNetto = false;
    for (auto _ : state) {
        const Preisberechnungsergebnis e = ArtikelpreiseNeuBerechnen(f->Data1->Recordset(), bruttoZuNetto);
        if (e.Berechnet != 10000) state.SkipWithError("nicht alle Artikel");
        bruttoZuNetto = !bruttoZuNetto;
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ArtikelpreiseNeuBerechnen)->Unit(benchmark::kMillisecond);

// Edit mode on the account, the field typed, saved by "Neu".
bool kontoSpeichern(StammMaske& f, const QString& nr, QWidget* feld, const QString& text) {
    dao::Recordset rs = f.Data1->Recordset().Clone();
    rs.FindFirst(QStringLiteral("KontoNr = '") + nr + u'\'');
    if (rs.NoMatch()) return false;
    f.Data1->BookmarkSetzen(rs.Bookmark());
    if (ui::Tool* t = f.Werkzeug(QStringLiteral("Ändern"))) f.ActiveBar21_ToolClick(*t);
    ui::GebundenenWertZeigen(feld, Variant(text));
    ui::GebundenGeaendertSetzen(feld, true);
    if (ui::Tool* t = f.Werkzeug(QStringLiteral("Neu"))) f.ActiveBar21_ToolClick(*t);
    return !f.Bearbeitung;
}

void BM_KontoNameSpeichern(benchmark::State& state) {
    mandant();
    auto f = oeffnen(1);
    size_t n = 0;
    for (auto _ : state)
        if (!kontoSpeichern(*f, QStringLiteral("10004"), f->TDBText1[1], QStringLiteral("Name %1").arg(n++)))
            state.SkipWithError("nicht gespeichert");
}
BENCHMARK(BM_KontoNameSpeichern)->Unit(benchmark::kMillisecond);

// The save alone: edit mode and the typed name are set up untimed.
void BM_KontoNameNurSpeichern(benchmark::State& state) {
    mandant();
    auto f = oeffnen(1);
    dao::Recordset rs = f->Data1->Recordset().Clone();
    rs.FindFirst(QStringLiteral("KontoNr = '10004'"));
    if (rs.NoMatch()) {
        state.SkipWithError("kein Konto");
        return;
    }
    f->Data1->BookmarkSetzen(rs.Bookmark());
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (ui::Tool* t = f->Werkzeug(QStringLiteral("Ändern"))) f->ActiveBar21_ToolClick(*t);
        ui::GebundenenWertZeigen(f->TDBText1[1], Variant(QStringLiteral("Name %1").arg(n++)));
        ui::GebundenGeaendertSetzen(f->TDBText1[1], true);
        QApplication::processEvents();
        state.ResumeTiming();
        if (ui::Tool* t = f->Werkzeug(QStringLiteral("Neu"))) f->ActiveBar21_ToolClick(*t);
        if (f->Bearbeitung) state.SkipWithError("nicht gespeichert");
    }
}
BENCHMARK(BM_KontoNameNurSpeichern)->Unit(benchmark::kMillisecond);

// Renumbers the account back and forth. One renumbering runs before the
// timing: whatever the first one sets up once per open database (the
// journal's account indexes) is not measured.
void umnummern(benchmark::State& state, const QString& konto) {
    Mandant& m = mandant();
    auto f = oeffnen(1);
    const QString anderes = u'9' + konto.mid(1);
    static std::map<QString, QString> stand;  // the benchmark runs this function more than once
    QString& alt = stand.try_emplace(konto, konto).first->second;
    auto einmal = [&] {
        const QString neu = alt == konto ? anderes : konto;
        m.anzeige.antworte(knopf::vbYes);
        if (!kontoSpeichern(*f, alt, f->TDBText1[0], neu)) {
            const QString t = m.anzeige.meldungen.empty() ? QString() : m.anzeige.meldungen.back().text;
            state.SkipWithError(("nicht umnummeriert: " + t.toStdString()).c_str());
            return false;
        }
        alt = neu;
        f->StammdatenAbfragen();  // the list finds the account under its new key
        return true;
    };
    if (!einmal()) return;
    for (auto _ : state) {
        const QString neu = alt == konto ? anderes : konto;
        m.anzeige.antworte(knopf::vbYes);
        if (!kontoSpeichern(*f, alt, f->TDBText1[0], neu)) {
            const QString t = m.anzeige.meldungen.empty() ? QString() : m.anzeige.meldungen.back().text;
            state.SkipWithError(("nicht umnummeriert: " + t.toStdString()).c_str());
            break;
        }
        alt = neu;
        state.PauseTiming();
        f->StammdatenAbfragen();
        state.ResumeTiming();
    }
}

// Account 10004: year rows of ten years, three templates and 3,000 bookings
// (1,000 as outgoing, 2,000 as counter account).
void BM_KontoUmnummern(benchmark::State& state) {
    Mandant& m = mandant();
    m.m.MandantDatenbank.SqliteAusfuehren("UPDATE Journal SET Gegenkonto = '10004' WHERE LfdNr % 500 = 7 AND LfdNr <= 500000");
    m.m.MandantDatenbank.SqliteAusfuehren("INSERT OR IGNORE INTO Buchungsvorlagen(Nr, AusgangsKonto, GegenKonto) VALUES"
                                          "(9001, '10004', '10001'), (9002, '10002', '10004'), (9003, '10004', '10003')");
    umnummern(state, QStringLiteral("10004"));
}
BENCHMARK(BM_KontoUmnummern)->Unit(benchmark::kMillisecond);

// Account 10005: year rows and 166 bookings as counter account.
void BM_KontoWenigeBuchungenUmnummern(benchmark::State& state) { umnummern(state, QStringLiteral("10005")); }
BENCHMARK(BM_KontoWenigeBuchungenUmnummern)->Unit(benchmark::kMillisecond);

// The next account with the year page shown: its year values and month table.
void BM_KontowechselJahresseite(benchmark::State& state) {
    mandant();
    auto f = oeffnen(1);
    f->TabOne1->setTab(int(state.range(0)));
    QApplication::processEvents();
    for (auto _ : state) {
        if (!f->Data1->MoveNext() || f->Data1->Recordset().Eof()) f->Data1->MoveFirst();
        QApplication::processEvents();  // the month table drawn
        benchmark::DoNotOptimize(f->TDBGrid2[0]->Zelltext(12, 3));
    }
}
// Arg 1 the year page, 0 the first page for comparison.
BENCHMARK(BM_KontowechselJahresseite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every check of one deletion, for keys nothing uses (the slowest case).
void BM_Loeschpruefung(benchmark::State& state) {
    mandant();
    const int16_t art = int16_t(state.range(0));
    const Variant schluessel = art == 1 ? Variant(QStringLiteral("99999")) : Variant(int32_t(77));
    StammdatenVerwendung(art, schluessel);
    for (auto _ : state)
        if (!StammdatenVerwendung(art, schluessel).isEmpty()) state.SkipWithError("verwendet");
}
BENCHMARK(BM_Loeschpruefung)->Arg(1)->Arg(5)->Arg(106)->Arg(2001)->Arg(2002)->Unit(benchmark::kMillisecond);

}  // namespace
