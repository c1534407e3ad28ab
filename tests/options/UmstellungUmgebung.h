/*
 * Builds the client for the changeover tests on top of KursTest and offers the readers that
 * compare it before and after. A test usually calls alles for the data, then antworten for the
 * replies, and then starts the changeover. The booking table carries input and expected result
 * side by side, so the same rows serve for inserting and for checking. Database contents are read
 * through zeilen; settings held in memory are captured by speicher, because a failed run has to
 * leave both unchanged.
 */
#pragma once

// A client in EUR (2 decimals) with rates to CHF and JPY (0 decimals),
// bookings of 2022 to 2024 in all four calculation modes, opening balances,
// budgets, templates, cost centres, customers and articles with 4-decimal
// prices, ready for the changeover to CHF.
//
// The expected amounts below were worked out with exact fractions: EUR at
// 1 : 0.9 CHF up to 2023 and 1 : 0.95 from 2024, 100 JPY at 0.6 CHF, each
// quotient rounded once, half away from zero.

#include <QStringList>
#include <map>

#include "KursUmgebung.h"
#include "common/Tabellenabbild.h"
#include "core/Mandantendatei.h"
#include "options/Hauptwaehrungsumstellung.h"
#include "posting/KontenwertePruefung.h"

// One booking as entered and as expected after the changeover. Amounts are decimal text, so the
// table holds them exactly as written instead of as rounded binary fractions.
struct Fixbuchung {
    int32_t lfd;
    double datum;
    const char* art;
    const char* prozent;
    const char* brutto;
    const char* ust;
    const char* netto;
    const char* waehrung;  // nullptr: none
    const char* betrag;    // Währungsbetrag, nullptr: none
    // Ignored when waehrung is nullptr: buchungenAnlegen then writes NULL for rate, unit and
    // decimals.
    double kurs, einheit;
    int stellen;
    const char* ustKonto;
    bool festgeschrieben;
    // after the changeover
    const char* neuBrutto;
    const char* neuUst;
    const char* neuNetto;
    // A former EUR booking gets rate 1 and the old rate as its unit, so 0.9 EUR equal 1 CHF; JPY
    // keeps the unit 100 and takes the rate 0.6.
    double neuKurs, neuEinheit;
    int neuStellen;
};

// Booking 1 divides by the rate: 119 / 0.9 = 132.22. Booking 2 starts from its currency amount,
// which is the net in mode N: 16129 x 0.6 / 100 = 96.77, plus 7 % VAT of 6.77 gives 103.54.
// Booking 5 falls in 2024 and uses 0.95: 107 / 0.95 = 112.63. Booking 8 is already in CHF, so its
// 100 becomes the gross. "eur" and "chf" in small letters must work like the capitals.
inline const std::vector<Fixbuchung>& Fixbuchungen() {
    static const std::vector<Fixbuchung> b = {
        {1, D(2022, 2, 10), "B", "19", "119", "19", "100", "EUR", "119", 1, 1, -1, "1776", true,
         "132.22", "21.11", "111.11", 1, 0.9, 2},
        {2, D(2022, 5, 5), "N", "7", "107", "7", "100", "JPY", "16129", 0.62, 100, 0, "1771", false,
         "103.54", "6.77", "96.77", 0.6, 100, 0},
        // "U" without a currency: completed with EUR and its gross.
        {3, D(2023, 3, 1), "U", "19", "238", "38", "200", nullptr, nullptr, 0, 0, 0, "1576", false,
         "264.44", "42.22", "222.22", 1, 0.9, 2},
        {4, D(2023, 7, 1), "S", "0", "59.5", "9.5", "50", "CHF", "50", 0.9, 1, 2, "1576", true,
         "59.5", "9.5", "50", 1, 1, 2},
        // 7 % derived from net and VAT.
        {5, D(2024, 1, 15), "B", "0", "107", "7", "100", "eur", "107", 1, 1, -1, "1771", false,
         "112.63", "7.37", "105.26", 1, 0.95, 2},
        {6, D(2024, 6, 30), "N", "19", "238", "38", "200", "EUR", "200", 1, 1, -1, "1776", false,
         "250.53", "40", "210.53", 1, 0.95, 2},
        {7, D(2024, 8, 1), "U", "0", "100", "15.97", "84.03", "JPY", "16129", 0.62, 100, 0, "1576", false,
         "96.77", "15.45", "81.32", 0.6, 100, 0},
        {8, D(2024, 9, 1), "B", "19", "95", "15.17", "79.83", "chf", "100", 0.95, 1, 2, "1776", false,
         "100", "15.97", "84.03", 1, 1, 2},
        // A currency amount finer than its currency: rounded to whole yen first.
        {9, D(2022, 12, 31), "B", "0", "7.65", "0", "7.65", "JPY", "1234.5", 0.62, 100, 0, "", false,
         "7.41", "0", "7.41", 0.6, 100, 0},
    };
    // A single list built on first use and shared by all callers, hence const.
    return b;
}

// Extends the currency rate fixture by bookings, account values and master data. The creating
// methods only insert rows; none of them starts the changeover.
class UmstellungTest : public KursTest {
protected:
    void SetUp() override {
        // The base class goes first, since the lines below change the client it prepares.
        KursTest::SetUp();
        m.EinzelpreisNachkomma = 4;
        m.GoBDProtokoll = 2;
        ZahlenformateSetzen();
        UmstellungspruefungSetzen(nullptr);
    }
    void TearDown() override {
        // Cleared here as well as in SetUp, so nothing a test installs can reach the next one,
        // even after a failure.
        UmstellungspruefungSetzen(nullptr);
        KursTest::TearDown();
    }

    void ausfuehren(const QByteArray& sql, const std::vector<vb::Variant>& p = {}) { db().SqliteAusfuehren(sql, p); }

    void kurseAnlegen() {
        // CHF first met beside JPY (0 decimals): it keeps its own 2.
        kurs({100, QStringLiteral("JPY"), 0.6, QStringLiteral("CHF"), D(2022, 1, 1), std::nullopt, 0});
        // The rate changes at the turn of 2023 to 2024, so the booking date decides between 0.9
        // and 0.95.
        kurs({1, QStringLiteral("CHF"), 0.9, QStringLiteral("EUR"), D(2022, 1, 1), D(2023, 12, 31), 2});
        // Written in small letters although the row above has capitals; the 2024 bookings find it
        // only if case is ignored.
        kurs({1, QStringLiteral("chf"), 0.95, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
        // The rate behind the old EUR amounts. The new CHF amounts use the direct rate 0.6 instead
        // of going through EUR, which would give 0.62 / 0.9 = 0.689.
        kurs({100, QStringLiteral("JPY"), 0.62, QStringLiteral("EUR"), D(2022, 1, 1), std::nullopt, 0});
        kurs({1, QStringLiteral("EUR"), 1, QStringLiteral("EUR"), D(1900, 1, 1), std::nullopt, -1});
        // Ends before the first booking of 2022, so it applies to none of them.
        kurs({1, QStringLiteral("CHF"), 150, QStringLiteral("JPY"), D(2021, 1, 1), D(2021, 12, 31), 2});
    }

    // Takes the fixed bookings unless a test passes its own list. The accounts are created on
    // every call, before the bookings that name them.
    void buchungenAnlegen(const std::vector<Fixbuchung>& liste = Fixbuchungen()) {
        // Only 1000 begins with "10" and gets type B; the other four get S.
        for (const char* k : {"1000", "8400", "1776", "1771", "1576"}) konto(U(k), k[0] == '1' && k[1] == '0' ? "B" : "S");
        for (const Fixbuchung& b : liste) {
            // nullptr becomes NULL, while empty text, as in the VAT account of booking 9, stays
            // empty text.
            const auto t = [](const char* s) { return s ? vb::Variant(U(s)) : vb::Variant::Null(); };
            // Every finalised booking gets the same date, the end of 2024, whatever its own date.
            ausfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, EA, Ausgangskonto, Gegenkonto, UStKonto, Rechenart,"
                       " UStProzent, Brutto, UStBetrag, Netto, Währung, Währungsbetrag, Währungkurs, Währungseinheit,"
                       " Währungsstellen, Festschreibungsdatum) VALUES (?, ?, ?, 0, '1000', '8400', ?, ?, ?, ?, ?, ?, ?, ?,"
                       " ?, ?, ?, ?)",
                       {vb::Variant(b.lfd), vb::Variant::Datum(b.datum), vb::Variant(QString::number(b.lfd)),
                        t(b.ustKonto), t(b.art), vb::Variant(C(b.prozent)), vb::Variant(C(b.brutto)),
                        vb::Variant(C(b.ust)), vb::Variant(C(b.netto)), t(b.waehrung),
                        b.betrag ? vb::Variant(C(b.betrag)) : vb::Variant::Null(),
                        b.waehrung ? vb::Variant(b.kurs) : vb::Variant::Null(),
                        b.waehrung ? vb::Variant(b.einheit) : vb::Variant::Null(),
                        b.waehrung ? vb::Variant(int16_t(b.stellen)) : vb::Variant::Null(),
                        b.festgeschrieben ? vb::Variant::Datum(D(2024, 12, 31)) : vb::Variant::Null()});
        }
    }

    // Inserts one row of yearly account values with just the named columns; the others keep the
    // table's defaults. A nullptr amount is written as NULL.
    void werte(const char* konto, int jahr, const std::map<QString, const char*>& felder) {
        QByteArray spalten = "KontoNr, Buchungsjahr", fragen = "?, ?";
        std::vector<vb::Variant> p{vb::Variant(U(konto)), vb::Variant(int16_t(jahr))};
        for (const auto& [f, w] : felder) {
            // Column list, placeholders and parameters grow together in the order of the map,
            // which keeps each value with its column.
            spalten += ", \"" + f.toUtf8() + '"';
            fragen += ", ?";
            p.push_back(w ? vb::Variant(C(w)) : vb::Variant::Null());
        }
        ausfuehren("INSERT INTO Kontenwerte (" + spalten + ") VALUES (" + fragen + ")", p);
    }

    void stammdatenAnlegen() {
        // A year before the first booking, so an opening balance without any bookings is covered
        // too.
        werte("1000", 2021, {{"ABSoll", "90"}});
        werte("1000", 2022, {{"ABSoll", "1000"}, {"Budget", "500"}, {"BudgetMonat01", "100"}});
        werte("8400", 2023, {{"ABHaben", "45"}, {"BudgetMonat12", "9"}});
        werte("9999", 2024, {{"ABSoll", "5"}});  // an account the chart lacks: the reorganisation removes it
        // Currency columns hold ten-thousandths.
        ausfuehren("INSERT INTO Kostenstellen (Kostenstelle, Text, Saldovortrag) VALUES (1, 'A', 19558300), (2, 'B', 0),"
                   " (3, 'C', NULL), (4, 'D', 1000000)");
        // The second template has no VAT amount, so NULL has to pass through the conversion beside
        // real amounts such as 1190000 for 119.
        ausfuehren("INSERT INTO Buchungsvorlagen (Nr, Buchungstext, Brutto, Netto, UStBetrag, UStProzent, Rechenart) VALUES"
                   " (1, 'Miete', 1190000, 1000000, 190000, 190000, 'B'), (2, 'Porto', 500000, 500000, NULL, 0, 'N')");
        // Turnover as an amount, as zero and as NULL.
        ausfuehren("INSERT INTO Kunden (Nr, Suchname, Umsatz) VALUES (1, 'Berger', 9000000), (2, 'Huber', 0),"
                   " (3, 'Moser', NULL)");
        // 12345 stands for 1.2345, a unit price that uses all four decimals.
        ausfuehren("INSERT INTO Artikel (Nr, Suchname, Brutto, Netto, Umsatz) VALUES (1, 'Schraube', 12345, 10374, 0),"
                   " (2, 'Mutter', 100000, 84034, 4500000)");
    }

    // The full set of data; tests that need less call the single steps.
    void alles() {
        kurseAnlegen();
        buchungenAnlegen();
        stammdatenAnlegen();
    }

    // Rows of a query as "a|b|c".
    QStringList zeilen(const QByteArray& sql) {
        QStringList l;
        dao::Anweisung a(db(), sql);
        while (a.Schritt()) {
            QStringList w;
            for (int i = 0; i < a.Spalten(); ++i) {
                const vb::Variant v = a.Spalte(i);
                // NULL gets a visible marker, so it cannot be mistaken for empty text.
                w << (v.istNull() ? QStringLiteral("<null>") : vb::CStr(v));
            }
            l << w.join(u'|');
        }
        return l;
    }
    // A currency column as the amount it holds.
    static QByteArray betrag(const char* spalte) {
        // Returns an SQL expression for use in a query, not a value: a stored 12345 reads as
        // 1.2345, and NULL stays NULL.
        return QByteArray("CASE WHEN ") + spalte + " IS NULL THEN NULL ELSE printf('%.4f', " + spalte + " / 10000.0) END";
    }

    // The client's settings held in memory: main currency, its decimals and the formats. The
    // defaulted comparison covers every member, so one left at a new value makes two snapshots
    // differ.
    struct Speicher {
        QString haupt;
        int16_t nachkomma;
        std::array<QString, 8> zahlen;
        std::array<QString, 6> waehrung;
        bool operator==(const Speicher&) const = default;
    };
    // Copies the values, so a snapshot does not follow later changes.
    Speicher speicher() const { return {m.Hauptwährung, m.HauptwährungNachkomma, m.Zahlenformate, m.Waehrungsformate}; }

    // The answers of a full run: the changeover, the opening balances, the
    // reorganisation's re-balancing, the master data.
    void antworten(int anfang = knopf::vbYes, int saldieren = knopf::vbNo, int stamm = knopf::vbYes) {
        // Answers are used in this order. The first is fixed at Yes, as the changeover would not
        // start otherwise; the parameters replace the later ones.
        anzeige.antworten = {knopf::vbYes, anfang, saldieren, stamm};
    }
    // Texts of the messages shown so far, in the order they were recorded.
    QStringList meldungstexte() const {
        QStringList l;
        for (const auto& e : anzeige.meldungen) l << e.text;
        return l;
    }
    bool gemeldet(const QString& anfang) const { return anzeige.gemeldet(anfang); }
};
