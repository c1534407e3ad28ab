// The checks of a year's bookings and the repair, on small damaged clients:
// the quick and per-account checks against KontenwertePruefen, the rules of
// the single check, and a repair that loses no booking and changes all or
// nothing.

#include <QRegularExpression>
#include <QThread>
#include <set>

#include "common/Zweitstation.h"
#include "core/Waehrung.h"
#include "maintenance/BuchungspruefungLauf.h"
#include "posting/Abfrage.h"
#include "posting/KontenwertePruefung.h"
#include "posting/Reorganisation.h"
#include "posting/Verknuepfung.h"

namespace {

using vb::Variant;

// These six accounts are the whole chart of the fixture, so the results report "Anzahl der Konten:
// 6". Both kontenwertePruefen and sauber walk this list: an account added to the chart but not
// here would show up in the per-account check and be missing from the reference it is compared
// with.
const char* const kontenliste[] = {"1000", "1200", "1576", "1776", "4930", "8400"};

// One journal row with the fields the single check reads; Null where unset.
struct Zeile {
    // The constructor takes what differs from row to row. Currency and Rechenart start as a sound
    // EUR booking with "B", so a case sets only the field it wants to spoil.
    Zeile(int32_t nr, double d, Variant b, Variant n, Variant u, Variant a, Variant g, Variant uk)
        : lfdNr(nr), datum(d), brutto(b), netto(n), ust(u), ausgang(a), gegen(g), ustKonto(uk) {}
    int32_t lfdNr = 0;
    double datum = 0;
    Variant brutto, netto, ust;
    Variant ausgang, gegen, ustKonto;
    Variant waehrung = Variant(QStringLiteral("EUR"));
    Variant waehrungsbetrag;  // Empty: the rule's amount
    Variant rechenart = Variant(QStringLiteral("B"));
    bool neubuchung = false;
    bool ea = false;
};

// Fixture for the checks. It offers two ways to write: gebucht puts a booking into the journal and
// the month totals, while schreiben puts a row into the journal alone. A gap between journal and
// totals is made either with schreiben or with kontenwertAendern. The readers below bring the
// results of the checks and of KontenwertePruefen into the same shape, so that they can be
// compared directly.
class Pruefung : public PostingTest {
protected:
    // One object serves all runs of a test. Its result tables, captions and ErgebnisVorhanden
    // flags stay after a run, so a test can start several checks and then read each tab.
    Buchungspruefung lauf;

    void SetUp() override {
        PostingTest::SetUp();
        // Accounts that begin with 1 are created with the type "B", the others with "S"; the name
        // "Konto" is what the per-account result shows in its second column.
        for (const char* k : kontenliste) konto(U(k), QByteArray(k).startsWith('1') ? "B" : "S", "Konto");
        m.Hauptwährung = QStringLiteral("EUR");
        lauf.Pruefjahr = 2024;
        // The run calls this function while it works. An empty one is enough for most tests; those
        // about Escape and the second station put their own in its place to act in the middle of a
        // run.
        lauf.Ereignisse = [] {};
        // Messages from the setup are dropped, because some tests count the messages or look at
        // the last one.
        anzeige.meldungen.clear();
    }

    // Writes the row without posting it.
    void schreiben(const Zeile& z) {
        dao::Recordset rs = journal();
        rs.AddNew();
        rs.SetzeWert("LfdNr", Variant(z.lfdNr));
        rs.SetzeWert("Belegdatum", Variant::Datum(z.datum));
        rs.SetzeWert("EA", Variant(z.ea));
        rs.SetzeWert("Brutto", z.brutto);
        rs.SetzeWert("Netto", z.netto);
        rs.SetzeWert("UStBetrag", z.ust);
        rs.SetzeWert("Ausgangskonto", z.ausgang);
        rs.SetzeWert("Gegenkonto", z.gegen);
        rs.SetzeWert("UStKonto", z.ustKonto);
        rs.SetzeWert("Währung", z.waehrung);
        rs.SetzeWert("Rechenart", z.rechenart);
        // Only an Empty amount is computed by the rule. A case that sets Null gets Null into the
        // table, which is how the missing currency amount is tested. The amount is taken from the
        // row as the case left it: with "B" and a gross amount changed to 120 it becomes 120 too,
        // so the row breaks only the rule on the gross amount.
        rs.SetzeWert("Währungsbetrag", z.waehrungsbetrag.istEmpty() ? Währungsbetrag(z.rechenart, z.brutto, z.netto)
                                                                    : z.waehrungsbetrag);
        rs.SetzeWert("Neubuchung", Variant(z.neubuchung));
        // The document number is the LfdNr as text, so a result row can be recognised by it:
        // booking 14 shows "14".
        rs.SetzeWert("Belegnummer", Variant(QString::number(z.lfdNr)));
        rs.Update();
    }

    // A posted booking with currency data, as the mask saves one.
    void gebucht(const Buchung& b) {
        // A failed ASSERT here leaves only this helper, not the test that called it; the test goes
        // on and fails with what follows.
        ASSERT_TRUE(neu(b, false));
        // The three currency fields are set afterwards by SQL. With Rechenart "B" the currency
        // amount has to be the gross amount, so a booking made here passes the single check.
        db().SqliteAusfuehren("UPDATE Journal SET Währung = 'EUR', Rechenart = 'B', Währungsbetrag = Brutto WHERE LfdNr = ?",
                              {Variant(b.lfdNr)});
    }

    // Adds an amount to one month column of an account for 2024 and leaves the journal alone, so
    // the two disagree by exactly that amount. With 100 booked on 4930 in March, "0,01" makes the
    // total 100,01 against 100,00 in the journal. A negative amount lowers the total.
    void kontenwertAendern(const char* konto, const char* spalte, const char* um) {
        dao::Recordset& rs = m.KontenwerteRecordset;
        rs.Seek("=", K(konto), Variant(int16_t(2024)));
        // An account without bookings in 2024 may have no row yet. It is then created with its key
        // fields, since Edit needs a current record.
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.SetzeWert("KontoNr", K(konto));
            rs.SetzeWert("Buchungsjahr", Variant(int16_t(2024)));
        } else {
            rs.Edit();
        }
        const Variant alt = rs.Wert(U(spalte));
        vb::Currency neu = C(um);
        // A Null column counts as zero, so the new value is just the amount given.
        if (!alt.istNull()) neu += vb::CCur(alt);
        rs.SetzeWert(U(spalte), Variant(neu));
        rs.Update();
    }

    // The usual year: six posted bookings over four months, both sides.
    void jahrBuchen() {
        // A booking with EA set: gross 119 is credited to 1000, and 100 on 4930 and 19 on 1576 are
        // debited. Booking 2 is the other direction, with 238 debited and 200 + 38 credited.
        gebucht({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)});
        gebucht({2, false, V("238"), V("200"), V("38"), K("1200"), K("8400"), K("1776"), D(2024, 3, 31)});
        gebucht({3, false, V("50"), V("50"), V("0"), K("1200"), K("1000"), K(nullptr), D(2024, 5, 2)});
        gebucht({4, true, V("11,90"), V("10"), V("1,90"), K("1000"), K("4930"), K("1576"), D(2024, 7, 1)});
        // VAT is Null here, not 0, and there is no VAT account. Net equals gross, so the booking
        // balances and has to pass as sound.
        gebucht({5, false, V("1000"), V("1000"), V(nullptr), K("1200"), K("8400"), K(nullptr), D(2024, 12, 31)});
        // This one lies in 2025. It must not show up in any sum of the year 2024 that the checks
        // read.
        gebucht({6, true, V("20"), V("20"), V(nullptr), K("1000"), K("4930"), K(nullptr), D(2025, 1, 10)});
    }

    // The reference for the comparisons: for each account that KontenwertePruefen objects to, its
    // text. Sound accounts get no entry, so an empty map means that the totals agree with the
    // journal.
    std::map<QString, QString> kontenwertePruefen() {
        std::map<QString, QString> r;
        for (const char* k : kontenliste) {
            QString text;
            KontenwertePruefen(U(k), 2024, false, text);
            if (!text.isEmpty()) r[U(k)] = text;
        }
        return r;
    }

    // Runs the per-account check and returns its table in the shape of kontenwertePruefen, account
    // number to error text, so that the two maps can be compared as they are. Data rows start at
    // 1; an upper bound of 0 means no account with an error.
    std::map<QString, QString> einzelkonten() {
        lauf.PruefungAusfuehren(Buchungspruefung::Einzelkonten);
        std::map<QString, QString> r;
        const ui::TabellenArray& t = lauf.Ergebnistabelle[2];
        for (long z = 1; z <= t.UpperBound(1); ++z) r[vb::CStr(t.Value(z, 0))] = vb::CStr(t.Value(z, 2));
        return r;
    }

    // Runs the quick check and collects the months whose flag in column 5 is set. Row 13 holds the
    // sums of the year and is left out, as it is no month.
    std::set<int> schnellFehlermonate() {
        lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
        std::set<int> r;
        const ui::TabellenArray& t = lauf.Ergebnistabelle[0];
        for (int z = 1; z <= 12; ++z)
            if (vb::CBool(t.Value(z, 5))) r.insert(z);
        return r;
    }

    // Reads the month numbers out of the error texts, so that the per-account texts can be held
    // against the flags of the quick check. "Fehler beim Sollwert im 3.Geschäftsmonat!" gives 3.
    // One text may name several months, and a month named by several accounts counts once because
    // the result is a set.
    static std::set<int> monateIn(const std::map<QString, QString>& texte) {
        std::set<int> r;
        static const QRegularExpression monat(QStringLiteral("im (\\d+)\\.Geschäftsmonat"));
        for (const auto& [k, t] : texte)
            for (auto it = monat.globalMatch(t); it.hasNext();) r.insert(it.next().captured(1).toInt());
        return r;
    }

    // The action log as pairs of action and note, sorted by time, so back() is the entry of the
    // latest run. Entries with the same time have no fixed order among themselves.
    std::vector<std::pair<QString, QString>> protokoll() {
        std::vector<std::pair<QString, QString>> r;
        Abfrage a(db(), "SELECT Aktion, Hinweis FROM Aktionsprotokoll ORDER BY Aktionsdatum");
        while (a.Naechste()) r.emplace_back(vb::CStr(a.Wert(0)), vb::CStr(a.Wert(1)));
        return r;
    }

    // Every row of a table as text, Null and 0 told apart.
    std::vector<std::string> tabelle(const char* name, const char* ordnung) {
        std::vector<std::string> z;
        // The name goes into the SQL as it stands, so a caller can append a condition, as in
        // "Journal WHERE LfdNr <> 41".
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(U(name), U(ordnung)),
                                               dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string s;
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                const Variant v = rs.Wert(i);
                // Null becomes "-" so that a repair which turned a Null into 0 would be noticed as
                // a change.
                s += (v.istNull() ? std::string("-") : vb::CStr(v).toStdString()) + "|";
            }
            z.push_back(s);
        }
        return z;
    }
    // The state that a refused or failed repair must leave as it was: journal, month totals and
    // chart of accounts. The action log is not part of it, so a log entry does not count as a
    // change.
    std::vector<std::string> alles() {
        std::vector<std::string> a = tabelle("Journal", "LfdNr");
        for (const auto& t : {tabelle("Kontenwerte", "KontoNr, Buchungsjahr"), tabelle("Konten", "KontoNr")})
            a.insert(a.end(), t.begin(), t.end());
        return a;
    }
};

// A year without bookings still gives a full table of twelve months and a sum row, with zeros and
// no flag, and the two checks run here report success in the caption and in the log.
TEST_F(Pruefung, LeeresJahrGibtNullUndOk) {
    lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    const ui::TabellenArray& t = lauf.Ergebnistabelle[0];
    ASSERT_EQ(t.UpperBound(1), 13);
    EXPECT_EQ(vb::CStr(t.Value(1, 0)), "Januar");
    EXPECT_EQ(vb::CStr(t.Value(12, 0)), "Dezember");
    EXPECT_EQ(vb::CStr(t.Value(13, 0)), "Summen");
    for (int z = 1; z <= 13; ++z) {
        for (int s = 1; s <= 4; ++s) EXPECT_EQ(vb::CCur(t.Value(z, s)), vb::Currency()) << z << "/" << s;
        EXPECT_FALSE(vb::CBool(t.Value(z, 5)));
    }
    const std::vector<int> typen = {9, 3, 3, 3, 3, 1};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(t.DefaultColumnType(s), typen[static_cast<size_t>(s)]);
    lauf.PruefungAusfuehren(Buchungspruefung::Einzelpruefung);
    // The caption is the fixed legend, two carriage returns and the result. The log further down
    // carries the same result without the legend.
    EXPECT_EQ(lauf.Beschriftung[1].text,
              Buchungspruefung::Legende() + U("\r\rAnzahl der Buchungen: 0   Keine Fehler festgestellt!"));
    EXPECT_FALSE(lauf.Beschriftung[1].fehler);
    auto p = protokoll();
    // Both runs can fall on the same time, which leaves their order in the log open. Sorted by
    // text, "Einzelprüfung" comes before "Schnellprüfung", so p[0] is the run that came second.
    std::sort(p.begin(), p.end());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1], std::make_pair(U("Buchungsprüfung 2024 - Schnellprüfung"), U("Ergebnis: OK")));
    EXPECT_EQ(p[0], std::make_pair(U("Buchungsprüfung 2024 - Einzelprüfung"),
                                   U("Ergebnis: Anzahl der Buchungen: 0   Keine Fehler festgestellt!")));
    EXPECT_FALSE(lauf.PruefungLaeuft);
    // A run marks only its own tab as having a result. The per-account check was not started, so
    // its flag stays false.
    EXPECT_TRUE(lauf.ErgebnisVorhanden[0] && lauf.ErgebnisVorhanden[1] && !lauf.ErgebnisVorhanden[2]);
}

// The columns compared here are the sums of a month. Columns 3 and 4 are the two sides as the
// journal gives them, and for a sound year column 1 has to agree with column 3.
TEST_F(Pruefung, SchnellpruefungSummiertMonate) {
    jahrBuchen();
    lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    const ui::TabellenArray& t = lauf.Ergebnistabelle[0];
    // March: EA 119 gross credit, 100 + 19 debit; 238 gross debit, 200 + 38 credit.
    EXPECT_EQ(vb::CCur(t.Value(3, 3)), C("357"));
    EXPECT_EQ(vb::CCur(t.Value(3, 4)), C("357"));
    EXPECT_EQ(vb::CCur(t.Value(3, 1)), C("357"));
    EXPECT_EQ(vb::CCur(t.Value(12, 3)), C("1000"));
    // The sum of the year is 119 + 238 + 50 + 11,90 + 1000 = 1418,90. The 20 of booking 6 are
    // missing because it is dated January 2025.
    EXPECT_EQ(vb::CCur(t.Value(13, 3)), C("1418,90"));
    EXPECT_EQ(vb::CCur(t.Value(13, 1)), C("1418,90"));
    for (int z = 1; z <= 13; ++z) EXPECT_FALSE(vb::CBool(t.Value(z, 5))) << z;
}

// Each damage once: the quick check flags exactly the months, the
// per-account check gives exactly the texts, that KontenwertePruefen gives.
TEST_F(Pruefung, BeschaedigteMandantenWieKontenwertePruefen) {
    struct Fall {
        const char* name;
        // Each case brings its damage as a function, because it can be done only after the loop
        // has booked the year anew.
        std::function<void()> beschaedigen;
        bool fehlerErwartet;
    };
    const Fall faelle[] = {
        {"heil", [] {}, false},
        {"ein Hundertstel",
         [this] {
             // One hundredth too much on one side in March and one too little on the other in
             // December. The smallest possible differences must be found, and in the two months
             // where they are, not only in the sum of the year.
             kontenwertAendern("4930", "Monat03Soll", "0,01");
             kontenwertAendern("8400", "Monat12Haben", "-0,01");
         },
         true},
        {"eine ganze Buchung",
         [this] {
             // The damage goes in both directions: in May the journal has a booking that the
             // totals lack, in July the totals have 50 that the journal lacks.
             schreiben({20, D(2024, 5, 20), V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576")});
             kontenwertAendern("1200", "Monat07Soll", "50");
         },
         true},
        {"Brutto Null",
         [this] { schreiben({21, D(2024, 8, 1), V(nullptr), V("10"), V(nullptr), K("1000"), K("4930"), K(nullptr)}); },
         true},
        {"UStBetrag Null",
         [this] { schreiben({22, D(2024, 9, 1), V("10"), V("10"), V(nullptr), K("1000"), K("4930"), K("1576")}); },
         true},
        {"Platzhalter",
         [this] {
             // A row that a booking mask has only reserved: no amounts, no accounts and Neubuchung
             // set. It adds nothing to either side, so the checks must pass over it without an
             // error.
             Zeile z{23, D(2024, 2, 1), V(nullptr), V(nullptr), V(nullptr), K(nullptr), K(nullptr), K(nullptr)};
             z.neubuchung = true;
             schreiben(z);
         },
         false},
        {"Fremdwährung ohne Kurs",
         [this] {
             // The row is written but not posted, so the totals of April lack its 10 whatever the
             // currency is. The case shows that a foreign currency without a rate does not keep
             // the row out of the comparison.
             Zeile z{24, D(2024, 4, 1), V("10"), V("10"), V("0"), K("1000"), K("8400"), K(nullptr)};
             z.waehrung = Variant(QStringLiteral("USD"));
             schreiben(z);
         },
         true},
        {"Uhrzeit am letzten Tag",
         [this] {
             // 23/24 of a day makes this 31 December, 23:00. An upper limit of "not later than 31
             // December" without a time would lose the row, and the missing posting of 7 would go
             // unnoticed.
             schreiben({25, D(2024, 12, 31) + 23.0 / 24.0, V("7"), V("7"), V("0"), K("1000"), K("8400"), K(nullptr)});
         },
         true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The cases share one client. Journal and totals are both emptied and the year is booked
        // again, otherwise the damage of one case would carry over into the next.
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        jahrBuchen();
        f.beschaedigen();
        // The reference is taken from the same damaged state, before the checks run on it.
        const auto erwartet = kontenwertePruefen();
        // Comparing the checks with the reference alone would pass if both found nothing. This
        // line fixes for each case whether there has to be an error.
        EXPECT_EQ(!erwartet.empty(), f.fehlerErwartet);
        EXPECT_EQ(einzelkonten(), erwartet);
        EXPECT_EQ(schnellFehlermonate(), monateIn(erwartet));
        // The flag in the sum row stands for the whole year: it is set as soon as the client has
        // an error in any month.
        EXPECT_EQ(vb::CBool(lauf.Ergebnistabelle[0].Value(13, 5)), f.fehlerErwartet);
        EXPECT_EQ(lauf.Beschriftung[2].fehler, f.fehlerErwartet);
        EXPECT_TRUE(lauf.Beschriftung[2].text.startsWith(Buchungspruefung::Erklaerung() + U("\r\rAnzahl der Konten: 6   ")));
    }
}

TEST_F(Pruefung, EinzelkontenTextUndProtokoll) {
    jahrBuchen();
    // Booking 1 put 100 on 4930 in March, so the total is now 100,01. That is the only difference,
    // hence exactly one row and one line of text.
    kontenwertAendern("4930", "Monat03Soll", "0,01");
    einzelkonten();
    const ui::TabellenArray& t = lauf.Ergebnistabelle[2];
    ASSERT_EQ(t.UpperBound(1), 1);
    EXPECT_EQ(vb::CStr(t.Value(1, 0)), "4930");
    EXPECT_EQ(vb::CStr(t.Value(1, 1)), "Konto");
    // The text is compared to the character, including its double spaces and the carriage return
    // at its end, since the reference test above compares whole texts as well.
    EXPECT_EQ(vb::CStr(t.Value(1, 2)),
              U("Fehler beim Sollwert im 3.Geschäftsmonat!   Kontowert:100,01  Journalwert: 100,00\r"));
    EXPECT_EQ(lauf.Beschriftung[2].text,
              Buchungspruefung::Erklaerung() + U("\r\rAnzahl der Konten: 6   davon mit Fehler: 1"));
    EXPECT_EQ(protokoll().back(), std::make_pair(U("Buchungsprüfung 2024 - Einzelkonten"),
                                                 U("Ergebnis: Anzahl der Konten: 6   davon mit Fehler: 1")));
}

// Rules 1 to 9, in their order, one booking each.
TEST_F(Pruefung, EinzelpruefungRegeln) {
    // The USD rate holds from 1 June 2024. The cases are dated 10 June and find it; the one dated
    // 31 May does not. No rate is entered for CHF.
    db().SqliteAusfuehren("INSERT INTO Wechselkurse(Währung, Hauptwährung, Kurs, Einheit, Von) VALUES('USD', 'EUR', 0.9, 1, ?)",
                          {Variant::Datum(D(2024, 6, 1))});
    struct Fall {
        const char* name;
        Zeile zeile;
        // The code expected in column 8 of the result; 0 means that the booking must not be listed
        // at all.
        int code;
    };
    // Starts from a sound booking, 119 = 100 + 19, and lets the case change it. Where one rule
    // alone is meant, the rest is kept consistent: the case without a VAT account and with VAT 5
    // also sets gross to 105, so that only the missing account is wrong.
    auto z = [](int32_t nr, auto&& anpassen) {
        Zeile r{nr, D(2024, 6, 10), V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576")};
        anpassen(r);
        return r;
    };
    const auto ok = [](Zeile&) {};
    // A booking gets one code even if it breaks several rules, and some cases fix which one wins.
    // A placeholder gives 11 although its gross amount is 0 and an account is missing. Equal
    // accounts give 21, but 3 if the gross amount is 0 as well. A missing currency gives 14 even
    // when the currency amount is missing too. The first number of each row is its LfdNr, by which
    // the result is found again.
    std::vector<Fall> faelle = {
        {"gut", z(1, ok), 0},
        {"Platzhalter mit allem falsch", z(2, [](Zeile& r) { r.neubuchung = true; r.brutto = V("0"); r.ausgang = K(nullptr); }), 11},
        {"Ausgangskonto fehlt", z(3, [](Zeile& r) { r.ausgang = K(nullptr); }), 2},
        {"Gegenkonto aus Leerzeichen", z(4, [](Zeile& r) { r.gegen = K("   "); }), 2},
        {"Konto nicht im Kontenplan", z(5, [](Zeile& r) { r.gegen = K("9999"); }), 2},
        {"Konto mit Leerzeichen rundum", z(6, [](Zeile& r) { r.gegen = K(" 4930 "); }), 0},
        {"USt-Konto leer, USt 5", z(7, [](Zeile& r) { r.ustKonto = K(nullptr); r.brutto = V("105"); r.ust = V("5"); }), 2},
        {"USt-Konto leer, USt 0", z(8, [](Zeile& r) { r.ustKonto = K(""); r.brutto = V("100"); r.ust = V("0"); }), 0},
        // Not rule 2; a gross amount without the VAT between it and the net amount posts one side only.
        {"USt-Konto leer, USt Null", z(9, [](Zeile& r) { r.ustKonto = K(nullptr); r.ust = V(nullptr); }), 3},
        {"Brutto 0", z(10, [](Zeile& r) { r.brutto = V("0"); r.netto = V("0"); r.ust = V("0"); }), 3},
        {"Brutto Null", z(11, [](Zeile& r) { r.brutto = V(nullptr); r.waehrungsbetrag = V("0"); }), 3},
        {"Brutto falsch", z(12, [](Zeile& r) { r.brutto = V("120"); }), 3},
        {"Netto Null", z(13, [](Zeile& r) { r.netto = V(nullptr); r.rechenart = K("B"); }), 3},
        {"gleiche Konten", z(14, [](Zeile& r) { r.gegen = K("1000"); }), 21},
        {"gleiche Konten und Brutto 0", z(15, [](Zeile& r) { r.gegen = K("1000"); r.brutto = V("0"); }), 3},
        {"N mit Brutto als Währungsbetrag", z(16, [](Zeile& r) { r.rechenart = K("N"); r.waehrungsbetrag = V("119"); }), 22},
        {"B mit Brutto", z(17, [](Zeile& r) { r.rechenart = K("B"); r.waehrungsbetrag = V("119"); }), 0},
        {"U mit Brutto", z(18, [](Zeile& r) { r.rechenart = K("U"); r.waehrungsbetrag = V("119"); }), 0},
        {"S mit Netto", z(19, [](Zeile& r) { r.rechenart = K("S"); r.waehrungsbetrag = V("100"); }), 0},
        {"S mit Brutto", z(20, [](Zeile& r) { r.rechenart = K("S"); r.waehrungsbetrag = V("119"); }), 22},
        {"leere Rechenart mit Brutto", z(21, [](Zeile& r) { r.rechenart = K(""); r.waehrungsbetrag = V("119"); }), 0},
        {"Rechenart Null mit Netto", z(22, [](Zeile& r) { r.rechenart = K(nullptr); r.waehrungsbetrag = V("100"); }), 22},
        {"Währungsbetrag Null", z(23, [](Zeile& r) { r.waehrungsbetrag = V(nullptr); }), 22},
        {"Fremdwährung mit Kurs", z(24, [](Zeile& r) { r.waehrung = K("USD"); r.waehrungsbetrag = V("130"); }), 0},
        {"Fremdwährung vor dem Kurs",
         z(25, [](Zeile& r) { r.waehrung = K("USD"); r.datum = D(2024, 5, 31); r.waehrungsbetrag = V("130"); }), 12},
        {"Fremdwährung ohne Kurs", z(26, [](Zeile& r) { r.waehrung = K("CHF"); }), 12},
        {"ohne Währung", z(27, [](Zeile& r) { r.waehrung = V(nullptr); }), 14},
        {"ohne Währung und Währungsbetrag", z(28, [](Zeile& r) { r.waehrung = V(nullptr); r.waehrungsbetrag = V(nullptr); }), 14},
        {"Fremdwährung, kein Betrag", z(29, [](Zeile& r) { r.waehrung = K("USD"); r.waehrungsbetrag = V(nullptr); }), 22},
        {"kleingeschriebene Hauptwährung", z(30, [](Zeile& r) { r.waehrung = K(" eur "); }), 0},
    };
    for (const Fall& f : faelle) schreiben(f.zeile);
    // Outside the year: not read.
    schreiben(z(99, [](Zeile& r) { r.datum = D(2025, 1, 1); r.ausgang = K(nullptr); }));
    lauf.PruefungAusfuehren(Buchungspruefung::Einzelpruefung);

    // Maps the LfdNr in column 9 to the code in column 8. The order of the result rows therefore
    // plays no part.
    std::map<int32_t, int> gefunden;
    const ui::TabellenArray& t = lauf.Ergebnistabelle[1];
    for (long r = 1; r <= t.UpperBound(1); ++r) gefunden[vb::CLng(t.Value(r, 9))] = vb::CInt(t.Value(r, 8));
    int fehler = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.code == 0) {
            // count is used here because the index operator would insert an entry for a booking
            // that is rightly absent.
            EXPECT_EQ(gefunden.count(f.zeile.lfdNr), 0u);
        } else {
            ++fehler;
            // For a booking that was not reported the index operator yields 0, which differs from
            // every code expected in this branch, so a missed error fails here too.
            EXPECT_EQ(gefunden[f.zeile.lfdNr], f.code);
        }
    }
    EXPECT_EQ(gefunden.count(99), 0u);
    // The sound bookings are counted as well, the row of 2025 is not: 30 bookings read, 21 of them
    // with errors.
    EXPECT_EQ(lauf.Beschriftung[1].text, Buchungspruefung::Legende() + U("\r\rAnzahl der Buchungen: ") +
                                             QString::number(faelle.size()) + U("   davon mit Fehler: ") +
                                             QString::number(fehler));
    EXPECT_TRUE(lauf.Beschriftung[1].fehler);
    // The row of a booking: its columns as the journal view gives them.
    ASSERT_GE(t.UpperBound(1), 1);
    // Booking 14 has the same account on both sides, so columns 3 and 5 must both show 1000. The
    // assertion after the search keeps the reads below from using a row that was not found.
    long zeile = t.Find(1, 9, Variant(int32_t(14)));
    ASSERT_GE(zeile, 1);
    EXPECT_EQ(vb::CStr(t.Value(zeile, 1)), "14");
    EXPECT_EQ(vb::CStr(t.Value(zeile, 3)), "1000");
    EXPECT_EQ(vb::CCur(t.Value(zeile, 4)), C("119"));
    EXPECT_EQ(vb::CStr(t.Value(zeile, 5)), "1000");
    EXPECT_EQ(vb::CCur(t.Value(zeile, 6)), C("100"));
    EXPECT_EQ(vb::CStr(t.Value(zeile, 7)), "1576");
    EXPECT_EQ(vb::CDate(t.Value(zeile, 0)), D(2024, 6, 10));
    const std::vector<int> typen = {4, 9, 9, 9, 3, 9, 3, 9, 9};
    for (int s = 0; s < 9; ++s) EXPECT_EQ(t.DefaultColumnType(s), typen[static_cast<size_t>(s)]);
}

// A client made unbalanced behind the program's back, as a raw import left
// one: rows with a gross amount but no net amount, VAT amount or direction,
// posted as they stand. Both checks find it, though the month totals agree
// with the journal. (Booking 5 has no VAT and no VAT account: it is sound.)
TEST_F(Pruefung, UnausgeglicheneBuchungenFindenBeideChecks) {
    jahrBuchen();
    struct Fall {
        const char* name;
        const char* aendern;  // on booking 2 (March) and 4 (July)
        // The months the quick check has to flag; empty where the damage leaves both sides of the
        // journal equal.
        std::set<int> monate;
    };
    const Fall faelle[] = {
        {"ohne Netto", "UPDATE Journal SET Netto = NULL WHERE LfdNr IN (2, 4)", {3, 7}},
        {"ohne USt-Betrag", "UPDATE Journal SET UStBetrag = NULL WHERE LfdNr IN (2, 4)", {3, 7}},
        {"ohne Netto und USt", "UPDATE Journal SET Netto = NULL, UStBetrag = NULL WHERE LfdNr = 2", {3}},
        // Without a direction the posting reads a receipt: the journal
        // still balances, the single check alone sees it.
        {"ohne Richtung", "UPDATE Journal SET EA = NULL WHERE LfdNr IN (2, 4)", {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        jahrBuchen();
        // The damage is done past the posting functions, straight in the table. At this point the
        // totals still hold the old values.
        db().SqliteAusfuehren(f.aendern);
        // The month totals posted anew from the damaged journal, so that they agree with it.
        BuchungsreorganisationStill(true);
        // Totals and journal agree now, so a flag that follows can come only from the two sides of
        // the journal being unequal. Without its net amount, booking 2 no longer has 200 + 38
        // standing against the gross 238.
        EXPECT_TRUE(kontenwertePruefen().empty());

        EXPECT_EQ(schnellFehlermonate(), f.monate);
        const ui::TabellenArray& t = lauf.Ergebnistabelle[0];
        EXPECT_EQ(vb::CBool(t.Value(13, 5)), !f.monate.empty());
        // The error must be visible in the figures too: debit and credit out of the journal differ
        // in each flagged month.
        for (int mo : f.monate) EXPECT_NE(vb::CCur(t.Value(mo, 3)), vb::CCur(t.Value(mo, 4))) << mo;
        EXPECT_EQ(protokoll().back().second, f.monate.empty() ? U("Ergebnis: OK") : U("Ergebnis: Fehler"));

        lauf.PruefungAusfuehren(Buchungspruefung::Einzelpruefung);
        const ui::TabellenArray& e1 = lauf.Ergebnistabelle[1];
        std::map<int32_t, int> codes;
        for (long r = 1; r <= e1.UpperBound(1); ++r) codes[vb::CLng(e1.Value(r, 9))] = vb::CInt(e1.Value(r, 8));
        // Only the case that touches booking 2 alone has exactly one month. The others change
        // bookings 2 and 4, including the one without a direction, whose set of months is empty.
        // In each case the code is 3.
        const std::map<int32_t, int> erwartet =
            f.monate.size() == 1 ? std::map<int32_t, int>{{2, 3}} : std::map<int32_t, int>{{2, 3}, {4, 3}};
        EXPECT_EQ(codes, erwartet);
        EXPECT_TRUE(lauf.Beschriftung[1].fehler);
        EXPECT_FALSE(lauf.Beschriftung[1].text.contains(U("Keine Fehler festgestellt")));
    }
}

// Imported and core-completed bookings follow the one rule and pass.
TEST_F(Pruefung, ErgaenzteWaehrungsbetraegeBestehen) {
    // One booking for each Rechenart, the empty one included, without currency and currency
    // amount. What the completion fills in has to satisfy the same rule that the single check
    // applies.
    for (const char* art : {"B", "U", "N", "S", ""}) {
        // Being static, the number is set to 100 once and then counts on through the loop, giving
        // 101 to 105.
        static int32_t nr = 100;
        Zeile z{++nr, D(2024, 2, 2), V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576")};
        z.rechenart = K(art);
        z.waehrung = V(nullptr);
        // Null, not Empty: with Empty, schreiben would compute the amount itself and leave nothing
        // for the completion to do.
        z.waehrungsbetrag = V(nullptr);
        schreiben(z);
    }
    ASSERT_TRUE(JournalWaehrungErgaenzen());
    lauf.PruefungAusfuehren(Buchungspruefung::Einzelpruefung);
    EXPECT_EQ(lauf.Ergebnistabelle[1].UpperBound(1), 0) << lauf.Beschriftung[1].text.toStdString();
    Abfrage a(db(), "SELECT Rechenart, Währungsbetrag FROM Journal ORDER BY LfdNr");
    // Null and the empty text fall under the same key, so the empty Rechenart is found whichever
    // of the two the table returns.
    std::map<QString, vb::Currency> betraege;
    while (a.Naechste()) betraege[a.Wert(0).istNull() ? QString() : vb::CStr(a.Wert(0))] = vb::CCur(a.Wert(1));
    // "U", "B" and the empty Rechenart take the gross amount 119, "N" and "S" the net amount 100.
    EXPECT_EQ(betraege[U("U")], C("119"));
    EXPECT_EQ(betraege[U("B")], C("119"));
    EXPECT_EQ(betraege[U("")], C("119"));
    EXPECT_EQ(betraege[U("N")], C("100"));
    EXPECT_EQ(betraege[U("S")], C("100"));
}

// Escape is noticed where the run serves the message loop: after every
// tenth error and after the loop.
TEST_F(Pruefung, EinzelpruefungAbbruch) {
    // The numbers expected after the break: bookings read and rows in the result table, for a
    // given number of faulty bookings.
    struct Fall {
        int fehlerhafte;
        long gelesen;
        long zeilen;
    };
    // With 5 errors among 8 bookings the tenth error is not reached, so the break is noticed only
    // after the loop: 8 read, 5 listed. With 25 faulty bookings it is noticed at the tenth: 10
    // read, 10 listed.
    for (const Fall f : {Fall{5, 8, 5}, Fall{25, 10, 10}}) {
        SCOPED_TRACE(f.fehlerhafte);
        db().SqliteAusfuehren("DELETE FROM Journal");
        int32_t nr = 0;
        // Only the small case runs this loop: the first five rows name account 9999, which the
        // chart lacks, the last three are sound. The large case skips it and uses the next loop,
        // where each row is faulty.
        for (int i = 0; i < 8 && f.fehlerhafte < 10; ++i)
            schreiben({++nr, D(2024, 1, 1 + i), V("1"), V("1"), V("0"), K("1000"), K(i < f.fehlerhafte ? "9999" : "8400"), K(nullptr)});
        for (int i = 0; f.fehlerhafte >= 10 && i < f.fehlerhafte; ++i)
            schreiben({++nr, D(2024, 1, 1 + i), V("1"), V("1"), V("0"), K("1000"), K("9999"), K(nullptr)});
        int aufrufe = 0;
        // The first call comes before the query; Escape pressed at the next.
        lauf.Ereignisse = [&] {
            // Clearing PruefungLaeuft is what stops the run. The run itself does not set it back
            // to true, as the last check of the loop shows.
            if (++aufrufe == 2) lauf.PruefungLaeuft = false;
        };
        lauf.PruefungAusfuehren(Buchungspruefung::Einzelpruefung);
        EXPECT_EQ(lauf.Ergebnistabelle[1].UpperBound(1), f.zeilen);
        // The count is of the bookings read up to the break, not of those in the year, and the
        // note on the break follows it. What was found until then stays in the table.
        EXPECT_TRUE(lauf.Beschriftung[1].text.endsWith(U("Anzahl der Buchungen: ") + QString::number(f.gelesen) +
                                                        U("   davon mit Fehler: ") + QString::number(f.zeilen) +
                                                        U("  Prüfung abgebrochen")))
            << lauf.Beschriftung[1].text.toStdString();
        EXPECT_TRUE(protokoll().back().second.endsWith(U("  Prüfung abgebrochen")));
        EXPECT_FALSE(lauf.PruefungLaeuft);
    }
}

// A station that books one booking of March (journal row and month totals
// in one transaction) when told, reporting "beginnt" first and "gebucht"
// once it is committed.
Kindprozess BuchendeStation(const QString& pfad) {
    // The child process opens the file through a workspace of its own, so its locks and
    // transactions are separate from those of the test. The path is captured by value because the
    // function has returned by the time it may be used.
    return Kindprozess([pfad](const Kindprozess::Kanal& k) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database d = ws.OpenDatabase(pfad);
        // The test waits for this message before it starts its check, so opening the file does not
        // fall into the time that is measured.
        k.melden("offen");
        k.warten();
        k.melden("beginnt");
        try {
            // Journal row and month totals are committed together. If they were not, a check could
            // rightly find a difference between them, and the test would prove nothing.
            ws.BeginTrans();
            dao::Recordset rs = d.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
            rs.AddNew();
            // 99 is free: jahrBuchen uses 1 to 6. The test deletes the row by this number
            // afterwards.
            rs.SetzeWert("LfdNr", Variant(int32_t(99)));
            rs.SetzeWert("Belegdatum", Variant::Datum(vb::DateSerial(2024, 3, 20)));
            rs.SetzeWert("EA", Variant(false));
            for (const char* f : {"Brutto", "Netto", "Währungsbetrag"}) rs.SetzeWert(QString::fromUtf8(f), Variant(vb::CCur(Variant(10))));
            rs.SetzeWert("UStBetrag", Variant(vb::CCur(Variant(0))));
            rs.SetzeWert("Ausgangskonto", Variant(QStringLiteral("1200")));
            rs.SetzeWert("Gegenkonto", Variant(QStringLiteral("8400")));
            rs.SetzeWert("Währung", Variant(QStringLiteral("EUR")));
            rs.SetzeWert("Rechenart", Variant(QStringLiteral("B")));
            rs.SetzeWert("Neubuchung", Variant(false));
            rs.Update();
            rs.Close();
            // An UPDATE can only raise a row that exists. Booking 2 has already put March values
            // on 1200 and 8400, so both statements find one.
            d.Execute(QStringLiteral("UPDATE Kontenwerte SET Monat03Soll = Monat03Soll + 10 WHERE KontoNr = '1200' AND Buchungsjahr = 2024"),
                      dao::dbFailOnError);
            d.Execute(QStringLiteral("UPDATE Kontenwerte SET Monat03Haben = Monat03Haben + 10 WHERE KontoNr = '8400' AND Buchungsjahr = 2024"),
                      dao::dbFailOnError);
            ws.CommitTrans();
            k.melden("gebucht");
        } catch (const vb::Fehler& e) {
            // An error is reported as a message too, so the waiting test receives it in place of
            // "gebucht" and fails with its text instead of waiting on.
            k.melden("fehler " + e.Beschreibung().toStdString());
        }
        d.Close();
        ws.Close();
    });
}

// Another station books while a check reads: what the check compares is of
// one state of the file, before or after that booking, never half of each.
TEST_F(Pruefung, ZweiteStationBuchtWaehrendDerPruefung) {
    jahrBuchen();
    // The starting state must be in order, otherwise a difference found later could not be put
    // down to the second station.
    ASSERT_TRUE(kontenwertePruefen().empty());
    struct Fall {
        int tab;
        int aufruf;  // the message-loop call between the two reads
    };
    // The two checks reach the gap between their reads at different calls: the quick check at its
    // second, the per-account check at its first.
    for (const Fall f : {Fall{Buchungspruefung::Schnellpruefung, 2}, Fall{Buchungspruefung::Einzelkonten, 1}}) {
        SCOPED_TRACE(f.tab);
        Kindprozess kind = BuchendeStation(db().Name());
        ASSERT_EQ(kind.hoeren(), "offen");
        int aufrufe = 0;
        bool gesagt = false;
        lauf.Ereignisse = [&] {
            // The station is told to book once only; the other calls of the run return at once.
            if (++aufrufe != f.aufruf) return;
            kind.sagen("los");
            // Waiting for "beginnt" makes sure that the station is about to write before the check
            // goes on to its second read.
            EXPECT_EQ(kind.hoeren(), "beginnt");
            gesagt = true;
            // Time for the station to commit, if nothing holds it.
            QThread::msleep(400);
        };
        lauf.PruefungAusfuehren(f.tab);
        // If the run never made the call in question, the station was not told to start and
        // listening for "gebucht" would wait in vain. The assertion ends the test before that.
        ASSERT_TRUE(gesagt);
        // Whether the station had to wait for the check or not, its booking must get through once
        // the check is over.
        EXPECT_EQ(kind.hoeren(), "gebucht");
        // The function above refers to local variables of this loop pass, so it is replaced before
        // they go and before the next checks run.
        lauf.Ereignisse = [] {};
        if (f.tab == Buchungspruefung::Schnellpruefung) {
            // Either state of the file is consistent in itself. Had the run read the journal
            // before the booking and the totals after it, March would differ by 10 and be flagged.
            for (int z = 1; z <= 13; ++z) EXPECT_FALSE(vb::CBool(lauf.Ergebnistabelle[0].Value(z, 5))) << z;
        } else {
            EXPECT_EQ(lauf.Ergebnistabelle[2].UpperBound(1), 0);
        }
        // Checked again, the station's booking is in both and all is in order.
        for (const auto& [k, t] : kontenwertePruefen()) ADD_FAILURE() << k.toStdString() << ": " << t.toStdString();
        EXPECT_TRUE(schnellFehlermonate().empty());
        EXPECT_TRUE(einzelkonten().empty());
        // Undo the station's booking for the next case.
        for (const char* sql : {"DELETE FROM Journal WHERE LfdNr = 99",
                                "UPDATE Kontenwerte SET Monat03Soll = Monat03Soll - 10 WHERE KontoNr = '1200' AND Buchungsjahr = 2024",
                                "UPDATE Kontenwerte SET Monat03Haben = Monat03Haben - 10 WHERE KontoNr = '8400' AND Buchungsjahr = 2024"})
            db().Execute(U(sql), dao::dbFailOnError);
    }
}

// The open windows' period and the month locks stay through every check.
TEST_F(Pruefung, ZeitraumDerFensterBleibt) {
    jahrBuchen();
    // The period is one month of 2024, while the check runs on 2023. A run that used the shared
    // period for its own query and did not put it back would show at once.
    m.ZeitraumBeginn = D(2024, 3, 1);
    m.ZeitraumEnde = D(2024, 3, 31);
    m.Monatssperren[0] = true;
    m.GeschaeftsjahrBeginn = D(2024, 1, 1);
    lauf.Pruefjahr = 2023;
    for (int tab = 0; tab < 3; ++tab) {
        lauf.PruefungAusfuehren(tab);
        EXPECT_EQ(m.ZeitraumBeginn, D(2024, 3, 1)) << tab;
        EXPECT_EQ(m.ZeitraumEnde, D(2024, 3, 31)) << tab;
        EXPECT_TRUE(m.Monatssperren[0]);
    }
    // Yes to the repair, No to all years. The repair has to keep the period as well.
    anzeige.antworte(knopf::vbYes).antworte(knopf::vbNo);
    EXPECT_TRUE(lauf.Reparatur());
    EXPECT_EQ(m.ZeitraumBeginn, D(2024, 3, 1));
    EXPECT_EQ(m.ZeitraumEnde, D(2024, 3, 31));
}

// --- the repair ---------------------------------------------------------------------

class Reparatur : public Pruefung {
protected:
    // The repair tests start from a damaged client with known faults in 2023 and 2024. The last
    // step clears the messages, so that a test sees only those of the repair.
    void SetUp() override {
        Pruefung::SetUp();
        jahrBuchen();
        // A booking of the year before. It is needed to tell a repair of one year from a repair of
        // all years.
        gebucht({7, false, V("30"), V("30"), V(nullptr), K("1000"), K("8400"), K(nullptr), D(2023, 6, 1)});
        // Damage in two years, on both sides, and a booking of the last day
        // with a time of day that was never posted.
        kontenwertAendern("4930", "Monat03Soll", "0,01");
        kontenwertAendern("1200", "Monat05Haben", "50");
        // Takes the 30 of booking 7 away from the credit side of 8400, so 2023 is damaged too.
        db().SqliteAusfuehren("UPDATE Kontenwerte SET Monat06Haben = 0 WHERE KontoNr = '8400' AND Buchungsjahr = 2023");
        schreiben({30, D(2024, 12, 31) + 23.0 / 24.0, V("7"), V("7"), V("0"), K("1000"), K("8400"), K(nullptr)});
        anzeige.meldungen.clear();
    }

    // True if KontenwertePruefen has nothing to object to in any of the six accounts for the given
    // year; it stops at the first error.
    bool sauber(int jahr) {
        for (const char* k : kontenliste) {
            QString text;
            KontenwertePruefen(U(k), static_cast<int16_t>(jahr), false, text);
            if (!text.isEmpty()) return false;
        }
        return true;
    }
};

TEST_F(Reparatur, NeinLaesstAllesUnveraendert) {
    const auto vorher = alles();
    // Answers are queued before the call and used up by the questions in their order.
    anzeige.antworte(knopf::vbNo);
    EXPECT_FALSE(lauf.Reparatur());
    EXPECT_EQ(alles(), vorher);
    // After a No there must be no further question and no result message.
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_EQ(anzeige.meldungen[0].text,
              U("Vor der Reparatur sollte eine Datensicherung erstellt worden sein!\r\rReparatur jetzt durchführen?"));
    EXPECT_EQ(anzeige.meldungen[0].titel, "Reparatur");
    // The second button of a yes/no question is No, so pressing Enter without reading does not
    // start the repair.
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2);
    // Nobody asked: the default is No.
    anzeige.meldungen.clear();
    EXPECT_FALSE(lauf.Reparatur());
    EXPECT_EQ(alles(), vorher);
}

TEST_F(Reparatur, JaVerliertKeineBuchung) {
    struct Fall {
        const char* name;
        bool alleJahre;
        int16_t pruefjahr;
    };
    // A placeholder that a booking mask holds locked, one that nobody holds.
    Zeile gehalten{40, D(2024, 4, 4), V(nullptr), V(nullptr), V(nullptr), K(nullptr), K(nullptr), K(nullptr)};
    gehalten.neubuchung = true;
    schreiben(gehalten);
    Zeile verlassen = gehalten;
    verlassen.lfdNr = 41;
    schreiben(verlassen);
    // With pessimistic locking the record is locked from Edit on, not only at Update. The open
    // Edit below therefore stands for a mask in which someone is still entering a booking.
    dao::Recordset maske = db().OpenRecordset("SELECT * FROM Journal WHERE LfdNr = 40", dao::dbOpenDynaset, 0, dao::dbPessimistic);
    maske.Edit();

    // Over all years the opening balances are asked for as well.
    const auto antworten = [&](bool alle) {
        // The questions come in this order: whether to repair, whether over all years and, only
        // after a Yes to that, the one on the opening balances.
        anzeige.antworte(knopf::vbYes).antworte(alle ? knopf::vbYes : knopf::vbNo);
        if (alle) anzeige.antworte(knopf::vbYes);
    };
    // The narrow repair has to come first, since a repair of all years would already have put 2023
    // right. It also names 2023 as the year of the check, yet 2024 is the year found sound
    // afterwards and 2023 stays damaged: the repair follows the open booking year, not Pruefjahr.
    for (const Fall f : {Fall{"nur das Buchungsjahr", false, 2023}, Fall{"alle Jahre", true, 2024}}) {
        SCOPED_TRACE(f.name);
        // The placeholder that nobody holds goes; every other row stays as it was.
        const std::vector<std::string> journalVorher = tabelle("Journal WHERE LfdNr <> 41", "LfdNr");
        lauf.Pruefjahr = f.pruefjahr;
        // All flags are set first, so that their reset can be seen. Results found before a repair
        // no longer fit the client.
        lauf.ErgebnisVorhanden.fill(true);
        antworten(f.alleJahre);
        ASSERT_TRUE(lauf.Reparatur());
        EXPECT_EQ(lauf.ErgebnisVorhanden, (std::array<bool, 3>{false, false, false}));
        EXPECT_EQ(tabelle("Journal", "LfdNr"), journalVorher);
        EXPECT_TRUE(sauber(2024));
        EXPECT_EQ(sauber(2023), f.alleJahre);
        // Again: nothing changes.
        const auto einmal = alles();
        // A second repair on the repaired client must find nothing to do; a total added twice
        // instead of being built anew would show here.
        antworten(f.alleJahre);
        ASSERT_TRUE(lauf.Reparatur());
        EXPECT_EQ(alles(), einmal);
        // No answer is left over, so the repair asked exactly as many questions as expected.
        EXPECT_TRUE(anzeige.antworten.empty());
    }
    // The lock on row 40 is held through all repairs above and given up only here.
    maske.CancelUpdate();
    maske.Close();
}

// The quiet core a journal import runs in its own transaction cleans up
// placeholders the same way: the one a booking mask holds stays.
TEST_F(Reparatur, StillerKernBehaeltDieGehalteneNeubuchung) {
    Zeile gehalten{40, D(2024, 4, 4), V(nullptr), V(nullptr), V(nullptr), K(nullptr), K(nullptr), K(nullptr)};
    gehalten.neubuchung = true;
    schreiben(gehalten);
    Zeile verlassen = gehalten;
    verlassen.lfdNr = 41;
    schreiben(verlassen);
    dao::Recordset maske = db().OpenRecordset("SELECT * FROM Journal WHERE LfdNr = 40", dao::dbOpenDynaset, 0, dao::dbPessimistic);
    maske.Edit();
    const std::vector<std::string> journalVorher = tabelle("Journal WHERE LfdNr <> 41", "LfdNr");
    // Row 41 goes in the first pass. The second pass shows that the held row also survives the run
    // over all years.
    for (const bool alleJahre : {false, true}) {
        SCOPED_TRACE(alleJahre);
        BuchungsreorganisationStill(alleJahre);
        EXPECT_EQ(tabelle("Journal", "LfdNr"), journalVorher);
    }
    maske.CancelUpdate();
    maske.Close();
}

TEST_F(Reparatur, FehlerMittenImVerbuchenAendertNichts) {
    const auto vorher = alles();
    // The trigger stops the posting at account 8400, when other accounts may already have been
    // written. Being temporary, it belongs to this connection and does not enter the client file.
    db().SqliteAusfuehren("CREATE TEMP TRIGGER stoerung BEFORE UPDATE ON Kontenwerte WHEN NEW.KontoNr = '8400' "
                          "BEGIN SELECT RAISE(ABORT, 'Testfehler'); END");
    // A total can be written by changing a row or by inserting a new one, so both ways are made to
    // fail.
    db().SqliteAusfuehren("CREATE TEMP TRIGGER stoerung2 BEFORE INSERT ON Kontenwerte WHEN NEW.KontoNr = '8400' "
                          "BEGIN SELECT RAISE(ABORT, 'Testfehler'); END");
    // Both scopes have to undo what they had written up to the error, and the user has to be told.
    for (int alle : {knopf::vbYes, knopf::vbNo}) {
        anzeige.antworte(knopf::vbYes).antworte(alle);
        EXPECT_FALSE(lauf.Reparatur());
        EXPECT_EQ(alles(), vorher);
        EXPECT_TRUE(anzeige.gemeldet(U("Bei der Reparatur sind Fehler aufgetreten!")));
    }
}

TEST_F(Reparatur, FehlerBeimFehlkontoAendertNichts) {
    // A value row of an account the chart lacks, and a chart that refuses it.
    db().SqliteAusfuehren("INSERT INTO Kontenwerte(KontoNr, Buchungsjahr) VALUES('7777', 2024)");
    // The journal uses account 7777 as well, so the account is missing for a booking and not only
    // for a row of totals.
    schreiben({50, D(2024, 10, 1), V("3"), V("3"), V("0"), K("1000"), K("7777"), K(nullptr)});
    // The state is taken after the extra rows were written, as they are part of what the repair
    // must leave unchanged.
    const auto vorher = alles();
    db().SqliteAusfuehren("CREATE TEMP TRIGGER stoerung BEFORE INSERT ON Konten BEGIN SELECT RAISE(ABORT, 'Testfehler'); END");
    anzeige.antworte(knopf::vbYes).antworte(knopf::vbNo);
    EXPECT_FALSE(lauf.Reparatur());
    EXPECT_EQ(alles(), vorher);
}

TEST_F(Reparatur, ZweiterArbeitsplatzVerweigert) {
    const auto vorher = alles();
    Kindprozess kind = ZweiteStation(m.MandantDatenbank.Name(), true);
    // The other station must have the file open before the repair starts, otherwise there would be
    // nothing to refuse.
    ASSERT_EQ(kind.hoeren(), "offen");
    anzeige.antworte(knopf::vbYes).antworte(knopf::vbNo);
    EXPECT_FALSE(lauf.Reparatur());
    // The station is told to close and confirms with "zu" before the tables are read for the
    // comparison.
    kind.sagen("los");
    EXPECT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(alles(), vorher);
    ASSERT_FALSE(anzeige.meldungen.empty());
    const QString text = anzeige.meldungen.back().text;
    EXPECT_TRUE(text.startsWith(U("Die Buchungs-Reorganisation kann nur durchgeführt werden"))) << text.toStdString();
    // The message should say who has the file open. Either the name of this computer, on which the
    // child process runs, or the "geöffnet: " part is accepted.
    EXPECT_TRUE(text.contains(QSysInfo::machineHostName()) || text.contains(U("geöffnet: "))) << text.toStdString();
}

// --- under the direct link -----------------------------------------------------------

class PruefungMorbek : public PostingTest {
protected:
    Buchungspruefung lauf;
    // The order matters: the database is created, its path is entered in the settings, and only
    // then is the client opened, because the direct link is set up on opening. The next assertion
    // makes sure that it is really there, since the tests would otherwise check an ordinary
    // client.
    void SetUp() override {
        PostingTest::SetUp();
        const QString pfad = daten.pfad("MORBEK.MDB");
        MorbekDatenbankAnlegen(pfad);
        ASSERT_TRUE(EinstellungSchreiben("MorbekDirektverbindung", pfad));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ASSERT_TRUE(m.Direktverbindung);
        lauf.Pruefjahr = 2024;
        lauf.Ereignisse = [] {};
        dao::Database& mb = m.DirektDatenbank;
        // The linked database is reached under a schema name of its own, which has to stand before
        // each table in the SQL below.
        const QByteArray j = mb.schemaName().toUtf8() + ".";
        for (const char* k : {"1000", "1576", "4930", "6000"})
            mb.SqliteAusfuehren("INSERT INTO " + j + "Konten(KontoNr, Bezeichnung) VALUES(?, 'K')", {K(k)});
        // Raw SQL writes the amounts as whole numbers of ten-thousandths: 1190000 is 119, as the
        // sum for March shows later. EA is -1, the usual value for True.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Netto, UStBetrag, Ausgangskonto, "
                            "Gegenkonto, UStKonto, Splittbuchung) VALUES(1, ?, -1, 1190000, 1000000, 190000, '1000', '4930', "
                            "'1576', 0)",
                            {Variant::Datum(D(2024, 3, 15))});
        // A split booking with its lines, one without lines, lines without
        // their booking.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Ausgangskonto, Splittbuchung) "
                            "VALUES(2, ?, -1, 500000, '1000', -1)", {Variant::Datum(D(2024, 4, 2))});
        // The two lines of 30 and 20 add up to the gross 50 of booking 2.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben) VALUES(2, '4930', 300000, 0)");
        mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben) VALUES(2, '6000', 200000, 0)");
        // A split booking of 7 without lines. With no line to supply accounts, it must not enter
        // the sums of May.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Journal(LfdNr, Belegdatum, EA, Brutto, Ausgangskonto, Splittbuchung) "
                            "VALUES(3, ?, 0, 70000, '1000', -1)", {Variant::Datum(D(2024, 5, 2))});
        // There is no booking 8, so this line has no date and belongs to no month.
        mb.SqliteAusfuehren("INSERT INTO " + j + "Splittbuchungen(LfdNr, KontoNr, Soll, Haben) VALUES(8, '4930', 0, 90000)");
        BuchungsWerteFeld w;
        // Only booking 1 is posted to the month totals. The split booking of April is left out on
        // purpose, so that the checks have a difference to find.
        w[2] = slot({1, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, 3, 15)});
        ASSERT_TRUE(BuchungswerteVerbuchen(w, true));
    }
};

TEST_F(PruefungMorbek, SplittzeilenWieKontenwertePruefen) {
    std::map<QString, QString> erwartet;
    for (const char* k : {"1000", "1576", "4930", "6000"}) {
        QString text;
        KontenwertePruefen(U(k), 2024, false, text);
        if (!text.isEmpty()) erwartet[U(k)] = text;
    }
    // Without this line two empty maps would count as agreement, and the test would pass without
    // having seen a split line.
    EXPECT_FALSE(erwartet.empty());
    lauf.PruefungAusfuehren(Buchungspruefung::Einzelkonten);
    std::map<QString, QString> gefunden;
    const ui::TabellenArray& t = lauf.Ergebnistabelle[2];
    for (long z = 1; z <= t.UpperBound(1); ++z) gefunden[vb::CStr(t.Value(z, 0))] = vb::CStr(t.Value(z, 2));
    EXPECT_EQ(gefunden, erwartet);

    lauf.PruefungAusfuehren(Buchungspruefung::Schnellpruefung);
    const ui::TabellenArray& s = lauf.Ergebnistabelle[0];
    // March posted and in order; April the split lines, without VAT.
    EXPECT_FALSE(vb::CBool(s.Value(3, 5)));
    EXPECT_EQ(vb::CCur(s.Value(3, 3)), C("119"));
    // The debit of April comes from the split lines, 30 + 20 = 50. The totals lack it, so the
    // month is flagged.
    EXPECT_EQ(vb::CCur(s.Value(4, 3)), C("50"));
    EXPECT_TRUE(vb::CBool(s.Value(4, 5)));
    // Both sides of May stay at zero: neither the gross 7 of the booking without lines nor the 9
    // of the line without a booking is counted.
    EXPECT_EQ(vb::CCur(s.Value(5, 3)), vb::Currency());
    EXPECT_EQ(vb::CCur(s.Value(5, 4)), vb::Currency());
}

}  // namespace
