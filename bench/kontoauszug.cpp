// The statement import: a saved booking table of 100,000 rows and 20
// columns written and read back, and a repaint of the 40 rows in view of a
// 100,000-row table with the row check on, against 3,000 accounts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "import/ImportKontoauszug.h"
#include "import/Importtabellendatei.h"
#include "import/Kontoauszugleser.h"
#include "platform/files/Textfelder.h"
#include "platform/ui/Grid.h"
#include "posting/Rohsql.h"
#include "tests/common/Testanwendung.h"

namespace {

ui::TabellenArray grosseTabelle(long zeilen, long spalten) {
    ui::TabellenArray t(1, zeilen, 0, spalten - 1);
    for (long r = 1; r <= zeilen; ++r) {
        t.SetValue(r, SpalteDatum, vb::Variant(QStringLiteral("%1.03.2024").arg(1 + r % 28)));
        t.SetValue(r, SpalteBelegNr, vb::Variant(QString::number(r)));
        t.SetValue(r, SpalteGegKto, vb::Variant(QString::number(4000 + r % 3500)));
        t.SetValue(r, SpalteText, vb::Variant(QStringLiteral("Überweisung Müller | Rechnung %1").arg(r)));
        t.SetValue(r, SpalteHaben, vb::Variant(QStringLiteral("%1,50").arg(r % 1000)));
        for (long c = ErsteAuszugsspalte; c < spalten; ++c)
            t.SetValue(r, c, vb::Variant(QStringLiteral("Feld %1-%2").arg(r).arg(c)));
    }
    return t;
}

void TabelleSpeichernUndLesen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString datei = dir.path() + QStringLiteral("/t.txt");
    const ui::TabellenArray t = grosseTabelle(100000, 20);
    for (auto _ : state) {
        ImporttabelleSpeichern(t, datei, nullptr);
        ui::TabellenArray zurueck(1, 0, 0, 19);
        ImporttabelleLesen(datei, zurueck, nullptr);
        benchmark::DoNotOptimize(zurueck.Count(1));
    }
}
BENCHMARK(TabelleSpeichernUndLesen)->Unit(benchmark::kMillisecond);

void ZeilenpruefungNeuZeichnen(benchmark::State& state) {
    testApp();
    TestOberflaeche schirm;
    Testdatenverzeichnis daten;
    daten.mandantAnlegen(1, 2024);
    daten.mandantOeffnen(1);
    AktiverMandant().AktuellesBuchungsjahr = 2024;
    dao::Database& db = AktiverMandant().MandantDatenbank;
    {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        for (int i = 0; i < 3000; ++i)
            db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto', 'A')").arg(4000 + i));
        t.Festschreiben();
    }
    {
        ImportKontoauszug f;
        f.Zustand.Importtabelle = grosseTabelle(100000, 10);
        f.Zustand.ZeilenAngleichen();
        f.Zustand.Optionen[4] = true;
        f.TabelleBinden();
        f.resize(1200, 900);
        f.TDBGrid1->setMinimumHeight(800);
        f.show();
        QApplication::processEvents();
        for (auto _ : state) {
            f.TDBGrid1->Refresh();
            QImage bild = f.TDBGrid1->grab().toImage();
            benchmark::DoNotOptimize(bild.width());
        }
        state.counters["Zeilen"] = f.TDBGrid1->VisibleRows();
    }
}
BENCHMARK(ZeilenpruefungNeuZeichnen)->Unit(benchmark::kMillisecond);

void Mt940Lesen100000(benchmark::State& state) {
    QTemporaryDir dir;
    {
        QFile f(dir.path() + QStringLiteral("/auszug.sta"));
        f.open(QIODevice::WriteOnly);
        QByteArray b;
        for (int i = 0; i < 50000; ++i) {
            b += ":61:2403" + QByteArray::number(10 + i % 18) + "03" + QByteArray::number(10 + i % 18) + "C" +
                 QByteArray::number(i % 1000) + ",50NTRFNONREF\r\n";
            b += ":86:166?00GUTSCHRIFT?20Rechnung " + QByteArray::number(i) + "?21Januar?32M\xC3\xBCller?33GmbH\r\n";
        }
        b += ":62F:C240331EUR1,00\r\n";
        f.write(b);
    }
    for (auto _ : state) {
        KontoauszugZustand z;
        z.Importverzeichnis = dir.path() + u'/';
        z.Datei = QStringLiteral("auszug.sta");
        z.Format = 6;
        KontoauszugDateiLesen(z, 60, {});
        benchmark::DoNotOptimize(z.Importtabelle.Count(1));
    }
}
BENCHMARK(Mt940Lesen100000)->Unit(benchmark::kMillisecond);

void Feldtrenner100000(benchmark::State& state) {
    QByteArray b;
    for (int i = 0; i < 100000; ++i)
        b += "\"12.03.2024\";\"12.03.2024\";\"Lastschrift\";\"M\xC3\xBCller GmbH; Lager\";\"DE12345678\";\"BIC\";"
             "\"-12,50\";\"EUR\";\"Rechnung " + QByteArray::number(i) + "\";\"\";\"x\";\"y\"\r\n";
    for (auto _ : state) {
        QString text;
        dateien::TextDekodieren(b, dateien::Codepage::Automatisch, text);
        const auto zeilen = dateien::ZeilenZerlegen(text);
        dateien::Feldtrenner t;
        size_t i = 0, felder = 0;
        bool offen = false;
        while (i < zeilen.size()) felder += size_t(t.Datensatz(zeilen, i, offen).size());
        benchmark::DoNotOptimize(felder);
    }
}
BENCHMARK(Feldtrenner100000)->Unit(benchmark::kMillisecond);

// Reads one statement file into the import table, word hook empty.
void dateiLesen(benchmark::State& state, const QByteArray& inhalt, int16_t format) {
    QTemporaryDir dir;
    {
        QFile f(dir.path() + QStringLiteral("/auszug.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(inhalt);
    }
    for (auto _ : state) {
        KontoauszugZustand z;
        z.Importverzeichnis = dir.path() + u'/';
        z.Datei = QStringLiteral("auszug.csv");
        z.Format = format;
        KontoauszugDateiLesen(z, 60, {});
        benchmark::DoNotOptimize(z.Importtabelle.Count(1));
        state.counters["Zeilen"] = double(z.Importtabelle.Count(1));
    }
}

// Sparkassen, the long form with the account column: 100,000 lines.
void SparkassenLesen100000(benchmark::State& state) {
    QByteArray b = "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
                   "\"Glaeubiger ID\";\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";"
                   "\"Lastschrift Ursprungsbetrag\";\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";"
                   "\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";\"Info\"\r\n";
    for (int i = 1; i < 100000; ++i) {
        const QByteArray tag = QByteArray::number(10 + i % 18);
        b += "\"DE11000000000000000001\";\"" + tag + ".03\";\"" + tag + ".03.24\";\"LASTSCHRIFT\";\"Rechnung " +
             QByteArray::number(i) + " M\xC3\xA4rz\";\"DE98ZZZ\";\"M-" + QByteArray::number(i) +
             "\";\"E2E\";\"\";\"\";\"\";\"M\xC3\xBCller GmbH\";\"DE22000000000000000002\";\"BICXXX\";\"-" +
             QByteArray::number(i % 1000) + ",50\";\"EUR\";\"Umsatz gebucht\"\r\n";
    }
    dateiLesen(state, b, 0);
}
BENCHMARK(SparkassenLesen100000)->Unit(benchmark::kMillisecond);

// Postbank CSV: 100,000 records, every tenth over three lines.
void PostbankLesen100000(benchmark::State& state) {
    QByteArray b = "Ums\xC3\xA4tze Girokonto\r\n\r\n\"Buchungsdatum\";\"Wertstellung\";\"Umsatzart\";\"Buchungsdetails\";"
                   "\"Auftraggeber\";\"Empf\xC3\xA4nger\";\"Betrag (\xE2\x82\xAC)\";\"Saldo (\xE2\x82\xAC)\"\r\n";
    for (int i = 0; i < 100000; ++i) {
        const QByteArray tag = QByteArray::number(10 + i % 18);
        const QByteArray details = i % 10 == 0 ? "Referenz " + QByteArray::number(i) + "\r\nZeile zwei\r\nZeile drei"
                                               : "Rechnung " + QByteArray::number(i) + "   M\xC3\xA4rz";
        b += "\"" + tag + ".03.2024\";\"" + tag + ".03.2024\";\"Lastschrift\";\"" + details +
             "\";\"Ich\";\"Versand AG\";\"-" + QByteArray::number(i % 1000) + ",50 \xE2\x82\xAC\";\"1.000,00 \xE2\x82\xAC\"\r\n";
    }
    dateiLesen(state, b, 7);
}
BENCHMARK(PostbankLesen100000)->Unit(benchmark::kMillisecond);

}  // namespace
