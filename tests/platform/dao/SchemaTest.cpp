/*
 * Creates tables through the DAO layer, changes their fields and indexes, and checks what a newly
 * opened database reports about them. Where the stored design matters, one handle writes it and is
 * closed or goes out of scope, and oeffnen() then brings the same file back. Other parts cover
 * default values in a pending row, index rules that refuse a Null, and the time stamp of a design
 * change. Two tests also reach below the layer with SQL on its catalogue tables, to imitate files
 * that hold less information.
 */
#include "DaoTestHilfe.h"

#include <QDate>
#include <sqlite3.h>

#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

using namespace daotest;

namespace {

// Expected description of one field. In these tables attribute is 33 for fixed-size types, 34 for
// text and memo, and dbAutoIncrField | dbFixedField for the counter; leer is the expected
// AllowZeroLength.
struct FeldErwartung {
    const char* name;
    int typ;
    long groesse;
    long attribute;
    bool leer;
};

// Compares by position, so the order of erwartet matters as much as its content. The count is a
// fatal assertion because the loop indexes td by it; a mismatch leaves this helper only, and the
// calling test goes on.
void felderPruefen(const TableDef& td, const std::vector<FeldErwartung>& erwartet) {
    ASSERT_EQ(td.Fields().Count(), static_cast<int>(erwartet.size()));
    for (size_t i = 0; i < erwartet.size(); ++i) {
        Field f = td.Fields(static_cast<int>(i));
        SCOPED_TRACE(erwartet[i].name);
        EXPECT_EQ(f.Name(), QString::fromUtf8(erwartet[i].name));
        EXPECT_EQ(f.Type(), erwartet[i].typ);
        EXPECT_EQ(f.Size(), erwartet[i].groesse);
        EXPECT_EQ(f.Attributes(), erwartet[i].attribute);
        EXPECT_EQ(f.AllowZeroLength(), erwartet[i].leer);
        EXPECT_EQ(f.OrdinalPosition(), static_cast<int>(i));
    }
}

}  // namespace

TEST_F(DaoTest, SchemaBleibtNachWiederoeffnen) {
    {
        Database db = neu();
        // Field specs read name, type, size and an optional attribute, split by semicolons. Index
        // specs read name, signed key fields, then the unique and the primary flag, with a slash
        // between indexes: Belegdatum ends in -1,0 and is expected further down to be unique but
        // not primary.
        tabelleAnlegen(db, QStringLiteral("Journal"),
                       QStringLiteral("Belegdatum,8,0;Belegnummer,10,5;LfdNr,4,0;Brutto,5,0;Währungseinheit,6,0;"
                                      "Buchungstext,10,50;EA,1,0;Erfassungsdatum,8,0"),
                       QStringLiteral("PrimaryKey,+LfdNr,-1,-1/Belegdatum,+Belegdatum;+Belegnummer;+LfdNr,-1,0"));
        tabelleAnlegen(db, QStringLiteral("Filtervorlagen"), QStringLiteral("Nummer,4,0,16;Suchname,10,50,2;SQLBefehl,12,0"),
                       QStringLiteral("PrimaryKey,+Nummer,-1,-1"));
        TableDef j = db.TableDefs(QStringLiteral("journal"));
        // The default is kept as expression text: after reopening, DefaultValue is still Date()
        // and not a day.
        j.Fields(QStringLiteral("Erfassungsdatum")).SetDefaultValue(QStringLiteral("Date()"));
        j.Fields(QStringLiteral("EA")).SetRequired(true);
        // Only Belegnummer is switched off; Buchungstext must come back with true, so a setting
        // that spread to other text fields would show.
        j.Fields(QStringLiteral("Belegnummer")).SetAllowZeroLength(false);
    }
    {
        Database db = oeffnen();
        ASSERT_EQ(db.TableDefs().Count(), 2);  // the catalogue is not listed
        EXPECT_EQ(db.TableDefs()(0).Name(), QStringLiteral("Filtervorlagen"));
        TableDef j = db.TableDefs(QStringLiteral("JOURNAL"));
        EXPECT_EQ(j.Name(), QStringLiteral("Journal"));
        // Sizes of fixed types come from the type: Brutto was specified with 0 and reports 8,
        // while the text field Belegnummer keeps its 5.
        felderPruefen(j, {{"Belegdatum", dbDate, 8, 33, false},
                          {"Belegnummer", dbText, 5, 34, false},
                          {"LfdNr", dbLong, 4, 33, false},
                          {"Brutto", dbCurrency, 8, 33, false},
                          {"Währungseinheit", dbSingle, 4, 33, false},
                          {"Buchungstext", dbText, 50, 34, true},
                          {"EA", dbBoolean, 1, 33, false},
                          {"Erfassungsdatum", dbDate, 8, 33, false}});
        EXPECT_TRUE(j.Fields(QStringLiteral("ea")).Required());
        EXPECT_EQ(j.Fields(QStringLiteral("Erfassungsdatum")).DefaultValue(), QStringLiteral("Date()"));
        felderPruefen(db.TableDefs(QStringLiteral("Filtervorlagen")),
                      {{"Nummer", dbLong, 4, dbAutoIncrField | dbFixedField, false},
                       {"Suchname", dbText, 50, 34, true},
                       {"SQLBefehl", dbMemo, 0, 34, true}});
        // Index names repeat across tables.
        Index pk = j.Indexes(QStringLiteral("primarykey"));
        EXPECT_EQ(pk.FeldText(), QStringLiteral("+LfdNr"));
        EXPECT_TRUE(pk.Primary());
        EXPECT_TRUE(pk.Unique());
        Index bd = j.Indexes(QStringLiteral("Belegdatum"));
        EXPECT_EQ(bd.FeldText(), QStringLiteral("+Belegdatum;+Belegnummer;+LfdNr"));
        EXPECT_TRUE(bd.Unique());
        EXPECT_FALSE(bd.Primary());
        EXPECT_EQ(bd.Fields()(QStringLiteral("lfdnr")).Name(), QStringLiteral("LfdNr"));
        // Brutto is a field of the table but not of this index, so the index's own collection
        // reports 3265, item not found.
        EXPECT_EQ(fehlerNr([&] { bd.Fields()(QStringLiteral("Brutto")); }), 3265);
        EXPECT_TRUE(db.TableDefs(QStringLiteral("Filtervorlagen")).Indexes(QStringLiteral("PrimaryKey")).Primary());

        // Changes on the existing table.
        j.Fields().Append(j.CreateField(QStringLiteral("Neubuchung"), dbBoolean));
        Field art = j.CreateField(QStringLiteral("Buchungsart"), dbText, 2);
        j.Fields().Append(art);
        art.SetAllowZeroLength(true);  // on the appended field, as the upgrade does it
        // A rename keeps the place: Betrag stays at position 3. Deleting EA at position 6 then
        // moves Erfassungsdatum from 7 to 6, and the two appended fields end at 7 and 8.
        j.Fields(QStringLiteral("Brutto")).SetName(QStringLiteral("Betrag"));
        j.Fields().Delete(QStringLiteral("EA"));
        j.Indexes().Delete(QStringLiteral("Belegdatum"));
        Index neu = j.CreateIndex(QStringLiteral("Datum"));
        // The minus sign asks for a descending key field; it comes back both in FeldText and as
        // dbDescending on the second index field.
        neu.SetFields(QStringLiteral("+Belegdatum;-LfdNr"));
        j.Indexes().Append(neu);
    }
    Database db = oeffnen();
    TableDef j = db.TableDefs(QStringLiteral("Journal"));
    felderPruefen(j, {{"Belegdatum", dbDate, 8, 33, false},
                      {"Belegnummer", dbText, 5, 34, false},
                      {"LfdNr", dbLong, 4, 33, false},
                      {"Betrag", dbCurrency, 8, 33, false},
                      {"Währungseinheit", dbSingle, 4, 33, false},
                      {"Buchungstext", dbText, 50, 34, true},
                      {"Erfassungsdatum", dbDate, 8, 33, false},
                      {"Neubuchung", dbBoolean, 1, 33, false},
                      {"Buchungsart", dbText, 2, 34, true}});
    EXPECT_FALSE(j.Indexes().Enthaelt(QStringLiteral("Belegdatum")));
    EXPECT_EQ(j.Indexes(QStringLiteral("Datum")).FeldText(), QStringLiteral("+Belegdatum;-LfdNr"));
    EXPECT_EQ(j.Indexes(QStringLiteral("Datum")).Fields()(1).Attributes(), dbDescending);
    EXPECT_EQ(j.Indexes().Count(), 2);
}

// A type change the way the upgrade makes it: temporary field, copy, delete,
// rename. The values survive and the field ends up last.
TEST_F(DaoTest, FeldTypUmstellenBehaeltWerte) {
    Database db = neu();
    tabelleAnlegen(db, QStringLiteral("Wechselkurse"), QStringLiteral("Einheit,6,0;Währung,10,5"));
    Recordset rs = db.OpenRecordset(QStringLiteral("Wechselkurse"));
    // All three values are exact in single and in double precision, so the copy can be compared
    // for equality at the end.
    for (double w : {1.0, 100.0, 0.5}) {
        rs.AddNew();
        rs.Fields(QStringLiteral("Einheit")).SetValue(Variant(w));
        rs.Fields(QStringLiteral("Währung")).SetValue(Variant("USD"));
        rs.Update();
    }
    rs.Close();
    TableDef td = db.TableDefs(QStringLiteral("Wechselkurse"));
    td.Fields().Append(td.CreateField(QStringLiteral("Währungtmp"), dbDouble));
    // The copy has to run before Einheit is deleted, and dbFailOnError turns a failed copy into an
    // error instead of letting the delete go on.
    db.Execute(QStringLiteral("UPDATE Wechselkurse SET Währungtmp = Einheit"), dbFailOnError);
    td.Fields().Delete(QStringLiteral("Einheit"));
    // The name is free only after the delete, so the rename comes last.
    td.Fields(QStringLiteral("Währungtmp")).SetName(QStringLiteral("Einheit"));
    db.Close();

    db = oeffnen();
    td = db.TableDefs(QStringLiteral("Wechselkurse"));
    EXPECT_EQ(td.Fields(1).Name(), QStringLiteral("Einheit"));
    EXPECT_EQ(td.Fields(QStringLiteral("Einheit")).Type(), dbDouble);
    rs = db.OpenRecordset(QStringLiteral("Wechselkurse"));
    std::vector<double> werte;
    for (; !rs.Eof(); rs.MoveNext()) {
        Variant v = rs.Fields(QStringLiteral("Einheit")).Value();
        EXPECT_EQ(v.typ(), vb::VarType::Double);
        werte.push_back(v.doubleWert());
    }
    EXPECT_EQ(werte, (std::vector<double>{1.0, 100.0, 0.5}));
}

TEST_F(DaoTest, StandardwerteBeiAddNew) {
    Database db = neu();
    tabelleAnlegen(db, QStringLiteral("Kunden"), QStringLiteral("Nr,4,0;Land,10,30;Erfasst,8,0;Pflichtig,1,0;Rabatt,5,0"));
    TableDef td = db.TableDefs(QStringLiteral("Kunden"));
    // The inner quotes belong to the expression: a text default is a quoted literal, and the row
    // gets Deutschland without them.
    td.Fields(QStringLiteral("Land")).SetDefaultValue(QStringLiteral("\"Deutschland\""));
    td.Fields(QStringLiteral("Erfasst")).SetDefaultValue(QStringLiteral("Date()"));
    td.Fields(QStringLiteral("Pflichtig")).SetDefaultValue(Variant(-1));
    td.Fields(QStringLiteral("Rabatt")).SetDefaultValue(QStringLiteral("2.5"));
    EXPECT_EQ(td.Fields(QStringLiteral("Pflichtig")).DefaultValue(), QStringLiteral("-1"));
    Recordset rs = db.OpenRecordset(QStringLiteral("Kunden"));
    rs.AddNew();
    // The values of the pending row can be read before Update.
    EXPECT_EQ(rs.Fields(QStringLiteral("Land")).Value().textWert(), QStringLiteral("Deutschland"));
    // A date is the number of days since 30 December 1899, so 1 January 1900 would be 2; Date()
    // carries no time part.
    EXPECT_EQ(rs.Fields(QStringLiteral("Erfasst")).Value().doubleWert(),
              static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    // The -1 is converted to the field's type and arrives as Boolean true.
    EXPECT_TRUE(rs.Fields(QStringLiteral("Pflichtig")).Value().identisch(Variant(true)));
    // Currency counts in ten-thousandths: 2.5 is the raw value 25000.
    EXPECT_TRUE(rs.Fields(QStringLiteral("Rabatt")).Value().identisch(Variant(vb::Currency::ausRoh(25000))));
    EXPECT_TRUE(rs.Fields(QStringLiteral("Nr")).Value().istNull());
    rs.Update();
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(QStringLiteral("Land")).Value().textWert(), QStringLiteral("Deutschland"));
}

// Required and IgnoreNulls of an index: kept in the catalogue (also of a file
// whose catalogue predates them), and a required index takes no Null.
TEST_F(DaoTest, IndexPflichtUndNullenIgnorieren) {
    {
        Database db = neu();
        tabelleAnlegen(db, QStringLiteral("Konten"), QStringLiteral("KontoNr,10,10;Bezeichnung,10,50;Gruppe,10,10"),
                       QStringLiteral("PrimaryKey,+KontoNr,-1,-1"));
        db.Close();
    }
    // A catalogue as older files have it: without the two columns.
    {
        sqlite3* roh = nullptr;
        // The catalogue is altered over a separate SQLite connection after the DAO handle was
        // closed, so the next oeffnen() already finds the changed file.
        ASSERT_EQ(sqlite3_open(pfad(QStringLiteral("test.mdb")).toUtf8().constData(), &roh), SQLITE_OK);
        sqlite3_exec(roh, "ALTER TABLE MSysDaoIndizes DROP COLUMN NullenIgnorieren", nullptr, nullptr, nullptr);
        sqlite3_exec(roh, "ALTER TABLE MSysDaoIndizes DROP COLUMN Erforderlich", nullptr, nullptr, nullptr);
        sqlite3_close(roh);
    }
    {
        Database db = oeffnen();
        TableDef t = db.TableDefs(QStringLiteral("Konten"));
        // The column for this flag was dropped, yet a primary key must still report Required;
        // IgnoreNulls falls back to false.
        EXPECT_TRUE(t.Indexes(QStringLiteral("PrimaryKey")).Required());
        EXPECT_FALSE(t.Indexes(QStringLiteral("PrimaryKey")).IgnoreNulls());
        Index b = t.CreateIndex(QStringLiteral("Bezeichnung"));
        b.SetFields(QStringLiteral("+Bezeichnung"));
        b.SetRequired(true);
        t.Indexes().Append(b);
        Index g = t.CreateIndex(QStringLiteral("Gruppe"));
        g.SetFields(QStringLiteral("+Gruppe"));
        g.SetIgnoreNulls(true);
        t.Indexes().Append(g);
        // Once the index is appended, its Required flag can no longer be changed; the attempt
        // raises 3219.
        EXPECT_EQ(fehlerNr([&] { b.SetRequired(false); }), 3219);
    }
    Database db = oeffnen();
    TableDef t = db.TableDefs(QStringLiteral("Konten"));
    EXPECT_TRUE(t.Indexes(QStringLiteral("Bezeichnung")).Required());
    EXPECT_FALSE(t.Indexes(QStringLiteral("Bezeichnung")).IgnoreNulls());
    EXPECT_FALSE(t.Indexes(QStringLiteral("Gruppe")).Required());
    EXPECT_TRUE(t.Indexes(QStringLiteral("Gruppe")).IgnoreNulls());
    for (int typ : {dbOpenTable, dbOpenDynaset}) {
        SCOPED_TRACE(typ);
        Recordset rs = db.OpenRecordset(QStringLiteral("Konten"), typ);
        rs.AddNew();
        rs.Fields(QStringLiteral("KontoNr")).SetValue(Variant(QStringLiteral("1000")));
        // Bezeichnung is still Null here, and its index is required. The refused Update keeps the
        // pending row, so the value can be added and Update called again without a second AddNew.
        EXPECT_EQ(fehlerNr([&] { rs.Update(); }), 3058);
        rs.Fields(QStringLiteral("Bezeichnung")).SetValue(Variant(QStringLiteral("Kasse")));
        rs.Update();  // Gruppe stays Null: that index only leaves it out
        rs.Close();
        // Clears account 1000, which would otherwise violate the primary key in the second pass.
        db.Execute(QStringLiteral("DELETE * FROM Konten"));
    }
}

// LastUpdated: the last design change of a table, kept through a rollback's
// undo and a rename; Null in files that keep no record of it.
TEST_F(DaoTest, LetzteEntwurfsaenderung) {
    QDateTime jetzt(QDate(2026, 3, 1), QTime(9, 30, 0));
    // The clock reads jetzt by reference, so each addDays below moves the time the layer sees.
    vb::UhrSetzen([&] { return jetzt; });
    // Resets the clock on every way out of the test. The guard is declared after jetzt and so
    // destroyed before it, which keeps the clock from reading a dead variable.
    struct Uhr {
        ~Uhr() { vb::UhrSetzen(nullptr); }
    } zurueck;
    {
        Database db = neu();
        tabelleAnlegen(db, QStringLiteral("Konten"), QStringLiteral("KontoNr,10,10;Bezeichnung,10,50"),
                       QStringLiteral("PrimaryKey,+KontoNr,-1,-1"));
        tabelleAnlegen(db, QStringLiteral("Kunden"), QStringLiteral("Nr,4,0"));
        EXPECT_EQ(db.TableDefs().Count(), 2);  // the record is no table of the user
        EXPECT_EQ(vb::CStr(db.TableDefs(QStringLiteral("konten")).LastUpdated()), QStringLiteral("01.03.2026 09:30:00"));
        jetzt = jetzt.addDays(1);
        TableDef k = db.TableDefs(QStringLiteral("Konten"));
        k.Fields().Append(k.CreateField(QStringLiteral("Gruppe"), dbText, 10));
        EXPECT_EQ(vb::CStr(k.LastUpdated()), QStringLiteral("02.03.2026 09:30:00"));
        db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr) VALUES ('1000')"));  // rows are no design change
        EXPECT_EQ(vb::CStr(k.LastUpdated()), QStringLiteral("02.03.2026 09:30:00"));
        jetzt = jetzt.addDays(1);
        Workspace ws = DBEngine::Workspaces(0);
        ws.BeginTrans();
        // The clock now says 3 March. The rename is undone, and the stamp must be back at 2 March
        // with it.
        k.Fields(QStringLiteral("Gruppe")).SetName(QStringLiteral("Kontogruppe"));
        ws.Rollback();
        EXPECT_EQ(vb::CStr(db.TableDefs(QStringLiteral("Konten")).LastUpdated()), QStringLiteral("02.03.2026 09:30:00"));
        // A rename counts as a design change, and the stamp is found under the new name: it goes
        // from 1 March to 3 March.
        db.TableDefs(QStringLiteral("Kunden")).SetName(QStringLiteral("Kundschaft"));
        EXPECT_EQ(vb::CStr(db.TableDefs(QStringLiteral("Kundschaft")).LastUpdated()), QStringLiteral("03.03.2026 09:30:00"));
        // The stamps are rows in a catalogue table; without them the answer is Null, not an error.
        db.SqliteAusfuehren("DELETE FROM MSysDaoEigenschaften WHERE Name LIKE 'LastUpdated:%'");
        EXPECT_TRUE(db.TableDefs(QStringLiteral("Konten")).LastUpdated().istNull());
        db.Close();
    }
    EXPECT_FALSE(DBEngine::Version().isEmpty());
    EXPECT_TRUE(DBEngine::Version().startsWith(u'3'));
}
