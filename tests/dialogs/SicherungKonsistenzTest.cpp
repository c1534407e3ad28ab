// A backup of a client another station keeps posting into: every save of
// that station succeeds, and the archived client, restored into a fresh
// folder, is sound, its totals agree with its bookings, and every booking
// committed before the backup began is in it.

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <poll.h>

#include <set>

#include "DialogUmgebung.h"
#include "Sicherungstesthilfen.h"
#include "button/QXXPButton.h"
#include "common/Dateihilfen.h"
#include "common/Kindprozess.h"
#include "common/Testmandant.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Buchen.h"
#include "posting/KontenwertePruefung.h"

namespace {

using namespace sicherungstest;

vb::Variant betrag(const char* text) {
    vb::Currency c;
    // A text that does not parse is recorded with EXPECT because ASSERT needs a void function; c
    // is returned either way.
    EXPECT_TRUE(vb::Currency::ausText(QString::fromLatin1(text), c));
    return vb::Variant(c);
}

// daten and prog are joined to the file names without a separator, so both must end in a slash.
// The target folder does not travel in these values; fenster sets it on the window.
corvexa::SicherungOptionenWerte werte(bool sichern, const QString& daten, const QString& prog, const QString& ziel) {
    corvexa::SicherungOptionenWerte w;
    w.Sichern = sichern;
    w.HauptDatei = daten + QStringLiteral("TLDN001.MDB");
    w.SicherungsMaske = daten + QStringLiteral("TLDN*.MDB");
    w.ZipDateiname = QStringLiteral("TaldrinSicherung");
    w.AktuellesDatenlaufwerk = daten;
    w.ReportVerzeichnis = prog;
    w.IniDatei = prog + QStringLiteral("Taldrin.INI");
    w.IniAnwendung = QStringLiteral("Taldrin");
    w.IniAbschnitt = QStringLiteral("AlleMandanten");
    w.MDIHeight = 12000;
    w.MDIWidth = 19200;
    (void)ziel;
    return w;
}

// The steps are registered before ZeigenModal, since they have to run while the window is open.
// The target is set first, so f already finds it in place.
void fenster(const corvexa::SicherungOptionenWerte& w, const QString& ziel,
             const std::function<void(corvexa::ZipSicherungNeu*)>& f) {
    corvexa::ZipSicherungNeu fenster;
    fenster.SicherungOptionen(w);
    dialogtest::wennOffen<corvexa::ZipSicherungNeu>([&](corvexa::ZipSicherungNeu* d) {
        QCoreApplication::processEvents();
        d->setLaufwerk(ziel);
        f(d);
        // f may have closed the window itself; button 0 is pressed only if it is still showing.
        if (d->isVisible()) d->commask[0]->setValue(true);
    });
    fenster.ZeigenModal();
}

TEST(SicherungKonsistenz, BuchendeStationWaehrendDerSicherung) {
    Testmandant t;
    ASSERT_TRUE(t.einrichten());
    // These are the three accounts that each booking of the station names below.
    for (const char* k : {"1000", "1576", "8400"})
        t.sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) "
                             "VALUES ('%1', 'Konto %1', 'S')")
                  .arg(QString::fromLatin1(k)));
    const QString daten = t.daten->pfad();
    const QString prog = t.programmordner.path() + u'/';
    QTemporaryDir zielordner;
    const QString ziel = zielordner.path() + u'/';
    schreiben(prog + QStringLiteral("Taldrin.INI"), "[AlleMandanten]\r\n");
    // No connection of this process may cross the fork.
    ASSERT_TRUE(t.daten->mandantSchliessen());

    Testdatenverzeichnis* verzeichnis = t.daten.get();
    // The child sends the number of each saved booking and ends with "fertig", the saved count and
    // the rejected count. If the client cannot be opened, it sends a text without a number, on
    // which std::stoi in the parent throws.
    Kindprozess kind([verzeichnis](const Kindprozess::Kanal& k) {
        if (!verzeichnis->mandantOeffnen(1)) return k.melden("nicht geöffnet");
        int gebucht = 0, abgelehnt = 0;
        for (int32_t lfd = 1;; ++lfd) {
            pollfd p{k.lesen, POLLIN, 0};
            // The wait of at most 1 ms both paces the bookings and looks for the stop signal.
            // Whatever arrives ends the loop, its content is not read, and a hang-up counts too.
            if (::poll(&p, 1, 1) > 0) break;
            dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset("Journal", dao::dbOpenTable);
            rs.AddNew();
            rs.SetzeWert("LfdNr", vb::Variant(lfd));
            // The month stays within 1 to 12: booking 1 falls in February, 11 in December, 12 in
            // January, all in 2024.
            rs.SetzeWert("Belegdatum", vb::Variant::Datum(vb::DateSerial(2024, 1 + lfd % 12, 5)));
            rs.SetzeWert("Brutto", betrag("11.90"));
            rs.SetzeWert("Netto", betrag("10"));
            rs.SetzeWert("UStBetrag", betrag("1.90"));
            rs.SetzeWert("EA", vb::Variant(lfd % 2 == 0));
            rs.SetzeWert("Ausgangskonto", vb::Variant(QStringLiteral("1000")));
            rs.SetzeWert("Gegenkonto", vb::Variant(QStringLiteral("8400")));
            rs.SetzeWert("UStKonto", vb::Variant(QStringLiteral("1576")));
            BuchungsWerteFeld w;
            BuchungswerteLeeren(w);
            BuchungswerteMerken(2, w, rs);
            if (!BuchungSpeichernUndVerbuchen(rs, w, false)) {
                ++abgelehnt;
                rs.CancelUpdate();
            } else {
                ++gebucht;
                // Sent only after the save has succeeded, so a number the parent has read stands
                // for a finished booking. A rejected number is never sent, though lfd still moves
                // on.
                k.melden(std::to_string(lfd));
            }
        }
        k.melden("fertig " + std::to_string(gebucht) + " " + std::to_string(abgelehnt));
    });
    // Bookings committed before the backup begins.
    int vorher = 0;
    // Blocks until 30 saves are reported; with no rejection vorher is 30. The station may already
    // be further on, so vorher is a lower bound.
    for (int i = 0; i < 30; ++i) vorher = std::stoi(kind.hoeren());
    int waehrend = 0;
    corvexa::SicherungsNaht().vorPacken = [&](const QString&) {
        // the images are made; the station goes on committing before they are
        // packed
        for (int i = 0; i < 20; ++i) waehrend = std::stoi(kind.hoeren());
    };
    ui::AntwortSkript skript;
    fenster(werte(true, daten, prog, ziel), ziel, [&](corvexa::ZipSicherungNeu* w) {
        w->Sicherungssatz[1]->click();
        w->NurGeänderteDateien->click();
        // A failing ASSERT leaves only this lambda; fenster still closes the window afterwards.
        ASSERT_EQ(w->Dateien.GewaehlteDateien, 1);
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->Fehleranzahl(), 0);
    });
    // The hook holds references to kind and waehrend, so it is cleared before they go out of
    // scope, and the restore below runs without it.
    corvexa::SicherungsNaht() = {};
    EXPECT_TRUE(skript.meldungen().empty());
    kind.sagen("halt");
    std::string ende;
    // Skips the booking numbers still queued in the pipe until the closing line. An empty answer
    // also ends the loop, so a child that died early does not keep it spinning.
    while ((ende = kind.hoeren()).rfind("fertig", 0) != 0 && !ende.empty()) {
    }
    EXPECT_GT(waehrend, vorher);
    // every save of the other station succeeded
    EXPECT_TRUE(ende.size() > 7 && ende.substr(ende.rfind(' ')) == " 0") << ende;
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    ASSERT_TRUE(unzipTest(archiv));

    // restored into a fresh folder
    {
        Testdatenverzeichnis frisch;
        // The restore is expected to ask twice, the backup not at all; the message count of 2
        // further down relies on both.
        skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
        fenster(werte(false, frisch.pfad(), prog, ziel), ziel, sicherungstest::ersterSatzZuruecksichern);
        ASSERT_EQ(skript.meldungen().size(), 2u);
        EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde ordnungsgemäß")));
        ASSERT_TRUE(frisch.mandantOeffnen(1));
        // AktiverMandant now means the restored client, which the account check below relies on as
        // well, as it is given no database.
        dao::Database& db = AktiverMandant().MandantDatenbank;
        {
            // through the engine: the client's schema uses its collations
            dao::Anweisung pruefung(db, "PRAGMA integrity_check");
            ASSERT_TRUE(pruefung.Schritt());
            EXPECT_EQ(vb::CStr(pruefung.Spalte(0)), QStringLiteral("ok"));
        }
        std::set<int> nummern;
        {
            dao::Anweisung a(db, "SELECT LfdNr FROM Journal");
            while (a.Schritt()) nummern.insert(int(vb::CLng(a.Spalte(0))));
        }
        // Only numbers up to vorher are required. Later bookings ran alongside the backup and may
        // or may not be in the archive.
        for (int i = 1; i <= vorher; ++i) EXPECT_TRUE(nummern.count(i)) << i;
        int konten = 0;
        dao::Anweisung a(db, "SELECT DISTINCT KontoNr, Buchungsjahr FROM Kontenwerte");
        while (a.Schritt()) {
            // Starts non-empty, so a check that returns without setting a result counts as a
            // failure.
            QString fehler = QStringLiteral("nicht geprüft");
            KontenwertePruefen(vb::CStr(a.Spalte(0)), int16_t(vb::CLng(a.Spalte(1))), false, fehler);
            EXPECT_EQ(fehler, QString()) << vb::CStr(a.Spalte(0)).toStdString();
            ++konten;
        }
        // Counts pairs of account and year; the three accounts in one year give 3. Without this
        // bound an empty table would pass, as the loop would check nothing.
        EXPECT_GE(konten, 3);
        // Closed before the block ends and frisch is destroyed.
        frisch.mandantSchliessen();
    }
    t.abbauen();
}

}  // namespace
