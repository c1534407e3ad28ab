/*
 * Checks the client database's schema against a second, hand-written description of it, and the
 * upgrade of tables from older layouts. Fields are written in a short notation that feld() and
 * felder() turn into expected values; the same notation describes the full layout in erwartet()
 * and the old tables that alteTabelle() builds. The tests go from a complete new client, through
 * the effect of its indexes and the parsing of definition lists, to TabelleErzeugen on existing
 * tables and on a read-only database.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "core/Mandant.h"
#include "core/Schema.h"
#include "core/Testumgebung.h"

namespace {

// Names with umlauts go through here, so that both sides of a comparison are decoded from UTF-8 in
// the same way.
QString U(const char* s) { return QString::fromUtf8(s); }
// Joins a list into one line, so a failed comparison prints the field names readably.
std::string text(const QStringList& l) { return l.join(", ").toStdString(); }

// A field as "Name Code": B Boolean, I Integer, L Long, Z counter (Long),
// C Currency, S Single, D Double, Dt Date, Tn Text of n characters, M Memo.
struct Feld {
    QString name;
    // One of the DAO type constants; 0 remains when the code was not recognised.
    int typ = 0;
    long groesse = 0;  // as the engine reports it: a Text's length, else the type's bytes
    // Tells Z from L: both are dbLong with 4 bytes and differ just in the counter attribute.
    bool zaehler = false;
};

// Turns one entry into expected values: "Suchname T40" becomes dbText with size 40, "LfdNr Z"
// becomes dbLong with size 4 and the counter flag. Name and code must be separated by exactly one
// space, because the split keeps empty parts.
Feld feld(const QString& eintrag) {
    const QStringList t = eintrag.trimmed().split(u' ');
    Feld f{t[0]};
    // value(1) yields an empty string when the code is missing, so such an entry ends in the
    // failure branch instead of reading past the list.
    const QString c = t.value(1);
    if (c == "B") f = {f.name, dao::dbBoolean, 1};
    else if (c == "I") f = {f.name, dao::dbInteger, 2};
    else if (c == "L") f = {f.name, dao::dbLong, 4};
    else if (c == "Z") f = {f.name, dao::dbLong, 4, true};
    else if (c == "C") f = {f.name, dao::dbCurrency, 8};
    else if (c == "S") f = {f.name, dao::dbSingle, 4};
    else if (c == "D") f = {f.name, dao::dbDouble, 8};
    else if (c == "Dt") f = {f.name, dao::dbDate, 8};
    else if (c == "M") f = {f.name, dao::dbMemo, 0};
    else if (c.startsWith(u'T')) f = {f.name, dao::dbText, c.mid(1).toLong()};
    else ADD_FAILURE() << "Code " << c.toStdString();
    return f;
}

// Keeps the order of the list, which matters because felderPruefen compares by position and
// alteTabelle appends in this order.
std::vector<Feld> felder(const QString& liste) {
    std::vector<Feld> r;
    for (const QString& e : liste.split(u',', Qt::SkipEmptyParts)) r.push_back(feld(e));
    return r;
}

// Builds twelve entries with a two-digit month: "Monat", "Soll", "C" gives "Monat01Soll C" to
// "Monat12Soll C". There is no comma at either end, so the caller adds those that join it to other
// fields.
QString monate(const char* vorsatz, const char* nachsatz, const char* code) {
    QStringList l;
    for (int m = 1; m <= 12; ++m) l << QStringLiteral("%1%2%3 %4").arg(vorsatz).arg(m, 2, 10, QChar(u'0')).arg(nachsatz, code);
    return l.join(u',');
}

// Shared by Journal and JournalHistorie, whose layout is these fields followed by four of its own.
// A field added here is therefore expected in both tables.
const char* const journal =
    "Belegdatum Dt, Belegnummer T5, Identnummer T5, Ausgangskonto T10, Gegenkonto T10, UStKonto T10, "
    "Vorlagennummer I, UStKuerzel I, Buchungstext T50, Brutto C, Netto C, UStBetrag C, LfdNr L, EA B, UStProzent C, "
    "FibuExport B, Kostenstelle L, Rechenart T1, UStIdNr T15, Währung T5, Währungsbetrag C, Währungseinheit D, "
    "Währungsstellen I, Währungkurs D, OPKontoNr T10, OPKontoArt T1, OPVorgangsArt T1, OPVorgangsNr T15, "
    "OPZahlungsArt T1, Erfassungsdatum Dt, Festschreibungsdatum Dt, HistorieVorhanden B";

// One expected table. The order of its fields counts, that of its indexes does not, as they are
// looked up by name.
struct Tabelle {
    // The number that TabellenName and TabelleErzeugen take; the test checks that it leads to the
    // name below.
    int16_t nummer;
    const char* name;
    QString felder;
    // "Name:+A;+B:flags" with flags U unique, P primary
    QStringList indizes;
};

// The layout of a newly created client, before any upgrade call. The BudgetMonat fields are
// missing from Kontenwerte on purpose: they are appended when TabelleErzeugen meets the existing
// table, as the marker test shows.
std::vector<Tabelle> erwartet() {
    // The address lines differ in length between tables: 50 characters for Mandant, 40 for Kunden.
    const QString adressen50 = "Adresse1 T50, Adresse2 T50, Adresse3 T50, Adresse4 T50, Adresse5 T50";
    const QString adressen40 = "Adresse1 T40, Adresse2 T40, Adresse3 T40, Adresse4 T40, Adresse5 T40";
    return {
        {1, "Mandant",
         "MandantNr I, Suchname T50, " + adressen50 + U(", SteuerNr T30, Bemerkung T50, Buchungsjahr I, "
         "ErstesBuchungsjahr I, Hauptwährung T5, HauptwährungNachkomma I, Kopfzeile1 T50, Kopfzeile2 T50, "
         "Fusszeile1 T100, Fusszeile2 T100, Fusszeile3 T100, Absenderzeile T60, Hinweiszeile T60, NettoText T20, "
         "UStText T20, BruttoText T20, UStAufteilung T60, MengeNachkomma I, EinzelpreisNachkomma I"),
         {"MandantNr:+MandantNr:UP"}},
        {2, "Konten", "KontoNr T10, Bezeichnung T40, AutomatikUST T10, Kontoart T1, USTProzent S", {"PrimaryKey:+KontoNr:UP"}},
        {3, "Kontenwerte",
         "KontoNr T10, ABSoll C, ABHaben C, " + monate("Monat", "Soll", "C") + "," + monate("Monat", "Haben", "C") +
             ", Buchungsjahr I, Budget C, ManuellerABWert B",
         {"Buchen:+KontoNr;+Buchungsjahr:UP"}},
        {4, "Buchungsvorlagen",
         "Nr I, Buchungstext T50, Ausgangskonto T10, Gegenkonto T10, UStKonto T10, Brutto C, Netto C, UStBetrag C, "
         "UStProzent S, EA B, Dauerbuchung B, Kostenstelle L, Rechenart T1",
         {"VorlagenNr:+Nr:UP"}},
        {5, "Dauerbuchungen", "Monat I, Tag I, Status B, VorlagenNr I", {"Dauervorlage:+VorlagenNr:"}},
        {6, "Journal", U(journal), {"PrimaryKey:+LfdNr:UP", "Belegdatum:+Belegdatum;+Belegnummer;+LfdNr:U"}},
        {7, "UStKuerzel", "LfdNr I, Nr I, UStKonto T10, UStProzent C", {"PrimaryKey:+LfdNr:UP"}},
        {8, "Sammelbeleg", "Ausgangskonto T10, Gegenkonto T10, Bezeichnung T50, Soll C, Haben C",
         {"PrimaryKey:+Ausgangskonto;+Gegenkonto:UP"}},
        {9, "Einstellungen", "Einstellung T255, Wert T255, Memowert M", {"PrimaryKey:+Einstellung:UP"}},
        {10, "Wechselkurse", U("Einheit D, Währung T5, Kurs D, Hauptwährung T5, Von Dt, Bis Dt, Nachkommastellen I, LfdNr Z"),
         {"PrimaryKey:+LfdNr:UP"}},
        {11, "Kostenstellen", "Kostenstelle L, Text T50, Saldovortrag C", {"PrimaryKey:+Kostenstelle:UP"}},
        {12, "Filtervorlagen", "Nummer Z, Suchname T50, SQLBefehl M, Tabelle T50", {"PrimaryKey:+Nummer:UP"}},
        {13, "Kunden",
         "Nr L, Suchname T40, " + adressen40 + ", Telefon1 T30, Telefon2 T30, Telefax T30, Btx T250, Land T30, "
         "Umsatz C, LetztesUmsatzDatum Dt, Zahlungsziel T40, Bemerkung T255, UStPflichtig B",
         {"PrimaryKey:+Nr:UP", "Suchname:+Suchname:"}},
        {14, "Artikel",
         "Nr L, Suchname T40, Text T255, Mengeneinheit T15, Brutto C, Netto C, Umsatz C, LetztesUmsatzDatum Dt, "
         "UStKuerzel I, Bestand S, Warengruppe I, BarcodeText T50",
         {"PrimaryKey:+Nr:UP", "Suchname:+Suchname:"}},
        {15, "Vorgang",
         U("RgNr L, RgNrText T10, KdNr L, Datum Dt, Suchname T40, Betreff T50, Ausgangskonto T10, Gegenkonto T10, "
           "Zahlungsart T1, Rechenart B, Zahlungsziel T40, Netto C, Brutto C, Zahlungsbetrag C, Verbucht B, "
           "Währung T5, Lieferdatum Dt"),
         {"PrimaryKey:+RgNr:UP", "RgNummer:+RgNrText:", "KundenNr:+KdNr:", "RgDatum:+Datum:"}},
        {16, "Vorgangszeilen",
         "RgNr L, Zeile I, ArtikelNr T10, Text T255, Menge S, Mengeneinheit T15, EinzelpreisBrutto C, "
         "EinzelpreisNetto C, GesamtpreisBrutto C, GesamtpreisNetto C, UStKuerzel I",
         {"PrimaryKey:+RgNr;+Zeile:UP"}},
        {17, "JournalHistorie",
         U(journal) + U(", Löschungsdatum Dt, Änderungsdatum Dt, LfdNrHistorie L, LfdNrLöschung L"),
         {"PrimaryKey:+LfdNrHistorie:UP"}},
        {18, "Aktionsprotokoll", "LfdNr Z, Aktionsdatum Dt, Aktion T50, Hinweis T255", {"PrimaryKey:+LfdNr:UP"}},
        {19, "KontoauszugImporte", "Fingerabdruck T64, Bankkonto T10, LfdNr L, Belegdatum Dt, Betrag C, Importdatum Dt",
         {"PrimaryKey:+Fingerabdruck:UP", "LfdNr:+LfdNr:"}},
    };
}

// Compares the fields one by one, by position. A failed ASSERT ends this helper but not the
// calling test, which goes on to the indexes.
void felderPruefen(const dao::TableDef& td, const std::vector<Feld>& soll, const QString& tabelle) {
    dao::Felder ist = td.Fields();
    // Has to come first: with differing counts the loop would ask for fields that do not exist or
    // miss surplus ones.
    ASSERT_EQ(ist.Count(), static_cast<int>(soll.size())) << tabelle.toStdString();
    for (size_t i = 0; i < soll.size(); ++i) {
        dao::Field f = ist(static_cast<int>(i));
        const std::string wo = (tabelle + u'.' + soll[i].name).toStdString();
        EXPECT_EQ(f.Name(), soll[i].name) << wo;
        EXPECT_EQ(f.Type(), soll[i].typ) << wo;
        EXPECT_EQ(f.Size(), soll[i].groesse) << wo;
        // Attributes is a set of bits, so the counter bit is masked out and the others are left
        // unchecked.
        EXPECT_EQ((f.Attributes() & dao::dbAutoIncrField) != 0, soll[i].zaehler) << wo;
        // Text and memo fields must accept an empty string; for the other types the property is
        // not checked.
        if (soll[i].typ == dao::dbText || soll[i].typ == dao::dbMemo) {
            EXPECT_TRUE(f.AllowZeroLength()) << wo;
        }
        // No field is mandatory or has a default, so a row can be inserted with just a few of its
        // columns, as the index test does.
        EXPECT_FALSE(f.Required()) << wo;
        EXPECT_TRUE(f.DefaultValue().isEmpty()) << wo;
    }
}

class Schema : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;

    // Creates a database without going through mandantAnlegen, so the test itself decides which
    // tables exist and in which layout.
    dao::Database neueDatenbank(const char* name = "TLDN001.MDB") {
        return dao::DBEngine::CreateDatabase(daten.pfad(name));
    }
    // A table of an older layout, built as the old program did.
    void alteTabelle(dao::Database& db, const QString& name, const QString& liste) {
        dao::TableDef td = db.CreateTableDef(name);
        // Just a text field passes its length; for the other types 0 is given, since their size
        // follows from the type.
        for (const Feld& f : felder(liste)) td.Fields().Append(td.CreateField(f.name, f.typ, f.typ == dao::dbText ? f.groesse : 0));
        // The table comes into being with this Append, so its fields have to be complete before
        // it.
        db.TableDefs().Append(td);
    }
    // Fetches the table definition anew on each call, so a list read after TabelleErzeugen shows
    // the appended fields.
    QStringList feldnamen(dao::Database& db, const QString& tabelle) {
        QStringList n;
        dao::Felder f = db.TableDefs(tabelle).Fields();
        for (int i = 0; i < f.Count(); ++i) n << f(i).Name();
        return n;
    }
    // Closes the default workspace, through which the DBEngine calls open their databases. It runs
    // before the members are destroyed, thus before the test directory goes.
    void TearDown() override { dao::DBEngine::Workspaces(0).Close(); }
};

TEST_F(Schema, NeueDatenbankHatAlleTabellenGenauWieDefiniert) {
    ASSERT_TRUE(daten.mandantAnlegen(1));
    dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(1));
    // Together with the loop over the expected names this also rules out surplus tables.
    EXPECT_EQ(db.TableDefs().Count(), 19);
    EXPECT_EQ(erwartet().size(), size_t(AnzahlTabellen));
    for (const Tabelle& t : erwartet()) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(TabellenName(t.nummer), U(t.name));
        ASSERT_TRUE(db.TableDefs().Enthaelt(U(t.name)));
        dao::TableDef td = db.TableDefs(U(t.name));
        felderPruefen(td, felder(t.felder), U(t.name));
        dao::Indizes ix = td.Indexes();
        // Equal counts plus a lookup of each expected name mean that no additional index goes
        // unnoticed.
        ASSERT_EQ(ix.Count(), t.indizes.size());
        for (const QString& soll : t.indizes) {
            // "Buchen:+KontoNr;+Buchungsjahr:UP" splits into name, fields and flags. In
            // "Suchname:+Suchname:" the last part is empty but still there, so teile[2] is valid
            // and means neither unique nor primary.
            const QStringList teile = soll.split(u':');
            ASSERT_TRUE(ix.Enthaelt(teile[0])) << soll.toStdString();
            dao::Index i = ix(teile[0]);
            EXPECT_EQ(i.FeldText(), teile[1]) << soll.toStdString();
            EXPECT_EQ(i.Unique(), teile[2].contains(u'U')) << soll.toStdString();
            EXPECT_EQ(i.Primary(), teile[2].contains(u'P')) << soll.toStdString();
        }
    }
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(Schema, IndizesWirkenWieDefiniert) {
    ASSERT_TRUE(daten.mandantAnlegen(1));
    dao::Database db = dao::DBEngine::OpenDatabase(daten.mandantPfad(1));
    // A plain index lets search names repeat.
    db.SqliteAusfuehren("INSERT INTO Kunden(Nr, Suchname) VALUES(1, 'Müller'), (2, 'MÜLLER')");
    // Date, voucher and running number are unique together, whatever the case.
    db.SqliteAusfuehren("INSERT INTO Journal(LfdNr, Belegdatum, Belegnummer) VALUES(1, 46000, 'a1')");
    // The same date and voucher as the first row is accepted, because LfdNr is part of the key and
    // differs.
    db.SqliteAusfuehren("INSERT INTO Journal(LfdNr, Belegdatum, Belegnummer) VALUES(2, 46000, 'a1')");
    EXPECT_THROW(db.SqliteAusfuehren("UPDATE Journal SET LfdNr = 1, Belegnummer = 'A1' WHERE LfdNr = 2"), dao::DaoError);
    // The counters count.
    db.SqliteAusfuehren("INSERT INTO Aktionsprotokoll(Aktion) VALUES('x'), ('y')");
    dao::Anweisung a(db, "SELECT max(LfdNr) FROM Aktionsprotokoll");
    ASSERT_TRUE(a.Schritt());
    // Numbering starts at 1, so 2 after two inserts shows that each row got its own number. This
    // relies on the log being empty in a new client.
    EXPECT_EQ(a.Spalte(0).ganzWert(), 2);
}

TEST_F(Schema, ListenZerlegen) {
    // A trailing ";" and short items are skipped; attributes only when given.
    auto f = FelderZerlegen(" A ,10, 5 ;B,4,0,16;kurz,1;;C,12,0; ");
    // The string has seven pieces. "kurz,1" has too few parts, one piece is empty and the last is
    // a blank; A, B and C remain.
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, "A");
    EXPECT_EQ(f[0].typ, dao::dbText);
    // Blanks around the parts are dropped: " 5 " is read as 5.
    EXPECT_EQ(f[0].groesse, 5);
    // A has three parts and B a fourth, 16; the flag keeps "no attributes given" apart from an
    // attribute value of 0.
    EXPECT_FALSE(f[0].mitAttributen);
    EXPECT_EQ(f[1].attribute, 16);
    EXPECT_TRUE(f[1].mitAttributen);
    EXPECT_EQ(f[2].typ, dao::dbMemo);

    // Only "-1" is true; the third part is always the unique flag.
    auto i = IndizesZerlegen("P,+A;+B,-1,-1/N,+C,0,-1/Q,+D,1,0/kurz,+E,-1");
    // "kurz,+E,-1" lacks the fourth part and is left out.
    ASSERT_EQ(i.size(), 3u);
    EXPECT_EQ(i[0].felder, "+A;+B");
    EXPECT_TRUE(i[0].eindeutig && i[0].primaer);
    // N carries "0,-1": the third part makes it not unique, the fourth primary. The parser does
    // not derive one flag from the other.
    EXPECT_TRUE(!i[1].eindeutig && i[1].primaer);
    // Q has a 1 in third place, which does not count as true.
    EXPECT_TRUE(!i[2].eindeutig && !i[2].primaer);
}

// Pins how TabelleErzeugen treats a table that already exists: missing fields are appended in
// groups, and a group is judged by a marker field rather than field by field. Kunden with Land but
// without UStPflichtig stays unchanged, while without Land both are added. It is no full
// comparison with the definition: the old Journal also lacks Belegnummer and does not get it.
TEST_F(Schema, MarkerregelFuerAeltereTabellen) {
    struct Fall {
        const char* beschreibung;
        int16_t nummer;
        QString alteFelder;      // empty: the table as the definition creates it
        QStringList angefuegt;   // names appended at the end, in order
    };
    QStringList budget;
    for (int m = 1; m <= 12; ++m) budget << QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QChar(u'0'));
    // These thirteen fields are appended together, in this order.
    const QStringList rechnungstexte = {"Kopfzeile1", "Kopfzeile2", "Fusszeile1", "Fusszeile2", "Fusszeile3",
                                        "Absenderzeile", "Hinweiszeile", "NettoText", "UStText", "BruttoText",
                                        "UStAufteilung", "MengeNachkomma", "EinzelpreisNachkomma"};
    const Fall faelle[] = {
        {"neue Kontenwerte bekommen die Budgetmonate beim naechsten Aufruf", tabKontenwerte, {}, budget},
        {"alte Kontenwerte ohne ManuellerABWert", tabKontenwerte, "KontoNr T10, ABSoll C, Buchungsjahr I, Budget C",
         budget + QStringList{"ManuellerABWert"}},
        {"alter Mandant ohne beide Gruppen, mit ErstesBuchungsjahr", tabMandant,
         "MandantNr I, Suchname T50, Buchungsjahr I, ErstesBuchungsjahr I",
         QStringList{U("Hauptwährung"), U("HauptwährungNachkomma")} + rechnungstexte},
        {"alter Mandant ohne beide Gruppen", tabMandant, "MandantNr I, Suchname T50",
         QStringList{"ErstesBuchungsjahr", U("Hauptwährung"), U("HauptwährungNachkomma")} + rechnungstexte},
        {"Mandant mit Waehrung, ohne Rechnungstexte", tabMandant, U("MandantNr I, Hauptwährung T5"),
         rechnungstexte},
        {"altes Journal mit Kostenstelle und Rechenart", tabJournal,
         "LfdNr L, Belegdatum Dt, Kostenstelle L, Rechenart T1",
         {"UStIdNr", U("Währung"), U("Währungsbetrag"), U("Währungseinheit"), U("Währungsstellen"), U("Währungkurs"),
          "OPKontoNr", "OPKontoArt", "OPVorgangsArt", "OPVorgangsNr", "OPZahlungsArt", "Festschreibungsdatum",
          "HistorieVorhanden"}},
        {"alte Buchungsvorlagen", tabBuchungsvorlagen, "Nr I, Buchungstext T50", {"Kostenstelle", "Rechenart"}},
        {"alte Kunden", tabKunden, "Nr L, Suchname T40, Btx T100", {"Land", "UStPflichtig"}},
        {"Kunden mit Land, ohne UStPflichtig: unveraendert", tabKunden, "Nr L, Land T30", {}},
        {"alte Artikel", tabArtikel, "Nr L, Suchname T40", {"BarcodeText"}},
        {"alter Vorgang", tabVorgang, "RgNr L, Datum Dt", {U("Währung"), "Lieferdatum"}},
        {"Vorgang mit Lieferdatum, ohne Waehrung: unveraendert", tabVorgang, "RgNr L, Lieferdatum Dt", {}},
        {"Tabelle ohne Marker bleibt wie sie ist", tabKonten, "KontoNr T10", {}},
        {"neue Tabelle ohne Marker", tabJournalHistorie, {}, {}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.beschreibung);
        // Each case gets a file of its own, F1.MDB, F2.MDB and so on, because several cases use
        // the same table name.
        dao::Database db = neueDatenbank(qPrintable(QStringLiteral("F%1.MDB").arg(++n)));
        const QString name = TabellenName(f.nummer);
        // With no old fields given, the first call creates the table and the call further down is
        // already the upgrade.
        if (f.alteFelder.isEmpty()) TabelleErzeugen(f.nummer, db);
        else alteTabelle(db, name, f.alteFelder);
        const QStringList vorher = feldnamen(db, name);
        TabelleErzeugen(f.nummer, db);
        const QStringList nachher = feldnamen(db, name);
        // The existing fields must keep their place at the front; new ones may just follow them.
        EXPECT_EQ(text(nachher.mid(0, vorher.size())), text(vorher));
        // What lies behind the old fields is exactly the expected group. For the old Kunden with 3
        // fields, mid(3) is "Land, UStPflichtig".
        EXPECT_EQ(text(nachher.mid(vorher.size())), text(f.angefuegt));
        // A further call adds nothing.
        TabelleErzeugen(f.nummer, db);
        EXPECT_EQ(text(feldnamen(db, name)), text(nachher));
        db.Close();
    }
    EXPECT_TRUE(anzeige.meldungen.empty());
}

TEST_F(Schema, AngefuegteFelderHabenTypUndGroesseDerGruppe) {
    dao::Database db = neueDatenbank();
    alteTabelle(db, "Kunden", "Nr L, Suchname T40");
    TabelleErzeugen(tabKunden, db);
    dao::TableDef td = db.TableDefs("Kunden");
    EXPECT_EQ(td.Fields("Land").Type(), dao::dbText);
    // The same length as in a new table, so upgraded and new clients hold the same values.
    EXPECT_EQ(td.Fields("Land").Size(), 30);
    EXPECT_TRUE(td.Fields("Land").AllowZeroLength());
    EXPECT_EQ(td.Fields("UStPflichtig").Type(), dao::dbBoolean);
    EXPECT_TRUE(td.Fields("UStPflichtig").DefaultValue().isEmpty());
}

TEST_F(Schema, FehlgeschlageneNeuanlageWirdGemeldetUndHinterlaesstKeineTabelle) {
    {
        dao::Database db = neueDatenbank();
        // Gives the file some content and closes it, so that it can be reopened read-only below.
        TabelleErzeugen(tabMandant, db);
        db.Close();
    }
    dao::Database nurLesen = dao::DBEngine::OpenDatabase(daten.pfad("TLDN001.MDB"), false, true);
    // The creation cannot write here. The error must not leave the function; it is turned into the
    // message checked next.
    TabelleErzeugen(tabKonten, nurLesen);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    // 3027 is DAO's error number for a database that is read-only.
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Fehler bei der Neuanlage der Datenbank-Tabelle: Konten\rFehler: 3027 / ")))
        << anzeige.meldungen[0].text.toStdString();
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbOKOnly);
    EXPECT_FALSE(nurLesen.TableDefs().Enthaelt("Konten"));
    // The waiting text is still the last one set after the failure, whereas the mouse pointer is
    // back to its default.
    EXPECT_EQ(anzeige.hilfetexte.back(), U("Bitte warten! Die Datenbank-Tabelle Konten wird neu erzeugt..."));
    EXPECT_EQ(anzeige.mauszeiger, zeiger::vbDefault);
}

}  // namespace
