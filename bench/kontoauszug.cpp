// The statement import: a saved booking table of 100,000 rows and 20
// columns written and read back, and a repaint of the 40 rows in view of a
// 100,000-row table with the row check on, against 3,000 accounts; the
// search words of 500 entries matched over a 100,000-line MT940 file, in one
// pass (automaton) and piece by piece; 10,000 rows posted into a client of
// 500,000 bookings, duplicate check included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchBuchungen.h"
#include "bench/Speicherspitze.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Schema.h"
#include "core/Testumgebung.h"
#include "import/ImportKontoauszug.h"
#include "import/Importtabellendatei.h"
#include "import/KontoauszugBuchen.h"
#include "import/Kontoauszugleser.h"
#include "import/Suchwoerter.h"
#include "platform/files/Textfelder.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Grid.h"
#include "posting/Rohsql.h"
#include "tests/common/Testanwendung.h"

namespace {

// Builds synthetic input first and then times one stage of the statement import: storing a table,
// drawing it, reading a bank file, matching search words or posting. The tables made here, with
// rows from 1 and columns from 0, feed the file round trip and the repaint directly. The reading
// benchmarks write a bank file to a temporary directory and let KontoauszugDateiLesen fill a new
// KontoauszugZustand each round. Posting goes through the window instead and clears its own rows
// from the client afterwards. The matching and posting benchmarks check their counts and report an
// error; the plain readers only show theirs as counters.
ui::TabellenArray grosseTabelle(long zeilen, long spalten) {
    ui::TabellenArray t(1, zeilen, 0, spalten - 1);
    for (long r = 1; r <= zeilen; ++r) {
        t.SetValue(r, SpalteDatum, vb::Variant(QStringLiteral("%1.03.2024").arg(1 + r % 28)));
        t.SetValue(r, SpalteBelegNr, vb::Variant(QString::number(r)));
        // Accounts 4000 to 7499. The repaint benchmark creates only 4000 to 6999, so rows up to
        // 2999 find theirs, while row 3000, with 7000, is the first that does not.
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
        // One transaction around the 3,000 inserts spares a commit for each of them.
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        for (int i = 0; i < 3000; ++i)
            db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto', 'A')").arg(4000 + i));
        t.Festschreiben();
    }
    {
        // Made in an inner block, so that the window is destroyed before the data directory and
        // the test screen.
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
            // grab() renders the grid within the call, so the drawing falls into the timed part
            // and does not wait for the event loop.
            QImage bild = f.TDBGrid1->grab().toImage();
            benchmark::DoNotOptimize(bild.width());
        }
        state.counters["Zeilen"] = f.TDBGrid1->VisibleRows();
    }
}
BENCHMARK(ZeilenpruefungNeuZeichnen)->Unit(benchmark::kMillisecond);

// With salden the statement has its opening and closing balance, so that
// the balance check runs over every movement; without, it has nothing to
// compare and the difference of the two is the check's share.
void mt940Lesen(benchmark::State& state, bool salden) {
    QTemporaryDir dir;
    {
        // The inner block closes the file, and so writes out its buffer, before the first reading.
        QFile f(dir.path() + QStringLiteral("/auszug.sta"));
        f.open(QIODevice::WriteOnly);
        QByteArray b;
        if (salden) b += ":20:STARTUMS\r\n:28C:00001/001\r\n:60F:C240301EUR0,00\r\n";
        // Counted in cents and 64 bits wide: the 50,000 amounts come to 2,500,000,000, more than a
        // 32-bit int holds.
        long long summe = 0;
        for (int i = 0; i < 50000; ++i) {
            // Days run from 10 to 27, so they always have two digits and exist in March. The value
            // date is written as YYMMDD and the booking date after it as MMDD: i = 5 gives
            // 2403150315 and a credit of 5,50.
            b += ":61:2403" + QByteArray::number(10 + i % 18) + "03" + QByteArray::number(10 + i % 18) + "C" +
                 QByteArray::number(i % 1000) + ",50NTRFNONREF\r\n";
            b += ":86:166?00GUTSCHRIFT?20Rechnung " + QByteArray::number(i) + "?21Januar?32M\xC3\xBCller?33GmbH\r\n";
            summe += (i % 1000) * 100 + 50;
        }
        // Opening balance 0,00 plus all movements, so the two balances agree. The line ends in
        // EUR25000000,0: the cents are written without a leading zero, which fits because the
        // remainder is 0. Other amounts or another number of entries could leave 5, and ",5" would
        // mean 50 cents.
        if (salden) b += ":62F:C240331EUR" + QByteArray::number(summe / 100) + "," + QByteArray::number(summe % 100) + "\r\n";
        else b += ":62F:C240331EUR1,00\r\n";
        f.write(b);
    }
    double spitze = 0;
    long fehlerhaft = 0;
    for (auto _ : state) {
        Speicherspitze s;
        // Measured anew each round and read below while z still holds the table; spitze keeps the
        // highest value.
        s.beginnen();
        KontoauszugZustand z;
        z.Importverzeichnis = dir.path() + u'/';
        z.Datei = QStringLiteral("auszug.sta");
        z.Format = 6;
        KontoauszugDateiLesen(z, 60, {});
        benchmark::DoNotOptimize(z.Importtabelle.Count(1));
        spitze = std::max(spitze, s.mb());
        fehlerhaft = z.Bericht.fehlerhaft;
    }
    state.counters["SpitzeMB"] = spitze;
    state.counters["Fehlerhaft"] = double(fehlerhaft);
}
void Mt940Lesen100000(benchmark::State& state) { mt940Lesen(state, false); }
void Mt940Lesen100000Salden(benchmark::State& state) { mt940Lesen(state, true); }
BENCHMARK(Mt940Lesen100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Mt940Lesen100000Salden)->Unit(benchmark::kMillisecond);

// 50,000 statement entries over 100,000 lines; half of them name one of the
// 500 customers of the word list, the other half no entry at all.
QByteArray mt940MitKunden() {
    QByteArray b;
    for (int i = 0; i < 50000; ++i) {
        // Padded to three digits, 7 becomes 007, so no customer number is the beginning of
        // another. The word list holds 000 to 499 and not 500 to 999, which makes 25,000 of the
        // 50,000 entries hits.
        const QByteArray kunde = QByteArray::number(i % 1000).rightJustified(3, '0');
        b += ":61:2403" + QByteArray::number(10 + i % 18) + "03" + QByteArray::number(10 + i % 18) + "C" +
             QByteArray::number(i % 1000) + ",50NTRFNONREF\r\n";
        b += ":86:166?00GUTSCHRIFT?20Rechnung " + QByteArray::number(i) + " Kd-" + kunde + "?21Januar?32M\xC3\xBCller?33GmbH\r\n";
    }
    return b + ":62F:C240331EUR1,00\r\n";
}

// 500 entries: customer numbers, every fifth joined by "UND", with umlauts.
ui::TabellenArray wortliste500() {
    ui::TabellenArray l(1, 500, 0, 2);
    for (int k = 0; k < 500; ++k) {
        const QString kunde = QStringLiteral("Kd-%1").arg(k, 3, 10, QChar(u'0'));
        l.SetValue(k + 1, 0, vb::Variant(QString::number(4000 + k)));
        // Customer 005 gives "Kd-005 UND Rechnung", and both parts are in its entries. Customer
        // 001 gives "Größe1 Kd-001"; no entry contains "Größe1", so the expected 25,000 hits need
        // the customer number alone to be enough there.
        l.SetValue(k + 1, 1, vb::Variant(k % 5 == 0 ? kunde + QStringLiteral(" UND Rechnung") : QStringLiteral("Größe%1 ").arg(k) + kunde));
        l.SetValue(k + 1, 2, vb::Variant(QString()));
    }
    return l;
}

// The reading with the word hook: the list's pieces made once per reading,
// then every row's search text matched, in one pass or piece by piece (or
// not at all: the reading alone, for what the matching adds).
enum class Suche { Keine, Automat, Einzeln };
void suchwoerterLesen(benchmark::State& state, Suche suche) {
    QTemporaryDir dir;
    {
        QFile f(dir.path() + QStringLiteral("/auszug.sta"));
        f.open(QIODevice::WriteOnly);
        f.write(mt940MitKunden());
    }
    const ui::TabellenArray liste = wortliste500();
    long treffer = 0;
    for (auto _ : state) {
        KontoauszugZustand z;
        z.Importverzeichnis = dir.path() + u'/';
        z.Datei = QStringLiteral("auszug.sta");
        z.Format = 6;
        treffer = 0;
        if (suche == Suche::Keine) {
            KontoauszugDateiLesen(z, 60, [&](const QString& suchtext, long) { treffer += !suchtext.isEmpty(); });
        } else {
            // Built inside the loop, so the cost of preparing the 500 entries is part of each
            // measured reading.
            const Suchwortmuster muster(liste);
            KontoauszugDateiLesen(z, 60, [&](const QString& suchtext, long) {
                treffer += (suche == Suche::Automat ? muster.Treffer(suchtext) : muster.TrefferEinzeln(suchtext)) != 0;
            });
        }
        benchmark::DoNotOptimize(z.Importtabelle.Count(1));
    }
    // Both ways of matching have to reach the same 25,000, so a run that is faster because it
    // loses hits shows up as an error. The reading alone expects one search text that is not empty
    // for each of the 50,000 entries.
    if (treffer != (suche == Suche::Keine ? 50000 : 25000)) state.SkipWithError("not every customer row matched");
    state.counters["Treffer"] = double(treffer);
}
void Mt940Suchwoerter500Ohne(benchmark::State& state) { suchwoerterLesen(state, Suche::Keine); }
void Mt940Suchwoerter500Automat(benchmark::State& state) { suchwoerterLesen(state, Suche::Automat); }
void Mt940Suchwoerter500Einzeln(benchmark::State& state) { suchwoerterLesen(state, Suche::Einzeln); }
BENCHMARK(Mt940Suchwoerter500Ohne)->Unit(benchmark::kMillisecond);
BENCHMARK(Mt940Suchwoerter500Automat)->Unit(benchmark::kMillisecond);
BENCHMARK(Mt940Suchwoerter500Einzeln)->Unit(benchmark::kMillisecond);

// A client of 500,000 bookings and 100,000 fingerprints of earlier imports,
// and a statement of 10,000 entries of its bank account.
class Buchungsfenster : public ImportKontoauszug {
public:
    using ImportKontoauszug::Form_Load;
};

// Filled once and kept until the process ends. The clean-up after each posting round relies on the
// seeded numbers: LfdNr reaches no higher than 500000 here, so whatever lies above it belongs to
// the round.
struct GrosserBuchungsmandant {
    TestOberflaeche schirm;
    Testdatenverzeichnis daten;
    GrosserBuchungsmandant() {
        testApp();
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        KontoauszugleserEinrichten();
        dao::Database& db = AktiverMandant().MandantDatenbank;
        {
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            // The accounts the rest of the set-up refers to: 1200 for the bank, 4400 for "Miete",
            // 4900 with 1576 for "Strom".
            for (const char* k : {"'1200', 'Bank', 'B', 0", "'4400', 'Erlöse', 'E', 0", "'4900', 'Kosten', 'A', 0",
                                  "'1576', 'Vorsteuer', 'V', 19"})
                db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart, USTProzent) VALUES (%1)")
                               .arg(QString::fromUtf8(k)));
            BenchGrossesJournalAnlegen(db, 500000, "1200");
            // Zero-padded keys of 64 digits, different in each row, give the duplicate check a
            // filled table to search. The dates run from 1 January to 30 December 2024.
            db.SqliteAusfuehren("WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < 100000) INSERT INTO " +
                                rohsql::Tabelle(db, KontoauszugImporteTabelle) +
                                " (Fingerabdruck, Bankkonto, LfdNr, Belegdatum, Betrag)"
                                " SELECT printf('%064d', i), '1200', i, 45292.0 + i % 365, i * 10000 FROM z");
            t.Festschreiben();
        }
        EinstellungSchreiben(QStringLiteral("KontoauszugImportformat"), QStringLiteral("6"));
        EinstellungSchreiben(QStringLiteral("KontoauszugImportKonto6"), QStringLiteral("1200"));
        // Each entry ends in a carriage return and has three fields split by "=", the accounts
        // first and the search word second. The "Strom" entry names two accounts and leaves its
        // third field empty.
        EinstellungSchreiben(QStringLiteral("KontoauszugWortliste"), QStringLiteral("4400=Miete=Mieteinnahme\r4900,1576=Strom=\r"), true);
        QByteArray b;
        for (int i = 0; i < 10000; ++i) {
            // 1 to 28, so the day exists in whichever month it meets: i = 27 gives 28 April.
            const QByteArray tag = QByteArray::number(1 + i % 28).rightJustified(2, '0');
            const QByteArray monat = QByteArray::number(1 + i % 12).rightJustified(2, '0');
            // Odd entries are debits with "Strom", even ones credits with "Miete", so each
            // contains one search word of the list. The running number in the text keeps any two
            // entries from being alike, which matters because the posting looks for duplicates.
            b += ":61:24" + monat + tag + monat + tag + (i % 2 ? "D" : "C") + QByteArray::number(1 + i % 900) +
                 ",19NTRF\r\n:86:166?20" + (i % 2 ? "Strom Abschlag " : "Miete ") + QByteArray::number(i) + "?32Mieter " +
                 QByteArray::number(i % 97) + "\r\n";
        }
        b += ":62F:C241231EUR1,00\r\n";
        QFile f(daten.pfad("auszug.sta"));
        f.open(QIODevice::WriteOnly);
        f.write(b);
    }
};

void KontoauszugBuchen10000(benchmark::State& state) {
    static GrosserBuchungsmandant mandant;
    dao::Database& db = AktiverMandant().MandantDatenbank;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Buchungsfenster f;
            f.resize(1100, 750);
            f.Form_Load();
            f.show();
            QApplication::processEvents();
            f.File1->Refresh();
            // Setting the name reads the statement within the call, as the row count tested next
            // shows; this must stay ahead of ResumeTiming, or the reading would count as posting.
            f.File1->setFileName(QStringLiteral("auszug.sta"));
            if (f.Zustand.Zeilenanzahl != 10000) state.SkipWithError("the statement was not read whole");
            state.ResumeTiming();
            Kontoauszugbuchung e;
            const bool ok = KontoauszugBuchen(f, &e);
            // Stopped before the result is checked, so that only KontoauszugBuchen is timed;
            // hiding and destroying the window stay outside too.
            state.PauseTiming();
            if (!ok || e.erzeugt != 10000) state.SkipWithError("not every row was posted");
            f.hide();
        }
        // The next round posts the same statement into the same client again.
        db.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(db, QStringLiteral("Journal")) + " WHERE LfdNr > 500000");
        // Otherwise the duplicate check would meet the fingerprints of the round before. With one
        // iteration registered, this counts when the benchmark is repeated, since the static
        // client lives on. The seeded fingerprints, numbered 1 to 100000, stay.
        db.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(db, KontoauszugImporteTabelle) + " WHERE LfdNr > 500000");
        state.ResumeTiming();
    }
}
BENCHMARK(KontoauszugBuchen10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void Feldtrenner100000(benchmark::State& state) {
    // Each record has 12 fields. The semicolon in "Müller GmbH; Lager" stands inside quotes and is
    // no separator, so a round comes to 1,200,000 fields when quoting is respected.
    QByteArray b;
    for (int i = 0; i < 100000; ++i)
        b += "\"12.03.2024\";\"12.03.2024\";\"Lastschrift\";\"M\xC3\xBCller GmbH; Lager\";\"DE12345678\";\"BIC\";"
             "\"-12,50\";\"EUR\";\"Rechnung " + QByteArray::number(i) + "\";\"\";\"x\";\"y\"\r\n";
    for (auto _ : state) {
        QString text;
        dateien::TextDekodieren(b, dateien::Codepage::Automatisch, text);
        const auto zeilen = dateien::ZeilenZerlegen(text);
        dateien::Feldtrenner t;
        // i goes to Datensatz by reference and is moved on there; the loop has no step of its own.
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
    // Starts at 1 because the heading is the first of the 100,000 lines; 99,999 records follow.
    for (int i = 1; i < 100000; ++i) {
        const QByteArray tag = QByteArray::number(10 + i % 18);
        // The booking day carries no year, as in 15.03, while the value date beside it has one of
        // two digits, 15.03.24. The 17 fields have to keep the order of the heading.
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
        // i = 20 gives a quoted field over three lines, so the 100,000 records take 120,000 lines
        // below the heading; the counter "Zeilen" shows whether they were read as records or as
        // lines. The other records hold a run of three spaces.
        const QByteArray details = i % 10 == 0 ? "Referenz " + QByteArray::number(i) + "\r\nZeile zwei\r\nZeile drei"
                                               : "Rechnung " + QByteArray::number(i) + "   M\xC3\xA4rz";
        b += "\"" + tag + ".03.2024\";\"" + tag + ".03.2024\";\"Lastschrift\";\"" + details +
             "\";\"Ich\";\"Versand AG\";\"-" + QByteArray::number(i % 1000) + ",50 \xE2\x82\xAC\";\"1.000,00 \xE2\x82\xAC\"\r\n";
    }
    dateiLesen(state, b, 7);
}
BENCHMARK(PostbankLesen100000)->Unit(benchmark::kMillisecond);

}  // namespace
