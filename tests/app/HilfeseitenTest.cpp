// The help pages: every context number the windows and menus pass has its
// section, unknown numbers show the contents, a missing page says which
// file it looked for, and F1 hands the page to the desktop's browser.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <set>

#include "AppUmgebung.h"
#include "app/MDIForm1.h"
#include "masterdata/Stammdatenarten.h"
#include "platform/help/Hilfeseiten.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"

namespace {

const QString Hilfedatei = QStringLiteral(TALDRIN_BINARY_DIR "/app/Taldrin.CHM");

// Numbers the code passes as literals or from its tables.
std::set<int> kontextnummernDerQuellen() {
    std::set<int> n;
    // Each capture group of a pattern yields one number. The conditional form has two, so
    // "mHilfeContextId = neu ? 110 : 120" adds both 110 and 120.
    const struct {
        const char* datei;  // empty: every source file
        const char* muster;
    } regeln[] = {
        {"", "HelpContextID\\s*=\\s*(\\d+)"},
        {"", "mHilfeContextId\\s*=\\s*\\w+\\s*\\?\\s*(\\d+)\\s*:\\s*(\\d+)"},
        {"", "ModaleFensterPositionen, (\\d+),"},
        {"lists/StammTabellenEinrichtung.cpp", "case \\d+: return (\\d+);"},
        {"maintenance/MandantWechselForm.cpp", "\\{\"[^\"]+\", (\\d+), \""},
    };
    const QStringList ordner = {"core",     "app",     "posting", "framework", "masterdata", "entry",   "journal",
                                "lists",    "reports", "invoicing", "import",  "maintenance", "options", "users",
                                "dialogs",  "button",  "updater"};
    for (const QString& o : ordner) {
        QDirIterator it(QStringLiteral(TALDRIN_SOURCE_DIR "/") + o, {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pfad = it.next();
            QFile f(pfad);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (const auto& r : regeln) {
                // A rule with a file name applies only to paths ending in it; the check on the
                // first character lets rules with an empty name through for every file.
                if (*r.datei && !pfad.endsWith(QString::fromUtf8(r.datei))) continue;
                const QRegularExpression re(QString::fromUtf8(r.muster));
                for (auto m = re.globalMatch(text); m.hasNext();) {
                    const QRegularExpressionMatch x = m.next();
                    // Group 0 is the whole match, so counting starts at 1.
                    for (int g = 1; g <= x.lastCapturedIndex(); ++g) n.insert(x.captured(g).toInt());
                }
            }
        }
    }
    // Zero is not looked up as a context, so it must not demand a section of its own.
    n.erase(0);
    return n;
}

}  // namespace

TEST(Hilfeseiten, JedeKontextnummerHatIhrenAbschnitt) {
    std::set<int> nummern = kontextnummernDerQuellen();
    // Guards the test itself: if the patterns stopped matching the sources, the loop below would
    // check next to nothing and still pass.
    ASSERT_GT(nummern.size(), 40u);
    for (const Stammdatenartinfo& a : Stammdatenarten()) nummern.insert(a.HilfeKontext);
    // What "Direkthilfe" passes: the number of any menu entry or tool.
    {
        Programmordner programm;
        MDIForm1 f;
        f.Laden();
        for (int b = 0; b < f.ActiveBar21->BandAnzahl(); ++b) {
            ui::Band* band = f.ActiveBar21->BandAt(b);
            for (int i = 0; i < band->ToolAnzahl(); ++i) {
                const ui::Tool* t = band->ToolAt(i);
                // Separators, window lists and tools with an ID outside 1 to 7999 are passed over,
                // so no help section is demanded for them.
                if (t->ControlType() == ui::ToolTrennlinie || t->ControlType() == ui::ToolFensterliste || t->ID() <= 0 ||
                    t->ID() >= 8000)
                    continue;
                nummern.insert(t->ID());
            }
        }
    }
    // Erased again, since the master data table may have brought a zero back in.
    nummern.erase(0);
    for (int n : nummern) {
        const hilfe::Seite s = hilfe::SeiteFinden(Hilfedatei, ui::HilfeKontext, n);
        // A number without a section gets the contents page with an empty anchor, so comparing the
        // anchor is what reveals the gap. EXPECT lets the loop go on and report each missing
        // number in one run.
        EXPECT_EQ(s.anker, QStringLiteral("kontext-%1").arg(n)) << "no help section for context " << n;
        EXPECT_TRUE(QFileInfo(s.datei).isFile()) << n;
    }
}

TEST(Hilfeseiten, InhaltStichwoerterUndUnbekannterKontext) {
    const QString ordner = QStringLiteral(TALDRIN_BINARY_DIR "/app/Hilfe/");
    struct Fall {
        int befehl, daten;
        const char* datei;
        const char* anker;
    };
    // The pages are expected in the folder Hilfe next to the help file. Contents, index and the
    // unknown number 999999 come without an anchor, while 110 and 2200 lead to a section within a
    // topic page.
    const Fall faelle[] = {
        {ui::HilfeInhalt, 0, "index.html", ""},
        {ui::HilfeIndex, 0, "stichwort.html", ""},
        {ui::HilfeKontext, 999999, "index.html", ""},
        {ui::HilfeKontext, 110, "buchen.html", "kontext-110"},
        {ui::HilfeKontext, 2200, "faktura.html", "kontext-2200"},
    };
    for (const Fall& f : faelle) {
        const hilfe::Seite s = hilfe::SeiteFinden(Hilfedatei, f.befehl, f.daten);
        EXPECT_EQ(s.datei, ordner + QString::fromUtf8(f.datei)) << f.daten;
        EXPECT_EQ(s.anker, QString::fromUtf8(f.anker)) << f.daten;
        EXPECT_TRUE(QFileInfo(s.datei).isFile()) << s.datei.toStdString();
    }
    // The space in the path must arrive as %20, and the anchor must follow an unescaped # to work
    // as a fragment.
    EXPECT_EQ(hilfe::Seitenadresse({QStringLiteral("/opt/Tal drin/Hilfe/buchen.html"), QStringLiteral("kontext-110")}),
              QStringLiteral("file:///opt/Tal%20drin/Hilfe/buchen.html#kontext-110"));
}

// The help file without its pages, and no help file at all: the message
// names the file looked for; nothing is started.
TEST(Hilfeseiten, FehlendeSeiteNenntDieDatei) {
    testApp();
    QTemporaryDir dir;
    const QString chm = dir.filePath(QStringLiteral("Taldrin.CHM"));
    // An empty file is enough: the help file then exists, and the search gets as far as the
    // missing pages.
    QFile(chm).open(QIODevice::WriteOnly);
    struct Fall {
        QString hilfedatei;
        int befehl, daten;
        QString gesucht;
    };
    // With the help file present, the contents page is the one named, even for context 110, as no
    // page holds that section. Without the help file, the help file itself is named.
    const Fall faelle[] = {
        {chm, ui::HilfeKontext, 110, dir.filePath(QStringLiteral("Hilfe/index.html"))},
        {chm, ui::HilfeInhalt, 0, dir.filePath(QStringLiteral("Hilfe/index.html"))},
        {dir.filePath(QStringLiteral("TldnFakt.CHM")), ui::HilfeInhalt, 0, dir.filePath(QStringLiteral("TldnFakt.CHM"))},
    };
    for (const Fall& f : faelle) {
        // A new script for each case keeps the count of messages at one.
        ui::AntwortSkript skript;
        hilfe::SeiteZeigen(nullptr, f.hilfedatei, f.befehl, f.daten);
        ASSERT_EQ(skript.meldungen().size(), 1u);
        EXPECT_EQ(skript.meldungen()[0].prompt, QStringLiteral("Die Hilfe ist nicht verfügbar.\r\rGesuchte Hilfedatei: ") + f.gesucht);
    }
}

// F1 in a window reaches the browser through xdg-open with the page of the
// window's context; here xdg-open is a script that writes down its argument.
TEST(Hilfeseiten, F1OeffnetDieSeiteImBrowser) {
    testApp();
    QTemporaryDir dir;
    const QString protokoll = dir.filePath(QStringLiteral("geoeffnet.txt"));
    {
        // The block closes the file before it is run. Until then the text could still sit in the
        // buffer, and Linux refuses to execute a file that is open for writing.
        QFile skript(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(skript.open(QIODevice::WriteOnly));
        // The arguments go to a side file that is then renamed, so the waiting loop, which only
        // looks for the name, cannot read a half-written record. arg() replaces all three %1 with
        // the path, while %s stays for printf.
        skript.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.neu\" && mv \"%1.neu\" \"%1\"\n").arg(protokoll).toUtf8());
        skript.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray pfadVorher = qgetenv("PATH");
    // The test folder comes first, so its xdg-open is found before an installed one. The old path
    // stays behind it because the script needs mv.
    qputenv("PATH", dir.path().toUtf8() + ':' + pfadVorher);
    hilfe::BrowserhilfeEinrichten();
    const QString dateiVorher = ui::Hilfedatei();
    ui::HilfedateiSetzen(Hilfedatei);
    {
        // Catches a message box that would otherwise wait for a user; none may appear when the
        // start succeeds.
        ui::AntwortSkript still;
        ui::HilfeZeigen(nullptr, ui::Hilfedatei(), ui::HilfeKontext, 850);
        EXPECT_TRUE(still.meldungen().empty());
    }
    QElapsedTimer uhr;
    // The script runs as a process of its own, so its record appears some time after the call. The
    // wait ends after 20 seconds at the latest.
    uhr.start();
    while (!QFile::exists(protokoll) && uhr.elapsed() < 20000) QThread::msleep(20);
    // Display, help file and PATH hold for the whole process. They are reset before the ASSERT
    // below, which leaves the test at once when it fails.
    ui::HilfeanzeigeSetzen({});
    ui::HilfedateiSetzen(dateiVorher);
    qputenv("PATH", pfadVorher);
    QFile f(protokoll);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "xdg-open was not started";
    // Each argument would stand on its own line, so the comparison also fails if more than the one
    // address was passed. Context 850 belongs to optionen.html.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(),
              QUrl::fromLocalFile(QStringLiteral(TALDRIN_BINARY_DIR "/app/Hilfe/optionen.html")).toString() +
                  QStringLiteral("#kontext-850"));
}

// When the browser cannot be reached, F1 says so and names the page: no
// xdg-open at all, or one that finds no browser (its exit code 3).
TEST(Hilfeseiten, OhneBrowserSagtF1EsMitDerSeite) {
    testApp();
    // A script that kills itself ends by a signal and has no exit code of its own; the same
    // message is expected for it as for exit code 3.
    const struct {
        const char* skript;  // nullptr: no xdg-open on the path
        const char* meldung;
    } faelle[] = {
        {nullptr, "Die Hilfe konnte nicht im Browser geöffnet werden (xdg-open fehlt)."},
        {"#!/bin/sh\nexit 3\n", "Die Hilfe konnte nicht im Browser geöffnet werden: es ist kein Browser eingerichtet"},
        {"#!/bin/sh\nkill -9 $$\n", "Die Hilfe konnte nicht im Browser geöffnet werden: es ist kein Browser eingerichtet"},
    };
    const QByteArray pfadVorher = qgetenv("PATH");
    hilfe::BrowserhilfeEinrichten();
    const QString dateiVorher = ui::Hilfedatei();
    ui::HilfedateiSetzen(Hilfedatei);
    const QString seite = QStringLiteral(TALDRIN_BINARY_DIR "/app/Hilfe/optionen.html");
    for (const auto& f : faelle) {
        // Each case gets an empty folder, so the script of the case before cannot be found in the
        // one without xdg-open.
        QTemporaryDir dir;
        if (f.skript) {
            QFile skript(dir.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(skript.open(QIODevice::WriteOnly));
            skript.write(f.skript);
            skript.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // Unlike in the test above, the old path is not appended, or an installed xdg-open would
        // be found. The scripts still run, as they name /bin/sh in full and use only what the
        // shell has built in.
        qputenv("PATH", dir.path().toUtf8());
        ui::AntwortSkript skript;
        ui::HilfeZeigen(nullptr, ui::Hilfedatei(), ui::HilfeKontext, 850);
        QElapsedTimer uhr;
        // The message may come only after the started process has ended, so the loop handles
        // events while waiting instead of merely sleeping.
        uhr.start();
        while (skript.meldungen().empty() && uhr.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Put back before the ASSERT, which could otherwise leave the process with the path of a
        // deleted folder.
        qputenv("PATH", pfadVorher);
        ASSERT_EQ(skript.meldungen().size(), 1u) << f.meldung;
        const QString text = skript.meldungen()[0].prompt;
        // Only the start and the end of the text are fixed; what stands between the reason and the
        // page may vary.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(f.meldung))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Hilfeseite: ") + seite)) << text.toStdString();
    }
    ui::HilfeanzeigeSetzen({});
    ui::HilfedateiSetzen(dateiVorher);
}
