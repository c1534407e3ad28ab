/*
 * Checks reading of foreign Jet files through FremdDatenbank and its table cursors, against one
 * Jet 3 and one Jet 4 fixture. A test opens the database, opens a table by name and steps a cursor
 * with Naechste(), which has to run before the first row can be read; zeilen() does this for a
 * whole table. Expected values are mostly built as Variants and compared with identisch().
 * Refusals arrive as DaoError, and fehlerVon() turns them into a number. The last test copies a
 * table into an in-memory SQLite database and checks the copy with SQL.
 */
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "platform/dao/DaoError.h"
#include "platform/dao/fremd/FremdDatenbank.h"
#include "platform/vb/Textvergleich.h"

using namespace dao::fremd;
using vb::VarType;

namespace {

// The path is joined from adjacent literals, so TALDRIN_FIXTURES_DIR has to expand to a string
// literal itself.
const QString kNwind = QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/nwind.mdb");
const QString kDatumstest = QStringLiteral(TALDRIN_FIXTURES_DIR "/jet/DateTestDatabase.mdb");

// Runs the step and returns the number of the DaoError it throws, or 0 if it returns normally. An
// exception of another type passes through and fails the test.
template <class F>
long fehlerVon(F&& schritt) {
    try {
        schritt();
        return 0;
    } catch (const dao::DaoError& e) {
        return e.Nummer();
    }
}

// Counts days from 30 December 1899, the zero point of OLE dates: 16 November 1994 gives 34654,
// and 1 January 1899 gives -363. An invalid date would give 0, because daysTo() then returns 0.
double oleTag(int j, int m, int t) { return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(j, m, t))); }

// All rows of a table, each as field name -> value.
std::vector<std::map<QString, vb::Variant>> zeilen(FremdTabelle& t) {
    std::vector<std::map<QString, vb::Variant>> alle;
    // Reads on from where the cursor stands and leaves it behind the last row, so a caller who
    // wants to read the same cursor again has to call Anfang() first.
    while (t.Naechste()) {
        std::map<QString, vb::Variant> z;
        for (size_t i = 0; i < t.Felder().size(); ++i) z[t.Felder()[i].name] = t.Wert(static_cast<int>(i));
        alle.push_back(std::move(z));
    }
    return alle;
}

}  // namespace

TEST(FremdeJetDatei, TabellenMitUmlautenUndAltemZeichensatz) {
    auto db = FremdDatenbank::Oeffnen(kNwind);
    EXPECT_EQ(db->JetVersion(), 3);
    // Compared as a list, so the order of the tables counts as well as their names.
    const QStringList erwartet{"Order Details", "Orders",    "Products",  "Shippers", "Categories",
                               "Customers",     "Employees", "Suppliers", "Umsätze"};
    EXPECT_EQ(db->Tabellen(), erwartet);
    for (const char* name : {"Umsätze", "umsätze", "UMSÄTZE"})
        EXPECT_EQ(db->TabellenName(QString::fromUtf8(name)), QStringLiteral("Umsätze")) << name;
    // The lookup ignores case, umlauts included, but does not treat "ae" as "ä". An unknown name
    // gives an empty string instead of an error.
    EXPECT_EQ(db->TabellenName(QStringLiteral("Umsaetze")), QString());
}

TEST(FremdeJetDatei, FelderMitJetTypen) {
    auto db = FremdDatenbank::Oeffnen(kNwind);
    // The size is that of the stored value in bytes for the fixed types and the character limit
    // for text, such as 5 for CustomerID. Memo and OLE fields have no fixed size and report 0.
    struct Fall {
        const char* tabelle;
        const char* feld;
        int typ;
        int groesse;
    } faelle[] = {
        {"Umsätze", "OrderID", dao::dbLong, 4},       {"Umsätze", "CustomerID", dao::dbText, 5},
        {"Umsätze", "OrderDate", dao::dbDate, 8},     {"Umsätze", "Freight", dao::dbCurrency, 8},
        {"Products", "UnitsInStock", dao::dbInteger, 2}, {"Products", "Discontinued", dao::dbBoolean, 1},
        {"Employees", "Notes", dao::dbMemo, 0},       {"Employees", "Photo", dao::dbLongBinary, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tabelle) + "." + f.feld);
        const auto felder = db->Felder(QString::fromUtf8(f.tabelle));
        auto it = std::find_if(felder.begin(), felder.end(),
                               [&](const dao::FeldInfo& i) { return i.name == QLatin1String(f.feld); });
        // Stops here when the field is missing, since the next lines dereference the iterator.
        ASSERT_NE(it, felder.end());
        EXPECT_EQ(it->typ, f.typ);
        EXPECT_EQ(it->groesse, f.groesse);
    }
    EXPECT_EQ(db->Felder(QStringLiteral("Umsätze")).size(), 14u);
}

TEST(FremdeJetDatei, WerteWieJetSieLiefert) {
    auto db = FremdDatenbank::Oeffnen(kNwind);
    // Opened in lower case on purpose: the table has to report its name as the file spells it.
    auto umsaetze = db->TabelleOeffnen(QStringLiteral("umsätze"));
    EXPECT_EQ(umsaetze->Name(), QStringLiteral("Umsätze"));
    const auto alle = zeilen(*umsaetze);
    // An assertion, because rows 0 and 1 are indexed below.
    ASSERT_EQ(alle.size(), 830u);
    const auto& erste = alle[0];
    EXPECT_TRUE(erste.at("OrderID").identisch(vb::Variant(int32_t(10330))));
    EXPECT_TRUE(erste.at("CustomerID").identisch(vb::Variant("LILAS")));
    EXPECT_TRUE(erste.at("OrderDate").identisch(vb::Variant::Datum(oleTag(1994, 11, 16))));
    // Currency holds ten-thousandths in an integer: 127500 / 10000 = 12.75.
    EXPECT_TRUE(erste.at("Freight").identisch(vb::Variant(vb::Currency::ausRoh(127500))));  // 12,75 exactly
    EXPECT_TRUE(erste.at("ShipAddress").identisch(vb::Variant("Carrera 52 con Ave. Bolívar #65-98 Llano Largo")));
    EXPECT_TRUE(alle[1].at("ShipRegion").istNull());  // Null, not ""
    // The whole column summed exactly, as Currency must.
    vb::Currency summe;
    for (const auto& z : alle) summe += z.at("Freight").currencyWert();
    // The same sum by a second route: raw integers read by field name straight from the cursor,
    // with the name in lower case to show that case does not matter.
    int64_t centSumme = 0;
    // zeilen() has used the cursor up; without going back, the second sum would not start at the
    // first row.
    umsaetze->Anfang();
    while (umsaetze->Naechste()) centSumme += umsaetze->Wert(QStringLiteral("freight")).currencyWert().roh();
    EXPECT_EQ(summe.roh(), centSumme);
    // One cent is 100 ten-thousandths, so a sum of whole cents leaves no remainder.
    EXPECT_EQ(summe.roh() % 100, 0);  // whole cents, no drift in ten-thousandths

    auto produkte = zeilen(*db->TabelleOeffnen(QStringLiteral("Products")));
    // True is -1 in VB, not 1. Both counts must be above zero, otherwise a reader that gave the
    // same value for every row would pass.
    int wahr = 0, falsch = 0;
    for (const auto& z : produkte) {
        const vb::Variant& d = z.at("Discontinued");
        ASSERT_EQ(d.typ(), VarType::Boolean);
        (d.ganzWert() == -1 ? wahr : falsch)++;
        EXPECT_EQ(z.at("UnitsInStock").typ(), VarType::Integer);
    }
    EXPECT_GT(wahr, 0);
    EXPECT_GT(falsch, 0);

    auto kunden = zeilen(*db->TabelleOeffnen(QStringLiteral("Customers")));
    std::map<QString, QString> ort;
    // Indexing the map with a missing customer yields an empty city, so a lost row shows up as a
    // failed comparison below.
    for (const auto& z : kunden) ort[z.at("CustomerID").textWert()] = z.at("City").textWert();
    EXPECT_EQ(ort[QStringLiteral("FRANK")], QStringLiteral("München"));
    EXPECT_EQ(ort[QStringLiteral("BERGS")], QStringLiteral("Luleå"));
}

TEST(FremdeJetDatei, MemoUndOleObjekt) {
    auto db = FremdDatenbank::Oeffnen(kNwind);
    auto t = db->TabelleOeffnen(QStringLiteral("Employees"));
    const int notiz = t->FeldIndex(QStringLiteral("Notes")), bild = t->FeldIndex(QStringLiteral("Photo"));
    // Memo lengths and endings as the file holds them (some memos span
    // further pages).
    const std::vector<std::pair<int, const char*>> erwartet = {
        {175, " a member of Toastmasters International."}, {448, "d the Pacific Rim Importers Association."},
        {239, "o sales representative in February 1992."}, {218, "orarily from July through November 1992."},
        {448, "es Management.\"  He is fluent in French."}, {324, "d write French, Portuguese, and Spanish."},
        {285, "rred to the London office in March 1993."}, {151, "ss French.  She reads and writes French."},
        {95, "ge.  She is fluent in French and German."}};
    size_t n = 0;
    while (t->Naechste()) {
        // Guards the index into the expected list if the table yields more rows than it has
        // entries; the check after the loop catches too few.
        ASSERT_LT(n, erwartet.size());
        const vb::Variant& v = t->Wert(notiz);
        ASSERT_EQ(v.typ(), VarType::String);
        EXPECT_EQ(v.textWert().size(), erwartet[n].first) << n;
        // Length and ending together show that a memo spread over several pages was joined
        // completely and in the right order.
        EXPECT_TRUE(v.textWert().endsWith(QLatin1String(erwartet[n].second))) << n;
        // Wert() gives Null for an OLE field although it has content; the bytes come from
        // Binaer().
        EXPECT_TRUE(t->Wert(bild).istNull());
        EXPECT_GT(t->Binaer(bild).size(), 1000) << n;
        ++n;
    }
    EXPECT_EQ(n, erwartet.size());
}

TEST(FremdeJetDatei, Jet4DatumAusserhalbDesUeblichenBereichs) {
    auto db = FremdDatenbank::Oeffnen(kDatumstest);
    EXPECT_EQ(db->JetVersion(), 4);
    EXPECT_EQ(db->Tabellen(), QStringList{QStringLiteral("DateTest")});
    auto t = db->TabelleOeffnen(QStringLiteral("DateTest"));
    EXPECT_EQ(t->Felder()[5].groesse, 255);  // characters, though Jet 4 stores two bytes each
    const auto alle = zeilen(*t);
    ASSERT_EQ(alle.size(), 6u);
    // Dates before the OLE zero day are negative, such as -728 for 1 January 1898, and must come
    // through unchanged. The time column carries whole dates here too.
    struct Fall {
        int id;
        double datumZeit, datum, zeit;
        const char* lang;
    } faelle[] = {
        {1, oleTag(2021, 12, 2), oleTag(2021, 12, 2), oleTag(2021, 12, 2), "Hello"},
        {2, oleTag(9999, 1, 1), oleTag(9999, 1, 1), oleTag(9999, 1, 1), "Year 9999"},
        {3, oleTag(1898, 1, 1), oleTag(1899, 1, 1), oleTag(1900, 1, 1), "Pre-1900 years"},
        {4, oleTag(632, 1, 1), oleTag(633, 1, 1), oleTag(634, 1, 1), "Pre-1000 years"},
        {6, oleTag(2021, 12, 2), oleTag(2021, 12, 2), oleTag(2021, 12, 2), "New line\r\nin field"},  // CR LF kept
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.id);
        // Ids start at 1 and rows at 0, so id 6 is row 5. The id column is compared first, which
        // confirms that the rows come in this order. Id 5 has no case here.
        const auto& z = alle[static_cast<size_t>(f.id - 1)];
        EXPECT_TRUE(z.at("IDCol").identisch(vb::Variant(int32_t(f.id))));
        EXPECT_TRUE(z.at("DateTimeCol").identisch(vb::Variant::Datum(f.datumZeit)));
        EXPECT_TRUE(z.at("DateCol").identisch(vb::Variant::Datum(f.datum)));
        EXPECT_TRUE(z.at("TimeCol").identisch(vb::Variant::Datum(f.zeit)));
        EXPECT_EQ(z.at("LongTextCol").textWert(), QString::fromUtf8(f.lang));
    }
}

TEST(FremdeJetDatei, SchreibenWirdAbgewiesen) {
    auto db = FremdDatenbank::Oeffnen(kNwind);
    auto t = db->TabelleOeffnen(QStringLiteral("Umsätze"));
    // Puts the cursor on a row, so that Edit and Delete have a current record and the refusal
    // cannot stem from a missing one.
    ASSERT_TRUE(t->Naechste());
    // The four editing calls share one signature, so a table of member pointers can run each of
    // them through the same check of number and message.
    void (FremdTabelle::*schritte[])() = {&FremdTabelle::AddNew, &FremdTabelle::Edit, &FremdTabelle::Update,
                                          &FremdTabelle::Delete};
    for (auto schritt : schritte) {
        try {
            (t.get()->*schritt)();
            // Records the failure and carries on, so the remaining calls are still tried.
            ADD_FAILURE() << "no error";
        } catch (const dao::DaoError& e) {
            EXPECT_EQ(e.Nummer(), 3027);
            EXPECT_EQ(e.Beschreibung(),
                      QStringLiteral("Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."));
        }
    }
    EXPECT_TRUE(t->Wert(0).identisch(vb::Variant(int32_t(10330))));  // the cursor is unharmed
}

TEST(FremdeJetDatei, Fehlerfaelle) {
    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("TLDN001.MDB"));
    sqlite3* s = nullptr;
    sqlite3_open(QFile::encodeName(sqlite).constData(), &s);
    // SQLite writes the file header with the first change. Without this table the file would stay
    // empty and would not show that a real SQLite file is told apart by content, despite its .MDB
    // name.
    sqlite3_exec(s, "CREATE TABLE a (x)", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    EXPECT_TRUE(IstJetDatei(kNwind));
    EXPECT_TRUE(IstJetDatei(kDatumstest));
    EXPECT_FALSE(IstJetDatei(sqlite));  // our own client files are no Jet files
    // Two different failures on opening: 3049 for a file that exists but is not a Jet database,
    // 3024 for one that does not exist.
    EXPECT_EQ(fehlerVon([&] { FremdDatenbank::Oeffnen(sqlite); }), 3049);
    EXPECT_EQ(fehlerVon([&] { FremdDatenbank::Oeffnen(dir.filePath(QStringLiteral("fehlt.mdb"))); }), 3024);
    auto db = FremdDatenbank::Oeffnen(kNwind);
    // The system catalogue exists in the file but is treated like an unknown table, with the same
    // 3078.
    EXPECT_EQ(fehlerVon([&] { db->TabelleOeffnen(QStringLiteral("MSysObjects")); }), 3078);
    EXPECT_EQ(fehlerVon([&] { db->Felder(QStringLiteral("Buchungen")); }), 3078);
    auto t = db->TabelleOeffnen(QStringLiteral("Shippers"));
    // An unknown field name raises 3265 even with no current row, while a valid index without a
    // row gives Null.
    EXPECT_EQ(fehlerVon([&] { t->Wert(QStringLiteral("Telefon")); }), 3265);
    EXPECT_TRUE(t->Wert(0).istNull());  // before the first row
}

TEST(FremdeJetDatei, ZweiCursorNebeneinander) {
    // Each cursor has its own page buffer: reading two tables in turn must
    // give the same rows as reading each alone.
    auto db = FremdDatenbank::Oeffnen(kNwind);
    // The reference rows, read with no other cursor in use.
    const auto allein = zeilen(*db->TabelleOeffnen(QStringLiteral("Order Details")));
    auto a = db->TabelleOeffnen(QStringLiteral("Order Details"));
    auto b = db->TabelleOeffnen(QStringLiteral("Umsätze"));
    size_t n = 0;
    while (a->Naechste()) {
        // Moves b one row on for each row of a. When b reaches its end it goes back to the start
        // and takes the first row, so both cursors stay busy whatever their row counts.
        b->Naechste() || (b->Anfang(), b->Naechste());
        ASSERT_LT(n, allein.size());
        for (size_t i = 0; i < a->Felder().size(); ++i)
            ASSERT_TRUE(a->Wert(static_cast<int>(i)).identisch(allein[n].at(a->Felder()[i].name))) << n;
        ++n;
    }
    // Catches a cursor that ended early because of the other one.
    EXPECT_EQ(n, allein.size());
}

TEST(FremdeJetDatei, KopieNachSqlite) {
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &s), SQLITE_OK);
    // Registered before the copy, because SQLite looks a collation up by name on the connection
    // and fails statements that need an unknown one. The callback gets lengths in bytes, and its
    // texts need not end in a zero.
    sqlite3_create_collation(s, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
        return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
    });
    auto db = FremdDatenbank::Oeffnen(kNwind);
    const auto felder = db->TabelleKopieren(s, QStringLiteral("Umsätze"), QStringLiteral("Fremd Umsätze"));
    EXPECT_EQ(felder.size(), 14u);

    // Returns the first column of the first row, or -1 if there is none. Bad SQL also ends at -1:
    // the statement stays null, stepping it does not return a row, and finalizing null does
    // nothing.
    auto zahl = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s, sql, -1, &st, nullptr);
        int64_t w = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return w;
    };
    int64_t summe = 0;
    auto t = db->TabelleOeffnen(QStringLiteral("Umsätze"));
    while (t->Naechste()) summe += t->Wert(QStringLiteral("Freight")).currencyWert().roh();
    EXPECT_EQ(zahl("SELECT count(*) FROM \"Fremd Umsätze\""), 830);
    EXPECT_EQ(zahl("SELECT sum(Freight) FROM \"Fremd Umsätze\""), summe);  // ten-thousandths as integers
    // Both counts agree only if no row holds an empty string, so Null must have been copied as
    // NULL.
    EXPECT_EQ(zahl("SELECT count(*) FROM \"Fremd Umsätze\" WHERE ShipRegion IS NULL"),
              zahl("SELECT count(*) FROM \"Fremd Umsätze\" WHERE ShipRegion IS NULL OR ShipRegion = ''"));
    EXPECT_GT(zahl("SELECT count(*) FROM \"Fremd Umsätze\" WHERE ShipCity = 'münchen'"), 0);  // the text collation
    // Dates are stored as floating-point day numbers, not as text.
    EXPECT_EQ(zahl("SELECT typeof(OrderDate) = 'real' FROM \"Fremd Umsätze\" LIMIT 1"), 1);

    // A second copy under the same name fails and leaves the first intact.
    EXPECT_EQ(fehlerVon([&] { db->TabelleKopieren(s, QStringLiteral("Shippers"), QStringLiteral("Fremd Umsätze")); }),
              3043);
    // The refused copy came from Shippers; an unchanged count shows that it neither replaced the
    // table nor added rows to it.
    EXPECT_EQ(zahl("SELECT count(*) FROM \"Fremd Umsätze\""), 830);
    sqlite3_close(s);
}
