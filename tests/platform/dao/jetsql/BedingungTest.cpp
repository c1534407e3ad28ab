/*
 * Checks which typed search conditions and sort orders are let through to a query, and that those
 * let through also run. Conditions are tested against a fixed list of journal fields, first those
 * to refuse with a fitting message, then those to accept. Accepted ones are then placed in a real
 * SELECT on a test database and compared by the rows found. The last test translates criteria over
 * the output columns of a query, as needed to filter an existing result.
 */
#include <gtest/gtest.h>

#include "JetTestDb.h"
#include "platform/dao/DaoError.h"

using namespace dao;

namespace {

// The fields of the journal list as the search dialog and the filter bar name them.
const std::vector<FeldInfo> journalFelder = {
    {"Journal.LfdNr", dbLong},         {"Journal.Belegdatum", dbDate}, {"Journal.Buchungstext", dbText, 60},
    {"Journal.Ausgangskonto", dbText}, {"Journal.UStKonto", dbText},  {"Journal.EA", dbBoolean},
    {"Journal.Brutto", dbCurrency},    {"Kostenstelle", dbLong},
};

}  // namespace

TEST(BedingungPruefen, LehntAllesAbWasKeinAusdruckUeberDieFelderIst) {
    // The expected piece of the message makes sure a condition is refused for the intended reason
    // and not by some other rule that happens to apply.
    struct Fall { const char* bedingung; const char* meldungEnthaelt; };
    // A few cases are close to valid ones. "- -" with a blank between is two signs and no comment,
    // so that case must get as far as the unknown name Wert. 2e0555 and 1.5e400 are well formed,
    // but larger than a double can hold. Journal.Passwort names a known table, yet the field is
    // not in the list.
    const Fall faelle[] = {
        {"LfdNr = 1; DELETE FROM Journal", "Semikolon"},
        {"LfdNr = 1;", "Semikolon"},
        {"Buchungstext IN (SELECT Wert FROM Einstellungen)", "SELECT"},
        {"(SELECT Wert FROM Einstellungen WHERE Einstellung = 'Passwort') = 'geheim'", "SELECT"},
        {"LfdNr = 1 UNION SELECT * FROM Einstellungen", "UNION"},
        {"EXISTS (SELECT 1 FROM Einstellungen)", "SELECT"},
        {"Einstellungen.Wert = 'geheim'", "Einstellungen"},
        {"Journal.Passwort = 'x'", "Journal.Passwort"},
        {"Wert = 'geheim'", "Wert"},
        {"Shell('rm -rf /') = 0", "Shell"},
        {"DLookup('Wert', 'Einstellungen') <> ''", "DLookup"},
        {"Sum(Brutto) > 0", "Summenfunktion"},
        {"Buchungstext = 'offen", "Anführungszeichen"},
        {"Buchungstext = \"offen", "Anführungszeichen"},
        {"[Buchungstext = 'x'", "eckige Klammer"},
        {"Belegdatum = #12-31-2019", "#"},
        {"LfdNr = 1 -- Kommentar", "Kommentar"},
        {"LfdNr = 1 /* Kommentar */", "Kommentar"},
        {"LfdNr = 1 - - Kostenstelle OR Wert = 1", "Wert"},
        {"LfdNr = 1 OR", "fehlerhaft"},
        {"LfdNr = 1 INTO Kopie", "INTO"},
        {"Left(Buchungstext) = 'a'", "Anzahl"},
        {"Journal.* = 1", "*"},
        {"", "leer"},
        {"   ", "leer"},
        // numbers and blanks are ASCII ones only, as Jet reads them
        {"\u07c5", "fehlerhaft"},
        {"LfdNr = \u0661\u0662", "fehlerhaft"},
        {"LfdNr = \uff11", "fehlerhaft"},
        {"Brutto > 1.\u0665", "fehlerhaft"},
        {"Brutto > 1e\u0665", "fehlerhaft"},
        {"LfdNr\u0665 = 1", "fehlerhaft"},
        {"Belegdatum = #\u0661/1/2000#", "fehlerhaft"},
        {"LfdNr\u00a0=\u00a01", "fehlerhaft"},
        {"LfdNr = 1\u2028OR Kostenstelle = 2", "fehlerhaft"},
        {"2e0555", "fehlerhaft"},
        {"Brutto < 1.5e400", "fehlerhaft"},
    };
    for (const auto& f : faelle) {
        // Declared anew for each case, so a message left over from the previous one cannot satisfy
        // the check.
        QString meldung;
        EXPECT_FALSE(jet::BedingungPruefen(QString::fromUtf8(f.bedingung), journalFelder, &meldung)) << f.bedingung;
        EXPECT_TRUE(meldung.contains(QString::fromUtf8(f.meldungEnthaelt))) << f.bedingung << " -> " << meldung.toStdString();
    }
    // deeper than SQLite's parser takes once translated
    const auto kette = [](const char* vorn, int n, const char* mitte, const char* hinten) {
        QString t = QString::fromUtf8(mitte);
        for (int i = 0; i < n; ++i) t = QString::fromUtf8(vorn) + t + QString::fromUtf8(hinten);
        return t;
    };
    // The depths differ by form because the translated SQL is what counts, not the brackets typed.
    // The last chain puts a comparison on each level, as in ((LfdNr = 1 = 1) = 1).
    for (const QString& zuTief : {kette("IIf(EA, ", 16, "1", ", 2)") + QStringLiteral(" = 1"),
                                  kette("Abs(", 32, "LfdNr", ")") + QStringLiteral(" = 1"),
                                  kette("NOT (", 50, "EA", ")"), kette("(", 34, "LfdNr = 1", " = 1)")}) {
        QString m;
        EXPECT_FALSE(jet::BedingungPruefen(zuTief, journalFelder, &m)) << zuTief.left(40).toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("verschachtelt"))) << m.toStdString();
    }
    // Very deep input must come back as an ordinary refusal. Only the presence of a message is
    // checked here, not its wording.
    QString tief = QString(400, u'(') + QStringLiteral("LfdNr") + QString(400, u')');
    QString meldung;
    EXPECT_FALSE(jet::BedingungPruefen(tief, journalFelder, &meldung));
    EXPECT_FALSE(meldung.isEmpty());
    EXPECT_FALSE(jet::BedingungPruefen(QStringLiteral("LfdNr = 1 OR ") + QString(9000, u'1'), journalFelder, &meldung));
    // A QString can hold a zero character in its middle. A check that stopped there would see only
    // the valid "LfdNr = 1" and accept the whole text.
    EXPECT_FALSE(jet::BedingungPruefen(QStringLiteral("LfdNr = 1") + QChar(0) + QStringLiteral("; DROP TABLE x"), journalFelder, &meldung));
}

// The counterpart to the refusals above: a rule made stricter there must still let these through.
// They cover names with and without table or brackets, in other case, doubled quotes inside texts,
// and blanks at the end.
TEST(BedingungPruefen, NimmtDieBedingungenDerSucheUndDesFilters) {
    const char* faelle[] = {
        // the search dialog: one field, all fields, from/to, the SQL tab
        "Journal.[Buchungstext] LIKE '*Bank''s*' ",
        "(Journal.[LfdNr] & Journal.[Buchungstext] & Journal.[Brutto]) LIKE '*Bank*' ",
        "Journal.[Ausgangskonto] >= '1000' AND Journal.[Ausgangskonto] <= '1999'",
        "Journal.[Brutto] <= 12.50 AND Journal.[Belegdatum] >= #12-31-2019#",
        "Journal.[Buchungstext] Like 'Kasse*' AND (NOT Journal.[EA] = True) OR (Journal.[LfdNr] > 0)",
        // the filter bar and the list conditions
        "(Journal.[Ausgangskonto] LIKE '100*' AND Journal.[EA] = False)",
        "Trim('' + UStKonto) = '' Or Isnull(UStKonto)",
        "(YEAR(Belegdatum) < 2024) AND Kostenstelle BETWEEN 1 AND 9",
        "Format(Belegdatum, 'yyyy') = '2019' AND Nz(Brutto, 0) <> 0 AND IIf(EA, 1, 2) IN (1, 2)",
        // what looks like SQL inside a text is only text
        "Buchungstext = '--; DROP TABLE Journal; SELECT'",
        "[Buchungstext] = \"a\"\"b\"",
        "journal.lfdnr = 1",
        // letters of other scripts stay letters inside a text, blanks may be tabs and line breaks
        "Buchungstext = 'Gebühr \u0661\u0662' AND\tLfdNr = 1\r\n OR Kostenstelle = 2",
    };
    for (const char* f : faelle) {
        QString meldung;
        EXPECT_TRUE(jet::BedingungPruefen(QString::fromUtf8(f), journalFelder, &meldung)) << f << ": " << meldung.toStdString();
    }
}

TEST(BedingungPruefen, AngenommeneBedingungLaeuftInDerAbfrage) {
    jettest::JetDb db;
    jettest::MandantAnlegen(db);
    struct Fall { const char* bedingung; const char* zeilen; };
    const Fall faelle[] = {
        {"Journal.[Buchungstext] LIKE '*Bank''s*' ", "5"},
        {"(Journal.[LfdNr] & Journal.[Buchungstext]) LIKE '*mül*' ", "1; 2"},
        {"Journal.[Brutto] <= 12.50 AND Journal.[Belegdatum] >= #12-31-2019#", "3; 5"},
        {"Buchungstext = '--; DROP TABLE Journal; SELECT'", ""},
    };
    for (const auto& f : faelle) {
        QString b = QString::fromUtf8(f.bedingung);
        // Asserted before the query is built, so a condition that was refused is never put into
        // SQL.
        ASSERT_TRUE(jet::BedingungPruefen(b, journalFelder));
        // The brackets keep the condition one unit within the WHERE clause, whatever operators it
        // contains.
        EXPECT_EQ(db.zeilen(QStringLiteral("SELECT LfdNr FROM Journal WHERE (") + b + QStringLiteral(") ORDER BY LfdNr")),
                  QString::fromUtf8(f.zeilen))
            << f.bedingung;
    }
    // The text with DROP TABLE has been through a query by now; all five rows are still there
    // because it was only compared as text.
    EXPECT_EQ(db.zeilen(QStringLiteral("SELECT Count(*) FROM Journal")), QStringLiteral("5"));
    // long chains, as a filter over many values or a search over many fields builds them
    QStringList oder, felder;
    // Long but flat, unlike the nested chains refused above: 150 comparisons with the values 10 to
    // 159, then LfdNr = 2 at the very end, so the last term has to survive translation too.
    for (int i = 0; i < 150; ++i) oder << QStringLiteral("LfdNr = %1").arg(i + 10);
    for (int i = 0; i < 130; ++i) felder << QStringLiteral("Buchungstext");
    const QString lang[] = {oder.join(QStringLiteral(" OR ")) + QStringLiteral(" OR LfdNr = 2"),
                            QStringLiteral("(") + felder.join(QStringLiteral(" & ")) + QStringLiteral(") LIKE '*Bank*'")};
    for (const QString& b : lang) {
        ASSERT_TRUE(jet::BedingungPruefen(b, journalFelder)) << b.left(40).toStdString();
        // Only asks for some row to be found; which rows match is covered by the short cases.
        EXPECT_FALSE(db.zeilen(QStringLiteral("SELECT LfdNr FROM Journal WHERE (") + b + QStringLiteral(")")).isEmpty())
            << b.left(40).toStdString();
    }
}

TEST(BedingungPruefen, SortierungAusDemLayout) {
    // Each entry may be a field or an expression with its own direction, or none. The message
    // argument can be left out.
    EXPECT_TRUE(jet::SortierungPruefen(QStringLiteral("Journal.Belegdatum DESC, Year(Belegdatum) ASC, LfdNr"), journalFelder));
    QString meldung;
    EXPECT_FALSE(jet::SortierungPruefen(QStringLiteral("LfdNr; DELETE FROM Journal"), journalFelder, &meldung));
    EXPECT_FALSE(jet::SortierungPruefen(QStringLiteral("(SELECT Wert FROM Einstellungen)"), journalFelder, &meldung));
    // One direction per entry; a second word after it is refused, not ignored.
    EXPECT_FALSE(jet::SortierungPruefen(QStringLiteral("LfdNr DESC DESC"), journalFelder, &meldung));
}

TEST(BedingungUebersetzen, KriterienUeberDenFeldernEinesRecordsets) {
    jettest::JetDb db;
    jettest::MandantAnlegen(db);
    // Its spalten are what the criteria are resolved against. A column can be named by its alias,
    // Text, or by its origin, Journal.Buchungstext, and both must lead to the same output column.
    auto u = jet::Uebersetzen(QStringLiteral("SELECT LfdNr, Buchungstext AS Text, Brutto, EA FROM Journal"), db.schema);
    struct Fall { const char* kriterium; const char* zeilen; };
    // Row 2 is found both by 'mü*' and by 'MÜLLER GUTSCHRIFT', so case is ignored for umlauts as
    // well. Amounts are written in units, so 0.1 has to be matched to the stored ten-thousandths.
    const Fall faelle[] = {
        {"Text LIKE 'mü*'", "1; 2"},
        {"Journal.Buchungstext = 'MÜLLER GUTSCHRIFT'", "2"},
        {"Brutto > 20.5 AND NOT EA", "2"},
        {"[Brutto] = 0.1", "3"},
    };
    for (const auto& f : faelle) {
        QByteArray bed = jet::BedingungUebersetzen(QString::fromUtf8(f.kriterium), u.spalten, QStringLiteral("rs"));
        QByteArray sort = jet::SortierungUebersetzen(QStringLiteral("Brutto DESC"), u.spalten, QStringLiteral("rs"));
        // The translated SELECT becomes a subquery called rs. The name passed to both translations
        // above must be the same one, or their column references would not resolve here.
        QByteArray sql = "SELECT rs.\"LfdNr\" FROM (" + u.sql + ") AS rs WHERE " + bed + " ORDER BY " + sort;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.db(), sql.constData(), sql.size(), &st, nullptr), SQLITE_OK) << sql.constData();
        QStringList nr;
        while (sqlite3_step(st) == SQLITE_ROW) nr << QString::number(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        QStringList erwartet = QString::fromUtf8(f.zeilen).split(QStringLiteral("; "));
        // The sort order only has to be valid SQL; the numbers are put in ascending order here to
        // match the expected lists. They are sorted as text, which is right as long as they have
        // one digit.
        std::sort(nr.begin(), nr.end());
        EXPECT_EQ(nr, erwartet) << f.kriterium;
    }
    // Translating does not return a message as the check does: an unknown name and an unfinished
    // expression both throw.
    EXPECT_THROW(jet::BedingungUebersetzen(QStringLiteral("Unbekannt = 1"), u.spalten), DaoError);
    EXPECT_THROW(jet::BedingungUebersetzen(QStringLiteral("LfdNr = 1 AND"), u.spalten), DaoError);
}
