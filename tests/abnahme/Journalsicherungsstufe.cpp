// Stage 13: the bookings of one month saved by the journal backup, deleted
// one by one in the booking mask, and brought back by the journal restore:
// dates, vouchers, texts and amounts as before, under new running numbers,
// and the month totals as before.
#include "AbnahmeUmgebung.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include "button/QXXPButton.h"
#include "entry/Buchungsmaske.h"
#include "maintenance/JournalSicherung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Format.h"
#include "framework/datsuche.h"

namespace {

// What a booking says, without its running number.
QStringList buchungenDesMonats(dao::Database& db, int jahr, int monat, long* hoechsteNr = nullptr) {
    QStringList z;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT LfdNr, Belegdatum, Belegnummer, Buchungstext, EA, Ausgangskonto, Gegenkonto, UStKonto, Brutto, "
                       "Netto, UStBetrag FROM Journal WHERE Year(Belegdatum) = %1 AND Month(Belegdatum) = %2")
            .arg(jahr)
            .arg(monat),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList w;
        // Starts at 1 to leave out LfdNr, which the restore changes. A null is written as <null>
        // so that it differs from an empty text.
        for (int i = 1; i < rs.Fields().Count(); ++i) w << (rs.Wert(i).istNull() ? QStringLiteral("<null>") : vb::CStr(rs.Wert(i)));
        z << w.join(u'|');
        // The maximum builds on the caller's value, so the variable has to be set before the call;
        // both callers that pass one start at 0.
        if (hoechsteNr) *hoechsteNr = std::max(*hoechsteNr, long(vb::CLng(rs.Wert(0))));
    }
    // The query sets no order and the running numbers change, so the sorted texts make two lists
    // comparable. Duplicates stay in: two equal bookings must come back as two.
    z.sort();
    return z;
}

}  // namespace

void Abnahme::journalsicherung() {
    befehl(QStringLiteral("miAlleschließen"));
    // Carries out pending deleteLater calls now, so closed windows are gone before the next ones
    // open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The open month with the fewest bookings, at least two.
    int monat = 0;
    {
        // The first row is the smallest group, the earlier month on a tie: with 5 bookings in
        // February and 2 each in March and April, March is taken. January is left out.
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT Month(Belegdatum) AS Mo, COUNT(*) AS n FROM Journal WHERE Year(Belegdatum) = %1 AND "
                           "Month(Belegdatum) > 1 GROUP BY Month(Belegdatum) HAVING COUNT(*) >= 2 ORDER BY COUNT(*), "
                           "Month(Belegdatum)")
                .arg(jahr),
            dao::dbOpenSnapshot);
        ASSERT_FALSE(rs.Eof());
        monat = int(vb::CLng(rs.Wert(0)));
    }
    long hoechsteNr = 0;
    const QStringList vorher = buchungenDesMonats(db(), jahr, monat, &hoechsteNr);
    ASSERT_GE(vorher.size(), 2);
    // The last day comes from the next month's first less one day, so month lengths and leap years
    // need no table: 1 February 2024 gives 1 March, then 29 February.
    const QDate von(jahr, monat, 1), bis = von.addMonths(1).addDays(-1);

    // The backup: the month searched for in the list, saved into a new file.
    {
        Meldungen m({{QStringLiteral("Die Journalsicherung ist beendet!"), ui::vbOK}});
        // Two handlers for two windows: the second fills in the search that comes up while the
        // first is still working through its buttons.
        Dialoge d({[&](QWidget* w) {
                       auto* f = qobject_cast<JournalSicherung*>(w);
                       ASSERT_TRUE(f) << w->metaObject()->className();
                       klicken(f->Command1[3]);
                       // Holds only if the search has narrowed the list to exactly this month, so
                       // it is checked before the backup is started.
                       EXPECT_EQ(f->Data1->Recordset().RecordCount(), vorher.size());
                       klicken(f->Command1[1]);
                       klicken(f->Command1[0]);
                   },
                   [&](QWidget* x) {
                       auto* s = qobject_cast<datsuche*>(x);
                       ASSERT_TRUE(s) << x->metaObject()->className();
                       QTabBar* reiter = s->VSIndexTab1->tabBar();
                       QTest::mouseClick(reiter, Qt::LeftButton, Qt::NoModifier, reiter->tabRect(2).center());
                       ui::DoEvents();
                       // Date literals between # signs are read month first, so 1 March 2024 is
                       // typed as #03/01/2024#, unlike the day-first dates in the restore window.
                       ASSERT_NO_FATAL_FAILURE(tippen(s->Text2, QStringLiteral("Belegdatum >= #%1# AND Belegdatum <= #%2#")
                                                                     .arg(von.toString(QStringLiteral("MM/dd/yyyy")),
                                                                          bis.toString(QStringLiteral("MM/dd/yyyy")))));
                       klicken(s->commask[1]);
                   }});
        befehl(QStringLiteral("OptionenJournalsicherung"));
    }

    // Each booking of the month deleted in the mask, as a user corrects a mistake.
    Buchungsmaske* b = buchungsmaske();
    ASSERT_TRUE(b);
    maskeOhneEingabe(b);
    for (int n = 0; n < vorher.size(); ++n) {
        // Looked up afresh on each pass, since the previous booking is gone by then: with 12, 15
        // and 19 in the month, they are deleted in that order.
        const long nr = vb::CLng(vb::Variant(wert(QStringLiteral("SELECT Min(LfdNr) FROM Journal WHERE Year(Belegdatum) = %1 "
                                                                  "AND Month(Belegdatum) = %2")
                                                       .arg(jahr)
                                                       .arg(monat))));
        // The grid is moved to the row with this number first, because the deletion acts on the
        // current booking.
        ASSERT_NO_FATAL_FAILURE(zeileSuchen(b->TDBGrid1, [&] {
            return vb::CLng(b->Data1->Recordset().Wert(QStringLiteral("LfdNr"))) == nr;
        }));
        Meldungen m({{QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"), ui::vbYes}});
        maskenWerkzeug(QStringLiteral("Korrektur"));
    }
    // Without an empty month here, the comparison after the restore could pass on bookings that
    // were never deleted.
    EXPECT_TRUE(buchungenDesMonats(db(), jahr, monat).isEmpty());
    schliessen(b);

    // The restore of the month from that file.
    {
        // The confirmation has to be answered with yes for the restore to go ahead; the second
        // message marks its end.
        Meldungen m({{QStringLiteral("Achtung! Bei dieser Rücksicherung werden bestehende Daten"), ui::vbYes},
                     {QStringLiteral("Die Journalrücksicherung ist beendet!"), ui::vbOK}});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<JournalSicherung*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            ASSERT_NO_FATAL_FAILURE(tippen(f->VonBisDatum[0]->zeile(), von.toString(QStringLiteral("dd.MM.yyyy"))));
            taste(Qt::Key_Tab);
            ASSERT_NO_FATAL_FAILURE(tippen(f->VonBisDatum[1]->zeile(), bis.toString(QStringLiteral("dd.MM.yyyy"))));
            taste(Qt::Key_Tab);
            klicken(f->Command1[1]);
            klicken(f->Command1[0]);
        }});
        befehl(QStringLiteral("OptionenJournalrücksicherung"));
    }
    long neuHoechste = 0;
    // Equal lists mean that nothing was lost, doubled or altered in the compared columns.
    EXPECT_EQ(buchungenDesMonats(db(), jahr, monat, &neuHoechste), vorher);
    // Both values are the highest number within this month, not in the whole journal. If the month
    // ended at 40 before, its highest number must now be 41 or more.
    EXPECT_GT(neuHoechste, hoechsteNr) << "restored under new running numbers";
}
