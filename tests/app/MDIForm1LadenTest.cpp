// The main window's load and unload: layout files, the additions, the
// status band, the report job.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "AppUmgebung.h"
#include "core/Optionen.h"
#include "app/MDIForm1.h"
#include "platform/report/ReportJob.h"

namespace {

// A missing band gives -1, which keeps it apart from a band that exists but lacks the tool. Each
// comparison adds 0 or 1.
int anzahl(ui::Befehlsleiste* l, const char* band, const char* tool) {
    ui::Band* b = l->BandNamens(QString::fromUtf8(band));
    if (!b) return -1;
    int n = 0;
    for (int i = 0; i < b->ToolAnzahl(); ++i) n += b->ToolAt(i)->Name() == QString::fromUtf8(tool);
    return n;
}

// Counting by index is needed to notice a duplicate: a lookup by name returns one band and would
// hide a second of the same name.
int bandAnzahl(ui::Befehlsleiste* l, const char* name) {
    int n = 0;
    for (int i = 0; i < l->BandAnzahl(); ++i) n += l->BandAt(i)->Name() == QString::fromUtf8(name);
    return n;
}

// Counts by ID instead of name. Here a missing band gives 0, because the pointer is tested in the
// loop condition.
int idAnzahl(ui::Befehlsleiste* l, const char* band, int id) {
    ui::Band* b = l->BandNamens(QString::fromUtf8(band));
    int n = 0;
    for (int i = 0; b && i < b->ToolAnzahl(); ++i) n += b->ToolAt(i)->ID() == id;
    return n;
}

// The shared check that every addition made while loading is there exactly once: 0 would mean it
// was not added, 2 that it was added to a layout that already had it. The tests call it after a
// first start, after a reload and after an unreadable file.
void zusaetzeEinmal(ui::Befehlsleiste* l) {
    EXPECT_EQ(anzahl(l, "mi?", "Benutzeranmeldung"), 1);
    EXPECT_EQ(idAnzahl(l, "mi?", 492), 1);
    EXPECT_EQ(bandAnzahl(l, "MDIListe"), 1);
    EXPECT_EQ(anzahl(l, "Optionen", "ErweitertesSicherheitskonzept"), 1);
    EXPECT_EQ(anzahl(l, "Auswerten", "Buchungshistorie"), 1);
}

}  // namespace

// With no layout files in the program folder the window starts from its built-in design, and the
// additions must land at fixed positions in it.
TEST(MDIForm1Laden, ErsterStartOhneLayoutdateien) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Befehlsleiste* l = f.ActiveBar21;
    zusaetzeEinmal(l);
    // The help menu: its five tools, then the separator and the login.
    ui::Band* hilfe = l->BandNamens(QStringLiteral("mi?"));
    ASSERT_EQ(hilfe->ToolAnzahl(), 7);
    // The five original tools take indexes 0 to 4, so the separator is at 5 and the login at 6.
    EXPECT_EQ(hilfe->ToolAt(5)->ControlType(), ui::ToolTrennlinie);
    EXPECT_EQ(hilfe->ToolAt(6)->Shortcuts(), QStringList{QStringLiteral("Control+Shift+B")});
    // Inserted right after "Datenlaufwerk" and after "Sammelbeleg".
    EXPECT_EQ(l->BandNamens(QStringLiteral("Optionen"))->ToolAt(4)->Name(), QStringLiteral("OptionenDatenlaufwerk"));
    // The addition sits one place behind its neighbour, 5 after 4 here and 4 after 3 in the next
    // band. A change to the design that moves these neighbours has to be followed here.
    EXPECT_EQ(l->BandNamens(QStringLiteral("Optionen"))->ToolAt(5)->Name(), QStringLiteral("ErweitertesSicherheitskonzept"));
    EXPECT_EQ(l->BandNamens(QStringLiteral("Auswerten"))->ToolAt(3)->Name(), QStringLiteral("AuswertenSammelbeleg"));
    ui::Tool* historie = l->BandNamens(QStringLiteral("Auswerten"))->ToolAt(4);
    EXPECT_EQ(historie->Name(), QStringLiteral("Buchungshistorie"));
    EXPECT_EQ(historie->ToolTipText(), historie->Description());
    EXPECT_FALSE(historie->Picture().isNull());
    // The new command must also be in the library, not just in the menu band.
    ASSERT_NE(l->BibliothekNamens(QStringLiteral("Buchungshistorie")), nullptr);
    EXPECT_EQ(l->BibliothekNamens(QStringLiteral("Buchungshistorie"))->Category(), QStringLiteral("Auswerten"));
    // 80 % of the screen, centred.
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    // On a screen 1000 pixels wide the window would be 800 wide with its left edge at 100. Two
    // pixels of tolerance absorb the rounding.
    EXPECT_NEAR(f.width(), s.width() * 0.8, 2);
    EXPECT_NEAR(f.height(), s.height() * 0.8, 2);
    EXPECT_NEAR(f.x(), (s.width() - f.width()) / 2, 2);
}

// Loading gives a normal window a new size, but not a maximized one. The size is set before
// maximizing and must come back when the window returns to its normal state.
TEST(MDIForm1Laden, MaximiertBehaeltSeineGroesse) {
    Programmordner programm;
    MDIForm1 f;
    f.resize(333, 222);
    f.setWindowState(Qt::WindowMaximized);
    f.Laden();
    f.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(f.size(), QSize(333, 222));
}

// The first window makes changes and writes them on closing. Two further starts must find the
// user's changes, without a second set of additions.
TEST(MDIForm1Laden, LayoutUeberSpeichernUndLadenOhneDoppelteZusaetze) {
    Programmordner programm;
    {
        MDIForm1 f;
        f.Laden();
        ui::Befehlsleiste* l = f.ActiveBar21;
        // The user's changes: a command removed, a caption changed, a bar
        // hidden, the year command renamed in the file.
        ui::Band* haupt = l->BandNamens(QStringLiteral("mtbHauptleiste"));
        // Index 2 is the RodezuzRechnung tool. Its removal takes the bar from 19 tools to the 18
        // expected below.
        ASSERT_TRUE(haupt->ToolEntfernen(2));
        haupt->ToolAt(0)->setCaption(QStringLiteral("Erfassen"));
        haupt->setVisible(false);
        // This caption is the exception among the changes: loading sets it to its fixed text
        // again, so "Alt" must not survive.
        l->BandNamens(QStringLiteral("Buchen"))
            ->ToolNamens(QStringLiteral("BuchenBuchungsjahr"))
            ->setCaption(QStringLiteral("Alt"));
        f.close();
    }
    ASSERT_TRUE(QFile::exists(programm.pfad(QStringLiteral("TaldrinMenu.cb2"))));
    ASSERT_TRUE(QFile::exists(programm.pfad(QStringLiteral("TaldrinMenu.chg"))));
    // The second pass reads what the first pass saved on closing. Additions that pile up with each
    // save would show here as a count of 2 or more.
    for (int start = 0; start < 2; ++start) {
        MDIForm1 f;
        f.Laden();
        ui::Befehlsleiste* l = f.ActiveBar21;
        ui::Band* haupt = l->BandNamens(QStringLiteral("mtbHauptleiste"));
        EXPECT_EQ(haupt->ToolAnzahl(), 18);
        EXPECT_EQ(haupt->ToolAt(0)->Caption(), QStringLiteral("Erfassen"));
        EXPECT_EQ(anzahl(l, "mtbHauptleiste", "RodezuzRechnung"), 0);
        EXPECT_FALSE(haupt->Visible());
        zusaetzeEinmal(l);
        EXPECT_EQ(l->BandNamens(QStringLiteral("Buchen"))->ToolNamens(QStringLiteral("BuchenBuchungsjahr"))->Caption(),
                  QStringLiteral("Jahreswechsel / Monatsabschluss"));
        f.close();
    }
}

// Closing writes two files. With the whole layout deleted, the change file left behind must not be
// applied, so the bar hidden in the first run is visible again.
TEST(MDIForm1Laden, AenderungsdateiOhneGanzesLayoutZaehltNicht) {
    Programmordner programm;
    {
        MDIForm1 f;
        f.Laden();
        f.ActiveBar21->BandNamens(QStringLiteral("mtbHauptleiste"))->setVisible(false);
        f.close();
    }
    QFile::remove(programm.pfad(QStringLiteral("TaldrinMenu.cb2")));
    MDIForm1 f;
    f.Laden();
    EXPECT_TRUE(f.ActiveBar21->BandNamens(QStringLiteral("mtbHauptleiste"))->Visible());
}

// The file breaks off inside the "baender" array and is not valid JSON. Loading must fall back to
// the complete design with its 19 toolbar tools and still make the additions.
TEST(MDIForm1Laden, KaputteLayoutdateiLaesstDenEntwurf) {
    Programmordner programm;
    QFile cb2(programm.pfad(QStringLiteral("TaldrinMenu.cb2")));
    ASSERT_TRUE(cb2.open(QIODevice::WriteOnly));
    cb2.write("{\"format\": \"Taldrin-Befehlsleiste\", \"version\": 1, \"baender\": [");
    // Closing here puts the bytes on disk before the window reads the file.
    cb2.close();
    MDIForm1 f;
    f.Laden();
    EXPECT_EQ(f.ActiveBar21->BandNamens(QStringLiteral("mtbHauptleiste"))->ToolAnzahl(), 19);
    zusaetzeEinmal(f.ActiveBar21);
}

// The ini key decides over the stored layout whenever it holds a readable Boolean; otherwise the
// layout decides. Each case therefore pairs an ini text with the state stored in the layout.
TEST(MDIForm1Laden, StatuszeileNachIniSchluessel) {
    struct Fall {
        const char* ini;
        bool layoutSichtbar;  // as the stored layout has the band
        bool erwartet;
    };
    // 0 and False hide the band, -1 and True show it. Upper and lower case in section and key make
    // no difference, nor do spaces around the equals sign. "vielleicht" appears with both layout
    // states, because one alone could not tell "as the layout" from a fixed default.
    const Fall faelle[] = {
        {"", true, true},                             // no key: shown
        {"[AlleMandanten]\nStatuszeile=0\n", true, false},
        {"[AlleMandanten]\nStatuszeile=-1\n", false, true},
        {"[AlleMandanten]\nStatuszeile=False\n", true, false},
        {"[alleMandanten]\nSTATUSZEILE = True\n", false, true},
        {"[AlleMandanten]\nStatuszeile=vielleicht\n", false, false},  // not a Boolean: as the layout
        {"[AlleMandanten]\nStatuszeile=vielleicht\n", true, true},
    };
    for (const Fall& fall : faelle) {
        Programmordner programm;
        // Only a hidden band needs a run beforehand, whose closing stores that state. The other
        // cases start without layout files, where the band is visible by design.
        if (!fall.layoutSichtbar) {
            MDIForm1 f;
            f.Laden();
            f.ActiveBar21->BandNamens(QStringLiteral("msb"))->setVisible(false);
            f.close();
        }
        // The ini is written after the preparing run, so that run cannot be influenced by it.
        programm.iniSchreiben(fall.ini);
        MDIForm1 f;
        f.Laden();
        EXPECT_EQ(f.ActiveBar21->BandNamens(QStringLiteral("msb"))->Visible(), fall.erwartet) << fall.ini;
        f.ActiveBar21->RecalcLayout();
        ASSERT_NE(f.ActiveBar21->statusleiste(), nullptr);
        // The main window is never shown, so isVisible would be false in every case. isVisibleTo
        // asks whether the bar would appear if the window did.
        EXPECT_EQ(f.ActiveBar21->statusleiste()->isVisibleTo(&f), fall.erwartet) << fall.ini;
    }
}

// The report job lives as long as the window: opened on loading, gone after closing. Two options
// get the flag and two its opposite, so an option wired to the wrong setting is noticed in at
// least one of the passes unless both have equal values.
TEST(MDIForm1Laden, EinReportjobMitDenOptionenDesProgramms) {
    for (bool an : {false, true}) {
        Programmordner programm;
        Optionen().VorschaumitKomprimierung = an;
        Optionen().VorschauSofortAnzeige = !an;
        Optionen().SummenZeilenSofortBerechnen = an;
        Optionen().ZeilenAbstandGenauer = !an;
        // Counted relative to the jobs already open, so the test does not depend on starting from
        // zero.
        const int vorher = report::OffeneJobs();
        // The number is kept outside the block because it is needed once the window is gone.
        int32_t job = 0;
        {
            MDIForm1 f;
            f.Laden();
            job = ReportJob;
            EXPECT_TRUE(report::JobOffen(job));
            EXPECT_EQ(report::OffeneJobs(), vorher + 1);
            const auto verlauf = report::Optionsverlauf(job);
            // The history keeps the options in the order they were set, and the pair 70 and 1252
            // has to come first. An option added to the loading code changes the count of 13.
            ASSERT_EQ(verlauf.size(), 13u);
            EXPECT_EQ(verlauf.front(), std::make_pair(70, int64_t(1252)));
            // True is stored as -1 and false as 0, so a comparison with 1 would fail.
            EXPECT_EQ(report::OptionLesen(job, report::OptionVorschauKomprimiert), an ? -1 : 0);
            EXPECT_EQ(report::OptionLesen(job, report::OptionVorschauSofort), an ? 0 : -1);
            EXPECT_EQ(report::OptionLesen(job, report::OptionSummenSofort), an ? -1 : 0);
            EXPECT_EQ(report::OptionLesen(job, report::OptionZeilenabstandGenau), an ? 0 : -1);
            f.close();
        }
        EXPECT_FALSE(report::JobOffen(job));
        EXPECT_EQ(report::OffeneJobs(), vorher);
    }
}
