// The foreign-data import: 100,000 delimited lines of 12 fields into the
// journal of a client of 500,000 bookings, the reposting of all years
// included (target: under 8 s); 100,000 lines into Kunden (under 3 s); a
// dBase table of 100,000 records into Artikel (under 3 s).

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/BenchBuchungen.h"
#include "bench/Benchanwendung.h"
#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "import/Fremdbuchung.h"
#include "import/Fremdimport.h"
#include "platform/vb/Datum.h"

namespace {

// Both text files and the dBase table hold this many records, and the three import benchmarks
// compare the reported count with it, so a row lost on the way turns the run into an error.
constexpr int zeilen = 100000;
// The condition LfdNr > 500000 in BM_FremdimportJournal repeats this number as text and has to
// change with it.
constexpr int buchungen = 500000;

void schreiben(const QString& pfad, const QByteArray& b) {
    QFile f(pfad);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(b);
}

// Holds the open client and the source files of the three import benchmarks. The temporary folder
// belongs to it, so the files last only as long as this object.
struct Umgebung {
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    QTemporaryDir ordner;
    QString journal, kunden;

    Umgebung() {
        benchApp();
        Programmverzeichnis = ordner.path() + u'/';
        daten.mandantAnlegen(1, 2024);
        daten.mandantOeffnen(1);
        MandantZustand& m = AktiverMandant();
        m.AktuellesBuchungsjahr = 2024;
        BenchBuchungenAnlegen(buchungen);

        QByteArray j = "Datum;Beleg;Ident;Konto;Gegen;USt;Brutto;Netto;Steuer;EA;Art;Text\r\n";
        for (int i = 1; i <= zeilen; ++i) {
            j += QByteArray::number(1 + i % 28) + '.' + QByteArray::number(1 + i % 12) + ".2024;" +
                 QByteArray::number(i % 99999) + ';' + QByteArray::number(i) + ';' +
                 QByteArray::number(1000 + (i % 40) * 10) + ';' + QByteArray::number(1400 + (i % 160) * 10) +
                 ";1000;119,00;100,00;19,00;" + (i % 2 ? "Wahr" : "Falsch") + ";B;Buchung " + QByteArray::number(i) +
                 "\r\n";
        }
        journal = ordner.filePath("journal.txt");
        schreiben(journal, j);
        QByteArray k = "Nr;Name;Ort;Land\r\n";
        for (int i = 1; i <= zeilen; ++i)
            k += QByteArray::number(i) + ";Kunde " + QByteArray::number(i) + ";Stadt;Deutschland\r\n";
        kunden = ordner.filePath("kunden.txt");
        schreiben(kunden, k);

        // dBase III: Nr N(8), Name C(40), Preis N(12,2), Datum D.
        const int satz = 1 + 8 + 40 + 12 + 8;
        // 32 bytes of header, four field descriptors of 32 bytes and one terminator make 161
        // bytes. The zero filling also pads the field names.
        QByteArray d(32 + 4 * 32 + 1, '\0');
        d[0] = 0x03;
        // Writes the low n bytes of v from pos on, lowest byte first: 100000 in four bytes becomes
        // A0 86 01 00.
        auto le = [&](int pos, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) d[pos + i] = char((v >> (8 * i)) & 0xff);
        };
        le(4, zeilen, 4);
        // The header length is taken from d itself, so this must run before the records are
        // appended.
        le(8, uint32_t(d.size()), 2);
        le(10, satz, 2);
        const struct {
            const char* name;
            char typ;
            int laenge, nachkomma;
        } felder[] = {{"NR", 'N', 8, 0}, {"NAME", 'C', 40, 0}, {"PREIS", 'N', 12, 2}, {"DATUM", 'D', 8, 0}};
        for (int i = 0; i < 4; ++i) {
            const int p = 32 + 32 * i;
            // A name may have ten characters at most: the eleventh byte stays zero to end it, and
            // the type follows at offset 11.
            for (int c = 0; felder[i].name[c]; ++c) d[p + c] = felder[i].name[c];
            d[p + 11] = felder[i].typ;
            d[p + 16] = char(felder[i].laenge);
            d[p + 17] = char(felder[i].nachkomma);
        }
        d[d.size() - 1] = 0x0D;
        for (int i = 1; i <= zeilen; ++i) {
            // The blank marks the record as not deleted. Each record must come to satz = 69 bytes;
            // the padding does not shorten a longer value, so one beyond its width would shift
            // every record after it. Record 1234 gets the price 234.99, right-aligned in 12
            // characters.
            d += ' ';
            d += QByteArray::number(i).rightJustified(8);
            d += ("Artikel " + QByteArray::number(i)).leftJustified(40);
            d += (QByteArray::number(i % 1000) + ".99").rightJustified(12);
            d += "20240315";
        }
        d += char(0x1A);
        schreiben(ordner.filePath("ARTIKEL.DBF"), d);
    }
};

Umgebung& umgebung() {
    // Built on the first call and then shared. The benchmarks call it before their loops, so
    // building the client and the files is not measured.
    static Umgebung u;
    return u;
}

void leeren(const char* tabelle, const char* wo = nullptr) {
    QByteArray sql = QByteArray("DELETE FROM ") + tabelle;
    if (wo) sql += QByteArray(" WHERE ") + wo;
    AktiverMandant().MandantDatenbank.SqliteAusfuehren(sql);
}

void BM_FremdimportJournal(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        state.PauseTiming();
        // Takes out the rows of the previous pass but leaves the client's own bookings, which the
        // reposting needs as its load.
        leeren("Journal", "LfdNr > 500000");
        Fremdimportauftrag a;
        a.pfad = u.journal;
        a.text.trenner = QStringLiteral(";");
        // The field names are read while the clock stands still, so only ImportDurchführen is
        // measured.
        a.quellfelder = TextquelleFelder(a.pfad, a.text, true);
        a.zieltabelle = QStringLiteral("Journal");
        // The target field stands on the left, the file's column heading on the right; a heading
        // renamed in Umgebung must be renamed here too.
        a.zuweisungen = {"Belegdatum = Datum", "Belegnummer = Beleg", "Identnummer = Ident", "Ausgangskonto = Konto",
                         "Gegenkonto = Gegen", "UStKonto = USt", "Brutto = Brutto", "Netto = Netto",
                         "UStBetrag = Steuer", "EA = EA", "Rechenart = Art", "Buchungstext = Text"};
        state.ResumeTiming();
        const Fremdimportergebnis e = ImportDurchführen(a);
        if (!e.festgeschrieben || e.importiert != zeilen) state.SkipWithError(e.meldung.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * zeilen);
}
BENCHMARK(BM_FremdimportJournal)->Unit(benchmark::kMillisecond)->Iterations(2);

// The completion alone, for its share of the journal import: 100,000 rows of
// a cash-book file (gross amount only) against a chart of 200 accounts with
// VAT keys, the VAT split from the gross amount.
void BM_FremdbuchungVervollstaendigen(benchmark::State& state) {
    Kontenplan konten;
    // Accounts 1000 to 1390 get kind B. Those from 1400 to 2990 alternate and carry the key 1576:
    // k = 40 gives 1400 with A, k = 41 gives 1410 with E.
    for (int k = 0; k < 200; ++k) {
        Fremdkonto f;
        f.art = k < 40 ? QStringLiteral("B") : k % 2 ? QStringLiteral("E") : QStringLiteral("A");
        if (k >= 40) f.automatik = QStringLiteral("1576");
        konten.Hinzufuegen(QString::number(1000 + k * 10), f);
    }
    // The account that the keys above refer to; not being a multiple of ten, its number cannot
    // collide with theirs.
    konten.Hinzufuegen(QStringLiteral("1576"), {QStringLiteral("V"), {}, vb::Currency::ausGanzzahl(19)});
    // Hides the constant of the same name, so the item count below comes from the vector's size.
    std::vector<Fremdbuchung> zeilen(100000);
    for (size_t i = 0; i < zeilen.size(); ++i) {
        zeilen[i].ausgang = QString::number(1000 + (i % 40) * 10);
        zeilen[i].gegen = QString::number(1400 + (i % 160) * 10);
        zeilen[i].brutto = vb::Currency::ausRoh(int64_t(10000 + (i * 7919) % 5000000));
    }
    for (auto _ : state) {
        for (const Fremdbuchung& z : zeilen) {
            // Working on a copy leaves the rows with their gross amount only, so each pass does
            // the same work. The copying is part of the measured time.
            Fremdbuchung b = z;
            const QString grund = FremdbuchungVervollstaendigen(b, konten);
            benchmark::DoNotOptimize(grund);
            if (!grund.isEmpty()) state.SkipWithError(grund.toStdString().c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(zeilen.size()));
}
BENCHMARK(BM_FremdbuchungVervollstaendigen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FremdimportKunden(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        state.PauseTiming();
        // The numbers 1 to 100000 come again in every pass, so the table is emptied first, outside
        // the measured time.
        leeren("Kunden");
        Fremdimportauftrag a;
        a.pfad = u.kunden;
        a.text.trenner = QStringLiteral(";");
        a.quellfelder = TextquelleFelder(a.pfad, a.text, true);
        a.zieltabelle = QStringLiteral("Kunden");
        a.zuweisungen = {"Nr = Nr", "Suchname = Name", "Adresse3 = Ort", "Land = Land"};
        state.ResumeTiming();
        const Fremdimportergebnis e = ImportDurchführen(a);
        if (!e.festgeschrieben || e.importiert != zeilen) state.SkipWithError(e.meldung.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * zeilen);
}
BENCHMARK(BM_FremdimportKunden)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FremdimportDbaseArtikel(benchmark::State& state) {
    Umgebung& u = umgebung();
    for (auto _ : state) {
        state.PauseTiming();
        leeren("Artikel");
        state.ResumeTiming();
        // Opening the table reads it, so it belongs to the measured run.
        dao::Database quelle = dao::DBEngine::OpenDatabase(u.ordner.path(), false, true, QStringLiteral("DBase III;"));
        Fremdimportauftrag a;
        a.art = Quellart::Dbase;
        a.quelldaten = quelle.OpenRecordset(QStringLiteral("ARTIKEL.DBF"), dao::dbOpenDynaset, dao::dbReadOnly);
        a.zieltabelle = QStringLiteral("Artikel");
        a.zuweisungen = {"Nr = NR", "Suchname = NAME", "Brutto = PREIS", "LetztesUmsatzDatum = DATUM"};
        const Fremdimportergebnis e = ImportDurchführen(a);
        // The recordset was opened from quelle and is therefore closed before it.
        a.quelldaten.Close();
        quelle.Close();
        if (!e.festgeschrieben || e.importiert != zeilen) state.SkipWithError(e.meldung.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * zeilen);
}
BENCHMARK(BM_FremdimportDbaseArtikel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
