// Speed of the database engine on journal-like data: bulk insert in one
// transaction, Seek on the primary key and on a composite text key, and a
// scan in index order.

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "platform/dao/Dao.h"

using namespace dao;
using vb::Variant;

namespace {

// Builds throw-away databases in temporary folders and times the engine on them, first through
// table recordsets, then through dynasets. A Journal owns one folder and one database; its
// constructor creates the tables, fuellen adds the bookings. The insert, Seek and scan benchmarks
// each build their own Journal, while the dynaset benchmarks share one of 500,000 bookings from
// grossesJournal, made at the first call. The checks for counts and positions rest on the values
// fuellen writes, so a change there must be carried into the loops that look these values up.
constexpr int zeilen = 100000;

// One entry for each field, parted by semicolons: name, type number, size. tabelle splits on these
// characters, so neither a comma nor a semicolon can stand in a name.
const char* journalFelder =
    "Belegdatum,8,0;Belegnummer,10,5;Identnummer,10,5;Ausgangskonto,10,10;Gegenkonto,10,10;UStKonto,10,10;"
    "Vorlagennummer,3,0;UStKuerzel,3,0;Buchungstext,10,50;Brutto,5,0;Netto,5,0;UStBetrag,5,0;LfdNr,4,0;EA,1,0;"
    "UStProzent,5,0;FibuExport,1,0;Kostenstelle,4,0;Rechenart,10,1;UStIdNr,10,15;Währung,10,5;Währungsbetrag,5,0;"
    "Währungseinheit,7,0;Währungsstellen,3,0;Währungkurs,7,0;OPKontoNr,10,10;OPKontoArt,10,1;OPVorgangsArt,10,1;"
    "OPVorgangsNr,10,15;OPZahlungsArt,10,1;Erfassungsdatum,8,0;Festschreibungsdatum,8,0;HistorieVorhanden,1,0";

// Turns two text descriptions into a table. Fields are parted by semicolons; indexes by slashes,
// because the field list inside an index already uses semicolons. Each index has four parts: name,
// fields, unique, primary, where -1 means yes. "Buchen,+KontoNr;+Buchungsjahr,-1,-1" thus gives a
// unique primary key over two ascending fields. The parts are read by position without a check, so
// an entry must be complete. The table joins the database last, when its fields and indexes are in
// place.
void tabelle(Database& db, const QString& name, const QString& felder, const QString& indizes) {
    TableDef td = db.CreateTableDef(name);
    for (const QString& item : felder.split(u';')) {
        QStringList t = item.split(u',');
        Field f = td.CreateField(t[0], t[1].toInt(), t[2].toLong());
        if (f.Type() == dbText) f.SetAllowZeroLength(true);
        td.Fields().Append(f);
    }
    for (const QString& item : indizes.split(u'/')) {
        QStringList t = item.split(u',');
        Index ix = td.CreateIndex(t[0]);
        ix.SetFields(t[1]);
        ix.SetUnique(t[2] == QLatin1String("-1"));
        ix.SetPrimary(t[3] == QLatin1String("-1"));
        td.Indexes().Append(ix);
    }
    db.TableDefs().Append(td);
}

// The folder is declared before the database and so is destroyed after it. The destructor closes
// the database first, so that the file is no longer open when QTemporaryDir deletes the folder.
struct Journal {
    QTemporaryDir dir;
    Database db;

    Journal() {
        db = DBEngine::CreateDatabase(dir.filePath(QStringLiteral("bench.mdb")));
        tabelle(db, QStringLiteral("Journal"), QString::fromUtf8(journalFelder),
                QStringLiteral("PrimaryKey,+LfdNr,-1,-1/Belegdatum,+Belegdatum;+Belegnummer;+LfdNr,-1,0"));
        tabelle(db, QStringLiteral("Kontenwerte"), QStringLiteral("KontoNr,10,10;Buchungsjahr,3,0;Monat01Soll,5,0"),
                QStringLiteral("Buchen,+KontoNr;+Buchungsjahr,-1,-1"));
    }
    ~Journal() { db.Close(); }

    // Adds n bookings through a table recordset, in one transaction.
    void fuellen(int n, int erste = 1) {
        // Numbers the bookings from erste to erste + n - 1. LfdNr is the primary key, so a second
        // call on the same database needs an erste beyond the numbers already there.
        Workspace ws = DBEngine::Workspaces(0);
        Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dbOpenTable);
        // The Field objects are fetched once and used for every row, which keeps the look-up by
        // name out of the loop.
        Field datum = rs.Fields(QStringLiteral("Belegdatum")), beleg = rs.Fields(QStringLiteral("Belegnummer")),
              aus = rs.Fields(QStringLiteral("Ausgangskonto")), gegen = rs.Fields(QStringLiteral("Gegenkonto")),
              ust = rs.Fields(QStringLiteral("UStKonto")), text = rs.Fields(QStringLiteral("Buchungstext")),
              brutto = rs.Fields(QStringLiteral("Brutto")), netto = rs.Fields(QStringLiteral("Netto")),
              betrag = rs.Fields(QStringLiteral("UStBetrag")), lfd = rs.Fields(QStringLiteral("LfdNr")),
              ea = rs.Fields(QStringLiteral("EA")), prozent = rs.Fields(QStringLiteral("UStProzent")),
              erfasst = rs.Fields(QStringLiteral("Erfassungsdatum"));
        const Variant t(QStringLiteral("Büromaterial Schreibwaren"));
        const Variant k1(QStringLiteral("1000")), k2(QStringLiteral("4930")), k3(QStringLiteral("1576"));
        ws.BeginTrans();
        for (int i = erste; i < erste + n; ++i) {
            rs.AddNew();
            // Spreads the bookings over 366 consecutive days: booking 1 gets 45293, booking 365
            // gets 45657, and booking 366 starts again at 45292. Neighbours in LfdNr therefore lie
            // far apart in the order of the Belegdatum index.
            datum.SetValue(Variant::Datum(45292 + i % 366));
            beleg.SetValue(Variant(QString::number(i % 10000)));
            aus.SetValue(k1);
            gegen.SetValue(k2);
            ust.SetValue(k3);
            text.SetValue(t);
            // Gross and net grow together by one raw unit for each booking, so their difference
            // stays 190000, the tax amount written below. Net is different in every row, which the
            // sort by Netto further down relies on to have no ties.
            brutto.SetValue(Variant(vb::Currency::ausRoh(1190000 + i)));
            netto.SetValue(Variant(vb::Currency::ausRoh(1000000 + i)));
            betrag.SetValue(Variant(vb::Currency::ausRoh(190000)));
            lfd.SetValue(Variant(static_cast<int32_t>(i)));
            ea.SetValue(Variant(i % 2 == 0));
            prozent.SetValue(Variant(vb::Currency::ausRoh(190000)));
            erfasst.SetValue(Variant::Datum(45292));
            rs.Update();
        }
        ws.CommitTrans();
    }
};

void BM_Einfuegen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new database, since fuellen starts at LfdNr 1 again and the
        // unique key would refuse the second round. The pause keeps creating the file and its
        // tables out of the measured time.
        Journal j;
        state.ResumeTiming();
        j.fuellen(zeilen);
        state.PauseTiming();
        j.db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * zeilen);
}
BENCHMARK(BM_Einfuegen)->Unit(benchmark::kMillisecond);

// Arg 1: inside one transaction, as bulk work runs (posting, reorganisation,
// imports). Arg 0: each Seek on its own, paying SQLite's file-lock cycle
// (lock, hot-journal check, change counter, unlock) that lets other stations
// commit between calls.
void BM_SeekPrimaerschluessel(benchmark::State& state) {
    Journal j;
    j.fuellen(zeilen);
    Recordset rs = j.db.OpenRecordset(QStringLiteral("Journal"), dbOpenTable);
    // Seek searches the current index, so it has to be chosen before the loop.
    rs.Index(QStringLiteral("PrimaryKey"));
    Field brutto = rs.Fields(QStringLiteral("Brutto"));
    Workspace ws = DBEngine::Workspaces(0);
    if (state.range(0)) ws.BeginTrans();
    int64_t summe = 0;
    uint32_t x = 12345;
    for (auto _ : state) {
        // A linear congruential generator with a fixed start, so every run seeks the same keys;
        // the unsigned product wraps at 32 bits by definition. The low bits of such a generator
        // repeat after short periods, hence the shift by 8. The first step gives x = 3554416254,
        // shifted 13884438, and so key 84439. The result stays within 1 to 100000, the numbers
        // fuellen has written.
        x = x * 1103515245u + 12345u;
        rs.Seek("=", Variant(static_cast<int32_t>(1 + (x >> 8) % zeilen)));
        summe += brutto.Value().currencyWert().roh();
    }
    if (state.range(0)) ws.CommitTrans();
    benchmark::DoNotOptimize(summe);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekPrimaerschluessel)->Arg(1)->Arg(0);

// The posting's look-up: account (text, without regard to case) and year.
void BM_SeekKontenwerte(benchmark::State& state) {
    Journal j;
    Recordset rs = j.db.OpenRecordset(QStringLiteral("Kontenwerte"), dbOpenTable);
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    // 2,000 accounts with five years each make 10,000 rows, one for every pair the loop below can
    // ask for.
    for (int k = 0; k < 2000; ++k) {
        for (int jahr = 2020; jahr <= 2024; ++jahr) {
            rs.AddNew();
            rs.Fields(QStringLiteral("KontoNr")).SetValue(Variant(QStringLiteral("Konto%1").arg(k)));
            rs.Fields(QStringLiteral("Buchungsjahr")).SetValue(Variant(jahr));
            rs.Update();
        }
    }
    ws.CommitTrans();
    rs.Index(QStringLiteral("Buchen"));
    std::vector<Variant> konten;
    // The keys are in capitals although the rows hold "Konto0", so a Seek succeeds when the index
    // compares text without regard to case. They are built beforehand to keep string work out of
    // the measured time.
    for (int k = 0; k < 2000; ++k) konten.emplace_back(QStringLiteral("KONTO%1").arg(k));
    if (state.range(0)) ws.BeginTrans();
    uint32_t x = 1;
    int gefunden = 0;
    for (auto _ : state) {
        x = x * 1103515245u + 12345u;
        // Account and year come from different shifts of the same x. The first step gives
        // 1103527590, hence KONTO654 and the year 2024.
        rs.Seek("=", konten[(x >> 8) % 2000], Variant(2020 + static_cast<int>((x >> 4) % 5)));
        gefunden += !rs.NoMatch();
    }
    if (state.range(0)) ws.CommitTrans();
    // Every key sought exists, so a single miss is an error; without this check a Seek that finds
    // nothing would pass as a fast one.
    if (gefunden != static_cast<int>(state.iterations())) state.SkipWithError("Seek fand nicht jeden Schlüssel");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekKontenwerte)->Arg(1)->Arg(0);

void BM_ScanIndexReihenfolge(benchmark::State& state) {
    Journal j;
    j.fuellen(zeilen);
    Recordset rs = j.db.OpenRecordset(QStringLiteral("Journal"), dbOpenTable);
    rs.Index(QStringLiteral("Belegdatum"));
    Field netto = rs.Fields(QStringLiteral("Netto"));
    for (auto _ : state) {
        int64_t summe = 0;
        long n = 0;
        // The row count guards the result: a scan that ends early would look faster than it is.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++n) summe += netto.Value().currencyWert().roh();
        benchmark::DoNotOptimize(summe);
        if (n != zeilen) state.SkipWithError("Scan unvollständig");
    }
    state.SetItemsProcessed(state.iterations() * zeilen);
}
BENCHMARK(BM_ScanIndexReihenfolge)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- dynasets over the journal ---------------------------------------------

namespace {

constexpr int grosseZeilen = 500000;

// One journal of 500,000 bookings for the dynaset benchmarks, made once.
Journal& grossesJournal() {
    // A function-local static is initialised at the first call. The callers fetch it ahead of
    // their timed loops, so the filling is not measured, whichever benchmark runs first.
    static Journal* j = [] {
        auto* neu = new Journal;
        neu->fuellen(grosseZeilen);
        return neu;
    }();
    return *j;
}

// The order matches the fields of the Belegdatum index. LfdNr at the end makes it unambiguous, so
// a booking has the same position each time the query is opened.
const QString journalAbfrage = QStringLiteral("SELECT * FROM Journal ORDER BY Belegdatum, Belegnummer, LfdNr");

// The grid's first screen: open the journal query and read 50 rows.
void BM_DynasetErsterBildschirm(benchmark::State& state) {
    Journal& j = grossesJournal();
    int64_t summe = 0;
    for (auto _ : state) {
        Recordset rs = j.db.OpenRecordset(journalAbfrage, dbOpenDynaset, dbSeeChanges, dbOptimistic);
        Field brutto = rs.Fields(QStringLiteral("Brutto")), text = rs.Fields(QStringLiteral("Buchungstext"));
        // Reads without testing Eof, which holds because the shared journal has far more than 50
        // rows.
        for (int i = 0; i < 50; ++i, rs.MoveNext()) {
            summe += brutto.Value().currencyWert().roh();
            benchmark::DoNotOptimize(text.Value());
        }
    }
    benchmark::DoNotOptimize(summe);
}
BENCHMARK(BM_DynasetErsterBildschirm)->Unit(benchmark::kMillisecond);

// Open and MoveLast: the whole key set, so that RecordCount is exact.
void BM_DynasetMoveLast(benchmark::State& state) {
    Journal& j = grossesJournal();
    for (auto _ : state) {
        Recordset rs = j.db.OpenRecordset(journalAbfrage, dbOpenDynaset);
        rs.MoveLast();
        if (rs.RecordCount() != grosseZeilen) state.SkipWithError("RecordCount falsch");
    }
}
BENCHMARK(BM_DynasetMoveLast)->Unit(benchmark::kMillisecond);

// MoveLast of a query whose order no index serves: the whole key set
// sorted by SQLite.
void BM_DynasetMoveLastOhneIndex(benchmark::State& state) {
    Journal& j = grossesJournal();
    const QString sql = QStringLiteral("SELECT * FROM Journal ORDER BY Netto DESC, Buchungstext, LfdNr");
    for (auto _ : state) {
        Recordset rs = j.db.OpenRecordset(sql, dbOpenDynaset);
        rs.MoveLast();
        if (rs.RecordCount() != grosseZeilen) state.SkipWithError("RecordCount falsch");
    }
}
BENCHMARK(BM_DynasetMoveLastOhneIndex)->Unit(benchmark::kMillisecond);

// A report's loop: 20,000 rows walked, every field of each read.
void BM_DynasetBerichtsschleife(benchmark::State& state) {
    Journal& j = grossesJournal();
    int64_t n = 0;
    for (auto _ : state) {
        Recordset rs = j.db.OpenRecordset(journalAbfrage, dbOpenDynaset);
        std::vector<Field> felder;
        // The query returns all 32 fields of the table, so one iteration reads 20,000 x 32 =
        // 640,000 values; the reported items are values, not rows.
        for (int i = 0; i < rs.Fields().Count(); ++i) felder.push_back(rs.Fields(i));
        for (int z = 0; z < 20000; ++z, rs.MoveNext())
            for (Field& f : felder) {
                benchmark::DoNotOptimize(f.Value());
                ++n;
            }
    }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_DynasetBerichtsschleife)->Unit(benchmark::kMillisecond);

// FindFirst of a booking near the end of the query's order.
void BM_DynasetFindFirstNaheEnde(benchmark::State& state) {
    Journal& j = grossesJournal();
    Recordset vorab = j.db.OpenRecordset(journalAbfrage, dbOpenDynaset);
    // A first recordset finds out which LfdNr stands at position 499000, and the criterion is
    // built from it. LfdNr is unique, so FindFirst must arrive at exactly that position. The timed
    // loop opens its own recordset each time and gains nothing from the keys this one has read.
    vorab.SetAbsolutePosition(grosseZeilen - 1000);
    const QString kriterien = QStringLiteral("LfdNr = %1").arg(vorab.Wert(QStringLiteral("LfdNr")).ganzWert());
    vorab.Close();
    for (auto _ : state) {
        Recordset rs = j.db.OpenRecordset(journalAbfrage, dbOpenDynaset);
        rs.FindFirst(kriterien);
        if (rs.NoMatch() || rs.AbsolutePosition() != grosseZeilen - 1000) state.SkipWithError("nicht gefunden");
    }
}
BENCHMARK(BM_DynasetFindFirstNaheEnde)->Unit(benchmark::kMillisecond);

// 10,000 Edit/Update through the dynaset in one transaction (arg 1:
// pessimistic, each row locked from Edit to Update; 0: optimistic).
void BM_DynasetEditUpdate(benchmark::State& state) {
    Journal& j = grossesJournal();
    Workspace ws = DBEngine::Workspaces(0);
    int64_t n = 0;
    for (auto _ : state) {
        Recordset rs = j.db.OpenRecordset(journalAbfrage, dbOpenDynaset, 0, state.range(0) ? dbPessimistic : dbOptimistic);
        Field brutto = rs.Fields(QStringLiteral("Brutto"));
        ws.BeginTrans();
        for (int i = 0; i < 10000; ++i, rs.MoveNext()) {
            rs.Edit();
            // The counter runs on across iterations, so a row gets another amount each time: the
            // first row 1, then 10001. Brutto is not part of the query's order, so the edits don't
            // move rows, and the other benchmarks on the shared journal don't check it.
            brutto.SetValue(Variant(vb::Currency::ausRoh(++n)));
            rs.Update();
        }
        ws.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DynasetEditUpdate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
