// The real program, started as its own process offscreen.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "common/Programmumgebung.h"
#include "platform/ini/Profildatei.h"

namespace {

// Starts the built Taldrin binary as a child process on three temporary folders and judges it from
// outside: by its exit code, its standard error text, the files in the program folder and the
// entries in Taldrin.INI. One Programm object stands for one installation. Processes started from
// the same object share its folders, so a later start finds the client and settings of the earlier
// one, and a start at the same time meets the copy already running. The folders are deleted
// together with the object.
struct Programm {
    QTemporaryDir programm, laufzeit, benutzer;

    QProcessEnvironment umgebung(int testlaufMs) const {
        return Programmumgebung(programm.path(), laufzeit.path(), benutzer.path(), testlaufMs);
    }
    void starten(QProcess& p, int testlaufMs, const QStringList& argumente = {}) const {
        p.setProcessEnvironment(umgebung(testlaufMs));
        p.setProgram(QStringLiteral(TALDRIN_BINARY_DIR "/app/Taldrin"));
        p.setArguments(argumente);
        p.start();
    }
    // An absent entry comes back as "<fehlt>", so a test can tell it from an entry that is there
    // but empty.
    QString ini(const char* abschnitt, const char* schluessel) const {
        return ini::ProfilLesen(programm.filePath(QStringLiteral("Taldrin.INI")), QString::fromUtf8(abschnitt),
                                QString::fromUtf8(schluessel), QStringLiteral("<fehlt>"));
    }
};

}  // namespace

TEST(Programmlauf, ErsterStartLegtMandantAnUndSpeichertDenFensterzustand) {
    Programm p;
    QProcess taldrin;
    p.starten(taldrin, 1);
    ASSERT_TRUE(taldrin.waitForFinished(120000));
    const QString fehler = QString::fromUtf8(taldrin.readAllStandardError());
    EXPECT_EQ(taldrin.exitStatus(), QProcess::NormalExit) << fehler.toStdString();
    EXPECT_EQ(taldrin.exitCode(), 0) << fehler.toStdString();
    EXPECT_TRUE(QFile::exists(p.programm.filePath(QStringLiteral("TLDN000.MDB"))));
    EXPECT_TRUE(fehler.contains(QStringLiteral("Titel: Taldrin 13 Zuvodideruzori"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("Statusband AktiverMandant:   0  "))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("Statusband Hauptwährung:  EUR "))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("Statusband Hilfstext: Bereit"))) << fehler.toStdString();
    EXPECT_FALSE(fehler.contains(QStringLiteral("Leider konnte keine"))) << fehler.toStdString();
    EXPECT_EQ(p.ini("FensterStatus", "State"), QStringLiteral("0"));
    // The width itself is left open; the check only asks that the entry was written.
    EXPECT_NE(p.ini("FensterStatus", "Width"), QStringLiteral("<fehlt>"));
    EXPECT_EQ(p.ini("FensterStatus", "Child State"), QStringLiteral("-1"));
    EXPECT_EQ(p.ini("AlleMandanten", "Aktiver Mandant"), QStringLiteral("0"));
    EXPECT_EQ(p.ini("BuchungsmaskeV9", "Maskenform"), QStringLiteral("0"));
    // The German locale writes the year with two digits; the start's answer
    // (the default, Yes) keeps a four-digit format for the program.
    EXPECT_EQ(p.ini("AlleMandanten", "KurzesDatumsformat"), QStringLiteral("dd.MM.yyyy"));

    // The second start is no first start and opens the same client.
    QProcess zweiter;
    p.starten(zweiter, 1);
    ASSERT_TRUE(zweiter.waitForFinished(120000));
    const QString fehler2 = QString::fromUtf8(zweiter.readAllStandardError());
    EXPECT_EQ(zweiter.exitCode(), 0) << fehler2.toStdString();
    // Message boxes reach standard error as "Meldung [title]: text", so the bare word is enough to
    // rule out all of them.
    EXPECT_FALSE(fehler2.contains(QStringLiteral("Meldung"))) << fehler2.toStdString();
    // The wildcard would also catch a second client file, which would make the count 2.
    EXPECT_EQ(QDir(p.programm.path()).entryList({QStringLiteral("TLDN*.MDB")}, QDir::Files).size(), 1);
}

TEST(Programmlauf, ZweiteInstanzWirdAbgewiesen) {
    // Declared before the processes and so destroyed after them: when an assertion returns early,
    // QProcess kills a copy still running before its folders are deleted.
    Programm p;
    QProcess erste;
    // The first copy gets 8000 instead of 1 because it must outlast the second one's start and
    // refusal.
    p.starten(erste, 8000, {QStringLiteral("/NR:4")});
    ASSERT_TRUE(erste.waitForStarted(30000));
    // The first copy holds its lock long before its client file exists.
    QElapsedTimer uhr;
    uhr.start();
    // Polls every 50 ms for at most 60 seconds. The loop ends on success and on timeout alike, so
    // the assertion after it decides which it was.
    while (!QFile::exists(p.programm.filePath(QStringLiteral("TLDN000.MDB"))) && uhr.elapsed() < 60000) {
        QThread::msleep(50);
    }
    ASSERT_TRUE(QFile::exists(p.programm.filePath(QStringLiteral("TLDN000.MDB"))));
    QProcess zweite;
    p.starten(zweite, 1);
    ASSERT_TRUE(zweite.waitForFinished(60000));
    const QString fehler = QString::fromUtf8(zweite.readAllStandardError());
    EXPECT_EQ(zweite.exitCode(), 1);
    EXPECT_TRUE(fehler.contains(QStringLiteral("Meldung [Taldrin 13 Zuvodideruzori]: Taldrin ist bereits aktiviert!\n"
                                               "Bitte das Programm von der Startleiste bzw. vom Task-Manager aus aktivieren.")))
        << fehler.toStdString();
    // If the first copy had already ended, the refusal would prove nothing about two running at
    // once.
    EXPECT_EQ(erste.state(), QProcess::Running);
    ASSERT_TRUE(erste.waitForFinished(120000));
    EXPECT_EQ(erste.exitCode(), 0) << erste.readAllStandardError().toStdString();
}
