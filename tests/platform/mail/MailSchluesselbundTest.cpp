// The password in a real secret store: a D-Bus session of its own with a
// throw-away gnome-keyring, one process that saves the settings and a second
// one that reads them back. Skipped where gnome-keyring is not installed.
#include "common/Testanwendung.h"

#include "platform/mail/Mail.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mail;

namespace {

const char* const Passwort = "Schlüssel-Bund#4711";

QByteArray Inhalt(const QString& datei) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a folder, for the check that no copy is kept in clear.
QByteArray AllesUnter(const QString& ordner) {
    QByteArray alles;
    for (const QFileInfo& fi : QDir(ordner).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        alles += fi.isDir() ? AllesUnter(fi.filePath()) : Inhalt(fi.filePath());
    return alles;
}

bool SchluesselbundFehlt() {
    return QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty();
}

// Runs the steps (shell lines calling "$PROGRAMM" with a step) in a D-Bus
// session of their own with a throw-away store ("$kp" is its process).
int SchluesselbundLauf(const QTemporaryDir& heim, const QByteArray& schritte, QString* ausgabe) {
    QFile::setPermissions(heim.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString skript = heim.filePath(QStringLiteral("lauf.sh"));
    {
        QFile f(skript);
        if (!f.open(QIODevice::WriteOnly)) return -1;
        f.write(R"(set -eu
printf %s "$WEGWERF" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
kp=$!
trap 'kill -CONT $kp 2>/dev/null; kill $kp 2>/dev/null; wait $kp 2>/dev/null || true' EXIT
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
  i=$((i + 1)); [ $i -le 100 ] || { echo "kein Schluesselbund"; exit 3; }; sleep 0.1
done
)" + schritte);
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), heim.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), heim.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), heim.filePath(QStringLiteral("daten")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), heim.filePath(QStringLiteral("einstellungen")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The desktop's libraries keep caches for the process's life.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("WEGWERF"), QStringLiteral("wegwerf-%1").arg(QCoreApplication::applicationPid()));
    env.insert(QStringLiteral("PROGRAMM"), QCoreApplication::applicationFilePath());
    env.insert(QStringLiteral("TALDRIN_SCHLUESSELBUND_INI"), heim.filePath(QStringLiteral("mail.ini")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")), {QStringLiteral("--"), QStringLiteral("/bin/sh"), skript});
    if (!p.waitForFinished(120000)) return -2;
    *ausgabe = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

TEST(MailSchluesselbund, PasswortImSchluesselbundUndImZweitenProzess) {
    if (qEnvironmentVariableIsSet("TALDRIN_SCHLUESSELBUND_SCHRITT")) GTEST_SKIP() << "der Schritt läuft für sich";
    if (SchluesselbundFehlt()) GTEST_SKIP() << "gnome-keyring oder dbus fehlt";
    testApp();
    QTemporaryDir heim;
    ASSERT_TRUE(heim.isValid());
    QString ausgabe;
    EXPECT_EQ(SchluesselbundLauf(heim, R"(TALDRIN_SCHLUESSELBUND_SCHRITT=schreiben "$PROGRAMM" --gtest_filter=MailSchluesselbund.Schritt
TALDRIN_SCHLUESSELBUND_SCHRITT=lesen "$PROGRAMM" --gtest_filter=MailSchluesselbund.Schritt
)", &ausgabe), 0) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Schritt schreiben: gespeichert"))) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Schritt lesen: gelesen"))) << ausgabe.toStdString();
    // Neither the INI file nor the store's own files hold it in clear.
    EXPECT_TRUE(Inhalt(heim.filePath(QStringLiteral("mail.ini"))).contains("buero@example.org"));
    EXPECT_FALSE(AllesUnter(heim.path()).contains(QByteArray(Passwort)));
}

// A store that takes the call and never answers (as one waiting for its
// unlock prompt): the settings window shows at once and its OK keeps the
// stored password, which the store gives once it answers again.
TEST(MailSchluesselbund, EinstellungenZeigenSichWennDerSchluesselbundNichtAntwortet) {
    if (qEnvironmentVariableIsSet("TALDRIN_SCHLUESSELBUND_SCHRITT")) GTEST_SKIP() << "der Schritt läuft für sich";
    if (SchluesselbundFehlt()) GTEST_SKIP() << "gnome-keyring oder dbus fehlt";
    testApp();
    QTemporaryDir heim;
    ASSERT_TRUE(heim.isValid());
    QString ausgabe;
    EXPECT_EQ(SchluesselbundLauf(heim, R"(TALDRIN_SCHLUESSELBUND_SCHRITT=schreiben "$PROGRAMM" --gtest_filter=MailSchluesselbund.Schritt
kill -STOP $kp
TALDRIN_SCHLUESSELBUND_SCHRITT=haengt "$PROGRAMM" --gtest_filter=MailSchluesselbund.Schritt
kill -CONT $kp
TALDRIN_SCHLUESSELBUND_SCHRITT=lesen "$PROGRAMM" --gtest_filter=MailSchluesselbund.Schritt
)", &ausgabe), 0) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Schritt haengt: gezeigt und gespeichert"))) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Schritt lesen: gelesen"))) << ausgabe.toStdString();
}

// One side of the run above, inside its D-Bus session.
TEST(MailSchluesselbund, Schritt) {
    const QByteArray schritt = qgetenv("TALDRIN_SCHLUESSELBUND_SCHRITT");
    if (schritt.isEmpty()) GTEST_SKIP() << "nur im Lauf mit eigenem Schlüsselbund";
    testApp();
    MailIniDateiSetzen(qEnvironmentVariable("TALDRIN_SCHLUESSELBUND_INI"));
    if (schritt == "schreiben") {
        MailEinstellungen e;
        e.Server = QStringLiteral("smtp.example.org");
        e.Benutzer = QStringLiteral("buero@example.org");
        e.AbsenderAdresse = QStringLiteral("buero@example.org");
        e.Passwort = QString::fromUtf8(Passwort);
        ASSERT_TRUE(MailEinstellungenSchreiben(e));
        ASSERT_TRUE(MailPasswortDauerhaft());
        EXPECT_FALSE(Inhalt(MailIniDatei()).contains("Schl"));
        std::printf("Schritt schreiben: gespeichert\n");
    } else if (schritt == "haengt") {
        // The window must be up when the loop first turns, not after the store's time-out.
        std::optional<bool> gleichDa;
        QTimer blick;
        blick.setInterval(100);
        QObject::connect(&blick, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            const bool da = d && d->windowTitle().startsWith(QStringLiteral("E-Mail-Einstellungen"));
            if (!gleichDa) gleichDa = da;
            if (!da) return;
            blick.stop();
            QWidget* fokus = QApplication::focusWidget() ? QApplication::focusWidget() : d;
            QTest::keyClick(fokus, Qt::Key_Return);
        });
        blick.start(0);
        const bool gespeichert = MailEinstellungenDialog(nullptr);
        ASSERT_TRUE(gleichDa.value_or(false));
        ASSERT_TRUE(gespeichert);
        // Nobody asked the store, so it does not count as missing.
        ASSERT_FALSE(MailPasswortBekanntFluechtig());
        EXPECT_EQ(MailEinstellungenLesen(false).Benutzer, QStringLiteral("buero@example.org"));
        std::printf("Schritt haengt: gezeigt und gespeichert\n");
    } else {
        ASSERT_TRUE(MailPasswortDauerhaft());
        const MailEinstellungen e = MailEinstellungenLesen();
        EXPECT_EQ(e.Benutzer, QStringLiteral("buero@example.org"));
        ASSERT_EQ(e.Passwort, QString::fromUtf8(Passwort));
        std::printf("Schritt lesen: gelesen\n");
    }
    MailIniDateiSetzen({});
}

}  // namespace
