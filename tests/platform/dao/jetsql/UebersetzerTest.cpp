/*
 * Checks the translation of Jet SQL into SQLite SQL, largely by running the result: a query goes
 * through JetDb against the rows of MandantAnlegen, and its rows come back as one string that is
 * compared with the expected text. Other tests look at what the translation reports, such as
 * column types, parameters, the target table or the error number for a statement that is not
 * understood. The fixture gives each test a new in-memory database and an emptied translation
 * cache, so a test may change rows and schema freely. Expected values follow from the fixture rows
 * and change with them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "JetTestDb.h"
#include "platform/dao/DaoError.h"
#include "platform/vb/Datum.h"

using namespace dao;
using jettest::JetDb;

namespace {

// The account sheet's journal view of account k, built as the program builds it.
QString kontoSql(const QString& konto, bool summen, bool monatlich) {
    // Doubling the quote keeps it inside the literal: Kä'1 becomes 'Kä''1'.
    QString k = u'\'' + QString(konto).replace(u'\'', QStringLiteral("''")) + u'\'';
    // The first matching role decides: the account as Ausgangskonto, then as Gegenkonto, then as
    // UStKonto, and EA picks the side. For account 1000, booking 4 matches only UStKonto and EA is
    // true, so soll is UStBetrag, 3.8. The innermost IIF has no third argument and would give
    // Null, but the WHERE clause lets no such booking through.
    QString soll = QStringLiteral("IIF(Ausgangskonto = %1, IIF(EA, 0, Brutto), IIF(Gegenkonto = %1, IIF(EA, Netto, 0), "
                                  "IIF(UStKonto = %1, IIF(EA, UStBetrag, 0))))").arg(k);
    // Mirrors soll with the EA branches swapped, so a booking puts its amount on one side and 0 on
    // the other.
    QString haben = QStringLiteral("IIF(Ausgangskonto = %1, IIF(EA, Brutto, 0), IIF(Gegenkonto = %1, IIF(EA, 0, Netto), "
                                   "IIF(UStKonto = %1, IIF(EA, 0, UStBetrag))))").arg(k);
    // The + passes a Null on, so a Null or blank UStKonto is tested first; without that, booking 2
    // would show Null instead of 1000 for Kä'1.
    QString gegen = QStringLiteral(
        "IIF(Ausgangskonto = %1, Gegenkonto + IIF(ISNULL(UStKonto) OR TRIM(UStKonto) = '', '', ',' + UStKonto), "
        "IIF(Gegenkonto = %1, Ausgangskonto + IIF(ISNULL(UStKonto) OR TRIM(UStKonto) = '', '', ',' + UStKonto), "
        "IIF(UStKonto = %1, Ausgangskonto + ',' + Gegenkonto, '')))").arg(k);
    // With the literal on the left of IN and the columns in the list, a booking is found whichever
    // of the three roles the account has.
    QString wo = QStringLiteral(" WHERE (%1 IN (Ausgangskonto, Gegenkonto, UStKonto))").arg(k);
    // monatlich is asked first and wins over summen. The arg call with several arguments fills all
    // places in one pass, so a percent sign followed by a digit inside an account name is not
    // taken for a placeholder.
    if (monatlich)
        return QStringLiteral("SELECT Format(Month(Belegdatum), '00') as Monat, Year(Belegdatum) as Jahr, SUM(%1) AS Sollbetrag, "
                              "SUM(%2) AS Habenbetrag FROM Journal%3 GROUP BY Month(Belegdatum), Year(Belegdatum) "
                              "ORDER BY Year(Belegdatum), Month(Belegdatum)").arg(soll, haben, wo);
    if (summen)
        return QStringLiteral("SELECT SUM(%1) AS Sollbetrag, SUM(%2) AS Habenbetrag FROM Journal%3").arg(soll, haben, wo);
    return QStringLiteral("SELECT LfdNr, Sollbetrag, Habenbetrag, Gegenkonten FROM (SELECT %1 AS Sollbetrag, %2 AS Habenbetrag, "
                          "Journal.Buchungstext AS BuchungText, %3 AS Gegenkonten, Journal.* FROM Journal%4) AS q ORDER BY LfdNr")
        .arg(soll, haben, gegen, wo);
}

class JetSqlZeilen : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache lives outside the fixture, so an entry left by an earlier test could otherwise
        // answer for the same SQL.
        jet::UebersetzungsCacheLeeren();
        jettest::MandantAnlegen(db);
    }
    JetDb db;
};

}  // namespace

TEST_F(JetSqlZeilen, AbfragenLiefernDieZeilenWieJet) {
    struct Fall { QString sql; const char* zeilen; };
    // The expected numbers can be worked out from the fixture. For the totals of Kä'1, bookings 2,
    // 3 and 4 give 50.5 + 0.1 + 20 = 70.6; the sum over Journal is 119 + 50.5 + 0.1 + 23.8 + 12.5
    // = 205.9, and the average Kostenstelle is (10 + 0 + 10 + 20 + 0) / 5 = 8. Halves round to the
    // even number, so CInt(2.5) is 2 and Round of 50.5 is 50. CCur(50.5 / 3) keeps four decimals,
    // 16.8333.
    const Fall faelle[] = {
        // account sheet of an account with a quote and an umlaut: per booking, totals, per month
        {kontoSql(QStringLiteral("Kä'1"), false, false), "2|50.5|0|1000; 3|0.1|0|1200; 4|20|0|1576,1000"},
        {kontoSql(QStringLiteral("kä'1"), true, false), "70.6|0"},
        {kontoSql(QStringLiteral("Kä'1"), false, true), "12|2019|50.5|0; 01|2020|20.1|0"},
        {kontoSql(QStringLiteral("1000"), false, false), "1|0|119|4400,1576; 2|0|50.5|Kä'1; 4|3.8|0|1576,Kä'1"},
        // crosstab of the cash report: pivot values without regard to case, exact Currency sums
        {QStringLiteral("TRANSFORM Sum(Brutto) AS SWert SELECT Währung, Datum as Zeitraum FROM Vorgang GROUP BY Datum, Währung "
                        "ORDER BY Datum ASC ,Währung ASC PIVOT Zahlungsart IN('B', 'S', 'K', 'Z', 'Gesamt')"),
         "CHF|10.01.2020|Null|Null|7|Null|Null; EUR|10.01.2020|15.55|Null|Null|Null|Null; EUR|11.01.2020|Null|Null|Null|3.3|Null"},
        // IIf with two arguments gives Null; a Null condition takes the false branch
        {QStringLiteral("SELECT LfdNr, IIf(EA, Brutto) AS B, IIf(UStBetrag > 1, 'ja', 'nein') AS U FROM Journal ORDER BY LfdNr"),
         "1|119|ja; 2|Null|nein; 3|0.1|nein; 4|23.8|ja; 5|Null|nein"},
        // + propagates Null, & takes it as ""
        {QStringLiteral("SELECT LfdNr, UStKonto + '-' AS P, UStKonto & '-' AS A, Buchungstext & UStKonto AS N FROM Journal "
                        "WHERE LfdNr IN (2, 4) ORDER BY LfdNr"),
         "2|Null|-|MÜLLER Gutschrift; 4|1000-|1000-|1000"},
        {QStringLiteral("SELECT LfdNr, IsNull(Buchungstext & Null) AS X FROM Journal WHERE LfdNr IN (1, 4) ORDER BY LfdNr"),
         "1|Falsch; 4|Wahr"},
        // LIKE without regard to case, umlauts included; "Muller" is another word
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Buchungstext LIKE 'mü*' ORDER BY LfdNr"), "1; 2"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Buchungstext NOT LIKE '*[äöü]*' ORDER BY LfdNr"), "3"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Brutto LIKE '12*'"), "5"},
        {QStringLiteral("SELECT Count(*) FROM Journal WHERE LfdNr LIKE '#'"), "5"},
        // dates: BETWEEN across the year end, bounds in either order, both literal forms
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Belegdatum BETWEEN #12-31-2019# AND #01-15-2020# ORDER BY LfdNr"), "2; 3; 4"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Belegdatum BETWEEN #2020-01-01# AND #12-20-2019# ORDER BY LfdNr"), "1; 2; 3"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE (Belegdatum >= #01-01-2020#) AND (Belegdatum <= #01-31-2020#) ORDER BY LfdNr"), "3; 4"},
        // Currency: exact sums and comparisons with decimal literals
        {QStringLiteral("SELECT Sum(Brutto), Min(Brutto), Max(Netto), Avg(Kostenstelle) FROM Journal"), "205.9|0.1|100|8"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Brutto = 0.1"), "3"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Netto >= 50.50 ORDER BY LfdNr"), "1; 2"},
        {QStringLiteral("SELECT LfdNr, Brutto - Netto AS USt, Brutto * 2 AS Doppelt FROM Journal WHERE UStBetrag <> 0 ORDER BY LfdNr"),
         "1|19|238; 4|3.8|47.6"},
        // Boolean values are -1/0 and NOT/AND/OR work on them
        {QStringLiteral("SELECT LfdNr, EA, NOT EA AS N, (Brutto > Netto) AS G FROM Journal WHERE LfdNr <= 2 ORDER BY LfdNr"),
         "1|Wahr|Falsch|Wahr; 2|Falsch|Wahr|Falsch"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE EA = True AND NOT ISNULL(UStBetrag) ORDER BY LfdNr"), "1; 4"},
        {QStringLiteral("SELECT Count(*) FROM Journal WHERE NOT EA OR Kostenstelle = 20"), "3"},
        // texts compare without regard to case; umlauts are letters of their own
        {QStringLiteral("SELECT KontoNr FROM Konten WHERE Bezeichnung = 'KASSE' OR Bezeichnung = 'ärger' OR Bezeichnung = 'Bänk'"),
         "1000; 3000"},
        {QStringLiteral("SELECT Bezeichnung FROM Konten WHERE Kontoart IN ('A','b') ORDER BY Bezeichnung"), "Ärger; aufwand; Bank; Kasse"},
        {QStringLiteral("SELECT Count(*) FROM (SELECT DISTINCT Left(Buchungstext, 6) AS L FROM Journal WHERE Buchungstext LIKE 'mü*') AS d"),
         "1"},
        // computed aliases used again in the same SELECT; LEFT JOIN with missing values
        {QStringLiteral("Select Konten.KontoNr, (IIF(ISNULL(ABSoll), 0, ABSoll) - IIF(ISNULL(ABHaben), 0, ABHaben)) AS Vorsaldo, "
                        "(IIF(ISNULL(Monat01Soll), 0, Monat01Soll)) + (IIF(ISNULL(Monat02Soll), 0, Monat02Soll)) AS Soll, "
                        "(IIF(ISNULL(Monat01Haben), 0, Monat01Haben)) + (IIF(ISNULL(Monat02Haben), 0, Monat02Haben)) AS Haben , "
                        "(Vorsaldo + (Soll - Haben)) AS Endsaldo FROM Konten LEFT JOIN Kontenwerte ON Konten.KontoNr = "
                        "Kontenwerte.KontoNr WHERE Kontenwerte.Buchungsjahr = 2020 ORDER BY Konten.KontoNr ASC"),
         "1000|100|5|3|102; Kä'1|-0.5|0.1|0.0001|-0.4001"},
        {QStringLiteral("SELECT Konten.KontoNr, Kontenwerte.Buchungsjahr FROM Konten LEFT JOIN Kontenwerte ON Konten.KontoNr = "
                        "Kontenwerte.KontoNr WHERE Konten.Kontoart = 'B' ORDER BY Konten.KontoNr"),
         "1000|2020; 1200|2019"},
        {QStringLiteral("SELECT Kostenstellen.Text, Journal.LfdNr FROM Journal RIGHT JOIN Kostenstellen ON Journal.Kostenstelle = "
                        "Kostenstellen.Kostenstelle WHERE Kostenstellen.Kostenstelle = 20"),
         "Lager|4"},
        // grouping with correlated subqueries, as the cost centre lists
        {QStringLiteral("SELECT Journal.Kostenstelle AS KostenNr, (SELECT Text FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = "
                        "Journal.Kostenstelle) AS Kostenbezeichnung, Sum(IIF(EA, Netto, 0)) AS Sollbetrag, Sum(IIF(NOT EA, Netto, 0)) "
                        "AS Habenbetrag FROM Journal WHERE (Kostenstelle <> 0) GROUP BY Kostenstelle ORDER BY Kostenstelle ASC"),
         "10|Vertrieb|100.1|0; 20|Lager|20|0"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE Brutto > (SELECT Saldovortrag FROM Kostenstellen WHERE "
                        "Kostenstellen.Kostenstelle = Journal.Kostenstelle) ORDER BY LfdNr"),
         "1; 4"},
        {QStringLiteral("SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS KontoNrBezeichnung FROM Konten "
                        "WHERE Kontoart IN('V', 'M') ORDER BY KontoNr ASC"),
         "1576|Vorsteuer|V|1576 Vorsteuer"},
        {QStringLiteral("SELECT KontoNr FROM Konten WHERE KontoNr NOT IN (SELECT KontoNr FROM Kontenwerte) ORDER BY KontoNr"),
         "1576; 3000; 3001; 4400; 9000"},
        {QStringLiteral("SELECT Nr FROM Kunden WHERE (Umsatz = 0 OR ISNULL(Umsatz)) ORDER BY Nr"), "7; 8"},
        {QStringLiteral("SELECT Nr FROM Kunden WHERE (YEAR(LetztesUmsatzDatum) < 2020)"), "8"},
        {QStringLiteral("SELECT Kunden.*, (Trim(Nr) + ' ' + IIF(ISNULL(Suchname), '', Suchname)) AS NrSuchname FROM Kunden WHERE Nr = 5"),
         "5|Maier|155.5|10.01.2020|5 Maier"},
        {QStringLiteral("SELECT Year(Datum) as Jahr, Format(Month(Datum), '00') as Monat, Währung, Sum(Brutto) AS SummeBrutto FROM "
                        "Vorgang GROUP BY Währung, Year(Datum), Month(Datum) ORDER BY Währung ASC, Year(Datum) ASC"),
         "2020|01|CHF|7; 2020|01|EUR|18.85"},
        {QStringLiteral("SELECT TOP 2 LfdNr FROM Journal ORDER BY Brutto DESC"), "1; 2"},
        {QStringLiteral("SELECT KontoNr FROM Konten WHERE Kontoart = 'B' UNION SELECT Ausgangskonto FROM Journal WHERE LfdNr = 4 "
                        "ORDER BY KontoNr"),
         "1000; 1200; 1576"},
        // a union column takes the widest number type of its parts
        {QStringLiteral("SELECT Sum(B) FROM (SELECT 0 AS B FROM Journal WHERE LfdNr = 1 UNION ALL SELECT Brutto FROM Journal "
                        "WHERE LfdNr = 2) AS T"),
         "50.5"},
        {QStringLiteral("SELECT DISTINCTROW First(Buchungstext), Last(LfdNr), Count(Buchungstext) FROM Journal"), "Müller Rechnung|5|4"},
        // functions with VB's meaning
        {QStringLiteral("SELECT Left('Müller', 2), Mid('Müller', 2, 3), Len('Müller'), InStr('Müller', 'LL'), UCase('straße')"),
         "Mü|üll|6|3|STRAßE"},
        {QStringLiteral("SELECT Trim('  a b  '), Replace('a-b-c', '-', '+'), Val('12.5abc'), CStr(12.5), Str(3), Right$('abc', 1)"),
         "a b|a+b+c|12.5|12,5| 3|c"},
        // voucher numbers: numbers as numbers, else by character codes; Null stays Null
        {QStringLiteral("SELECT BelegnummernVergleichen('9', '10'), BelegnummernVergleichen(' 0010', '10'), "
                        "BelegnummernVergleichen('A9', 'A10'), BelegnummernVergleichen(Null, '1')"),
         "-1|0|1|Null"},
        {QStringLiteral("SELECT Format(#12-31-2019#, 'dd.mm.yyyy'), Format(1234.5, '#,##0.00'), Year(#12-31-2019#), "
                        "Month(#12-31-2019 13:45#), Hour(#12-31-2019 13:45#), DateSerial(2020, 13, 1)"),
         "31.12.2019|1.234,50|2019|12|13|01.01.2021"},
        {QStringLiteral("SELECT 7 Mod 3, 7 \\ 2, 2 ^ 10, 5 / 2, -2 ^ 2, Nz(Null, 'x'), CCur('12,345'), CInt(2.5), Round(2.5), Abs(-3)"),
         "1|3|1024|2.5|-4|x|12.345|2|2|3"},
        {QStringLiteral("SELECT Format(Brutto, '0.00'), Round(Brutto, 0), CCur(Brutto / 3), Int(Netto), DateAdd('m', 1, Belegdatum), "
                        "DateDiff('d', #12-01-2019#, Belegdatum) FROM Journal WHERE LfdNr = 2"),
         "50,50|50|16.8333|50|31.01.2020|30"},
        {QStringLiteral("SELECT Sum(1) FROM Journal WHERE Buchungstext = \"Bank's Gebühr\" OR Buchungstext = 'bank''s gebühr'"), "1"},
        {QStringLiteral("SELECT [Konten].[Bezeichnung] FROM [Konten] WHERE [KontoNr] = '3000'"), "Ärger"},
        {QStringLiteral("SELECT Switch(LfdNr = 1, 'eins', LfdNr = 2, 'zwei'), Choose(LfdNr, 'a', 'b') FROM Journal WHERE LfdNr <= 3 "
                        "ORDER BY LfdNr"),
         "eins|a; zwei|b; Null|Null"},
        {QStringLiteral("SELECT LfdNr FROM Journal WHERE EXISTS (SELECT * FROM Kostenstellen WHERE Kostenstellen.Kostenstelle = "
                        "Journal.Kostenstelle AND Saldovortrag > 0) ORDER BY LfdNr"),
         "1; 3"},
    };
    for (const auto& f : faelle) {
        // zeilen throws when a query cannot be translated or run; catching it here names the query
        // and lets the remaining cases go on.
        try {
            EXPECT_EQ(db.zeilen(f.sql), QString::fromUtf8(f.zeilen)) << f.sql.toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << f.sql.toStdString() << "\n  " << e.what();
        }
    }
}

TEST_F(JetSqlZeilen, ErgebnisspaltenKennenIhrenJetTyp) {
    struct Fall { const char* sql; const char* spalten; };
    // The number after the colon is the DAO type, here 1 Boolean, 4 Long, 5 Currency, 7 Double, 8
    // Date and 10 Text; the r marks Currency still in ten-thousandths. A sum of whole
    // ten-thousandths stays raw, while Avg and a UNION of 0 with Brutto give Currency as an
    // ordinary number. Dividing Brutto by 2 leaves Currency for Double, and a date minus a date is
    // a Double, whereas a date plus 1 stays a date.
    const Fall faelle[] = {
        {"SELECT Sum(Brutto) AS S, IIf(EA, EA, False) AS B, Count(*), Avg(Brutto) AS A FROM Journal", "S:5r, B:1, Ausdr1000:4, A:5"},
        {"SELECT Belegdatum + 1 AS Morgen, Belegdatum - Belegdatum AS Null0, Buchungstext & 1 AS T, Brutto / 2 AS H FROM Journal",
         "Morgen:8, Null0:7, T:10, H:7"},
        // a name that two tables give is shown with its table
        {"SELECT Konten.*, Kontenwerte.KontoNr FROM Konten INNER JOIN Kontenwerte ON Konten.KontoNr = Kontenwerte.KontoNr",
         "Konten.KontoNr:10, Bezeichnung:10, Kontoart:10, Kontenwerte.KontoNr:10"},
        {"TRANSFORM Sum(Brutto) SELECT Währung FROM Vorgang GROUP BY Währung PIVOT Zahlungsart IN ('B', 'K')", "Währung:10, B:5r, K:5r"},
        {"SELECT 0 AS B, 1.5 AS D FROM Journal UNION ALL SELECT Brutto, Brutto FROM Journal", "B:5, D:7"},
    };
    for (const auto& f : faelle) EXPECT_EQ(db.spalten(QString::fromUtf8(f.sql)), QString::fromUtf8(f.spalten)) << f.sql;

    // a derived table's columns keep their names and their source
    EXPECT_EQ(db.spalten(QStringLiteral("SELECT BuchungText, Soll FROM (SELECT Buchungstext AS BuchungText, IIf(EA, Netto, 0) AS Soll "
                                        "FROM Journal) AS q")),
              QStringLiteral("BuchungText:10, Soll:5r"));
    // The alias j must not hide the real table: a column has to lead back to Journal and its
    // stored field even when renamed with AS.
    auto u = jet::Uebersetzen(QStringLiteral("SELECT j.Buchungstext AS T, Brutto FROM Journal AS j"), db.schema);
    ASSERT_EQ(u.spalten.size(), 2u);
    EXPECT_EQ(u.spalten[0].quelltabelle, QStringLiteral("Journal"));
    EXPECT_EQ(u.spalten[0].quellfeld, QStringLiteral("Buchungstext"));
    EXPECT_EQ(u.spalten[0].groesse, 60);
    EXPECT_EQ(u.spalten[1].quellfeld, QStringLiteral("Brutto"));
}

TEST_F(JetSqlZeilen, AenderungsabfragenSchreibenInSpeicherform) {
    // WHERE NOT EA hits bookings 2 and 5. The expressions on the right see the old row, so booking
    // 2 compares 50.5 with 100 and EA stays Falsch, although its Brutto becomes 101.
    db.ausfuehren(QStringLiteral("UPDATE Journal SET Brutto = Brutto * 2, Buchungstext = 'x' & LfdNr, EA = (Brutto > 100) WHERE NOT EA"));
    // Currency keeps four decimals, so 1.23456 is read back as 1.2346, and the text date must be
    // turned into a day number before it is stored.
    db.ausfuehren(QStringLiteral("UPDATE Journal SET Netto = 1.23456, Belegdatum = '24.12.2019' WHERE LfdNr = 1"));
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT LfdNr, Brutto, Netto, Buchungstext, EA, Belegdatum FROM Journal WHERE LfdNr IN (1, 2, 5) ORDER BY LfdNr")),
              QStringLiteral("1|119|1.2346|Müller Rechnung|Wahr|24.12.2019; 2|101|50.5|x2|Falsch|31.12.2019; 5|25|12.5|x5|Falsch|01.02.2020"));

    // INSERT ... SELECT matches the columns by name, whatever their order
    db.ausfuehren(QStringLiteral("INSERT INTO Archiv SELECT LfdNr, Buchungstext, Brutto FROM Journal WHERE EA"));
    // The text '12,5' is read with a decimal comma and stored as 12.5; Buchungstext is not named
    // and stays Null.
    db.ausfuehren(QStringLiteral("INSERT INTO Archiv (LfdNr, Brutto) VALUES (9, '12,5')"));
    // Without a column list the values go by position in Archiv: 0.5 to Brutto, 10 to LfdNr.
    db.ausfuehren(QStringLiteral("INSERT INTO Archiv VALUES (0.5, 10, 'ganz')"));
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT LfdNr, Brutto, Buchungstext FROM Archiv ORDER BY LfdNr")),
              QStringLiteral("1|119|Müller Rechnung; 3|0.1|Muller ohne Umlaut; 4|23.8|Null; 9|12.5|Null; 10|0.5|ganz"));

    // Booking 1 was moved to 24.12.2019 above, so bookings 1 and 2 go, and 3, 4 and 5 remain.
    db.ausfuehren(QStringLiteral("DELETE * FROM Journal WHERE Belegdatum < #01-01-2020#"));
    // The join picks the rows and Journal.* names the table that loses them. 'lager' matches Lager
    // without regard to case, which selects Kostenstelle 20 and so booking 4.
    db.ausfuehren(QStringLiteral("DELETE Journal.* FROM Journal INNER JOIN Kostenstellen ON Journal.Kostenstelle = "
                                 "Kostenstellen.Kostenstelle WHERE Kostenstellen.Text = 'lager'"));
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT LfdNr FROM Journal ORDER BY LfdNr")), QStringLiteral("3; 5"));
}

TEST_F(JetSqlZeilen, SelectIntoBehaeltDieTypenDerQuelle) {
    auto u = jet::Uebersetzen(QStringLiteral("SELECT Kostenstelle, Sum(Brutto) AS Summe, Max(Buchungstext) AS T, Min(EA) AS E, "
                                             "Avg(Netto) AS A INTO Kostensummen FROM Journal GROUP BY Kostenstelle"),
                              db.schema);
    EXPECT_EQ(u.art, jet::Anweisungsart::SelectInto);
    EXPECT_EQ(u.zielTabelle, QStringLiteral("Kostensummen"));
    db.ausfuehren(QStringLiteral("SELECT Kostenstelle, Sum(Brutto) AS Summe, Max(Buchungstext) AS T, Min(EA) AS E, Avg(Netto) AS A "
                                 "INTO Kostensummen FROM Journal GROUP BY Kostenstelle"));
    // A comes back as 5r although Avg itself yields Currency that is not raw: the new column is
    // declared Currency, so the value was stored in ten-thousandths.
    EXPECT_EQ(db.spalten(QStringLiteral("SELECT * FROM Kostensummen")), QStringLiteral("Kostenstelle:4, Summe:5r, T:10, E:1, A:5r"));
    // Kostenstelle 0 holds bookings 2 and 5, so Brutto sums to 50.5 + 12.5 = 63 and Netto averages
    // 31.5. Wahr is -1, so Min(EA) gives Wahr as soon as one booking of the group has it. In group
    // 10 Müller sorts after Muller and is therefore the maximum.
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT * FROM Kostensummen ORDER BY Kostenstelle")),
              QStringLiteral("0|63|MÜLLER Gutschrift|Falsch|31.5; 10|119.1|Müller Rechnung|Wahr|50.05; 20|23.8|Null|Wahr|20"));

    // A text file target is reported through exportZiel and not through fremde, so nothing is
    // attached for it. The statement is only translated here, and no file is written.
    auto ex = jet::Uebersetzen(QStringLiteral("SELECT * INTO [EXPORT.TXT] IN 'C:\\Daten' 'TEXT;' FROM Journal"), db.schema);
    ASSERT_TRUE(ex.exportZiel.has_value());
    EXPECT_EQ(ex.exportZiel->typ, QStringLiteral("TEXT;"));
    EXPECT_EQ(ex.exportZiel->datei, QStringLiteral("C:\\Daten"));
    EXPECT_EQ(ex.exportZiel->tabelle, QStringLiteral("EXPORT.TXT"));
    EXPECT_EQ(ex.spalten.size(), 12u);
    EXPECT_TRUE(ex.fremde.empty());
}

TEST_F(JetSqlZeilen, AndereDatenbankWirdMitGebundenemPfadAngehaengt) {
    QTemporaryDir dir;
    // a quote in the path must not reach the SQL text
    QString pfad = dir.filePath(QStringLiteral("Mandant's 2.db"));
    {
        // The inner block closes this connection, so the file is complete and released before db
        // attaches it.
        JetDb fremd(pfad);
        fremd.tabelle({}, QStringLiteral("Kunden"), {{"Nr", dbLong}, {"Suchname", dbText, 30}, {"Umsatz", dbCurrency}});
        fremd.sql("INSERT INTO Kunden VALUES (20, 'Fremd', 12345), (21, 'Ärmel', NULL)");
    }
    // The path stands in a Jet literal, so its quote is doubled; the translation has to give it
    // back undoubled in fremde[0].pfad.
    QString in = QString(pfad).replace(u'\'', QStringLiteral("''"));
    QString sql = QStringLiteral("INSERT INTO Kunden SELECT Nr, Suchname, Umsatz FROM Kunden IN '%1' WHERE Nr > 20").arg(in);
    auto fremde = jet::FremdeDatenbanken(sql);
    ASSERT_EQ(fremde.size(), 1u);
    EXPECT_EQ(fremde[0].alias, QStringLiteral("jetin1"));
    EXPECT_EQ(fremde[0].pfad, pfad);
    // The schema knows only tables entered through tabelle or setzen, so the foreign Kunden has to
    // be entered under the alias that the translation assigns; otherwise the table would count as
    // unknown.
    db.schema.setzen(QStringLiteral("jetin1"), QStringLiteral("Kunden"), {{"Nr", dbLong}, {"Suchname", dbText, 30}, {"Umsatz", dbCurrency}});
    // Source and target share the name Kunden, and the IN clause tells them apart. Of the foreign
    // rows, Nr > 20 lets 21 through and leaves 20 out.
    db.ausfuehren(sql);
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT Nr, Suchname FROM Kunden WHERE Nr > 8")), QStringLiteral("21|Ärmel"));
    // jetin1 is still attached from the INSERT, so anbinden skips it here. The foreign rows hold
    // 12345 and Null, and Sum passes over the Null, which leaves 1.2345.
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT Sum(Umsatz) FROM Kunden IN '%1'").arg(in)), QStringLiteral("1.2345"));
    auto u = jet::Uebersetzen(QStringLiteral("SELECT * INTO Kopie IN '%1' FROM Konten").arg(in), db.schema);
    EXPECT_EQ(u.zielDatenbank, QStringLiteral("jetin1"));
    EXPECT_FALSE(u.sql.contains("Mandant"));
}

TEST_F(JetSqlZeilen, ParameterAbfrageBindetInSpeicherform) {
    // Parameters are numbered in the order of the PARAMETERS clause, so Suchkonto is 1 and Ab is
    // 2. The query spells both names with other capitals, and they must still be recognised.
    auto u = jet::Uebersetzen(QStringLiteral("PARAMETERS Suchkonto Text, Ab Currency; SELECT LfdNr FROM Journal WHERE "
                                             "(SuchKonto IN(Ausgangskonto, Gegenkonto, UStkonto)) AND Brutto >= ab ORDER BY LfdNr"),
                              db.schema);
    ASSERT_EQ(u.parameter.size(), 2u);
    EXPECT_EQ(u.parameter[1].typ, dbCurrency);
    sqlite3_stmt* st = nullptr;
    // JetDb's own methods bind no values, so the statement is prepared directly on the connection.
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), u.sql.constData(), u.sql.size(), &st, nullptr), SQLITE_OK) << u.sql.constData();
    // The capital Ä must find the stored Kä'1, so a comparison with a bound value has to ignore
    // case as well.
    QByteArray konto = QStringLiteral("KÄ'1").toUtf8();
    sqlite3_bind_text(st, 1, konto.constData(), konto.size(), SQLITE_TRANSIENT);
    // A bound Currency value has to be in storage form like the column. Booking 3 has exactly this
    // Brutto and shows that >= includes the limit.
    sqlite3_bind_int64(st, 2, 1000);  // 0.10 in ten-thousandths
    QStringList nr;
    while (sqlite3_step(st) == SQLITE_ROW) nr << QString::number(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    EXPECT_EQ(nr.join(u','), QStringLiteral("2,3,4"));
}

TEST_F(JetSqlZeilen, DdlBeschreibtDieTabelle) {
    auto u = jet::Uebersetzen(QStringLiteral("CREATE TABLE KontoblättermitBuchungen(AusgabeKontoNr Text, Datum DateTime, "
                                             "Beleg Text(20), Kostenstelle Double, Vorsaldo Currency, Nr Counter, Ok YesNo NOT NULL)"),
                              db.schema);
    EXPECT_EQ(u.art, jet::Anweisungsart::ErstelleTabelle);
    EXPECT_EQ(u.zielTabelle, QStringLiteral("KontoblättermitBuchungen"));
    QStringList l;
    // Writes name:type:size, then z for a counter and p for NOT NULL. Text without a length
    // becomes 255, and a Counter is a Long with the counter mark, so the field Nr reads Nr:4:0z.
    for (const auto& s : u.spalten)
        l << QStringLiteral("%1:%2:%3%4%5").arg(s.name).arg(s.typ).arg(s.groesse).arg(s.zaehler ? "z" : "").arg(s.pflicht ? "p" : "");
    EXPECT_EQ(l.join(u' '), QStringLiteral("AusgabeKontoNr:10:255 Datum:8:0 Beleg:10:20 Kostenstelle:7:0 Vorsaldo:5:0 Nr:4:0z Ok:1:0p"));
    EXPECT_EQ(jet::Uebersetzen(QStringLiteral("DROP TABLE Alt"), db.schema).art, jet::Anweisungsart::LoescheTabelle);
}

TEST_F(JetSqlZeilen, UnverstandenesGibtJetsFehlerMitDerStelle) {
    struct Fall { QString sql; long nummer; const char* stelle; };
    // nummer is the expected error number and stelle a piece that the message must contain.
    // KontoNr exists in both Konten and Kontenwerte and is ambiguous; two unknown names are
    // counted, hence the 2; Belegdatum is the first field of Journal that Archiv does not have. A
    // second statement and a comment are turned down instead of being passed on to SQLite. The 300
    // brackets check that deep nesting ends in an error number and not in an exhausted stack.
    const Fall faelle[] = {
        {QStringLiteral("SELECT * FROM Unbekannt"), 3078, "Unbekannt"},
        {QStringLiteral("SELECT * FROM Journal WHERE Brutto = = 1"), 3075, "Brutto = ="},
        {QStringLiteral("SELECT * FROM Journal WHERE Buchungstext = 'offen"), 3075, "'offen"},
        {QStringLiteral("SELECT * FROM Journal WHERE Belegdatum = #13-45-2019#"), 3075, "#13-45-2019#"},
        {QStringLiteral("SELECT * FROM Journal INNER JOIN WHERE"), 3131, ""},
        {QStringLiteral("SELECT Foo(1) FROM Journal"), 3085, "Foo"},
        {QStringLiteral("SELECT Left('a') FROM Journal"), 3075, "Left('a')"},
        {QStringLiteral("SELECT KontoNr FROM Konten, Kontenwerte"), 3079, "KontoNr"},
        {QStringLiteral("SELECT Unbekannt, Journal.Auch FROM Journal"), 3061, "2"},
        {QStringLiteral("SELECT * FROM Journal; DELETE FROM Journal"), 3142, ""},
        {QStringLiteral("SELECT * FROM Journal -- Kommentar"), 3142, ""},
        {QStringLiteral("MACH WAS"), 3129, ""},
        {QStringLiteral("INSERT INTO Archiv SELECT * FROM Journal"), 3127, "Belegdatum"},
        {QStringLiteral("INSERT INTO Archiv (LfdNr) VALUES (1, 2)"), 3346, ""},
        {QStringLiteral("SELECT (SELECT KontoNr, Bezeichnung FROM Konten) FROM Journal"), 3306, ""},
        {QStringLiteral("SELECT ") + QString(300, u'(') + u'1' + QString(300, u')'), 3360, ""},
        {QStringLiteral("TRANSFORM Sum(Brutto) SELECT Währung FROM Vorgang GROUP BY Währung PIVOT Zahlungsart"), 3075, "Zahlungsart"},
    };
    for (const auto& f : faelle) {
        try {
            jet::Uebersetzen(f.sql, db.schema);
            // Reached only if the translation accepted the statement. The SQL is cut to 80
            // characters because the bracket case is over 600 long.
            ADD_FAILURE() << "no error: " << f.sql.toStdString().substr(0, 80);
        } catch (const DaoError& e) {
            EXPECT_EQ(e.Nummer(), f.nummer) << f.sql.toStdString().substr(0, 80) << ": " << e.what();
            EXPECT_TRUE(e.Beschreibung().contains(QString::fromUtf8(f.stelle))) << e.what();
        }
    }
}

TEST_F(JetSqlZeilen, ZwischengespeicherteUebersetzungFolgtGeaendertenFeldern) {
    const QString sql = QStringLiteral("SELECT Sum(Saldovortrag) FROM Kostenstellen");
    auto a = jet::Uebersetzen(sql, db.schema);
    EXPECT_TRUE(a.spalten[0].roh);
    // the engine changed the field to Double: the cached Currency form must not be used again
    db.schema.setzen({}, QStringLiteral("Kostenstellen"), {{"Kostenstelle", dbLong}, {"Text", dbText, 30}, {"Saldovortrag", dbDouble}});
    auto b = jet::Uebersetzen(sql, db.schema);
    EXPECT_FALSE(b.spalten[0].roh);
    EXPECT_EQ(b.spalten[0].typ, dbDouble);
    // The key has the form that setzen builds: an empty database name, a bar, then the table name
    // in capitals.
    db.schema.tabellen.erase(QStringLiteral("|KOSTENSTELLEN"));
    // With the table gone, even SQL that was translated twice before has to fail.
    EXPECT_THROW(jet::Uebersetzen(sql, db.schema), DaoError);
}

TEST_F(JetSqlZeilen, FunktionsfehlerKommenMitNummerZurueck) {
    // The first booking's text is Müller Rechnung, which is no date. The function is called per
    // row, so prepare succeeds and the error appears at the first step.
    auto u = jet::Uebersetzen(QStringLiteral("SELECT CDate(Buchungstext) FROM Journal"), db.schema);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), u.sql.constData(), u.sql.size(), &st, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ERROR);
    long nr = 0;
    QString text;
    // SQLite hands on an error from a function as text, so the number and message of the Jet error
    // travel inside it and are taken apart again here. It is read before finalize, while it is
    // still the connection's latest message.
    EXPECT_TRUE(jet::FunktionsfehlerLesen(sqlite3_errmsg(db.db()), &nr, &text));
    EXPECT_EQ(nr, 13);
    EXPECT_EQ(text, QStringLiteral("Typen unverträglich"));
    sqlite3_finalize(st);
}

TEST_F(JetSqlZeilen, DateUndNowFolgenDerUhrDesProgramms) {
    vb::UhrSetzen([] { return QDateTime(QDate(2024, 12, 24), QTime(13, 5, 30)); });
    db.ausfuehren(QStringLiteral("UPDATE Kunden SET LetztesUmsatzDatum = Date() WHERE Nr = 7"));
    // Date() carries no time of day while Now() does, so at 13:05:30 Now() > Date() holds; at
    // midnight sharp it would not.
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT LetztesUmsatzDatum, Year(Now()), Hour(Now()), Now() > Date() FROM Kunden WHERE Nr = 7")),
              QStringLiteral("24.12.2024|2024|13|Wahr"));
    // The clock is set outside the fixture, so leaving it would hand the fixed time to later
    // tests.
    vb::UhrSetzen({});
}
