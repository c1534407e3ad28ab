// The library's shared routines: INI access, window places, paths and texts.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <sys/stat.h>

#include "DialogUmgebung.h"
#include "common/Dateihilfen.h"
#include "dialogs/Module1.h"
#include "platform/ini/Profildatei.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Datum.h"

using namespace corvexa;

// The routines are called directly, on temporary folders and on widgets that are never part of a
// real dialog. INI values and window places are checked in both directions, written by one routine
// and read by another, while paths and texts run through tables of input and expected result. Two
// settings outlive a call and are put back by the test that changes them: the current directory
// and the twips per pixel. Tests with widgets call testApp first, because a QWidget needs a
// running QApplication.
TEST(Module1, IniLesenUndSchreiben) {
    QTemporaryDir ordner;
    const QString ini = ordner.filePath(QStringLiteral("Taldrin.INI"));
    IniDateiSchreiben(QStringLiteral("ZipSicherung"), QStringLiteral("Laufwerk"), vb::Variant(QStringLiteral("/mnt/usb")), ini);
    // A number is stored as its text and comes back as "12".
    IniDateiSchreiben(QStringLiteral("ZipSicherung"), QStringLiteral("Anzahl"), vb::Variant(int32_t(12)), ini);
    // Section and key without regard to case.
    EXPECT_EQ(IniDateiLesen(QStringLiteral("zipsicherung"), QStringLiteral("LAUFWERK"), QStringLiteral("x"), ini),
              QStringLiteral("/mnt/usb"));
    EXPECT_EQ(IniDateiLesen(QStringLiteral("ZipSicherung"), QStringLiteral("Anzahl"), {}, ini), QStringLiteral("12"));
    EXPECT_EQ(IniDateiLesen(QStringLiteral("ZipSicherung"), QStringLiteral("Fehlt"), QStringLiteral("Vorgabe"), ini),
              QStringLiteral("Vorgabe"));
    // A value is cut at 1023 characters.
    IniDateiSchreiben(QStringLiteral("S"), QStringLiteral("Lang"), vb::Variant(QString(1500, u'x')), ini);
    // 1500 characters went in, 1023 come back.
    EXPECT_EQ(IniDateiLesen(QStringLiteral("S"), QStringLiteral("Lang"), {}, ini).size(), 1023);
    // An empty file name: "" even with a default, and nothing written.
    EXPECT_EQ(IniDateiLesen(QStringLiteral("ZipSicherung"), QStringLiteral("Laufwerk"), QStringLiteral("Vorgabe"), QString()),
              QString());
    const QString vorher = QDir::currentPath();
    // A file written under an empty or relative name would land in the current directory. Pointing
    // that at the temporary folder lets the listing below catch it.
    QDir::setCurrent(ordner.path());
    const QStringList dateien = QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden);
    IniDateiSchreiben(QStringLiteral("S"), QStringLiteral("K"), vb::Variant(QStringLiteral("w")), QString());
    // Put back before the folder is deleted at the end of the test; later tests would otherwise
    // run in a directory that is gone.
    QDir::setCurrent(vorher);
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden), dateien);
}

TEST(Module1, FensterPosition) {
    testApp();
    // A fixed ratio makes the pixel values below exact whatever the screen: 1500 twips are 100
    // pixels.
    ui::TwipsProPixelFestlegen(15);
    QTemporaryDir ordner;
    const QString ini = ordner.filePath(QStringLiteral("Taldrin.INI"));
    // Main window 12000 x 9000 twips at 1500/1500.
    const float hH = 9000, hB = 12000, hL = 1500, hO = 1500;
    struct Fall {
        const char* name;
        const char* state;     // stored before the restore (nullptr: nothing)
        const char* position;
        int prozent;
        bool gespeichert;
        QRect erwartet;        // pixels
        Qt::WindowStates zustand;
    };
    // The stored text is left, top, width and height; divided by 15 that gives 100, 50, 400 and
    // 300.
    const QRect gespeichert(100, 50, 400, 300);           // 1500;750;6000;4500 twips
    // Half of the space left over goes to each side: 100 + 200 = 300 and 100 + 150 = 250. The size
    // is the one the widget had before the call.
    const QRect zentriert(100 + (800 - 400) / 2, 100 + (600 - 300) / 2, 400, 300);
    // 90 % is 720 x 540, which leaves 80 and 60 pixels, so the window starts at 140/130.
    const QRect neunzig(100 + 40, 100 + 30, 720, 540);    // 90 % of 800 x 600, centred
    // A percentage beats the stored place unless gespeichert is true; with 0 % the stored place
    // counts either way. A maximised window still gets its stored rectangle, the one it returns to
    // when restored.
    const Fall faelle[] = {
        {"gespeichert", "0", "1500;750;6000;4500", 0, false, gespeichert, Qt::WindowNoState},
        {"maximiert", "2", "1500;750;6000;4500", 0, false, gespeichert, Qt::WindowMaximized},
        // A state outside 0 to 2, or a place that is not four numbers, counts
        // as nothing stored: the window never opens minimised out of sight.
        {"Zustand 7: nichts gespeichert", "7", "1500;750;6000;4500", 0, false, zentriert, Qt::WindowNoState},
        {"Zustand als Wort: nichts gespeichert", "groß", "1500;750;6000;4500", 0, false, zentriert, Qt::WindowNoState},
        {"drei Zahlen: nichts gespeichert", "2", "1500;750;6000", 0, false, zentriert, Qt::WindowNoState},
        {"Zustand 1 bleibt", "1", "1500;750;6000;4500", 0, false, gespeichert, Qt::WindowMinimized},
        {"nichts gespeichert: zentriert", nullptr, nullptr, 0, false, zentriert, Qt::WindowNoState},
        {"90 % ohne gespeicherte Plätze", "0", "1500;750;6000;4500", 90, false, neunzig, Qt::WindowNoState},
        {"90 % mit gespeicherten Plätzen", "0", "1500;750;6000;4500", 90, true, gespeichert, Qt::WindowNoState},
        {"0 % ohne gespeicherte Plätze", "0", "1500;750;6000;4500", 0, false, gespeichert, Qt::WindowNoState},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Each row starts from an empty section, otherwise the nullptr row would find the values
        // of the row before it.
        ini::ProfilAbschnittLoeschen(ini, QStringLiteral("WebUpdate"));
        if (f.state) ini::ProfilSchreiben(ini, QStringLiteral("WebUpdate"), QStringLiteral("State"), QString::fromUtf8(f.state));
        if (f.position) ini::ProfilSchreiben(ini, QStringLiteral("WebUpdate"), QStringLiteral("Position"), QString::fromUtf8(f.position));
        QWidget w;
        // The restoring call finds its section by the object name; the saving calls further down
        // use the window title.
        w.setObjectName(QStringLiteral("WebUpdate"));
        w.setGeometry(0, 0, 400, 300);
        FensterPosition(&w, 0, false, f.prozent, f.gespeichert, ini, hH, hB, hL, hO);
        EXPECT_EQ(w.geometry(), f.erwartet);
        // Other state bits, such as the active window, are masked out so that they cannot disturb
        // the comparison.
        EXPECT_EQ(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), f.zustand);
    }

    // Saving by state: normal writes both keys, maximised only the state,
    // minimised clears both.
    auto lesen = [&](const char* k) { return ini::ProfilLesen(ini, QStringLiteral("Sichern"), QString::fromUtf8(k), QStringLiteral("-")); };
    QWidget w;
    w.setWindowTitle(QStringLiteral("Sichern"));
    w.setGeometry(100, 50, 400, 300);
    FensterPosition(&w, 1, true, 0, false, ini, 0, 0, 0, 0);
    EXPECT_EQ(lesen("Position"), QStringLiteral("1500;750;6000;4500"));
    EXPECT_EQ(lesen("State"), QStringLiteral("0"));
    // Moved before maximising, so that a place written by mistake would show as different numbers
    // instead of the old text.
    w.setGeometry(10, 10, 200, 100);
    w.setWindowState(Qt::WindowMaximized);
    FensterPosition(&w, 1, true, 0, false, ini, 0, 0, 0, 0);
    EXPECT_EQ(lesen("Position"), QStringLiteral("1500;750;6000;4500"));
    EXPECT_EQ(lesen("State"), QStringLiteral("2"));
    w.setWindowState(Qt::WindowMinimized);
    FensterPosition(&w, 1, true, 0, false, ini, 0, 0, 0, 0);
    EXPECT_EQ(lesen("Position"), QString());
    EXPECT_EQ(lesen("State"), QString());
    ui::TwipsProPixelFestlegen(0);
}

TEST(Module1, PfadeUndTexte) {
    struct Verzeichnis {
        const char *pfad, *vorgabe, *erwartet;
    };
    // The result runs up to and including the last slash. Without a slash in the path the default
    // is used, with a slash added if it lacks one; if both are empty, "/" remains.
    const Verzeichnis verzeichnisse[] = {
        {"/daten/TLDN001.MDB", "/x", "/daten/"},
        {"/daten/", "/x", "/daten/"},
        {"TLDN001.MDB", "/home/a", "/home/a/"},
        {"A:TLDN001.MDB", "/home/a/", "/home/a/"},  // ":" is an ordinary character
        {"/", "", "/"},
        {"", "", "/"},
    };
    for (const Verzeichnis& v : verzeichnisse)
        EXPECT_EQ(VerzeichnisErmitteln(QString::fromUtf8(v.pfad), QString::fromUtf8(v.vorgabe)),
                  QString::fromUtf8(v.erwartet))
            << v.pfad;

    struct Zerlegung {
        const char *text, *trenner;
        QStringList teile;  // element 0 kept
    };
    // Pieces are trimmed. Empty text still gives one empty piece, and a separator at the end gives
    // an empty last one.
    const Zerlegung zerlegungen[] = {
        {"a;b;c", ";", {"alt", "a", "b", "c"}},
        {" a ; b ", ";", {"alt", "a", "b"}},
        {"", ";", {"alt", ""}},
        {"abc", ";", {"alt", "abc"}},
        {"a;", ";", {"alt", "a", ""}},
        {"1x2X3", "x", {"alt", "1", "2", "3"}},  // a letter separator splits at both cases
        {"einsUNDzweiundDrei", "und", {"alt", "eins", "zwei", "Drei"}},
    };
    for (const Zerlegung& z : zerlegungen) {
        // Element 0 belongs to the caller and stays; "weg" must vanish, since the pieces replace
        // everything from element 1 on.
        QStringList teile{QStringLiteral("alt"), QStringLiteral("weg")};
        // The return value counts the pieces without element 0: "a;b;c" leaves four elements and
        // returns 3.
        EXPECT_EQ(TextZerlegen(QString::fromUtf8(z.text), QString::fromUtf8(z.trenner), teile), z.teile.size() - 1);
        EXPECT_EQ(teile, z.teile) << z.text;
    }
    QStringList lang{QString()};
    const QString riesig = QString(40000, u'a') + u';' + QString(40000, u'b');
    EXPECT_EQ(TextZerlegen(riesig, QStringLiteral(";"), lang), 2);  // no 32767 limit
    EXPECT_EQ(lang[2].size(), 40000);

    struct Null {
        QString text, erwartet;
    };
    // The text ends at the first null character; one that starts with it becomes empty.
    const Null nullen[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), QStringLiteral("ab")},
        {QString(QChar(0)), QString()},
        {QString(), QString()},
    };
    for (const Null& n : nullen) EXPECT_EQ(NullZeichenAbschneiden(n.text), n.erwartet);

    EXPECT_EQ(PfadMitBackslash(QStringLiteral("/daten")), QStringLiteral("/daten/"));
    EXPECT_EQ(PfadMitBackslash(QStringLiteral("/daten/")), QStringLiteral("/daten/"));
    // An empty path becomes "/", the root, and does not stay empty.
    EXPECT_EQ(PfadMitBackslash(QString()), QStringLiteral("/"));
    EXPECT_EQ(DateinameVonPfad(QStringLiteral("/daten/a.mdb")), QStringLiteral("a.mdb"));
    // Without a slash the name comes back empty, not as the whole text.
    EXPECT_EQ(DateinameVonPfad(QStringLiteral("a.mdb")), QString());
    EXPECT_EQ(DateinameVonPfad(QStringLiteral("/daten/")), QString());
    EXPECT_EQ(WertImBereich(3, 0, 2, 1), 1);
    EXPECT_EQ(WertImBereich(2, 0, 2, 1), 2);
    // No such file exists, and the path comes back unchanged.
    EXPECT_EQ(KurzerPfadname(QStringLiteral("/gibt/es/noch/nicht.zip")), QStringLiteral("/gibt/es/noch/nicht.zip"));
    // The length 10 is given because a plain literal would stop at the null byte. The literal is
    // split so that the "e" is not read as part of the hex escape. The single bytes FC and DF
    // become ü and ß, and what follows the null byte is dropped.
    EXPECT_EQ(ByteFeldZuText(QByteArray("Gr\xfc\xdf" "e\0Rest", 10)), QStringLiteral("Grüße"));
    EXPECT_EQ(ByteFeldZuText(QByteArray("Arial")), QStringLiteral("Arial"));
}

TEST(Module1, DateiZeitSetzen) {
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("a.txt"));
    schreiben(datei, "x");
    const double zugriff = vb::DatumZusammensetzen(2023, 5, 1, 8, 30, 15);
    const double geschrieben = vb::DatumZusammensetzen(2024, 2, 29, 23, 59, 58);
    // The 2020 date is passed but not checked below; just the access and write times are.
    ASSERT_TRUE(DateiZeitSetzen(datei, vb::DatumZusammensetzen(2020, 1, 1), zugriff, geschrieben));
    // Built after the times are set, because QFileInfo keeps what it has read once.
    const QFileInfo info(datei);
    // A QDateTime made without a zone is local time, so the date numbers must be taken as local
    // time too.
    EXPECT_EQ(info.lastModified(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(info.lastRead(), QDateTime(QDate(2023, 5, 1), QTime(8, 30, 15)));
    EXPECT_FALSE(DateiZeitSetzen(ordner.filePath(QStringLiteral("fehlt.txt")), 0, zugriff, geschrieben));
    EXPECT_FALSE(DateiZeitSetzen(ordner.path(), 0, zugriff, geschrieben));  // a folder
}

TEST(Module1, SchriftartUndTabulator) {
    testApp();
    QWidget fenster;
    auto* a = new QWidget(&fenster);
    auto* b = new QWidget(&fenster);
    // A plain QWidget takes no focus by default, and Tab would pass over both.
    a->setFocusPolicy(Qt::StrongFocus);
    b->setFocusPolicy(Qt::StrongFocus);
    // The children already exist at this point; the font has to reach them as well as the window.
    SchriftartSetzen(&fenster, QFont(QStringLiteral("DejaVu Serif"), 14));
    EXPECT_EQ(a->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(b->font().pointSize(), 14);
    fenster.show();
    fenster.activateWindow();
    a->setFocus();
    QApplication::processEvents();
    // Whether the window gets the focus depends on the platform the test runs on. Where it does
    // not, the Tab step is left out instead of failing.
    if (QApplication::focusWidget() == a) {
        TabulatorSenden();
        // Tab follows the order in which the widgets were created, so b comes after a.
        EXPECT_EQ(QApplication::focusWidget(), b);
    }
}
