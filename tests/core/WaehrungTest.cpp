/*
 * Checks the number masks, the rounding of amounts, the look-up of exchange rates and the filling
 * in of missing currency data in the journal. Masks and rounding depend on decimals held in the
 * active client, which a guard object sets and puts back. The database tests create and open a
 * client of their own, make EUR its main currency and empty the rate table, so the rates they find
 * are those they insert or have inserted. Results are read back with SQL or through output
 * parameters.
 */
#include <gtest/gtest.h>

#include "core/Mandant.h"
#include "core/Strukturupdate.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"

namespace {

using vb::Currency;
using vb::Variant;

// Takes a point as decimal separator. Text that can't be parsed marks the test as failed but does
// not stop it, so the caller still gets a value.
Currency betrag(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::ausText(QString::fromLatin1(text), c)) << text;
    return c;
}

// Formats of the active client for the given decimals, put back afterwards.
class Nachkommastellen {
public:
    // The old values are saved before the new ones are set. The masks are built from these fields,
    // so ZahlenformateSetzen has to run after the assignments.
    Nachkommastellen(int16_t haupt, int16_t preis = 2, int16_t menge = 2) {
        MandantZustand& m = AktiverMandant();
        m_vorher = {m.HauptwährungNachkomma, m.EinzelpreisNachkomma, m.MengeNachkomma};
        m.HauptwährungNachkomma = haupt;
        m.EinzelpreisNachkomma = preis;
        m.MengeNachkomma = menge;
        ZahlenformateSetzen();
    }
    // Rebuilds the masks as well; with the fields alone put back, the next test would still see
    // the masks of this one.
    ~Nachkommastellen() {
        MandantZustand& m = AktiverMandant();
        m.HauptwährungNachkomma = m_vorher[0];
        m.EinzelpreisNachkomma = m_vorher[1];
        m.MengeNachkomma = m_vorher[2];
        ZahlenformateSetzen();
    }

private:
    // In the order main currency, unit price, quantity; constructor and destructor both rely on
    // these positions.
    std::array<int16_t, 3> m_vorher{};
};

std::string maske(int i) { return AktiverMandant().Zahlenformate[size_t(i)].toStdString(); }

TEST(Zahlenformate, Masken) {
    {
        Nachkommastellen n(2, 2, 2);
        EXPECT_EQ(maske(0), "###,###,##0.00");
        // The sections are for positive, negative, zero and Null values, and the backslash makes
        // the next character literal. The negative section has no minus sign, since the H already
        // tells the side: -12.5 shows as "12,50 H".
        EXPECT_EQ(maske(1), "###,###,##0.00 \\S;###,###,##0.00 \\H;0.00 \\±;0.00 \\±");
        EXPECT_EQ(maske(2), "###,###,##0.00;-###,###,##0.00; ; ");
        EXPECT_EQ(maske(3), "+####0.00%;-####0.00%; ; ");
        EXPECT_EQ(maske(4), "###,###,##0.00;-###,###,##0.00;0.00;0.00");
        EXPECT_EQ(maske(5), "###,###,##0.00;-###,###,##0.00");
        EXPECT_EQ(maske(6), "###,###,##0.00;-###,###,##0.00");
        EXPECT_EQ(maske(7), "###,###,##0.00;-###,###,##0.00");
        const MandantZustand& m = AktiverMandant();
        EXPECT_EQ(m.Dezimaltrennzeichen.toStdString(), ",");
        EXPECT_EQ(m.Tausendertrennzeichen.toStdString(), ".");
        EXPECT_EQ(m.Datumsformat.toStdString(), "dd.mm.yyyy");
        const char* rundung[] = {"Standard", "##############0", "##############0.0", "##############0.00",
                                 "##############0.000", "##############0.0000"};
        // The array starts with the entry for -1, hence the index k + 1. Above 4 decimals there is
        // no format and the result is empty.
        for (int16_t k = -1; k <= 4; ++k) EXPECT_EQ(Waehrungsformat(k).toStdString(), rundung[k + 1]) << k;
        EXPECT_EQ(Waehrungsformat(5).toStdString(), "");

        // The masks as the formatter shows amounts with them.
        struct Fall { int maske; Variant wert; const char* text; };
        // The masks use "," for groups and "." for decimals, while the output has the German
        // separators: 1234.5 becomes "1.234,50 S". A percent sign multiplies by 100, so 0.155
        // gives "+15,50%". The zero section of mask 2 is a single blank, which makes a zero look
        // empty.
        const Fall faelle[] = {
            {1, Variant(betrag("1234.5")), "1.234,50 S"}, {1, Variant(betrag("-12.5")), "12,50 H"},
            {1, Variant(0.0), "0,00 ±"},                  {2, Variant(0.0), " "},
            {2, Variant(-3.0), "-3,00"},                  {3, Variant(0.155), "+15,50%"},
            {4, Variant(0.0), "0,00"},
        };
        for (const Fall& f : faelle)
            EXPECT_EQ(vb::Format(f.wert, AktiverMandant().Zahlenformate[size_t(f.maske)]).toStdString(), f.text)
                << f.maske << " " << f.text;
    }
    {
        // Different decimals show which field drives which mask: here mask 7 has the three places
        // of the quantity, and in the next block mask 6 has the four of the unit price.
        Nachkommastellen n(0, 0, 3);
        EXPECT_EQ(maske(0), "###,###,##0");
        EXPECT_EQ(maske(1), "###,###,##0 \\S;###,###,##0 \\H;0 \\±;0 \\±");
        EXPECT_EQ(maske(6), "###,###,##0;-###,###,##0");
        EXPECT_EQ(maske(7), "###,###,##0.000;-###,###,##0.000");
    }
    {
        // The system's standard format has two decimals.
        Nachkommastellen n(-1, 4, 0);
        EXPECT_EQ(maske(0), "###,###,##0.00");
        EXPECT_EQ(maske(6), "###,###,##0.0000;-###,###,##0.0000");
        EXPECT_EQ(maske(7), "###,###,##0;-###,###,##0");
    }
}

TEST(Zahlenformate, Runden) {
    struct Fall { int16_t nachkomma; Variant wert; const char* ergebnis; };
    // Halves go away from zero: 2.345 gives 2.35 and -2.5 gives -3. The double 2.675 lies slightly
    // below its decimal value in binary and must still become 2.68. With -1 two decimals apply, so
    // 7.005 gives 7.01. Text is read with German separators, "1.234,565" as 1234.565. Empty, Null
    // and unreadable values count as 0. The expected texts have no trailing zeros, so
    // 123456789.995 ends up as "123456790".
    const Fall faelle[] = {
        {2, Variant(betrag("2.345")), "2.35"},      {2, Variant(betrag("-2.345")), "-2.35"},
        {2, Variant(betrag("1234.565")), "1234.57"}, {2, Variant(2.675), "2.68"},
        {0, Variant(2.5), "3"},                     {0, Variant(-2.5), "-3"},
        {3, Variant(1.2345), "1.235"},              {-1, Variant(betrag("7.005")), "7.01"},
        {2, Variant("1.234,565"), "1234.57"},       {2, Variant(betrag("123456789.995")), "123456790"},
        {2, Variant(), "0"},                        {2, Variant::Null(), "0"},
        {2, Variant("abc"), "0"},                   {2, Variant(""), "0"},
    };
    for (const Fall& f : faelle) {
        // BetragRunden is not told the decimals and takes them from the active client, so each
        // case needs its own guard, which is gone again before the next one starts.
        Nachkommastellen n(f.nachkomma);
        EXPECT_EQ(BetragRunden(f.wert).toInvariantString().toStdString(), f.ergebnis)
            << f.nachkomma << " " << vb::Format(f.wert).toStdString();
    }

    // The client stays at two decimals while the cases ask for others, which shows that the
    // argument decides: 1.23456 with 4 gives 1.2346. Outside -1 to 4 the result is 0, whatever the
    // value.
    Nachkommastellen n(2);
    struct Stellenfall { int16_t nachkomma; Variant wert; const char* ergebnis; };
    const Stellenfall stellen[] = {
        {-1, Variant(2.345), "2.35"}, {0, Variant(-2.5), "-3"},   {1, Variant(0.05), "0.1"},
        {4, Variant(1.23456), "1.2346"}, {4, Variant(), "0"},     {5, Variant(1.0), "0"},
        {-2, Variant(1.0), "0"},
    };
    for (const Stellenfall& f : stellen)
        EXPECT_EQ(BetragRundenNachkomma(f.wert, f.nachkomma).toInvariantString().toStdString(), f.ergebnis)
            << f.nachkomma;
}

// The data directory is declared first and therefore destroyed last, after the database handle
// that points into it.
class Wechselkurse : public ::testing::Test {
protected:
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    dao::Database db;

    // The client must be open before its state and its database can be used. A failed assertion
    // here keeps the test body from running against some other client.
    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024, "EUR", 2));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        AktiverMandant().Hauptwährung = "EUR";
        AktiverMandant().HauptwährungNachkomma = 2;
        db = AktiverMandant().MandantDatenbank;
        db.SqliteAusfuehren("DELETE FROM Wechselkurse");
    }
    // Binds the values as they are, so a test can store Null or padded currency codes. A Null in
    // bis leaves the row open-ended.
    void kurs(const char* waehrung, const char* haupt, Variant kurs, Variant einheit, Variant von, Variant bis,
              Variant stellen) {
        db.SqliteAusfuehren("INSERT INTO Wechselkurse (\"Währung\", \"Hauptwährung\", Kurs, Einheit, Von, Bis, "
                            "Nachkommastellen) VALUES (?, ?, ?, ?, ?, ?, ?)",
                            {Variant(waehrung), Variant(haupt), kurs, einheit, von, bis, stellen});
    }
    // Returns -1 if the query gives no row, which can't be confused with a count of 0.
    int64_t zahl(const QByteArray& sql) {
        dao::Anweisung a(db, sql);
        return a.Schritt() ? a.Spalte(0).ganzWert() : -1;
    }
};

// zeit is a fraction of a day, so 0.25 means six in the morning.
Variant tag(int j, int m, int t, double zeit = 0) { return Variant::Datum(vb::DateSerial(j, m, t) + zeit); }

TEST_F(Wechselkurse, NachGueltigkeit) {
    // The three USD rows overlap on purpose: of the rows valid on a day, the one with the latest
    // Von wins. On 15.02.2024 the rate 0.9 has not begun and 0.7 has ended, which leaves 0.8; on
    // 11.02.2024 both 0.8 and 0.7 are valid and 0.7 started later.
    kurs("USD", "EUR", Variant(0.9), Variant(1.0), tag(2024, 3, 1), Variant::Null(), Variant(int16_t(2)));
    kurs("USD", "EUR", Variant(0.8), Variant(1.0), tag(2024, 1, 1), tag(2024, 12, 31), Variant(int16_t(2)));
    kurs("USD", "EUR", Variant(0.7), Variant(1.0), tag(2024, 2, 10), tag(2024, 2, 12, 0.25), Variant(int16_t(3)));
    // Unusable values are replaced when a row is found: the rate 0 and the Null unit become 1, the
    // 7 decimals become -1. The blanks behind both codes must not prevent the match.
    kurs("CHF  ", "EUR ", Variant(0.0), Variant::Null(), tag(2020, 1, 1), Variant::Null(), Variant(int16_t(7)));
    kurs("JPY", "EUR", Variant::Null(), Variant(100.0), tag(2020, 1, 1), Variant::Null(), Variant::Null());
    // Belongs to another main currency and must not be taken: USD on 31.12.2023 finds nothing,
    // although this row has been valid since 2000.
    kurs("USD", "CHF", Variant(5.0), Variant(1.0), tag(2000, 1, 1), Variant::Null(), Variant(int16_t(2)));
    // Dropping the fraction has to go toward zero. -2, -2.5 and -2.9 are the same day, while
    // rounding down would turn -2.5 into -3 and wrongly match the day before.
    kurs("XAU", "EUR", Variant(2.0), Variant(1.0), Variant::Datum(-2.5), Variant::Null(), Variant(int16_t(2)));

    struct Fall { const char* waehrung; Variant datum; bool gefunden; double kurs; double einheit; int16_t stellen; };
    // Where nothing is found, rate and unit are 1 and the decimals 2. A row that is found but has
    // no usable decimals gives -1 instead, so the two cases can be told apart.
    const Fall faelle[] = {
        {"USD", tag(2024, 2, 15), true, 0.8, 1, 2},
        {"USD", tag(2024, 2, 11), true, 0.7, 1, 3},
        {"USD", tag(2024, 2, 12, 0.9), true, 0.7, 1, 3},   // Bis counts as a whole day
        {"USD", tag(2024, 3, 15), true, 0.9, 1, 2},
        {"usd", tag(2024, 3, 1, 0.3), true, 0.9, 1, 2},    // time of day ignored, case too
        {"USD", tag(2025, 6, 1), true, 0.9, 1, 2},
        {"USD", tag(2023, 12, 31), false, 1, 1, 2},
        {"CHF", tag(2024, 1, 1), true, 1, 1, -1},
        {" CHF ", tag(2024, 1, 1), true, 1, 1, -1},
        {"JPY", tag(2024, 1, 1), true, 1, 100, -1},
        {"GBP", tag(2024, 1, 1), false, 1, 1, 2},
        // before day 0 the time counts forward: -2.5 is noon of 28.12.1899
        {"XAU", Variant::Datum(-2), true, 2, 1, 2},
        {"XAU", Variant::Datum(-2.9), true, 2, 1, 2},
        {"XAU", Variant::Datum(-3), false, 1, 1, 2},
    };
    // The outputs start with -5 and the flag with the opposite of what is expected, so an output
    // that is not written fails the check.
    const auto pruefen = [&](const char* stand) {
        for (const Fall& f : faelle) {
            double k = -5, e = -5;
            int16_t s = -5;
            bool gefunden = !f.gefunden;
            WechselkursErmitteln(f.waehrung, f.datum.doubleWert(), k, e, s, gefunden);
            const std::string wie = std::string(stand) + ": " + f.waehrung + " " + vb::Format(f.datum).toStdString();
            EXPECT_EQ(gefunden, f.gefunden) << wie;
            EXPECT_DOUBLE_EQ(k, f.kurs) << wie;
            EXPECT_DOUBLE_EQ(e, f.einheit) << wie;
            EXPECT_EQ(s, f.stellen) << wie;
        }
    };
    // A file of the older layout has no index for the look-up; the structure
    // upgrade adds it once, and the answers stay the same.
    const QByteArray index = "SELECT count(*) FROM sqlite_master WHERE name = 'WechselkurseSuche'";
    ASSERT_EQ(zahl(index), 1) << "a new client has the index";
    db.SqliteAusfuehren("DROP INDEX WechselkurseSuche");
    pruefen("ohne Index");
    MandantStrukturAktualisieren(db);
    MandantStrukturAktualisieren(db);
    ASSERT_EQ(zahl(index), 1);
    pruefen("mit Index");
    // SQLite uses an index on expressions only if the query contains the same expressions with a
    // matching collation. The trim calls and JETTEXT here must therefore agree with the definition
    // of the index.
    dao::Anweisung plan(db, "EXPLAIN QUERY PLAN SELECT Kurs FROM Wechselkurse WHERE trim(\"Hauptwährung\") = 'EUR' "
                            "COLLATE JETTEXT AND trim(\"Währung\") = 'USD' COLLATE JETTEXT AND \"Von\" < 45000 "
                            "ORDER BY \"Von\" DESC");
    QString schritte;
    while (plan.Schritt()) schritte += plan.Spalte(3).textWert() + u'\n';
    EXPECT_TRUE(schritte.contains(QStringLiteral("USING INDEX WechselkurseSuche"))) << schritte.toStdString();
    // A temporary B-tree would mean a separate sort; without one the index itself delivers the
    // rows in the order of Von.
    EXPECT_FALSE(schritte.contains(QStringLiteral("TEMP B-TREE"))) << schritte.toStdString();

    // Without a readable table: the no-match values.
    db.SqliteAusfuehren("DROP TABLE Wechselkurse");
    // Start values that differ from the expected 1, 1, 2 and false, so the call has to set all
    // four.
    double k = 0, e = 0;
    int16_t s = 0;
    bool gefunden = true;
    WechselkursErmitteln("USD", tag(2024, 3, 15).doubleWert(), k, e, s, gefunden);
    EXPECT_FALSE(gefunden);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(s, 2);
}

TEST_F(Wechselkurse, EigenerKurs) {
    WechselkursVorgabe();
    // The second call finds the row of the first and must not add another.
    WechselkursVorgabe();
    ASSERT_EQ(zahl("SELECT count(*) FROM Wechselkurse"), 1);
    dao::Anweisung a(db, "SELECT \"Währung\", \"Hauptwährung\", Kurs, Einheit, Von, Bis, Nachkommastellen FROM Wechselkurse");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(a.Spalte(0).textWert().toStdString(), "EUR");
    EXPECT_EQ(a.Spalte(1).textWert().toStdString(), "EUR");
    EXPECT_EQ(a.Spalte(2, dao::dbDouble).doubleWert(), 1.0);
    EXPECT_EQ(a.Spalte(3, dao::dbDouble).doubleWert(), 1.0);
    EXPECT_EQ(vb::Format(a.Spalte(4, dao::dbDate), "dd.mm.yyyy").toStdString(), "01.01.1900");
    EXPECT_TRUE(a.Spalte(5).istNull());
    EXPECT_EQ(a.Spalte(6).ganzWert(), -1);
    // The statement has been stepped only to its first row and is still reading, so it is reset
    // before the table is changed.
    a.Zuruecksetzen();

    // A row for the main currency with blanks and another case, any rate: nothing added.
    db.SqliteAusfuehren("DELETE FROM Wechselkurse");
    // The match ignores blanks and case, and the rate of 1.5 is left alone although a currency's
    // rate to itself would be 1.
    kurs("eur ", " EUR", Variant(1.5), Variant(1.0), tag(2010, 1, 1), Variant::Null(), Variant(int16_t(2)));
    WechselkursVorgabe();
    EXPECT_EQ(zahl("SELECT count(*) FROM Wechselkurse"), 1);
}

TEST_F(Wechselkurse, JournalWaehrungErgaenzen) {
    // Every booking gets 119 gross, 100 net and the rate 0.5, so a 1 read back later proves that
    // the rate was replaced.
    const auto buchung = [&](int lfd, Variant waehrung, Variant rechenart, Variant wbetrag) {
        db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Brutto, Netto, Rechenart, \"Währung\", \"Währungsbetrag\", "
                            "\"Währungkurs\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                            {Variant(int32_t(lfd)), Variant(betrag("119")), Variant(betrag("100")), rechenart, waehrung,
                             wbetrag, Variant(0.5)});
    };
    // Null, an empty text and blanks all count as no currency. "N" then takes the net amount, 100;
    // "B", "b" and Null take the gross amount, 119. Booking 4 has a currency and must keep its 50
    // and its rate.
    buchung(1, Variant::Null(), Variant::Null(), Variant::Null());
    buchung(2, Variant(""), Variant("N"), Variant::Null());
    buchung(3, Variant("   "), Variant("B"), Variant::Null());
    buchung(4, Variant("USD"), Variant("B"), Variant(betrag("50")));
    buchung(5, Variant::Null(), Variant("b"), Variant::Null());

    ASSERT_TRUE(JournalWaehrungErgaenzen());
    EXPECT_TRUE(oberflaeche.meldungen.empty());
    ASSERT_FALSE(oberflaeche.hilfetexte.empty());
    EXPECT_EQ(oberflaeche.hilfetexte.back().toStdString(), "Bitte warten! Das Journal wird auf Währungsangaben geprüft...");

    struct Erwartet { int lfd; const char* waehrung; const char* betrag; double kurs; };
    const Erwartet erwartet[] = {
        {1, "EUR", "119", 1}, {2, "EUR", "100", 1}, {3, "EUR", "119", 1}, {4, "USD", "50", 0.5}, {5, "EUR", "119", 1},
    };
    // The order by LfdNr makes the rows line up with the expected list, which is walked in step
    // with them.
    dao::Anweisung a(db, "SELECT LfdNr, \"Währung\", \"Währungsbetrag\", \"Währungkurs\", \"Währungseinheit\", "
                         "\"Währungsstellen\" FROM Journal ORDER BY LfdNr");
    for (const Erwartet& e : erwartet) {
        ASSERT_TRUE(a.Schritt());
        EXPECT_EQ(a.Spalte(0).ganzWert(), e.lfd);
        EXPECT_EQ(a.Spalte(1).textWert().toStdString(), e.waehrung) << e.lfd;
        EXPECT_EQ(a.Spalte(2, dao::dbCurrency).currencyWert(), betrag(e.betrag)) << e.lfd;
        EXPECT_EQ(a.Spalte(3, dao::dbDouble).doubleWert(), e.kurs) << e.lfd;
        // Booking 4 was stored without unit and decimals and is not filled in, so these two
        // columns are compared only for the others.
        if (e.lfd != 4) {
            EXPECT_EQ(a.Spalte(4, dao::dbDouble).doubleWert(), 1.0) << e.lfd;
            EXPECT_EQ(a.Spalte(5).ganzWert(), -1) << e.lfd;
        }
    }
}

// A failure in the middle leaves every booking as it was and says so.
TEST_F(Wechselkurse, JournalWaehrungErgaenzenGanzOderGarNicht) {
    for (int lfd = 1; lfd <= 3; ++lfd)
        db.SqliteAusfuehren("INSERT INTO Journal (LfdNr, Brutto, Netto) VALUES (?, ?, ?)",
                            {Variant(int32_t(lfd)), Variant(betrag("10")), Variant(betrag("8"))});
    // The trigger makes the update of booking 3 fail. Changes already made to the other two have
    // to be rolled back, which the count of 0 confirms.
    db.SqliteAusfuehren("CREATE TRIGGER stoerung BEFORE UPDATE ON Journal WHEN new.LfdNr = 3 "
                        "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    EXPECT_FALSE(JournalWaehrungErgaenzen());
    ASSERT_EQ(oberflaeche.meldungen.size(), 1u);
    EXPECT_TRUE(oberflaeche.gemeldet(
        "Fehler beim Einsetzen der Hauptwährungsangaben für Buchungen ohne Währungseintrag!\r\rNr: "));
    EXPECT_EQ(zahl("SELECT count(*) FROM Journal WHERE \"Währung\" IS NOT NULL"), 0);
    // The failed run must also close its transaction; a depth above 0 would pull later writes into
    // it.
    EXPECT_EQ(AktiverMandant().Arbeitsbereich.Transaktionstiefe(), 0);
}

}  // namespace
