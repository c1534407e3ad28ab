// The small checks of the start: the command line, the old settings file,
// the short date format, the about window, the single instance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cstring>

#include "StartUmgebung.h"
#include "app/Jahreszahl.h"
#include "app/MainZuvodideruzori.h"
#include "app/Lizenzen.h"
#include "app/Parameterdatei.h"
#include "app/about.h"
#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "platform/process/Einzelinstanz.h"
#include "platform/process/Programmstart.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

namespace {

// The default "<fehlt>" tells an absent key from one stored with an empty value, so a test can
// assert that something was not written at all.
QString ini(const char* abschnitt, const char* schluessel) {
    return IniLesen(QStringLiteral("Taldrin"), QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel),
                    QStringLiteral("<fehlt>"));
}

}  // namespace

// BefehlszeileAuswerten changes its three arguments in place. A row checks them together, so a
// switch that is unknown or unreadable has to leave its variable at the start value: "/NR:abc"
// keeps 7, and so does "/NR:99999", as 99999 does not fit an int16_t.
TEST(Befehlszeile, SchalterUndIhreReihenfolge) {
    struct Fall {
        const char* zeile;
        int16_t nr;
        // 2 and 3 are the DAO lock types dbPessimistic and dbOptimistic; /NOSATZSPERRE changes the
        // first into the second.
        int16_t sperre;
        const char* ordner;
    };
    // Start values: client 7, pessimistic locking, folder "/alt/".
    const Fall faelle[] = {
        {"", 7, 2, "/alt/"},
        {"NR:5", 7, 2, "/alt/"},                              // no "/": nothing is read
        {"x /NR:5 /DLW:/srv/daten", 5, 2, "/srv/daten"},       // a Linux path keeps its "/"
        {"/nr:12/nosatzsperre", 12, 3, "/alt/"},               // lower case
        {"/DLW: C:\\Daten\\ /NR: 3", 3, 2, "C:\\Daten\\"},      // trimmed
        {"/NR:1 /NR:2", 2, 2, "/alt/"},                         // the later one wins
        {"/NR:abc", 7, 2, "/alt/"},                             // unreadable: unchanged
        {"/NR:99999", 7, 2, "/alt/"},                           // too large: unchanged
        {"/DLW:/mnt/kontonr:2", 7, 2, "/mnt/kontonr:2"},      // "nr:" inside a path is no switch
        {"/unbekannt /NOSATZSPERRE", 7, 3, "/alt/"},
    };
    for (const Fall& f : faelle) {
        int16_t nr = 7;
        int16_t sperre = 2;
        QString ordner = QStringLiteral("/alt/");
        BefehlszeileAuswerten(QString::fromUtf8(f.zeile), nr, sperre, ordner);
        EXPECT_EQ(nr, f.nr) << f.zeile;
        EXPECT_EQ(sperre, f.sperre) << f.zeile;
        EXPECT_EQ(ordner, QString::fromUtf8(f.ordner)) << f.zeile;
    }
}

namespace {

// A record as the 16-bit version wrote it.
QByteArray parametersatz(int16_t zustand, int16_t mandant, int16_t funktionsleiste, int16_t statuszeile) {
    // Blank fill stands for the padding of fixed-length text fields. The expected values further
    // down have no trailing blanks, so reading must strip them: "Arial" at offset 316 is compared
    // as five characters.
    QByteArray d(Parametersatz::Laenge, ' ');
    // Offsets count bytes from 0 and a number takes two, low byte first on whatever machine the
    // test runs. Offset plus size has to stay within the record.
    auto zahl = [&](int versatz, int16_t wert) { qToLittleEndian<qint16>(wert, d.data() + versatz); };
    auto text = [&](int versatz, const QByteArray& t) { std::memcpy(d.data() + versatz, t.constData(), size_t(t.size())); };
    text(0, "C:\\TALDRIN\\DATEN\\");
    text(65, "A:\\");
    zahl(130, zustand);
    zahl(132, 9000);
    zahl(134, 6000);
    zahl(136, 300);
    zahl(138, 450);
    zahl(140, 1);
    zahl(142, mandant);
    zahl(168, 0);
    zahl(170, 1);
    zahl(174, 1);
    // Eleven flags at offsets 278 to 298, alternating 0 and 1. Number 9 lies at 296 and holds 1,
    // number 10 at 298 holds 0; the test reads 0, 9 and 10, so a shift by one field shows.
    for (int i = 0; i < 11; ++i) zahl(278 + 2 * i, int16_t(i % 2));
    text(316, "Arial");
    const float punkte = 9.5f;
    quint32 bits;
    // The bit pattern is copied by memcpy, since reading a float through an integer pointer is
    // undefined in C++; it then goes out low byte first like the numbers. 9.5 is exact in binary,
    // so the text "9,5" needs no rounding.
    std::memcpy(&bits, &punkte, sizeof bits);
    qToLittleEndian<quint32>(bits, d.data() + 368);
    zahl(372, funktionsleiste);
    zahl(374, statuszeile);
    for (int i = 0; i < 5; ++i) zahl(412 + 2 * i, 1);
    zahl(422, 0);
    zahl(424, 1);
    zahl(566, 1);
    return d;
}

}  // namespace

TEST(Parameterdatei, SatzWirdInIniSchluesselUmgesetzt) {
    struct Fall {
        int16_t zustand;
        int16_t mandant;
        const char* state;
        const char* top;  // "<fehlt>": not written
        const char* aktiver;
    };
    // State 0 is a normal window and gets no Top, while 1 and -1 both turn into 2, maximised, with
    // the placement written. Client 12 is kept; 12000 and -3 are out of range and become 0.
    const Fall faelle[] = {
        {0, 12, "0", "<fehlt>", "12"},
        {1, 12000, "2", "300", "0"},
        {-1, -3, "2", "300", "0"},
    };
    for (const Fall& f : faelle) {
        Programmordner programm;
        Parametersatz s;
        ASSERT_TRUE(ParametersatzLesen(parametersatz(f.zustand, f.mandant, 0, 1), s));
        ParametersatzUebernehmen(s);
        EXPECT_EQ(ini("FensterStatus", "State"), QString::fromUtf8(f.state));
        EXPECT_EQ(ini("FensterStatus", "Top"), QString::fromUtf8(f.top));
        EXPECT_EQ(ini("AlleMandanten", "Aktiver Mandant"), QString::fromUtf8(f.aktiver));
        EXPECT_EQ(ini("FensterStatus", "Child State"), "-1");
        EXPECT_EQ(ini("AlleMandanten", "Datenlaufwerk"), "C:\\TALDRIN\\DATEN\\");
        EXPECT_EQ(ini("AlleMandanten", "SicherungsLaufwerk"), "A:\\");
        EXPECT_EQ(ini("AlleMandanten", "Schriftart"), "Arial");
        EXPECT_EQ(ini("AlleMandanten", "Schriftpoint"), "9,5");
        // Stored the other way round: 0 means shown.
        EXPECT_EQ(ini("AlleMandanten", "Funktionsleiste"), "-1");
        EXPECT_EQ(ini("AlleMandanten", "Statuszeile"), "0");
        EXPECT_EQ(ini("AlleMandanten", "FeldbeschriftunginKlein"), "0");
        EXPECT_EQ(ini("AlleMandanten", "BuchungsMaskeKopierfeld0"), "0");
        EXPECT_EQ(ini("AlleMandanten", "BuchungsMaskeKopierfeld10"), "0");
        EXPECT_EQ(ini("AlleMandanten", "BuchungsMaskeKopierfeld9"), "-1");
        EXPECT_EQ(ini("AlleMandanten", "RgMaskeKopierfeld4"), "-1");
        EXPECT_EQ(ini("AlleMandanten", "RgZahlungsbetragAnzeigen"), "0");
        EXPECT_EQ(ini("AlleMandanten", "EingabefelderHervorheben"), "-1");
    }
}

// Two conditions guard the conversion, exactly 1024 bytes and the answer yes. The question comes
// up even for a file of the wrong length, since those rows count one message too, and no second
// message explains the refusal.
TEST(Parameterdatei, FalscheLaengeUndNeinLassenDieIniUnberuehrt) {
    struct Fall {
        int laenge;
        int antwort;
        bool umgesetzt;
    };
    const Fall faelle[] = {{1023, ui::vbYes, false}, {1025, ui::vbYes, false}, {1024, ui::vbNo, false},
                           {1024, ui::vbYes, true}};
    for (const Fall& f : faelle) {
        Programmordner programm;
        QByteArray d = parametersatz(1, 4, 0, 0);
        // Cuts off the last byte or adds one blank to an otherwise valid record, so the length
        // alone decides the outcome.
        d.resize(f.laenge, ' ');
        QFile datei(programm.pfad(QStringLiteral("Taldrin.DEF")));
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(d);
        datei.close();
        ui::AntwortSkript skript;
        skript.msgBox(f.antwort);
        ParameterdateiUebernehmen();
        EXPECT_EQ(ini("FensterStatus", "State") != "<fehlt>", f.umgesetzt) << f.laenge;
        // The question, and after a conversion its confirmation; nothing else.
        ASSERT_EQ(skript.meldungen().size(), f.umgesetzt ? 2u : 1u) << f.laenge;
        EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2);
        EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin Rodezuz"));
        // The old file stays in place after a conversion as well as after a no.
        EXPECT_TRUE(QFile::exists(programm.pfad(QStringLiteral("Taldrin.DEF"))));
    }
}

TEST(Jahreszahl, FrageNurBeiZweistelligemJahr) {
    struct Fall {
        const char* format;
        int antwort;
        int meldungen;
        const char* danach;
    };
    // The letter case of the year does not matter for finding it, but the replacement is in lower
    // case: "YY-MM-dd" becomes "yyyy-MM-dd". There a yes gives the question and one more message,
    // while a no gives the question alone.
    const Fall faelle[] = {
        {"dd.MM.yyyy", ui::vbYes, 0, "dd.MM.yyyy"},
        {"dd.MM.YYYY", ui::vbYes, 0, "dd.MM.YYYY"},
        {"dd.MM.yy", ui::vbYes, 2, "dd.MM.yyyy"},
        {"dd.MM.yy", ui::vbNo, 1, "dd.MM.yy"},
        {"YY-MM-dd", ui::vbYes, 2, "yyyy-MM-dd"},
        {"d.M.y", ui::vbYes, 1, "d.M.y"},  // one "y": asked, but nothing to change
    };
    for (const Fall& f : faelle) {
        Programmordner programm;
        IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), KurzdatumsformatSchluessel(),
                     vb::Variant(QString::fromUtf8(f.format)));
        ui::AntwortSkript skript;
        skript.msgBox(f.antwort);
        JahreszahlPruefen();
        ASSERT_EQ(int(skript.meldungen().size()), f.meldungen) << f.format;
        if (f.meldungen > 0) {
            EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin Jahr 2000-Prüfung"));
            EXPECT_TRUE(skript.meldungen()[0].prompt.startsWith(QStringLiteral("Achtung!\r\r")));
        }
        EXPECT_EQ(KurzdatumsformatLesen(), QString::fromUtf8(f.danach)) << f.format;
    }
}

TEST(Infofenster, VersionstextUndHilfe) {
    EXPECT_EQ(about::Versionstext(QStringLiteral("Taldrin Rodezuz"), 13, 7).section(QChar(13), 0, 0),
              QStringLiteral("Taldrin Rodezuz Version: 13  Release: 7"));
    // The program prints through its own module and names what it contains.
    const QString text = about::Versionstext(QStringLiteral("X"), 1, 2);
    EXPECT_EQ(text.section(QChar(13), 3, 3), QStringLiteral("Report-/Druckmodul: eigenes Druckmodul von Taldrin Software"));
    for (const char* fremd : {"List & Label", "combit", "CMLL"}) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(fremd))) << fremd;
        EXPECT_FALSE(Lizenztext().contains(QString::fromUtf8(fremd))) << fremd;
    }
    for (const char* teil : {"Qt", "SQLite", "libzip", "libsodium", "mdbtools"}) EXPECT_TRUE(text.contains(teil)) << teil;
    for (const char* lizenz : {"Qt 6", "LGPL-3.0", "Qt Charts - Diagramme; GNU General Public License Version 3",
                               "SQLite - Datenbank der Mandanten; gemeinfrei", "libzip - ZIP-Archive der Datensicherung; BSD",
                               "zlib-Lizenz", "libsodium - Passwort-Hashes und Signaturprüfung der Updates; ISC-Lizenz",
                               "mdbtools (libmdb)", "LGPL-2.0-or-later", "libxlsxwriter - Export als Tabellenkalkulation"})
        EXPECT_TRUE(Lizenztext().contains(QString::fromUtf8(lizenz))) << lizenz;
    Programmordner programm;
    struct Aufruf {
        int befehl = 0, daten = 0;
    } letzter;
    // The handler writes into a local variable, so it has to be taken out again before the test
    // ends.
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString&, int befehl, int daten) { letzter = {befehl, daten}; });
    about a;
    EXPECT_FALSE(a.Command1[0]->isVisibleTo(&a));  // the start screen has no button
    a.AlsStartbildZeigen();
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(a.isModal());
    EXPECT_TRUE(a.Label1->text().startsWith(QStringLiteral("Taldrin Rodezuz Version: 13  Release: ")));
    const QByteArray foto = qgetenv("TALDRIN_BILDSCHIRMFOTO_INFO");
    if (!foto.isEmpty()) a.grab().save(QString::fromLocal8Bit(foto));
    int taste = ui::vbKeyF1;
    a.Form_KeyDown(taste, 0);
    EXPECT_EQ(taste, 0);
    EXPECT_EQ(letzter.befehl, ui::HilfeKontext);
    // Done before the next ASSERT, which could leave the test with the handler still pointing at
    // the local variable.
    ui::HilfeanzeigeSetzen({});

    // The link opens the licences.
    ASSERT_NE(a.Label2, nullptr);
    EXPECT_TRUE(a.Label2->isVisibleTo(&a));
    QString gezeigt;
    // The timer must be set before the link is followed: that call stays inside the licence window
    // until it is closed, and the timer fires in the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* fenster = qobject_cast<Lizenzfenster*>(QApplication::activeModalWidget());
        if (!fenster) return;
        gezeigt = fenster->windowTitle() + u'|' + fenster->Text1->toPlainText();
        fenster->accept();
    });
    emit a.Label2->linkActivated(QStringLiteral("lizenzen"));
    EXPECT_EQ(gezeigt, QStringLiteral("Lizenzen|") + Lizenztext());
}

TEST(Einzelinstanz, ZweiteKopieWirdAbgewiesenBisDieErsteEndet) {
    QTemporaryDir laufzeit;
    const QByteArray vorher = qgetenv("XDG_RUNTIME_DIR");
    // Puts the lock file into a folder of this test, away from a copy of the program running for
    // the same user. The block below ends the locks before the variable is put back and the folder
    // removed.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(laufzeit.path()));
    {
        auto erste = std::make_unique<prozess::Einzelinstanz>(QStringLiteral("TaldrinTest"));
        EXPECT_TRUE(erste->gesichert());
        EXPECT_TRUE(erste->dateipfad().startsWith(laufzeit.path()));
        {
            // Both objects live in this process, yet the second is refused. A lock owned by the
            // process, such as a POSIX fcntl() lock, would let it through.
            prozess::Einzelinstanz zweite(QStringLiteral("TaldrinTest"));
            EXPECT_TRUE(zweite.andereInstanzAktiv());
        }
        // Another name is another program.
        prozess::Einzelinstanz andere(QStringLiteral("Vendrake"));
        EXPECT_TRUE(andere.gesichert());

        // A program started from here must not keep the lock after this copy
        // has ended (the updater starts the program again).
        ASSERT_TRUE(prozess::ProgrammStarten(QStringLiteral("/bin/sleep"), {QStringLiteral("3")}));
        // The sleeping child still runs for about three seconds here. Had it inherited the open
        // lock file, the new attempt would be refused.
        erste.reset();
        prozess::Einzelinstanz danach(QStringLiteral("TaldrinTest"));
        EXPECT_TRUE(danach.gesichert());
    }
    if (vorher.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", vorher);
    }
}

// Here sh is the program started, not a go-between: after -c and its script, "sh" becomes $0, the
// awkward text $1 and the target file $2. Had the arguments been joined and split again, the file
// would hold something else.
TEST(Programmstart, ArgumenteGehenOhneShellDurch) {
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("aus.txt"));
    // Blanks, a semicolon and a quote stay inside the one argument.
    ASSERT_TRUE(prozess::ProgrammStarten(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                                          QStringLiteral("sh"), QStringLiteral("a b; rm -rf x 'c"), ziel},
                                         ordner.path()));
    // The start does not wait for the child. The loop polls up to 100 times at 20 ms, two seconds
    // in all; a file not there yet has size 0, and a new QFileInfo in each round avoids a
    // remembered size.
    for (int i = 0; i < 100 && QFileInfo(ziel).size() == 0; ++i) QThread::msleep(20);
    QFile f(ziel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a b; rm -rf x 'c"));
    // Failures to start are reported although the child is not waited for: first a program that
    // does not exist, then a folder to run in that does not.
    EXPECT_FALSE(prozess::ProgrammStarten(ordner.filePath(QStringLiteral("fehlt")), {}));
    EXPECT_FALSE(prozess::ProgrammStarten(QStringLiteral("/bin/true"), {}, ordner.filePath(QStringLiteral("kein"))));
}
