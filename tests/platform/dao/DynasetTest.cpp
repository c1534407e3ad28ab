// Dynasets over Jet queries: the lazy key set, positions and bookmarks,
// clones, find, changes through the query, joins and filters.

#include <QSet>
#include <chrono>
#include <map>
#include <thread>

#include "DaoTestHilfe.h"
#include "platform/dao/EndeZuerst.h"
#include "platform/vb/Konvertierung.h"

using namespace daotest;

namespace {

class DaoDynaset : public DaoTest {
protected:
    void SetUp() override {
        db = neu();
        tabelleAnlegen(db, QStringLiteral("Journal"),
                       QStringLiteral("LfdNr,4,0,17;Belegdatum,8,0;Belegnummer,10,10;Buchungstext,10,40;Brutto,5,0"),
                       QStringLiteral("PrimaryKey,+LfdNr,-1,-1/Datum,+Belegdatum;+Belegnummer,0,0"));
    }
    // n bookings: Belegdatum 45000 + i % 7, Belegnummer i, text "Text i".
    void buchungen(int n, int erste = 1) {
        Workspace ws = DBEngine::Workspaces(0);
        ws.BeginTrans();
        for (int i = erste; i < erste + n; ++i)
            db.Execute(QStringLiteral("INSERT INTO Journal (Belegdatum, Belegnummer, Buchungstext, Brutto) VALUES "
                                      "(%1, '%2', 'Text %2', %3)")
                           .arg(45000 + i % 7).arg(i).arg(i * 1.5),
                       dbFailOnError);
        ws.CommitTrans();
    }
    // The same rows in one statement, for long journals.
    void vieleBuchungen(int n) {
        db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            QByteArray::number(n) +
                            ") INSERT INTO Journal (Belegdatum, Belegnummer, Buchungstext) "
                            "SELECT 45000 + i % 7, CAST(i AS TEXT), 'Text ' || i FROM n");
    }
    static long lfd(const Recordset& rs) { return static_cast<long>(rs.Wert(QStringLiteral("LfdNr")).ganzWert()); }
    // The running numbers in the order a query gives them.
    std::vector<long> folge(const char* sql) {
        std::vector<long> v;
        Anweisung a(db, sql);
        while (a.Schritt()) v.push_back(static_cast<long>(a.Spalte(0).ganzWert()));
        return v;
    }
    Database db;
};

const QString sortiert = QStringLiteral("SELECT * FROM Journal ORDER BY Belegdatum, Belegnummer, LfdNr");

}  // namespace

// The key set is read as far as the cursor goes: RecordCount counts the rows
// visited, as Jet's does, and is exact after MoveLast; the order is the
// query's across every chunk.
TEST_F(DaoDynaset, SchluesselmengeWirdNachUndNachGelesen) {
    buchungen(3000);
    Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset);
    EXPECT_EQ(rs.Type(), dbOpenDynaset);
    EXPECT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    std::vector<long> gesehen;
    for (int i = 0; i < 1500; ++i, rs.MoveNext()) gesehen.push_back(lfd(rs));
    EXPECT_EQ(rs.RecordCount(), 1501);
    for (; !rs.Eof(); rs.MoveNext()) gesehen.push_back(lfd(rs));
    EXPECT_EQ(gesehen, folge("SELECT LfdNr FROM Journal ORDER BY Belegdatum, Belegnummer COLLATE JETTEXT, LfdNr"));
    EXPECT_EQ(rs.RecordCount(), 3000);
    EXPECT_EQ(fehlerNr([&] { rs.MoveNext(); }), 3021);

    Recordset zweite = db.OpenRecordset(sortiert, dbOpenDynaset);
    zweite.MoveLast();
    EXPECT_EQ(zweite.RecordCount(), 3000);
    EXPECT_EQ(lfd(zweite), gesehen.back());
    EXPECT_EQ(zweite.AbsolutePosition(), 2999);
    EXPECT_DOUBLE_EQ(zweite.PercentPosition(), 100.0 * 2999 / 3000);
    // Positions by number and by share, and moves by a count.
    struct Fall {
        std::function<void()> tun;
        long position;
    } faelle[] = {
        {[&] { zweite.SetAbsolutePosition(1234); }, 1234},
        {[&] { zweite.Move(-34); }, 1200},
        {[&] { zweite.Move(5); }, 1205},
        {[&] { zweite.SetPercentPosition(50); }, 1500},
        {[&] { zweite.MoveFirst(); }, 0},
    };
    for (const Fall& f : faelle) {
        f.tun();
        EXPECT_EQ(zweite.AbsolutePosition(), f.position);
        EXPECT_EQ(lfd(zweite), gesehen[static_cast<size_t>(f.position)]);
    }
    EXPECT_EQ(fehlerNr([&] { zweite.SetAbsolutePosition(3000); }), 3001);
    zweite.Move(-1);
    EXPECT_TRUE(zweite.Bof());
    zweite.Move(5000);
    EXPECT_TRUE(zweite.Eof());
}

// Rows another station adds or deletes while the key set is being read: no
// row shows twice, none of the rows still there is lost, a row deleted
// after it was read shows as deleted.
TEST_F(DaoDynaset, FremdeAenderungenZwischenDenAbschnitten) {
    buchungen(2000);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr, Buchungstext FROM Journal ORDER BY LfdNr"), dbOpenDynaset);
    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    dort.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr IN (5, 6, 1500, 1501)"), dbFailOnError);
    dort.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Buchungstext) VALUES (-1, 'davor')"), dbFailOnError);
    QSet<long> gesehen;
    int geloescht = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        long nr = 0;
        if (fehlerNr([&] { nr = lfd(rs); }) == 3167) {
            ++geloescht;
            continue;
        }
        EXPECT_FALSE(gesehen.contains(nr)) << nr;
        gesehen.insert(nr);
    }
    EXPECT_EQ(geloescht, 2);  // 5 and 6 were read with the first rows
    for (long nr : folge("SELECT LfdNr FROM Journal WHERE LfdNr > 0")) EXPECT_TRUE(gesehen.contains(nr)) << nr;
    EXPECT_FALSE(gesehen.contains(1500));
    ws.Close();
}

// Read in chunks as the cursor goes, or all at once, the key set gives the
// same rows in the same order, also where no index serves the order and
// equal sort values straddle a chunk's end.
TEST_F(DaoDynaset, AbschnitteGebenDieselbeFolgeWieAllesAufEinmal) {
    buchungen(3000);
    const char* abfragen[] = {
        "SELECT LfdNr, Len(Buchungstext) AS S FROM Journal ORDER BY Len(Buchungstext)",
        "SELECT LfdNr, Int(Brutto / 100) AS S, Buchungstext FROM Journal WHERE LfdNr > 20 ORDER BY Int(Brutto / 100), "
        "Buchungstext DESC",
        "SELECT LfdNr, Belegdatum AS S FROM Journal ORDER BY Belegdatum, Belegnummer, LfdNr",
    };
    auto alle = [](Recordset& rs) {
        std::vector<long> v;
        double vorher = -1e300;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const double s = vb::CDbl(rs.Wert(QStringLiteral("S")));
            EXPECT_LE(vorher, s) << lfd(rs);
            vorher = s;
            v.push_back(lfd(rs));
        }
        return v;
    };
    for (const char* sql : abfragen) {
        SCOPED_TRACE(sql);
        Recordset aufEinmal = db.OpenRecordset(QString::fromUtf8(sql), dbOpenDynaset);
        aufEinmal.MoveLast();
        const std::vector<long> soll = alle(aufEinmal);
        EXPECT_EQ(static_cast<long>(soll.size()), aufEinmal.RecordCount());
        EXPECT_EQ(QSet<long>(soll.begin(), soll.end()).size(), static_cast<qsizetype>(soll.size()));

        Recordset schritte = db.OpenRecordset(QString::fromUtf8(sql), dbOpenDynaset);  // chunk after chunk
        EXPECT_EQ(alle(schritte), soll);
        Recordset rest = db.OpenRecordset(QString::fromUtf8(sql), dbOpenDynaset);  // two chunks, then the rest
        rest.Move(200);
        rest.MoveLast();
        EXPECT_EQ(rest.RecordCount(), static_cast<long>(soll.size()));
        EXPECT_EQ(alle(rest), soll);
    }
}

// Another station moves one row out of the rows already read and another
// into them: the last row read still stands where it stood, yet no row may
// show twice and none be lost, whether the next chunk or the rest follows.
TEST_F(DaoDynaset, FremdVerschobeneZeilenZwischenDenAbschnitten) {
    buchungen(2000);
    for (bool rest : {false, true}) {
        SCOPED_TRACE(rest ? "der Rest" : "der nächste Abschnitt");
        db.Execute(QStringLiteral("UPDATE Journal SET Brutto = LfdNr * 1.5"), dbFailOnError);
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr, Brutto FROM Journal ORDER BY Brutto"), dbOpenDynaset);
        EXPECT_EQ(lfd(rs), 1);
        Workspace ws = DBEngine::CreateWorkspace();
        Database dort = ws.OpenDatabase(db.Name());
        dort.Execute(QStringLiteral("UPDATE Journal SET Brutto = 99999 WHERE LfdNr = 5"), dbFailOnError);
        dort.Execute(QStringLiteral("UPDATE Journal SET Brutto = 0 WHERE LfdNr = 1500"), dbFailOnError);
        if (rest) rs.MoveLast();
        std::vector<long> gesehen;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) gesehen.push_back(lfd(rs));
        EXPECT_EQ(static_cast<long>(gesehen.size()), 2000);
        EXPECT_EQ(QSet<long>(gesehen.begin(), gesehen.end()).size(), 2000);
        EXPECT_EQ(rs.RecordCount(), 2000);
        ws.Close();
    }
}

TEST_F(DaoDynaset, LesezeichenUndKlon) {
    buchungen(300);
    Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset, dbSeeChanges, dbOptimistic);
    EXPECT_TRUE(rs.Bookmarkable());
    rs.Move(200);
    const Lesezeichen hier = rs.Bookmark();
    const long nr = lfd(rs);
    rs.MoveFirst();
    EXPECT_NE(rs.Bookmark(), hier);
    rs.SetBookmark(hier);
    EXPECT_EQ(lfd(rs), nr);
    EXPECT_EQ(rs.Bookmark(), hier);
    EXPECT_EQ(fehlerNr([&] { rs.SetBookmark(Lesezeichen("kaputt")); }), 3159);

    // The clone moves on its own, shares the bookmarks and sees the owner's edits.
    Recordset klon = rs.Clone();
    klon.SetBookmark(hier);
    EXPECT_EQ(lfd(klon), nr);
    klon.MoveNext();
    EXPECT_EQ(lfd(rs), nr);
    rs.Edit();
    rs.SetzeWert(QStringLiteral("Buchungstext"), Variant("geändert"));
    rs.Update();
    klon.SetBookmark(rs.Bookmark());
    EXPECT_EQ(klon.Wert(QStringLiteral("Buchungstext")).textWert(), QStringLiteral("geändert"));

    // A row the owner adds is in the clone at once, at the end.
    rs.AddNew();
    const long neu = static_cast<long>(rs.Wert(QStringLiteral("LfdNr")).ganzWert());
    rs.SetzeWert(QStringLiteral("Belegdatum"), Variant::Datum(40000));  // would sort first
    rs.SetzeWert(QStringLiteral("Buchungstext"), Variant("neu"));
    rs.Update();
    EXPECT_EQ(lfd(rs), nr);  // the current row stays
    klon.MoveLast();
    EXPECT_EQ(lfd(klon), neu);
    EXPECT_EQ(klon.Bookmark(), rs.LastModified());
    EXPECT_EQ(klon.RecordCount(), 301);
    klon.Close();
    EXPECT_EQ(lfd(rs), nr);

    // After Requery the new row stands where the order puts it.
    rs.Requery();
    EXPECT_EQ(lfd(rs), neu);
}

// Rows that a change made here moved within the order take their new places
// in the key set without a new read: the same rows as a fresh query, in
// owner and clone, with their values as they are now; the rest of the key
// set still reads on after them.
TEST_F(DaoDynaset, UmordnenFolgtDerAbfrageOhneNeuesLesen) {
    buchungen(300);
    Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset, dbSeeChanges, dbOptimistic);
    Recordset klon = rs.Clone();
    // A row deleted before: positions count the live rows.
    rs.SetAbsolutePosition(1);
    rs.Delete();
    const std::vector<long> vorher = folge("SELECT LfdNr FROM Journal ORDER BY Belegdatum, Belegnummer, LfdNr");
    // The window of rows read before the change.
    for (long p = 0; p < 40; ++p) {
        klon.SetAbsolutePosition(p);
        (void)klon.Wert(QStringLiteral("Belegnummer"));
    }
    // Three rows of one day change their numbers: 2 of them move.
    klon.SetAbsolutePosition(10);
    const long a = lfd(klon);
    klon.MoveNext();
    const long b = lfd(klon);
    klon.MoveNext();
    const long c = lfd(klon);
    db.Execute(QStringLiteral("UPDATE Journal SET Belegnummer = 'zz' WHERE LfdNr = %1").arg(a), dbFailOnError);
    db.Execute(QStringLiteral("UPDATE Journal SET Belegnummer = '0' WHERE LfdNr = %1").arg(c), dbFailOnError);
    const std::vector<long> nachher = folge("SELECT LfdNr FROM Journal ORDER BY Belegdatum, Belegnummer, LfdNr");
    ASSERT_NE(vorher, nachher);
    long von = 0;
    while (vorher[static_cast<size_t>(von)] == nachher[static_cast<size_t>(von)]) ++von;
    long bis = static_cast<long>(nachher.size()) - 1;
    while (vorher[static_cast<size_t>(bis)] == nachher[static_cast<size_t>(bis)]) --bis;
    EXPECT_LE(von, 10);
    std::map<long, Lesezeichen> lz;
    for (long p = von; p <= bis; ++p) {
        klon.SetAbsolutePosition(p);
        lz[lfd(klon)] = klon.Bookmark();
    }
    std::vector<Lesezeichen> neu;
    for (long p = von; p <= bis; ++p) neu.push_back(lz.at(nachher[static_cast<size_t>(p)]));
    // Bookmarks that are not those rows': refused, nothing moved.
    std::vector<Lesezeichen> falsch = neu;
    rs.SetAbsolutePosition(bis + 1);
    falsch.back() = rs.Bookmark();
    EXPECT_EQ(fehlerNr([&] { rs.Umordnen(von, falsch); }), 3001);
    EXPECT_EQ(fehlerNr([&] { rs.Umordnen(von, {Lesezeichen("kaputt")}); }), 3159);
    rs.Umordnen(von, neu);
    for (Recordset* r : {&rs, &klon}) {
        std::vector<long> gesehen;
        std::vector<QString> nummern;
        for (r->MoveFirst(); !r->Eof(); r->MoveNext()) {
            gesehen.push_back(lfd(*r));
            nummern.push_back(r->Wert(QStringLiteral("Belegnummer")).textWert());
        }
        EXPECT_EQ(gesehen, nachher);
        EXPECT_EQ(nummern[static_cast<size_t>(std::find(nachher.begin(), nachher.end(), a) - nachher.begin())], QStringLiteral("zz"));
        EXPECT_EQ(nummern[static_cast<size_t>(std::find(nachher.begin(), nachher.end(), c) - nachher.begin())], QStringLiteral("0"));
    }
    // A bookmark taken after finds its row, and so does one from before.
    rs.SetBookmark(lz.at(b));
    EXPECT_EQ(lfd(rs), b);
    EXPECT_EQ(rs.AbsolutePosition(), static_cast<long>(std::find(nachher.begin(), nachher.end(), b) - nachher.begin()));
    Recordset schnappschuss = db.OpenRecordset(sortiert, dbOpenSnapshot);
    EXPECT_EQ(fehlerNr([&] { schnappschuss.Umordnen(0, {}); }), 3251);
}

// Criteria run in SQL with Jet's rules: quotes, umlauts without regard to
// case, LIKE, dates; without a match NoMatch is set and the row stays.
TEST_F(DaoDynaset, FindMitJetKriterien) {
    buchungen(500);
    db.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'O''Brien Müller' WHERE LfdNr IN (120, 340)"), dbFailOnError);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr AS Nr, Buchungstext, Belegdatum FROM Journal ORDER BY LfdNr"));
    struct Fall {
        const char* was;
        std::function<void()> tun;
        long nr;  // 0: no match
    } faelle[] = {
        {"erste", [&] { rs.FindFirst(QStringLiteral("Buchungstext = 'o''brien MÜLLER'")); }, 120},
        {"naechste", [&] { rs.FindNext(QStringLiteral("Buchungstext = \"O'Brien Müller\"")); }, 340},
        {"keine weitere", [&] { rs.FindNext(QStringLiteral("Buchungstext = 'O''Brien Müller'")); }, 0},
        {"letzte", [&] { rs.FindLast(QStringLiteral("Buchungstext LIKE 'Text 4*'")); }, 499},
        {"vorige", [&] { rs.FindPrevious(QStringLiteral("Buchungstext LIKE 'Text 4?' AND Nr > 5")); }, 49},
        {"Datum", [&] { rs.FindFirst(QStringLiteral("Belegdatum = #03-15-2023# AND Nr > 10")); }, 14},
        {"Quelle", [&] { rs.FindNext(QStringLiteral("Journal.LfdNr >= 200")); }, 200},
    };
    long vorher = 0;
    for (const Fall& f : faelle) {
        f.tun();
        EXPECT_EQ(rs.NoMatch(), f.nr == 0) << f.was;
        EXPECT_EQ(static_cast<long>(rs.Wert(0).ganzWert()), f.nr ? f.nr : vorher) << f.was;
        vorher = static_cast<long>(rs.Wert(0).ganzWert());
    }
    EXPECT_EQ(fehlerNr([&] { rs.FindFirst(QStringLiteral("Gibtsnicht = 1")); }), 3061);
    EXPECT_EQ(fehlerNr([&] { rs.FindFirst(QStringLiteral("Nr = 1; DROP TABLE Journal")); }), 3075);
    EXPECT_TRUE(db.TableDefs().Enthaelt(QStringLiteral("Journal")));
}

// Changes through the query: Edit, AddNew with defaults, Delete while
// walking, and a row edited out of the condition stays in view.
TEST_F(DaoDynaset, AendernHinzufuegenLoeschen) {
    buchungen(400);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE Brutto < 300 ORDER BY LfdNr"));
    EXPECT_EQ(rs.EditMode(), dbEditNone);
    rs.Edit();
    EXPECT_EQ(rs.EditMode(), dbEditInProgress);
    rs.SetzeWert(QStringLiteral("Brutto"), Variant(vb::Currency::ausRoh(99990000)));
    rs.Update();
    EXPECT_EQ(rs.LastModified(), rs.Bookmark());
    EXPECT_TRUE(rs.Wert(QStringLiteral("Brutto")).identisch(Variant(vb::Currency::ausRoh(99990000))));
    EXPECT_EQ(fehlerNr([&] { rs.SetzeWert(QStringLiteral("Brutto"), Variant(1)); }), 3020);

    int rest = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (lfd(rs) % 2 == 0) {
            rs.Delete();
            EXPECT_EQ(fehlerNr([&] { lfd(rs); }), 3167);
        } else {
            ++rest;
        }
    }
    EXPECT_EQ(rest, 100);
    EXPECT_EQ(rs.RecordCount(), 100);
    EXPECT_EQ(sqlWert(db, "SELECT count(*) FROM Journal WHERE LfdNr % 2 = 0 AND LfdNr < 200").ganzWert(), 0);
    rs.MoveFirst();
    EXPECT_EQ(lfd(rs), 1);  // the row edited out of the condition is still there
    rs.MoveNext();
    EXPECT_EQ(lfd(rs), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 1);

    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), dbEditAdd);
    EXPECT_EQ(rs.Wert(QStringLiteral("LfdNr")).ganzWert(), 401);  // the counter shows at once
    EXPECT_EQ(fehlerNr([&] { rs.SetzeWert(QStringLiteral("LfdNr"), Variant(7)); }), 3164);
    EXPECT_EQ(fehlerNr([&] { rs.SetzeWert(QStringLiteral("Belegnummer"), Variant(QString(11, u'x'))); }), 3163);
    rs.SetzeWert(QStringLiteral("Buchungstext"), Variant("neu"));
    rs.Update();
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(lfd(rs), 401);
    EXPECT_EQ(rs.RecordCount(), 101);
    rs.Edit();
    rs.CancelUpdate();
    EXPECT_EQ(fehlerNr([&] { rs.CancelUpdate(); }), 3020);
}

// A row changed or added so that it no longer meets the query's condition
// stays in the dynaset, readable and editable, also when the condition
// stands in brackets.
TEST_F(DaoDynaset, ZeileAusserhalbDerBedingungBleibtLesbar) {
    buchungen(20);
    for (const char* bedingung : {"Brutto < 20", "(Brutto < 20)", "((Brutto < 20) AND (Belegdatum > 1))"}) {
        SCOPED_TRACE(bedingung);
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE ") + QString::fromLatin1(bedingung) +
                                            QStringLiteral(" ORDER BY LfdNr"),
                                        dbOpenDynaset, 0, dbPessimistic);
        rs.Edit();
        rs.SetzeWert(QStringLiteral("Brutto"), Variant(500));
        rs.Update();
        rs.Edit();
        EXPECT_EQ(rs.Wert(QStringLiteral("Brutto")).currencyWert().roh(), 5000000);
        rs.CancelUpdate();
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Brutto"), Variant(900));
        rs.Update();
        rs.SetBookmark(rs.LastModified());
        rs.Edit();
        EXPECT_EQ(rs.Wert(QStringLiteral("Brutto")).currencyWert().roh(), 9000000);
        rs.SetzeWert(QStringLiteral("Buchungstext"), Variant("außerhalb"));
        rs.Update();
        EXPECT_EQ(rs.Wert(QStringLiteral("Buchungstext")).textWert(), QStringLiteral("außerhalb"));
        db.Execute(QStringLiteral("UPDATE Journal SET Brutto = LfdNr * 1.5"), dbFailOnError);
    }
}

// A join: qualified names for the field names that repeat, source table and
// field for every column, none for computed ones; the many side is
// updatable, the one side's fields are not.
TEST_F(DaoDynaset, VerbundMitQuellenUndUpdatableSeite) {
    buchungen(3);
    tabelleAnlegen(db, QStringLiteral("Splittbuchungen"), QStringLiteral("LfdNr,4,0;LfdZeile,4,0;Betrag,5,0;Text,10,25"),
                   QStringLiteral("PrimaryKey,+LfdNr;+LfdZeile,-1,-1"));
    for (int j = 1; j <= 3; ++j)
        for (int z = 1; z <= 2; ++z)
            db.Execute(QStringLiteral("INSERT INTO Splittbuchungen VALUES (%1, %2, %3, 'S%1-%2')").arg(j).arg(z).arg(j * 10 + z),
                       dbFailOnError);
    Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Journal.LfdNr, Splittbuchungen.LfdNr, Buchungstext, Text, Betrag * 2 AS Doppelt "
                       "FROM Journal INNER JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr "
                       "ORDER BY Journal.LfdNr, LfdZeile"),
        dbOpenDynaset, dbSeeChanges);
    struct Feld {
        const char* name;
        int typ;
        long groesse;
        const char* tabelle;
        const char* quelle;
    } felder[] = {
        {"Journal.LfdNr", dbLong, 4, "Journal", "LfdNr"},
        {"Splittbuchungen.LfdNr", dbLong, 4, "Splittbuchungen", "LfdNr"},
        {"Buchungstext", dbText, 40, "Journal", "Buchungstext"},
        {"Text", dbText, 25, "Splittbuchungen", "Text"},
        {"Doppelt", dbCurrency, 8, "", ""},
    };
    ASSERT_EQ(rs.Fields().Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const Field f = rs.Fields(i);
        EXPECT_EQ(f.Name(), QString::fromUtf8(felder[i].name));
        EXPECT_EQ(f.Type(), felder[i].typ) << felder[i].name;
        EXPECT_EQ(f.Size(), felder[i].groesse) << felder[i].name;
        EXPECT_EQ(f.SourceTable(), QString::fromUtf8(felder[i].tabelle)) << felder[i].name;
        EXPECT_EQ(f.SourceField(), QString::fromUtf8(felder[i].quelle)) << felder[i].name;
    }
    EXPECT_EQ(rs.RecordCount(), 6);
    EXPECT_TRUE(rs.Updatable());
    rs.Move(3);
    EXPECT_EQ(rs.Wert(QStringLiteral("Text")).textWert(), QStringLiteral("S2-2"));
    EXPECT_TRUE(rs.Wert(QStringLiteral("Doppelt")).identisch(Variant(vb::Currency::ausRoh(440000))));
    rs.Edit();
    EXPECT_EQ(fehlerNr([&] { rs.SetzeWert(QStringLiteral("Buchungstext"), Variant("x")); }), 3164);
    EXPECT_EQ(fehlerNr([&] { rs.SetzeWert(QStringLiteral("Doppelt"), Variant(1)); }), 3164);
    rs.SetzeWert(QStringLiteral("Text"), Variant("geteilt"));
    rs.Update();
    EXPECT_EQ(sqlWert(db, "SELECT Text FROM Splittbuchungen WHERE LfdNr = 2 AND LfdZeile = 2").textWert(), QStringLiteral("geteilt"));
    rs.FindFirst(QStringLiteral("Splittbuchungen.LfdNr = 3 AND Text LIKE '*-1'"));
    EXPECT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.AbsolutePosition(), 4);

    // Many to many, or rows grouped: nothing is updatable.
    Recordset gruppen = db.OpenRecordset(QStringLiteral("SELECT LfdNr, Sum(Betrag) AS S FROM Splittbuchungen GROUP BY LfdNr"));
    EXPECT_FALSE(gruppen.Updatable());
    EXPECT_EQ(fehlerNr([&] { gruppen.Edit(); }), 3027);
    Recordset nurLesen = db.OpenRecordset(QStringLiteral("SELECT * FROM Journal"), dbOpenDynaset, dbReadOnly);
    EXPECT_FALSE(nurLesen.Updatable());
    EXPECT_EQ(fehlerNr([&] { nurLesen.AddNew(); }), 3027);
}

// Filter and Sort shape the next OpenRecordset; Requery takes in the rows
// others added.
TEST_F(DaoDynaset, FilterSortUndRequery) {
    buchungen(50);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr AS Nr, Buchungstext, Brutto FROM Journal"), dbOpenDynaset);
    rs.SetFilter(QStringLiteral("Nr > 40 AND Buchungstext LIKE 'Text*'"));
    rs.SetSort(QStringLiteral("Brutto DESC"));
    Recordset gefiltert = rs.OpenRecordset();
    EXPECT_EQ(gefiltert.Type(), dbOpenDynaset);
    gefiltert.MoveLast();
    EXPECT_EQ(gefiltert.RecordCount(), 10);
    gefiltert.MoveFirst();
    EXPECT_EQ(gefiltert.Wert(0).ganzWert(), 50);
    gefiltert.Edit();  // still updatable
    gefiltert.SetzeWert(QStringLiteral("Buchungstext"), Variant("gefiltert"));
    gefiltert.Update();
    Recordset kopie = rs.OpenRecordset(dbOpenSnapshot);
    EXPECT_EQ(kopie.Type(), dbOpenSnapshot);
    EXPECT_EQ(kopie.RecordCount(), 9);  // the edited row no longer meets the filter
    EXPECT_EQ(kopie.Wert(0).ganzWert(), 49);

    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    dort.Execute(QStringLiteral("INSERT INTO Journal (Buchungstext, Brutto) VALUES ('Text dort', 1000)"), dbFailOnError);
    gefiltert.MoveLast();
    EXPECT_EQ(gefiltert.RecordCount(), 10);
    gefiltert.Requery();
    gefiltert.MoveLast();
    EXPECT_EQ(gefiltert.RecordCount(), 10);
    gefiltert.MoveFirst();
    EXPECT_EQ(gefiltert.Wert(QStringLiteral("Buchungstext")).textWert(), QStringLiteral("Text dort"));
    EXPECT_EQ(fehlerNr([&] { rs.SetFilter(QStringLiteral("Nr = ")); rs.OpenRecordset(); }), 3075);
    ws.Close();
}

// A table name opened as a dynaset is one: Find instead of Seek. Its clone
// and a table recordset's clone share the bookmarks of their kind.
TEST_F(DaoDynaset, TabellennameAlsDynasetUndKlonDerTabelle) {
    buchungen(20);
    Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dbOpenDynaset);
    EXPECT_EQ(rs.Type(), dbOpenDynaset);
    EXPECT_EQ(fehlerNr([&] { rs.Seek(QStringLiteral("="), 3); }), 3251);
    rs.FindFirst(QStringLiteral("Belegnummer = '7'"));
    EXPECT_EQ(lfd(rs), 7);

    Recordset tabelle = db.OpenRecordset(QStringLiteral("Journal"), dbOpenTable);
    tabelle.Index(QStringLiteral("Datum"));
    tabelle.Seek(QStringLiteral("="), Variant::Datum(45003), Variant("10"));
    ASSERT_FALSE(tabelle.NoMatch());
    Recordset klon = tabelle.Clone();
    EXPECT_EQ(klon.Index(), QStringLiteral("Datum"));
    EXPECT_EQ(lfd(klon), 10);
    klon.MoveNext();  // index order: the same date, the next voucher number as text
    EXPECT_EQ(lfd(klon), 17);
    tabelle.SetBookmark(klon.Bookmark());
    EXPECT_EQ(lfd(tabelle), 17);
    EXPECT_EQ(fehlerNr([&] { tabelle.FindFirst(QStringLiteral("LfdNr = 1")); }), 3251);
}

// An outer join: rows without a partner show Null for its fields and
// cannot be edited on the missing side.
TEST_F(DaoDynaset, AeussererVerbund) {
    buchungen(4);
    tabelleAnlegen(db, QStringLiteral("Splittbuchungen"), QStringLiteral("LfdNr,4,0;LfdZeile,4,0;Text,10,25"),
                   QStringLiteral("PrimaryKey,+LfdNr;+LfdZeile,-1,-1"));
    for (const char* werte : {"2, 1, 'a'", "2, 2, 'b'", "4, 1, 'c'"})
        db.Execute(QStringLiteral("INSERT INTO Splittbuchungen VALUES (%1)").arg(QLatin1String(werte)), dbFailOnError);
    Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Journal.LfdNr, LfdZeile, Text FROM Journal LEFT JOIN Splittbuchungen "
                       "ON Journal.LfdNr = Splittbuchungen.LfdNr ORDER BY Journal.LfdNr, LfdZeile"));
    QStringList zeilen;
    for (; !rs.Eof(); rs.MoveNext())
        zeilen << QStringLiteral("%1:%2").arg(rs.Wert(0).ganzWert()).arg(rs.Wert(2).istNull() ? QStringLiteral("-") : rs.Wert(2).textWert());
    EXPECT_EQ(zeilen.join(u' '), QStringLiteral("1:- 2:a 2:b 3:- 4:c"));
    rs.MoveFirst();
    EXPECT_EQ(fehlerNr([&] { rs.Edit(); }), 3027);
    rs.MoveNext();
    rs.Edit();
    rs.SetzeWert(QStringLiteral("Text"), Variant("A"));
    rs.Update();
    EXPECT_EQ(rs.Wert(QStringLiteral("Text")).textWert(), QStringLiteral("A"));
}

// A row the condition cannot evaluate stops MoveLast's read of every key;
// the keys read before it stay whole rows of the key set, so that once the
// row is mended the read goes on with every row once, in order.
TEST_F(DaoDynaset, FehlerMittenImLesenLaesstGanzeZeilen) {
    vieleBuchungen(3000);
    db.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'Text x' WHERE LfdNr = 2000"), dbFailOnError);
    Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Journal WHERE CLng(Mid(Buchungstext, 6)) > 0 ORDER BY LfdNr"), dbOpenDynaset);
    EXPECT_NE(fehlerNr([&] { rs.MoveLast(); }), 0);
    db.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'Text 2000' WHERE LfdNr = 2000"), dbFailOnError);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3000);
    long erwartet = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ASSERT_EQ(lfd(rs), ++erwartet);
    EXPECT_EQ(erwartet, 3000);
}

// TOP: the condition decides which rows are the first ones; a row edited
// out of the condition stays in view.
TEST_F(DaoDynaset, TopMitBedingung) {
    buchungen(100);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT TOP 5 LfdNr, Brutto FROM Journal WHERE Brutto > 30 ORDER BY LfdNr DESC"));
    std::vector<long> nr;
    for (; !rs.Eof(); rs.MoveNext()) nr.push_back(lfd(rs));
    EXPECT_EQ(nr, (std::vector<long>{100, 99, 98, 97, 96}));
    rs.MovePrevious();
    rs.Edit();
    rs.SetzeWert(QStringLiteral("Brutto"), Variant(1));
    rs.Update();
    EXPECT_EQ(rs.Wert(QStringLiteral("Brutto")).currencyWert().roh(), 10000);
}

// Another station's change shows once the engine's read cache is refreshed,
// and Edit always starts from the row as it is now.
TEST_F(DaoDynaset, AenderungenAndererStationenWerdenSichtbar) {
    buchungen(10);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr, Buchungstext FROM Journal ORDER BY LfdNr"), dbOpenDynaset,
                                    dbSeeChanges, dbOptimistic);
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("Text 1"));
    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    dort.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'dort ' & LfdNr WHERE LfdNr <= 2"), dbFailOnError);
    DBEngine::Idle(dbRefreshCache);
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("dort 1"));
    dort.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'wieder dort' WHERE LfdNr = 2"), dbFailOnError);
    rs.MoveNext();
    rs.Edit();
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("wieder dort"));
    rs.SetzeWert(QStringLiteral("Buchungstext"), Variant("hier"));
    rs.Update();  // nobody changed it since Edit
    EXPECT_EQ(sqlWert(dort, "SELECT Buchungstext FROM Journal WHERE LfdNr = 2").textWert(), QStringLiteral("hier"));
    ws.Close();
}

// Without a refresh, another station's change shows at the latest when a
// row is reached after the rows were read a while ago (two seconds).
TEST_F(DaoDynaset, FremdeAenderungNachDerFristAnDerNaechstenZeile) {
    buchungen(10);
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr, Buchungstext FROM Journal ORDER BY LfdNr"), dbOpenDynaset);
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("Text 1"));
    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    dort.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'dort' WHERE LfdNr IN (1, 2, 3)"), dbFailOnError);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    rs.MoveNext();
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("dort"));
    rs.MovePrevious();
    EXPECT_EQ(rs.Wert(1).textWert(), QStringLiteral("dort"));
    ws.Close();
}

namespace {
const char* sortiertFolge = "SELECT LfdNr FROM Journal ORDER BY Belegdatum, Belegnummer COLLATE JETTEXT, LfdNr";
}  // namespace

// MoveLast of a long query reaches the end without reading the rows between
// (when switched on; else it reads them all): the count is exact at once,
// and every way of going back into the middle finds the rows of the query's
// order there.
TEST_F(DaoDynaset, EndeZuerstDannDieMitte) {
    vieleBuchungen(6000);
    const std::vector<long> soll = folge(sortiertFolge);
    for (bool endeZuerst : {true, false}) {
    SCOPED_TRACE(endeZuerst ? "Ende zuerst" : "alle Schlüssel");
    struct Fall {
        const char* name;
        std::function<void(Recordset&)> tun;
        long position;  // where the cursor stands after it
    } faelle[] = {
        {"AbsolutePosition", [](Recordset& rs) { rs.SetAbsolutePosition(2500); }, 2500},
        {"PercentPosition", [](Recordset& rs) { rs.SetPercentPosition(50); }, 3000},
        {"Move", [](Recordset& rs) { rs.Move(-4000); }, 1999},
        {"MovePrevious bis zur Mitte", [](Recordset& rs) { for (int i = 0; i < 3000; ++i) rs.MovePrevious(); }, 2999},
        {"FindFirst", [](Recordset& rs) { rs.FindFirst(QStringLiteral("LfdNr = 3333")); }, -3333},
        {"FindLast", [](Recordset& rs) { rs.FindLast(QStringLiteral("LfdNr < 5")); }, -4},
        {"FindPrevious", [](Recordset& rs) { rs.FindPrevious(QStringLiteral("Buchungstext = 'Text 77'")); }, -77},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset);
        EndeZuerstLesen(rs, endeZuerst);
        rs.MoveLast();
        EXPECT_EQ(rs.RecordCount(), 6000);
        EXPECT_EQ(lfd(rs), soll.back());
        EXPECT_EQ(rs.AbsolutePosition(), 5999);
        const Lesezeichen ende = rs.Bookmark();
        f.tun(rs);
        ASSERT_FALSE(rs.NoMatch());
        const long p = f.position >= 0 ? f.position
                                       : static_cast<long>(std::find(soll.begin(), soll.end(), -f.position) - soll.begin());
        EXPECT_EQ(rs.AbsolutePosition(), p);
        EXPECT_EQ(lfd(rs), soll[static_cast<size_t>(p)]);
        rs.SetBookmark(ende);
        EXPECT_EQ(lfd(rs), soll.back());
    }

    // Owner and clone see one key set: every row once, in order, both ways.
    Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset);
    EndeZuerstLesen(rs, endeZuerst);
    Recordset klon = rs.Clone();
    klon.MoveLast();
    std::vector<long> rueckwaerts;
    for (; !klon.Bof(); klon.MovePrevious()) rueckwaerts.push_back(lfd(klon));
    EXPECT_EQ(std::vector<long>(rueckwaerts.rbegin(), rueckwaerts.rend()), soll);
    std::vector<long> vorwaerts;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) vorwaerts.push_back(lfd(rs));
    EXPECT_EQ(vorwaerts, soll);

    // A table alias, a descending term and a subquery with FROM and ORDER BY
    // of its own in the condition.
    {
        Recordset a = db.OpenRecordset(
            QStringLiteral("SELECT j.LfdNr, j.Belegdatum FROM Journal AS j WHERE j.LfdNr IN (SELECT TOP 5000 LfdNr FROM "
                           "Journal ORDER BY LfdNr) ORDER BY j.Belegdatum DESC, j.LfdNr"),
            dbOpenDynaset);
        EndeZuerstLesen(a, endeZuerst);
        const std::vector<long> sollA =
            folge("SELECT LfdNr FROM Journal WHERE LfdNr <= 5000 ORDER BY Belegdatum DESC, LfdNr");
        a.MoveLast();
        EXPECT_EQ(a.RecordCount(), 5000);
        EXPECT_EQ(lfd(a), sollA.back());
        a.SetAbsolutePosition(2000);
        EXPECT_EQ(lfd(a), sollA[2000]);
    }

    // A filtered or sorted recordset of it counts its own rows.
    rs.SetFilter(QStringLiteral("LfdNr > 5000"));
    rs.SetSort(QStringLiteral("LfdNr DESC"));
    Recordset gefiltert = rs.OpenRecordset();
    EndeZuerstLesen(gefiltert, endeZuerst);
    gefiltert.MoveLast();
    EXPECT_EQ(gefiltert.RecordCount(), 1000);
    EXPECT_EQ(lfd(gefiltert), 5001);
    }
}

// Without the switch MoveLast takes the whole key set, so a row another
// station adds afterwards is not among the rows walked; with it the middle
// is read later and the new row comes at the end.
TEST_F(DaoDynaset, MoveLastLiestAlleSchluesselOhneSchalter) {
    vieleBuchungen(6000);
    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    for (bool endeZuerst : {false, true}) {
        SCOPED_TRACE(endeZuerst);
        Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset);
        EndeZuerstLesen(rs, endeZuerst);
        rs.MoveLast();
        EXPECT_EQ(rs.RecordCount(), 6000);
        dort.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer) VALUES (9000, 45003, 'neu')"),
                     dbFailOnError);
        long zeilen = 0;
        bool neu = false;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++zeilen) neu = neu || lfd(rs) == 9000;
        EXPECT_EQ(neu, endeZuerst);
        EXPECT_EQ(zeilen, endeZuerst ? 6001 : 6000);
        dort.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr = 9000"), dbFailOnError);
    }
    ws.Close();
}

// Changes between MoveLast and the first visit of the middle: by another
// station (rows gone, rows new), here (a row added, one deleted at the end)
// and one before MoveLast among the rows already read. No row shows twice,
// none still there is lost, the rows known keep their order.
TEST_F(DaoDynaset, AenderungenZwischenEndeUndMitte) {
    vieleBuchungen(6000);
    Workspace ws = DBEngine::CreateWorkspace();
    Database dort = ws.OpenDatabase(db.Name());
    for (bool vorher : {false, true}) {
        SCOPED_TRACE(vorher ? "vor MoveLast unter den gelesenen Zeilen" : "nach MoveLast");
        Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset);
        EndeZuerstLesen(rs, true);
        const std::vector<long> davor = folge(sortiertFolge);
        if (vorher) dort.Execute(QStringLiteral("INSERT INTO Journal (Belegdatum, Belegnummer) VALUES (40000, 'A')"), dbFailOnError);
        rs.MoveLast();
        const long anzahl = rs.RecordCount();
        EXPECT_EQ(anzahl, vorher ? 6001 : 6000);
        const long letzte = lfd(rs);
        rs.Delete();
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Belegdatum"), Variant::Datum(45003));
        rs.Update();
        dort.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr IN (3000, 3001, 3002)"), dbFailOnError);
        for (const char* nr : {"3000a", "3000b"})
            dort.Execute(QStringLiteral("INSERT INTO Journal (Belegdatum, Belegnummer) VALUES (45003, '%1')").arg(QLatin1String(nr)),
                         dbFailOnError);
        std::vector<long> gesehen;
        long geloescht = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            long nr = 0;
            if (fehlerNr([&] { nr = lfd(rs); }) == 3167) ++geloescht;
            else gesehen.push_back(nr);
        }
        EXPECT_EQ(QSet<long>(gesehen.begin(), gesehen.end()).size(), static_cast<qsizetype>(gesehen.size()));
        const QSet<long> menge(gesehen.begin(), gesehen.end());
        for (long nr : folge(sortiertFolge))
            if (nr <= 6000) EXPECT_TRUE(menge.contains(nr)) << nr;
        EXPECT_FALSE(menge.contains(letzte));
        for (long nr : {3000L, 3001L, 3002L}) EXPECT_FALSE(menge.contains(nr));
        // The rows that were there before keep the order they had.
        std::vector<long> alte;
        for (long nr : gesehen)
            if (std::find(davor.begin(), davor.end(), nr) != davor.end()) alte.push_back(nr);
        std::vector<long> sollAlt;
        for (long nr : davor)
            if (menge.contains(nr)) sollAlt.push_back(nr);
        EXPECT_EQ(alte, sollAlt);
        // Rows deleted elsewhere after they were read count as rows, as in Jet.
        EXPECT_EQ(rs.RecordCount(), static_cast<long>(gesehen.size()) + geloescht);
        db.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr > 6000"), dbFailOnError);
        for (int nr : {3000, 3001, 3002})
            dort.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer) VALUES (%1, %2, '%1')")
                             .arg(nr).arg(45000 + nr % 7),
                         dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer) VALUES (%1, %2, '%1')")
                       .arg(letzte).arg(45000 + letzte % 7),
                   dbFailOnError);
    }
    ws.Close();
}

// Inside a transaction the end is read in it and leaves it open: the rows
// written in it count, and a rollback still takes them back.
TEST_F(DaoDynaset, EndeInnerhalbEinerTransaktion) {
    vieleBuchungen(6000);
    Workspace ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (const char* nr : {"zz1", "zz2"})
        db.Execute(QStringLiteral("INSERT INTO Journal (Belegdatum, Belegnummer) VALUES (45006, '%1')").arg(QLatin1String(nr)),
                   dbFailOnError);
    {
        Recordset rs = db.OpenRecordset(sortiert, dbOpenDynaset);
        EndeZuerstLesen(rs, true);
        rs.MoveLast();
        EXPECT_EQ(rs.RecordCount(), 6002);
        EXPECT_EQ(rs.Wert(QStringLiteral("Belegnummer")).textWert(), QStringLiteral("zz2"));
        rs.SetAbsolutePosition(3000);
        EXPECT_EQ(lfd(rs), folge(sortiertFolge)[3000]);
    }
    ws.Rollback();
    Recordset danach = db.OpenRecordset(sortiert, dbOpenDynaset);
    danach.MoveLast();
    EXPECT_EQ(danach.RecordCount(), 6000);
}
