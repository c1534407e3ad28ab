// The row checks of the journal window in their order, and the date a new
// booking starts with.

#include <gtest/gtest.h>

#include <map>

#include "journal/Buchungspruefung.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Datum.h"

namespace {

// A null pointer gives a Null value, which is how the cases write a missing account; an empty
// string would give an empty text instead.
vb::Variant T(const char* s) { return s ? vb::Variant(QString::fromUtf8(s)) : vb::Variant::Null(); }
// Reads the amount as Currency. A null pointer gives Null, so the cases can tell a missing amount
// from "0".
vb::Variant B(const char* s) {
    vb::Currency c;
    if (!s) return vb::Variant::Null();
    vb::Currency::ausText(QString::fromLatin1(s), c);
    return vb::Variant(c);
}

struct Fall {
    const char* name;
    const char* datum;  // "gesperrt": the date check refuses
    const char *ausgang, *gegen, *ust, *brutto, *steuer;
    bool ea;
    bool umsatzform;
    // Number of the check expected to stop the row, 0 when the row passes.
    int pruefung;
    // Compared as a beginning. An empty text demands an empty message, also for the refused date,
    // which has check number 1 and no text of its own.
    const char* meldungAnfang;
    const char* spalte;
};

const char* const K = "\r\rBitte korrigieren Sie die Eingabe!";

// Hands one booking row to BuchungszeilePruefen and compares the finding: check number, message,
// column and whether it is a question. Cases with several errors at once fix the order.
// DatumVorKonten has a refused date, no accounts, an unknown tax account and no amount, and must
// report the date alone. The account lookup and the date check are passed in as functions, so no
// database is needed.
class Zeilenpruefung : public ::testing::TestWithParam<Fall> {};

TEST_P(Zeilenpruefung, ErsteFehlschlagendePruefungMitTextUndSpalte) {
    const Fall& f = GetParam();
    // The account types the warning depends on: 1776 is of type M, 1576 of type V. The numbers
    // 4711 and 9999 are left out on purpose of the table, which makes them unknown accounts.
    const std::map<QString, QString> konten{{"1000", "B"}, {"4400", "E"}, {"1776", "M"}, {"1576", "V"}, {"1200", "B"}};
    Buchungszeilenwerte z;
    z.Belegdatum = T(f.datum);
    z.Ausgangskonto = T(f.ausgang);
    z.Gegenkonto = T(f.gegen);
    z.UStKonto = T(f.ust);
    z.Brutto = B(f.brutto);
    z.UStBetrag = B(f.steuer);
    z.EA = vb::Variant(f.ea);
    Zeilenpruefumgebung u;
    u.Finanzkonto = QStringLiteral("1000");
    u.Umsatzform = f.umsatzform;
    u.DatumPruefen = [](const vb::Variant& d) { return !(d.istText() && d.textWert() == QStringLiteral("gesperrt")); };
    // An empty optional means that the account does not exist. The lambda refers to the local map,
    // so u may not be used after this test body ends.
    u.Kontoart = [&](const QString& k) -> std::optional<QString> {
        const auto it = konten.find(k);
        if (it == konten.end()) return std::nullopt;
        return it->second;
    };
    const Zeilenbefund b = BuchungszeilePruefen(z, u);
    EXPECT_EQ(b.Pruefung, f.pruefung);
    if (*f.meldungAnfang)
        EXPECT_TRUE(b.Meldung.startsWith(QString::fromUtf8(f.meldungAnfang))) << b.Meldung.toStdString();
    else
        EXPECT_TRUE(b.Meldung.isEmpty()) << b.Meldung.toStdString();
    EXPECT_EQ(b.Spalte, QString::fromUtf8(f.spalte));
    // Check 8 is the one finding that is put as a question; the others carry Frage false. It
    // arises when EA is false with a V account or true with an M account; EA true with 1576
    // passes.
    EXPECT_EQ(b.Frage, f.pruefung == 8);
    if (f.pruefung >= 2 && f.pruefung <= 3) EXPECT_TRUE(b.Meldung.endsWith(QString::fromUtf8(K)));
}

// Dates are plain texts here; the date check itself is tested with the core.
INSTANTIATE_TEST_SUITE_P(
    Reihenfolge, Zeilenpruefung,
    ::testing::Values(
        Fall{"Gueltig", "1.3.2024", "1000", "4400", "1776", "119", "19", false, false, 0, "", ""},
        Fall{"DatumVorKonten", "gesperrt", nullptr, nullptr, "9999", "0", "5", false, false, 1, "", "Datum"},
        Fall{"AusgangVorGegen", "1.3.2024", nullptr, nullptr, nullptr, "10", "0", false, false, 2,
             "Das Konto für das Ausgangskonto fehlt!", "GegKto"},
        Fall{"GegenFehlt", "1.3.2024", "1000", nullptr, nullptr, "10", "0", false, false, 2,
             "Das Konto für das Gegenkonto fehlt!", "GegKto"},
        Fall{"GegenUnbekanntVorUSt", "1.3.2024", "1000", "4711", nullptr, "10", "5", false, false, 2,
             "Das angegebene Konto für das Gegenkonto ist nicht vorhanden!", "GegKto"},
        Fall{"UStKontoUnbekannt", "1.3.2024", "1000", "4400", "9999", "10", "5", false, false, 2,
             "Das angegebene Konto für das UStKonto ist nicht vorhanden!", "GegKto"},
        Fall{"GleicheKonten", "1.3.2024", "1000", "1000", nullptr, "10", "0", false, false, 3,
             "Die Angaben Ausgangs- und Gegenkonto müssen unterschiedlich sein!", "GegKto"},
        Fall{"FinanzkontoNichtInBuchung", "1.3.2024", "1200", "4400", nullptr, "10", "0", false, false, 9,
             "Das Finanzkonto 1000 ist weder Ausgangs- noch Gegenkonto der Buchung!", "GegKto"},
        Fall{"BruttoFehlt", "1.3.2024", "1000", "4400", nullptr, "0", "0", false, false, 4,
             "Der Bruttobetrag fehlt noch!\r\rBitte ergänzen Sie die Eingabe!", "Einnahme"},
        Fall{"BruttoFehltUmsatzform", "1.3.2024", "1000", "4400", nullptr, nullptr, nullptr, false, true, 4,
             "Der Bruttobetrag fehlt noch!", "Umsatz"},
        Fall{"SteuerOhneKonto", "1.3.2024", "1000", "4400", nullptr, "100", "5", false, false, 5,
             "Für den USt-Betrag ist kein USt-Konto angegeben!", "UStKto"},
        Fall{"SteuerOhneKontoUmsatzform", "1.3.2024", "1000", "4400", nullptr, "100", "5", false, true, 5,
             "Für den USt-Betrag ist kein USt-Konto angegeben!", "USt"},
        Fall{"KontoOhneSteuer", "1.3.2024", "1000", "4400", "1776", "100", "0", false, false, 6,
             "Für das USt-Konto ist kein USt-Betrag angegeben!", "Einnahme"},
        Fall{"KontoOhneSteuerUmsatzform", "1.3.2024", "1000", "4400", "1776", "100", nullptr, false, true, 6,
             "Für das USt-Konto ist kein USt-Betrag angegeben!", "Umsatz"},
        Fall{"SteuerNegativ", "1.3.2024", "1000", "4400", "1776", "100", "-5", false, false, 7,
             "Der USt-Betrag ist als Minuswert angegeben!", ""},
        Fall{"BeidesNegativGehtDurch", "1.3.2024", "1000", "4400", "1776", "-100", "-5", false, false, 0, "", ""},
        Fall{"EinnahmeMitVorsteuer", "1.3.2024", "1000", "4400", "1576", "100", "5", false, false, 8, "Warnung!", "GegKto"},
        Fall{"AusgabeMitMehrwertsteuer", "1.3.2024", "1000", "4400", "1776", "100", "5", true, false, 8, "Warnung!", "GegKto"},
        Fall{"AusgabeMitVorsteuer", "1.3.2024", "1000", "4400", "1576", "100", "5", true, false, 0, "", ""}),
    [](const ::testing::TestParamInfo<Fall>& i) { return std::string(i.param.name); });

// Books a tax amount on a V account with EA false, which gives check 8, and repeats it with
// UStSeitePruefen off, which lets the same row pass. GoogleTest registers the parameterized cases
// under "Reihenfolge/Zeilenpruefung", so this plain test forms a suite of its own. DatumPruefen
// keeps the value the structure starts with.
TEST(Zeilenpruefung, SeitenwarnungNurMitDerOption) {
    Buchungszeilenwerte z{T("1.3.2024"), T("1000"), T("4400"), T("1576"), B("100"), B("5"), vb::Variant(false)};
    Zeilenpruefumgebung u;
    u.Finanzkonto = QStringLiteral("1000");
    u.Kontoart = [](const QString& k) -> std::optional<QString> {
        return k == QStringLiteral("1576") ? QStringLiteral("V") : QStringLiteral("B");
    };
    EXPECT_EQ(BuchungszeilePruefen(z, u).Pruefung, 8);
    u.UStSeitePruefen = false;
    EXPECT_EQ(BuchungszeilePruefen(z, u).Pruefung, 0);
}

// Today's date, the number of the chosen period and the date a new booking should get. The case
// names tell the periods used: 2 and 3 are months, 0 the whole year, 15 the third quarter and 17 a
// free range.
struct Datumsfall {
    const char* name;
    int heuteJ, heuteM, heuteT;
    int16_t zeitraum;
    int j, mo, t;  // expected
};

class NeuesDatum : public ::testing::TestWithParam<Datumsfall> {};

// The booking year is 2024 throughout. A today inside it is taken as it is, even if another month
// is chosen. Otherwise the day is carried into the chosen period: 5 November 2026 with the third
// quarter gives 5 July 2024. A day the month lacks runs over: 30 February 2024 becomes 1 March,
// since that February has 29 days. With the free range today stays, although it lies outside the
// year.
TEST_P(NeuesDatum, NachZeitraumUndHeute) {
    const Datumsfall& f = GetParam();
    const double heute = vb::DateSerial(f.heuteJ, f.heuteM, f.heuteT);
    const double d = NeuesBelegdatum(heute, heute, 2024, vb::DateSerial(2024, 1, 1), vb::DateSerial(2024, 12, 31), f.zeitraum);
    // Exact comparison of doubles is right here, because DateSerial gives whole days without a
    // time.
    EXPECT_EQ(d, vb::DateSerial(f.j, f.mo, f.t));
}

INSTANTIATE_TEST_SUITE_P(
    Neu, NeuesDatum,
    ::testing::Values(Datumsfall{"HeuteImJahrBleibt", 2024, 5, 17, 3, 2024, 5, 17},
                      Datumsfall{"VergangenesJahrZeigtMaerz", 2026, 7, 12, 3, 2024, 3, 12},
                      Datumsfall{"FebruarAmDreissigsten", 2026, 7, 30, 2, 2024, 3, 1},
                      Datumsfall{"FebruarAmEinunddreissigsten", 2026, 7, 31, 2, 2024, 3, 2},
                      Datumsfall{"GanzesJahrHeutigerMonat", 2026, 7, 12, 0, 2024, 7, 12},
                      Datumsfall{"DrittesQuartal", 2026, 11, 5, 15, 2024, 7, 5},
                      Datumsfall{"FreierBereichBleibt", 2026, 7, 12, 17, 2026, 7, 12}),
    [](const ::testing::TestParamInfo<Datumsfall>& i) { return std::string(i.param.name); });

}  // namespace
