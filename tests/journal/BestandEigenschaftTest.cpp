// Seeded sequences of new, changed and deleted bookings written through the
// posting helpers, the journal read again in between: every balance, the
// first negative position and the last index as the reference has them.

#include <random>

#include "JournalUmgebung.h"

namespace {

// Picked by index with a random number modulo 4, so the order of the accounts is part of each
// seeded sequence.
const char* const Konten[] = {"1000", "1200", "4400", "4900"};

}  // namespace

TEST_F(JournalTest, BestaendeUeberZufaelligeBuchungsfolgen) {
    for (unsigned saat : {1u, 2u, 3u}) {
        // The seed is fixed and named in a failure, so that the same sequence can be run again.
        SCOPED_TRACE(saat);
        std::mt19937 zufall(saat);
        std::vector<Buchung> bestand;
        ab(QStringLiteral("1000"), "50");
        oeffnen();
        const auto zufallsbuchung = [&](int32_t lfdNr) {
            Buchung b;
            b.lfdNr = lfdNr;
            b.ea = zufall() % 2;
            const int a = int(zufall() % 4);
            int g = int(zufall() % 4);
            // Moves on to the next account, from 3 back to 0.
            if (g == a) g = (g + 1) % 4;
            // Most touch the window's account, some do not.
            if (zufall() % 5 != 0) (zufall() % 2 ? b.ausgang : b.gegen) = vb::Variant(QStringLiteral("1000"));
            if (b.ausgang.istEmpty()) b.ausgang = vb::Variant(QString::fromLatin1(Konten[a]));
            if (b.gegen.istEmpty()) b.gegen = vb::Variant(QString::fromLatin1(Konten[g]));
            // Putting in 1000 can make both sides equal. As the two indexes differ, that happens
            // with 1000 alone, so 4400 is a different account.
            if (b.ausgang.textWert() == b.gegen.textWert()) b.gegen = vb::Variant(QStringLiteral("4400"));
            const long cent = long(zufall() % 30000) + 1;
            // Raw currency values have four decimal places, hence cents times 100. The net amount
            // is cut to whole cents: 11900 gives 10000, and 1 gives 0.
            b.brutto = vb::Variant(vb::Currency::ausRoh(int64_t(cent) * 100));
            b.netto = vb::Variant(vb::Currency::ausRoh(int64_t(cent * 100 / 119) * 100));
            // Days end at 28, so the date exists in every month.
            b.datum = D(2024, int(zufall() % 12) + 1, int(zufall() % 28) + 1);
            return b;
        };
        for (int schritt = 0; schritt < 60; ++schritt) {
            const unsigned art = zufall() % 10;
            // Six in ten steps add, two change and two delete; an empty journal can only be added
            // to.
            if (art < 6 || bestand.empty()) {
                Buchung b = zufallsbuchung(naechste++);
                ASSERT_TRUE(neu(b, false));
                bestand.push_back(b);
            } else if (art < 8) {
                const size_t i = zufall() % bestand.size();
                Buchung b = zufallsbuchung(bestand[i].lfdNr);
                ASSERT_TRUE(aendern(b, false));
                bestand[i] = b;
            } else {
                const size_t i = zufall() % bestand.size();
                ASSERT_TRUE(loeschen(bestand[i].lfdNr, false));
                bestand.erase(bestand.begin() + long(i));
            }
            // Checked after every sixth step, so several writes lie between two loads.
            if (schritt % 6 != 5) continue;
            fenster->JournalLaden();
            QApplication::processEvents();
            const auto zeilen = abfragezeilen();
            const auto ref = Referenzbestaende(QStringLiteral("1000"), fenster->Zustand().Anfangsbestand, zeilen);
            ASSERT_EQ(fenster->Zustand().Anfangsbestand, C("50"));
            ASSERT_EQ(fensterbestaende(), ref) << "Schritt " << schritt;
            long negativ = -1;
            for (size_t p = 0; p < ref.size() && negativ < 0; ++p)
                if (ref[p] < vb::Currency()) negativ = long(p);
            EXPECT_EQ(fenster->Zustand().Bestaende.ErsteNegativePosition(), negativ);
            EXPECT_EQ(fenster->Zustand().LetzterIndex, long(ref.size()) - 1);
        }
        // The next seed starts with an empty journal and a new window.
        schliessen();
        db().SqliteAusfuehren("DELETE FROM Journal");
    }
}
