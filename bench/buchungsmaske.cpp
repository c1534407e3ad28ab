// The booking mask on a client of 500,000 bookings: four earlier years of
// 100,000 each and a booking year of 100,000, of which March holds 10,000;
// nearly every booking is on the cash account 1000. Measured: opening the
// mask on the whole year until the first booking shows with its balances,
// choosing March until list, displays and balances show, and the balances
// of all three positions of March's last booking (run on every keystroke),
// a template inserted from a list of 10,000. In entry on March: one keystroke in the gross field, a new booking saved
// (row, posting, voucher cycle), a change saved (with its history copy) and
// a booking deleted.
// The mask shows standard layout 3, which has every balance and amount.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "bench/BenchMandant.h"
#include "core/Optionen.h"
#include "entry/Buchungsmaske.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Kontenwerte.h"

namespace {

class Fenster : public Buchungsmaske {
public:
    using Buchungsmaske::Form_Activate;
    using Buchungsmaske::Form_Load;
};

struct Umgebung {
    BenchMandant mandant;
    MandantZustand& m = mandant.m;

    Umgebung() {
        m.GeschaeftsjahrBeginn = vb::DateSerial(2024, 1, 1);
        m.GeschaeftsjahrEnde = vb::DateSerial(2024, 12, 31);
        m.AktuellerZeitraum = 0;
        m.BenutzerverwaltungAktiv = false;
        Optionen() = ProgrammOptionen{};
        Optionen().KontenSaldoAnzeige = true;
        Optionen().Maskenform = 2;
        dao::Database& db = m.MandantDatenbank;
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
                            "INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) "
                            "SELECT CAST(1000 + i AS TEXT), 'Konto ' || i, CASE WHEN i < 10 THEN 'B' WHEN i % 2 = 0 THEN 'A' ELSE 'E' END FROM n");
        db.SqliteAusfuehren("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1576', 'Vorsteuer', 'V')");
        // Day numbers: 2020-01-01 is 43831; a year of 100,000 bookings in
        // date order; in 2024 March (day 60 to 90) takes 10,000 of them.
        db.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000), "
            "t(i, tag) AS (SELECT i, CASE WHEN i <= 400000 THEN "
            "  CASE (i - 1) / 100000 WHEN 0 THEN 43831 WHEN 1 THEN 44197 WHEN 2 THEN 44562 ELSE 44927 END "
            "    + ((i - 1) % 100000) * 365 / 100000 "
            "ELSE CASE WHEN i - 400001 < 60 * 90000 / 335 THEN 45292 + (i - 400001) * 335 / 90000 "
            "  WHEN i - 400001 < 60 * 90000 / 335 + 10000 THEN 45352 + (i - 400001 - 60 * 90000 / 335) * 31 / 10000 "
            "  ELSE 45292 + 31 + (i - 400001 - 10000) * 335 / 90000 END END FROM n) "
            "INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, "
            "EA, Brutto, Netto, UStBetrag, UStProzent) SELECT i, tag, printf('%06d', i), 'Buchung ' || i, "
            "CASE WHEN i % 4 = 0 THEN CAST(1010 + i % 190 AS TEXT) ELSE '1000' END, "
            "CASE WHEN i % 4 = 0 THEN '1000' ELSE CAST(1010 + i % 190 AS TEXT) END, '1576', "
            "CASE WHEN i % 3 = 0 THEN -1 ELSE 0 END, (1190 + i % 5000) * 100, (1000 + i % 5000) * 100, 190 * 100, 19 FROM t");
        for (int16_t jahr = 2020; jahr <= 2024; ++jahr) KontenwerteErgaenzen(jahr);
    }
};

Umgebung& umgebung() {
    static Umgebung u;
    return u;
}

std::unique_ptr<Fenster> oeffnen() {
    auto f = std::make_unique<Fenster>();
    f->resize(1200, 800);
    f->Form_Load();
    f->Form_Activate();
    return f;
}

// What the list shows of its first screen.
void bildschirmLesen(ui::TDBGrid& g) {
    for (long z = 0; z < 30; ++z)
        for (int c = 0; c < g.Columns().Count(); ++c) benchmark::DoNotOptimize(g.Zelltext(z, c));
}

void BM_MaskeOeffnenJahr(benchmark::State& state) {
    Umgebung& u = umgebung();
    u.m.AktuellerZeitraum = 0;
    for (auto _ : state) {
        std::unique_ptr<Fenster> f = oeffnen();
        bildschirmLesen(*f->TDBGrid1);
        if (f->Saldo[0]->text().isEmpty()) state.SkipWithError("kein Saldo");
        state.PauseTiming();
        QApplication::processEvents();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MaskeOeffnenJahr)->Unit(benchmark::kMillisecond);

void BM_ZeitraumMonatWaehlen(benchmark::State& state) {
    Umgebung& u = umgebung();
    u.m.AktuellerZeitraum = 0;
    std::unique_ptr<Fenster> f = oeffnen();
    for (auto _ : state) {
        state.PauseTiming();
        f->Zeitraum->setBookmark(ui::ArrayLesezeichen(0));
        QApplication::processEvents();
        state.ResumeTiming();
        f->Zeitraum->setBookmark(ui::ArrayLesezeichen(3));
        bildschirmLesen(*f->TDBGrid1);
        if (f->MaskenZeitraum != 3 || f->Saldo[0]->text().isEmpty()) state.SkipWithError("Monat nicht gezeigt");
    }
    QApplication::processEvents();
}
BENCHMARK(BM_ZeitraumMonatWaehlen)->Unit(benchmark::kMillisecond);

// The mask on March, at its last booking.
std::unique_ptr<Fenster> letzteMaerzbuchung() {
    Umgebung& u = umgebung();
    u.m.AktuellerZeitraum = 3;
    std::unique_ptr<Fenster> f = oeffnen();
    u.m.AktuellerZeitraum = 0;
    f->Data1->MoveLast();
    QApplication::processEvents();
    return f;
}

void BM_SaldenLetzteBuchungDesMonats(benchmark::State& state) {
    std::unique_ptr<Fenster> f = letzteMaerzbuchung();
    for (auto _ : state) f->SaldenAnzeigen(-1);
    state.counters["LfdNr"] = static_cast<double>(vb::CLng(f->Data1->Recordset().Wert("LfdNr")));
}
BENCHMARK(BM_SaldenLetzteBuchungDesMonats)->Unit(benchmark::kMillisecond);

// Beside it the same three balances with a query per position, as a single
// position's update runs them.
void BM_SaldenJePositionEinzeln(benchmark::State& state) {
    std::unique_ptr<Fenster> f = letzteMaerzbuchung();
    for (auto _ : state)
        for (int p = 0; p <= 2; ++p) f->SaldenAnzeigen(p);
}
BENCHMARK(BM_SaldenJePositionEinzeln)->Unit(benchmark::kMillisecond);


// A template inserted into a new booking dated in March by its choice in the
// list of 10,000 templates: accounts, VAT account with its rate, amounts,
// mode and direction, the balances of all three positions. Two templates
// by turns, so that every round really inserts.
void BM_VorlageAusZehntausendEinsetzen(benchmark::State& state) {
    static const bool vorlagen = [] {
        umgebung().m.MandantDatenbank.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, Brutto, Netto, UStBetrag, "
            "Rechenart, EA, FreieBuchung) SELECT i, printf('Vorlage %05d', i), '1000', CAST(1010 + i % 190 AS TEXT), '1576', "
            "(1190 + i) * 10000, (1000 + i) * 10000, 190 * 10000, 'B', CASE WHEN i % 2 = 0 THEN -1 ELSE 0 END, 0 FROM n");
        return true;
    }();
    (void)vorlagen;
    // On the whole year: a placeholder dated outside the mask's month is
    // refused by the journal's query (error 3167).
    umgebung().m.AktuellerZeitraum = 0;
    std::unique_ptr<Fenster> f = oeffnen();
    ui::Tool* neu = f->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Neu"));
    if (!neu) {
        state.SkipWithError("kein Werkzeug Neu");
        return;
    }
    f->ActiveBar21_ToolClick(*neu);
    QApplication::processEvents();
    if (!f->Bearbeitung) {
        state.SkipWithError("keine Neubuchung");
        return;
    }
    // The balances walk March with its 10,000 bookings.
    f->TDBDate1->setValue(vb::Variant::Datum(vb::DateSerial(2024, 3, 31)));
    ui::ComboListe& liste = *f->VorlageNr->liste();
    const std::array<long, 2> zeilen{ui::ZeileSuchen(liste, liste.boundSpalte(), QStringLiteral("9999"), false, true),
                                     ui::ZeileSuchen(liste, liste.boundSpalte(), QStringLiteral("10000"), false, true)};
    if (zeilen[0] < 0 || zeilen[1] < 0) {
        state.SkipWithError("Vorlage nicht in der Liste");
        return;
    }
    size_t runde = 0;
    for (auto _ : state) {
        const long z = zeilen[runde++ % 2];
        f->VorlageNr->zeileGewaehlt(z, true);
        if (f->KontoUSt->BoundText() != QStringLiteral("1576")) state.SkipWithError("nicht eingesetzt");
    }
    state.counters["Vorlagen"] = static_cast<double>(liste.Zeilenzahl());
    // The placeholder goes with the cancel.
    if (ui::Tool* t = f->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Schließen")))
        f->ActiveBar21_ToolClick(*t);
    QApplication::processEvents();
}
BENCHMARK(BM_VorlageAusZehntausendEinsetzen)->Unit(benchmark::kMillisecond);
// --- entry on March -------------------------------------------------------------

ui::Tool& werkzeug(Fenster& f, const char* name) {
    return *f.ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QString::fromUtf8(name));
}

void befehl(Fenster& f, const char* name) {
    f.ActiveBar21_ToolClick(werkzeug(f, name));
    QApplication::processEvents();
}

// The mask on March's last booking, shown, with vouchers drawn from cycle 0
// and changes copied into the history.
std::unique_ptr<Fenster> eingabebereit() {
    Umgebung& u = umgebung();
    u.m.Beleghoch = true;
    u.m.AktuellerBelegkreislauf = 0;
    u.m.GoBDProtokoll = 1;
    Optionen().NeuEingabeFortsetzen = false;
    BelegkreislaufVerwalten(false);
    std::unique_ptr<Fenster> f = letzteMaerzbuchung();
    f->show();
    f->activateWindow();
    QApplication::processEvents();
    u.mandant.anzeige.meldungen.clear();
    return f;
}

// What went wrong: the last message shown, or the mode not reached; "" when
// nothing did.
std::string fehler(Fenster& f, bool bearbeitung) {
    TestOberflaeche& a = umgebung().mandant.anzeige;
    if (!a.meldungen.empty()) return a.meldungen.back().text.toStdString();
    if (f.Bearbeitung != bearbeitung) return "falscher Modus";
    return {};
}

bool fehlerfrei(benchmark::State& state, Fenster& f, bool bearbeitung) {
    const std::string e = fehler(f, bearbeitung);
    if (!e.empty()) state.SkipWithError(e.c_str());
    return e.empty();
}

void tippen(Fenster& f, int taste, const QString& text = {}) {
    QLineEdit* z = f.TDBNumber1[0]->zeile();
    QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, text);
    QApplication::sendEvent(z, &druck);
    QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, text);
    QApplication::sendEvent(z, &los);
}

// A change of March's last booking: each keystroke in the gross field splits
// the amount, shows the side amounts and the three balances anew. Digits and
// Backspace by turns.
void BM_TasteImBruttofeld(benchmark::State& state) {
    std::unique_ptr<Fenster> f = eingabebereit();
    befehl(*f, "Ändern");
    if (!fehlerfrei(state, *f, true)) return;
    f->TDBNumber1[0]->setFocus();
    QApplication::processEvents();
    f->TDBNumber1[0]->zeile()->end(false);
    bool ziffer = true;
    for (auto _ : state) {
        if (ziffer) {
            tippen(*f, Qt::Key_5, QStringLiteral("5"));
        } else {
            tippen(*f, Qt::Key_Backspace);
        }
        ziffer = !ziffer;
    }
    if (f->Saldo[0]->text().isEmpty() || (f->Buchungsbetrag[0]->text().isEmpty() && f->Buchungsbetrag[3]->text().isEmpty()))
        state.SkipWithError("keine Salden");
    befehl(*f, "Schließen");
}
BENCHMARK(BM_TasteImBruttofeld)->Unit(benchmark::kMillisecond);

// F9 on March, the fields typed (paused); measured: F9 saving it, the row,
// its posting into three accounts and the voucher number taken from the cycle.
void BM_NeueBuchungSpeichern(benchmark::State& state) {
    std::unique_ptr<Fenster> f = eingabebereit();
    for (auto _ : state) {
        state.PauseTiming();
        befehl(*f, "Neu");
        f->TDBDate1->setValue(vb::Variant::Datum(vb::DateSerial(2024, 3, 20)));
        f->KontoAusgang->setBoundText(QStringLiteral("1000"));
        f->KontoGegen->setBoundText(QStringLiteral("1011"));
        f->KontoGegen_ItemChange();
        f->KontoUSt->setBoundText(QStringLiteral("1576"));
        f->UStProzentsatz->setText(QStringLiteral("19"));
        f->TDBNumber1[0]->setValue(vb::Variant(vb::Currency::ausGanzzahl(119)));
        f->BetraegeBerechnen(0);
        const std::string e = fehler(*f, true);
        state.ResumeTiming();
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        befehl(*f, "Neu");
        if (!fehlerfrei(state, *f, false)) break;
    }
}
BENCHMARK(BM_NeueBuchungSpeichern)->Unit(benchmark::kMillisecond);

// Ändern on March's last booking from the cash account and a new gross
// amount (paused); measured: F9 saving it, the posting out and in and the
// history copy of the old state.
void BM_AenderungSpeichern(benchmark::State& state) {
    std::unique_ptr<Fenster> f = eingabebereit();
    f->Data1->Recordset().FindLast(QStringLiteral("Ausgangskonto = '1000'"));
    f->Data1->UpdateControls();
    QApplication::processEvents();
    int64_t betrag = 100;
    for (auto _ : state) {
        state.PauseTiming();
        befehl(*f, "Ändern");
        f->UStProzentsatz->setText(QStringLiteral("19"));
        // The fixture's voucher numbers are longer than the field.
        f->BelegNummer->setText(QStringLiteral("R") + QString::number(betrag % 1000));
        f->TDBNumber1[0]->setValue(vb::Variant(vb::Currency::ausGanzzahl(++betrag)));
        f->BetraegeBerechnen(0);
        const std::string e = fehler(*f, true);
        state.ResumeTiming();
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        befehl(*f, "Neu");
        if (!fehlerfrei(state, *f, false)) break;
    }
}
BENCHMARK(BM_AenderungSpeichern)->Unit(benchmark::kMillisecond);

// Measured: Korrektur on March's last booking, answered Yes: posted out,
// recorded in the history, deleted, the list on its neighbour.
void BM_BuchungLoeschen(benchmark::State& state) {
    std::unique_ptr<Fenster> f = eingabebereit();
    TestOberflaeche& a = umgebung().mandant.anzeige;
    for (auto _ : state) {
        state.PauseTiming();
        f->Data1->MoveLast();
        QApplication::processEvents();
        a.antworte(knopf::vbYes);
        a.meldungen.clear();
        state.ResumeTiming();
        befehl(*f, "Korrektur");
        state.PauseTiming();
        // The question itself is the only message.
        const bool ok = a.meldungen.size() == 1 && a.antworten.empty();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(a.meldungen.empty() ? "nicht gefragt" : a.meldungen.back().text.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_BuchungLoeschen)->Unit(benchmark::kMillisecond);

}  // namespace
