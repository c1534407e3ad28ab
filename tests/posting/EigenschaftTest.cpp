// Random sequences of new, changed and deleted bookings: after every step the
// totals in Kontenwerte, a reference computed from the journal rows, the
// sums of the journal view and the value check agree.

#include <random>

#include "PostingUmgebung.h"
#include "common/Kontenreferenz.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "posting/KontenwertePruefung.h"
#include "posting/Kontenwerte.h"

namespace {

Summen referenz(dao::Database& db) { return Kontenreferenz(db); }

// Random choices from a fixed seed, so a failing sequence can be repeated. The standard does not
// fix the algorithm of uniform_int_distribution, so another standard library may give another
// sequence; adding or reordering draws changes it as well.
class Zufall {
public:
    explicit Zufall(unsigned saat) : m_g(saat) {}
    // Both limits are included.
    int zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(m_g); }
    // A chance in percent: ja(30) is true for the draws 1 to 30 out of 1 to 100.
    bool ja(int prozent) { return zahl(1, 100) <= prozent; }
    template <class T>
    const T& eines(const std::vector<T>& v) { return v[static_cast<size_t>(zahl(0, static_cast<int>(v.size()) - 1))]; }

private:
    std::mt19937 m_g;
};

// Holds difficult names on purpose: an apostrophe that needs quoting in SQL, umlauts, two
// spellings of one account that differ in case, and an empty name.
const std::vector<QString> konten = {"1000", "1200", "4930", "1576", "8400", "O'Brien", U("Ärger"), U("ÄRGER"),
                                     U("Müller"), ""};

vb::Variant zufallsKonto(Zufall& z) { return z.ja(8) ? vb::Variant::Null() : vb::Variant(z.eines(konten)); }

// One draw in ten gives Null, one zero and one an amount with four decimals up to 9999.9999 either
// way. The rest are whole cents from -500.00 to 5000.00: a draw of 12345 becomes raw 1234500,
// which is 123.45.
vb::Variant zufallsBetrag(Zufall& z) {
    const int art = z.zahl(1, 10);
    if (art == 1) return vb::Variant::Null();
    if (art == 2) return vb::Variant(vb::Currency());
    // Cents mostly, now and then all four decimals.
    const int64_t roh = art == 3 ? z.zahl(-99999999, 99999999) : int64_t(z.zahl(-50000, 500000)) * 100;
    return vb::Variant(vb::Currency::ausRoh(roh));
}

// Two in five dates come from the edges, where a booking falls just inside or outside 2024, or
// from the leap day. The others cover all of 2024, since 1 January plus 365 days is 31 December in
// a leap year.
double zufallsDatum(Zufall& z) {
    static const std::vector<double> raender = {D(2023, 12, 31), D(2024, 1, 1), D(2024, 12, 31), D(2025, 1, 1),
                                                D(2024, 2, 29)};
    if (z.ja(40)) return z.eines(raender);
    return D(2024, 1, 1) + z.zahl(0, 365);
}

// The three amounts are drawn independently, so gross need not equal net plus tax. Totals must
// follow from the stored values even when these do not fit together.
Buchung zufallsBuchung(Zufall& z, int32_t lfdNr) {
    Buchung b;
    b.lfdNr = lfdNr;
    b.ea = z.ja(50);
    b.brutto = zufallsBetrag(z);
    b.netto = zufallsBetrag(z);
    b.ust = z.ja(30) ? (z.ja(50) ? vb::Variant::Null() : vb::Variant(vb::Currency())) : zufallsBetrag(z);
    b.ausgang = zufallsKonto(z);
    b.gegen = zufallsKonto(z);
    b.ustKonto = z.ja(25) ? vb::Variant(QString()) : zufallsKonto(z);
    // One account in two roles.
    if (z.ja(15)) b.gegen = b.ausgang;
    else if (z.ja(15)) b.ustKonto = b.gegen;
    b.datum = zufallsDatum(z);
    return b;
}

// The non-empty accounts, each spelling of one account once.
std::vector<QString> verschiedeneKonten() {
    std::vector<QString> liste;
    // Holds the folded keys already seen. The first spelling wins, so "Ärger" stays in the list
    // and "ÄRGER" is dropped; otherwise one account would be queried twice.
    std::set<QString> gesehen;
    for (const QString& k : konten)
        if (!k.isEmpty() && gesehen.insert(vb::TextSchluessel(k)).second) liste.push_back(k);
    return liste;
}

class Eigenschaft : public PostingTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // The journal view's monthly sums of each account, in the reference's form.
    Summen journalSummen() {
        Summen s;
        for (const QString& k : verschiedeneKonten()) {
            const QString schluessel = vb::TextSchluessel(k);
            // Grouping by year as well as month keeps December 2023 and January 2025 apart from
            // the months of 2024.
            Abfrage a(db(), JournalSql(3, k, true) + " WHERE " + KontoBedingung(k) +
                                " GROUP BY Month(Belegdatum), Year(Belegdatum)");
            while (a.Naechste()) {
                const int jahr = vb::CInt(a.Wert("Jahr"));
                const int16_t monat = vb::CInt(a.Wert("Monat"));
                for (const auto& [spalte, betrag] : {std::pair{SollSpalte(monat), a.Wert("Sollbetrag")},
                                                     std::pair{HabenSpalte(monat), a.Wert("Habenbetrag")}}) {
                    // The maps are compared entry by entry, and an entry of zero is not equal to a
                    // missing one. Sums that are Null or cancel out to zero are therefore left
                    // out.
                    if (!betrag.istNull() && vb::CCur(betrag) != vb::Currency())
                        s[{schluessel, jahr, spalte}] = vb::CCur(betrag);
                }
            }
        }
        return s;
    }

    // The balance query of each account for March 2024 against the
    // reference: January and February before the period, March inside it;
    // every other account condition than the plain one takes the general path.
    void saldenStimmen(const Summen& soll) {
        // Adds up the reference for a range of months in 2024. A month without an entry counts as
        // zero, matching the way zero sums are left out.
        const auto summe = [&](const QString& schluessel, int von, int bis, bool haben) {
            vb::Currency c;
            for (int16_t monat = von; monat <= bis; ++monat) {
                auto it = soll.find({schluessel, 2024, haben ? HabenSpalte(monat) : SollSpalte(monat)});
                if (it != soll.end()) c += it->second;
            }
            return c;
        };
        bool allgemein = false;
        for (const QString& k : verschiedeneKonten()) {
            const QString schluessel = vb::TextSchluessel(k);
            allgemein = !allgemein;
            // Booking numbers start at 1, so the added condition is true for every row and the
            // expected result stays the same. Alternating between the two forms sends neighbouring
            // accounts down different paths.
            const QString bedingung = allgemein ? "(" + KontoBedingung(k) + ") AND LfdNr > 0" : "(" + KontoBedingung(k) + ")";
            std::array<vb::Currency, 6> r;
            KontoSaldoErmitteln(k, D(2024, 3, 1), D(2024, 3, 31), r[0], r[1], r[2], r[3], r[4], r[5], false, bedingung,
                                "Belegdatum BETWEEN #03/01/2024# AND #03/31/2024#");
            // The first pair must be zero, as these tests enter no opening balances. Then come
            // debit and credit for January and February, and last debit and credit for March.
            const std::array<vb::Currency, 6> erwartet = {vb::Currency(), vb::Currency(),
                                                          summe(schluessel, 1, 2, false), summe(schluessel, 1, 2, true),
                                                          summe(schluessel, 3, 3, false), summe(schluessel, 3, 3, true)};
            ASSERT_EQ(r, erwartet) << k.toStdString() << (allgemein ? " allgemein" : "");
        }
    }

    void allesStimmt(int schritt) {
        SCOPED_TRACE(schritt);
        const Summen soll = referenz(db());
        ASSERT_EQ(kontenwerte(), soll);
        ASSERT_EQ(journalSummen(), soll);
        saldenStimmen(soll);
        // A fatal assertion inside saldenStimmen ends that method alone, so the failure has to be
        // asked for here.
        if (HasFatalFailure()) return;
        for (const QString& k : konten) {
            if (k.isEmpty()) continue;
            for (int16_t jahr : {2023, 2024, 2025}) {
                // The old text must be gone after the check, which shows that a clean result
                // overwrites what the caller passed in. Both spellings of Ärger are tried here,
                // unlike in the sums above.
                QString fehler = "alt";
                KontenwertePruefen(k, jahr, false, fehler);
                ASSERT_EQ(fehler, "") << k.toStdString() << " " << jahr;
            }
        }
    }
};

TEST_P(Eigenschaft, SummenJournalUndPruefungStimmenNachJedemSchritt) {
    Zufall z(GetParam());
    // Some accounts have their rows before the first booking, the others get
    // them from the posting.
    konto("1000", "B");
    konto("4930", "A");
    konto(U("Müller"), "S");
    KontenwerteErgaenzen(2024);

    std::vector<int32_t> gebucht;
    int32_t naechste = 1;
    for (int schritt = 0; schritt < 60; ++schritt) {
        // Draws 0 to 3 add a booking, 4 to 7 change one, and 8 and 9 delete one. With no bookings
        // left the step must add one, because picking from an empty list is not allowed.
        const int art = gebucht.empty() ? 0 : z.zahl(0, 9);
        if (art < 4) {
            ASSERT_TRUE(neu(zufallsBuchung(z, naechste), false));
            // Numbers go up and are not reused after a deletion, so a new booking cannot meet an
            // old number.
            gebucht.push_back(naechste++);
        } else if (art < 8) {
            // The change replaces the whole content under the same number, so accounts, amounts
            // and even the year can move at once and the old totals must be taken back.
            ASSERT_TRUE(aendern(zufallsBuchung(z, z.eines(gebucht)), false));
        } else {
            const size_t i = static_cast<size_t>(z.zahl(0, static_cast<int>(gebucht.size()) - 1));
            ASSERT_TRUE(loeschen(gebucht[i], false));
            gebucht.erase(gebucht.begin() + static_cast<long>(i));
        }
        allesStimmt(schritt);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(journalZeilen(), static_cast<int>(gebucht.size()));
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// The same kind of bookings written as bulk work does: rows and a
// Sammelbuchung in one outer transaction, with changes posting both slots.
TEST_P(Eigenschaft, SammelbuchungErgibtDieselbenSummen) {
    Zufall z(GetParam());
    konto("1000", "B");
    KontenwerteErgaenzen(2024);
    std::map<int32_t, Buchung> stand;
    dao::Workspace ws = m.Arbeitsbereich;
    for (int runde = 0; runde < 3; ++runde) {
        // The order matters: the transaction opens before the rows are written, and the
        // Sammelbuchung is completed before the commit, so rows and totals become permanent
        // together.
        ws.BeginTrans();
        Sammelbuchung sammlung;
        dao::Recordset rs = journal();
        for (int i = 0; i < 80; ++i) {
            BuchungsWerteFeld w;
            const bool aenderung = !stand.empty() && z.ja(30);
            // Nothing is deleted here, so the map grows by one with each new booking and the
            // number stays unique. The first round ends at 80 at most; the second starts above
            // 1000 and the third above 2000.
            const int32_t nr = aenderung ? std::next(stand.begin(), z.zahl(0, int(stand.size()) - 1))->first
                                         : int32_t(stand.size() + 1 + runde * 1000);
            const Buchung b = zufallsBuchung(z, nr);
            if (aenderung) {
                rs.Seek("=", vb::Variant(nr));
                // Slot 1 must be filled while the row still holds the old values, before setzen
                // overwrites them. For a new booking it stays empty.
                BuchungswerteMerken(1, w, rs);
                rs.Edit();
            } else {
                rs.AddNew();
            }
            setzen(rs, b);
            // Slot 2 takes the new values from the record buffer, so it has to come after setzen;
            // Update follows once the Sammelbuchung has accepted both slots.
            BuchungswerteMerken(2, w, rs);
            ASSERT_TRUE(sammlung.Hinzufuegen(w));
            rs.Update();
            stand[nr] = b;
        }
        ASSERT_TRUE(sammlung.Abschliessen(true));
        ws.CommitTrans();
        // Rows of earlier rounds stay, so this compares the totals of all rounds so far and not
        // just the last one.
        ASSERT_EQ(kontenwerte(), referenz(db())) << runde;
    }
    EXPECT_TRUE(anzeige.meldungen.empty());
}

// Both tests run once with each of the three seeds.
INSTANTIATE_TEST_SUITE_P(Saat, Eigenschaft, ::testing::Values(1u, 20240229u, 4711u));

}  // namespace
