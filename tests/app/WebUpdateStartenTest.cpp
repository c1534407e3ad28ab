// The web-update start of the program: the updater's command line, the
// checks of the hand-over key, the start of Vendrake in the installation
// root, and the version switch of the real program without a display.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "app/Programmversion.h"
#include "app/WebUpdateStarten.h"
#include "common/Testanwendung.h"
#include "platform/ini/Profildatei.h"
#include "platform/ui/MsgBox.h"

namespace {

// The tests build a throwaway installation root of release folders, with small shell scripts in
// place of the programs, and pass it to WebUpdateUebergeben through a WebUpdateUmgebung. The
// hand-over key travels through the INI file; the outcome shows in the return value, the closing
// callback, the recorded messages and the log that the script in place of Vendrake writes. Apart
// from that, the building of the command line is checked on its own, and the real program is run
// as a child process for its version switch.
void datei(const QString& pfad, const QByteArray& inhalt, int modus = 0644) {
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
    f.close();
    ::chmod(QFile::encodeName(pfad).constData(), mode_t(modus));
}

}  // namespace

// The download name is passed through unchanged, while the backup name is put together from
// program name, major and revision: "Taldrin", 13 and 7 give TaldrinV13R7. The second call shows
// that the program name comes from the argument.
TEST(WebUpdateStart, BefehlszeileDesUpdaters) {
    EXPECT_EQ(UpdaterArgumente(QStringLiteral("TaldrinV13R8"), QStringLiteral("Taldrin"), 13, 7).join(u' '),
              QStringLiteral("/Download:TaldrinV13R8 /Prog:Taldrin /ProgBackup:TaldrinV13R7"));
    EXPECT_EQ(UpdaterArgumente(QStringLiteral("ProgrammV13R8"), QStringLiteral("Programm"), 13, 7).join(u' '),
              QStringLiteral("/Download:ProgrammV13R8 /Prog:Programm /ProgBackup:ProgrammV13R7"));
}

TEST(WebUpdateStart, UebergabeAlsTabelle) {
    testApp();
    struct Fall {
        const char* name;
        QString schluessel;
        // 0644 writes the script without an execute bit: it is found but cannot be started, which
        // has a message of its own.
        int vendrakeModus;  // 0: missing
        bool gestartet;
        const char* meldung;
    };
    // An empty key means there is nothing to do and stays silent. TaldrinV13R8/bin exists as a
    // folder but is no plain release name, TaldrinV13R9 has the right form but no folder, and
    // TaldrinV13R7 is the version already running.
    const std::vector<Fall> faelle = {
        {"gut", QStringLiteral("TaldrinV13R8"), 0755, true, nullptr},
        {"leer", QString(), 0755, false, nullptr},
        {"Punkte", QStringLiteral(".."), 0755, false, "keine Programmversion dieser Installation"},
        {"Ordnerteil", QStringLiteral("TaldrinV13R8/bin"), 0755, false, "keine Programmversion dieser Installation"},
        {"kein Releaseordner", QStringLiteral("TaldrinV13R9"), 0755, false, "keine Programmversion dieser Installation"},
        {"die eingesetzte", QStringLiteral("TaldrinV13R7"), 0755, false, "keine Programmversion dieser Installation"},
        {"Vendrake fehlt", QStringLiteral("TaldrinV13R8"), 0, false, "Das Hilfsprogramm Vendrake ist nicht vorhanden."},
        {"Vendrake startet nicht", QStringLiteral("TaldrinV13R8"), 0644, false,
         "Das Hilfsprogramm Vendrake konnte nicht gestartet werden: "},
    };
    for (const Fall& f : faelle) {
        // Each case has its own root, so a log left by one case cannot pass for the call of
        // another.
        QTemporaryDir tmp;
        const QString wurzel = tmp.path();
        const QString protokoll = wurzel + QStringLiteral("/aufruf.txt");
        datei(wurzel + QStringLiteral("/TaldrinV13R7/bin/Taldrin"), "#!/bin/sh\n", 0755);
        if (f.vendrakeModus)
            datei(wurzel + QStringLiteral("/TaldrinV13R7/bin/Vendrake"),
                  "#!/bin/sh\necho \"$* | $(pwd)\" > '" + protokoll.toUtf8() + "'\n", f.vendrakeModus);
        QDir().mkpath(wurzel + QStringLiteral("/TaldrinV13R8/bin"));
        // The link target is relative and resolves beside the link, as "current" pointing to the
        // installed release.
        ASSERT_EQ(::symlink("TaldrinV13R7", QFile::encodeName(wurzel + QStringLiteral("/current")).constData()), 0);
        const QString ini = wurzel + QStringLiteral("/Taldrin.INI");
        ini::ProfilSchreiben(ini, QStringLiteral("WebUpdateRodezuz"), QStringLiteral("WebupdateV4_DateiAktion"),
                             f.schluessel);
        // Called through the link, the root is still the folder above it, with a trailing slash.
        EXPECT_EQ(InstallationsWurzel(wurzel + QStringLiteral("/current/bin/Taldrin")), wurzel + u'/') << f.name;

        ui::AntwortSkript skript;
        bool geschlossen = false;
        WebUpdateUmgebung u;
        u.programmdatei = wurzel + QStringLiteral("/TaldrinV13R7/bin/Taldrin");
        u.iniDatei = ini;
        u.major = 13;
        u.revision = 7;
        // The callback only notes the call. The main window may be closed only once Vendrake has
        // really started; after a refusal the user keeps working.
        u.hauptfensterSchliessen = [&] { geschlossen = true; };
        EXPECT_EQ(WebUpdateUebergeben(u), f.gestartet) << f.name;
        EXPECT_EQ(geschlossen, f.gestartet) << f.name;
        if (f.meldung) {
            ASSERT_EQ(skript.meldungen().size(), 1u) << f.name;
            EXPECT_TRUE(skript.meldungen()[0].prompt.contains(QString::fromUtf8(f.meldung)))
                << f.name << ": " << skript.meldungen()[0].prompt.toStdString();
        } else {
            EXPECT_TRUE(skript.meldungen().empty()) << f.name;
        }
        QFile aufruf(protokoll);
        if (f.gestartet) {
            // The script runs on its own, and the shell creates the log before echo fills it, so
            // the wait is for content and not just for the file.
            ASSERT_TRUE(QTest::qWaitFor([&] { return aufruf.exists() && aufruf.size() > 0; }, 3000)) << f.name;
            ASSERT_TRUE(aufruf.open(QIODevice::ReadOnly));
            // The part behind the bar is the script's working directory, which must be the root.
            // The canonical path allows for a temporary folder reached through a link.
            EXPECT_EQ(QString::fromUtf8(aufruf.readAll()).trimmed(),
                      QStringLiteral("/Download:TaldrinV13R8 /Prog:Taldrin /ProgBackup:TaldrinV13R7 | ") +
                          QDir(wurzel).canonicalPath())
                << f.name;
        } else {
            // A Vendrake started by mistake gets a moment to write its log before its absence is
            // checked.
            QTest::qWait(50);
            EXPECT_FALSE(aufruf.exists()) << f.name;
        }
    }
    // outside the layout the root is the program's own folder
    QTemporaryDir eben;
    datei(eben.path() + QStringLiteral("/bin/Taldrin"), "x", 0755);
    EXPECT_EQ(InstallationsWurzel(eben.path() + QStringLiteral("/bin/Taldrin")), eben.path() + QStringLiteral("/bin/"));
}

TEST(WebUpdateStart, VersionsschalterOhneAnzeige) {
    const QString programm = QStringLiteral(TALDRIN_BINARY_DIR "/app/Taldrin");
    // Runs the program with --version and returns its exit code, with both outputs trimmed. The
    // display variables are removed so that the switch has to answer before any window system is
    // needed, and QT_QPA_PLATFORM so that a platform set for the tests does not hide this. Leak
    // detection is off because a leak report would change the exit code.
    auto lauf = [](const QString& p, QString* aus, QString* fehler) {
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        proc.setProcessEnvironment(env);
        proc.start(p, {QStringLiteral("--version")});
        EXPECT_TRUE(proc.waitForFinished(30000));
        *aus = QString::fromUtf8(proc.readAllStandardOutput()).trimmed();
        *fehler = QString::fromUtf8(proc.readAllStandardError()).trimmed();
        return proc.exitCode();
    };
    QString aus, fehler;
    EXPECT_EQ(lauf(programm, &aus, &fehler), 0) << fehler.toStdString();
    EXPECT_EQ(aus, Versionstext());

    // a copy beside only some of its libraries: status 1 and the missing one named
    QTemporaryDir tmp;
    for (const char* n : {"Taldrin", "libtaldrin_platform.so", "libPlessor.so"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALDRIN_BINARY_DIR "/app/") + QString::fromLatin1(n),
                                tmp.path() + u'/' + QString::fromLatin1(n)));
    EXPECT_EQ(lauf(tmp.path() + QStringLiteral("/Taldrin"), &aus, &fehler), 1);
    // The message comes from the program itself, so it must get far enough to check its libraries
    // before it needs Corvexa.
    EXPECT_EQ(fehler, QStringLiteral("Die Bibliothek Corvexa fehlt."));
    EXPECT_TRUE(aus.isEmpty());
}
