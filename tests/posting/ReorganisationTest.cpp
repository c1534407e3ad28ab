/*
 * Tests rebuilding the totals in Kontenwerte from the journal. Typically a test sets up bookings,
 * damages or omits the totals, calls Buchungsreorganisation and compares a snapshot of the table
 * or single values with what is expected. The first argument of that function turns on the opening
 * questions, the second widens the run from the booking year to all years. Answers are queued in
 * anzeige before the call, because messages are answered from there while it runs. Other tests
 * cover refusals, faulty bookings, missing accounts, carrying balances forward, JournalBereinigen
 * and rolling back after a failure.
 */
#include <random>

#include "Verknuepfung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "posting/Reorganisation.h"

namespace {

using vb::Variant;

const char* const konten[] = {"1000", "1200", "1576", "1776", "4930", "8400"};

class Reorganisation : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        // Numbers starting with 1 become balance accounts (Kontoart B), the rest S; the test of
        // carrying balances forward relies on the difference.
        for (const char* k : konten) konto(U(k), QByteArray(k).startsWith('1') ? "B" : "S");
        anzeige.meldungen.clear();
    }

    // Random new, changed and deleted bookings over the given years, each
    // posted as the booking mask posts it.
    void zufallsbuchungen(std::mt19937& zufall, int anzahl, int vonJahr, int bisJahr) {
        // Numbers of the bookings that exist at this point; changes and deletions pick from them.
        // A deleted number is not used again.
        std::vector<int32_t> vorhanden;
        int32_t naechste = 1;
        const auto zahl = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(zufall); };
        // About one amount in ten is Null. The others are whole cents from -500.00 to 50000.00, as
        // a raw Currency counts ten-thousandths: 5000000 * 100 is 50000.
        const auto betrag = [&]() -> Variant {
            if (zahl(0, 9) == 0) return Variant::Null();
            return Variant(vb::Currency::ausRoh(int64_t(zahl(-50000, 5000000)) * 100));
        };
        const auto kontoWahl = [&]() -> Variant {
            if (zahl(0, 11) == 0) return Variant::Null();
            return Variant(U(konten[zahl(0, 5)]));
        };
        const auto buchung = [&](int32_t nr) {
            // The day stops at 28 so that it exists in each month.
            return Buchung{nr, zahl(0, 1) == 1, betrag(), betrag(), betrag(), kontoWahl(), kontoWahl(), kontoWahl(),
                           D(zahl(vonJahr, bisJahr), zahl(1, 12), zahl(1, 28))};
        };
        for (int i = 0; i < anzahl; ++i) {
            // 0 to 2 adds, 3 and 4 change, 5 deletes. An empty list forces an add, since there is
            // nothing to pick from.
            const int was = vorhanden.empty() ? 0 : zahl(0, 5);
            if (was <= 2) {
                ASSERT_TRUE(neu(buchung(naechste), false));
                vorhanden.push_back(naechste++);
            } else if (was <= 4) {
                ASSERT_TRUE(aendern(buchung(vorhanden[static_cast<size_t>(zahl(0, int(vorhanden.size()) - 1))]), false));
            } else {
                const size_t k = static_cast<size_t>(zahl(0, int(vorhanden.size()) - 1));
                ASSERT_TRUE(loeschen(vorhanden[k], false));
                vorhanden.erase(vorhanden.begin() + static_cast<long>(k));
            }
        }
    }

    // The whole of Kontenwerte as text, Null and 0 told apart.
    std::vector<std::string> tabelle() {
        std::vector<std::string> z;
        dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
        rs.Index("Buchen");
        // Reading along the index gives a fixed row order, so two snapshots can be compared by
        // position.
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string s;
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                const Variant v = rs.Wert(i);
                // Null becomes - and 0 becomes 0, each followed by a bar; searching for |2024|
                // therefore matches a whole field and not part of an amount.
                s += (v.istNull() ? std::string("-") : vb::CStr(v).toStdString()) + "|";
            }
            z.push_back(s);
        }
        return z;
    }

    // Puts in a false amount, removes one and adds a negative one. The values are raw, so 123456
    // means 12.3456.
    void verfaelschen(const char* bedingung) {
        db().SqliteAusfuehren("UPDATE Kontenwerte SET Monat01Soll = 123456, Monat07Haben = NULL, Monat12Soll = -99 WHERE " +
                              QByteArray(bedingung));
    }

    // The account and the year are ?1 and ?2, so the extra values count from ?3: two columns give
    // ?3, ?4. There must be as many values as column names; both may be empty, for a row with just
    // its key.
    void zeile(const char* konto, int16_t jahr, const QByteArray& spalten, const std::vector<Variant>& werte) {
        QByteArray platz;
        for (size_t i = 0; i < werte.size(); ++i) platz += ", ?" + QByteArray::number(i + 3);
        std::vector<Variant> p = {Variant(U(konto)), Variant(jahr)};
        p.insert(p.end(), werte.begin(), werte.end());
        db().SqliteAusfuehren("INSERT INTO Kontenwerte(KontoNr, Buchungsjahr" + (spalten.isEmpty() ? "" : ", " + spalten) +
                                  ") VALUES(?1, ?2" + platz + ")",
                              p);
    }

    int64_t zahl(const QByteArray& sql) {
        dao::Anweisung a(db(), sql);
        a.Schritt();
        const Variant v = a.Spalte(0);
        a.Zuruecksetzen();
        return v.istNull() ? -1 : v.ganzWert();
    }

    // Writes to the journal without posting, so that the totals come from the reorganisation
    // alone. The raw 100000 is an amount of 10, which counts as Soll for the given account and as
    // Haben for 8400.
    void rohBuchung(int32_t nr, const Variant& datum, const char* konto = "1000", bool festgeschrieben = false) {
        db().SqliteAusfuehren(
            "INSERT INTO Journal(LfdNr, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, Belegdatum, Festschreibungsdatum) "
            "VALUES(?1, 0, 100000, 100000, ?2, '8400', ?3, ?4)",
            {Variant(nr), Variant(U(konto)), datum, festgeschrieben ? Variant::Datum(D(2024, 12, 31)) : Variant::Null()});
    }
};

// Rebuilding reproduces what posting built, and a second run changes nothing.
TEST_F(Reorganisation, EinJahrErgibtDieSummenDerBuchungen) {
    std::mt19937 zufall(20240611);
    zufallsbuchungen(zufall, 300, 2023, 2025);
    // The totals built by posting serve as the expected result and must be read before they are
    // falsified.
    const Summen gebucht = kontenwerte();
    ASSERT_FALSE(gebucht.empty());
    verfaelschen("Buchungsjahr = 2024");
    const std::vector<std::string> vorher = tabelle();

    ASSERT_TRUE(Buchungsreorganisation(false, false));
    EXPECT_EQ(kontenwerte(), gebucht);
    EXPECT_TRUE(anzeige.meldungen.empty());
    EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);
    // Rows of other years are not touched.
    const std::vector<std::string> nachher = tabelle();
    ASSERT_EQ(nachher.size(), vorher.size());
    for (size_t i = 0; i < vorher.size(); ++i) {
        if (vorher[i].find("|2024|") == std::string::npos) {
            EXPECT_EQ(nachher[i], vorher[i]);
        }
    }

    ASSERT_TRUE(Buchungsreorganisation(false, false));
    EXPECT_EQ(tabelle(), nachher);
    EXPECT_EQ(m.ZeitraumBeginn, D(2024, 1, 1));
    EXPECT_EQ(m.ZeitraumEnde, D(2024, 12, 31));
}

TEST_F(Reorganisation, AlleJahreErgibtDieSummenDerBuchungen) {
    std::mt19937 zufall(7);
    zufallsbuchungen(zufall, 300, 2022, 2025);
    const Summen gebucht = kontenwerte();
    verfaelschen("1");
    zeile("1200", 2019, "Monat05Soll", {Variant(C("7"))});  // a year without bookings
    anzeige.antworte(knopf::vbNo);  // no carrying forward
    ASSERT_TRUE(Buchungsreorganisation(false, true));
    EXPECT_EQ(kontenwerte(), gebucht);
    // The row has no bookings but its account exists, so it is kept and its 7 becomes 0; identisch
    // would tell a Null apart.
    EXPECT_TRUE(wert("1200", 2019, "Monat05Soll")->identisch(Variant(vb::Currency())));
    const std::vector<std::string> einmal = tabelle();
    anzeige.antworte(knopf::vbNo);
    ASSERT_TRUE(Buchungsreorganisation(false, true));
    EXPECT_EQ(tabelle(), einmal);
    ASSERT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_EQ(anzeige.meldungen[0].titel, "Kontensaldierung");
}

// Raw rows spell one account as text in either case or as a stored number:
// each sums into one row, and the carry-forward asks for the years between
// the first and the last voucher date.
TEST_F(Reorganisation, KontoschreibweisenUndSaldierjahre) {
    struct Fall {
        int32_t nr;
        const char* konto;  // SQL for the account value
        double datum;
    };
    // Bookings 1 and 2 differ in case only and must add up to 10 + 10 = 20 in one row. Booking 4
    // stores its account as a number and still has to land in the row of the text 1000. The dates
    // run from 2022 to 2025; the first year has nothing before it, so the question names 2023 to
    // 2025.
    const Fall faelle[] = {{1, "'a100'", D(2024, 3, 1)}, {2, "'A100'", D(2024, 3, 2)}, {3, "'a100'", D(2022, 3, 3)},
                           {4, "1000", D(2024, 3, 4)},   {5, "'1000'", D(2025, 3, 5)}, {6, "NULL", D(2023, 3, 6)}};
    // The account goes into the statement as SQL text because a bound text would lose the stored
    // number of booking 4.
    for (const Fall& f : faelle)
        db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, Belegdatum) "
                              "VALUES(?1, 0, 100000, 100000, " + QByteArray(f.konto) + ", '8400', ?2)",
                              {Variant(f.nr), Variant::Datum(f.datum)});
    anzeige.antworte(knopf::vbNo);
    ASSERT_TRUE(Buchungsreorganisation(false, true));
    EXPECT_EQ(vb::CCur(*wert("a100", 2024, "Monat03Soll")), C("20"));
    EXPECT_EQ(vb::CCur(*wert("a100", 2022, "Monat03Soll")), C("10"));
    EXPECT_EQ(vb::CCur(*wert("1000", 2024, "Monat03Soll")), C("10"));
    EXPECT_EQ(vb::CCur(*wert("1000", 2025, "Monat03Soll")), C("10"));
    // The binary comparison looks for a row spelled A100; there must be none beside a100.
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Kontenwerte WHERE KontoNr = 'A100' COLLATE BINARY"), 0);
    bool gefragt = false;
    for (const auto& m : anzeige.meldungen)
        gefragt = gefragt || m.text.endsWith(QStringLiteral("Bearbeitet werden die Jahre: 2023 bis: 2025"));
    EXPECT_TRUE(gefragt);
}

TEST_F(Reorganisation, FragenUndAblehnungen) {
    ASSERT_TRUE(neu({1, false, V("10"), V("10"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2024, 2, 1)}));
    // With wrong totals in place, a run that started despite the refusal would show as a changed
    // table.
    verfaelschen("1");
    const std::vector<std::string> vorher = tabelle();
    struct Fall {
        const char* name;
        std::function<void()> vorbereiten;
        std::vector<int> antworten;
        const char* meldungsanfang;
    };
    // Declared outside the table so that the second sign-on lasts through the call; it is released
    // before the checks.
    std::unique_ptr<dao::mehrplatz::Anmeldung> andere;
    const Fall faelle[] = {
        {"Nein", [] {}, {knopf::vbNo}, "Möchten Sie eine Buchungs-Reorganisation durchführen?\r\rDas Jahr 2024 wird hiermit komplett neu verbucht!"},
        {"anderer Arbeitsplatz",
         [&] { andere = dao::mehrplatz::Anmeldung::Anmelden(m.MandantDatenbank.Name(), dao::mehrplatz::Zugriff::Gemeinsam); },
         {}, "Die Buchungs-Reorganisation kann nur durchgeführt werden, wenn kein anderer Arbeitsplatz mit dem Mandanten "
             "arbeitet.\r\rDer Mandant ist noch auf einem anderen Arbeitsplatz geöffnet"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        anzeige.meldungen.clear();
        anzeige.hilfetexte.clear();
        f.vorbereiten();
        for (int a : f.antworten) anzeige.antworte(a);
        EXPECT_FALSE(Buchungsreorganisation(true, false));
        andere.reset();
        // A single message also shows the order: with another station signed on, the refusal comes
        // before any question.
        ASSERT_EQ(anzeige.meldungen.size(), 1u);
        EXPECT_TRUE(anzeige.gemeldet(U(f.meldungsanfang))) << anzeige.meldungen[0].text.toStdString();
        EXPECT_TRUE(anzeige.hilfetexte.empty());
        EXPECT_EQ(tabelle(), vorher);
    }
}

TEST_F(Reorganisation, DirektverbindungWirdAbgelehnt) {
    ASSERT_TRUE(DirektverbindungEinrichten(daten));
    anzeige.meldungen.clear();
    EXPECT_FALSE(Buchungsreorganisation(true, true));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text, "Bei eingeschalteter Direktverbindung zu Morbek benutzen Sie bitte die in Morbek "
                                         "vorhandene Funktion!");
}

// Bookings that cannot be posted: counted, and removed on request through
// the history, finalised ones kept.
TEST_F(Reorganisation, FehlerhafteBuchungen) {
    struct Fall {
        const char* name;
        bool entfernen;
        std::vector<int32_t> bleiben;
        const char* meldung;
    };
    // Booking 2 has no date and booking 4 an account of eleven characters, so both are faulty. On
    // request only 2 goes, because 4 is finalised.
    const Fall faelle[] = {
        {"nur zaehlen", false, {1, 2, 3, 4}, "Es wurden 2 fehlerhafte Buchungen festgestellt\r\rBuchungen Nr. 2, 4"},
        {"entfernen", true, {1, 3, 4},
         "Es wurden 2 fehlerhafte Buchungen festgestellt, davon 1 entfernt\r\rEntfernt: Buchungen Nr. 2\r\rNicht entfernt "
         "(festgeschrieben oder ohne Kopie in der Journalhistorie): Buchungen Nr. 4"},
    };
    m.GoBDProtokoll = 2;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM JournalHistorie");
        rohBuchung(1, Variant::Datum(D(2024, 5, 1)));
        rohBuchung(2, Variant::Null());                                  // no voucher date
        rohBuchung(3, Variant::Datum(D(2024, 5, 2)), "1200");
        rohBuchung(4, Variant::Datum(D(2024, 5, 3)), "12345678901", true);  // account too long, finalised
        anzeige.meldungen.clear();
        // The first answer starts the run, the second decides about removing; with the closing
        // report this makes three messages.
        anzeige.antworte(knopf::vbYes).antworte(f.entfernen ? knopf::vbYes : knopf::vbNo);
        // All years: a booking without date belongs to none.
        ASSERT_TRUE(Buchungsreorganisation(true, true));
        ASSERT_EQ(anzeige.meldungen.size(), 3u);
        EXPECT_EQ(anzeige.meldungen.back().text, U(f.meldung));
        std::vector<int32_t> nummern;
        dao::Anweisung a(db(), "SELECT LfdNr FROM Journal ORDER BY LfdNr");
        while (a.Schritt()) nummern.push_back(vb::CLng(a.Spalte(0)));
        EXPECT_EQ(nummern, f.bleiben);
        // A removed booking leaves its copy in the history with a number in LfdNrLöschung: one for
        // booking 2, none when only counting.
        EXPECT_EQ(zahl("SELECT COUNT(*) FROM JournalHistorie WHERE \"LfdNrLöschung\" > 0"), f.entfernen ? 1 : 0);
        // The postable ones are posted, the faulty one with a too long account not at all.
        EXPECT_EQ(vb::CCur(*wert("1000", 2024, "Monat05Soll")), C("10"));
        EXPECT_EQ(vb::CCur(*wert("1200", 2024, "Monat05Soll")), C("10"));
        // Bookings 1 and 3 give 10 each. 30 would mean that booking 4 had been posted on its
        // contra side although its own account is refused.
        EXPECT_EQ(vb::CCur(*wert("8400", 2024, "Monat05Haben")), C("20"));
    }
}

TEST_F(Reorganisation, AlleRichtigOhneMeldungUndMitStatustexten) {
    rohBuchung(1, Variant::Datum(D(2024, 5, 1)));
    anzeige.antworte(knopf::vbYes).antworte(knopf::vbYes);
    ASSERT_TRUE(Buchungsreorganisation(true, false));
    // Two questions and no report, since the journal holds no faulty booking.
    EXPECT_EQ(anzeige.meldungen.size(), 2u);
    EXPECT_EQ(anzeige.meldungen[1].text,
              U("Sollen fehlerhafte Buchungen entfernt werden?\r\rDie Entfernung erfolgt nur dann, wenn eine "
                "Konten-Verbuchung\rnicht möglich ist. Weitergehende Prüfungen der Buchungen\rerreichen Sie über die "
                "Buchungsprüfung/Einzelprüfung."));
    EXPECT_EQ(anzeige.hilfetexte.front(), "Bitte warten! Die Konten werden auf Null gesetzt...");
    EXPECT_NE(std::find(anzeige.hilfetexte.begin(), anzeige.hilfetexte.end(),
                        QString("Bitte warten! Die Buchungen werden neu verbucht...")),
              anzeige.hilfetexte.end());
    EXPECT_EQ(anzeige.hilfetexte.back(), "");
    EXPECT_EQ(anzeige.mauszeiger, 0);
}

TEST_F(Reorganisation, FehlkontenWerdenAngelegtVerwaisteWerteEntfernt) {
    // 9000 is booked but not in Konten, so the account is created. 7777 has totals but neither
    // account nor bookings, so its row goes.
    rohBuchung(1, Variant::Datum(D(2024, 5, 1)), "9000");
    zeile("7777", 2024, "Monat01Soll", {Variant(C("3"))});
    ASSERT_TRUE(Buchungsreorganisation(false, false));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text, "Achtung! Es wurden 1 Fehlkonten neu angelegt!");
    dao::Anweisung a(db(), "SELECT Bezeichnung, Kontoart FROM Konten WHERE KontoNr = '9000'");
    ASSERT_TRUE(a.Schritt());
    EXPECT_EQ(a.Spalte(0).textWert(), "<Fehl-Konto Reorg-Lauf>");
    EXPECT_EQ(a.Spalte(1).textWert(), "B");
    a.Zuruecksetzen();
    EXPECT_FALSE(wert("7777", 2024, "Monat01Soll").has_value());
    EXPECT_EQ(vb::CCur(*wert("9000", 2024, "Monat05Soll")), C("10"));
}

TEST_F(Reorganisation, AnfangsbestaendeWerdenVorgetragen) {
    // 2021: opening 100, Soll 50, Haben 30 -> 2022 opens with 120 Soll.
    konto("1300", "B");
    konto("1400", "B");
    // EA -1 puts the amount into Haben. From the 120 that open 2022, booking 3 with 160 Haben
    // leaves -40, so 2023 opens with 40 Haben. Booking 4 extends the range of years to 2023.
    db().SqliteAusfuehren(
        "INSERT INTO Journal(LfdNr, EA, Brutto, Ausgangskonto, Belegdatum) VALUES"
        "(1, 0, 500000, '1000', ?1), (2, -1, 300000, '1000', ?2), (3, -1, 1600000, '1000', ?3), (4, 0, 10000, '8400', ?4)",
        {Variant::Datum(D(2021, 3, 1)), Variant::Datum(D(2021, 4, 1)), Variant::Datum(D(2022, 6, 1)),
         Variant::Datum(D(2023, 1, 1))});
    zeile("1000", 2021, "ABSoll, ABHaben", {Variant(C("100")), Variant(C("0"))});
    zeile("1200", 2021, "ABHaben", {Variant(C("40"))});                   // negative balance
    zeile("1300", 2021, "ABSoll", {Variant(C("70"))});
    // The 70 brought from 2021 must not replace the 5 entered by hand, and 2023 continues from
    // that 5.
    zeile("1300", 2022, "ABSoll, ManuellerABWert", {Variant(C("5")), Variant(true)});  // kept by hand
    zeile("1400", 2021, "ABSoll", {Variant(C("0"))});                     // nothing to carry
    zeile("8400", 2021, "ABSoll", {Variant(C("999"))});                   // no balance account
    anzeige.antworte(knopf::vbYes);
    ASSERT_TRUE(Buchungsreorganisation(false, true));
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text, U("Sollen die Anfangsbestände der Konten neu saldiert werden?\r\rBearbeitet "
                                           "werden die Jahre: 2022 bis: 2023"));
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2);

    struct Erwartung {
        const char* konto;
        int16_t jahr;
        const char* soll;  // nullptr: Null
        const char* haben;
    };
    // In 2022 account 1300 keeps a Null in Haben because its row is left alone, while a carried
    // balance writes both sides, the empty one as 0. Account 1400 has a row for 2022, but with
    // nothing to carry both sides are Null.
    const Erwartung erwartet[] = {
        {"1000", 2022, "120", "0"}, {"1000", 2023, "0", "40"}, {"1200", 2022, "0", "40"}, {"1200", 2023, "0", "40"},
        {"1300", 2022, "5", nullptr}, {"1300", 2023, "5", "0"}, {"1400", 2022, nullptr, nullptr},
    };
    for (const Erwartung& e : erwartet) {
        SCOPED_TRACE(std::string(e.konto) + " " + std::to_string(e.jahr));
        const auto soll = wert(e.konto, e.jahr, "ABSoll");
        ASSERT_TRUE(soll.has_value());
        const auto haben = wert(e.konto, e.jahr, "ABHaben");
        EXPECT_EQ(soll->istNull() ? "-" : vb::CStr(*soll).toStdString(), e.soll ? e.soll : "-");
        EXPECT_EQ(haben->istNull() ? "-" : vb::CStr(*haben).toStdString(), e.haben ? e.haben : "-");
    }
    EXPECT_FALSE(wert("8400", 2022, "ABSoll").has_value());
}

TEST_F(Reorganisation, BereinigenLoeschtPlatzhalterUndVerwaisteWerte) {
    // Neubuchung marks a placeholder; 0 and Null both count as finished, so one of three rows
    // goes. 5555 is not in Konten and loses its row.
    db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Neubuchung) VALUES(1, -1), (2, 0), (3, NULL)");
    zeile("1000", 2024, "", {});
    zeile("5555", 2024, "", {});
    EXPECT_TRUE(JournalBereinigen());
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Journal"), 2);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Kontenwerte"), 1);
    EXPECT_EQ(anzeige.hilfetexte,
              (std::vector<QString>{U("Bitte warten! Aus dem Journal werden nicht abgeschlossene Neubuchungen gelöscht..."),
                                    "Bitte warten! Kontenwerte und Konten werden geprüft..."}));

    // A failing part is undone alone; the other one stands.
    db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Neubuchung) VALUES(4, -1)");
    zeile("5555", 2024, "", {});
    db().SqliteAusfuehren("CREATE TRIGGER gesperrt BEFORE DELETE ON Journal BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    // Booking 4 stays because its deletion aborts, giving 2 + 1 = 3, while the orphaned row of
    // 5555 is removed all the same.
    EXPECT_FALSE(JournalBereinigen());
    EXPECT_TRUE(anzeige.gemeldet(U("Fehler beim Löschen von nicht abschlossenen Neubuchungen!\r\rNr: ")));
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Journal"), 3);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Kontenwerte"), 1);

    // Another station may still be typing into its placeholder.
    db().SqliteAusfuehren("DROP TRIGGER gesperrt");
    anzeige.meldungen.clear();
    // The trigger is gone by now, so just the second sign-on can stop the deletion; andere has to
    // stay alive during the call.
    auto andere = dao::mehrplatz::Anmeldung::Anmelden(m.MandantDatenbank.Name(), dao::mehrplatz::Zugriff::Gemeinsam);
    EXPECT_FALSE(JournalBereinigen());
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Journal"), 3);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.gemeldet("Das Journal kann nur bereinigt werden"));
}

}  // namespace

namespace {

// A failure while zeroing or while writing the new totals leaves every total
// as it was: zeroing and reposting are one transaction.
TEST_F(Reorganisation, FehlerLaesstDieSummenStehen) {
    struct Fall {
        const char* name;
        const char* ausloeser;
    };
    // Zeroing updates existing rows, so the first trigger stops it. The second lets zeroing pass
    // and strikes when account 1200, which has no row, needs one.
    const Fall faelle[] = {
        {"beim Nullsetzen", "BEFORE UPDATE ON Kontenwerte"},
        {"beim Schreiben", "BEFORE INSERT ON Kontenwerte"},
    };
    rohBuchung(1, Variant::Datum(D(2024, 5, 1)));
    rohBuchung(2, Variant::Datum(D(2024, 6, 1)), "1200");
    // An unfinished placeholder: it survives each failed run, count 3, and is removed by the
    // successful one, count 2.
    db().SqliteAusfuehren("INSERT INTO Journal(LfdNr, Neubuchung) VALUES(3, -1)");
    zeile("1000", 2024, "Monat05Soll", {Variant(C("77"))});  // 1200 has no row yet
    const std::vector<std::string> vorher = tabelle();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        db().SqliteAusfuehren("CREATE TRIGGER gesperrt " + QByteArray(f.ausloeser) +
                              " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        anzeige.meldungen.clear();
        EXPECT_FALSE(Buchungsreorganisation(false, false));
        // Dropped before the checks: the next case creates a trigger of the same name, and the
        // final run needs none.
        db().SqliteAusfuehren("DROP TRIGGER gesperrt");
        EXPECT_TRUE(anzeige.gemeldet("Bei der Reparatur sind Fehler aufgetreten!\r\rNr: "));
        EXPECT_EQ(tabelle(), vorher);
        EXPECT_EQ(zahl("SELECT COUNT(*) FROM Journal"), 3);
        EXPECT_EQ(m.Arbeitsbereich.Transaktionstiefe(), 0);
        EXPECT_EQ(anzeige.mauszeiger, 0);
    }
    // The same data now succeeds. The former 77 is replaced, not added to, so the result is 10.
    ASSERT_TRUE(Buchungsreorganisation(false, false));
    EXPECT_EQ(vb::CCur(*wert("1000", 2024, "Monat05Soll")), C("10"));
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Journal"), 2);
}

}  // namespace
