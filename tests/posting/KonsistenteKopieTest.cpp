// The consistent copy of the open client file while another station books:
// the copy opens as a client, its monthly totals agree with its journal, and
// the other station's saves all go through.

#include <poll.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "PostingUmgebung.h"
#include "posting/KontenwertePruefung.h"
#include "tests/common/Kindprozess.h"

namespace {

// The number fixes the booking: odd ones carry VAT over three accounts, even ones use two. The
// month is 1 + lfd % 12, so 1000 gives 1 + 4 and lands on 3 May with 20.50.
Buchung buchung(int32_t lfd) {
    const int monat = 1 + lfd % 12;
    return lfd % 2 ? Buchung{lfd, true, V("119"), V("100"), V("19"), K("1000"), K("4930"), K("1576"), D(2024, monat, 15)}
                   : Buchung{lfd, false, V("20.50"), V("20.50"), V(nullptr), K("1000"), K("8400"), K(nullptr),
                             D(2024, monat, 3)};
}

}  // namespace

TEST_F(PostingTest, KonsistenteKopieWaehrendEineZweiteStationBucht) {
    for (int32_t i = 1; i <= 150; ++i) ASSERT_TRUE(neu(buchung(i), false));
    // Runs as a second process that opens client 1 for itself and books from 1000 on, clear of the
    // 150 numbers above.
    Kindprozess kind([this](const Kindprozess::Kanal& k) {
        if (!daten.mandantOeffnen(1)) return k.melden("nicht geöffnet");
        int gebucht = 0, abgelehnt = 0;
        for (int32_t lfd = 1000;; ++lfd) {
            pollfd p{k.lesen, POLLIN, 0};
            // Waits up to 3 ms for a word from the parent: that is both the pause between bookings
            // and the signal to stop.
            if (::poll(&p, 1, 3) > 0) break;
            if (!neu(buchung(lfd), false)) ++abgelehnt;
            else if (++gebucht == 1) k.melden("läuft");
        }
        k.melden("fertig " + std::to_string(gebucht) + " " + std::to_string(abgelehnt));
    });
    // The child reports after its first stored booking, so the copy does not start before the
    // other station is at work.
    ASSERT_EQ(kind.hoeren(), "läuft");
    const int vorher = journalZeilen();
    dao::Anweisung hoechste(db(), "SELECT max(LfdNr) FROM Journal");
    ASSERT_TRUE(hoechste.Schritt());
    const int64_t bisLfd = hoechste.Spalte(0).ganzWert();
    hoechste.Zuruecksetzen();

    // Small steps with a pause each, so that the child's commits fall into
    // the copy.
    dao::Kopieeinstellung e;
    e.seitenProSchritt = 4;
    e.nachSchritt = [](int64_t, int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    const QString ziel = daten.mandantPfad(2);
    const dao::Kopiebericht bericht = db().KonsistenteKopie(ziel, e);
    kind.sagen("ende");
    std::istringstream zeile(kind.hoeren());
    std::string wort;
    int gebucht = -1, abgelehnt = -1;
    zeile >> wort >> gebucht >> abgelehnt;
    EXPECT_EQ(kind.beenden(), 0);
    EXPECT_EQ(wort, "fertig");
    EXPECT_EQ(abgelehnt, 0);
    EXPECT_GT(gebucht, 0);
    // A restart shows that a commit did fall into the copy; without one the checks below would
    // prove little.
    EXPECT_GT(bericht.neustarts, 0);

    ASSERT_TRUE(daten.mandantSchliessen());
    ASSERT_TRUE(daten.mandantOeffnen(2));
    for (const char* konto : {"1000", "4930", "1576", "8400"}) {
        // Preset, so that an empty text can only come from the check itself.
        QString fehler = "alt";
        KontenwertePruefen(U(konto), 2024, false, fehler);
        EXPECT_EQ(fehler, "") << konto;
    }
    dao::Anweisung davor(db(), "SELECT count(*) FROM Journal WHERE LfdNr <= ?1");
    davor.Binden(1, vb::Variant(static_cast<int32_t>(bisLfd)));
    ASSERT_TRUE(davor.Schritt());
    EXPECT_EQ(davor.Spalte(0).ganzWert(), vorher);
    EXPECT_GE(journalZeilen(), vorher);
    EXPECT_TRUE(anzeige.meldungen.empty());
}
