// The INI file at start and end: broken values take their key's default
// with one message, and the end writes all its keys or none.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "app/Programmoptionen.h"
#include "common/Kindprozess.h"
#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/ini/Profildatei.h"
#include "reports/Grafikvorgaben.h"

namespace {

// Points the global program folder at a temporary directory, so IniDateipfad and the INI functions
// work on a file that belongs to one test. The global options start from their defaults and are
// put back afterwards.
class Programmeinstellungen : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // These initialisers run when the fixture is constructed, before SetUp redirects the globals,
    // so they hold the values to restore.
    QString vorher = Programmverzeichnis;
    ProgrammOptionen vorherOptionen = Optionen();
    void SetUp() override {
        testApp();
        // QTemporaryDir gives its path without a trailing separator, hence the added slash.
        Programmverzeichnis = dir.path() + u'/';
        Optionen() = ProgrammOptionen();
    }
    void TearDown() override {
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorher;
    }
    // WriteOnly truncates, so each call replaces the whole file. The QFile closes on return, which
    // puts the content on disk before the next read.
    void iniSchreiben(const QByteArray& inhalt) {
        QFile f(IniDateipfad());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // Digest of the file's bytes, for checking that a failed save left it untouched.
    static QByteArray hash(const QString& pfad) {
        QFile f(pfad);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
};

// Each row is loaded as the only key of its section. A refused value must yield the default, an
// entry in the returned list and one message; an accepted value must yield neither entry nor
// message.
TEST_F(Programmeinstellungen, UngueltigeWerteNehmenIhreGrundwerte) {
    struct Fall {
        const char* zeile;  // key=value in [AlleMandanten]
        // Called after loading, so it reads the current option; a plain value would be fixed when
        // the table is built.
        std::function<double()> wert;
        double erwartet;
        bool gemeldet;
    };
    // The reference stays valid through the loop, because the reset below assigns into the same
    // object.
    ProgrammOptionen& o = Optionen();
    // A negative colour is not refused as such: -5 falls back to 65535, while -2147483633 is kept.
    // 99999999999 does not fit into 32 bits. An empty Schriftpoint takes the default 12 silently,
    // whereas 99 takes it with a message.
    const Fall faelle[] = {
        {"IconFensterToolbarTextanzeige=7", [&] { return o.IconFensterToolbarTextanzeige; }, 4, true},
        {"IconHauptToolbarTextanzeige=-1", [&] { return o.IconHauptToolbarTextanzeige; }, 4, true},
        {"IconHauptToolbarKlein=vielleicht", [&] { return o.IconHauptToolbarKlein; }, 0, true},
        {"EingabeHervorhebungFarbe=-5", [&] { return o.EingabeHervorhebungFarbe; }, 65535, true},
        {"VideoleisteFarbeText=99999999999", [&] { return o.VideoleisteFarbeText; }, 16777215, true},
        {"VideoleisteFarbeHintergrund=-2147483633", [&] { return o.VideoleisteFarbeHintergrund; }, -2147483633.0, false},
        {"SicherheitskopieTage=viele", [&] { return o.SicherheitskopieTage; }, 30, true},
        {"KontenSaldoAnzeige=abc", [&] { return o.KontenSaldoAnzeige; }, 1, true},
        {"Schriftpoint=99", [&] { return o.ProgrammSchrift.pointSizeF(); }, 12, true},
        {"Schriftpoint=", [&] { return o.ProgrammSchrift.pointSizeF(); }, 12, false},
        {"IconFensterToolbarTextanzeige=2", [&] { return o.IconFensterToolbarTextanzeige; }, 2, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // A fresh screen per row, so the message count covers this load alone.
        TestOberflaeche schirm;
        // Without the reset, a value from the row before could pass for one loaded here.
        Optionen() = ProgrammOptionen();
        iniSchreiben(QByteArray("[AlleMandanten]\n") + f.zeile + '\n');
        const QStringList ungueltig = ProgrammoptionenLesen(1080);
        EXPECT_DOUBLE_EQ(f.wert(), f.erwartet);
        const QString schluessel = QString::fromUtf8(f.zeile).section(u'=', 0, 0);
        // Splits at the first equals sign: "Schriftpoint=99" gives the key Schriftpoint and the
        // value 99, reported as Schriftpoint = "99".
        const QString gefunden = QString::fromUtf8(f.zeile).section(u'=', 1);
        if (f.gemeldet) {
            EXPECT_EQ(ungueltig, QStringList{schluessel + QStringLiteral(" = \"") + gefunden + u'"'});
            // Has to be an ASSERT, since the next check indexes the first message.
            ASSERT_EQ(schirm.meldungen.size(), 1u);
            // Heading and entry are separated by a carriage return alone, without a line feed.
            EXPECT_EQ(schirm.meldungen[0].text,
                      QStringLiteral("Ungültige Einstellungen in ") + IniDateipfad() +
                          QStringLiteral(" wurden auf ihre Grundwerte gesetzt:") + QChar(13) + ungueltig[0]);
        } else {
            EXPECT_TRUE(ungueltig.isEmpty());
            EXPECT_TRUE(schirm.meldungen.empty());
        }
    }
    // The web address: http or https only.
    for (const auto& [text, gilt] : {std::pair{"ftp://dateien.example/", false}, std::pair{"javascript:alert(1)", false},
                                     std::pair{"https://taldrin.example/", true}, std::pair{"HTTP://taldrin.example/", true}}) {
        TestOberflaeche schirm;
        iniSchreiben(QByteArray("[AlleMandanten]\nWebadresse=") + text + '\n');
        ProgrammoptionenLesen(1080);
        EXPECT_EQ(Optionen().Webadresse, gilt ? QString::fromUtf8(text) : QString()) << text;
        EXPECT_EQ(schirm.meldungen.size(), gilt ? 0u : 1u) << text;
    }
    // Several broken keys: one message, a line each; the end writes the defaults.
    TestOberflaeche schirm;
    iniSchreiben("[AlleMandanten]\nIconFensterToolbarTextanzeige=9\nEingabeHervorhebungFarbe=blau\n");
    // Two entries are returned, yet the user sees a single message box.
    EXPECT_EQ(ProgrammoptionenLesen(1080).size(), 2);
    EXPECT_EQ(schirm.meldungen.size(), 1u);
    ASSERT_TRUE(ProgrammoptionenSchreiben(true));
    // Read back from the file, not from the options, to show that the broken text 9 was replaced
    // on disk.
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("IconFensterToolbarTextanzeige"), {}), "4");
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("EingabeHervorhebungFarbe"), {}), "65535");
}

// The end writes the web address back: a refused one is replaced by the
// default (none: the build names no address) and not reported again at the
// next start; a good one stays.
TEST_F(Programmeinstellungen, ProgrammendeSchreibtDieWebadresse) {
    for (const auto& [text, bleibt] : {std::pair{"javascript:alert(1)", ""},
                                       std::pair{"https://taldrin.example/", "https://taldrin.example/"}}) {
        SCOPED_TRACE(text);
        iniSchreiben(QByteArray("[AlleMandanten]\nWebadresse=") + text + '\n');
        {
            // The block ends this screen, so the message about the refused address is not counted
            // in the second load below.
            TestOberflaeche schirm;
            ProgrammoptionenLesen(1080);
        }
        // The first argument holds the window status; its second number is the one stored as Top.
        ASSERT_TRUE(ProgrammendeEinstellungenSchreiben({0, 900, 1200, 6000, 8000}, true));
        EXPECT_EQ(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("Webadresse"), {}),
                  QString::fromUtf8(bleibt));
        TestOberflaeche schirm;
        // Back to defaults, so the address checked below can only come from the file.
        Optionen() = ProgrammOptionen();
        EXPECT_TRUE(ProgrammoptionenLesen(1080).isEmpty());
        EXPECT_TRUE(schirm.meldungen.empty());
        EXPECT_EQ(Optionen().Webadresse, QString::fromUtf8(bleibt));
    }
}

// One INI value holds five parts separated by semicolons, and each part is judged separately. Here
// x, 120 and -9 are replaced by their defaults, while 45 and Wahr are kept.
TEST_F(Programmeinstellungen, GrafikvorgabenMitGrundwerten) {
    TestOberflaeche schirm;
    ASSERT_TRUE(IniSchreiben(QString(), GrafikAbschnitt, QStringLiteral("Vorgaben"), vb::Variant(QStringLiteral("x;120;45;Wahr;-9"))));
    const Grafikvorgaben v = GrafikvorgabenLaden();
    EXPECT_EQ(v.Hintergrundfarbe, 0xFFFFFF);
    EXPECT_EQ(v.Blickwinkel, 30);
    EXPECT_EQ(v.Rotation, 45);
    EXPECT_TRUE(v.Farbverlauf);
    EXPECT_EQ(v.Verlaufsfarbe, 0x808080);
    ASSERT_EQ(schirm.meldungen.size(), 1u);
    // Parts are numbered from 1, and all the refused ones share one message.
    EXPECT_TRUE(schirm.meldungen[0].text.endsWith(QStringLiteral("Vorgaben (Teil 1) = \"x\"\rVorgaben (Teil 2) = \"120\"\r"
                                                                 "Vorgaben (Teil 5) = \"-9\"")))
        << schirm.meldungen[0].text.toStdString();
}

// First a save that succeeds, covering window status and options together, then one that must fail
// without touching the file.
TEST_F(Programmeinstellungen, ProgrammendeSchreibtAllesOderNichts) {
    ProgrammoptionenLesen(1080);
    Optionen().SicherheitskopieTage = 12;
    ASSERT_TRUE(ProgrammendeEinstellungenSchreiben({0, 900, 1200, 6000, 8000}, true));
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("FensterStatus"), QStringLiteral("Top"), {}), "900");
    EXPECT_EQ(IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("SicherheitskopieTage"), {}), "12");

    // A file nobody may write: byte for byte as before, and said so.
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    // The checks above have already run when the test is skipped for lack of an unprivileged user;
    // only the part from here on depends on one.
    const QString datei = IniDateipfad();
    // This local hides the fixture member of the same name; TearDown still restores the program
    // folder from the member.
    const QByteArray vorher = hash(datei);
    const std::string ordner = dir.path().toStdString(), pfad = datei.toStdString();
    // The lambda runs without privileges, because root would ignore the permission bits. A result
    // of 0 means its checks passed.
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({ordner},
                                              [&] {
                                                  ASSERT_EQ(::chmod(pfad.c_str(), 0444), 0);
                                                  // The folder is closed as well as the file: with a
                                                  // writable folder, the file could still be replaced
                                                  // by renaming a new one over it.
                                                  ASSERT_EQ(::chmod(ordner.c_str(), 0555), 0);
                                                  TestOberflaeche schirm;
                                                  // Differs from the 12 saved above, so a write that
                                                  // got through would alter the digest.
                                                  Optionen().SicherheitskopieTage = 99;
                                                  // The window status differs from the saved one too,
                                                  // so even a partial write would show.
                                                  EXPECT_FALSE(ProgrammendeEinstellungenSchreiben({2, 1, 2, 3, 4}, false));
                                                  ASSERT_EQ(schirm.meldungen.size(), 1u);
                                                  EXPECT_TRUE(schirm.meldungen[0].text.startsWith(
                                                      QStringLiteral("Die Programmeinstellungen konnten nicht in ") + datei +
                                                      QStringLiteral(" gespeichert werden.")));
                                                  EXPECT_TRUE(schirm.meldungen[0].text.contains(
                                                      QStringLiteral("Keine Schreibberechtigung")))
                                                      << schirm.meldungen[0].text.toStdString();
                                                  ::chmod(ordner.c_str(), 0755);
                                                  ::chmod(pfad.c_str(), 0644);
                                              }),
              0);
    // Compared after the attempt with the digest taken before it.
    EXPECT_EQ(hash(datei), vorher);
}

}  // namespace
