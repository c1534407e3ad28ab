// The account sheet's statements, the stored extended sort and the account
// range of the print, as tables of cases.

#include "KontoblattUmgebung.h"
#include "framework/GridAllgemein.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "reports/KontoblattDaten.h"

namespace {

// Steps the cursor to the end, so the database has to accept and run the whole statement.
int zeilen(const dao::Database& db, const QString& sql) {
    Abfrage a(db, sql);
    int n = 0;
    while (a.Naechste()) ++n;
    return n;
}

}  // namespace

// Each case builds one statement and checks it twice: for a fragment of its text and for the
// number of rows it returns. Account 10'0 has one booking in March; account 1000 has one in March
// and one in April, so both the date condition and the month grouping make a difference.
TEST_F(KontoblattTest, AnweisungenAlsTabelle) {
    konto(QStringLiteral("10'0"), "B", "Kasse mit Hochkomma");
    ASSERT_TRUE(neu(buchung("10'0", "4400", false, "20", D(2024, 3, 1))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "30", D(2024, 3, 2))));
    ASSERT_TRUE(neu(buchung("1000", "4900", true, "40", D(2024, 4, 2))));
    const QString datum = KontoblattDatumsBedingung(vb::Variant::Datum(D(2024, 3, 1)), vb::Variant::Datum(D(2024, 3, 31)));
    // Dates are written month first, so 31 March becomes 03-31, and both end days belong to the
    // range.
    EXPECT_EQ(datum, QStringLiteral("(Belegdatum >= #03-01-2024#) AND (Belegdatum <= #03-31-2024#)"));
    // Without limits the result is an empty string, not a condition that is always true.
    EXPECT_EQ(KontoblattDatumsBedingung(vb::Variant(), vb::Variant()), QString());

    struct Fall {
        const char* name;
        QString konto;
        QString bedingung;
        bool monatlich;
        QString sortierung;
        int erwartet;
        const char* enthaelt;
    };
    // BedingungAnfuegen extends the text in place. Of the bookings on account 1000, the April one
    // fails the date and the account 4400, which leaves the 30 of 2 March: one row.
    QString filterUndSuche = datum;
    BedingungAnfuegen(filterUndSuche, QStringLiteral("Gegenkonto = '4400'"));
    BedingungAnfuegen(filterUndSuche, QStringLiteral("Brutto > 25"));
    // An empty account becomes the condition FALSE and yields no rows instead of all of them; an
    // apostrophe is doubled inside the literal. The month case returns two rows, one for March and
    // one for April.
    const Fall faelle[] = {
        {"kein Konto", QString(), datum, false, KontoblattStandardSortierung(false), 0, " WHERE (FALSE) AND ("},
        {"Hochkomma", QStringLiteral("10'0"), datum, false, KontoblattStandardSortierung(false), 1, "'10''0'"},
        {"Filter und Suche", QStringLiteral("1000"), filterUndSuche, false, KontoblattStandardSortierung(false), 1,
         "(Gegenkonto = '4400') AND (Brutto > 25)"},
        {"leere Bedingung", QStringLiteral("1000"), QString(), false, KontoblattStandardSortierung(false), 2, " ORDER BY "},
        {"Monatssummen", QStringLiteral("1000"), QString(), true, QStringLiteral("Year(Belegdatum) ASC, Month(Belegdatum) ASC"), 2,
         " GROUP BY Month(Belegdatum), Year(Belegdatum) ORDER BY Year(Belegdatum) ASC, Month(Belegdatum) ASC"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const QString sql = KontoblattBuchungenSql(JournalSql(3, f.konto, f.monatlich), KontoblattKontoBedingung(f.konto, false),
                                                   f.bedingung,
                                                   f.monatlich ? QStringLiteral(" GROUP BY Month(Belegdatum), Year(Belegdatum)") : QString(),
                                                   f.sortierung);
        EXPECT_TRUE(sql.contains(QString::fromUtf8(f.enthaelt))) << sql.toStdString();
        // An empty condition must vanish together with its AND, since empty parentheses are a
        // syntax error.
        EXPECT_FALSE(sql.contains(QStringLiteral("AND ()")));
        EXPECT_EQ(zeilen(db(), sql), f.erwartet) << sql.toStdString();
    }
    // Under the direct link a split booking counts through its lines of the account.
    EXPECT_EQ(KontoblattKontoBedingung(QStringLiteral("1000"), true),
              QStringLiteral("((Journal.Splittbuchung AND '1000' = Splittbuchungen.Kontonr) OR (NOT Journal.Splittbuchung AND (") +
                  KontoBedingung(QStringLiteral("1000")) + QStringLiteral(")))"));
}

TEST_F(KontoblattTest, SpaltenausdrueckeSindDieDerSpalten) {
    // The account in two roles: the column counts both amounts, and so must its sort.
    ASSERT_TRUE(neu(buchung("1000", "1000", false, "50", D(2024, 2, 1))));
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "7", D(2024, 2, 2))));
    const QString select = JournalSql(3, QStringLiteral("1000"), false);
    // Both statements in the loop share this filter and the order by LfdNr, so their rows can be
    // compared pair by pair.
    const QString wo = QStringLiteral(" WHERE ") + KontoblattKontoBedingung(QStringLiteral("1000"), false) +
                       QStringLiteral(" ORDER BY LfdNr");
    for (const char* spalte : {"Sollbetrag", "Habenbetrag", "Gegenkonten"}) {
        SCOPED_TRACE(spalte);
        const QString a = KontoblattSpaltenausdruck(select, QString::fromLatin1(spalte));
        ASSERT_FALSE(a.isEmpty());
        Abfrage spalten(db(), select + wo);
        // Evaluates the expression on its own, so it cannot lean on an alias from the full select
        // list.
        Abfrage ausdruck(db(), QStringLiteral("SELECT ") + a + QStringLiteral(" AS X FROM Journal") + wo);
        int n = 0;
        while (spalten.Naechste()) {
            ASSERT_TRUE(ausdruck.Naechste());
            EXPECT_EQ(vb::CStr(spalten.Wert(QString::fromLatin1(spalte))), vb::CStr(ausdruck.Wert(0)));
            ++n;
        }
        // Guards against an empty result, for which the loop would pass without comparing
        // anything.
        EXPECT_EQ(n, 2);
    }
    // The expression orders the rows by the values shown.
    const QString soll = KontoblattSpaltenausdruck(select, QStringLiteral("Sollbetrag"));
    Abfrage q(db(), select + QStringLiteral(" WHERE ") + KontoblattKontoBedingung(QStringLiteral("1000"), false) +
                        QStringLiteral(" ORDER BY ") + soll + QStringLiteral(" DESC"));
    std::vector<vb::Currency> werte;
    while (q.Naechste()) werte.push_back(vb::CCur(q.Wert(QStringLiteral("Sollbetrag"))));
    ASSERT_EQ(werte.size(), 2u);
    EXPECT_GE(werte[0], werte[1]);
}

// The stored text is accepted or rejected as a whole. Its first character switches the sort on (1)
// or off (0); the rest is a comma-separated list of known columns, each with a direction, and may
// be empty.
TEST_F(KontoblattTest, GespeicherteSortierungNurBekannteSpaltenMitRichtung) {
    // The condition FALSE returns no rows, yet the open recordset still carries the columns that
    // the reader checks against.
    dao::Recordset probe = db().OpenRecordset(
        KontoblattBuchungenSql(JournalSql(3, QStringLiteral("1000")), QStringLiteral("(FALSE)"), {}, {}, {}), dao::dbOpenSnapshot);
    const auto felder = FeldlisteVon(probe);
    struct Fall {
        const char* gespeichert;
        bool angenommen;
        bool aktiv;
    };
    const Fall faelle[] = {
        {"1Belegdatum DESC, Belegnummer ASC", true, true},
        {"0Sollbetrag ASC", true, false},
        {"1Belegdatum", false, false},                           // no direction
        {"1Unbekannt ASC", false, false},                        // no such column
        {"1Belegdatum ASC; DELETE FROM Journal", false, false},  // no second statement
        {"1Belegdatum ASC) UNION SELECT * FROM Konten --", false, false},
        {"xBelegdatum ASC", false, false},
        {"1", true, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        const auto s = ErweiterteSortierungLesen(QString::fromUtf8(f.gespeichert), felder);
        EXPECT_EQ(s.has_value(), f.angenommen);
        if (s) {
            EXPECT_EQ(s->aktiv, f.aktiv);
        }
    }
}

TEST_F(KontoblattTest, KontenbereichAlsTabelle) {
    // The numbers make text order and numeric order disagree: as text, 415 lies between 41 and 42,
    // and 40000 between 4000 and 4999, but those ranges must select neither.
    for (const char* k : {"41", "42", "415", "43", "400", "480", "4000", "4999", "40000", "A1", "A2"}) konto(U(k), "S");
    // The only B account from 4000 to 4999, so the cash book case with that range must return just
    // this one.
    konto(QStringLiteral("4500"), "B", "Bankkonto im Bereich");
    struct Fall {
        const char* text;
        bool kassenbuch;
        const char* erwartet;  // the accounts selected, in KontoNr order
    };
    // In the last column * stands for all accounts, B for those of type B and an empty text for
    // none. Blanks or bare commas select everything, while 1 selects nothing because it has to
    // match a whole number, not the start of 1000.
    const Fall faelle[] = {
        {"400, 41-42, 480", false, "400,41,42,480"},
        {"4000 - 4999", false, "4000,4400,4500,4900,4999"},
        {"   ", false, "*"},
        {",,,", false, "*"},
        {"'4000'-'4999'", false, ""},
        {"A1-A2", false, "A1,A2"},
        {"4000-4999", true, "4500"},
        {"", true, "B"},
        {"1", false, ""},
    };
    // Read from the table so that the two markers also cover the accounts the fixture created.
    QStringList alle, finanz;
    {
        Abfrage a(db(), QStringLiteral("SELECT KontoNr, Kontoart FROM Konten ORDER BY KontoNr"));
        while (a.Naechste()) {
            alle << a.Wert(0).textWert();
            if (a.Wert(1).textWert() == QLatin1String("B")) finanz << a.Wert(0).textWert();
        }
    }
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        const QString sql = KontenbereichSql(db(), QString::fromUtf8(f.text), f.kassenbuch);
        QStringList gewaehlt;
        Abfrage a(db(), sql);
        while (a.Naechste()) gewaehlt << a.Wert(QStringLiteral("KontoNr")).textWert();
        const QString e = QString::fromUtf8(f.erwartet);
        // The empty text is handled apart because split would return a list with one empty entry.
        const QStringList erwartet = e == QLatin1String("*") ? alle : e == QLatin1String("B") ? finanz
                                     : e.isEmpty()           ? QStringList()
                                                             : e.split(u',');
        // With both lists sorted, the check concerns which accounts are selected, not their order.
        QStringList sortiert = gewaehlt;
        QStringList ref = erwartet;
        sortiert.sort();
        ref.sort();
        EXPECT_EQ(sortiert, ref) << sql.toStdString();
    }
    // Numbers compare as numbers, other texts as texts.
    EXPECT_LT(KontonummernVergleich(QStringLiteral("41"), QStringLiteral("415")), 0);
    // As text, 415 would come before 42.
    EXPECT_GT(KontonummernVergleich(QStringLiteral("415"), QStringLiteral("42")), 0);
    EXPECT_EQ(KontonummernVergleich(QStringLiteral("0041"), QStringLiteral("41")), 0);
    // Case does not count here; by character code, a would come after A.
    EXPECT_LT(KontonummernVergleich(QStringLiteral("a1"), QStringLiteral("A2")), 0);
}
