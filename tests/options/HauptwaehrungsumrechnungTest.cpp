// The arithmetic of the main-currency changeover, the rate table by pairs,
// the currency choice and the check of the journal's rates.

#include <gtest/gtest.h>

#include "KursUmgebung.h"
#include "options/Hauptwaehrungsumrechnung.h"
#include "platform/vb/Format.h"

namespace {

using vb::Variant;

// One row of the conversion table. Amounts are text so that C can read them as exact decimals; a
// double could not hold 1.005. The slots are 0 gross, 1 VAT, 2 net and 3 currency amount. A null
// neuBrutto marks a booking that must be refused, and the two other expected values are then not
// read.
struct Umrechnungsfall {
    const char* name;
    const char* art;
    const char* prozent;
    const char* ust;        // stored VAT, slot 1
    const char* konto;
    const char* brutto;     // stored, slot 0
    const char* netto;      // stored, slot 2
    const char* betrag;     // currency amount, slot 3
    // The amount is multiplied by kurs and divided by einheit: 12345 at 0.62 per 100 gives 76.539,
    // rounded to 76.54.
    double kurs, einheit;
    int stellen;
    // expected slots 0..2; nullptr: cannot be converted
    const char* neuBrutto;
    const char* neuUst;
    const char* neuNetto;
};

// With B the converted amount is the gross: 50 at 2 gives 100, VAT is 100 * 19 / 119 = 15.97 and
// the net is the rest, 84.03. With N it is the net: 100 plus 19 makes 119. U and S scale the
// stored VAT instead: for U, 119 becomes 238 and 19 * 238 / 119 gives 38; for S, 100 becomes 200
// and 19 * 200 / 100 gives 38. In each convertible row gross equals VAT plus net after rounding,
// and halves round away from zero.
const Umrechnungsfall Umrechnungsfaelle[] = {
    // The worked cases: 50 at 2 : 1.
    {"B 19 %", "B", "19", "0", "", "0", "0", "50", 2, 1, 2, "100", "15.97", "84.03"},
    {"N 19 %", "N", "19", "0", "", "0", "0", "50", 2, 1, 2, "119", "19", "100"},
    {"B 7 %", "B", "7", "0", "", "0", "0", "50", 2, 1, 2, "100", "6.54", "93.46"},
    {"N 7 %", "N", "7", "0", "", "0", "0", "50", 2, 1, 2, "107", "7", "100"},
    {"leer wie B", "", "19", "0", "", "0", "0", "50", 2, 1, 2, "100", "15.97", "84.03"},
    {"anderes wie B", "X", "19", "0", "", "0", "0", "50", 2, 1, 2, "100", "15.97", "84.03"},
    {"B ohne Steuer", "B", "0", "0", "", "0", "0", "50", 2, 1, 2, "100", "0", "100"},
    {"N ohne Steuer", "N", "0", "0", "", "0", "0", "50", 2, 1, 2, "100", "0", "100"},
    // 7 % derived from the stored net 100 and VAT 7.
    {"B abgeleitet 7 %", "B", "0", "7", "", "107", "100", "50", 2, 1, 2, "100", "6.54", "93.46"},
    {"N abgeleitet 7 %", "N", "0", "7", "", "107", "100", "50", 2, 1, 2, "107", "7", "100"},
    // VAT scaled with the amount, a VAT account makes it apply.
    {"U skaliert", "U", "0", "19", "1576", "119", "100", "119", 2, 1, 2, "238", "38", "200"},
    {"S skaliert", "S", "0", "19", "1576", "119", "100", "100", 2, 1, 2, "238", "38", "200"},
    {"U mit Prozent", "U", "19", "19", "", "119", "100", "119", 2, 1, 2, "238", "38", "200"},
    {"U ohne Konto und Prozent", "U", "0", "19", "", "119", "100", "119", 2, 1, 2, "238", "0", "238"},
    // Undefined ratio: the percent helps, else the booking cannot be converted.
    {"U Brutto 0 mit Prozent", "U", "19", "19", "1576", "0", "100", "50", 2, 1, 2, "100", "15.97", "84.03"},
    {"S Netto 0 mit Prozent", "S", "19", "19", "1576", "119", "0", "50", 2, 1, 2, "119", "19", "100"},
    {"U Brutto 0 ohne Prozent", "U", "0", "19", "1576", "0", "100", "50", 2, 1, 2, nullptr, nullptr, nullptr},
    {"S Netto 0 ohne Prozent", "S", "0", "19", "1576", "119", "0", "50", 2, 1, 2, nullptr, nullptr, nullptr},
    {"B Netto 0 ohne Prozent", "B", "0", "19", "", "19", "0", "50", 2, 1, 2, nullptr, nullptr, nullptr},
    {"U Brutto 0 ohne Steuer", "U", "0", "19", "", "0", "100", "50", 2, 1, 2, "100", "0", "100"},
    // U and S: the other side always follows.
    {"U neuer Betrag 0", "U", "0", "19", "1576", "119", "100", "0", 2, 1, 2, "0", "0", "0"},
    {"S nur Konto", "S", "0", "0", " 1576 ", "0", "0", "50", 2, 1, 2, "100", "0", "100"},
    // Decimals 0 and the system's -1 (two).
    {"B 19 % ganze", "B", "19", "0", "", "0", "0", "50", 2, 1, 0, "100", "16", "84"},
    {"N 19 % ganze", "N", "19", "0", "", "0", "0", "50.3", 1, 1, 0, "60", "10", "50"},
    {"U ganze", "U", "0", "15.97", "1576", "100", "84.03", "100", 1, 1, 0, "100", "16", "84"},
    {"B 19 % System", "B", "19", "0", "", "0", "0", "50", 2, 1, Rundungsstellen(-1), "100", "15.97", "84.03"},
    // Unit 0 counts as 1.
    {"Einheit 0", "B", "0", "0", "", "0", "0", "50", 2, 0, 2, "100", "0", "100"},
    // Halves that binary doubles round the wrong way.
    {"1,005 zu 1", "B", "0", "0", "", "0", "0", "1.005", 1, 1, 2, "1.01", "0", "1.01"},
    {"1,15 zu 1,1", "B", "0", "0", "", "0", "0", "1.15", 1.1, 1, 2, "1.27", "0", "1.27"},
    {"-0,125 zu 1", "N", "0", "0", "", "0", "0", "-0.125", 1, 1, 2, "-0.13", "0", "-0.13"},
    {"negativ B 19 %", "B", "19", "0", "", "0", "0", "-50", 2, 1, 2, "-100", "-15.97", "-84.03"},
    // 1 : 1.95583, as the master data use it.
    {"DM in Euro", "B", "0", "0", "", "0", "0", "1955.83", 1, 1.95583, 2, "1000", "0", "1000"},
    {"JPY 100 zu 0,62", "N", "19", "0", "", "0", "0", "12345", 0.62, 100, 2, "91.08", "14.54", "76.54"},
};

class BuchungUmrechnenTest : public ::testing::TestWithParam<Umrechnungsfall> {};

// Runs one row. The stored gross and net go in twice, in the booking and in the slots, because the
// conversion overwrites the slots and the stored ratio has to come from the old values.
TEST_P(BuchungUmrechnenTest, Fall) {
    const Umrechnungsfall& f = GetParam();
    Umrechnungsbuchung b;
    b.Rechenart = QString::fromUtf8(f.art);
    b.UStProzent = C(f.prozent);
    b.Währungkurs = f.kurs;
    b.Währungseinheit = f.einheit;
    b.Brutto = C(f.brutto);
    b.Netto = C(f.netto);
    b.UStKonto = QString::fromUtf8(f.konto);
    Umrechnungsbetraege s{C(f.brutto), C(f.ust), C(f.netto), C(f.betrag)};
    // Kept to show that a refused booking leaves all four slots as they were.
    const Umrechnungsbetraege vorher = s;
    const bool ok = BuchungUmrechnen(b, s, f.stellen);
    if (!f.neuBrutto) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(s, vorher);
        // The expected texts are null in such a row and must not reach C.
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(s[0], C(f.neuBrutto)) << s[0].toInvariantString().toStdString();
    EXPECT_EQ(s[1], C(f.neuUst)) << s[1].toInvariantString().toStdString();
    EXPECT_EQ(s[2], C(f.neuNetto)) << s[2].toInvariantString().toStdString();
    // The currency amount is input only; the changeover must not alter it.
    EXPECT_EQ(s[3], vorher[3]);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique.
// Other characters become underscores and the row index rules out clashes: "B 19 %" in row 0
// becomes B_19___0. Inserting a row therefore renames the tests after it.
std::string fallname(const ::testing::TestParamInfo<Umrechnungsfall>& i) {
    std::string n;
    for (char c : std::string(i.param.name))
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n + '_' + std::to_string(i.index);
}

INSTANTIATE_TEST_SUITE_P(Tabelle, BuchungUmrechnenTest, ::testing::ValuesIn(Umrechnungsfaelle), fallname);

TEST(BetragUmrechnen, GenauAufDieStellenUndOhneEinheitKeinErgebnis) {
    // 100 / 1.95583 is 51.1292 at four decimals and 51.13 at two. The rows 0.5 and 2.5 settle the
    // rounding: they give 1 and 3, where rounding to even would give 0 and 2.
    struct Fall {
        const char* betrag;
        double kurs, einheit;
        int stellen;
        const char* ergebnis;
    } faelle[] = {
        {"1955.83", 1, 1.95583, 2, "1000"},
        {"100", 1, 1.95583, 2, "51.13"},
        {"100", 1, 1.95583, 4, "51.1292"},
        {"12.3456", 1, 1, 2, "12.35"},  // a price of four decimals cut to two
        {"12.3456", 1, 1, 4, "12.3456"},
        {"-0.005", 1, 1, 2, "-0.01"},
        {"0.5", 1, 1, 0, "1"},
        {"2.5", 1, 1, 0, "3"},
        {"1", 0.62, 100, 4, "0.0062"},
    };
    for (const Fall& f : faelle) {
        const auto r = BetragUmrechnen(C(f.betrag), f.kurs, f.einheit, f.stellen);
        // Ends the test at the first row without a result, since the next line dereferences it.
        ASSERT_TRUE(r.has_value()) << f.betrag;
        EXPECT_EQ(*r, C(f.ergebnis)) << f.betrag << " -> " << r->toInvariantString().toStdString();
    }
    // A unit of 0 gives no result here, while BuchungUmrechnen counts it as 1.
    EXPECT_FALSE(BetragUmrechnen(C("1"), 1, 0, 2).has_value());
    // Three times half the 64-bit range no longer fits, and the overflow must come back as no
    // result instead of a wrapped amount.
    EXPECT_FALSE(BetragUmrechnen(vb::Currency::ausRoh(INT64_MAX / 2), 3, 1, 2).has_value());
}

// Builds a rate row in which a case states only what it is about. By default the row has no last
// day, rate 1, unit 1 and decimals -1; passing nullopt for a rate stands for an empty field.
Kurseintrag eintrag(const char* waehrung, const char* haupt, std::optional<double> von, std::optional<double> bis = {},
                    std::optional<double> kurs = 1.0, std::optional<double> einheit = 1.0, int16_t nachkomma = -1) {
    Kurseintrag z;
    z.Währung = QString::fromUtf8(waehrung);
    z.Hauptwährung = QString::fromUtf8(haupt);
    z.Von = von;
    z.Bis = bis;
    z.Kurs = kurs;
    z.Einheit = einheit;
    z.Nachkommastellen = nachkomma;
    return z;
}

TEST(KursVorhanden, TagGrenzenRichtungenSchreibweiseUndUnbrauchbareZeilen) {
    const double t = D(2024, 3, 15);
    // Each case holds a single rate row, so the answer depends on that row alone. Days count, not
    // times: a rate starting at t + 0.75 covers a booking at t + 0.1, and one ending at t covers t
    // + 0.5. Either direction of the pair will do, and case and surrounding blanks are ignored. A
    // row without a first day, or with rate or unit 0 or an empty rate, does not count.
    struct Fall {
        const char* name;
        Kurseintrag zeile;
        const char* a;
        const char* b;
        double datum;
        bool vorhanden;
    } faelle[] = {
        {"Von am Tag", eintrag("USD", "CHF", t), "CHF", "USD", t, true},
        {"Von am Tag, spaet am Abend", eintrag("USD", "CHF", t + 0.75), "CHF", "USD", t + 0.1, true},
        {"Bis am Tag", eintrag("USD", "CHF", t - 30, t), "CHF", "USD", t + 0.5, true},
        {"Bis am Vortag", eintrag("USD", "CHF", t - 30, t - 1), "CHF", "USD", t, false},
        {"Von am Folgetag", eintrag("USD", "CHF", t + 1), "CHF", "USD", t, false},
        {"andere Richtung", eintrag("CHF", "USD", t), "CHF", "USD", t, true},
        {"chf gegen CHF", eintrag("usd", " chf ", t), "CHF", "USD", t, true},
        {"nur zur alten Hauptwaehrung", eintrag("USD", "EUR", t), "CHF", "USD", t, false},
        {"ohne Von", eintrag("USD", "CHF", std::nullopt), "CHF", "USD", t, false},
        {"Kurs 0", eintrag("USD", "CHF", t, {}, 0.0), "CHF", "USD", t, false},
        {"Kurs leer", eintrag("USD", "CHF", t, {}, std::nullopt), "CHF", "USD", t, false},
        {"Einheit 0", eintrag("USD", "CHF", t, {}, 1.0, 0.0), "CHF", "USD", t, false},
    };
    for (const Fall& f : faelle) {
        const Kurstabelle k({f.zeile});
        EXPECT_EQ(k.KursVorhanden(QString::fromUtf8(f.a), QString::fromUtf8(f.b), f.datum), f.vorhanden) << f.name;
    }
}

TEST(KursVorhanden, DieSucheNimmtDenJuengstenGueltigenVon) {
    const double t = D(2024, 3, 15);
    // For day t the row from t - 10 has already ended and the one from t - 2 has rate 0, so both
    // drop out. Of the rest, t - 20 is later than t - 100.
    const Kurstabelle k({eintrag("USD", "CHF", t - 100, {}, 0.9), eintrag("USD", "CHF", t - 10, t - 5, 0.8),
                         eintrag("USD", "CHF", t - 20, {}, 0.85), eintrag("USD", "CHF", t - 20, {}, 0.7),
                         eintrag("USD", "CHF", t - 2, {}, 0.0)});
    const Kurseintrag* z = k.Kurs(QStringLiteral("chf"), QStringLiteral("USD "), t);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(*z->Kurs, 0.85);  // the first stored of the two from t - 20
    EXPECT_EQ(k.Kurs(QStringLiteral("USD"), QStringLiteral("CHF"), t), nullptr);  // the look-up has a direction
    // This day lies before the first day of every row.
    EXPECT_EQ(k.Kurs(QStringLiteral("CHF"), QStringLiteral("USD"), t - 150), nullptr);
}

TEST(Waehrungswahl, JederCodeEinmalOhneHauptwaehrungMitDenStellenSeinerWaehrungszeile) {
    const double t = D(2024, 1, 1);
    // Only the main currency: nothing to choose.
    EXPECT_TRUE(WaehrungswahlBilden(Kurstabelle({eintrag("EUR", "EUR", t)}), QStringLiteral(" eur")).empty());

    // A code takes its decimals from the first row that has it as Währung. So CHF gets 2, not the
    // 0 of the JPY row where it first appears nor the 4 of the later "chf " row, and JPY keeps 0
    // against the later 2.
    const Kurstabelle k({
        eintrag("JPY", "CHF", t, {}, 1, 100, 0),  // CHF first met as a Hauptwährung, beside JPY
        eintrag("CHF", "EUR", t, {}, 1, 1, 2),
        eintrag("chf ", "EUR", t, {}, 1, 1, 4),
        eintrag("USD", "EUR", t, {}, 1, 1, 3),
        eintrag("EUR", "SEK", t, {}, 1, 1, 1),     // SEK only ever a Hauptwährung
        eintrag("jpy", "EUR", t, {}, 1, 1, 2),
    });
    // The result is sorted by code, not by first appearance, which would put JPY in front. SEK has
    // no row as Währung and reports -1.
    const std::vector<Waehrungswahl> w = WaehrungswahlBilden(k, QStringLiteral("EUR"));
    QStringList l;
    for (const Waehrungswahl& e : w) l << e.Code + u'=' + QString::number(e.Nachkommastellen);
    EXPECT_EQ(l, (QStringList{QStringLiteral("CHF=2"), QStringLiteral("JPY=0"), QStringLiteral("SEK=-1"),
                              QStringLiteral("USD=3")}));
}

TEST(Waehrungswahl, UmgekehrteZeilenNehmenDieStellenIhrerNeuenWaehrung) {
    const double t = D(2024, 1, 1);
    // After a change to CHF a row CHF against JPY turns round and needs the decimals of JPY, not
    // the 2 it holds for CHF.
    const Kurstabelle k({eintrag("CHF", "EUR", t, {}, 1, 1, 2), eintrag("CHF", "JPY", t, {}, 1, 1, 2),
                         eintrag("JPY", "EUR", t, {}, 1, 1, 0), eintrag("CHF", "SEK", t, {}, 1, 1, 2)});
    // No row has EUR as Währung, so the 2 comes from the last argument, which applies to the old
    // main currency alone: SEK, equally without a row, gets -1 despite the same argument.
    EXPECT_EQ(NachkommaNachUmkehr(k, QStringLiteral("eur"), QStringLiteral("EUR"), 2), 2);
    EXPECT_EQ(NachkommaNachUmkehr(k, QStringLiteral("JPY"), QStringLiteral("EUR"), 2), 0);
    EXPECT_EQ(NachkommaNachUmkehr(k, QStringLiteral("SEK"), QStringLiteral("EUR"), 2), -1);
}

TEST(Fortschritt, GanzzahligAufgerundet) {
    // One of three is 33.3 percent and shows as 34, two of three show as 67, and the last step
    // lands exactly on 100.
    EXPECT_EQ((std::vector<int>{Fortschritt(1, 3), Fortschritt(2, 3), Fortschritt(3, 3)}), (std::vector<int>{34, 67, 100}));
    EXPECT_EQ((std::vector<int>{Fortschritt(1, 4), Fortschritt(2, 4), Fortschritt(3, 4), Fortschritt(4, 4)}),
              (std::vector<int>{25, 50, 75, 100}));
    // Nothing to do gives 0 instead of a division by zero.
    EXPECT_EQ(Fortschritt(0, 0), 0);
}

// The check against the journal of a client in EUR.
class KurspruefungTest : public KursTest {
protected:
    // A null waehrung stores NULL, which is a different case from a blank code. The day may carry
    // a time as its fraction.
    void buchung(int32_t nr, double datum, const char* waehrung) {
        db().SqliteAusfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Brutto, Netto, Währung) "
                              "VALUES (?, ?, ?, 10000, 10000, ?)",
                              {Variant(nr), Variant::Datum(datum), Variant(QString::number(nr)),
                               waehrung ? Variant(QString::fromUtf8(waehrung)) : Variant::Null()});
    }
    // Reads the rate table and the journal afresh on each call, so rates and bookings added in
    // between count at once. The changeover day is fixed at 01.06.2024 and matters while the
    // journal is empty.
    std::vector<Pruefpaar> fehlend(const char* neu) {
        return FehlendeKurse(KurstabelleLesen(db()), KurspruefungLesen(db(), QString::fromUtf8(neu), m.Hauptwährung, D(2024, 6, 1)),
                             QString::fromUtf8(neu));
    }
    // Raises the code to upper case but does not trim it, so a blank left on a code would still
    // break a comparison. A pair without a day gives the code and a trailing blank.
    static QStringList zeilen(const std::vector<Pruefpaar>& p) {
        QStringList l;
        for (const Pruefpaar& e : p)
            l << e.Währung.toUpper() + u' ' + (e.Tag ? vb::Format(Variant::Datum(*e.Tag), QStringLiteral("dd.mm.yyyy")) : QString());
        return l;
    }
};

TEST_F(KurspruefungTest, PaareJeTagUndWaehrungUndDerKursDerErstenBuchung) {
    // Empty journal: no pair; the changeover day needs the old-to-new rate.
    Kurspruefung p = KurspruefungLesen(db(), QStringLiteral("CHF"), m.Hauptwährung, D(2024, 6, 1) + 0.4);
    EXPECT_TRUE(p.paare.empty());
    ASSERT_TRUE(p.erstbuchung.has_value());
    EXPECT_EQ(zeilen({*p.erstbuchung}), QStringList{QStringLiteral("EUR 01.06.2024")});
    EXPECT_EQ(zeilen(fehlend("CHF")), QStringList{QStringLiteral("EUR 01.06.2024")});
    // Covers the changeover day, and later the EUR bookings of February, but nothing before 2024.
    kurs({1, QStringLiteral("CHF"), 0.95, QStringLiteral("EUR"), D(2024, 1, 1), std::nullopt, 2});
    EXPECT_TRUE(fehlend("CHF").empty());

    buchung(1, D(2024, 3, 15), "USD");
    buchung(2, D(2024, 3, 15) + 0.5, "usd ");  // same day, other spelling: one pair
    buchung(3, D(2024, 3, 16), "CHF");         // in the new currency: none
    buchung(4, D(2024, 2, 1), nullptr);         // without a currency: the old one
    buchung(5, D(2024, 2, 1), " ");
    p = KurspruefungLesen(db(), QStringLiteral("chf"), m.Hauptwährung, D(2024, 6, 1));
    // Five bookings leave two pairs, ordered by day: 4 and 5 count as EUR, 1 and 2 merge into one
    // for USD, and 3 needs no rate.
    EXPECT_EQ(zeilen(p.paare), (QStringList{QStringLiteral("EUR 01.02.2024"), QStringLiteral("USD 15.03.2024")}));
    EXPECT_EQ(zeilen({*p.erstbuchung}), QStringList{QStringLiteral("EUR 01.02.2024")});
    // The EUR pair is already covered by the rate from January, so only USD is left.
    EXPECT_EQ(zeilen(fehlend("CHF")), QStringList{QStringLiteral("USD 15.03.2024")});
    // Valid for this one day only and with the new currency in lower case, yet it covers both USD
    // bookings, including the one at noon.
    kurs({1, QStringLiteral("USD"), 1.1, QStringLiteral("chf"), D(2024, 3, 15), D(2024, 3, 15), 2});
    EXPECT_TRUE(fehlend("CHF").empty());

    // The first booking's day without an old-to-new rate: listed, by day.
    buchung(6, D(2023, 12, 1), "CHF");
    EXPECT_EQ(zeilen(fehlend("CHF")), QStringList{QStringLiteral("EUR 01.12.2023")});
}

TEST_F(KurspruefungTest, BerichtMitKopfUndKurzemDatum) {
    const std::vector<Pruefpaar> p{{D(2024, 3, 15), QStringLiteral("USD")}, {std::nullopt, QStringLiteral("JPY")}};
    // Lines end in CR LF, the last one too. A pair without a day keeps its line and leaves the
    // place after "vom: " empty.
    EXPECT_EQ(Pruefbericht(QStringLiteral("CHF"), p),
              QStringLiteral("Folgende Wechselkurse für CHF fehlen und müssen zuerst\r\nauf der Seite Wechselkurse "
                             "nachgetragen werden:\r\n\r\nWährung: USD vom: 15.03.2024\r\nWährung: JPY vom: \r\n"));
}

}  // namespace
