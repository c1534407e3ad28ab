// The backup window: product keys and switch, the file list's preselection
// and one-version rule, the window's settings and keys, and real backups
// and restores into and from archives the tests write.

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include "DialogUmgebung.h"
#include "Sicherungstesthilfen.h"
#include "button/QXXPButton.h"
#include "common/Bildordner.h"
#include "common/Dateihilfen.h"
#include "common/Zweitstation.h"
#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"
#include "dialogs/Sicherungslauf.h"
#include "dialogs/WebUpdate.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/report/Exportziel.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"
#include "platform/zip/ZipSteuerung.h"

using corvexa::Sicherungsliste;
using corvexa::ZipSicherungNeu;

namespace {

using namespace sicherungstest;

// The name is matched as a part of the text and without regard to case: "morbek" gives MRBK, and
// "SINDRA mit Taldrin" gives TLDN although "Sindra Verein" has no mask. The client number does not
// follow from the mask: "Buchhaltung" shows it with an empty mask, while the unknown "Faskor" gets
// neither.
TEST(SichernEinstieg, ProduktschluesselUndSchalter) {
    struct Fall {
        const char* name;
        const char* maske;
        bool nummern;
    } faelle[] = {
        {"Taldrin", "TLDN", true},       {"Buchhaltung", "", true},     {"Sindra Verein", "", false},
        {"SINDRA mit Taldrin", "TLDN", true}, {"morbek", "MRBK", true}, {"Faskor", "", false},
    };
    for (const Fall& f : faelle) {
        const corvexa::Produktschluessel p = corvexa::ProduktschluesselVon(QString::fromUtf8(f.name));
        EXPECT_EQ(p.Maske, QString::fromUtf8(f.maske)) << f.name;
        EXPECT_EQ(p.MandantNrAnzeigen, f.nummern) << f.name;
    }
    // The INI file does not exist yet at the first read, so a missing file has to read as off, not
    // as an error.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Taldrin.INI"));
    EXPECT_FALSE(corvexa::AnfuegeOptionLesen(ini, QStringLiteral("AlleMandanten")));  // missing
    struct Wert {
        const char* text;
        bool an;
    } werte[] = {{"", false}, {"0", false}, {"True", true}, {"-1", true}, {"1", true}, {"abc", false}};
    // Each round overwrites the key in AlleMandanten and then puts True under the same key into
    // the section TaldrinSicherung. For "", "0" and "abc" a reader that took the wrong section
    // would answer true and be noticed. "abc" is no truth value and has to count as off.
    for (const Wert& w : werte) {
        corvexa::IniDateiSchreiben(QStringLiteral("AlleMandanten"), QStringLiteral("SicherungmitAnfügeOption"),
                                   vb::Variant(QString::fromUtf8(w.text)), ini);
        // Never from a section named after the archives.
        corvexa::IniDateiSchreiben(QStringLiteral("TaldrinSicherung"), QStringLiteral("SicherungmitAnfügeOption"),
                                   vb::Variant(QStringLiteral("True")), ini);
        EXPECT_EQ(corvexa::AnfuegeOptionLesen(ini, QStringLiteral("AlleMandanten")), w.an) << w.text;
    }
}

// --- the list ------------------------------------------------------------------

struct Zeile {
    const char* name;
    // Rows with the same number come from the same mask; the tests use 1 for client files and 2
    // for additional ones.
    int muster;          // -1: no folder (not tickable)
    int tag;             // date in March (restore) or archive flag (backup: 1 set)
    // Most cases do not look at sizes; the sum test sets its own.
    double groesse = 10;
};

// Builds a list without a window, in the column layout the list works on: 0 the tick, 1 the name,
// 2 the date or archive flag, 3 the size, 5 the folder, 6 the pattern number. Abschliessen runs
// after the last row and gets the mode, since column 2 means something different in each.
Sicherungsliste liste(std::initializer_list<Zeile> zeilen, bool sichern) {
    Sicherungsliste l;
    l.Leeren();
    for (const Zeile& z : zeilen) {
        std::vector<vb::Variant> w(7);
        w[1] = vb::Variant(QString::fromUtf8(z.name));
        // In backup any tag other than 0 counts as a set archive flag. In restore the tag is a day
        // of March 2026 at 10:00, so it has to lie between 1 and 31, and equal tags give exactly
        // equal dates.
        if (sichern) w[2] = vb::Variant(z.tag != 0);
        else w[2] = vb::Variant::Datum(vb::ausQDateTime(QDateTime(QDate(2026, 3, z.tag), QTime(10, 0))));
        w[3] = vb::Variant(z.groesse);
        // A negative pattern number leaves folder and pattern empty, which is how a row that
        // cannot be ticked looks.
        if (z.muster >= 0) {
            w[5] = vb::Variant(QStringLiteral("/daten/"));
            w[6] = vb::Variant(int32_t(z.muster));
        }
        l.Liste.ZeilenAnfuegen(std::move(w));
    }
    l.Abschliessen(sichern);
    return l;
}

// Gives the ticked names in list order, joined by one space, and an empty string when nothing is
// ticked. The order is part of the comparisons, and the names used must contain no space because
// the counts are taken from the separators.
QString gewaehlt(const Sicherungsliste& l) {
    QStringList n;
    for (long r = 0; r < l.Liste.Count(1); ++r)
        if (l.Gewaehlt(r)) n << l.Liste.Value(r, 1).textWert();
    return n.join(u' ');
}

// Each case states the preselection, the "only changed" switch and the mode, and expects the
// ticked names. In restore one version of each file is ticked; in backup the archive flag takes
// the place of the rule when the switch is on.
TEST(Sicherungsliste, VorauswahlBeiderArten) {
    using namespace corvexa;
    // A function instead of a shared list, because Vorauswahl changes the ticks and each case
    // needs a fresh one. The second copy of TLDN001 has the latest date, 3 March against 1 and 2
    // March, so it is the version the cases expect.
    const auto kopien = [] {
        return liste({{"TLDN001.MDB", 1, 1}, {"TLDN001_(Kopie_1).MDB", 1, 2}, {"TLDN001_(Kopie_2).MDB", 1, 3},
                      {"TLDN002.MDB", 1, 5}, {"a.LST", 2, 4}},
                     false);
    };
    struct Fall {
        Sicherungsliste l;
        int art;
        bool nurGeaendert;
        bool sichern;
        const char* erwartet;
    } faelle[] = {
        {kopien(), VorbelegungAlle, false, false, "TLDN001_(Kopie_2).MDB TLDN002.MDB a.LST"},
        {kopien(), VorbelegungAktuellerMandant, false, false, "TLDN001_(Kopie_2).MDB"},
        {kopien(), VorbelegungAlleMandanten, false, false, "TLDN001_(Kopie_2).MDB TLDN002.MDB"},
        {kopien(), VorbelegungZusatzdaten, false, false, "a.LST"},
        {kopien(), VorbelegungKeine, false, false, ""},
        // an equal date (two backups in one minute): the copy added later
        {liste({{"TLDN001.MDB", 1, 3}, {"TLDN001_(Kopie_1).MDB", 1, 3}}, false), VorbelegungAlle, false, false,
         "TLDN001_(Kopie_1).MDB"},
        {liste({{"TLDN001.MDB", 1, 3}, {"TLDN001_(Kopie_10).MDB", 1, 3}, {"TLDN001_(Kopie_9).MDB", 1, 3}}, false),
         VorbelegungAlle, false, false, "TLDN001_(Kopie_10).MDB"},
        // a later date still wins over a higher number
        {liste({{"TLDN001.MDB", 1, 4}, {"TLDN001_(Kopie_1).MDB", 1, 3}}, false), VorbelegungAlle, false, false,
         "TLDN001.MDB"},
        // TLDN1000 is no version of TLDN100, even where it sorts between them
        {liste({{"TLDN100.MDB", 1, 1}, {"TLDN1000.MDB", 1, 2}, {"TLDN100_(Kopie_1).MDB", 1, 3}}, false),
         VorbelegungAlle, false, false, "TLDN1000.MDB TLDN100_(Kopie_1).MDB"},
        // without copies every rule row; rows without a folder never
        {liste({{"TLDN001.MDB", 1, 1}, {"x.INI", -1, 1}, {"b.INI", 2, 1}}, false), VorbelegungAlle, false, false,
         "TLDN001.MDB b.INI"},
        // backup: "Nur geänderte Dateien" replaces the rule, in every folder
        {liste({{"TLDN001.MDB", 1, 0}, {"TLDN002.MDB", 1, 1}, {"a.LST", 2, 1}}, true), VorbelegungAktuellerMandant,
         true, true, "TLDN002.MDB a.LST"},
        {liste({{"TLDN001.MDB", 1, 0}, {"TLDN002.MDB", 1, 1}, {"a.LST", 2, 1}}, true), VorbelegungAktuellerMandant,
         false, true, "TLDN001.MDB"},
        {liste({{"TLDN001.MDB", 1, 0}, {"a.LST", 2, 0}}, true), VorbelegungZusatzdaten, false, true, "a.LST"},
    };
    // Taken by reference and not const, since Vorauswahl sets the ticks in the case's own list.
    for (Fall& f : faelle) {
        // The current client is given in lower case while the rows hold "TLDN001.MDB", so the
        // cases for the current client also prove that case does not matter.
        f.l.Vorauswahl(f.art, f.nurGeaendert, f.sichern, QStringLiteral("tldn001.mdb"));
        EXPECT_EQ(gewaehlt(f.l), QString::fromUtf8(f.erwartet)) << f.erwartet;
        // The running count must agree with the ticks. Two separators in "TLDN001_(Kopie_2).MDB
        // TLDN002.MDB a.LST" mean three files; the empty string is handled apart because it would
        // otherwise count as one.
        EXPECT_EQ(f.l.GewaehlteDateien, gewaehlt(f.l).isEmpty() ? 0 : gewaehlt(f.l).count(u' ') + 1);
    }
}

TEST(Sicherungsliste, EineVersionUndGrosseSummen) {
    // TLDN1000 and TLDN1001_(Kopie_1) begin with the same characters as TLDN100, and the last row
    // is a true copy name but has pattern 2. A comparison by prefix alone, or one that ignored the
    // pattern, would take ticks from these rows.
    Sicherungsliste l = liste({{"TLDN100.MDB", 1, 1},
                               {"TLDN1000.MDB", 1, 1},
                               {"TLDN1001_(Kopie_1).MDB", 1, 1},
                               {"TLDN100_(Kopie_1).MDB", 1, 2},
                               {"TLDN100_(Kopie_2).MDB", 2, 2}},
                              false);
    // Set when the list holds names with a copy marker; the one-version rule has nothing to do
    // otherwise.
    ASSERT_TRUE(l.Kopien);
    // Ticks every row directly in column 0, past the one-version rule, so that all five rows have
    // a tick that could be lost.
    for (long r = 0; r < l.Liste.Count(1); ++r) l.Liste.SetValue(r, 0, vb::Variant(true));
    const long zeile = l.Liste.Find(0, 1, vb::Variant(QStringLiteral("TLDN100_(Kopie_1).MDB")));
    // The row passed in keeps its tick. Of the five ticked rows, TLDN100.MDB is the one that loses
    // it: same base name and same pattern number 1.
    l.AndereVersionenAbwaehlen(zeile);
    // only the file itself and its copies of the same pattern
    EXPECT_EQ(gewaehlt(l), QStringLiteral("TLDN1000.MDB TLDN1001_(Kopie_1).MDB TLDN100_(Kopie_1).MDB "
                                          "TLDN100_(Kopie_2).MDB"));
    // sums beyond 2 GiB
    Sicherungsliste g = liste({{"a.MDB", 1, 1, 3.0e9}, {"b.MDB", 1, 1, 2.5e9}}, true);
    // 3.0e9 and 2.5e9 give 5.5e9, more than a signed or unsigned 32-bit number can hold, so the
    // sums have to be kept in a wider type. Both rows are ticked, which makes the ticked sum equal
    // to the total. No current client is needed for this preselection.
    g.Vorauswahl(corvexa::VorbelegungAlle, false, true, {});
    EXPECT_DOUBLE_EQ(g.GewaehlteBytes, 5.5e9);
    EXPECT_DOUBLE_EQ(g.Bytes, 5.5e9);
}

// The marker goes before the last four characters, whatever they are. "TLDN001.MDB" is split
// neatly before ".MDB", but "Brief.LL" becomes "Brie" + marker + "f.LL". Klarname takes the marker
// out wherever it stands, in any case and with more than one digit, so the way back works for
// both.
TEST(Sicherungsliste, Kopienamen) {
    EXPECT_EQ(corvexa::Kopiename(QStringLiteral("TLDN001.MDB"), 2), QStringLiteral("TLDN001_(Kopie_2).MDB"));
    EXPECT_EQ(corvexa::Kopiename(QStringLiteral("Brief.LL"), 1), QStringLiteral("Brie_(Kopie_1)f.LL"));
    EXPECT_EQ(corvexa::Klarname(QStringLiteral("Brie_(Kopie_1)f.LL")), QStringLiteral("Brief.LL"));
    EXPECT_EQ(corvexa::Klarname(QStringLiteral("TLDN001_(kopie_12).MDB")), QStringLiteral("TLDN001.MDB"));
}

TEST(Sicherungsliste, Laufwerk) {
    QTemporaryDir dir;
    // The documents folder with its closing separator is the fallback for a floppy drive and for
    // an empty setting.
    const QString doku = corvexa::PfadMitBackslash(report::Dokumentenordner());
    EXPECT_EQ(corvexa::SicherungslaufwerkNormalisieren(QStringLiteral("A:\\")), doku);
    EXPECT_EQ(corvexa::SicherungslaufwerkNormalisieren(QString()), doku);
    // The result ends in a separator, so callers can append a file name directly.
    EXPECT_EQ(corvexa::SicherungslaufwerkNormalisieren(dir.path()), dir.path() + u'/');
    // A path to an archive is cut back to its folder, here even though no such archive exists in
    // it.
    EXPECT_EQ(corvexa::SicherungslaufwerkNormalisieren(dir.filePath(QStringLiteral("TaldrinSicherungAlles.zip"))),
              dir.path() + u'/');
    // a folder that is gone (a stick not plugged in) stays
    EXPECT_EQ(corvexa::SicherungslaufwerkNormalisieren(QStringLiteral("/media/stick/")), QStringLiteral("/media/stick/"));
}

// --- the window ------------------------------------------------------------------

class SicherungsFenster : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made, so it is set up once ahead
    // of all tests of this fixture.
    static void SetUpTestSuite() { testApp(); }
    // Gives each test its own three folders: the client files, the program folder with lists and
    // INI file, and the target for archives. They are disjoint, so a test can tell from a folder
    // listing what a run left behind.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        daten = dir.filePath(QStringLiteral("daten/"));
        prog = dir.filePath(QStringLiteral("prog/"));
        ziel = dir.filePath(QStringLiteral("ziel/"));
        for (const QString& o : {daten, prog, ziel}) QDir().mkpath(o);
        ini = prog + QStringLiteral("Taldrin.INI");
        // The sizes matter: 1000 + 500 + 5 + 6 bytes are the 1511 that the caption test expects
        // beside the INI file.
        schreiben(daten + QStringLiteral("TLDN001.MDB"), QByteArray(1000, 'a'));
        schreiben(daten + QStringLiteral("TLDN002.MDB"), QByteArray(500, 'b'));
        schreiben(prog + QStringLiteral("Rechnung.LST"), "liste");
        schreiben(prog + QStringLiteral("Leiste.cb2"), "leiste");
        schreiben(ini, "[AlleMandanten]\r\n");
        // Without this setting the window would fall back to the user's real documents folder and
        // the tests would work there.
        iniSetzen("SicherungsLaufwerk", ziel);
        // This switch lives outside the fixture, so a value left by an earlier test would carry
        // over into the next one.
        corvexa::testhilfe::ListeSchreibenScheitert = false;
    }
    // The hooks are global and hold lambdas that refer to locals of the test. They are cleared
    // here because TearDown also runs when a test has ended early in an ASSERT.
    void TearDown() override { corvexa::SicherungsNaht() = {}; }

    void iniSetzen(const char* schluessel, const QString& wert) {
        corvexa::IniDateiSchreiben(QStringLiteral("AlleMandanten"), QString::fromUtf8(schluessel), vb::Variant(wert), ini);
    }
    // A missing key comes back as "<fehlt>", which keeps it apart from a key that exists with an
    // empty value.
    QString iniLesen(const char* schluessel) {
        return corvexa::IniDateiLesen(QStringLiteral("AlleMandanten"), QString::fromUtf8(schluessel),
                                      QStringLiteral("<fehlt>"), ini);
    }

    // The options of a normal call for client TLDN001, the same in both modes except for the mode
    // itself and the help topic.
    corvexa::SicherungOptionenWerte werte(bool sichern) {
        corvexa::SicherungOptionenWerte w;
        w.Sichern = sichern;
        w.HauptDatei = daten + QStringLiteral("TLDN001.MDB");
        // Full paths with wildcards, separated by semicolons and without one at the end. They
        // match five files after SetUp: two clients, one LST, one cb2 and the INI file itself,
        // which the program also changes while the tests run.
        w.SicherungsMaske = daten + QStringLiteral("TLDN*.MDB;") + prog + QStringLiteral("*.LST;") + prog +
                            QStringLiteral("*.INI;") + prog + QStringLiteral("*.cb2");
        w.ZipDateiname = QStringLiteral("TaldrinSicherung");
        w.AktuellesDatenlaufwerk = daten;
        w.ReportVerzeichnis = prog;
        w.IniDatei = ini;
        w.IniAnwendung = QStringLiteral("Taldrin");
        w.IniAbschnitt = QStringLiteral("AlleMandanten");
        // Size of the main window in twips, 15 to a pixel: 19200 / 15 = 1280 and 12000 / 15 = 800.
        // The window sizes itself from these values, which the picture test checks.
        w.MDIHeight = 12000;
        w.MDIWidth = 19200;
        w.HilfeContextId = sichern ? 450 : 460;
        return w;
    }

    void oeffnen(bool sichern, const std::function<void(ZipSicherungNeu*)>& f) { oeffnenMit(werte(sichern), {}, f); }
    // With further masks after the usual ones.
    void oeffnenMit(corvexa::SicherungOptionenWerte w, const QString& weitereMasken,
                    const std::function<void(ZipSicherungNeu*)>& f) {
        // The options are a copy, so the caller's masks stay as they were. Further masks must
        // begin with a semicolon, because the usual ones do not end with one.
        w.SicherungsMaske += weitereMasken;
        ZipSicherungNeu fenster;
        // The options have to be in place before the window is shown, since title, list and
        // defaults depend on the mode they carry.
        fenster.SicherungOptionen(w);
        bool gelaufen = false;
        // ZeigenModal does not return until the window closes, so the checks are registered
        // beforehand and run from inside its event loop.
        dialogtest::wennOffen<ZipSicherungNeu>([&](ZipSicherungNeu* w) {
            // Lets the events queued by the opening finish first, so the checks see the window in
            // its settled state.
            QCoreApplication::processEvents();
            f(w);
            gelaufen = true;
            // Closes through the button, which saves the settings the tests read afterwards. A
            // failed ASSERT inside the checks leaves only their own function, so the window is
            // closed in that case too. It is skipped when the checks have closed the window
            // already.
            if (w->isVisible()) w->commask[0]->setValue(true);
        });
        fenster.ZeigenModal();
        // Without this a window that never opened would let the test pass with no check made.
        EXPECT_TRUE(gelaufen);
    }

    // TLDN001.MDB as a real database with one account.
    QString datenbankAnlegen() { return sicherungstest::mandantMitKonto(daten + QStringLiteral("TLDN001.MDB")); }

    // Removed with everything in it when the fixture object is destroyed, so no test sees the
    // files of another.
    QTemporaryDir dir;
    QString daten, prog, ziel, ini;
};

// Opens the window once in each mode with nothing stored but the folder. It checks the defaults on
// opening and, after closing, which keys were written; each mode has its own keys and must leave
// those of the other alone.
TEST_F(SicherungsFenster, VorgabenUndSchluesselBeiderArten) {
    oeffnen(true, [&](ZipSicherungNeu* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Daten-Sicherung"));
        EXPECT_EQ(w->Titeltext(), QStringLiteral("Taldrin - Daten-Sicherung"));
        // One check box serves both modes. It is off by default in backup, and in restore it reads
        // "Sicherungskopie erzeugen" and is on.
        EXPECT_FALSE(w->DiskAufteilungSicherungskopie->isChecked());
        EXPECT_TRUE(w->ArchivKennung->isChecked());
        EXPECT_TRUE(w->NurGeänderteDateien->isChecked());
        EXPECT_TRUE(w->DateiGleich[1]->isChecked());
        // The fourth choice means that no set is chosen yet. It belongs to restore, where it is
        // the default, and is hidden in backup.
        EXPECT_FALSE(w->Sicherungssatz[3]->isVisibleTo(w));
        EXPECT_EQ(w->Laufwerk(), ziel);
        // "Alles": the client files and the program folder's, "*.cb2" in lower case too
        EXPECT_EQ(w->Dateien.Zeilen, 5) << [&] {
            // Collects the names for the failure text; gtest evaluates what is streamed after a
            // check only when the check fails.
            QStringList n;
            for (long r = 0; r < w->Dateien.Liste.Count(1); ++r) n << w->Dateien.Liste.Value(r, 1).textWert();
            return n.join(u' ').toStdString();
        }();
        // The four fixed files add up to 1511 bytes. The size of the INI file is read from disk,
        // because SetUp adds a key to it through the INI functions and its length is not fixed
        // here. The German locale puts points between the thousands.
        const QString bytes = QLocale(QLocale::German).toString(1511 + QFileInfo(ini).size());
        EXPECT_EQ(w->TDBGrid1->Caption(), QStringLiteral("Liste der Dateien, die gesichert werden können (5 Dateien mit ") +
                                              bytes + QStringLiteral(" Bytes)"));
        EXPECT_TRUE(w->commask[1]->Enabled());
        // The help line follows the focus, so moving it from button to button has to change the
        // text without a click.
        w->commask[0]->setFocus();
        EXPECT_EQ(w->C1Hilfe->Caption(), QStringLiteral("Aktion abbrechen bzw. Fenster schließen"));
        w->commask[1]->setFocus();
        EXPECT_EQ(w->C1Hilfe->Caption(), QStringLiteral("Sichern durchführen"));
        // Changes two settings away from their defaults. What is saved on closing must be the new
        // state, while the untouched NurGeänderteDateien is saved as it stood.
        w->DateiGleich[0]->setChecked(true);
        w->ArchivKennung->setChecked(false);
    });
    EXPECT_EQ(iniLesen("SichernArchivierung"), QStringLiteral("0"));
    EXPECT_EQ(iniLesen("SichernNurGeänderteDateien"), QStringLiteral("1"));
    // Read through CBool, so the spelling of the true value in the file does not matter.
    EXPECT_TRUE(vb::CBool(vb::Variant(iniLesen("SichernGleicheDateiNamen"))));
    EXPECT_EQ(iniLesen("SicherungsLaufwerk"), ziel);

    // The temporary object writes the emptied file when it is destroyed at the end of this
    // statement, before the next line puts new content in place. The restore half then starts
    // without the keys that the backup half saved.
    QSettings(ini, QSettings::IniFormat).clear();
    schreiben(ini, "[AlleMandanten]\r\nSicherungsLaufwerk=A:\\\r\n");
    oeffnen(false, [&](ZipSicherungNeu* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Rück-Sicherung"));
        EXPECT_EQ(w->ElasticOne1[3]->Caption(), QStringLiteral("Wie soll zurückgesichert werden?"));
        EXPECT_TRUE(w->DiskAufteilungSicherungskopie->isChecked());
        EXPECT_EQ(w->DiskAufteilungSicherungskopie->text(), QStringLiteral("Sicherungskopie erzeugen"));
        EXPECT_TRUE(w->ArchivKennung->isChecked());
        EXPECT_TRUE(w->Sicherungssatz[3]->isChecked());
        // The stored "A:\" was replaced by the documents folder when the window opened.
        EXPECT_EQ(w->Laufwerk(), corvexa::PfadMitBackslash(report::Dokumentenordner()));
        // As long as no set is chosen there is nothing to list, and neither testing nor restoring
        // can be started.
        EXPECT_EQ(w->Dateien.Zeilen, 0);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Bitte wählen Sie zuerst oben einen Sicherungssatz aus"));
        EXPECT_FALSE(w->commask[2]->Enabled());
        EXPECT_FALSE(w->commask[1]->Enabled());
        w->TDBGrid1->setFocus();
        EXPECT_EQ(w->C1Hilfe->Caption(), QStringLiteral("Auswahl der Dateien, die rückgesichert werden können. Auswahl "
                                                        "durch Aktion-Spalte (Mausklick / Leertaste)."));
        // A folder changed in the window has to reach the INI file on closing, in place of the
        // "A:\" stored above.
        w->setLaufwerk(ziel);
    });
    EXPECT_EQ(iniLesen("RückSichernOptionen"), QStringLiteral("1"));
    // Backup settings stay missing after a restore; the restore writes its choice under its own
    // key RückSichernOptionen.
    EXPECT_EQ(iniLesen("SichernNurGeänderteDateien"), QStringLiteral("<fehlt>"));
    EXPECT_EQ(iniLesen("SichernGleicheDateiNamen"), QStringLiteral("<fehlt>"));
    EXPECT_EQ(iniLesen("SicherungsLaufwerk"), ziel);
}

// Choosing a set limits the preselections that make sense for it. A preselection that no longer
// fits has to fall back to the first one instead of staying checked while disabled.
TEST_F(SicherungsFenster, SatzwahlKorrekturenUndRoteTexte) {
    oeffnen(true, [&](ZipSicherungNeu* w) {
        // Additional data is checked first and then the set of client files is chosen, which
        // contains none. The choice returns to "all" and the list shrinks to the two MDB files.
        w->Vorbelegung[3]->setChecked(true);
        w->Sicherungssatz[1]->click();
        EXPECT_TRUE(w->Vorbelegung[0]->isChecked());
        EXPECT_FALSE(w->Vorbelegung[3]->isEnabled());
        EXPECT_EQ(w->Dateien.Zeilen, 2);
        // The other direction: the current client is preselected and the set of additional data
        // follows. Both client choices are disabled and the three files of the program folder
        // remain.
        w->Vorbelegung[1]->click();
        w->Sicherungssatz[2]->click();
        EXPECT_TRUE(w->Vorbelegung[0]->isChecked());
        EXPECT_FALSE(w->Vorbelegung[1]->isEnabled());
        EXPECT_FALSE(w->Vorbelegung[2]->isEnabled());
        EXPECT_TRUE(w->Vorbelegung[3]->isEnabled());
        EXPECT_EQ(w->Dateien.Zeilen, 3);
        // a folder chosen that ends in ".zip" gives its folder
        corvexa::SicherungsNaht().ordnerWahl = [&](const QString&, QString& g) {
            // Takes the place of the folder dialog; true means that something was chosen. Alt.zip
            // need not exist, since the name is cut off and its folder taken.
            g = ziel + QStringLiteral("Alt.zip");
            return true;
        };
        w->commask[4]->setValue(true);
        EXPECT_EQ(w->Laufwerk(), ziel);
    });
    // This folder is not created, as with a stick that is not plugged in. The window keeps it
    // instead of changing to another one, so the message can name the place where the set was
    // looked for.
    const QString weg = dir.filePath(QStringLiteral("stick/"));
    iniSetzen("SicherungsLaufwerk", weg);
    oeffnen(false, [&](ZipSicherungNeu* w) {
        EXPECT_EQ(w->Laufwerk(), weg);
        w->Sicherungssatz[0]->click();
        // The message holds the full path of the archive: the folder, the base name from the
        // options, "Alles" for the set, and ".ZIP".
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Im gewählten Sicherungslaufwerk fehlt der "
                                                              "Sicherungssatz\rDatei: ") +
                                                   weg + QStringLiteral("TaldrinSicherungAlles.ZIP"));
        EXPECT_EQ(w->Dateien.Zeilen, 0);
    });
}

// A round trip over two windows. The backup adds a further version beside the two already in the
// archive, and the restore brings that version back under its plain name after saving the current
// file.
TEST_F(SicherungsFenster, SicherungHinzufuegenUndRuecksicherungMitKopie) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungAlles.ZIP");
    // an archive holding the file and a first copy
    const QDateTime erster(QDate(2026, 3, 1), QTime(9, 0)), zweiter(QDate(2026, 3, 2), QTime(9, 0));
    // Both entries are read from the same file; the second argument is the name stored in the
    // archive and the third the time it gets.
    packen(archiv, daten,
           {ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), {}, erster),
            ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), QStringLiteral("TLDN001_(Kopie_1).MDB"), zweiter)});
    const QByteArray vorher = lesen(daten + QStringLiteral("TLDN001.MDB"));
    // New content with another length, so the version added by the run cannot be mistaken for the
    // two older ones.
    schreiben(daten + QStringLiteral("TLDN001.MDB"), QByteArray(1200, 'n'));
    // Lower bound for the time of the new entry, taken shortly before the run.
    const QDateTime beginn = QDateTime::currentDateTime().addSecs(-2);
    // No answers are given, because a backup without errors should ask nothing; the check after
    // the run confirms it.
    ui::AntwortSkript skript;
    oeffnen(true, [&](ZipSicherungNeu* w) {
        w->NurGeänderteDateien->click();  // off: every file
        ASSERT_TRUE(w->commask[1]->Enabled());
        w->commask[1]->setValue(true);
        EXPECT_TRUE(w->StatusAnzeige->Caption().startsWith(QStringLiteral("5 Dateien mit ")))
            << w->StatusAnzeige->Caption().toStdString();
        // the flags are clear now
        for (long r = 0; r < w->Dateien.Liste.Count(1); ++r)
            EXPECT_FALSE(vb::CBool(w->Dateien.Liste.Value(r, 2))) << r;
    });
    EXPECT_TRUE(skript.meldungen().empty());
    // Two old entries and five files give seven names. TLDN001.MDB and its first copy are taken,
    // so the new version gets number 2, while the other four files find their names free and are
    // stored plainly.
    EXPECT_EQ(eintraege(archiv), (QStringList{"Leiste.cb2", "Rechnung.LST", "TLDN001.MDB", "TLDN001_(Kopie_1).MDB",
                                              "TLDN001_(Kopie_2).MDB", "TLDN002.MDB", "Taldrin.INI"}));
    EXPECT_TRUE(unzipTest(archiv));
    // The copy name exists in the archive alone; the backup must not leave a file of that name
    // beside the client.
    EXPECT_FALSE(QFileInfo::exists(daten + QStringLiteral("TLDN001_(Kopie_2).MDB")));
    // The flag on disk is cleared as well, not just the value shown in the list.
    EXPECT_FALSE(corvexa::ArchivAttributGesetzt(daten + QStringLiteral("TLDN001.MDB")));
    // the copy carries the run's time
    QDateTime kopieZeit;
    {
        // Reads the archive without the window. In listing mode Entpacken calls FileInfo for each
        // entry and delivers its date in parts, down to the minute.
        ziparchiv::ZipSteuerung z;
        z.Modus = ziparchiv::ZipModus::Auflisten;
        z.Archiv = archiv;
        z.FileInfo = [&](const QString& name, int64_t, int64_t, uint32_t, int t, int m, int j, int h, int mi) {
            if (name == QLatin1String("TLDN001_(Kopie_2).MDB")) kopieZeit = QDateTime(QDate(j, m, t), QTime(h, mi));
        };
        z.Entpacken();
    }
    // The stored time has no seconds here, so it may lie up to 59 seconds before the run. If the
    // run starts at 10:15:58, the entry reads 10:15:00 and the lower bound is 10:15:56, which
    // gives 56 and stays within 60.
    EXPECT_GE(kopieZeit.secsTo(QDateTime::currentDateTime()), 0);
    EXPECT_LE(kopieZeit.secsTo(beginn), 60);

    // restore: the newest copy is preselected and replaces TLDN001.MDB; the
    // current one goes to "Backup/" first, under the day's name
    vb::UhrSetzen([] { return QDateTime(QDate(2026, 12, 28), QTime(10, 15, 30)); });
    // Gives the real clock back on every way out of the test, also when an ASSERT returns early;
    // the clock is global and later tests use it.
    struct UhrZurueck {
        ~UhrZurueck() { vb::UhrSetzen({}); }
    } uhrZurueck;
    // The content that the archive holds as copy 2, kept for comparison before the file is
    // overwritten.
    const QByteArray neu = lesen(daten + QStringLiteral("TLDN001.MDB"));
    schreiben(daten + QStringLiteral("TLDN001.MDB"), "aktuell");
    // A restore that succeeds shows two messages. The second one is the closing message, which is
    // why the check below looks at index 1.
    skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnen(false, [&](ZipSicherungNeu* w) {
        w->Sicherungssatz[0]->click();
        EXPECT_EQ(w->Dateien.Zeilen, 7);
        EXPECT_TRUE(w->Dateien.Kopien);
        w->Vorbelegung[1]->click();
        // Three versions of the current client are in the archive, and one of them is ticked.
        ASSERT_EQ(gewaehlt(w->Dateien), QStringLiteral("TLDN001_(Kopie_2).MDB"));
        EXPECT_TRUE(w->commask[2]->Enabled());
        w->commask[1]->setValue(true);
        // After a finished restore the window goes back to "no set chosen" with an empty list, so
        // a second click cannot repeat the run by accident.
        EXPECT_TRUE(w->Sicherungssatz[3]->isChecked());
        EXPECT_EQ(w->Dateien.Zeilen, 0);
    });
    ASSERT_EQ(skript.meldungen().size(), 2u);
    EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde ordnungsgemäß beendet.")));
    // The file has the plain name but the content of copy 2: the marker is removed on the way
    // back.
    EXPECT_EQ(lesen(daten + QStringLiteral("TLDN001.MDB")), neu);
    // The day comes from the clock set above, 28 December 2026, and is put before the extension.
    EXPECT_EQ(lesen(daten + QStringLiteral("Backup/TLDN001_20261228.MDB")), QByteArray("aktuell"));
    EXPECT_FALSE(QFileInfo::exists(daten + QStringLiteral("TLDN001_(Kopie_2).MDB")));
    // Hidden files are counted too, so a temporary file left from making the safety copy would
    // show up as a second entry.
    EXPECT_EQ(QDir(daten + QStringLiteral("Backup")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    (void)vorher;
}

// Such names are still listed, so the user sees what the archive holds, but no preselection and no
// click may tick them. Only c.INI, a plain file name without a folder, can be chosen.
TEST_F(SicherungsFenster, FremdeEintragsnamenBleibenGesperrt) {
    // written with libzip directly: names the layer would never store
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    {
        int fehler = 0;
        zip_t* za = zip_open(QFile::encodeName(archiv).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fehler);
        ASSERT_NE(za, nullptr);
        for (const char* name : {"../x.INI", "a/b.LST", "c.INI"}) {
            // The last argument 0 leaves the memory with the caller. libzip reads it no earlier
            // than zip_close, which is fine for a literal, since that lives as long as the
            // program. After a successful add the source itself belongs to the archive.
            zip_source_t* q = zip_source_buffer(za, "inhalt", 6, 0);
            ASSERT_GE(zip_file_add(za, name, q, ZIP_FL_ENC_UTF_8), 0);
        }
        // Nothing is written until the archive is closed, so the window must not be opened before.
        ASSERT_EQ(zip_close(za), 0);
    }
    oeffnen(false, [&](ZipSicherungNeu* w) {
        w->Sicherungssatz[2]->click();
        ASSERT_EQ(w->Dateien.Zeilen, 3);
        // Goes through the four preselections that can tick something; the fifth stands for none.
        for (int v = 0; v < 4; ++v) {
            w->Vorbelegung[size_t(v)]->click();
            for (long r = 0; r < 3; ++r) {
                const QString n = w->Dateien.Liste.Value(r, 1).textWert();
                if (n != QLatin1String("c.INI")) EXPECT_FALSE(w->Dateien.Gewaehlt(r)) << n.toStdString();
            }
        }
        // The same rule for a click on a single row: c.INI changes its state, the other two stay
        // unticked however often they are switched.
        for (long r = 0; r < 3; ++r) {
            const QString n = w->Dateien.Liste.Value(r, 1).textWert();
            const bool vorher = w->Dateien.Gewaehlt(r);
            w->ZeileUmschalten(r);
            EXPECT_EQ(w->Dateien.Gewaehlt(r), n == QLatin1String("c.INI") ? !vorher : false) << n.toStdString();
        }
    });
}

// The missing target folder makes the run fail with one question. Yes ends the action, and errors
// reported after that are counted but not asked about again.
TEST_F(SicherungsFenster, FehlerfrageUndFehlenderOrdner) {
    ui::AntwortSkript skript;
    // Yes to the question whether to abort.
    skript.msgBox(ui::vbYes);
    oeffnen(true, [&](ZipSicherungNeu* w) {
        // The folder is missing when the run starts, which leads to the text for a missing archive
        // directory.
        w->setLaufwerk(dir.filePath(QStringLiteral("weg/")));
        w->NurGeänderteDateien->click();
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Aktion abgebrochen"));
        // after Yes no further question
        w->setAbbruch(true);
        // Reports a further error by hand after the abort. The count rises to 2, while the number
        // of messages checked below stays at 1.
        w->ZipOnError(14);
        EXPECT_EQ(w->Fehleranzahl(), 2);
    });
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].prompt.contains(QStringLiteral("Das Verzeichnis der Zipdatei existiert nicht")));
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin - Daten-Sicherung"));
    // The run must not create the missing folder on its own, or a backup could land in a place
    // where nobody looks for it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("weg"))));
}

// F1 is passed on with the help file and the topic of the mode, and Esc closes an idle window. A
// help file ending in .hlp leads to no call at all.
TEST_F(SicherungsFenster, TastenUndHilfe) {
    QString gesehen;
    corvexa::BibliotheksHilfedateiSetzen(QStringLiteral("/hilfe/Taldrin.chm"));
    // Records file and topic as "file#topic" instead of opening a viewer.
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString& datei, int, int kontext) {
        gesehen = datei + u'#' + QString::number(kontext);
    });
    oeffnen(true, [&](ZipSicherungNeu* w) {
        // The key goes to the widget with the focus, as it would from the keyboard, and to the
        // window itself if none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F1);
        // 450 is the topic the options carry for backup.
        EXPECT_EQ(gesehen, QStringLiteral("/hilfe/Taldrin.chm#450"));
        // Esc while idle closes through "Schließen"
        QTest::keyClick(w->commask[0], Qt::Key_Escape);
        // The window is gone at this point, which is the case the visibility check in the opening
        // helper is there for.
        EXPECT_FALSE(w->isVisible());
    });
    gesehen.clear();
    corvexa::BibliotheksHilfedateiSetzen(QStringLiteral("/hilfe/Taldrin.hlp"));
    oeffnen(true, [&](ZipSicherungNeu* w) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F1);
        EXPECT_TRUE(gesehen.isEmpty());
    });
    // The hook writes to a local variable of this test, so it has to be removed before the
    // function returns. The fixture does not clear it.
    ui::HilfeanzeigeSetzen({});
    corvexa::BibliotheksHilfedateiSetzen({});
}

// Calls the backup as the main program does, through the library class, and sees which of the two
// windows comes up. The switch in the INI file decides it anew at each call.
TEST_F(SicherungsFenster, SichernAusDerBibliothek) {
    // Made by its registered name, not with a constructor, so this also covers the registration.
    auto sichern = dialogtest::erzeugen<corvexa::Sichern>("Sichern");
    ASSERT_TRUE(sichern);
    corvexa::Sicherungsauftrag a;
    a.mAktuellesDatenlaufwerk = daten;
    a.mReportVerzeichnis = prog;
    a.mHauptDatei = daten + QStringLiteral("TLDN001.MDB");
    a.mSicherungsMaske = daten + QStringLiteral("TLDN*.MDB");
    a.mZipDateiname = QStringLiteral("TaldrinSicherung");
    a.mIniDatei = ini;
    a.mIniAnwendung = QStringLiteral("Taldrin");
    a.mIniAbschnitt = QStringLiteral("AlleMandanten");
    // the switch on: the newer window; off or missing: the classic one
    for (const char* schalter : {"True", "False", ""}) {
        SCOPED_TRACE(schalter);
        iniSetzen("SicherungmitAnfügeOption", QString::fromUtf8(schalter));
        QString offen;
        // Daten does not return while its window is open, so the timer is started first. It notes
        // the object name of the window and closes it; if no modal window is found, the name stays
        // empty and the comparison fails.
        QTimer::singleShot(50, [&] {
            QCoreApplication::processEvents();
            if (auto* w = QApplication::activeModalWidget()) {
                offen = w->objectName();
                w->close();
            }
        });
        sichern->Daten(a);
        // Of the three values only "True" begins with T. For the empty string the first character
        // is the closing zero, so it falls to the classic window as well.
        EXPECT_EQ(offen, *schalter == 'T' ? QStringLiteral("ZipSicherungNeu") : QStringLiteral("ZipSicherung"));
        // Closing either window keeps the stored folder.
        EXPECT_EQ(iniLesen("SicherungsLaufwerk"), ziel);
    }
}

}  // namespace

namespace {

// Runs a backup while a second process has the client open, then a restore that must be refused
// for the same reason, and finally one that succeeds. The backup may work beside other users, the
// restore may not.
TEST_F(SicherungsFenster, DatenbankAbbildUndExklusiveRuecksicherung) {
    // a real database as the client file
    const QString mandant = datenbankAnlegen();
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    {
        // another station holds the file open while it is backed up
        Kindprozess kind = ZweiteStation(mandant, true);
        // Waits for the word of the child process instead of a fixed time, so the file is
        // certainly open when the backup starts.
        ASSERT_EQ(kind.hoeren(), "offen");
        oeffnen(true, [&](ZipSicherungNeu* w) {
            w->Sicherungssatz[1]->click();
            w->NurGeänderteDateien->click();
            w->commask[1]->setValue(true);
        });
        // The child closes the file on request and confirms it, so nothing holds the client when
        // the next part begins.
        kind.sagen("los");
        EXPECT_EQ(kind.hoeren(), "zu");
    }
    EXPECT_TRUE(unzipTest(archiv));
    // The set of client files contains both, the database that was in use and the plain file
    // beside it.
    EXPECT_EQ(eintraege(archiv), (QStringList{"TLDN001.MDB", "TLDN002.MDB"}));
    // no image left beside the file
    for (const QString& n : QDir(daten).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(n.startsWith(QStringLiteral(".TLDN"))) << n.toStdString();

    // the restore is refused while a station has the file open
    schreiben(daten + QStringLiteral("TLDN002.MDB"), "geaendert");
    {
        Kindprozess kind = ZweiteStation(mandant, true);
        ASSERT_EQ(kind.hoeren(), "offen");
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbOK);
        oeffnen(false, [&](ZipSicherungNeu* w) {
            w->Sicherungssatz[1]->click();
            w->Vorbelegung[0]->click();
            // Both files are ticked although just one is in use, which makes it possible to check
            // that the refusal covers the whole run.
            ASSERT_EQ(w->Dateien.GewaehlteDateien, 2);
            w->commask[1]->setValue(true);
        });
        ASSERT_EQ(skript.meldungen().size(), 2u);
        // The message names the file in question, followed by a colon and the reason.
        EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(
            QStringLiteral("Die Rücksicherung ist nicht möglich, solange ein anderer Arbeitsplatz die Datei geöffnet "
                           "hat:\r") + mandant + QStringLiteral(": ")));
        // TLDN002.MDB was free and ticked, and still has its changed content: the check for
        // exclusive use comes before the first file is written.
        EXPECT_EQ(lesen(daten + QStringLiteral("TLDN002.MDB")), QByteArray("geaendert"));
        kind.sagen("los");
        EXPECT_EQ(kind.hoeren(), "zu");
    }
    // once it is closed there, the restore runs
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnen(false, [&](ZipSicherungNeu* w) {
        w->Sicherungssatz[1]->click();
        w->Vorbelegung[0]->click();
        w->commask[1]->setValue(true);
    });
    ASSERT_EQ(skript.meldungen().size(), 2u);
    EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde ordnungsgemäß")));
    // The 500 bytes from SetUp are back in place of "geaendert", so the restore really wrote this
    // time.
    EXPECT_EQ(lesen(daten + QStringLiteral("TLDN002.MDB")), QByteArray(500, 'b'));
    dao::Database db = dao::DBEngine::OpenDatabase(mandant);
    // The database from the archive can be opened and holds its one account.
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Konten")).Fields(0).Value().ganzWert(), 1);
    db.Close();
}

}  // namespace

namespace {

// Each failure of a restore leaves the files it touches as they were, no
// temporary file behind, and a closing message with "nicht".
TEST_F(SicherungsFenster, RuecksicherungsfehlerVerlierenNichts) {
    // The set of additional data is used because its files lie in one folder and are plain text,
    // which makes each byte easy to compare.
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    const QStringList dateien = {QStringLiteral("Rechnung.LST"), QStringLiteral("Leiste.cb2")};
    struct Fall {
        const char* name;
        std::function<void(ZipSicherungNeu*)> stoeren;  // after the list is read, before the restore
        bool nurLeiste = false;  // only the row of Leiste.cb2 fails; Rechnung.LST is restored
    };
    // Changes bytes in the finished archive. Both texts have the same length, so sizes and offsets
    // stay valid and just the checksum is wrong. The check for the old text fails the case if
    // there was nothing to change.
    auto bytesErsetzen = [&](const QByteArray& von, const QByteArray& nach) {
        QByteArray a = lesen(archiv);
        ASSERT_TRUE(a.contains(von));
        a.replace(von, nach);
        schreiben(archiv, a);
    };
    // In the two last cases the trouble comes from the Backup folder. A filled folder takes the
    // name of the temporary file for Leiste.cb2, so that one safety copy fails; a plain file named
    // Backup stops the folder from being made, and both files stay as they are.
    const std::vector<Fall> faelle = {
        {"abgeschnitten", [&](ZipSicherungNeu*) { schreiben(archiv, lesen(archiv).left(int(lesen(archiv).size() / 2))); }},
        {"Pruefsumme", [&](ZipSicherungNeu*) { bytesErsetzen("ALTLEISTE", "ALTLEIXTE"); }},
        {"Eintrag ausserhalb",
         [&](ZipSicherungNeu* w) {
             // a forged list row: the name is checked again before anything is written
             w->Dateien.Liste.SetValue(0, 1, vb::Variant(QStringLiteral("../Rechnung.LST")));
         }},
        {"Esc beim Entpacken",
         [&](ZipSicherungNeu* w) {
             // Set from the hook and not directly, so the abort arrives after the run has started
             // and before the entries are unpacked.
             corvexa::SicherungsNaht().vorEntpacken = [w](const QString&) { w->setAbbruch(true); };
         }},
        {"Schreibfehler bei Datei 2",
         [&](ZipSicherungNeu* w) {
             // Reports a full disk for Rechnung.LST alone. Leiste.cb2 must stay unchanged too, so
             // no target may be replaced before all entries have been unpacked.
             w->SaxZIP1.Naht.schreiben = [](const QString& datei, int64_t) {
                 return datei.endsWith(QLatin1String("Rechnung.LST")) ? ENOSPC : 0;
             };
         }},
        {"Sicherungskopie scheitert",
         [&](ZipSicherungNeu*) { QDir().mkpath(daten + QStringLiteral("Backup/.Leiste.cb2.tmp/belegt")); }, true},
        {"Datei namens Backup", [&](ZipSicherungNeu*) { schreiben(daten + QStringLiteral("Backup"), "x"); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The last case leaves a plain file of this name and the others may leave a folder, so
        // both ways of removing it are needed.
        QDir(daten + QStringLiteral("Backup")).removeRecursively();
        QFile::remove(daten + QStringLiteral("Backup"));
        // "ALT..." is what goes into the archive and "AKTUELL-..." what lies on disk at the
        // restore, so each file shows by its content whether it was replaced.
        schreiben(prog + QStringLiteral("Rechnung.LST"), "ALTLISTE");
        schreiben(prog + QStringLiteral("Leiste.cb2"), "ALTLEISTE");
        QFile::remove(archiv);
        ziparchiv::ZipSteuerung z;
        z.Archiv = archiv;
        z.Quellordner = prog;
        // Level 0 stores the bytes as they are. The case with the wrong checksum searches for
        // "ALTLEISTE" in the archive and would not find it in compressed data.
        z.Kompressionsstufe = 0;
        z.Namen = {ziparchiv::ZipName(QStringLiteral("Rechnung.LST")), ziparchiv::ZipName(QStringLiteral("Leiste.cb2"))};
        ASSERT_EQ(z.Packen(), 0);
        ASSERT_TRUE(unzipTest(archiv));
        schreiben(prog + QStringLiteral("Rechnung.LST"), "AKTUELL-LISTE");
        schreiben(prog + QStringLiteral("Leiste.cb2"), "AKTUELL-LEISTE");
        // The file with the archive flags is removed before the listing is taken and left out
        // again afterwards, since a restored file changes it.
        QDir(prog).remove(corvexa::Sicherungsstanddatei);
        const QStringList vorher = QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbOK);
        oeffnen(false, [&](ZipSicherungNeu* w) {
            w->Sicherungssatz[2]->click();
            w->Vorbelegung[0]->click();
            // Both files have to be ticked before the disturbance, otherwise the case would test
            // less than its name says.
            ASSERT_EQ(w->Dateien.GewaehlteDateien, 2);
            w->DiskAufteilungSicherungskopie->setChecked(true);
            // Comes after the list has been read, so the window works with a list that no longer
            // matches the archive or the disk.
            f.stoeren(w);
            w->commask[1]->setValue(true);
        });
        // The hook of the Esc case would otherwise abort the cases after it as well; TearDown
        // comes once, after the whole loop. The hook of the ZIP control needs no reset because it
        // belongs to the window.
        corvexa::SicherungsNaht() = {};
        // Where only the safety copy of Leiste.cb2 fails, Rechnung.LST is restored; in the other
        // cases it keeps the current content.
        EXPECT_EQ(lesen(prog + QStringLiteral("Rechnung.LST")), QByteArray(f.nurLeiste ? "ALTLISTE" : "AKTUELL-LISTE"));
        EXPECT_EQ(lesen(prog + QStringLiteral("Leiste.cb2")), QByteArray("AKTUELL-LEISTE"));
        // the flag list of a restored file aside
        QStringList nachher = QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        nachher.removeAll(corvexa::Sicherungsstanddatei);
        EXPECT_EQ(nachher.join(u' ').toStdString(), vorher.join(u' ').toStdString());
        ASSERT_FALSE(skript.meldungen().empty());
        // The last message counts, because an error may have brought up others before it. It has
        // to say "nicht" even when one of the two files was restored.
        EXPECT_TRUE(skript.meldungen().back().prompt.startsWith(QStringLiteral("Die Rücksicherung wurde nicht ")))
            << skript.meldungen().back().prompt.toStdString();
        // Backup is a plain file in the last case. The filter takes files alone, so the folder
        // prepared under a .tmp name is not mistaken for a leftover.
        if (QFileInfo(daten + QStringLiteral("Backup")).isDir()) {
            for (const QString& n : QDir(daten + QStringLiteral("Backup")).entryList(QDir::Files | QDir::Hidden))
                EXPECT_FALSE(n.endsWith(QLatin1String(".tmp"))) << n.toStdString();
        }
    }
}

}  // namespace

namespace {

// Two runs into the same archive. The first is aborted between two folders, the second meets an
// unreadable file and one that changes meanwhile. In both, a file whose current content is not
// certain to be in the archive keeps its flag and will be taken along next time.
TEST_F(SicherungsFenster, EscZwischenOrdnernUndArchivkennzeichen) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungAlles.ZIP");
    // Esc while the first folder is packed: it is stored, the second folder not
    corvexa::SicherungsNaht().vorPacken = [&](const QString& ordner) {
        // Sets the abort when packing of the client folder starts. The window does not exist yet
        // when the hook is set, so it is looked up as the active modal window.
        if (ordner == daten)
            if (auto* w = qobject_cast<ZipSicherungNeu*>(QApplication::activeModalWidget())) w->setAbbruch(true);
    };
    oeffnen(true, [&](ZipSicherungNeu* w) {
        w->NurGeänderteDateien->click();
        w->commask[1]->setValue(true);
        EXPECT_EQ(w->StatusAnzeige->Caption(), QStringLiteral("Aktion abgebrochen"));
    });
    // The folder that was being packed is complete in the archive, and nothing of the program
    // folder is in it.
    EXPECT_EQ(eintraege(archiv), (QStringList{"TLDN001.MDB", "TLDN002.MDB"}));
    EXPECT_TRUE(unzipTest(archiv));
    // Not stored, so still marked as changed.
    EXPECT_TRUE(corvexa::ArchivAttributGesetzt(prog + QStringLiteral("Rechnung.LST")));

    // an unreadable source and a file changed during the run keep their flag
    corvexa::SicherungsNaht().vorPacken = [&](const QString& ordner) {
        // Writes to Leiste.cb2 after the list was read and before its folder is packed, so the
        // file on disk is no longer the one the run has listed.
        if (ordner == prog) schreiben(prog + QStringLiteral("Leiste.cb2"), "waehrend der Sicherung geaendert");
    };
    ui::AntwortSkript skript;
    // No to the question whether to abort, so the run continues with the remaining files.
    skript.msgBox(ui::vbNo);  // go on after the error
    oeffnen(true, [&](ZipSicherungNeu* w) {
        w->NurGeänderteDateien->click();
        w->DateiGleich[0]->setChecked(true);
        // Lets opening the source fail for Rechnung.LST as if access were denied, without changing
        // rights on disk.
        w->SaxZIP1.Naht.quelleOeffnen = [](const QString& datei) {
            return datei.endsWith(QLatin1String("Rechnung.LST")) ? EACCES : 0;
        };
        w->commask[1]->setValue(true);
        // The result names the number of errors although the other files were stored.
        EXPECT_TRUE(w->StatusAnzeige->Caption().contains(
            QStringLiteral("Dabei sind 1 Fehler aufgetreten; die betroffenen Dateien wurden nicht gesichert.")))
            << w->StatusAnzeige->Caption().toStdString();
    });
    EXPECT_EQ(skript.meldungen().size(), 1u);
    // Three outcomes side by side: the unreadable file and the changed one keep the flag, the
    // client that was stored undisturbed loses it.
    EXPECT_TRUE(corvexa::ArchivAttributGesetzt(prog + QStringLiteral("Rechnung.LST")));
    EXPECT_TRUE(corvexa::ArchivAttributGesetzt(prog + QStringLiteral("Leiste.cb2")));
    EXPECT_FALSE(corvexa::ArchivAttributGesetzt(daten + QStringLiteral("TLDN002.MDB")));
    EXPECT_TRUE(unzipTest(archiv));
}

}  // namespace

namespace {

// The disturbance is applied after the set has been chosen, while the buttons are already enabled,
// so testing and repairing have to read the archive again and cannot rely on the list.
TEST_F(SicherungsFenster, TestenUndReparieren) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    struct Fall {
        const char* name;
        std::function<void()> stoeren;
        bool reparieren;
        // Start of the last message; after it may follow details that are not compared.
        const char* anfang;
    };
    const std::vector<Fall> faelle = {
        {"intakt", [] {}, false, "Das Zip-Archiv wurde erfolgreich geprüft, Fehler wurden nicht festgestellt."},
        {"beschaedigt",
         [&] {
             QByteArray a = lesen(archiv);
             // One letter is exchanged for another, so the length stays and the content no longer
             // fits its checksum.
             a.replace("ALTLEISTE", "ALTLEIXTE");
             schreiben(archiv, a);
         },
         false, "Beim Prüfen wurden Fehler festgestellt! \r\r"},
        {"abgeschnitten", [&] { schreiben(archiv, lesen(archiv).left(40)); }, false,
         "Beim Prüfen wurden Fehler festgestellt! \r\r"},
        {"intakt repariert", [] {}, true, "Das Zip-Archiv wurde erfolgreich repariert und sollte wieder benutzbar sein."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        schreiben(prog + QStringLiteral("Leiste.cb2"), "ALTLEISTE");
        QFile::remove(archiv);
        packen(archiv, prog, {ziparchiv::ZipName(QStringLiteral("Leiste.cb2"))});
        ui::AntwortSkript skript;
        // Repairing asks before it touches the archive; testing has no question.
        if (f.reparieren) skript.msgBox(ui::vbYes);
        oeffnen(false, [&](ZipSicherungNeu* w) {
            w->Sicherungssatz[2]->click();
            ASSERT_TRUE(w->commask[2]->Enabled());
            f.stoeren();
            // Button 2 tests and button 3 repairs.
            w->commask[f.reparieren ? 3 : 2]->setValue(true);
        });
        ASSERT_FALSE(skript.meldungen().empty());
        // The question before a repair is a message too, hence the last one is checked and not the
        // first.
        EXPECT_TRUE(skript.meldungen().back().prompt.startsWith(QString::fromUtf8(f.anfang)))
            << skript.meldungen().back().prompt.toStdString();
        EXPECT_EQ(skript.meldungen().back().titel, QStringLiteral("Taldrin - Rück-Sicherung"));
    }
}

}  // namespace

namespace {

// Both modes at 90 % of a 1280 x 800 main window: nothing clipped or
// overlapped, every column wide enough for its heading.
TEST_F(SicherungsFenster, BilderBeiderArten) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungAlles.ZIP");
    // Three versions of one client give the restore list something to choose from. Rechnung.LST is
    // given with its full path because it does not lie in the base folder.
    packen(archiv, daten,
           {ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), {}, QDateTime(QDate(2026, 3, 1), QTime(18, 5))),
            ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), QStringLiteral("TLDN001_(Kopie_1).MDB"),
                               QDateTime(QDate(2026, 3, 2), QTime(18, 10))),
            ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), QStringLiteral("TLDN001_(Kopie_2).MDB"),
                               QDateTime(QDate(2026, 3, 3), QTime(17, 55))),
            ziparchiv::ZipName(QStringLiteral("TLDN002.MDB")), ziparchiv::ZipName(prog + QStringLiteral("Rechnung.LST"))});
    for (const bool sichern : {true, false}) {
        SCOPED_TRACE(sichern ? "Sicherung" : "Rücksicherung");
        // Declared outside, because the window is gone when the helper returns and the picture is
        // saved after that.
        QImage bild;
        oeffnen(sichern, [&](ZipSicherungNeu* w) {
            if (!sichern) {
                w->Sicherungssatz[0]->click();
                // A new window has no set chosen in restore, so set and preselection are clicked
                // to fill the list before anything is measured.
                w->Vorbelegung[0]->click();
            }
            QApplication::processEvents();
            // 90 % of 1280 is 1152 and 90 % of 800 is 720; the tolerance leaves room for rounding
            // and frame.
            EXPECT_NEAR(w->width(), 1152, 40);
            EXPECT_NEAR(w->height(), 720, 40);
            std::vector<QWidget*> sichtbar;
            for (QWidget* c : w->findChildren<QWidget*>()) {
                // Controls a user clicks are checked. Panels are left out, since they contain
                // these controls and would overlap with them by design.
                if (!c->isVisible() ||
                    !(qobject_cast<QRadioButton*>(c) || qobject_cast<QCheckBox*>(c) || qobject_cast<QXXPButton*>(c)))
                    continue;
                // A control narrower than its minimum hint would cut off its caption.
                EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
                // The controls sit in different panels, so their positions are converted to window
                // coordinates before they are compared.
                EXPECT_TRUE(w->rect().contains(QRect(c->mapTo(w, QPoint(0, 0)), c->size()))) << c->objectName().toStdString();
                sichtbar.push_back(c);
            }
            // Compares each pair once; starting at i + 1 also keeps a control from being compared
            // with itself.
            for (size_t i = 0; i < sichtbar.size(); ++i)
                for (size_t j = i + 1; j < sichtbar.size(); ++j) {
                    const QRect a(sichtbar[i]->mapTo(w, QPoint(0, 0)), sichtbar[i]->size());
                    const QRect b(sichtbar[j]->mapTo(w, QPoint(0, 0)), sichtbar[j]->size());
                    EXPECT_FALSE(a.intersects(b))
                        << sichtbar[i]->objectName().toStdString() << " / " << sichtbar[j]->objectName().toStdString();
                }
            const QFontMetrics fm(w->TDBGrid1->font());
            for (int i = 0; i < 6; ++i) {
                const ui::Column& c = w->TDBGrid1->Columns(i);
                // Column widths are in twips, so they are divided by 15 to compare them with the
                // pixel width of the heading.
                EXPECT_GE(c.Width() / 15.0, fm.horizontalAdvance(c.Caption())) << c.Caption().toStdString();
            }
            EXPECT_GT(w->Dateien.Zeilen, 0);
            // Copy 2 is from 3 March, 17:55, and copy 1 from 2 March, 18:10. The full date
            // decides, not the time of day.
            if (!sichern) EXPECT_EQ(gewaehlt(w->Dateien), QStringLiteral("TLDN001_(Kopie_2).MDB TLDN002.MDB Rechnung.LST"));
            // Taken while the window is still visible, after the layout has been checked.
            bild = w->grab().toImage();
        });
        ASSERT_FALSE(bild.isNull());
        EXPECT_TRUE(bild.save(Bildordner() + (sichern ? QStringLiteral("/datensicherung.png")
                                                      : QStringLiteral("/datenruecksicherung.png"))));
    }
}

}  // namespace

namespace {

// A station killed inside a large write transaction leaves a hot journal
// beside the client file; the restore still gives the archived content.
TEST_F(SicherungsFenster, HeissesJournalVorDerRuecksicherung) {
    const QString mandant = datenbankAnlegen();
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    // Packed before the child starts writing, so the archive holds the one account and nothing of
    // the broken transaction.
    packen(archiv, daten, {ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"))});
    {
        // Runs in a process of its own, since it has to be killed without closing the database or
        // rolling back.
        Kindprozess kind([mandant](const Kindprozess::Kanal& k) {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database d = ws.OpenDatabase(mandant);
            // With a cache of five pages SQLite has to write changed pages to the database file
            // before the commit. 4000 rows with 200 characters each are about 800 KB and far
            // exceed it, so the file is half changed and needs its journal.
            d.SqliteAusfuehren("PRAGMA cache_size = 5");
            ws.BeginTrans();
            for (int i = 0; i < 4000; ++i)
                d.Execute(QStringLiteral("INSERT INTO Konten VALUES ('%1', '%2')").arg(i).arg(QString(200, u'x')),
                          dao::dbFailOnError);
            k.melden("mitten");
            // The child stays here with the transaction open until it is killed; it is never
            // committed.
            k.warten();
        });
        ASSERT_EQ(kind.hoeren(), "mitten");
        kind.toeten();
    }
    // Precondition of the test: without a journal left behind, the restore would have nothing to
    // deal with.
    ASSERT_TRUE(QFileInfo::exists(mandant + QStringLiteral("-journal")));
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnen(false, sicherungstest::ersterSatzZuruecksichern);
    ASSERT_EQ(skript.meldungen().size(), 2u);
    EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde ordnungsgemäß")));
    // A journal left beside the restored file would be played back by SQLite at the next opening
    // and put old pages over the restored content.
    EXPECT_FALSE(QFileInfo::exists(mandant + QStringLiteral("-journal")));
    dao::Database db = dao::DBEngine::OpenDatabase(mandant);
    // One account, as in the archive, and none of the rows from the transaction.
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Konten")).Fields(0).Value().ganzWert(), 1);
    db.Close();
    // The count could be right in a file with damaged pages, so SQLite's own check is asked as
    // well.
    EXPECT_EQ(integritaet(mandant), QStringLiteral("ok"));
}

}  // namespace

namespace {

// A copy name whose rename over its target fails: the target stays as it
// was, the extracted copy is removed, and the restore says "nicht".
TEST_F(SicherungsFenster, UmbenennenScheitert) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    // The content for the archive is written to disk first because packing reads from there; the
    // current content follows after it.
    schreiben(daten + QStringLiteral("TLDN001.MDB"), "ARCHIVIERT");
    packen(archiv, daten,
           {ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), {}, QDateTime(QDate(2026, 3, 1), QTime(9, 0))),
            ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"), QStringLiteral("TLDN001_(Kopie_1).MDB"),
                               QDateTime(QDate(2026, 3, 2), QTime(9, 0)))});
    schreiben(daten + QStringLiteral("TLDN001.MDB"), "AKTUELL");
    QStringList versucht;
    // Records the attempt and returns an error number instead of renaming. File names without
    // folders keep the comparison independent of the temporary folder.
    corvexa::Ruecksicherungsnaht().umbenennen = [&](const QString& von, const QString& nach) {
        versucht << QFileInfo(von).fileName() + QStringLiteral(" -> ") + QFileInfo(nach).fileName();
        return EIO;
    };
    const QStringList vorher = QDir(daten).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ui::AntwortSkript skript;
    // One more message than in a successful restore: the failed rename is reported between the
    // first one and the closing one.
    skript.msgBox(ui::vbOK).msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnen(false, [&](ZipSicherungNeu* w) {
        w->Sicherungssatz[1]->click();
        // Preselects the current client in its newest version, the copy of 2 March, which can
        // reach its target just by renaming.
        w->Vorbelegung[1]->click();
        ASSERT_EQ(gewaehlt(w->Dateien), QStringLiteral("TLDN001_(Kopie_1).MDB"));
        // Without a safety copy no Backup folder appears among the client files, so the two
        // listings can be compared directly.
        w->DiskAufteilungSicherungskopie->setChecked(false);
        w->commask[1]->setValue(true);
        // A file whose rename failed must not be reported as replaced.
        EXPECT_TRUE(w->ErsetzteDateien().isEmpty());
    });
    // This is another hook object than the one TearDown clears, and its lambda refers to a local
    // list, so it is reset here.
    corvexa::Ruecksicherungsnaht() = {};
    // Exactly one attempt, from the copy name to the plain name; the failure is not tried again.
    EXPECT_EQ(versucht, QStringList{"TLDN001_(Kopie_1).MDB -> TLDN001.MDB"});
    EXPECT_EQ(lesen(daten + QStringLiteral("TLDN001.MDB")), QByteArray("AKTUELL"));
    // Hidden files are included, so an extracted copy left behind would be found under any name.
    QStringList nachher = QDir(daten).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    nachher.removeAll(corvexa::Sicherungsstanddatei);
    EXPECT_EQ(nachher, vorher);
    ASSERT_EQ(skript.meldungen().size(), 3u);
    EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(
        QStringLiteral("Fehler beim Umbenennen der Archivdatei in den Namen der zu ersetzenden Datei!\rNr: 0 Beschreibung: ")))
        << skript.meldungen()[1].prompt.toStdString();
    EXPECT_TRUE(skript.meldungen()[2].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde nicht ")));
}

// A station that opens the client while the restore extracts it is refused:
// the restore holds the file exclusively to its end.
TEST_F(SicherungsFenster, StationOeffnetWaehrendDesEntpackens) {
    const QString mandant = datenbankAnlegen();
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    packen(archiv, daten, {ziparchiv::ZipName(QStringLiteral("TLDN001.MDB"))});
    {
        // The live file now has two accounts and the archive one, so the count at the end tells
        // which content is there.
        dao::Database db = dao::DBEngine::OpenDatabase(mandant);
        db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('1000', 'Kasse')"), dao::dbFailOnError);
        db.Close();
    }
    // Starts a second process that tries to open the client and add an account, and returns its
    // answer. It is used twice: during the restore and after it.
    const auto station = [mandant] {
        Kindprozess kind([mandant](const Kindprozess::Kanal& k) {
            try {
                dao::Workspace ws = dao::DBEngine::CreateWorkspace();
                dao::Database d = ws.OpenDatabase(mandant);
                // Writes as well as opens. If the station got in during the restore, its row would
                // also show in the final count.
                d.Execute(QStringLiteral("INSERT INTO Konten VALUES ('1001', 'Fremd')"), dao::dbFailOnError);
                d.Close();
                k.melden("offen");
            } catch (const vb::Fehler&) {
                k.melden("abgewiesen");
            }
        });
        return kind.hoeren();
    };
    std::string antwort;
    // The hook waits for the answer, so the attempt is over before unpacking goes on and is
    // certain to fall within the restore.
    corvexa::SicherungsNaht().vorEntpacken = [&](const QString&) { antwort = station(); };
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnen(false, sicherungstest::ersterSatzZuruecksichern);
    corvexa::SicherungsNaht() = {};
    EXPECT_EQ(antwort, "abgewiesen");
    ASSERT_EQ(skript.meldungen().size(), 2u);
    EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde ordnungsgemäß")));
    dao::Database db = dao::DBEngine::OpenDatabase(mandant);
    // 1 is the archived state; 2 would be the file as it was before the restore, and any row of
    // the station would add to the count.
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Konten")).Fields(0).Value().ganzWert(), 1);
    db.Close();
    EXPECT_EQ(integritaet(mandant), QStringLiteral("ok"));
    // once the restore has ended the station opens it
    EXPECT_EQ(station(), "offen");
}

}  // namespace

namespace {

// A name whose copy marker goes before its last four characters: stored as
// "Brie_(Kopie_1)f.LL" beside the older "Brief.LL", restored as "Brief.LL".
TEST_F(SicherungsFenster, KopienameMitKurzerEndungHinUndZurueck) {
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungZusatz.ZIP");
    schreiben(prog + QStringLiteral("Brief.LL"), "ALTER BRIEF");
    // The older version goes in under the plain name, so the backup that follows has to find a
    // copy name for the new one.
    packen(archiv, prog, {ziparchiv::ZipName(QStringLiteral("Brief.LL"), {}, QDateTime(QDate(2026, 3, 1), QTime(9, 0)))});
    schreiben(prog + QStringLiteral("Brief.LL"), "NEUER BRIEF");
    // The usual masks do not cover *.LL. The added one starts with the semicolon that separates it
    // from them.
    oeffnenMit(werte(true), QStringLiteral(";") + prog + QStringLiteral("*.LL"), [&](ZipSicherungNeu* f) {
        f->Sicherungssatz[2]->click();
        f->NurGeänderteDateien->click();
        // The default for equal names adds a copy; without it the test would not reach the copy
        // name.
        ASSERT_TRUE(f->DateiGleich[1]->isChecked());
        f->commask[1]->setValue(true);
    });
    EXPECT_TRUE(unzipTest(archiv));
    EXPECT_TRUE(eintraege(archiv).contains(QStringLiteral("Brief.LL")));
    EXPECT_TRUE(eintraege(archiv).contains(QStringLiteral("Brie_(Kopie_1)f.LL")));
    // A third content, so the final check can tell the restored copy from the older entry and from
    // a file left untouched.
    schreiben(prog + QStringLiteral("Brief.LL"), "AKTUELL");
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
    oeffnenMit(werte(false), QStringLiteral(";") + prog + QStringLiteral("*.LL"), [&](ZipSicherungNeu* f) {
        f->Sicherungssatz[2]->click();
        // Starts from no ticks, so the row switched by hand is the sole one.
        f->Vorbelegung[4]->click();
        const long zeile = f->Dateien.Liste.Find(0, 1, vb::Variant(QStringLiteral("Brie_(Kopie_1)f.LL")));
        // Find gives a negative number when the name is missing, which must not be passed on as a
        // row.
        ASSERT_GE(zeile, 0);
        f->ZeileUmschalten(zeile);
        ASSERT_EQ(gewaehlt(f->Dateien), QStringLiteral("Brie_(Kopie_1)f.LL"));
        f->commask[1]->setValue(true);
    });
    ASSERT_EQ(skript.meldungen().size(), 2u);
    EXPECT_TRUE(skript.meldungen()[1].prompt.startsWith(QStringLiteral("Die Rücksicherung wurde ordnungsgemäß")));
    // The content of the copy under the plain name: the marker was taken out from the middle of
    // "Brie_(Kopie_1)f.LL", not just from before an extension.
    EXPECT_EQ(lesen(prog + QStringLiteral("Brief.LL")), QByteArray("NEUER BRIEF"));
    EXPECT_FALSE(QFileInfo::exists(prog + QStringLiteral("Brie_(Kopie_1)f.LL")));
}

}  // namespace

namespace {

// Sends a real press and release, so unlike click() it also depends on where the control reacts to
// the mouse.
void mausklick(QWidget* w) {
    // a radio button takes the click on its indicator
    const QPoint stelle = qobject_cast<QRadioButton*>(w) ? QPoint(6, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, stelle);
}

// Reads the whole file and gives an empty array if it cannot be opened, which no SHA-256 value
// equals.
QByteArray dateiHash(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// A damaged archive and a cut one, chosen with the mouse: the damaged one
// is named with its entry, nothing is restored and the message says that
// the current data are unchanged (no question about aborting, no hint on
// activating restored data); the cut one is named as no readable archive
// and the list stays empty with the reason shown. The client file keeps its
// hash, and no "0%" stands over the result.
TEST_F(SicherungsFenster, BeschaedigteArchiveNennenDatei) {
    const QString mandant = datenbankAnlegen();
    const QString archiv = ziel + QStringLiteral("TaldrinSicherungMandanten.ZIP");
    packen(archiv, daten, {ziparchiv::ZipName(QStringLiteral("TLDN001.MDB")), ziparchiv::ZipName(QStringLiteral("TLDN002.MDB"))});
    // Both cases are derived from these bytes, so the damage of the first does not carry over to
    // the second.
    const QByteArray heil = lesen(archiv);
    {
        // the books went on after the backup
        dao::Database db = dao::DBEngine::OpenDatabase(mandant);
        // Makes the live file differ from the archived one. If the restore replaced it, the hash
        // would change.
        db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('4711', 'Nach der Sicherung')"),
                   dao::dbFailOnError);
        db.Close();
    }
    const QByteArray vorher = dateiHash(mandant), vorher2 = lesen(daten + QStringLiteral("TLDN002.MDB"));
    struct Fall {
        const char* name;
        std::function<QByteArray()> archivbytes;
        // Decides which half of the checks runs: with a readable list the restore is started,
        // otherwise the test ends at the empty list.
        bool liste;  // false: the list is not readable
        QStringList erwartet;
    };
    const std::vector<Fall> faelle = {
        {"Prüfsumme falsch",
         [&] {
             QByteArray a = heil;
             // Every SQLite file begins with this text, so it marks where the data of the database
             // entry start in the archive. 15 is its length without the closing zero.
             const qsizetype kopf = a.indexOf(QByteArray("SQLite format 3", 15));
             // An exclusive or with a value other than 0 changes the byte whatever it was. The
             // length stays the same, so the directory of the archive can still be read and the
             // damage shows in the checksum.
             a[kopf + 200] = char(a[kopf + 200] ^ 0x55);
             return a;
         },
         true,
         {QStringLiteral("Die Rücksicherung wurde nicht ordnungsgemäß beendet."),
          QStringLiteral("Das Sicherungsarchiv ist beschädigt:\r") + archiv + QStringLiteral("\rEintrag: TLDN001.MDB"),
          QStringLiteral("Es wurde nichts zurückgesichert; die aktuellen Daten sind unverändert.")}},
        {"abgeschnitten", [&] { return heil.left(heil.size() / 2); }, false,
         {QStringLiteral("Die Datei ist kein lesbares Zip-Archiv:\r") + archiv,
          QStringLiteral("Die Liste der Dateien bleibt deshalb leer")}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Written before the window opens, so the list is already read from the damaged archive.
        schreiben(archiv, f.archivbytes());
        ui::AntwortSkript skript;
        skript.msgBox(ui::vbOK).msgBox(ui::vbOK);
        oeffnen(false, [&](ZipSicherungNeu* w) {
            mausklick(w->Sicherungssatz[1]);
            ASSERT_TRUE(w->Sicherungssatz[1]->isChecked());
            if (!f.liste) {
                // A ZIP file keeps its directory at the end, which half the file no longer has, so
                // there is nothing to list.
                EXPECT_EQ(w->Dateien.Zeilen, 0);
                EXPECT_TRUE(w->StatusAnzeige->Caption().startsWith(QStringLiteral("Die Datei ist kein lesbares Zip-Archiv")))
                    << w->StatusAnzeige->Caption().toStdString();
                EXPECT_FALSE(w->commask[1]->Enabled());
                // Leaves the checks only; the helper still closes the window.
                return;
            }
            mausklick(w->Vorbelegung[0]);
            ASSERT_EQ(w->Dateien.GewaehlteDateien, 2);
            mausklick(w->commask[1]);
            // A negative value means that no progress bar is drawn over the result text.
            EXPECT_LT(w->StatusAnzeige->FloodPercent(), 0);
        });
        QStringList texte;
        // All messages are collected. The expected parts have to be together in the last one,
        // while the unwanted texts must not occur in any.
        for (const auto& mm : skript.meldungen()) texte << mm.prompt;
        const QString alle = texte.join(u'\n');
        ASSERT_FALSE(texte.isEmpty());
        for (const QString& t : f.erwartet) EXPECT_TRUE(texte.back().contains(t)) << t.toStdString() << "\n" << alle.toStdString();
        for (const char* nie : {"Soll die Aktion abgebrochen werden?", "könnte evtl. fehlerhaft", "Falls Sie Mandantendaten",
                                ".TLDN"})
            EXPECT_FALSE(alle.contains(QString::fromUtf8(nie))) << nie << "\n" << alle.toStdString();
        EXPECT_EQ(dateiHash(mandant), vorher);
        // The entry of TLDN002.MDB was undamaged and ticked, yet it is not restored either: one
        // bad entry stops the whole run before anything is replaced.
        EXPECT_EQ(lesen(daten + QStringLiteral("TLDN002.MDB")), vorher2);
    }
}

// After a backup the result text stands alone: no bar and no "0%" over it.
TEST_F(SicherungsFenster, ErgebnistextOhneProzentanzeige) {
    oeffnen(true, [&](ZipSicherungNeu* w) {
        mausklick(w->Sicherungssatz[2]);
        // "Only changed files" is on by default, so this also shows that newly written files count
        // as changed; without a ticked file the run would have nothing to pack.
        ASSERT_GT(w->Dateien.GewaehlteDateien, 0);
        mausklick(w->commask[1]);
        EXPECT_TRUE(w->StatusAnzeige->Caption().contains(QStringLiteral("Bytes wurden komprimiert")))
            << w->StatusAnzeige->Caption().toStdString();
        EXPECT_LT(w->StatusAnzeige->FloodPercent(), 0);
    });
}

}  // namespace
