/*
 * Builds databases in new, old, half-converted and blocked layouts, has the upgrade run on them
 * and compares fields, indexes and rows with what should come out. Files of a Mandant are prepared
 * and closed first; mandantOeffnen then triggers the upgrade, and the checks read the result
 * through AktiverMandant().MandantDatenbank, which the whole program shares. Linked databases skip
 * that path: they are built by hand and given straight to DirektDatenbankAktualisieren. Several
 * tests run the upgrade a second time, because on a file already up to date it must write nothing.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <QTemporaryDir>

#include "core/Journalaenderungen.h"
#include "core/Mandant.h"
#include "core/Schema.h"
#include "core/Strukturstand.h"
#include "core/Strukturupdate.h"
#include "core/Testumgebung.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Decodes as UTF-8, so that field names with umlauts such as Währungseinheit arrive intact.
QString U(const char* s) { return QString::fromUtf8(s); }
// One std::string prints readably when an expectation fails, and comparing it checks the order of
// the names as well as the names.
std::string text(const QStringList& l) { return l.join(", ").toStdString(); }

// One column of a hand-built table. groesse counts only for dbText; the other types here pass 0.
struct Feld {
    const char* name;
    int typ;
    long groesse;
};

// gtest constructs a new fixture for each test, so anzeige.meldungen and daten do not carry over
// from one test to the next.
class Strukturupdate : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    // Runs before the fixture's members are destroyed, so the shared workspace is closed while
    // daten still exists.
    void TearDown() override { dao::DBEngine::Workspaces(0).Close(); }

    // The fields go into the definition before the definition goes into the database, since DAO
    // does not accept a table without fields. Their order in the list becomes the column order,
    // which later checks compare.
    static void tabelle(dao::Database& db, const QString& name, std::initializer_list<Feld> felder) {
        dao::TableDef td = db.CreateTableDef(name);
        for (const Feld& f : felder) td.Fields().Append(td.CreateField(U(f.name), f.typ, f.groesse));
        db.TableDefs().Append(td);
    }
    // Needs the table to exist already. The field list uses the DAO form, "+" for ascending and
    // ";" between the columns. Unique is not set here, which lets JournalindexBelegdatum tell an
    // index built by the update from one made by this helper.
    static void index(dao::Database& db, const QString& tabelle, const QString& name, const QString& felder) {
        dao::TableDef td = db.TableDefs(tabelle);
        dao::Index ix = td.CreateIndex(name);
        ix.SetFields(felder);
        td.Indexes().Append(ix);
    }
    // Names come in column order. Tests rely on this to see that added or rebuilt fields stand at
    // the end.
    static QStringList namen(dao::Database& db, const QString& tabelle) {
        QStringList n;
        dao::Felder f = db.TableDefs(tabelle).Fields();
        for (int i = 0; i < f.Count(); ++i) n << f(i).Name();
        return n;
    }
    // Every field's metadata, for "nothing changed".
    static QString beschreibung(dao::Database& db) {
        QString s;
        dao::Tabellendefinitionen t = db.TableDefs();
        for (int i = 0; i < t.Count(); ++i) {
            dao::TableDef td = t(i);
            s += td.Name() + u':';
            dao::Felder f = td.Fields();
            for (int j = 0; j < f.Count(); ++j)
                s += QStringLiteral("%1/%2/%3/%4/%5;").arg(f(j).Name()).arg(f(j).Type()).arg(f(j).Size())
                         .arg(f(j).AllowZeroLength()).arg(f(j).DefaultValue());
            // Index names and column lists belong to the text, so a rebuilt index with another
            // column order shows up as a change. Unique and the rows themselves are not covered.
            dao::Indizes ix = td.Indexes();
            for (int j = 0; j < ix.Count(); ++j) s += ix(j).Name() + u'=' + ix(j).FeldText() + u';';
            s += u'\n';
        }
        return s;
    }
    // Gives the first column of the first row. Null can mean a stored Null or no row found, so a
    // check with istNull says something only if the row is known to exist.
    static vb::Variant sql(dao::Database& db, const QByteArray& abfrage) {
        dao::Anweisung a(db, abfrage);
        return a.Schritt() ? a.Spalte(0) : vb::Variant::Null();
    }
    // SQLite raises this number with each schema change but not when rows are written. Proving
    // that nothing was written therefore also takes sqlite3_total_changes64, which counts the
    // rows.
    static int64_t schemaVersion(dao::Database& db) { return sql(db, "PRAGMA schema_version").ganzWert(); }
};

// Compares the field lists of a newly created file before and after its first opening. Five fields
// come from the structure rules, two in Konten, one in Buchungsvorlagen and two in Journal; the
// twelve budget months in Kontenwerte come on top.
TEST_F(Strukturupdate, NeueDatenbankBekommtBeimErstenOeffnenGenauDieFuenfFelder) {
    ASSERT_TRUE(daten.mandantAnlegen(1));
    // Tables are numbered from 1, so element 0 stays empty.
    QStringList vorher[AnzahlTabellen + 1];
    {
        dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(1));
        for (int16_t t = 1; t <= AnzahlTabellen; ++t) vorher[t] = namen(db, TabellenName(t));
        db.Close();
    }
    ASSERT_TRUE(daten.mandantOeffnen(1));
    dao::Database db = AktiverMandant().MandantDatenbank;
    QStringList budget;
    // Pads to two digits: month 3 gives BudgetMonat03.
    for (int m = 1; m <= 12; ++m) budget << QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QChar(u'0'));
    for (int16_t t = 1; t <= AnzahlTabellen; ++t) {
        SCOPED_TRACE(TabellenName(t).toStdString());
        // Cuts off as many names as the table had before, leaving those appended since. With 7
        // fields before and 9 now, the last two remain. A field inserted further forward would
        // shift the tail and fail the comparison.
        QStringList neu = namen(db, TabellenName(t)).mid(vorher[t].size());
        // Stays empty for a table not named below, so an unexpected field in such a table fails
        // too.
        QStringList soll;
        if (t == tabKonten) soll = {"Bemerkung", "Ausblenden"};
        if (t == tabBuchungsvorlagen) soll = {"FreieBuchung"};
        if (t == tabJournal) soll = {"Neubuchung", "Buchungsart"};
        if (t == tabKontenwerte) soll = budget;  // the marker rule, at the same open
        EXPECT_EQ(text(neu), text(soll));
    }
    dao::TableDef journal = db.TableDefs("Journal");
    EXPECT_EQ(journal.Fields("Buchungsart").Type(), dao::dbText);
    EXPECT_EQ(journal.Fields("Buchungsart").Size(), 2);
    EXPECT_TRUE(journal.Fields("Buchungsart").AllowZeroLength());
    EXPECT_EQ(journal.Fields("Erfassungsdatum").DefaultValue(), "Date()");
    EXPECT_EQ(db.TableDefs("Konten").Fields("Bemerkung").Type(), dao::dbMemo);
    EXPECT_TRUE(db.TableDefs("Konten").Fields("Bemerkung").AllowZeroLength());
    EXPECT_EQ(db.TableDefs("Konten").Fields("Ausblenden").Type(), dao::dbBoolean);
    // Kunden has this field from the start, and the upgrade leaves its empty default alone. Only
    // where the upgrade adds the field itself does it get "-1", as the test of the older file
    // shows.
    EXPECT_TRUE(db.TableDefs("Kunden").Fields("UStPflichtig").DefaultValue().isEmpty());

    // Up to date: the upgrade writes nothing at all.
    const int64_t version = schemaVersion(db);
    const int64_t aenderungen = sqlite3_total_changes64(db.sqliteHandle());
    // Creating a table that is already there must be a no-op, just like the structure update after
    // it.
    for (int16_t t = 1; t <= AnzahlTabellen; ++t) TabelleErzeugen(t, db);
    MandantStrukturAktualisieren(db);
    EXPECT_EQ(schemaVersion(db), version);
    EXPECT_EQ(sqlite3_total_changes64(db.sqliteHandle()), aenderungen);

    // Kept as text, so the comparison does not need the old handle once the Mandant has been
    // opened again.
    const QString nachErstem = beschreibung(db);
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_EQ(beschreibung(AktiverMandant().MandantDatenbank), nachErstem);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// Starts from CreateDatabase instead of mandantAnlegen, so the file holds just the five tables
// below in their old form. Checked are the changed types and sizes, the added fields and, above
// all, that the values in the rows survive.
TEST_F(Strukturupdate, AeltereDatenbankWirdAngehobenUndBehaeltIhreWerte) {
    {
        dao::Database db = dao::DBEngine::CreateDatabase(daten.mandantPfad(2));
        // The old layout, as an earlier version wrote it.
        tabelle(db, "Einstellungen", {{"Einstellung", dao::dbText, 255}, {"Wert", dao::dbText, 255}});
        index(db, "Einstellungen", "PrimaryKey", "+Einstellung");
        tabelle(db, "Journal", {{"Belegdatum", dao::dbDate, 0}, {"Belegnummer", dao::dbText, 5}, {"LfdNr", dao::dbLong, 0},
                                {"Kostenstelle", dao::dbLong, 0}, {"Rechenart", dao::dbText, 1},
                                {"Währungseinheit", dao::dbSingle, 0}, {"Festschreibungsdatum", dao::dbDate, 0}});
        tabelle(db, "Wechselkurse", {{"Einheit", dao::dbSingle, 0}, {"Währung", dao::dbText, 5}, {"Kurs", dao::dbDouble, 0}});
        tabelle(db, "Kunden", {{"Nr", dao::dbLong, 0}, {"Btx", dao::dbText, 100}, {"Land", dao::dbText, 30}});
        tabelle(db, "Kontenwerte", {{"KontoNr", dao::dbText, 10}, {"ABSoll", dao::dbCurrency, 0}, {"Buchungsjahr", dao::dbInteger, 0}});
        index(db, "Kontenwerte", "Buchen", "+KontoNr;+Buchungsjahr");
        // 1.5 and 100 are exact in single precision, so the comparison after the change to Double
        // cannot be upset by rounding, as it could with a value like 0.1.
        db.SqliteAusfuehren(U("INSERT INTO Journal(LfdNr, Belegdatum, Währungseinheit) VALUES(1, 46000, 1.5), (2, 46001, 100)").toUtf8());
        db.SqliteAusfuehren(U("INSERT INTO Wechselkurse(Einheit, Währung, Kurs) VALUES(1000, 'JPY', 0.0062)").toUtf8());
        // The second customer has no Btx, to show that the copy keeps Null and does not turn it
        // into an empty text.
        db.SqliteAusfuehren(U("INSERT INTO Kunden(Nr, Btx, Land) VALUES(1, 'alt ä', 'DE'), (2, NULL, 'AT')").toUtf8());
        db.Close();
    }
    ASSERT_TRUE(daten.mandantOeffnen(2));
    dao::Database db = AktiverMandant().MandantDatenbank;

    dao::TableDef journal = db.TableDefs("Journal");
    EXPECT_EQ(journal.Fields(U("Währungseinheit")).Type(), dao::dbDouble);
    EXPECT_EQ(namen(db, "Journal").last(), "Erfassungsdatum");
    // The type change goes through this temporary field, which must be gone when the conversion is
    // complete.
    EXPECT_FALSE(journal.Fields().Enthaelt(U("Währungtmp")));
    EXPECT_EQ(journal.Fields("Erfassungsdatum").DefaultValue(), "Date()");
    EXPECT_DOUBLE_EQ(sql(db, U("SELECT Währungseinheit FROM Journal WHERE LfdNr = 1").toUtf8()).doubleWert(), 1.5);
    EXPECT_DOUBLE_EQ(sql(db, U("SELECT Währungseinheit FROM Journal WHERE LfdNr = 2").toUtf8()).doubleWert(), 100.0);
    // The default Date() applies to rows added later. Bookings from before the field existed keep
    // Null instead of a made-up entry date.
    EXPECT_TRUE(sql(db, "SELECT Erfassungsdatum FROM Journal WHERE LfdNr = 1").istNull());
    EXPECT_EQ(sql(db, "SELECT count(*) FROM Journal").ganzWert(), 2);

    dao::TableDef kurse = db.TableDefs("Wechselkurse");
    EXPECT_EQ(kurse.Fields("Einheit").Type(), dao::dbDouble);
    // Einheit was the first column. It is now last because the Double field is a new one, appended
    // at the end, that takes over values and name.
    EXPECT_EQ(namen(db, "Wechselkurse").last(), "Einheit");
    EXPECT_DOUBLE_EQ(sql(db, "SELECT Einheit FROM Wechselkurse").doubleWert(), 1000.0);

    dao::TableDef kunden = db.TableDefs("Kunden");
    EXPECT_EQ(kunden.Fields("Btx").Size(), 250);
    EXPECT_EQ(sql(db, "SELECT Btx FROM Kunden WHERE Nr = 1").textWert(), U("alt ä"));
    EXPECT_TRUE(sql(db, "SELECT Btx FROM Kunden WHERE Nr = 2").istNull());
    EXPECT_EQ(kunden.Fields("UStPflichtig").DefaultValue(), "-1");
    // As with Erfassungsdatum, the default is not written into existing rows. -1 is True in VB,
    // but customer 1 still reads Null.
    EXPECT_TRUE(sql(db, "SELECT UStPflichtig FROM Kunden WHERE Nr = 1").istNull());
    EXPECT_TRUE(kunden.Fields("Land").AllowZeroLength());

    dao::TableDef einstellungen = db.TableDefs("Einstellungen");
    EXPECT_EQ(einstellungen.Fields("Memowert").Type(), dao::dbMemo);
    EXPECT_TRUE(einstellungen.Fields("Wert").AllowZeroLength());

    // A second open changes nothing.
    const QString nachErstem = beschreibung(db);
    ASSERT_TRUE(daten.mandantOeffnen(2));
    EXPECT_EQ(beschreibung(AktiverMandant().MandantDatenbank).toStdString(), nachErstem.toStdString());
}

// Each case is a file as a conversion would leave it if stopped partway. While the old field is
// there its values count and the temporary field is discarded; once the old field is gone, the
// temporary one holds the only copy and must become the real field.
TEST_F(Strukturupdate, UnterbrocheneUmstellungWirdBeimNaechstenOeffnenVollendet) {
    struct Fall {
        const char* beschreibung;
        const char* tabelle;
        std::vector<Feld> felder;
        const char* einfuegen;
        const char* feld;
        int typ;
        long groesse;
        const char* wert;  // the values the field must hold afterwards
    };
    // In the first case the old field holds 2.5 and the temporary one 99, and 2.5 must win. In the
    // second only the temporary field is left, with 7.25, so 7.25 must turn up under the old name.
    const Fall faelle[] = {
        {"temporaeres Feld neben dem alten", "Journal",
         {{"LfdNr", dao::dbLong, 0}, {"Währungseinheit", dao::dbSingle, 0}, {"Währungtmp", dao::dbDouble, 0}},
         "INSERT INTO Journal(LfdNr, Währungseinheit, Währungtmp) VALUES(1, 2.5, 99)", "Währungseinheit", dao::dbDouble, 0,
         "2.5"},
        {"altes Feld schon geloescht, Umbenennung fehlte", "Journal",
         {{"LfdNr", dao::dbLong, 0}, {"Kostenstelle", dao::dbLong, 0}, {"Währungtmp", dao::dbDouble, 0},
          {"Festschreibungsdatum", dao::dbDate, 0}},
         "INSERT INTO Journal(LfdNr, Währungtmp) VALUES(1, 7.25)", "Währungseinheit", dao::dbDouble, 0, "7.25"},
        {"dazu das alte Feld leer neu angefuegt", "Journal",
         {{"LfdNr", dao::dbLong, 0}, {"Währungtmp", dao::dbDouble, 0}},
         "INSERT INTO Journal(LfdNr, Währungtmp) VALUES(1, 7.25)", "Währungseinheit", dao::dbDouble, 0, "7.25"},
        {"temporaeres Feld bei den Kunden", "Kunden",
         {{"Nr", dao::dbLong, 0}, {"Btx", dao::dbText, 100}, {"Land", dao::dbText, 30}, {"Btxtmp", dao::dbText, 250}},
         "INSERT INTO Kunden(Nr, Btx, Btxtmp) VALUES(1, 'echt', 'halb')", "Btx", dao::dbText, 250, "echt"},
        {"Kunden: nur das temporaere Feld", "Kunden",
         {{"Nr", dao::dbLong, 0}, {"Land", dao::dbText, 30}, {"Btxtmp", dao::dbText, 250}},
         "INSERT INTO Kunden(Nr, Btxtmp) VALUES(1, 'gerettet')", "Btx", dao::dbText, 250, "gerettet"},
    };
    // Each case has its own file, numbers 10 to 14. The number is raised only at the opening,
    // after the same value has named the file being created.
    int16_t nummer = 10;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        {
            dao::Database db = dao::DBEngine::CreateDatabase(daten.mandantPfad(nummer));
            dao::TableDef td = db.CreateTableDef(U(f.tabelle));
            for (const Feld& x : f.felder) td.Fields().Append(td.CreateField(U(x.name), x.typ, x.groesse));
            db.TableDefs().Append(td);
            db.SqliteAusfuehren(U(f.einfuegen).toUtf8());
            db.Close();
        }
        ASSERT_TRUE(daten.mandantOeffnen(nummer++));
        dao::Database db = AktiverMandant().MandantDatenbank;
        dao::TableDef td = db.TableDefs(U(f.tabelle));
        EXPECT_FALSE(td.Fields().Enthaelt(U("Währungtmp")));
        EXPECT_FALSE(td.Fields().Enthaelt("Btxtmp"));
        ASSERT_TRUE(td.Fields().Enthaelt(U(f.feld)));
        EXPECT_EQ(td.Fields(U(f.feld)).Type(), f.typ);
        // The numeric cases carry 0 as their size, which is no expectation.
        if (f.typ == dao::dbText) {
            EXPECT_EQ(td.Fields(U(f.feld)).Size(), f.groesse);
        }
        vb::Variant w = sql(db, "SELECT " + U(f.feld).toUtf8() + " FROM " + QByteArray(f.tabelle));
        // Null here would mean that the conversion lost the value; the test stops before trying to
        // convert it.
        ASSERT_TRUE(w.istText() || w.typ() == vb::VarType::Double) << int(w.typ());
        EXPECT_EQ(w.istText() ? w.textWert() : QString::number(w.doubleWert()), U(f.wert));
        // The next case's file must be the connection's first database again.
        daten.mandantSchliessen();
    }
}

// The widening of Btx from 100 to 250 is made to fail. The Mandant must open all the same, with
// the table exactly as it was, and the conversion must succeed at a later opening once the
// obstacle is gone.
TEST_F(Strukturupdate, FehlgeschlageneUmstellungAendertNichts) {
    ASSERT_TRUE(daten.mandantAnlegen(3));
    {
        dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(3));
        db.TableDefs().Delete("Kunden");
        // UStPflichtig is already included, so the upgrade has no field to add to Kunden and the
        // list of names can be compared exactly.
        tabelle(db, "Kunden", {{"Nr", dao::dbLong, 0}, {"Btx", dao::dbText, 100}, {"Land", dao::dbText, 30},
                               {"UStPflichtig", dao::dbBoolean, 0}});
        // The row is needed for the failure: SQLite fires the trigger per updated row, so an
        // UPDATE on an empty table would go through.
        db.SqliteAusfuehren("INSERT INTO Kunden(Nr, Btx) VALUES(1, 'bleibt')");
        // Any change of a customer row fails: the copy cannot run.
        db.SqliteAusfuehren("CREATE TRIGGER sperre BEFORE UPDATE ON Kunden BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        db.Close();
    }
    // The second round shows that a failed attempt leaves nothing behind that changes the next
    // one. The list of names would also reveal a leftover Btxtmp.
    for (int versuch = 0; versuch < 2; ++versuch) {
        ASSERT_TRUE(daten.mandantOeffnen(3));
        dao::Database db = AktiverMandant().MandantDatenbank;
        EXPECT_EQ(text(namen(db, "Kunden")), "Nr, Btx, Land, UStPflichtig");
        EXPECT_EQ(db.TableDefs("Kunden").Fields("Btx").Size(), 100);
        EXPECT_EQ(sql(db, "SELECT Btx FROM Kunden").textWert(), "bleibt");
    }
    AktiverMandant().MandantDatenbank.SqliteAusfuehren("DROP TRIGGER sperre");
    ASSERT_TRUE(daten.mandantOeffnen(3));
    EXPECT_EQ(AktiverMandant().MandantDatenbank.TableDefs("Kunden").Fields("Btx").Size(), 250);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// Adds linked databases to the fixture. These are not opened as a Mandant, so the tests call
// DirektDatenbankAktualisieren themselves.
class Direktdatenbank : public Strukturupdate {
protected:
    // A linked database as the other program keeps it.
    dao::Database verknuepft(const char* name, const char* journalIndex) {
        dao::Database db = dao::DBEngine::CreateDatabase(daten.pfad(name));
        tabelle(db, "Journal", {{"Belegdatum", dao::dbDate, 0}, {"Belegnummer", dao::dbText, 10}, {"LfdNr", dao::dbLong, 0},
                                {"Kostenstelle", dao::dbInteger, 0}, {"Splittbuchung", dao::dbBoolean, 0},
                                {"Buchungstext", dao::dbText, 50}});
        // With nullptr the journal stays without an index Belegdatum.
        if (journalIndex) index(db, "Journal", "Belegdatum", U(journalIndex));
        tabelle(db, "Kontenwerte", {{"KontoNr", dao::dbText, 10}, {"Buchungsjahr", dao::dbInteger, 0}});
        return db;
    }
};

// An index that contains LfdNr is accepted, whatever its column order. One without it, or none at
// all, is replaced by a unique index over date, voucher and running number. If existing bookings
// collide in these three, the update reports failure and leaves the file as it found it.
TEST_F(Direktdatenbank, JournalindexBelegdatum) {
    struct Fall {
        const char* beschreibung;
        const char* index;  // nullptr: none
        bool doppelt;       // two bookings alike in date, voucher and running number
        bool ok;
        // nullptr: there must be no index afterwards either.
        const char* indexDanach;
        // Expects the index made by the update, recognised by being unique.
        bool neuAngelegt;
    };
    const Fall faelle[] = {
        {"mit LfdNr bleibt", "+Belegdatum;+LfdNr;+Belegnummer", false, true, "+Belegdatum;+LfdNr;+Belegnummer", false},
        {"ohne LfdNr wird neu gebaut", "+Belegdatum;+Belegnummer", false, true, "+Belegdatum;+Belegnummer;+LfdNr", true},
        {"fehlend wird angelegt", nullptr, false, true, "+Belegdatum;+Belegnummer;+LfdNr", true},
        {"doppelte Buchungen: alter Index bleibt", "+Belegdatum;+Belegnummer", true, false, "+Belegdatum;+Belegnummer", false},
        {"doppelte Buchungen ohne Index", nullptr, true, false, nullptr, false},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        dao::Database db = verknuepft(qPrintable(QStringLiteral("M%1.MDB").arg(++n)), f.index);
        // These two differ only in the voucher number, which is enough for the unique index over
        // three columns.
        db.SqliteAusfuehren("INSERT INTO Journal(Belegdatum, Belegnummer, LfdNr) VALUES(46000, 'a', 1), (46000, 'b', 1)");
        // 'A' collides with the 'a' above because the index compares text without regard to case.
        if (f.doppelt) db.SqliteAusfuehren("INSERT INTO Journal(Belegdatum, Belegnummer, LfdNr) VALUES(46000, 'A', 1)");
        // Read after rows and index are in place, so only the update itself can still move it.
        const int64_t version = schemaVersion(db);
        vb::ErrObjekt fehler;
        EXPECT_EQ(DirektDatenbankAktualisieren(db, &fehler), f.ok);
        dao::TableDef td = db.TableDefs("Journal");
        if (f.indexDanach) {
            ASSERT_TRUE(td.Indexes().Enthaelt("Belegdatum"));
            EXPECT_EQ(td.Indexes("Belegdatum").FeldText(), U(f.indexDanach));
            if (f.neuAngelegt) {
                EXPECT_TRUE(td.Indexes("Belegdatum").Unique());
            }
        } else {
            EXPECT_FALSE(td.Indexes().Enthaelt("Belegdatum"));
        }
        if (f.ok) {
            EXPECT_EQ(fehler.Number, 0);
            EXPECT_TRUE(td.Fields().Enthaelt("TaldrinBuchung"));
        } else {
            // 3022 is the DAO error for duplicate values in a unique index.
            EXPECT_EQ(fehler.Number, 3022);
            EXPECT_FALSE(fehler.Description.isEmpty());
            // Nothing else is touched on a link that cannot be used.
            EXPECT_EQ(schemaVersion(db), version);
        }
        db.Close();
    }
}

// The index already contains LfdNr, so the index step has nothing to do and the test sees only the
// added fields and the history table.
TEST_F(Direktdatenbank, ErgaenztFelderHistorieUndBudgetmonate) {
    dao::Database db = verknuepft("M.MDB", "+Belegdatum;+Belegnummer;+LfdNr");
    ASSERT_TRUE(DirektDatenbankAktualisieren(db));
    EXPECT_EQ(text(namen(db, "Journal")), text({"Belegdatum", "Belegnummer", "LfdNr", "Kostenstelle", "Splittbuchung",
                                                "Buchungstext", "TaldrinBuchung", "UStKuerzel", "Erfassungsdatum",
                                                "HistorieVorhanden", "Festschreibungsdatum"}));
    EXPECT_EQ(db.TableDefs("Journal").Fields("Erfassungsdatum").DefaultValue(), "Date()");
    ASSERT_TRUE(db.TableDefs().Enthaelt("JournalHistorie"));
    EXPECT_EQ(db.TableDefs("JournalHistorie").Fields().Count(), 36);
    QStringList kontenwerte = namen(db, "Kontenwerte");
    // Two original fields and twelve months. The ASSERT also protects the accesses to elements 2
    // and 13 below.
    ASSERT_EQ(kontenwerte.size(), 14);
    EXPECT_EQ(kontenwerte[2], "BudgetMonat01");
    EXPECT_EQ(kontenwerte[13], "BudgetMonat12");

    const QString danach = beschreibung(db);
    ASSERT_TRUE(DirektDatenbankAktualisieren(db));
    EXPECT_EQ(beschreibung(db), danach);
    db.Close();

    // BudgetMonat01 present: the others are not looked for.
    dao::Database zwei = verknuepft("M2.MDB", "+Belegdatum;+Belegnummer;+LfdNr");
    dao::TableDef td = zwei.TableDefs("Kontenwerte");
    td.Fields().Append(td.CreateField("BudgetMonat01", dao::dbCurrency));
    ASSERT_TRUE(DirektDatenbankAktualisieren(zwei));
    EXPECT_EQ(text(namen(zwei, "Kontenwerte")), "KontoNr, Buchungsjahr, BudgetMonat01");
}

}  // namespace

// The old file is made from a new one by deleting the table. The assertions before and after the
// deletion make sure that the opening really has something to create.
TEST_F(Strukturupdate, AlteDateiBekommtDieTabelleDerKontoauszugImporte) {
    ASSERT_TRUE(daten.mandantAnlegen(3));
    {
        // A file of a layout before the table.
        dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(3));
        ASSERT_TRUE(db.TableDefs().Enthaelt(KontoauszugImporteTabelle));
        db.TableDefs().Delete(KontoauszugImporteTabelle);
        ASSERT_FALSE(db.TableDefs().Enthaelt(KontoauszugImporteTabelle));
        db.Close();
    }
    ASSERT_TRUE(daten.mandantOeffnen(3));
    dao::Database db = AktiverMandant().MandantDatenbank;
    ASSERT_TRUE(db.TableDefs().Enthaelt(KontoauszugImporteTabelle));
    EXPECT_EQ(text(namen(db, KontoauszugImporteTabelle)), "Fingerabdruck, Bankkonto, LfdNr, Belegdatum, Betrag, Importdatum");
    dao::Index ix = db.TableDefs(KontoauszugImporteTabelle).Indexes(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(ix.FeldText(), "+Fingerabdruck");
    EXPECT_TRUE(ix.Unique());
    // One row of a statement is booked once, whichever station tries.
    db.SqliteAusfuehren("INSERT INTO KontoauszugImporte(Fingerabdruck, LfdNr) VALUES('ab', 1)");
    // LfdNr differs, so it is the repeated Fingerabdruck alone that the index refuses.
    EXPECT_THROW(db.SqliteAusfuehren("INSERT INTO KontoauszugImporte(Fingerabdruck, LfdNr) VALUES('ab', 2)"), dao::DaoError);
    // Asked again it leaves the table and its rows alone.
    KontoauszugImporteAnlegen(db);
    MandantStrukturAktualisieren(db);
    // Still the one row: the refused insert left nothing, and neither call replaced the table.
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM KontoauszugImporte").ganzWert(), 1);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

namespace {

// Every row of every table the user has, in a fixed order, as text.
QString inhalt(dao::Database& db) {
    QString s;
    QStringList tabellen;
    {
        // Leaves out system tables. The upgrade adds the change record and raises the stored
        // Strukturstand, and neither may appear here if the texts before and after are to match.
        dao::Anweisung a(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'MSys%' "
                             "AND name NOT LIKE 'sqlite%' ORDER BY name");
        while (a.Schritt()) tabellen << a.Spalte(0).textWert();
    }
    for (const QString& t : tabellen) {
        s += t + u'\n';
        // A fixed order by rowid, since SQL promises none without it and the texts are compared as
        // a whole.
        dao::Anweisung a(db, "SELECT * FROM \"" + t.toUtf8() + "\" ORDER BY rowid");
        while (a.Schritt()) {
            for (int i = 0; i < a.Spalten(); ++i) {
                const vb::Variant v = a.Spalte(i);
                // Null gets a word of its own, both to tell it from an empty text and because CStr
                // in VB does not accept Null.
                s += (v.istNull() ? QStringLiteral("Null") : vb::CStr(v)) + u'|';
            }
            s += u'\n';
        }
    }
    return s;
}

int64_t protokollzeilen(dao::Database& db) {
    dao::Anweisung a(db, "SELECT count(*) FROM \"" + JournalaenderungenTabelle.toUtf8() + '"');
    return a.Schritt() ? a.Spalte(0).ganzWert() : -1;
}

}  // namespace

// A file of the stand before the change record gets it at its next opening,
// with every row of the user's tables as it was; from then on the journal's
// writes are recorded as far as the day sums count them.
TEST_F(Strukturupdate, AlteDateiBekommtDasAenderungsprotokollDesJournals) {
    ASSERT_TRUE(daten.mandantAnlegen(3));
    ASSERT_TRUE(daten.mandantOeffnen(3));
    QString vorher;
    {
        dao::Database db = AktiverMandant().MandantDatenbank;
        ASSERT_TRUE(JournalaenderungenVollstaendig(db, "main"));
        db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto, "
                            "Buchungstext) VALUES (1, 46000, '1000', '4400', 0, 10000, 10000, 'alt')");
        // As the previous release left it.
        JournalaenderungenEntfernen(db);
        // One below the program's own number makes the next opening treat the file as an older
        // one.
        db.EigenschaftSchreiben(QStringLiteral("Strukturstand"), QString::number(ProgrammStrukturstand - 1));
        ASSERT_FALSE(db.TableDefs().Enthaelt(JournalaenderungenTabelle));
    }
    ASSERT_TRUE(daten.mandantSchliessen());
    {
        // A workspace of its own, opened read-only, reads the old content without going through
        // mandantOeffnen, which would already upgrade the file.
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database alt = ws.OpenDatabase(daten.mandantPfad(3), false, true);
        vorher = inhalt(alt);
        alt.Close();
        ws.Close();
    }
    ASSERT_TRUE(daten.mandantOeffnen(3));
    dao::Database db = AktiverMandant().MandantDatenbank;
    EXPECT_TRUE(JournalaenderungenVollstaendig(db, "main"));
    EXPECT_EQ(StrukturstandLesen(db), ProgrammStrukturstand);
    EXPECT_EQ(inhalt(db).toStdString(), vorher.toStdString());
    // The booking 'alt' was there before the record and is not entered afterwards; recording
    // starts from zero.
    EXPECT_EQ(protokollzeilen(db), 0);
    // A system table: the lists a user sees leave it out.
    EXPECT_TRUE(db.TableDefs(JournalaenderungenTabelle).Attributes() & dao::dbSystemObject);

    // The cases run in order on bookings 1 and 2 and build on each other. Together they add
    // 1+0+0+1+1+1 = 4 rows, which the checks below read. The two cases with 0 touch both bookings
    // and still must not be recorded.
    const struct {
        const char* sql;
        int64_t zeilen;  // rows added to the record
        const char* fall;
    } faelle[] = {
        {"INSERT INTO Journal (LfdNr, Belegdatum, Ausgangskonto, Gegenkonto, EA, Brutto, Netto) VALUES "
         "(2, 46001.5, '1000', '1200', 0, 500, 500)",
         1, "a new booking"},
        {"UPDATE Journal SET Buchungstext = 'neu', Belegnummer = '7', Festschreibungsdatum = 46100", 0,
         "fields the sums do not count"},
        {"UPDATE Journal SET Brutto = Brutto, Belegdatum = Belegdatum", 0, "written unchanged"},
        {"UPDATE Journal SET Netto = 600 WHERE LfdNr = 2", 1, "an amount"},
        {"UPDATE Journal SET Gegenkonto = '1200' WHERE LfdNr = 1", 1, "an account"},
        {"DELETE FROM Journal WHERE LfdNr = 2", 1, "a deletion"},
    };
    for (const auto& f : faelle) {
        const int64_t n = protokollzeilen(db);
        db.SqliteAusfuehren(f.sql);
        EXPECT_EQ(protokollzeilen(db) - n, f.zeilen) << f.fall;
    }
    const auto zeilen = JournalaenderungenNach(db, "main", 0, 10);
    ASSERT_TRUE(zeilen);
    ASSERT_EQ(zeilen->size(), size_t(4));
    // The third recorded change is the one of the account. seiten[0] is the booking before the
    // write, seiten[1] after it, and konten[1] is the Gegenkonto: 4400 became 1200.
    const Journalaenderung& konto = (*zeilen)[2];
    EXPECT_EQ(konto.seiten[0].tag, 46000.0);
    EXPECT_EQ(konto.seiten[0].konten[1], QStringLiteral("4400"));
    EXPECT_EQ(konto.seiten[1].konten[1], QStringLiteral("1200"));
    const Journalaenderung& weg = (*zeilen)[3];
    // The booking was entered with 46001.5; the record keeps the whole day without the time. A
    // deletion has no side after it, so the second tag is unset.
    EXPECT_EQ(weg.seiten[0].tag, 46001.0);
    EXPECT_FALSE(weg.seiten[1].tag);
    // A reader past what is kept, or with more to read than it takes, is told so.
    EXPECT_FALSE(JournalaenderungenNach(db, "main", 0, 3));
    // The rows are numbered 1 to 4. After 0 there are four to read but only three allowed, which
    // is refused. After 4 nothing is left, a valid empty answer. 5 lies beyond the last number and
    // is refused as well.
    EXPECT_TRUE(JournalaenderungenNach(db, "main", 4, 3));
    EXPECT_FALSE(JournalaenderungenNach(db, "main", 5, 3));

    // Kept small: only the newest rows stay.
    db.SqliteAusfuehren("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO "
                        "Journal (LfdNr, Belegdatum, Ausgangskonto, Brutto) SELECT 10 + i, 46002, '1000', i FROM n");
    // Up to 512 rows above the 2048 may remain, so trimming need not follow every single insert.
    EXPECT_LE(protokollzeilen(db), 2048 + 512);
    EXPECT_GE(protokollzeilen(db), 2048);
    // Reading on from 4 would need row 5, which has been trimmed away, so even a generous limit
    // does not help.
    EXPECT_FALSE(JournalaenderungenNach(db, "main", 4, 10000));
    // 4 earlier rows plus 5000 new ones: the numbering goes on regardless of what was deleted.
    EXPECT_EQ(JournalaenderungenLetzte(db, "main"), 5004);

    // Up to date: asked again, nothing is written.
    const int64_t version = schemaVersion(db);
    const int64_t aenderungen = sqlite3_total_changes64(db.sqliteHandle());
    MandantStrukturAktualisieren(db);
    EXPECT_EQ(schemaVersion(db), version);
    EXPECT_EQ(sqlite3_total_changes64(db.sqliteHandle()), aenderungen);
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// A journal without a column the triggers read gets no record: such a
// trigger would refuse every write to the journal.
TEST_F(Strukturupdate, JournalOhneBetragsfeldBekommtKeinProtokoll) {
    // Declared before db, so the directory outlives the handle to the file in it.
    QTemporaryDir ordner;
    dao::Database db = dao::DBEngine::CreateDatabase(ordner.filePath(QStringLiteral("alt.mdb")));
    tabelle(db, QStringLiteral("Journal"),
            {{"LfdNr", dao::dbLong, 0}, {"Belegdatum", dao::dbDate, 0}, {"Ausgangskonto", dao::dbText, 10},
             {"Gegenkonto", dao::dbText, 10}, {"UStKonto", dao::dbText, 10}, {"EA", dao::dbBoolean, 0},
             {"Brutto", dao::dbCurrency, 0}, {"Netto", dao::dbCurrency, 0}});
    EXPECT_THROW(JournalaenderungenAnlegen(db), vb::Fehler);
    EXPECT_FALSE(db.TableDefs().Enthaelt(JournalaenderungenTabelle));
    // SQLite does not check a trigger's columns when it is created, only when a write would fire
    // it. That this insert passes shows that no such trigger was left on the journal.
    db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Brutto) VALUES (1, 5)");
    db.Close();
}
