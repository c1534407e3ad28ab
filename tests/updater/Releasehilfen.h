#pragma once

// An installation root for the updater's tests: release folders written by
// the test with the list writer and a key made in the test, stand-in
// scripts as bin/Taldrin, and the state of the release in use as a text of
// hashes to compare before and after.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"

namespace releasetest {

// Every file below wurzel with mode and hash, every link with its target;
// the folders named in ohne and the updater's own notes are left out.
inline QString zustand(const QString& wurzel, const QStringList& ohne = {}) {
    QStringList z;
    QDirIterator it(wurzel, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir w(wurzel);
    while (it.hasNext()) {
        const QString voll = it.next();
        const QString rel = w.relativeFilePath(voll);
        if (rel == u"gestartet.txt" || rel == u".Update.lock") continue;
        if (std::any_of(ohne.begin(), ohne.end(), [&](const QString& o) { return rel == o || rel.startsWith(o + u'/'); }))
            continue;
        const QFileInfo fi = it.fileInfo();
        struct stat st {};
        ::lstat(QFile::encodeName(voll).constData(), &st);
        if (fi.isSymLink()) {
            z << rel + QStringLiteral(" -> ") + QString::fromLocal8Bit(QFile::encodeName(fi.symLinkTarget()));
        } else if (fi.isFile()) {
            QFile f(voll);
            f.open(QIODevice::ReadOnly);
            z << rel + u' ' + QString::number(st.st_mode, 8) + u' ' +
                     QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        } else {
            z << rel + QStringLiteral("/");
        }
    }
    z.sort();
    return z.join(u'\n');
}

enum class Programmart { Gut, Versagt, AndereVersion };

struct Installation {
    QTemporaryDir tmp;
    QString wurzel = tmp.path();
    freigabe::Schluesselpaar paar = freigabe::SchluesselpaarErzeugen();

    QString pfad(const QString& rel) const { return wurzel + u'/' + rel; }

    static void datei(const QString& pfad, const QByteArray& inhalt, int modus = 0644) {
        QDir().mkpath(QFileInfo(pfad).absolutePath());
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
        f.close();
        ::chmod(QFile::encodeName(pfad).constData(), mode_t(modus));
    }

    // A release folder "TaldrinV<major>R<revision>" with a stand-in program
    // that answers the version switch and notes each start in gestartet.txt.
    QString release(int major, int minor, int revision, Programmart art = Programmart::Gut,
                    const QString& plattform = freigabe::EigenePlattform()) {
        const QString name = freigabe::ReleaseOrdnername(QStringLiteral("Taldrin"), major, revision);
        const QString ordner = pfad(name);
        const QString version = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
        const QString antwort = art == Programmart::AndereVersion ? QStringLiteral("12.9.9") : version;
        const QString skript =
            QStringLiteral("#!/bin/sh\nif [ \"$1\" = \"--version\" ]; then\n") +
            (art == Programmart::Versagt ? QStringLiteral("  echo 'Die Bibliothek Corvexa fehlt.' >&2\n  exit 1\n")
                                         : QStringLiteral("  echo ") + antwort + QStringLiteral("\n  exit 0\nfi\n")) +
            (art == Programmart::Versagt ? QStringLiteral("fi\n") : QString()) + QStringLiteral("echo ") + version +
            QStringLiteral(" >> '") + pfad(QStringLiteral("gestartet.txt")) + QStringLiteral("'\n");
        datei(ordner + QStringLiteral("/bin/Taldrin"), skript.toUtf8(), 0755);
        datei(ordner + QStringLiteral("/lib/taldrin/libCorvexa.so"), "Bibliothek " + version.toUtf8());
        datei(ordner + QStringLiteral("/share/taldrin/Grafik/logo.png"), QByteArray(2000, 'g'));
        freigabe::Releaseliste l;
        l.produkt = QStringLiteral("Taldrin");
        l.major = major;
        l.minor = minor;
        l.revision = revision;
        l.plattform = plattform;
        l.strukturstand = 1;
        QString fehler;
        EXPECT_TRUE(freigabe::ListeErstellen(ordner, &l, &fehler)) << fehler.toStdString();
        EXPECT_TRUE(freigabe::ListeSigniertAblegen(ordner, l, paar.geheim, &fehler)) << fehler.toStdString();
        return name;
    }

    void aktuell(const QString& name) {
        QFile::remove(pfad(QStringLiteral("current")));
        ASSERT_EQ(::symlink(QFile::encodeName(name).constData(), QFile::encodeName(pfad(QStringLiteral("current"))).constData()), 0);
    }
    QString aktuellesZiel() const { return QFileInfo(pfad(QStringLiteral("current"))).symLinkTarget(); }

    // Every file of the root with mode and hash, every link with its target;
    // the folders named in ohne are left out.
    QString zustand(const QStringList& ohne = {}) const { return releasetest::zustand(wurzel, ohne); }

    // The starts of the stand-in program, waiting a moment for a detached one.
    QStringList gestartet(int wartenMs = 3000) const {
        QFile f(pfad(QStringLiteral("gestartet.txt")));
        (void)QTest::qWaitFor([&] { return f.exists(); }, wartenMs);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

}  // namespace releasetest
