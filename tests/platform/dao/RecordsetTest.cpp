/*
 * Drives one recordset over a small two-column table and checks where the current record ends up
 * after adding, editing, deleting and moving, and which error number comes back when there is no
 * usable row. The fixture builds the table and leaves it open in key order, so every test starts
 * with no rows and fills it through the helper. Later tests open further recordsets on the same
 * database, to see changes cross over, a snapshot stay fixed, and a whole-row read agree with
 * field-by-field reads.
 */
#include "DaoTestHilfe.h"
#include "platform/vb/Konvertierung.h"

using namespace daotest;

namespace {

class DaoRecordset : public DaoTest {
protected:
    void SetUp() override {
        db = neu();
        tabelleAnlegen(db, QStringLiteral("Aktionsprotokoll"), QStringLiteral("LfdNr,4,0,16;Aktion,10,50,2"),
                       QStringLiteral("PrimaryKey,+LfdNr,-1,-1"));
        rs = db.OpenRecordset(QStringLiteral("Aktionsprotokoll"), dbOpenTable);
        // The index gives the moves their order, ascending by LfdNr, and is what Seek searches
        // later on.
        rs.Index(QStringLiteral("PrimaryKey"));
    }
    // Appends one row and returns its number. The number is read between AddNew and Update, while
    // Value shows the new row's buffer; after Update the fields show the previously current record
    // again.
    long hinzu(const char* aktion) {
        rs.AddNew();
        long nr = static_cast<long>(rs.Fields(QStringLiteral("LfdNr")).Value().ganzWert());
        rs.Fields(QStringLiteral("aktion")).SetValue(Variant(aktion));
        rs.Update();
        return nr;
    }
    // Reads the current row, or the pending buffer during an edit. On a row that was just deleted
    // it raises 3167, which the delete loop relies on.
    QString aktion() { return rs.Fields(1).Value().textWert(); }
    Database db;
    Recordset rs;
};

}  // namespace

TEST_F(DaoRecordset, LeerUndZaehler) {
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(fehlerNr([&] { rs.MoveFirst(); }), 3021);
    // The counter value is visible at AddNew and is the one the row gets.
    EXPECT_EQ(hinzu("eins"), 1);
    EXPECT_EQ(hinzu("zwei"), 2);
    EXPECT_EQ(hinzu("drei"), 3);
    // Deleting the highest number is the telling case: a counter built from the largest remaining
    // value would hand out 3 again, not 4.
    rs.MoveLast();
    rs.Delete();
    EXPECT_EQ(hinzu("vier"), 4);  // numbers are not reused
    EXPECT_EQ(rs.RecordCount(), 3);
}

TEST_F(DaoRecordset, AddNewLaesstPositionUndLastModifiedZeigtNeuenSatz) {
    hinzu("eins");
    hinzu("zwei");
    rs.MoveFirst();
    hinzu("drei");
    EXPECT_EQ(aktion(), QStringLiteral("eins"));  // the record current before AddNew stays current
    // AddNew did not move the recordset, so the bookmark is the way to the new row.
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(aktion(), QStringLiteral("drei"));
    EXPECT_EQ(rs.Fields(QStringLiteral("LfdNr")).Value().ganzWert(), 3);
    rs.MovePrevious();
    EXPECT_EQ(aktion(), QStringLiteral("zwei"));
    // Edit keeps the record current; LastModified points at it.
    Lesezeichen zwei = rs.Bookmark();
    rs.Edit();
    EXPECT_EQ(rs.EditMode(), dbEditInProgress);
    rs.Fields(QStringLiteral("Aktion")).SetValue(Variant("zwei neu"));
    EXPECT_EQ(aktion(), QStringLiteral("zwei neu"));  // the buffer is what Value shows
    rs.Update();
    EXPECT_EQ(rs.EditMode(), dbEditNone);
    EXPECT_EQ(rs.LastModified(), zwei);
    rs.MoveNext();
    EXPECT_EQ(aktion(), QStringLiteral("drei"));
    // Moving away drops a pending edit.
    rs.Edit();
    rs.Fields(QStringLiteral("Aktion")).SetValue(Variant("verworfen"));
    // Going back and forth returns to row 3, so the text read there comes from the table and not
    // from the dropped buffer.
    rs.MovePrevious();
    rs.MoveNext();
    EXPECT_EQ(aktion(), QStringLiteral("drei"));
}

TEST_F(DaoRecordset, LoeschenBeimDurchlaufen) {
    // Odd i gives "ungerade", even i "gerade": 100 rows of each, alternating, so every delete has
    // a surviving row just before it.
    for (int i = 1; i <= 200; ++i) hinzu(i % 2 ? "ungerade" : "gerade");
    int rest = 0;
    // The loop moves on from a deleted row without a special case. If MoveNext skipped a row after
    // a delete, rest would fall short of 100.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (aktion() == QLatin1String("gerade")) {
            rs.Delete();
            EXPECT_EQ(fehlerNr([&] { aktion(); }), 3167);
        } else {
            ++rest;
        }
    }
    EXPECT_EQ(rest, 100);
    EXPECT_EQ(rs.RecordCount(), 100);
    int rueckwaerts = 0;
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) {
        EXPECT_EQ(aktion(), QStringLiteral("ungerade"));
        ++rueckwaerts;
    }
    EXPECT_EQ(rueckwaerts, 100);
}

// Two recordsets on one table: a change through one shows in the other.
TEST_F(DaoRecordset, AenderungSichtbarInZweitemRecordset) {
    for (int i = 1; i <= 100; ++i) hinzu("alt");
    Recordset zweiter = db.OpenRecordset(QStringLiteral("Aktionsprotokoll"));
    zweiter.Index(QStringLiteral("PrimaryKey"));
    zweiter.MoveFirst();
    // The second recordset now stands on LfdNr 2, the row deleted below, with row 3 next in line.
    zweiter.MoveNext();  // the batch of the first rows is fetched
    rs.Seek(QStringLiteral("="), 3);
    rs.Edit();
    rs.Fields(QStringLiteral("Aktion")).SetValue(Variant("neu"));
    rs.Update();
    rs.Seek(QStringLiteral("="), 2);
    rs.Delete();
    EXPECT_EQ(fehlerNr([&] { zweiter.Fields(QStringLiteral("Aktion")).Value(); }), 3167);
    // Leaving the deleted row works and lands on 3, with the text written after the earlier fetch.
    zweiter.MoveNext();
    EXPECT_EQ(zweiter.Fields(QStringLiteral("LfdNr")).Value().ganzWert(), 3);
    EXPECT_EQ(zweiter.Fields(QStringLiteral("Aktion")).Value().textWert(), QStringLiteral("neu"));
}

TEST_F(DaoRecordset, AbfrageAlsSchnappschuss) {
    tabelleAnlegen(db, QStringLiteral("Journal"), QStringLiteral("LfdNr,4,0;Brutto,5,0;Belegdatum,8,0"));
    Recordset j = db.OpenRecordset(QStringLiteral("Journal"), dbOpenTable);
    for (int i = 1; i <= 3; ++i) {
        j.AddNew();
        j.Fields(QStringLiteral("LfdNr")).SetValue(Variant(i));
        j.Fields(QStringLiteral("Brutto")).SetValue(Variant(vb::Currency::ausRoh(i * 10001)));
        j.Fields(QStringLiteral("Belegdatum")).SetValue(Variant::Datum(45000 + i));
        j.Update();
    }
    // This local rs hides the fixture's member for the rest of the test. Descending order puts
    // LfdNr 3 first, so the values checked are raw 30003, date 45003 and 3 * 2 = 6.
    Recordset rs = db.OpenRecordset(QStringLiteral("SELECT LfdNr AS Nr, Brutto, Belegdatum, LfdNr * 2 AS Doppelt "
                                                   "FROM Journal WHERE LfdNr >= 2 ORDER BY LfdNr DESC"),
                                    dbOpenSnapshot);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_FALSE(rs.Updatable());
    EXPECT_EQ(rs.Fields(QStringLiteral("nr")).SourceField(), QStringLiteral("LfdNr"));
    EXPECT_EQ(rs.Fields(QStringLiteral("Brutto")).SourceTable(), QStringLiteral("Journal"));
    EXPECT_EQ(rs.Fields(QStringLiteral("Brutto")).Type(), dbCurrency);
    EXPECT_EQ(rs.Fields(QStringLiteral("Doppelt")).SourceTable(), QString());
    EXPECT_TRUE(rs.Fields(QStringLiteral("Brutto")).Value().identisch(Variant(vb::Currency::ausRoh(30003))));
    EXPECT_TRUE(rs.Fields(QStringLiteral("Belegdatum")).Value().identisch(Variant::Datum(45003)));
    EXPECT_EQ(rs.Fields(QStringLiteral("Doppelt")).Value().ganzWert(), 6);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).Value().ganzWert(), 2);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // The recordset is also past its last row here, yet the read-only error 3027 comes rather than
    // 3021 for a missing record.
    EXPECT_EQ(fehlerNr([&] { rs.Edit(); }), 3027);
    // The snapshot holds no lock: a write right after it goes through.
    db.Execute(QStringLiteral("DELETE FROM Journal WHERE LfdNr = 3"), dbFailOnError);
    EXPECT_EQ(db.RecordsAffected(), 1);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(0).Value().ganzWert(), 3);  // a fixed copy
}

// All values at once are what the fields give one by one: on a row, in an
// edit (the pending value), on each kind of recordset; no row is 3021.
TEST_F(DaoRecordset, WerteWieDieFelderEinzeln) {
    hinzu("eins");
    hinzu("zwei");
    auto einzeln = [](const Recordset& r) {
        std::vector<Variant> w;
        for (int i = 0; i < r.Fields().Count(); ++i) w.push_back(r.Fields(i).Value());
        return w;
    };
    auto gleich = [](const std::vector<Variant>& a, const std::vector<Variant>& b) {
        if (a.size() != b.size()) return false;
        // Null is compared first because CStr cannot convert it. The rest is compared as text, so
        // a difference in type alone goes unnoticed.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].istNull() != b[i].istNull() || (!a[i].istNull() && vb::CStr(a[i]) != vb::CStr(b[i]))) return false;
        return true;
    };
    for (int typ : {dbOpenTable, dbOpenDynaset, dbOpenSnapshot}) {
        SCOPED_TRACE(typ);
        Recordset r = db.OpenRecordset(QStringLiteral("Aktionsprotokoll"), typ);
        r.MoveLast();
        ASSERT_EQ(r.Werte().size(), 2u);
        EXPECT_TRUE(gleich(r.Werte(), einzeln(r)));
        EXPECT_EQ(r.Werte()[1].textWert(), QStringLiteral("zwei"));
        // A snapshot cannot be edited, so the pending-value check covers only the other two kinds.
        if (typ != dbOpenSnapshot) {
            r.Edit();
            r.Fields(1).SetValue(Variant("zwei neu"));
            EXPECT_EQ(r.Werte()[1].textWert(), QStringLiteral("zwei neu"));
            EXPECT_TRUE(gleich(r.Werte(), einzeln(r)));
            r.CancelUpdate();
        }
        r.MoveNext();
        EXPECT_EQ(fehlerNr([&] { r.Werte(); }), 3021);
    }
}
