#pragma once

// What the tests of both backup windows read archives and databases with:
// unzip -t, the entry names, a stored archive a test can spoil, and the
// engine's integrity check.

#include <QFile>
#include <QRadioButton>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "button/QXXPButton.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/dao/Dao.h"
#include "platform/zip/ZipSteuerung.h"

namespace sicherungstest {

inline bool unzipTest(const QString& archiv) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), archiv});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The entry names, sorted.
inline QStringList eintraege(const QString& archiv) {
    QStringList n;
    ziparchiv::ZipSteuerung z;
    z.Modus = ziparchiv::ZipModus::Auflisten;
    z.Archiv = archiv;
    z.FileInfo = [&](const QString& name, int64_t, int64_t, uint32_t, int, int, int, int, int) { n << name; };
    z.Entpacken();
    n.sort();
    return n;
}

// Stored, not compressed: a test can spoil an entry's bytes.
inline void packen(const QString& archiv, const QString& ordner, const QList<ziparchiv::ZipName>& namen) {
    ziparchiv::ZipSteuerung z;
    z.Modus = ziparchiv::ZipModus::Packen;
    z.Archiv = archiv;
    z.Quellordner = ordner;
    z.Namen = namen;
    z.Kompressionsstufe = 0;
    ASSERT_EQ(z.Packen(), 0);
}

// "ok" for a sound database file.
inline QString integritaet(const QString& datei) {
    sqlite3* roh = nullptr;
    QString ergebnis = QStringLiteral("nicht lesbar");
    if (sqlite3_open_v2(QFile::encodeName(datei).constData(), &roh, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(roh, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            ergebnis = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(roh);
    return ergebnis;
}

// The client file as a real database with one account; its path.
inline QString mandantMitKonto(const QString& datei) {
    QFile::remove(datei);
    dao::Database db = dao::DBEngine::CreateDatabase(datei);
    db.Execute(QStringLiteral("CREATE TABLE Konten (KontoNr TEXT, Bezeichnung TEXT)"), dao::dbFailOnError);
    db.Execute(QStringLiteral("INSERT INTO Konten VALUES ('1200', 'Bank')"), dao::dbFailOnError);
    db.Close();
    return datei;
}

// In the restore window: the first set, its newest copy preselected as the
// only file, restored.
inline void ersterSatzZuruecksichern(corvexa::ZipSicherungNeu* w) {
    w->Sicherungssatz[1]->click();
    w->Vorbelegung[0]->click();
    ASSERT_EQ(w->Dateien.GewaehlteDateien, 1);
    w->commask[1]->setValue(true);
}

}  // namespace sicherungstest
