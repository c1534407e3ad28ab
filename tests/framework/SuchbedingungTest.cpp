/*
 * Checks the functions that turn search input into SQL conditions, mostly by running the result.
 * SuchRelation builds one comparison from field, relation and typed value, RelationAnfuegen chains
 * several, and VonBisBedingung and VolltextBedingung cover ranges and full text.
 * SuchbedingungPruefen decides whether a text is a plain condition over the given fields. The
 * fixture stores three bookings in a fresh client database, and treffer returns the numbers of
 * those a condition selects, so the tests compare effects and not SQL wording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "framework/Suchbedingung.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"

namespace {

using dao::dbBoolean;
using dao::dbCurrency;
using dao::dbDate;
using dao::dbDouble;
using dao::dbInteger;
using dao::dbLong;
using dao::dbText;

// The type decides how a typed value is read: the same text can be valid for a text field and
// refused for a number or a date.
const Suchfeld datum{"Journal.Belegdatum", dbDate};
const Suchfeld text{"Journal.Buchungstext", dbText};
const Suchfeld beleg{"Journal.Belegnummer", dbText};
const Suchfeld brutto{"Journal.Brutto", dbCurrency};
const Suchfeld ea{"Journal.EA", dbBoolean};
const Suchfeld vorlage{"Journal.Vorlagennummer", dbInteger};
const Suchfeld kst{"Journal.Kostenstelle", dbLong};
const Suchfeld kurs{"Journal.Währungkurs", dbDouble};

std::vector<Suchfeld> alleFelder() { return {datum, text, beleg, brutto, ea, vorlage, kst, kurs}; }

// Three bookings whose values each case tells apart.
class Suchbedingung : public ::testing::Test {
protected:
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    dao::Database db;

    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        db = AktiverMandant().MandantDatenbank;
        // Date literals between # signs are written month first, and the doubled quote stores the
        // name as O'Neil. That quote tests whether search values are escaped.
        db.Execute("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Brutto, EA, Vorlagennummer, "
                   "Kostenstelle, Währungkurs) VALUES (1, #01-15-2024#, 'A1', 'Kasse O''Neil', 12.5, True, 3, 100, 1.5)",
                   dao::dbFailOnError);
        db.Execute("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Brutto, EA, Vorlagennummer, "
                   "Kostenstelle, Währungkurs) VALUES (2, #12-31-2024#, 'B2', 'Bank', 100, False, 7, 200, 0.25)",
                   dao::dbFailOnError);
        db.Execute("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Buchungstext, Brutto, EA, Vorlagennummer, "
                   "Kostenstelle, Währungkurs) VALUES (3, #03-01-2025#, 'C3', 'Kassenbuch', 1234.56, True, 12, 300, 2)",
                   dao::dbFailOnError);
    }
    // The LfdNr of the bookings the condition selects, "1 3".
    std::string treffer(const QString& bedingung) {
        // The sorting makes the result string independent of the order in which the database finds
        // the rows.
        dao::Recordset rs = db.OpenRecordset("SELECT LfdNr FROM Journal WHERE " + bedingung + " ORDER BY LfdNr",
                                             dao::dbOpenSnapshot);
        std::string s;
        for (; !rs.Eof(); rs.MoveNext()) s += (s.empty() ? "" : " ") + vb::CStr(rs.Wert(0)).toStdString();
        return s;
    }
};

TEST_F(Suchbedingung, RelationsByFieldTypeSelectTheRightRows) {
    struct Fall {
        Suchfeld feld;
        const char* relation;
        const char* wert;
        const char* erwartet;  // nullptr: refused
    };
    // Values are typed the German way. "1.000" must mean one thousand: read as 1, it would select
    // all three bookings and not just number 3. Text comparison ignores case, so "bank" finds
    // "Bank". A value that does not fit the type, or an unknown relation, gives no condition at
    // all.
    const Fall faelle[] = {
        {text, "=", "bank", "2"},
        {text, "=", "Kasse O'Neil", "1"},
        {text, "Like", "Kasse*", "1 3"},
        {text, "<>", "Bank", "1 3"},
        {beleg, ">", "A9", "2 3"},
        {datum, ">=", "31.12.2024", "2 3"},
        {datum, "<", "1.1.2025", "1 2"},
        {datum, "=", "15.01.2024", "1"},
        {datum, "=", "32.13.2024", nullptr},
        {datum, "=", "#01-01-2024# OR 1=1", nullptr},
        {brutto, "<=", "12,50", "1"},
        {brutto, ">", "1.000", "3"},
        {brutto, "=", "1234,56", "3"},
        {brutto, ">", "abc", nullptr},
        {brutto, ">", "0 OR 1=1", nullptr},
        {ea, "=", "Wahr", "1 3"},
        {ea, "=", "Nein", "2"},
        {ea, "=", "-1", "1 3"},
        {ea, "=", "vielleicht", nullptr},
        {vorlage, ">", "abc", nullptr},
        {vorlage, "<>", "7", "1 3"},
        {vorlage, ">", "8", "3"},
        {kst, "=", "200", "2"},
        {kurs, ">=", "0,5", "1 3"},
        {kurs, "<", "0,3", "2"},
        {text, "= 'x' OR 1=1 OR", "x", nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.feld.name.toStdString() + " " + f.relation + " " + f.wert);
        const std::optional<QString> r = SuchRelation(f.feld, QString::fromUtf8(f.relation), QString::fromUtf8(f.wert));
        if (!f.erwartet) {
            // The message is evaluated only when the expectation fails, and then r does hold a
            // value, so the access is valid.
            EXPECT_FALSE(r.has_value()) << r->toStdString();
            continue;
        }
        ASSERT_TRUE(r.has_value());
        // Whatever SuchRelation builds must also pass the check, otherwise the program would
        // reject its own conditions.
        EXPECT_TRUE(SuchbedingungPruefen(*r, alleFelder())) << r->toStdString();
        EXPECT_EQ(treffer(*r), f.erwartet) << r->toStdString();
    }
}

TEST_F(Suchbedingung, ChainsBracketWhatCameBefore) {
    struct Glied { const char* verknuepfung; Suchfeld feld; const char* relation; const char* wert; };
    struct Fall { std::vector<Glied> glieder; const char* erwartet; };
    // A chain is worked off from left to right, against SQL's rule that AND binds first. The first
    // case means (Bank or over 1000) and EA true, which leaves booking 3; without brackets booking
    // 2 would be found as well. "Nicht" joins as "and not".
    const Fall faelle[] = {
        {{{"", text, "=", "Bank"}, {"Oder", brutto, ">", "1000"}, {"Und", ea, "=", "Wahr"}}, "3"},
        {{{"", ea, "=", "Wahr"}, {"Und", text, "=", "Bank"}, {"Oder", kst, "=", "200"}}, "2"},
        {{{"", brutto, ">", "10"}, {"Nicht", text, "Like", "Kasse*"}}, "2"},
        {{{"", text, "Like", "K*"}, {"Oder", datum, ">", "01.01.2025"}, {"Nicht", ea, "=", "Falsch"}}, "1 3"},
    };
    for (const Fall& f : faelle) {
        QString sql;
        for (const Glied& g : f.glieder) {
            const std::optional<QString> r = SuchRelation(g.feld, g.relation, g.wert);
            ASSERT_TRUE(r.has_value());
            // The first link has no connecting word and meets an empty sql, so its relation simply
            // starts the chain.
            sql = RelationAnfuegen(sql, g.verknuepfung, *r);
        }
        SCOPED_TRACE(sql.toStdString());
        EXPECT_TRUE(SuchbedingungPruefen(sql, alleFelder()));
        EXPECT_EQ(treffer(sql), f.erwartet);
    }
}

TEST_F(Suchbedingung, FullTextFromToAndSearchWithFilter) {
    // Finds "Kasse O'Neil": case is ignored, and the quote in the search text must not end the SQL
    // literal.
    EXPECT_EQ(treffer(VolltextBedingung({beleg.name, text.name}, "o'n")), "1");
    EXPECT_EQ(treffer(VolltextBedingung({beleg.name, text.name}, "2b")), "2");  // across the fields: B2 and Bank
    EXPECT_EQ(treffer(VolltextBedingung({text.name}, "KASSE")), "1 3");
    EXPECT_TRUE(VolltextBedingung({text.name}, "").isEmpty());

    struct Fall { std::vector<VonBisZeile> zeilen; const char* suchwert; const char* erwartet; int fehlerzeile; };
    // The second column is the stored form of the cells: from and to separated by a semicolon,
    // each row closed by @. Both limits belong to the range, as 150 to 300 includes the booking
    // with 300. Blank cells set no limit, and the last number is the index of the faulty row, or
    // -1.
    const Fall faelle[] = {
        {{{text, "", ""}, {brutto, "", "12,50"}}, ";@;12,50@", "1", -1},
        {{{datum, "31.12.2019", ""}, {kst, "150", "300"}}, "31.12.2019;@150;300@", "2 3", -1},
        {{{ea, "Wahr", "Wahr"}, {beleg, "B", "Z"}}, "Wahr;Wahr@B;Z@", "3", -1},
        {{{text, "  ", " "}, {brutto, "", ""}}, "  ; @;@", "", -1},
        {{{text, "A", ""}, {datum, "", "gestern"}}, "A;@;gestern@", "", 1},
    };
    for (const Fall& f : faelle) {
        const VonBisErgebnis e = VonBisBedingung(f.zeilen);
        SCOPED_TRACE(e.bedingung.toStdString());
        EXPECT_EQ(e.suchwert, QString::fromUtf8(f.suchwert));
        EXPECT_EQ(e.fehlerzeile, f.fehlerzeile);
        // One faulty row drops the whole condition: in the last case row 0 is valid, yet "gestern"
        // in row 1 leaves nothing to search with. The stored cells are still returned.
        if (e.fehlerzeile >= 0 || e.bedingung.isEmpty()) {
            EXPECT_TRUE(e.bedingung.isEmpty());
            continue;
        }
        EXPECT_EQ(treffer(e.bedingung), f.erwartet);
        // shown again, the same cells come back
        const auto zurueck = VonBisZerlegen(e.suchwert, int(f.zeilen.size()));
        for (size_t i = 0; i < f.zeilen.size(); ++i) {
            EXPECT_EQ(zurueck[i].first, f.zeilen[i].von.trimmed());
            EXPECT_EQ(zurueck[i].second, f.zeilen[i].bis);
        }
    }

    // a search with OR must not leak past the filter
    EXPECT_EQ(treffer(BedingungenVerbinden("Buchungstext = 'Bank' OR EA = True", "Brutto > 1000")), "3");
    EXPECT_EQ(BedingungenVerbinden("", "Brutto > 1"), "Brutto > 1");
    // A filter of blanks counts as none, so no dangling AND is appended.
    EXPECT_EQ(BedingungenVerbinden("EA = True", " "), "EA = True");
}

TEST(SuchbedingungPruefen, RefusesWhatIsNoConditionOverTheFields) {
    const char* versuche[] = {
        "1=1 UNION SELECT Name, Passwort FROM Benutzer",
        "Buchungstext IN (SELECT Passwort FROM Benutzer)",
        "EXISTS (SELECT * FROM Konten)",
        "Brutto > 0; DELETE * FROM Journal",
        "Brutto > 0) OR (1=1",
        "Brutto > 0 -- Rest",
        "Brutto > 0 /* */ OR 1=1",
        "Unbekannt = 1",
        "Journal.[Brutto] > (SELECT MAX(Brutto) FROM Journal)",
        "Buchungstext = 'a'' OR ''1''=''1'",  // harmless: one literal - accepted below
    };
    const std::vector<Suchfeld> felder = alleFelder();
    // Stops one short of the end, because the last entry is the one that must be accepted.
    for (size_t i = 0; i + 1 < std::size(versuche); ++i) {
        SCOPED_TRACE(versuche[i]);
        EXPECT_FALSE(SuchbedingungPruefen(versuche[i], felder));
    }
    // The doubled quotes stay inside the literal, so the OR in it is text and not an operator.
    EXPECT_TRUE(SuchbedingungPruefen(versuche[std::size(versuche) - 1], felder));
    // A field is recognised with or without its table name and with or without brackets.
    EXPECT_TRUE(SuchbedingungPruefen("Journal.[Brutto] > 10 AND Buchungstext Like 'K*'", felder));
    EXPECT_TRUE(SuchbedingungPruefen("", felder));
}

}  // namespace
