// The classic backup window: its set choices and lists, and real backups
// and restores into and from archives the tests write, shared with the
// newer window.

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include "DialogUmgebung.h"
#include "Sicherungsoptionen.h"
#include "Sicherungstesthilfen.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/Dateihilfen.h"
#include "common/Kindprozess.h"
#include "common/Zweitstation.h"
#include "dialogs/Module1.h"
#include "dialogs/Sicherungslauf.h"
#include "dialogs/ZipSicherung.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/dao/Dao.h"
#include "platform/report/Exportziel.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/zip/ZipSteuerung.h"

using corvexa::ZipSicherung;

namespace {

using namespace sicherungstest;

// Walks the rows from the top, so the result follows the order on screen and can be compared
// directly with a literal list.
QStringList gewaehlt(const QListWidget* l) {
    QStringList n;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected()) n << l->item(i)->text();
    return n;
}

// Takes each row whether it is selected or not; a test that compares this list therefore also
// checks the order of the rows.
QStringList namen(const QListWidget* l) {
    QStringList n;
    for (int i = 0; i < l->count(); ++i) n << l->item(i)->text();
    return n;
}

// Each test gets its own temporary folder tree, INI file and mask. A test changes these members or
// the files first and then calls oeffnen(), which hands them to the window through werte(); a
// change to maske or nummern after that no longer reaches the open window.
class KlassischesFenster : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApp(); }
    // Also called by hand from Fensterfaelle, once for each of its cases. It must therefore stay
    // repeatable: it writes the INI file and the sample files anew but does not empty the folders,
    // so archives in ziel outlive a repeated call.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The folder paths keep their trailing slash, because file names are appended to them by
        // plain concatenation everywhere below.
        daten = dir.filePath(QStringLiteral("daten/"));
        prog = dir.filePath(QStringLiteral("prog/"));
        prog2 = dir.filePath(QStringLiteral("vorlagen/"));
        ziel = dir.filePath(QStringLiteral("ziel/"));
        for (const QString& o : {daten, prog, prog2, ziel}) QDir().mkpath(o);
        ini = prog + QStringLiteral("Taldrin.INI");
        // The sizes matter: 1000 and 500 bytes are the figures behind the totals 1.000, 1500 and
        // 500 that the window tests expect.
        schreiben(daten + QStringLiteral("TLDN001.MDB"), QByteArray(1000, 'a'));
        schreiben(daten + QStringLiteral("TLDN002.MDB"), QByteArray(500, 'b'));
        schreiben(prog + QStringLiteral("Rechnung.LST"), "liste");
        schreiben(prog + QStringLiteral("Leiste.cb2"), "leiste");
        schreiben(ini, "[AlleMandanten]\r\n");
        iniSetzen("SicherungsLaufwerk", ziel);
        // Three patterns separated by semicolons, each with its own folder. The first one yields
        // the client databases, the other two make up the additional set.
        maske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog + QStringLiteral("*.cb2");
    }
    // The seams are shared by the whole process, and tests store lambdas in them that refer to
    // their own locals. Left in place, such a lambda would be called in a later test after those
    // locals are gone.
    void TearDown() override {
        corvexa::SicherungsNaht() = {};
        corvexa::Ruecksicherungsnaht() = {};
    }

    // The key is read as UTF-8 because some keys, such as RückSichernOptionen, contain an umlaut.
    void iniSetzen(const char* schluessel, const QString& wert) {
        corvexa::IniDateiSchreiben(QStringLiteral("AlleMandanten"), QString::fromUtf8(schluessel), vb::Variant(wert), ini);
    }
    // The default text <fehlt> tells a key that is missing apart from one that is present but
    // empty.
    QString iniLesen(const char* schluessel) {
        return corvexa::IniDateiLesen(QStringLiteral("AlleMandanten"), QString::fromUtf8(schluessel),
                                      QStringLiteral("<fehlt>"), ini);
    }

    // Built from the members at the moment of the call, so mask, INI file and nummern have to be
    // set up before oeffnen().
    corvexa::SicherungOptionenWerte werte(bool sichern) {
        corvexa::SicherungOptionenWerte w =
            sicherungstest::optionen(sichern, daten + QStringLiteral("TLDN001.MDB"), maske, daten, prog, ini);
        // BilderBeiderArten relies on these two values: at 15 units to the pixel, 19200 x 12000 is
        // a main window of 1280 x 800, and 80 % of that gives the 1024 x 640 it checks.
        w.MDIHeight = 12000;
        w.MDIWidth = 19200;
        w.HilfeContextId = sichern ? 450 : 460;
        w.MandantNrAnzeigen = nummern;
        return w;
    }

    // Opens the window modally, runs f inside it and closes it again. std::type_identity_t keeps
    // the second parameter out of template deduction, so a plain lambda converts to std::function,
    // and the window type is either the default or the one named in the call.
    template <class Fenster = ZipSicherung>
    void oeffnen(bool sichern, const std::type_identity_t<std::function<void(Fenster*)>>& f) {
        Fenster fenster;
        fenster.SicherungOptionen(werte(sichern));
        // Without this flag a callback that never ran would go unnoticed, and the test would pass
        // with none of its checks made.
        bool gelaufen = false;
        // Has to be registered before ZeigenModal(), which returns only once the window is closed;
        // the whole test body runs from within that call.
        dialogtest::wennOffen<Fenster>([&](Fenster* w) {
            QCoreApplication::processEvents();
            w->ErsteAktivierung();
            f(w);
            gelaufen = true;
            // Presses the first button to end the modal loop if f has left the window open. This
            // also holds after a failed ASSERT in f, which returns from f alone and not from this
            // lambda.
            if (w->isVisible()) w->commask[0]->setValue(true);
        });
        fenster.ZeigenModal();
        EXPECT_TRUE(gelaufen);
    }

    // TLDN001.MDB as a real database with one account.
    QString datenbankAnlegen() { return sicherungstest::mandantMitKonto(daten + QStringLiteral("TLDN001.MDB")); }

    QTemporaryDir dir;
    QString daten, prog, prog2, ziel, ini, maske;
    // Passed on as MandantNrAnzeigen. SetUp() does not reset it, so a loop over several cases has
    // to do so itself.
    bool nummern = true;
};

// --- the window -------------------------------------------------------------------

TEST_F(KlassischesFenster, VorgabenListenUndEinstellungen) {
    oeffnen(true, [&](ZipSicherung* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Daten-Sicherung"));
        EXPECT_TRUE(w->TabOne1->TabEnabled(0));
        EXPECT_FALSE(w->TabOne1->TabEnabled(1));
        EXPECT_EQ(w->TabOne1->Tab(), 0);
        EXPECT_FALSE(w->DiskAufteilung->isVisibleTo(w));
        // the client set: the main file first among the databases, the current client chosen
        EXPECT_EQ(namen(w->List1), (QStringList{"TLDN001.MDB", "TLDN002.MDB"}));
        EXPECT_EQ(gewaehlt(w->List1), QStringList{"TLDN001.MDB"});
        // Only the chosen TLDN001.MDB counts, with its 1000 bytes; the caption groups the digits
        // with a point.
        EXPECT_EQ(w->ByteAnzahl->Caption(), QStringLiteral("Zu sichernde Bytes: 1.000"));
        EXPECT_EQ(w->AusgewaehlteBytes(), 1000);
        EXPECT_TRUE(w->commask[1]->isEnabled());
        // the additional set, sorted without regard to case
        w->Option1[1]->click();
        EXPECT_EQ(namen(w->List1), (QStringList{"Leiste.cb2", "Rechnung.LST"}));
        // In the additional set both files start out chosen, while the client set begins with the
        // current client only.
        EXPECT_EQ(gewaehlt(w->List1).size(), 2);
        // Choice and number of a client act on the client set alone, so they are disabled while
        // the additional set is shown.
        EXPECT_FALSE(w->MandantAuswahl[2]->isEnabled());
        EXPECT_FALSE(w->MandantenNr[0]->isEnabled());
        // The row text is the bare file name; the folder travels along as item data, which is what
        // keeps rows with the same name from different folders apart.
        EXPECT_EQ(w->List1->item(1)->data(corvexa::RolleOrdner).toString(), prog);
        // The hint line follows the keyboard focus, so moving the focus is enough to change its
        // text.
        w->List1->setFocus();
        EXPECT_EQ(w->C1Hilfe->Caption(), QStringLiteral("Diese Dateien können gesichert werden"));
        w->commask[1]->setFocus();
        EXPECT_EQ(w->C1Hilfe->Caption(), QStringLiteral("Sichern durchführen"));
        EXPECT_EQ(w->commask[1]->MousePointer(), 99);
    });
    // Read after oeffnen() has returned, when the window is closed. SetUp() writes neither of the
    // first two keys, so their values can only come from the window.
    EXPECT_EQ(iniLesen("SichernOptionen"), QStringLiteral("0"));
    EXPECT_EQ(iniLesen("RückSichernOptionen"), QStringLiteral("1"));
    EXPECT_EQ(iniLesen("SicherungsLaufwerk"), ziel);
}

// The window's edge cases, each with its own set-up.
TEST_F(KlassischesFenster, Fensterfaelle) {
    const QString leer = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    // One case: vorher prepares files, INI entries or members before the window is built, pruefen
    // runs inside the open window. An empty vorher means that the state from SetUp() is enough.
    struct Fall {
        const char* name;
        bool sichern;
        std::function<void()> vorher;
        std::function<void(ZipSicherung*)> pruefen;
    };
    const std::vector<Fall> faelle = {
        {"ohne Mandantennummern", true, [&] { nummern = false; },
         [&](ZipSicherung* w) {
             // Without client numbers the captions speak of databases, the number field is hidden,
             // and the archive is named after Haupt instead of Mandanten.
             EXPECT_EQ(w->Option1[0]->text(), QStringLiteral("Haupt-Daten"));
             EXPECT_EQ(w->MandantAuswahl[2]->text(), QStringLiteral("Aktuelle Datenbank"));
             EXPECT_EQ(w->MandantAuswahl[3]->text(), QStringLiteral("Alle Datenbanken"));
             EXPECT_FALSE(w->MandantenNr[0]->isVisibleTo(w));
             EXPECT_EQ(gewaehlt(w->List1), QStringList{"TLDN001.MDB"}) << namen(w->List1).join(u' ').toStdString();
             EXPECT_EQ(w->Archivpfad(0), ziel + QStringLiteral("TaldrinSicherungHaupt.ZIP"));
         }},
        {"Laufwerk als ZIP-Pfad", true, [&] { iniSetzen("SicherungsLaufwerk", ziel + QStringLiteral("Alt.ZIP")); },
         [&](ZipSicherung* w) { EXPECT_EQ(w->Laufwerk(), ziel); }},
        {"Laufwerksbuchstabe", true, [&] { iniSetzen("SicherungsLaufwerk", QStringLiteral("D:\\")); },
         [&](ZipSicherung* w) {
             // A bare drive entry is not taken over as the target here; the documents folder takes
             // its place, and the caption has to show the same path that Laufwerk() returns.
             EXPECT_EQ(w->Laufwerk(), corvexa::PfadMitBackslash(report::Dokumentenordner()));
             EXPECT_EQ(w->Sicherungslaufwerk->Caption(), w->Laufwerk());
         }},
        {"Nummer bei allen Mandanten", true, {},
         [&](ZipSicherung* w) {
             // All clients together give 1000 + 500 = 1500 bytes.
             w->MandantAuswahl[3]->click();
             EXPECT_EQ(gewaehlt(w->List1).size(), 2);
             EXPECT_EQ(w->AusgewaehlteBytes(), 1500);
             // A number typed in narrows the choice to the matching client: 2 leaves TLDN002.MDB
             // with its 500 bytes.
             w->MandantenNr[0]->setValue(vb::Variant(2.0));
             EXPECT_EQ(gewaehlt(w->List1), QStringList{"TLDN002.MDB"});
             EXPECT_EQ(w->ByteAnzahl->Caption(), QStringLiteral("Zu sichernde Bytes: 500"));
             // No client has the number 9, so nothing remains chosen and the backup cannot be
             // started.
             w->MandantenNr[0]->setValue(vb::Variant(9.0));
             EXPECT_TRUE(gewaehlt(w->List1).isEmpty());
             EXPECT_FALSE(w->commask[1]->isEnabled());
         }},
        {"Hauptdatei fehlt", true, [&] { QFile::remove(daten + QStringLiteral("TLDN001.MDB")); },
         [&](ZipSicherung* w) {
             ASSERT_EQ(namen(w->List1), (QStringList{"TLDN001.MDB", "TLDN002.MDB"}));
             // The main file keeps its row and stays chosen although it was deleted, but it counts
             // 0 bytes. With nothing to save, the start button stays disabled.
             EXPECT_EQ(w->List1->item(0)->data(corvexa::RolleGroesse).toLongLong(), 0);
             EXPECT_EQ(gewaehlt(w->List1), QStringList{"TLDN001.MDB"});
             EXPECT_FALSE(w->commask[1]->isEnabled());
         }},
        {"neuer Ordner beim Rücksichern", false,
         [&] { packen(ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP"), daten, {"TLDN001.MDB"}); },
         [&](ZipSicherung* w) {
             EXPECT_FALSE(w->TabOne1->TabEnabled(0));
             EXPECT_EQ(w->TabOne1->Tab(), 1);
             EXPECT_EQ(w->commask[1]->Caption(), QStringLiteral("Rücksichern"));
             // Choosing a set reads its archive; the list and the choice then come from the
             // entries in it, not from the files in the data folder.
             w->Sicherungssatz[1]->click();
             EXPECT_EQ(namen(w->List2), QStringList{"TLDN001.MDB"});
             EXPECT_EQ(gewaehlt(w->List2), QStringList{"TLDN001.MDB"});
             EXPECT_TRUE(w->SicherungsInfo->Caption().startsWith(
                 QStringLiteral("Sicherungssatz: Mandanten-Daten vom: ")));
             EXPECT_TRUE(w->commask[2]->isEnabled());
             // Stands in for the folder dialog: the chosen folder goes into g, and true means that
             // the choice was confirmed.
             corvexa::SicherungsNaht().ordnerWahl = [&](const QString&, QString& g) {
                 g = prog;
                 return true;
             };
             // A new folder makes the set read so far invalid. The window has to drop the list, go
             // back to the neutral choice and disable restore and test, or they would act on
             // entries of the old folder.
             w->commask[4]->setValue(true);
             EXPECT_EQ(w->Laufwerk(), prog);
             EXPECT_TRUE(w->Sicherungssatz[0]->isChecked());
             EXPECT_EQ(w->List2->count(), 0);
             EXPECT_FALSE(w->commask[1]->isEnabled());
             EXPECT_FALSE(w->commask[2]->isEnabled());
             EXPECT_EQ(w->SicherungsInfo->Caption(),
                       QStringLiteral("Bitte 'Mandanten-Daten' oder 'Zusatz-Daten' auswählen, um die Rücksicherung "
                                      "vorzubereiten."));
         }},
        {"Archiv ohne Einträge", false,
         [&] { schreiben(leer, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')); },
         [&](ZipSicherung* w) {
             // The archive consists of 4 signature bytes and 18 zero bytes, 22 in all: the end
             // record of a ZIP file and nothing before it. It is well formed but has no entries,
             // and the window reports it as not read.
             w->Sicherungssatz[2]->click();
             EXPECT_EQ(w->List2->count(), 0);
             EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Zip-Archiv wurde nicht erfolgreich eingelesen"));
             // Buttons 1 to 3 need a set that has been read; closing and choosing another folder
             // must remain possible.
             for (int i = 1; i <= 3; ++i) EXPECT_FALSE(w->commask[size_t(i)]->isEnabled()) << i;
             EXPECT_TRUE(w->commask[0]->isEnabled());
             EXPECT_TRUE(w->commask[4]->isEnabled());
         }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The framework calls SetUp() once for the whole test, but the cases delete files and
        // change INI entries. Calling it again, together with the two resets below, gives each
        // case the starting state it expects.
        SetUp();
        nummern = true;
        corvexa::SicherungsNaht() = {};
        if (f.vorher) f.vorher();
        // No answers are prepared, because none of these cases may raise a message. The text
        // appended to the check below is evaluated only on failure, so front() is not called on an
        // empty list.
        ui::AntwortSkript skript;
        oeffnen(f.sichern, f.pruefen);
        EXPECT_TRUE(skript.meldungen().empty()) << skript.meldungen().front().prompt.toStdString();
    }
}

// --- runs ---------------------------------------------------------------------------

TEST_F(KlassischesFenster, SicherungUndRuecksicherungMitSpeicherorten) {
    // The two patterns of the additional set now point to different folders: *.LST to prog and
    // *.INI to prog2.
    maske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog2 + QStringLiteral("*.INI");
    iniSetzen("ZusatzDateienMitSpeicherort", QStringLiteral("True"));
    // With 3000 bytes here and 2000 in Rechnung.LST, the first file makes up 40 % of the 5000
    // bytes, which leaves clear room below the limit of 70 checked for the first progress value.
    schreiben(prog2 + QStringLiteral("Vorlage.INI"), QByteArray(3000, 'v'));
    schreiben(prog + QStringLiteral("Rechnung.LST"), QByteArray(2000, 'r'));
    // not listed: only the mask's own folder counts
    schreiben(prog2 + QStringLiteral("Fremd.LST"), "fremd");
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    std::vector<int> fortschritt;
    oeffnen(true, [&](ZipSicherung* w) {
        EXPECT_EQ(w->Option1[1]->text(), QStringLiteral("Zusatz-Daten (mit Speicherorten)"));
        w->Option1[1]->click();
        ASSERT_EQ(namen(w->List1), (QStringList{"Rechnung.LST", "Vorlage.INI"}));
        // The window's own handler is copied and called first, because it moves the progress bar;
        // the percentage read afterwards is then the one just set. Replacing the handler without
        // that call would record a bar that stands still.
        const auto statistik = w->SaxZIP1.Statistics;
        w->SaxZIP1.Statistics = [&, statistik, w](double a, double b, int64_t c, int64_t d) {
            statistik(a, b, c, d);
            fortschritt.push_back(w->StatusAnzeige->FloodPercent());
        };
        // Setting the value works like a click, and the run is over when the call returns, so the
        // end state can be checked on the next line.
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Sicherung beendet"));
        EXPECT_EQ(w->commask[0]->Caption(), QStringLiteral("Schließen"));
        EXPECT_TRUE(w->TabOne1->isEnabled());
    });
    // The entries carry bare names even with locations switched on; no folder appears in the
    // archive listing.
    EXPECT_EQ(eintraege(archiv), (QStringList{"Rechnung.LST", "Vorlage.INI"}));
    EXPECT_TRUE(unzipTest(archiv));
    // once from 0 to 100 over both files
    ASSERT_FALSE(fortschritt.empty());
    // A bar that started again for the second file would break this ascending order.
    EXPECT_TRUE(std::is_sorted(fortschritt.begin(), fortschritt.end()));
    EXPECT_EQ(fortschritt.back(), 100);
    EXPECT_LE(fortschritt.front(), 70);

    // restored each into its own folder, with the safety copy of the current one
    schreiben(prog + QStringLiteral("Rechnung.LST"), "aktuell");
    QFile::remove(prog2 + QStringLiteral("Vorlage.INI"));  // not there yet: no copy, restored
    // an earlier restore of the day kept its copy
    QDir().mkpath(daten + QStringLiteral("Backup"));
    schreiben(daten + QStringLiteral("Backup/Rechnung_20261228.LST"), "alte Sicherheitskopie");
    // The clock is pinned so that the name of the safety copy can be foretold. The name with the
    // day alone is already taken, so the time is added: 10:15:30 becomes _101530.
    vb::UhrSetzen([] { return QDateTime(QDate(2026, 12, 28), QTime(10, 15, 30)); });
    // The clock is shared by the whole process. The destructor puts it back even when an ASSERT
    // below leaves the test early.
    struct UhrZurueck {
        ~UhrZurueck() { vb::UhrSetzen({}); }
    } uhrZurueck;
    // The script has to exist before the window opens; its single OK answers the warning that
    // comes before a restore.
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK);
    oeffnen(false, [&](ZipSicherung* w) {
        w->Sicherungssatz[2]->click();
        ASSERT_EQ(gewaehlt(w->List2), (QStringList{"Rechnung.LST", "Vorlage.INI"}));
        EXPECT_EQ(w->BackupKopie->Value(), 1);
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Rücksicherung beendet"));
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Bei einer Rücksicherung werden")));
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Rück-Sicherung"));
    EXPECT_EQ(lesen(prog + QStringLiteral("Rechnung.LST")), QByteArray(2000, 'r'));
    EXPECT_EQ(lesen(prog2 + QStringLiteral("Vorlage.INI")), QByteArray(3000, 'v'));
    EXPECT_EQ(lesen(daten + QStringLiteral("Backup/Rechnung_20261228.LST")), QByteArray("alte Sicherheitskopie"));
    EXPECT_EQ(lesen(daten + QStringLiteral("Backup/Rechnung_20261228_101530.LST")), QByteArray("aktuell"));
    // Exactly two files, hidden ones included: no copy was made for the missing Vorlage.INI, and
    // no temporary file was left behind.
    EXPECT_EQ(QDir(daten + QStringLiteral("Backup")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The file went to the folder it was saved from, not to the program folder where Rechnung.LST
    // belongs.
    EXPECT_FALSE(QFileInfo::exists(prog + QStringLiteral("Vorlage.INI")));
}

TEST_F(KlassischesFenster, AbbruchLaesstDasArchivWieEsWar) {
    maske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog2 + QStringLiteral("*.INI");
    iniSetzen("ZusatzDateienMitSpeicherort", QStringLiteral("True"));
    // Together with Rechnung.LST six files are chosen, so a stop at the second one leaves plenty
    // of work that must not be done.
    for (int i = 0; i < 5; ++i) schreiben(prog2 + QStringLiteral("V%1.INI").arg(i), QByteArray(200000, char('a' + i)));
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    // An earlier archive has to exist, because the test is about keeping it byte for byte.
    packen(archiv, prog, {"Rechnung.LST"});
    const QByteArray vorher = lesen(archiv);
    oeffnen(true, [&](ZipSicherung* w) {
        w->Option1[1]->click();
        // "Abbruch" while the second file is packed
        const auto begonnen = w->SaxZIP1.FileStartedCompressing;
        int n = 0;
        // The window's handler runs first here too. The count n must still be 2 after the run,
        // which shows that no third file was started after the cancel.
        w->SaxZIP1.FileStartedCompressing = [&, begonnen, w](const QString& datei, int64_t g) {
            begonnen(datei, g);
            if (++n == 2) {
                // The same button closes the window when nothing is running. During a run it only
                // cancels, so the window is still visible afterwards.
                EXPECT_EQ(w->commask[0]->Caption(), QStringLiteral("Abbruch"));
                w->commask[0]->setValue(true);
            }
        };
        w->commask[1]->setValue(true);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Sicherung abgebrochen"));
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_EQ(lesen(archiv), vorher);
    EXPECT_TRUE(unzipTest(archiv));
    // Hidden files are listed as well, so a half-written archive left beside the old one would be
    // found.
    for (const QString& n : QDir(ziel).entryList(QDir::Files | QDir::Hidden)) EXPECT_EQ(n, QFileInfo(archiv).fileName());
}

TEST_F(KlassischesFenster, GleicherNameAusZweiOrdnernWirdAbgelehnt) {
    // Both folders supply a Rechnung.LST. As entries carry bare names, the two could not be told
    // apart in the archive, so the run is refused before anything is written.
    maske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog2 + QStringLiteral("*.LST");
    // The numeric form of true has to switch the locations on just as the text True does in the
    // test above.
    iniSetzen("ZusatzDateienMitSpeicherort", QStringLiteral("-1"));
    schreiben(prog2 + QStringLiteral("Rechnung.LST"), "zweite");
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK);
    oeffnen(true, [&](ZipSicherung* w) {
        w->Option1[1]->click();
        EXPECT_EQ(namen(w->List1), (QStringList{"Rechnung.LST", "Rechnung.LST"}));
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Sicherung abgebrochen"));
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt,
              QStringLiteral("Die Auswahl enthält gleichnamige Dateien aus verschiedenen Speicherorten:\r") + prog +
                  QStringLiteral("Rechnung.LST\r") + prog2 +
                  QStringLiteral("Rechnung.LST\r\rBitte wählen Sie eine der Dateien ab."));
    EXPECT_FALSE(QFileInfo::exists(ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP")));
}

TEST_F(KlassischesFenster, FehlertexteTestUndReparatur) {
    // an error answered No: the run goes on and its end names the error
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbNo);
    oeffnen(true, [&](ZipSicherung* w) {
        w->MandantAuswahl[3]->click();
        // The seam returns an error number in place of opening the file; 0 lets the file be read
        // normally. Only TLDN002.MDB fails, so the other file shows whether the run really goes
        // on.
        w->SaxZIP1.Naht.quelleOeffnen = [](const QString& datei) {
            return datei.endsWith(QLatin1String("TLDN002.MDB")) ? EACCES : 0;
        };
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->StatusAnzeige->Caption(),
                  QStringLiteral("Sicherung beendet mit Fehler: Eine Datei konnte nicht zum Lesen geöffnet werden"));
        // code 350 without the diskette hint
        EXPECT_EQ(w->ZipFehlertext(350),
                  QStringLiteral("Fehler beim Schreiben in eine Datei. Wahrscheinlich ist der Datenträger voll."));
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].titel, corvexa::Anwendungstitel);
    EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Ein Fehler ist bei der Sicherung aufgetreten!")));
    EXPECT_EQ(eintraege(ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP")), QStringList{"TLDN001.MDB"});

    // test and repair of the read set; the test of an archive gone since
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    // The answers are used in order: result of the first test, question before the repair, result
    // of the repair, report of the failed second test.
    ui::AntwortSkript pruefung;
    pruefung.msgBox(ui::vbOK).msgBox(ui::vbYes).msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnen(false, [&](ZipSicherung* w) {
        w->Sicherungssatz[1]->click();
        ASSERT_TRUE(w->commask[2]->isEnabled());
        w->commask[2]->setValue(true);
        w->commask[3]->setValue(true);
        // The window still holds the listing it has read, so the button stays usable; the test has
        // to look at the file again and report the failure.
        QFile::remove(archiv);
        w->commask[2]->setValue(true);
        EXPECT_EQ(w->commask[0]->Caption(), QStringLiteral("Schließen"));
    });
    ASSERT_EQ(pruefung.meldungen().size(), 4u);
    EXPECT_EQ(pruefung.meldungen()[0].prompt,
              QStringLiteral("Das Zip-Archiv wurde erfolgreich geprüft, Fehler wurden nicht festgestellt."));
    EXPECT_TRUE(pruefung.meldungen()[1].prompt.startsWith(
        QStringLiteral("Der Reparatur-Versuch sollte nur dann erfolgen, wenn ein Zugriff auf das Sicherungs-Archiv")));
    EXPECT_EQ(pruefung.meldungen()[2].prompt,
              QStringLiteral("Das Zip-Archiv wurde erfolgreich repariert und sollte wieder benutzbar sein."));
    EXPECT_TRUE(pruefung.meldungen()[3].prompt.startsWith(QStringLiteral("Beim Prüfen wurden Fehler festgestellt! \r\r")))
        << pruefung.meldungen()[3].prompt.toStdString();
    EXPECT_EQ(pruefung.meldungen()[3].titel, QStringLiteral("Taldrin - Rück-Sicherung"));
}

// Failures of a restore through this window leave every file they touch as it was.
TEST_F(KlassischesFenster, RuecksicherungsfehlerVerlierenNichts) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    struct Fall {
        const char* name;
        std::function<void(ZipSicherung*)> stoeren;
        bool nurLeiste;  // only Leiste.cb2 fails; Rechnung.LST is restored
        int antwort;     // to the error question; 0 none comes
    };
    // Damages the content of one entry. Both words have nine letters, so sizes and offsets in the
    // archive stay valid and only the checksum no longer fits. This works only while the text
    // stands uncompressed in the archive; otherwise replace() finds nothing.
    const auto pruefsumme = [&](ZipSicherung*) {
        QByteArray a = lesen(archiv);
        a.replace("ALTLEISTE", "ALTLEIXTE");
        schreiben(archiv, a);
    };
    // In the last case a folder that is not empty occupies the temporary name of the safety copy.
    // The copy of Leiste.cb2 cannot be made, so that file must not be overwritten, while
    // Rechnung.LST is restored as usual.
    const std::vector<Fall> faelle = {
        // Yes: the folder stays whole; No: the sound entry is restored
        {"Pruefsumme, Abbruch", pruefsumme, false, ui::vbYes},
        {"Pruefsumme, weiter", pruefsumme, true, ui::vbNo},
        {"Abbruch beim Entpacken",
         [&](ZipSicherung* w) {
             corvexa::SicherungsNaht().vorEntpacken = [w](const QString&) { w->commask[0]->setValue(true); };
         },
         false, 0},
        {"Sicherheitskopie scheitert",
         [&](ZipSicherung*) { QDir().mkpath(daten + QStringLiteral("Backup/.Leiste.cb2.tmp/belegt")); }, true, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The last case leaves a blocked name in this folder, and copies from one case must not
        // influence the next.
        QDir(daten + QStringLiteral("Backup")).removeRecursively();
        // The content tells the versions apart: the ALT texts go into the archive, the AKTUELL
        // texts are written afterwards. A file that reads ALT was restored, one that reads AKTUELL
        // was left alone.
        schreiben(prog + QStringLiteral("Rechnung.LST"), "ALTLISTE");
        schreiben(prog + QStringLiteral("Leiste.cb2"), "ALTLEISTE");
        QFile::remove(archiv);
        packen(archiv, prog, {"Rechnung.LST", "Leiste.cb2"});
        ASSERT_TRUE(unzipTest(archiv));
        schreiben(prog + QStringLiteral("Rechnung.LST"), "AKTUELL-LISTE");
        schreiben(prog + QStringLiteral("Leiste.cb2"), "AKTUELL-LEISTE");
        // Compared with the folder after the run, hidden entries included, so a leftover temporary
        // file counts as a failure.
        const QStringList vorher = QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbOK);
        // The second answer is queued only where an error question is expected; the first OK
        // belongs to the warning before the restore.
        if (f.antwort != 0) skript.msgBox(f.antwort);
        oeffnen(false, [&](ZipSicherung* w) {
            w->Sicherungssatz[2]->click();
            ASSERT_EQ(gewaehlt(w->List2).size(), 2);
            // The fault is set only after the set has been read, so the listing succeeds and the
            // failure hits the restore itself.
            f.stoeren(w);
            w->commask[1]->setValue(true);
            // Some cases end the run and others go on to the end, so both endings are accepted,
            // but not a plain success.
            const QString s = w->StatusAnzeige->Caption();
            EXPECT_TRUE(s.startsWith(QStringLiteral("Rücksicherung ")) && (s.contains(QStringLiteral("abgebrochen")) ||
                                                                          s.contains(QStringLiteral(" mit Fehler: "))))
                << s.toStdString();
        });
        // The seam may hold a lambda with a pointer to the window that has just been closed; it
        // must be gone before the next case opens a new one.
        corvexa::SicherungsNaht() = {};
        EXPECT_EQ(lesen(prog + QStringLiteral("Rechnung.LST")), QByteArray(f.nurLeiste ? "ALTLISTE" : "AKTUELL-LISTE"));
        EXPECT_EQ(lesen(prog + QStringLiteral("Leiste.cb2")), QByteArray("AKTUELL-LEISTE"));
        EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), vorher);
    }
}

// Entry names that are no plain file name stay greyed and cannot be chosen.
TEST_F(KlassischesFenster, FremdeEintragsnamenGrau) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    {
        // Written with libzip directly, because two of the names contain a path.
        int fehler = 0;
        zip_t* za = zip_open(QFile::encodeName(archiv).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fehler);
        ASSERT_NE(za, nullptr);
        for (const char* name : {"../x.INI", "a/b.LST", "c.LST"}) {
            // The last argument 0 tells libzip not to free the buffer, which is a string literal.
            // Once zip_file_add succeeds, the archive owns the source, so it is not freed here.
            zip_source_t* q = zip_source_buffer(za, "inhalt", 6, 0);
            ASSERT_GE(zip_file_add(za, name, q, ZIP_FL_ENC_UTF_8), 0);
        }
        // The archive is written to disk only on closing, so this result decides whether there is
        // a file to read at all.
        ASSERT_EQ(zip_close(za), 0);
    }
    oeffnen(false, [&](ZipSicherung* w) {
        w->Sicherungssatz[2]->click();
        ASSERT_EQ(w->List2->count(), 3);
        EXPECT_EQ(gewaehlt(w->List2), QStringList{"c.LST"});
        for (int i = 0; i < 3; ++i) {
            QListWidgetItem* it = w->List2->item(i);
            EXPECT_EQ(bool(it->flags() & Qt::ItemIsEnabled), it->text() == QLatin1String("c.LST")) << i;
        }
        // Selecting everything must not reach the disabled rows either, or the names with a path
        // would be restored after all.
        w->List2->selectAll();
        EXPECT_EQ(gewaehlt(w->List2), QStringList{"c.LST"});
    });
}

// --- second stations ---------------------------------------------------------------

TEST_F(KlassischesFenster, ZweiteStationenBeiSicherungUndRuecksicherung) {
    const QString mandant = datenbankAnlegen();
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    {
        // a station in the middle of an uncommitted write transaction
        Kindprozess kind([mandant](const Kindprozess::Kanal& k) {
            // Runs in the child process with a connection of its own, so the backup meets a real
            // foreign transaction.
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database d = ws.OpenDatabase(mandant);
            ws.BeginTrans();
            for (int i = 0; i < 50; ++i)
                d.Execute(QStringLiteral("INSERT INTO Konten VALUES ('%1', 'offen')").arg(9000 + i), dao::dbFailOnError);
            // Reported only after all 50 rows are inserted; the child then waits. This guarantees
            // that the backup in the parent process runs while the transaction is open.
            k.melden("schreibt");
            k.warten();
            ws.Rollback();
            k.melden("fertig");
        });
        ASSERT_EQ(kind.hoeren(), "schreibt");
        oeffnen(true, [&](ZipSicherung* w) {
            w->MandantAuswahl[3]->click();
            w->commask[1]->setValue(true);
            EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Sicherung beendet"));
        });
        // The child may roll back only now, after the backup is finished; released earlier, it
        // would leave nothing uncommitted to test against.
        kind.sagen("los");
        EXPECT_EQ(kind.hoeren(), "fertig");
    }
    ASSERT_TRUE(unzipTest(archiv)) << QFileInfo(archiv).size() << " " << eintraege(archiv).join(u' ').toStdString();
    // the archived client holds none of the uncommitted rows
    QTemporaryDir aus;
    {
        // Unpacks into a separate folder without the window, so the archived copy is examined and
        // the client in the data folder stays untouched.
        ziparchiv::ZipSteuerung z;
        z.Modus = ziparchiv::ZipModus::Entpacken;
        z.Archiv = archiv;
        z.Zielordner = aus.path();
        z.Namen = {"TLDN001.MDB"};
        ASSERT_EQ(z.Entpacken(), 0);
    }
    const QString entpackt = aus.filePath(QStringLiteral("TLDN001.MDB"));
    EXPECT_EQ(integritaet(entpackt), QStringLiteral("ok"));
    {
        dao::Database db = dao::DBEngine::OpenDatabase(entpackt);
        // The one account from datenbankAnlegen() is all that may be there; with the open
        // transaction included it would be 51 rows.
        EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Konten")).Fields(0).Value().ganzWert(), 1);
        db.Close();
    }
    // Looks for hidden helper files named after the client, which the backup must not leave in the
    // data folder.
    for (const QString& n : QDir(daten).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(n.startsWith(QStringLiteral(".TLDN"))) << n.toStdString();

    // a station holding the client open: the restore is refused, naming it
    const QByteArray jetzt = lesen(mandant);
    {
        Kindprozess kind = ZweiteStation(mandant, true);
        ASSERT_EQ(kind.hoeren(), "offen");
        ui::AntwortSkript skript;
        // Two messages are expected: the warning before the restore and then the refusal, which is
        // why the text is taken from index 1 below.
        skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
        oeffnen(false, [&](ZipSicherung* w) {
            w->Sicherungssatz[1]->click();
            ASSERT_EQ(gewaehlt(w->List2), QStringList{"TLDN001.MDB"});
            w->commask[1]->setValue(true);
            EXPECT_TRUE(w->StatusAnzeige->Caption().startsWith(QStringLiteral("Rücksicherung abgebrochen mit Fehler: ")));
        });
        ASSERT_EQ(skript.meldungen().size(), 2u);
        const QString text = skript.meldungen()[1].prompt;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Die Rücksicherung ist nicht möglich, solange ein anderer "
                                                   "Arbeitsplatz die Datei geöffnet hat:\r") +
                                    mandant + QStringLiteral(": ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(" (")));
        kind.sagen("los");
        EXPECT_EQ(kind.hoeren(), "zu");
    }
    // The refusal must come before anything is written: the client is still the same byte for
    // byte.
    EXPECT_EQ(lesen(mandant), jetzt);
}

// Both windows read and write the same archives.
TEST_F(KlassischesFenster, BeideFensterTeilenDieArchive) {
    // The classic window writes the client archive and the newer one the additional archive;
    // afterwards each reads what the other has written.
    oeffnen(true, [&](ZipSicherung* w) {
        w->MandantAuswahl[3]->click();
        w->commask[1]->setValue(true);
    });
    oeffnen<corvexa::ZipSicherungNeu>(true, [&](corvexa::ZipSicherungNeu* w) {
        w->Sicherungssatz[2]->click();
        w->NurGeänderteDateien->click();
        w->commask[1]->setValue(true);
    });
    const QString mandanten = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    const QString zusatz = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    EXPECT_TRUE(unzipTest(mandanten));
    EXPECT_TRUE(unzipTest(zusatz));
    oeffnen<corvexa::ZipSicherungNeu>(false, [&](corvexa::ZipSicherungNeu* w) {
        w->Sicherungssatz[1]->click();
        EXPECT_EQ(w->Dateien.Zeilen, 2);
    });
    oeffnen(false, [&](ZipSicherung* w) {
        w->Sicherungssatz[2]->click();
        EXPECT_EQ(namen(w->List2), (QStringList{"Leiste.cb2", "Rechnung.LST"}));
        w->Sicherungssatz[1]->click();
        EXPECT_EQ(namen(w->List2), (QStringList{"TLDN001.MDB", "TLDN002.MDB"}));
    });
}

// Both modes at 80 % of a 1280 x 800 main window: no control clipped.
TEST_F(KlassischesFenster, BilderBeiderArten) {
    // The archive gives the restore mode a list to show, so the picture is taken of a filled
    // window.
    packen(ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP"), daten, {"TLDN001.MDB", "TLDN002.MDB"});
    for (const bool sichern : {true, false}) {
        SCOPED_TRACE(sichern ? "Sicherung" : "Rücksicherung");
        QImage bild;
        oeffnen(sichern, [&](ZipSicherung* w) {
            if (!sichern) w->Sicherungssatz[1]->click();
            QApplication::processEvents();
            // 80 % of 1280 x 800 is 1024 x 640; the check allows 40 pixels either way.
            EXPECT_NEAR(w->width(), 1024, 40);
            EXPECT_NEAR(w->height(), 640, 40);
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (!c->isVisible() || !(qobject_cast<QRadioButton*>(c) || qobject_cast<QCheckBox*>(c) ||
                                         qobject_cast<QXXPButton*>(c) || qobject_cast<ui::Zahlenfeld*>(c)))
                    continue;
                // A control narrower than its minimum size hint would cut off its text.
                EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
                // A child's position is relative to its parent, so it is first mapped to the
                // window; nested controls would otherwise be compared in the wrong coordinates.
                EXPECT_TRUE(w->rect().contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size())))
                    << c->objectName().toStdString();
                // inside its parent as well
                EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->objectName().toStdString();
            }
            // frame captions on one line
            for (ui::ElastischesFeld* f : w->ElasticOne1)
                if (f->isVisible() && !f->Caption().isEmpty())
                    EXPECT_LE(QFontMetrics(f->font()).horizontalAdvance(f->Caption()), f->contentsRect().width() - 4)
                        << f->objectName().toStdString();
            // Taken inside the callback, because the window is closed by the time oeffnen()
            // returns.
            bild = w->grab().toImage();
        });
        ASSERT_FALSE(bild.isNull());
        // The picture is only stored for viewing; nothing compares it, so the test fails here only
        // if it cannot be saved.
        EXPECT_TRUE(bild.save(Bildordner() + (sichern ? QStringLiteral("/datensicherung-klassisch.png")
                                                      : QStringLiteral("/datenruecksicherung-klassisch.png"))));
    }
}

}  // namespace

namespace {

// A cut archive chosen with the mouse: no question about a listing that has
// failed already, but one message naming the file as no readable archive
// and why the list is empty; the status says it as well.
TEST_F(KlassischesFenster, AbgeschnittenesArchivSagtWarumDieListeLeerIst) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    packen(archiv, prog, {"Rechnung.LST", "Leiste.cb2"});
    const QByteArray ganz = lesen(archiv);
    // A ZIP file keeps its directory at the end. Cutting off the second half removes it, so the
    // entries cannot be listed even though the beginning of the file is intact.
    schreiben(archiv, ganz.left(ganz.size() / 2));
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK);
    oeffnen(false, [&](ZipSicherung* w) {
        QRadioButton* satz = w->Sicherungssatz[2];
        // Clicks 6 pixels from the left edge at half height, where the round button sits, so the
        // press goes through the real mouse handling rather than click().
        QTest::mouseClick(satz, Qt::LeftButton, {}, QPoint(6, satz->height() / 2));
        EXPECT_TRUE(satz->isChecked());
        EXPECT_EQ(w->List2->count(), 0);
        EXPECT_TRUE(w->StatusAnzeige->Caption().startsWith(QStringLiteral("Zip-Archiv wurde nicht erfolgreich eingelesen: ")))
            << w->StatusAnzeige->Caption().toStdString();
        for (int i = 1; i <= 3; ++i) EXPECT_FALSE(w->commask[size_t(i)]->isEnabled()) << i;
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    const QString text = skript.meldungen()[0].prompt;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die Datei ist kein lesbares Zip-Archiv:\r") + archiv)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Die Liste der Dateien bleibt deshalb leer"))) << text.toStdString();
    // The general question whether to stop must not appear, since there is no run left to go on
    // with.
    EXPECT_FALSE(text.contains(QStringLiteral("Soll die Aktion abgebrochen werden?")));
}

}  // namespace
