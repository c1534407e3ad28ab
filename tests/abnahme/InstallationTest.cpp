// The installed program: this build installed into a fresh prefix, its
// desktop entry accepted by desktop-file-validate, and the installed
// program started offscreen on an empty data folder up to its main window,
// where F1 opens an installed help page in the browser.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "common/Programmumgebung.h"

namespace {

// Runs three processes in turn, cmake's install step, the desktop entry check and the installed
// program, and judges each by its exit code. The temporary prefix filled by the first supplies the
// entry for the second and the binary for the third. A shell script placed first on the PATH
// stands in for the browser and leaves the address it was given in a file, which the test reads
// back as a URL. lesen gives an empty string for a file it can't open, so a missing file fails the
// later checks on content instead of stopping there.
QString lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(Installation, InstallierterStartMitHilfeUndDesktopEintrag) {
    QTemporaryDir prefix, programm, laufzeit, benutzer, werkzeug;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(TALDRIN_BINARY_DIR), QStringLiteral("--prefix"),
                                            prefix.path()});
    // False also when cmake can't be started. Everything below needs the installed tree, so the
    // test ends here.
    ASSERT_TRUE(install.waitForFinished(300000));
    const QString ausgabe = QString::fromUtf8(install.readAll());
    ASSERT_EQ(install.exitCode(), 0) << ausgabe.toStdString();

    const QDir p(prefix.path());
    // EXPECT, so one run names every missing file.
    for (const char* datei : {"bin/Taldrin", "lib/taldrin/libtaldrin_platform.so", "share/taldrin/Taldrin.CHM",
                              "share/taldrin/Hilfe/index.html", "share/taldrin/Hilfe/buchen.html", "share/taldrin/RG1.LST",
                              "share/taldrin/KontenTaldrin.MDB", "share/applications/taldrin.desktop",
                              "share/icons/hicolor/scalable/apps/taldrin.svg"})
        EXPECT_TRUE(QFile::exists(p.filePath(QString::fromUtf8(datei)))) << datei;

    // The menu entry as the desktop reads it.
    const QString eintrag = p.filePath(QStringLiteral("share/applications/taldrin.desktop"));
    // The entry must carry the absolute path under this run's prefix; a path settled for another
    // prefix fails.
    EXPECT_TRUE(lesen(eintrag).contains(QStringLiteral("Exec=") + p.filePath(QStringLiteral("bin/Taldrin")))) << lesen(eintrag).toStdString();
    const QString pruefer = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(pruefer.isEmpty()) << "desktop-file-utils fehlt (scripts/setup)";
    QProcess pruefung;
    pruefung.setProcessChannelMode(QProcess::MergedChannels);
    pruefung.start(pruefer, {eintrag});
    ASSERT_TRUE(pruefung.waitForFinished(60000));
    EXPECT_EQ(pruefung.exitCode(), 0) << pruefung.readAll().toStdString();

    // The browser: a script that writes down what it was asked to open.
    const QString geoeffnet = werkzeug.filePath(QStringLiteral("geoeffnet.txt"));
    {
        // The block ends before the program starts, so the script is flushed and closed by the
        // time it is run.
        QFile skript(werkzeug.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(skript.open(QIODevice::WriteOnly));
        // Written under a second name and then renamed, so the waiting loop below never sees a
        // half-written file.
        skript.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.neu\" && mv \"%1.neu\" \"%1\"\n").arg(geoeffnet).toUtf8());
        skript.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment e = Programmumgebung(programm.path(), laufzeit.path(), benutzer.path(), 1500);
    e.insert(QStringLiteral("TALDRIN_TESTLAUF_HILFE"), QStringLiteral("1"));
    // In front, so this script is found before a real xdg-open; the old PATH stays because the
    // script itself needs mv.
    e.insert(QStringLiteral("PATH"), werkzeug.path() + u':' + e.value(QStringLiteral("PATH")));
    QProcess taldrin;
    taldrin.setProcessEnvironment(e);
    taldrin.start(p.filePath(QStringLiteral("bin/Taldrin")), {});
    ASSERT_TRUE(taldrin.waitForFinished(180000));
    const QString fehler = QString::fromUtf8(taldrin.readAllStandardError());
    EXPECT_EQ(taldrin.exitCode(), 0) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("Titel: Taldrin"))) << fehler.toStdString();
    EXPECT_FALSE(fehler.contains(QStringLiteral("Die Hilfe ist nicht verfügbar"))) << fehler.toStdString();
    EXPECT_TRUE(QFile::exists(programm.filePath(QStringLiteral("TLDN000.MDB"))));

    // The script is a process of its own and may outlast the program. After 20 seconds without a
    // file the URL is empty and the isLocalFile check fails.
    QElapsedTimer uhr;
    uhr.start();
    while (!QFile::exists(geoeffnet) && uhr.elapsed() < 20000) QThread::msleep(20);
    // The installed contents page, or the copy the first start put into the program folder.
    const QUrl seite(lesen(geoeffnet).trimmed());
    ASSERT_TRUE(seite.isLocalFile()) << seite.toString().toStdString();
    EXPECT_TRUE(seite.toLocalFile().endsWith(QStringLiteral("/Hilfe/index.html"))) << seite.toString().toStdString();
    EXPECT_TRUE(seite.toLocalFile().startsWith(prefix.path()) || seite.toLocalFile().startsWith(programm.path()))
        << seite.toString().toStdString();
    EXPECT_EQ(lesen(seite.toLocalFile()), lesen(p.filePath(QStringLiteral("share/taldrin/Hilfe/index.html"))));
}
