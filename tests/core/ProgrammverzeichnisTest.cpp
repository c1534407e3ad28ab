#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "core/Programmverzeichnis.h"
#include "tests/common/Kindprozess.h"

namespace {

void dateiAnlegen(const QString& pfad, const QByteArray& inhalt, QFile::Permissions rechte = {}) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    f.close();
    if (rechte) f.setPermissions(rechte);
}

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

struct Umgebung {
    const char* name;
    QByteArray alt;
    bool hatte;
    Umgebung(const char* n, const QByteArray& wert) : name(n), alt(qgetenv(n)), hatte(qEnvironmentVariableIsSet(n)) {
        if (wert.isNull()) qunsetenv(n); else qputenv(n, wert);
    }
    ~Umgebung() { if (hatte) qputenv(name, alt); else qunsetenv(name); }
};

TEST(Programmverzeichnis, Umgebungsvariable) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath("prog");
    Umgebung u("TALDRIN_PROGRAMMVERZEICHNIS", ziel.toLocal8Bit());
    EXPECT_EQ(ProgrammverzeichnisErmitteln(dir.filePath("bin")), ziel + "/");
    EXPECT_EQ(Programmverzeichnis, ziel + "/");
    EXPECT_TRUE(QDir(ziel).exists());
    EXPECT_EQ(IniDateipfad(), ziel + "/Taldrin.INI");
}

// A folder given by the variable is seeded as the user's folder is: what it
// lacks is copied once, what is there stays, program files stay out.
TEST(Programmverzeichnis, VorgegebenerOrdnerWirdAngelegt) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), ziel = dir.filePath("prog");
    dateiAnlegen(bin + "/Taldrin", "ELF", QFile::ReadOwner | QFile::ExeOwner);
    dateiAnlegen(bin + "/Kassenbuch.LST", "Vorgabe");
    dateiAnlegen(bin + "/Journal.LST", "neu");
    dateiAnlegen(bin + "/Grafik/Abbruch.ico", "ico");
    dateiAnlegen(ziel + "/Journal.LST", "vom Benutzer geändert");
    Umgebung u("TALDRIN_PROGRAMMVERZEICHNIS", ziel.toLocal8Bit());
    EXPECT_EQ(ProgrammverzeichnisErmitteln(bin), ziel + "/");
    EXPECT_EQ(lesen(ziel + "/Kassenbuch.LST"), "Vorgabe");
    EXPECT_EQ(lesen(ziel + "/Grafik/Abbruch.ico"), "ico");
    EXPECT_EQ(lesen(ziel + "/Journal.LST"), QByteArray("vom Benutzer geändert"));
    EXPECT_FALSE(QFile::exists(ziel + "/Taldrin"));
    // Deleted by the user: not brought back at the next start.
    QFile::remove(ziel + "/Kassenbuch.LST");
    ProgrammverzeichnisErmitteln(bin);
    EXPECT_FALSE(QFile::exists(ziel + "/Kassenbuch.LST"));
}

TEST(Programmverzeichnis, BeschreibbarerProgrammordner) {
    QTemporaryDir dir;
    Umgebung u("TALDRIN_PROGRAMMVERZEICHNIS", QByteArray());
    EXPECT_EQ(ProgrammverzeichnisErmitteln(dir.path()), dir.path() + "/");
    EXPECT_EQ(Installationsverzeichnis, dir.path() + "/");
}

// An installation the user may not write to: the user's copy is seeded with
// what is missing there, and what the user changed stays.
void kopieDesBenutzersPruefen(const QTemporaryDir& dir) {
    const QString bin = dir.filePath("usr/bin"), share = dir.filePath("usr/share/taldrin");
    dateiAnlegen(bin + "/Taldrin", "ELF", QFile::ReadOwner | QFile::ExeOwner);
    dateiAnlegen(share + "/Taldrin.INI", "[A]\nx=1\n");
    dateiAnlegen(share + "/Journal.LST", "neu");
    dateiAnlegen(share + "/Grafik/Abbruch.ico", "ico");
    dateiAnlegen(share + "/Vendrake", "ELF", QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(share, QFile::ReadOwner | QFile::ExeOwner);
    const QString daten = dir.filePath("home/.local/share");
    dateiAnlegen(daten + "/Taldrin/Journal.LST", "vom Benutzer geändert");
    Umgebung u1("TALDRIN_PROGRAMMVERZEICHNIS", QByteArray());
    Umgebung u2("XDG_DATA_HOME", daten.toLocal8Bit());

    EXPECT_EQ(ProgrammverzeichnisErmitteln(bin), daten + "/Taldrin/");
    EXPECT_EQ(Installationsverzeichnis, share + "/");
    EXPECT_EQ(lesen(daten + "/Taldrin/Taldrin.INI"), "[A]\nx=1\n");
    EXPECT_EQ(lesen(daten + "/Taldrin/Journal.LST"), QByteArray("vom Benutzer geändert"));
    EXPECT_EQ(lesen(daten + "/Taldrin/Grafik/Abbruch.ico"), "ico");
    EXPECT_FALSE(QFile::exists(daten + "/Taldrin/Vendrake"));
    QFile::setPermissions(share, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs as an ordinary user in a child process: to root every folder is writable.
TEST(Programmverzeichnis, KopieDesBenutzersWirdAngelegt) {
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    QTemporaryDir dir;
    EXPECT_EQ(Kindprozess::OhneRechtePruefen({dir.path().toStdString()}, [&] { kopieDesBenutzersPruefen(dir); }), 0);
}

}  // namespace

// A release folder of the web update's layout is never the program folder,
// even when writable: the next release would leave the settings behind.
TEST(Programmverzeichnis, ReleaseordnerIstNieDerProgrammordner) {
    QTemporaryDir dir;
    const QString release = dir.filePath("TaldrinV13R7");
    dateiAnlegen(release + "/bin/Taldrin", "ELF", QFile::ReadOwner | QFile::ExeOwner);
    dateiAnlegen(release + "/share/taldrin/Journal.LST", "Vorlage");
    dateiAnlegen(release + "/Freigabeliste", "Produkt: Taldrin\n");
    const QString daten = dir.filePath("home/.local/share");
    Umgebung u1("TALDRIN_PROGRAMMVERZEICHNIS", QByteArray());
    Umgebung u2("XDG_DATA_HOME", daten.toLocal8Bit());
    EXPECT_EQ(ProgrammverzeichnisErmitteln(release + "/bin"), daten + "/Taldrin/");
    EXPECT_EQ(Installationsverzeichnis, release + "/share/taldrin/");
    EXPECT_EQ(lesen(daten + "/Taldrin/Journal.LST"), "Vorlage");
}
