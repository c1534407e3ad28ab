/*
 * Supplies the zip tests with reproducible test data, two independent ways of reading an archive
 * (the unzip program and libzip), a recorder for the events of ZipSteuerung, and a fixture that
 * packs files from a temporary folder. A test usually hands a Protokoll to packen, which hooks it
 * to the ZipSteuerung before the run starts. Afterwards the recorded lines can be compared whole,
 * folded by folge or filtered by mit.
 */
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

#include "platform/zip/ZipSteuerung.h"
#include "tests/common/Dateihilfen.h"

// Text that compresses about as well as a database does.
inline QByteArray inhalt(int groesse, uint32_t saat = 12345) {
    // A linear congruential generator whose uint32_t arithmetic wraps by design, so the same size
    // and seed give the same bytes. The letter comes from the upper 16 bits because the low bits
    // of such a generator repeat after short periods. With the default seed the first x is
    // 3554416254, shifted 54236, which is 0 modulo 26, hence 'A'.
    QByteArray b;
    b.reserve(groesse);
    uint32_t x = saat;
    for (int i = 0; i < groesse; ++i) {
        x = x * 1103515245u + 12345u;
        b.append(static_cast<char>('A' + (x >> 16) % 26));
    }
    return b;
}

// An outside reader's verdict: exit code and output of a command.
struct Ausgabe {
    // Stays -1 when the program can't be started, runs out of time or crashes, so it can't be
    // mistaken for a normal exit code 0.
    int code = -1;
    QString text;
};

inline Ausgabe ausfuehren(const QString& programm, const QStringList& argumente) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 locale makes the program's output match the fromUtf8 decoding below.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programm, argumente);
    // Waits up to ten minutes. On a timeout the QProcess destructor kills the program.
    if (!p.waitForFinished(600000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// -t tests the entries without extracting them, -qq suppresses the usual output; exit code 0 means
// that unzip found no error.
inline Ausgabe unzipTest(const QString& archiv) { return ausfuehren("unzip", {"-t", "-qq", archiv}); }

// The entries of an archive as libzip reads them: name and raw compressed bytes.
inline QList<QPair<QString, QByteArray>> rohEintraege(const QString& archiv) {
    QList<QPair<QString, QByteArray>> r;
    int e = 0;
    zip_t* za = zip_open(QFile::encodeName(archiv).constData(), ZIP_RDONLY, &e);
    // An archive that can't be opened gives the same empty list as one without entries.
    if (!za) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        QByteArray daten;
        // ZIP_FL_COMPRESSED returns the stored bytes without inflating them. If an entry can't be
        // opened, it is still listed, with empty data.
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
        char puffer[8192];
        zip_int64_t n;
        while (f && (n = zip_fread(f, puffer, sizeof puffer)) > 0) daten.append(puffer, static_cast<int>(n));
        if (f) zip_fclose(f);
        r.append({QString::fromUtf8(zip_get_name(za, static_cast<zip_uint64_t>(i), 0)), daten});
    }
    // Closes the archive without writing anything back.
    zip_discard(za);
    return r;
}

// Every event of a run, one line each, and the codes of OnError.
struct Protokoll {
    QStringList zeilen;
    QList<int> fehler;
    int64_t letzteSumme = 0;
    int abbrechenBei = -1;  // abort at this ProcessMessages call
    int nachrichten = 0;

    // The handlers capture this, so the Protokoll must stay at its address for as long as s can
    // raise events.
    void anhaengen(ziparchiv::ZipSteuerung& s) {
        s.ProcessStarted = [this] { zeilen << "ProcessStarted"; };
        s.ProcessMessages = [this](bool& abbruch) {
            zeilen << "ProcessMessages";
            // Compared before counting up: 0 aborts at the first call, 2 at the third, and -1
            // matches no call because the count starts at 0.
            if (nachrichten++ == abbrechenBei) abbruch = true;
        };
        s.Statistics = [this](double gesamt, double datei, int64_t summe, int64_t dateiSumme) {
            // Both percentages are rounded to whole numbers, which keeps the lines comparable.
            zeilen << QStringLiteral("Statistics %1 %2 %3 %4").arg(gesamt, 0, 'f', 0).arg(datei, 0, 'f', 0).arg(summe).arg(dateiSumme);
            letzteSumme = summe;
        };
        s.FileStartedCompressing = [this](const QString& n, int64_t g) { zeilen << QStringLiteral("FileStartedCompressing %1 %2").arg(n).arg(g); };
        s.FileCompressed = [this](const QString& n, int64_t g, int64_t c) {
            zeilen << QStringLiteral("FileCompressed %1 %2 %3").arg(n).arg(g).arg(c);
        };
        s.FileStartedDecompressing = [this](const QString& n, int64_t g, int64_t c) {
            zeilen << QStringLiteral("FileStartedDecompressing %1 %2 %3").arg(n).arg(g).arg(c);
        };
        s.FileDecompressed = [this](const QString& n, int64_t g, int64_t c) {
            zeilen << QStringLiteral("FileDecompressed %1 %2 %3").arg(n).arg(g).arg(c);
        };
        s.FileInfo = [this](const QString& n, int64_t g, int64_t c, uint32_t crc, int t, int m, int j, int h, int mi) {
            // The checksum is padded to eight hex digits and the minute to two, so 9:05 is written
            // as 9:05 and not 9:5.
            zeilen << QStringLiteral("FileInfo %1 %2 %3 %4 %5.%6.%7 %8:%9")
                          .arg(n).arg(g).arg(c).arg(crc, 8, 16, QChar('0')).arg(t).arg(m).arg(j).arg(h).arg(mi, 2, 10, QChar('0'));
        };
        s.OnError = [this](int code) {
            zeilen << QStringLiteral("OnError %1").arg(code);
            fehler << code;
        };
    }

    // The events in order, with runs of progress events (Statistics,
    // ProcessMessages) folded into one "~" and the arguments left off.
    QStringList folge() const {
        // Statistics, ProcessMessages, "FileCompressed a 5 3", Statistics becomes "~",
        // "FileCompressed a 5 3", "~". Lines other than progress are kept whole, with their
        // arguments.
        QStringList r;
        for (const QString& z : zeilen) {
            const bool fortschritt = z.startsWith("Statistics") || z.startsWith("ProcessMessages");
            const QString art = fortschritt ? QStringLiteral("~") : z;
            if (!(fortschritt && !r.isEmpty() && r.last() == "~")) r << art;
        }
        return r;
    }
    // anfang becomes part of a regular expression, so characters such as . or ( act as pattern
    // syntax.
    QStringList mit(const QString& anfang) const { return zeilen.filter(QRegularExpression("^" + anfang)); }
};

class ZipFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pfad(const QString& n) const { return dir.filePath(n); }
    // Sorting by name gives a fixed order to compare with; hidden and system files are included so
    // that leftovers show up.
    QStringList dateienIn(const QString& ordner) const {
        return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Packs the named files of the temporary folder into archiv.
    int packen(const QString& archiv, const QList<ziparchiv::ZipName>& namen, Protokoll* p = nullptr) {
        // The ZipSteuerung lives just for this call, so the handlers pointing to p end with it.
        // Without p no event handlers are set.
        ziparchiv::ZipSteuerung s;
        if (p) p->anhaengen(s);
        s.Modus = ziparchiv::ZipModus::Packen;
        s.Archiv = archiv;
        s.Quellordner = dir.path();
        s.Namen = namen;
        return s.Packen();
    }
};
